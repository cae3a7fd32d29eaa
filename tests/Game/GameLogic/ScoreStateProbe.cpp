// Prints score state updates for an independent decoder: one line per update
// with a label, the number of bits and the bytes in hex. The scenarios: an
// empty mask; the first team's ticket group alone; a full update of a
// manager with distinct values, victory type 4 and tickets set to 12000; the
// same manager after its round reset.

#include "Game/GameLogic/ScoreManager.h"
#include "Game/GameLogic/ScoreStateNetworkable.h"
#include "IO/Network/BitStream.h"

#include <cstdio>

namespace {

bool scoreProbeUpdate(const char* label, game::ScoreManager& m, std::uint32_t mask)
{
    game::ScoreStateNetworkable& n = m.networkable();
    std::uint32_t changed = 0;
    n.captureState(changed);
    net::BitStream stream(256);
    if (!n.writeUpdate(stream, nullptr, mask, 2)) {
        std::fprintf(stderr, "%s: the update was refused\n", label);
        return false;
    }
    const std::uint32_t bits = stream.getPosition();
    std::printf("%s %u ", label, bits);
    for (std::uint32_t i = 0; i < (bits + 7) / 8; ++i)
        std::printf("%02x", stream.getData()[i]);
    std::printf("\n");
    return true;
}

} // namespace

int main()
{
    auto* m = new game::ScoreManager();
    m->networkable().attach(nullptr);
    bool ok = scoreProbeUpdate("empty", *m, 0);
    for (int team = 1; team <= 2; ++team) {
        game::TeamScore& t = *m->getTeamRecord(team);
        for (int v = 0; v < 16; ++v)
            t.values[v] = (team == 1 ? 1 : -1) * (100 * team + v + 1);
        t.roundsWon = team + 4;
        t.ticketState = 10 * team;
        t.setTicketChangeActive(team == 2);
    }
    m->setTickets(1, 12000);
    m->setTickets(2, 321);
    m->storeWinner(2);
    ok = scoreProbeUpdate("tickets", *m, 1u << 10) && ok;
    ok = scoreProbeUpdate("full", *m, 0xFFFFFFFFu) && ok;
    m->reset();
    ok = scoreProbeUpdate("reset", *m, 0xFFFFFFFFu) && ok;
    m->release();
    return ok ? 0 : 1;
}

// Prints player state updates for an independent decoder: one line per
// update with a label, the number of bits and the bytes in hex. The
// scenarios: an unchanged player; a team change followed through its
// player's captures and then through other players' captures; a full update
// of clamped values; rounds of 100 from a stand-in firearm; a weapon resend.

#include "Core/SimulationClock.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerNetworkable.h"
#include "IO/Network/BitStream.h"

#include "PlayerTestObjects.h"
#include "../../Scene/Object/WorldTestObjects.h"

#include <cstdio>
#include <vector>

namespace {

using game::Player;
using game::PlayerNetworkable;

// One capture and the update written for it (with extra mask bits, as a
// ghost manager owes a new client).
bool probeUpdate(const char* label, Player& p, std::uint32_t extra = 0)
{
    PlayerNetworkable& n = game::playerNetworkableOf(p);
    std::uint32_t mask = 0;
    n.captureState(mask);
    net::BitStream stream(256);
    if (!n.writeUpdate(stream, nullptr, mask | extra, 2)) {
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
    bool ok = true;
    // Well past the pulses of events at tick 0.
    core::setTick(1000);
    game::PlayerStateHistory::resetSharedTeamRepeat();

    Player* quiet = new Player(0);
    quiet->setIsConnected(true);
    std::uint32_t baseline = 0;
    game::playerNetworkableOf(*quiet).captureState(baseline);
    ok = probeUpdate("unchanged", *quiet) && ok;

    // The team change: the capture that sees it, then nineteen more.
    std::vector<Player*> others;
    for (int i = 1; i <= 6; ++i) {
        others.push_back(new Player(i));
        others.back()->setTeam(1 + i % 2);
    }
    for (int round = 0; round < 2; ++round)
        for (Player* o : others) {
            std::uint32_t mask = 0;
            game::playerNetworkableOf(*o).captureState(mask);
        }
    game::PlayerStateHistory::resetSharedTeamRepeat();
    quiet->setTeam(2);
    std::uint32_t seen = 0;
    game::playerNetworkableOf(*quiet).captureState(seen);
    for (int i = 0; i < 19; ++i)
        ok = probeUpdate("team-changer", *quiet) && ok;
    for (int i = 0; i < 12; ++i)
        ok = probeUpdate("team-others", *others[static_cast<std::size_t>(i) % others.size()]) && ok;

    Player* clamped = new Player(7);
    clamped->setPing(5000);
    clamped->setSgr(300);
    ok = probeUpdate("clamped", *clamped, game::kPlayerStateAllBits & ~(1u << 2)) && ok;

    auto* vehicleTemplate = new worldtest::TestTemplate("vehicle", 50370);
    auto* weaponTemplate = new worldtest::TestTemplate("gun", 38099);
    auto* vehicle = new playertest::ArmedVehicle(vehicleTemplate);
    playertest::StandInFireArm* firearms[3];
    for (int i = 0; i < 3; ++i) {
        firearms[i] = new playertest::StandInFireArm(weaponTemplate);
        vehicle->weapons[i] = firearms[i];
    }
    firearms[0]->rounds = 100;
    firearms[0]->magazineSize = 100;
    Player* armed = new Player(8);
    armed->setVehicle(vehicle, 0, false);
    std::uint32_t first = 0;
    game::playerNetworkableOf(*armed).captureState(first);
    armed->setWeaponSlotActive(0, true);
    ok = probeUpdate("rounds", *armed) && ok;
    armed->requestWeaponStateResend();
    ok = probeUpdate("resend", *armed) && ok;
    armed->setVehicle(nullptr, -1, false);

    for (Player* p : others)
        p->release();
    armed->release();
    clamped->release();
    quiet->release();
    for (auto* f : firearms)
        f->release();
    vehicle->release();
    vehicleTemplate->release();
    weaponTemplate->release();
    return ok ? 0 : 1;
}

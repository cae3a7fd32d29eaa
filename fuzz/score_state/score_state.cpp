// Feeds arbitrary bits to a client's copy of the score manager through its
// networkable's update reader, update after update, as the ghost stream
// hands them over.
//
// Input: byte 0 bit 0 forces the first update to be a full one; the rest
// is the stream. Whatever arrives, the tickets stay within 0..9999, the
// winner and victory type within what the wire can carry, a refused update
// (no whole mask left) changes nothing, and the manager's state can be
// written again in full.

#include "Game/GameLogic/ScoreManager.h"
#include "Game/GameLogic/ScoreStateNetworkable.h"
#include "IO/Network/BitStream.h"
#include "support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    bool forceFull = input.byte() & 1;
    auto* manager = new game::ScoreManager();
    // Its own victory type 4 is more than the wire carries: from 0 on, every
    // value comes from the stream.
    manager->setVictoryType(0);
    game::ScoreStateNetworkable& n = manager->networkable();
    n.attach(nullptr);
    net::BitStream stream(nullptr, 0);
    stream.setReadBuffer(input.rest(), static_cast<std::uint32_t>(input.restSize()));
    stream.setMode(net::BitStream::kModeRead);
    for (int update = 0; update < 64; ++update) {
        const std::uint32_t before = stream.getReadPosition();
        const game::ScoreStateNetworkable::Snapshot held = n.takeSnapshot();
        const bool read = n.readUpdate(stream, 0.0f, forceFull, nullptr, 2);
        forceFull = false;
        if (stream.hasError())
            fuzz::fail("the reader left the stream's error set");
        if (!read) {
            if (n.takeSnapshot() != held)
                fuzz::fail("a refused update changed the score manager");
            break;
        }
        if (stream.getReadPosition() == before)
            fuzz::fail("an accepted update read nothing");
        for (int team = 1; team <= 2; ++team) {
            const int tickets = manager->getTickets(team);
            if (tickets < 0 || tickets > 9999)
                fuzz::fail("tickets left their range");
        }
        if (manager->getWinner() > 3 || manager->getVictoryType() > 3)
            fuzz::fail("the winner or victory type holds more than the wire carries");
    }
    std::uint32_t mask = 0;
    n.captureState(mask);
    net::BitStream out(256);
    if (!n.writeUpdate(out, nullptr, 0xFFFFFFFFu, 2))
        fuzz::fail("the score state cannot be written in full");
    manager->release();
    return 0;
}

// The commanders' requests as the strategic AI of a side receives them from
// the courier: asset requests A to D with any requester and position (not
// finite ones included), a player taking and leaving the side's commander
// role, and time passing with the due refusals sent, on both sides' strategic
// AIs over a game whose known requesters are squads 1 to 9. What a user
// would see must hold: no crash; no action and no reply for an unknown
// requester; nothing at all while a player commands, and no refusal queued
// before he took command is sent later; every refusal arrives 2 to 5 s
// after its request; asset times stay finite.

#include "SAIFixtures.h"
#include "support/ValueReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

#define require(condition) fuzz::requireAt((condition), "commander_requests", __LINE__)

// Ids from -2 over 14 values, numbers in steps of 4.0.
class Reader : public fuzz::IdReader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : IdReader(data, size, 14, -2, 4.0f) {}
};

bool known(int requester)
{
    return requester >= 1 && requester <= 9;
}

// The requester named at the end of a logged line.
int lastNumber(const std::string& line, std::size_t from)
{
    return std::atoi(line.c_str() + line.rfind(' ', from) + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    ai::test::FakeSAIWorld world;
    world.fallbackRandom = 0.5;
    ai::SAI sides[2] = {ai::SAI(world, 1), ai::SAI(world, 2)};
    for (int steps = 0; in.more() && steps < 4096; ++steps) {
        ai::SAI& sai = sides[in.byte() & 1];
        const std::size_t before = world.log.size();
        const std::uint8_t op = in.byte() % 8;
        if (op < 4) {
            const int requester = in.id();
            const float x = in.number();
            const float y = in.number();
            const float z = in.number();
            world.randoms.push_back(static_cast<double>(in.byte()) / 256.0);
            const std::size_t queued = sai.getDelayedReplies().size();
            sai.requestAsset(op, requester, x, y, z);
            const bool ignored = !known(requester) || sai.isDisabled() || !std::isfinite(x) || !std::isfinite(y) ||
                                 !std::isfinite(z);
            if (ignored) {
                require(world.log.size() == before);
                require(sai.getDelayedReplies().size() == queued);
            }
            require(sai.getDelayedReplies().size() <= queued + 1);
            if (sai.getDelayedReplies().size() == queued + 1) {
                const ai::SAI::DelayedReply& reply = sai.getDelayedReplies().back();
                require(known(reply.requester));
                require(reply.time >= world.time + 2.0 && reply.time < world.time + 5.0);
            }
        } else if (op == 4) {
            sai.setDisabled(true);
            require(sai.getDelayedReplies().empty());
        } else if (op == 5) {
            sai.setDisabled(false);
        } else {
            world.time += static_cast<double>(in.byte()) * 0.25;
            const bool disabled = sai.isDisabled();
            sai.sendDueReplies();
            if (disabled)
                require(world.log.size() == before);
        }
        // Whatever reached the game names a known requester.
        for (std::size_t i = before; i < world.log.size(); ++i) {
            const std::string& line = world.log[i];
            if (line.rfind("reply ", 0) == 0) {
                const std::size_t at = line.find(" at ");
                require(at != std::string::npos && known(lastNumber(line, at - 1)));
            } else if (line.rfind("strike ", 0) == 0) {
                require(known(std::atoi(line.c_str() + 11)));
            } else {
                require(known(lastNumber(line, line.size() - 1)));
            }
        }
        for (int asset = 0; asset < 4; ++asset)
            require(std::isfinite(sai.getAssetTime(asset)));
    }
    return 0;
}

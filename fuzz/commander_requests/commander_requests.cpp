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

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_position < m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // Mostly small ids, now and then any 32-bit value.
    int id()
    {
        const std::uint8_t kind = byte();
        if (kind < 230)
            return static_cast<int>(kind % 14) - 2;
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return static_cast<int>(bits);
    }
    float number()
    {
        const std::uint8_t kind = byte();
        if (kind < 220)
            return (static_cast<float>(kind) - 110.0f) * 4.0f;
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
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

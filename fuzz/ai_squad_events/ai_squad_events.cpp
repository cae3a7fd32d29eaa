// Sequences of the game's squad and commander events as the AI's squads
// receive them (joins, leaves, leader changes, orders 0 to 3 with their
// positions, markers, strike marks, order requests, rebuilds) for any
// player ids and sides, with the squads updated between them. What a user
// would see must hold: no crash; a player in at most one squad of a side;
// squads no larger than their slots, members numbered as they stand, a
// leader that is a member or none; finite order, squad and escape
// positions; a bounded number of waiting replies and tracked players.

#include "SquadFixtures.h"

#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_position >= m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // Mostly coordinates on the map, now and then any bit pattern.
    float number()
    {
        const std::uint8_t kind = byte();
        if (kind < 220)
            return (static_cast<float>(kind) - 110.0f) * (1.0f + static_cast<float>(byte()) / 4.0f);
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    math::Vec3 point() { return math::Vec3(number(), number(), number()); }
    // Small ids most of the time, any 32-bit value now and then.
    int id()
    {
        const std::uint8_t b = byte();
        if (b < 240)
            return b % 24;
        std::int32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::int32_t>(byte()) << (8 * i);
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool finite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void check(const ai::test::SquadFixture& f)
{
    const ai::BotSquadManager& manager = f.manager;
    for (int side = 1; side <= 2; ++side) {
        std::set<int> seen;
        for (int s = 1; s <= manager.getSquadsPerSide(); ++s) {
            const ai::BotSquad* squad = manager.getSquad(s, side);
            require(squad != nullptr);
            require(squad->getMemberCount() <= squad->getFormation().getSlotCount());
            for (int i = 0; i < squad->getMemberCount(); ++i) {
                const ai::BotSquadMember* member = squad->getMember(i);
                require(member->getSlotKey() == i);
                require(seen.insert(member->getPlayerId()).second);
                require(std::isfinite(member->getMoveSpeed()));
            }
            const ai::BotSquadMember* leader = squad->getLeader();
            require(!leader || squad->findMemberIndex(leader->getPlayerId()) >= 0);
            require(finite(squad->getOrderPosition()) && finite(squad->getPosition()) &&
                    finite(squad->getPendingPosition()) && finite(squad->getInternalMove()));
        }
        const ai::BotSquadManager::Mark& mark = manager.getMark(side);
        require(finite(mark.position) && finite(mark.soldierEscape.position) && finite(mark.otherEscape.position));
    }
    require(manager.getPendingReplies().size() <= ai::BotSquadManager::kMaxReplies);
    require(manager.getUnreachablePlayers().size() <= f.world.players.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    ai::test::SquadFixture f;
    f.world.sai = (in.byte() & 1) != 0;
    int steps = 0;
    int frames = 0;
    while (!in.done() && steps++ < 200) {
        const int player = in.id();
        switch (in.byte() % 16) {
        case 0: { // a player appears on a side (bot or human)
            const int side = in.byte() % 4;
            f.world.addPlayer(player, side, (in.byte() & 1) != 0, f.world.players.size() < 64 ? in.point() : math::Vec3());
            break;
        }
        case 1: f.world.players.erase(player); break;
        case 2: f.manager.addToSquad(player, in.id()); break;
        case 3: f.manager.removePlayer(player); break;
        case 4: {
            const int squad = in.id();
            f.world.joinGameSquad(squad, player);
            f.manager.onMemberAssigned(player, in.id(), squad);
            break;
        }
        case 5: f.manager.leaveSquad(player, in.id(), in.id()); break;
        case 6: {
            const int squad = in.id();
            f.world.leaveSquad(squad, player);
            f.manager.onLeaderChanged(squad);
            break;
        }
        case 7:
            f.world.commanderOrder = in.point();
            f.manager.onSquadOrder(in.id(), player, true);
            break;
        case 8:
            f.world.leaderOrder = in.point();
            f.manager.onSquadOrder(in.id(), player, false);
            break;
        case 9: {
            const math::Vec3 p = in.point();
            f.manager.markArea(p.x, p.y, p.z, in.id());
            break;
        }
        case 10: f.manager.answerOrderRequest(in.id(), in.id()); break;
        case 11: f.manager.onSquadChanged(in.id()); break;
        case 12: {
            auto it = f.world.players.find(player);
            if (it != f.world.players.end()) {
                it->second.position = in.point();
                it->second.velocity = in.point();
                it->second.alive = (in.byte() & 3) != 0;
                it->second.unitSize = in.number();
                it->second.drives = (in.byte() & 1) != 0;
            }
            break;
        }
        case 13: f.manager.resetSide(in.id()); break;
        case 14: {
            std::vector<std::pair<int, int>> bots;
            for (const auto& [id, view] : f.world.players)
                if (view.isBot)
                    bots.push_back({id, view.side});
            f.manager.rebuild(bots);
            break;
        }
        default: {
            // Each frame a quarter second, at most 512 frames an input.
            const int count = 1 + in.byte() % 64;
            for (int i = 0; i < count && frames < 512; ++i, ++frames) {
                f.world.time += 0.25;
                f.manager.update(f.world.time);
            }
            break;
        }
        }
        check(f);
    }
    return 0;
}

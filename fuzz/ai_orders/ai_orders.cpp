// Waypoint orders built from input bytes, as scripts and the strategic AI
// give them (kind, points, radii, counts, speeds; not finite values
// included), handed to a bot and evaluated over 100 frames from positions
// the bytes give. What a user would see must hold: no crash, every urgency
// finite and at least 0, a refused order leaving the bot's order as it was,
// and a patrol keeping its points.

#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIBotBehaviourPattern/PatrolOrder.h"
#include "AI/AIBotBehaviourPattern/RouteOrder.h"
#include "AI/AIBotBehaviourPattern/WaypointOrderBuilders.h"
#include "BotFixtures.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Hands out the input's bytes in order. Past the end it goes on giving zeros, so callers need no
// length check and a short input still runs all its steps.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // Mostly plain coordinates, now and then any bit pattern.
    float number()
    {
        // A kind below 200 gives (kind - 100) times 1 to 256: kind 150 followed by byte 3 gives 50
        // * 4 = 200. The extremes are -25600 and 25344, and a used-up input gives -100.
        const std::uint8_t kind = byte();
        if (kind < 200)
            return (static_cast<float>(kind) - 100.0f) * (1.0f + byte());
        // Four bytes, lowest first, become the float's bits, so infinities and NaN can occur: 00
        // 00 80 7F gives positive infinity. The memcpy reinterprets the bits without breaking the
        // aliasing rules.
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    math::Vec3 point() { return math::Vec3(number(), number(), number()); }
    // Signed, so -128 to 127: byte 0xFF gives -1, which tries counts that make no sense.
    int count() { return static_cast<int>(static_cast<std::int8_t>(byte())); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// A plain abort, unlike assert, still works when NDEBUG is defined.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// One fixture serves all inputs, so each input has to set what it reads again; the bot is made
// anew and reset at both returns.
ai::test::BotWorldFixture* fixture()
{
    static ai::test::BotWorldFixture* world = new ai::test::BotWorldFixture();
    return world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ai::test::BotWorldFixture& f = *fixture();
    Reader in(data, size);
    ai::Bot& bot = f.makeBot();
    bot.setVehicleHandle(ai::test::BotWorldFixture::kSoldier);
    f.soldier().types = (in.byte() & 1) ? ai::informationTypeBit(ai::ITAir) : 0u;
    f.soldier().extent = in.number();
    // Emptied because the fixture outlives the input. The keys then run from 0 to at most 2.
    f.world.strategic.clear();
    const int objects = in.byte() % 4;
    for (int i = 0; i < objects; ++i) {
        ai::BotStrategicObject object;
        object.heldByOpponents = in.byte() & 1;
        object.contains = in.byte() & 1;
        object.radius = in.number();
        f.world.strategic[i] = object;
    }
    f.world.areaPoint = in.point();

    // One to four orders go to the same bot in turn, so a later one can replace or be refused over
    // an earlier one.
    const int orders = 1 + in.byte() % 4;
    for (int o = 0; o < orders; ++o) {
        // Kept only to compare addresses. Once a new order is accepted it must not be followed, as
        // the old order may be gone.
        ai::WaypointOrder* before = bot.getWaypointOrder();
        bool given = false;
        switch (in.byte() % 6) {
        case 0:
            given = ai::giveMoveToOrder(&bot, in.number(), in.point());
            break;
        case 1: {
            const float h = in.number(), v = in.number(), p = in.number();
            given = ai::giveFlyToOrder(&bot, h, v, p, in.point());
            break;
        }
        case 2:
        case 3: {
            const bool threeD = in.byte() & 1;
            const float radius = in.number();
            const int count = in.count();
            const math::Vec3 p1 = in.point(), p2 = in.point(), p3 = in.point();
            const bool withThird = in.byte() & 1;
            // The third point is optional and passed by pointer. Its bytes are drawn in either
            // case, so withThird does not shift what follows.
            given = threeD ? ai::givePatrolOrder3d(&bot, radius, count, p1, p2, withThird ? &p3 : nullptr)
                           : ai::givePatrolOrder(&bot, radius, count, p1, p2, withThird ? &p3 : nullptr);
            if (given) {
                // A patrol that was accepted must have had a count of at least 1, so zero and
                // negative counts have to be refused.
                require(count >= 1);
            }
            break;
        }
        case 4: {
            const float finalRadius = in.number(), passRadius = in.number();
            std::vector<ai::RouteWaypoint> points(in.byte() % 6);
            for (ai::RouteWaypoint& p : points) {
                p.position = in.point();
                // Gives -1 to 4, while the strategic objects have keys 0 to 2 at most, so a
                // waypoint can name an object that does not exist.
                p.objectId = static_cast<int>(in.byte() % 6) - 1;
            }
            bot.setWaypointOrder(new ai::RouteOrder(finalRadius, passRadius, in.count(), points, in.count()));
            given = true;
            break;
        }
        default: {
            const float h = in.number(), v = in.number(), p = in.number();
            std::vector<math::Vec3> points(in.byte() % 6);
            for (math::Vec3& point : points)
                point = in.point();
            // Built directly, without a builder that could refuse it, so odd counts and an empty
            // point list reach the order itself.
            bot.setWaypointOrder(new ai::MoveToOrder(h, v, p, in.count(), points));
            given = true;
            break;
        }
        }
        if (!given)
            require(bot.getWaypointOrder() == before);
        // After a refusal this is the earlier order, whose speed and held state are then changed
        // again.
        if (ai::WaypointOrder* order = bot.getWaypointOrder()) {
            order->setSpeed(in.number());
            order->setHeld(in.byte() % 5 == 0);
        }
    }

    ai::WaypointOrder* order = bot.getWaypointOrder();
    // Every order refused: the bot has none to follow.
    if (!order) {
        f.bot.reset();
        return 0;
    }
    const bool patrol = order->getKind() == ai::WOKPatrol || order->getKind() == ai::WOKPatrol3d;
    math::Vec3 position = in.point();
    for (int frame = 0; frame < 100; ++frame) {
        // Otherwise the bot stays where it was. Once the input is used up, the zero byte draws a
        // point each frame, and it is (-100, -100, -100).
        if (in.byte() % 3 == 0)
            position = in.point();
        // Runs on frames 0, 10 and so on to 90, so the order is also evaluated with a flag that is
        // some frames old.
        if (frame % 10 == 0)
            bot.updateAirborneFlag();
        const float urgency = order->getUrgency(position, bot);
        require(std::isfinite(urgency) && urgency >= 0.0f);
        math::Vec3 waypoint;
        // Asked after the urgency of each frame, so a patrol that ran out of points while being
        // evaluated is noticed at once. Other kinds are not asked, as they may come to an end.
        if (patrol)
            require(order->getCurrentWaypoint(waypoint));
    }
    f.bot.reset();
    return 0;
}

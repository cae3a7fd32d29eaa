// Fuzz target: the avoidance behaviour over object sets from the bytes.
// A bot of the AI library's tests on a field of navigation mesh, its own
// object a soldier, a ground vehicle or an aircraft, and up to twelve
// objects near it (soldiers, obstacles, ground vehicles, aircraft; their
// positions, velocities, extents, health, poses and sides from the input),
// evaluated by the avoidance behaviour with each of its three patterns,
// then the stuck case with a recent destination. What a user would see is
// checked: every urgency is a finite number of at least 0; a behaviour that
// finds nothing leaves its pattern inactive and builds no plan; every plan
// built moves to a finite point.

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToDirect.h"
#include "AI/AIBotBehaviourPattern/AvoidancePatterns.h"
#include "AI/AIBotBehaviourPattern/BBAvoid.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "PathFollowerFixtures.h"
#include "PatternFixtures.h"
#include "support/ValueReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace ai;

using Reader = fuzz::ValueReader;

#define require(condition) fuzz::requireAt((condition), "ai_avoidance", __LINE__)

std::vector<std::vector<int>> field()
{
    std::vector<std::vector<int>> cells(5, std::vector<int>(20));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 20; ++c)
            cells[r][c] = (r / 2) * 10 + c / 2;
    return cells;
}

constexpr int kOwnKinds = 3;
constexpr int kOthers = 12;

// The world, the bot and a fixed pool of objects whose values each input
// rewrites (records are made once).
struct World : test::PatternFixture {
    World() : mesh(test::squares(field(), 10.0f))
    {
        const std::uint32_t ownTypes[kOwnKinds] = {bit(ITSoldier), bit(ITGround) | bit(ITHasCarHorn), bit(ITAir)};
        for (int i = 0; i < kOwnKinds; ++i)
            owners[i] = &place(ownTypes[i], math::Vec3(100.0f, 0.0f, 25.0f));
        const std::uint32_t otherTypes[4] = {bit(ITSoldier), bit(ITObstacle), bit(ITGround), bit(ITAir)};
        for (int i = 0; i < kOthers; ++i)
            others[i] = &place(otherTypes[i % 4], math::Vec3(), math::Vec3(), 1.0f, 1 + i % 2);
        const char* names[3] = {"BBPAvoidCollisionInfantery", "BBPAvoidCollision2d", "BBPAvoidCollision3d"};
        for (int i = 0; i < 3; ++i)
            behaviours[i] = build(*makeAvoidBuilder(), names[i], 1);
    }

    test::FollowerWorld mesh;
    test::PlacedObject* owners[kOwnKinds] = {};
    test::PlacedObject* others[kOthers] = {};
    std::unique_ptr<Behaviour> behaviours[3];
};

World& theWorld()
{
    static World* w = new World();
    return *w;
}

void readObject(Reader& in, test::PlacedObject& o)
{
    o.object.place(100.0f + in.value(60.0f), in.value(20.0f), 25.0f + in.value(60.0f));
    o.mobile.velocity = math::Vec3(in.value(40.0f), in.value(10.0f), in.value(40.0f));
    o.mobile.topSpeed = std::fabs(in.value(60.0f));
    o.physical.radius = std::fabs(in.value(15.0f));
    o.physical.hitPoints = in.value(100.0f);
    o.object.pose = in.byte() % 5;
}

void checkPlan(BAPStatement* plan)
{
    if (!plan)
        return;
    if (auto* direct = test::PatternFixture::find<BAPAMoveToDirect>(plan))
        require(math::isFiniteVector(direct->getTarget()));
    if (auto* move = test::PatternFixture::find<BAPAMoveTo>(plan)) {
        require(math::isFiniteVector(move->getTarget()));
        require(std::isfinite(move->getSpeed()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = theWorld();
    Reader in(data, size);
    w.world.timer.gameTime = 100.0;
    test::PlacedObject& me = *w.owners[in.byte() % kOwnKinds];
    readObject(in, me);
    w.own(me.handle);
    std::vector<int> nearby;
    const int count = in.byte() % (kOthers + 1);
    for (int i = 0; i < count; ++i) {
        test::PlacedObject& other = *w.others[in.byte() % kOthers];
        readObject(in, other);
        nearby.push_back(other.handle);
    }
    // Now and then a handle that names nothing, and the bot's own.
    if (in.byte() & 1)
        nearby.push_back(9999);
    if (in.byte() & 1)
        nearby.push_back(me.handle);
    const float scale = std::fabs(in.value(4.0f));

    for (auto& behaviour : w.behaviours) {
        auto& avoid = static_cast<BBAvoid&>(*behaviour);
        behaviour->resetFor(*w.bot);
        const float urgency = avoid.evaluateAmong(*w.bot, nearby, scale);
        require(std::isfinite(urgency) && urgency >= 0.0f);
        require(urgency == behaviour->getUrgency(*w.bot));
        const bool active = behaviour->getPattern()->isActiveFor(*w.bot);
        BAPStatement* plan = w.plan(*behaviour);
        if (!active)
            require(plan == nullptr);
        checkPlan(plan);
        // The cheap pass answers what the full pass stored.
        const float cheap = behaviour->evaluateUrgency(*w.bot, false, scale);
        require(std::isfinite(cheap) && cheap >= 0.0f);
        w.dropPlan();
    }

    // Stuck: nothing near and a destination moments ago.
    if (PathFollower* follower = w.bot->getPathFollower()) {
        follower->setRecentDestination(math::Vec3(100.0f + in.value(80.0f), 0.0f, 25.0f + in.value(80.0f)),
                                       w.world.timer.gameTime - std::fabs(in.value(4.0f)));
        auto& avoid = static_cast<BBAvoid&>(*w.behaviours[0]);
        const float urgency = avoid.evaluateAmong(*w.bot, {}, scale);
        require(urgency == 0.0f || urgency == BBAvoid::kStuckUrgency);
        checkPlan(w.plan(*w.behaviours[0]));
        w.dropPlan();
        follower->setRecentDestination(math::Vec3(), -9999.0);
    }
    return 0;
}

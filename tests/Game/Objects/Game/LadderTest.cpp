// Ladders: ids and their reuse, extents, limits and exit points, the climb
// fraction, and the climb step by step (speed, looking down, sliding, the
// get-off phase, stepping off at the top and the bottom).

#include "../Base/TemplateTestSupport.h"
#include "GameTemplateWorld.h"

#include "Core/Vars.h"
#include "Game/Objects/Game/Ladder.h"
#include "Game/Objects/Game/LadderClimb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::Ladder;
using game::LadderClimber;

// A ladder whose geometry spans 0 to `height` above its place.
class LadderTestLadder final : public Ladder {
public:
    // The box is relative to the ladder's place: put at y 1 with height 10, the ladder reaches
    // from 1 to 11.
    LadderTestLadder(game::LadderTemplate* t, float height) : Ladder(t)
    {
        m_box.min = math::Vec3(-0.3f, 0.0f, -0.05f);
        m_box.max = math::Vec3(0.3f, height, 0.05f);
    }
    const world::BoundingBox* getBoundingBox(bool) override { return &m_box; }

private:
    world::BoundingBox m_box;
};

// Drives the climb functions directly with a climber state and a matrix, so no soldier or
// container is needed. Ladders share one template and are kept in a list for tear-down.
class LadderTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        gametemplatetest::GameTemplates::registerCommands();
        TemplateFixture::SetUp();
        // Takes the fixture itself, so it follows the base set-up; tear-down stops it before the
        // base goes.
        gameTemplates.start(*this);
        run("ObjectTemplate.create Ladder ladder");
        ladderTemplate = dynamic_cast<game::LadderTemplate*>(templates->findTemplate("ladder"));
        ASSERT_NE(ladderTemplate, nullptr);
        *core::Vars::getFloat("ladder-soldier-start-getoff", 1.8f) = 1.8f;
    }
    void TearDown() override
    {
        for (world::IObject* o : ladders)
            o->destroy(true);
        // Runs the pending destruction now. Ladder ids come from a static counter that restarts
        // once no ladder is left, so a survivor would shift the ids of the next test.
        objects->processDestroyedObjects();
        *core::Vars::getFloat("ladder-soldier-start-getoff", 1.8f) = 1.8f;
        gameTemplates.stop(*this);
        TemplateFixture::TearDown();
    }
    Ladder* ladder(const math::Vec3& at, float height = 10.0f, float yaw = 0.0f)
    {
        auto* l = new LadderTestLadder(ladderTemplate, height);
        math::Mat4 m;
        m.setRotationY(yaw);
        m.setTranslation(at);
        l->setAbsoluteTransformation(m);
        ladders.push_back(l);
        return l;
    }
    // The ladder's own matrix with just the height replaced, so the climber starts on the ladder's
    // axis and turned like it.
    static math::Mat4 at(const Ladder* l, float y)
    {
        math::Mat4 m = const_cast<Ladder*>(l)->getAbsoluteTransformation();
        math::Vec3 p = m.getTranslation();
        p.y = y;
        m.setTranslation(p);
        return m;
    }
    // Steps of the climb at full throttle (or the input given); the
    // placement test accepts every place and records the last one.
    game::LadderStepResult climb(Ladder* l, LadderClimber& c, math::Mat4& m, int steps, float look = 0.0f,
                                 float throttle = 1.0f, bool sprint = false)
    {
        // Each step lasts 1/30 second, so 30 steps are one second. Zero steps return this starting
        // value.
        game::LadderStepResult r = game::LSRMoved;
        for (int i = 0; i < steps; ++i) {
            game::ladderTakeInput(c, *l, m.getTranslation().y, 0.0f, sprint, throttle);
            math::Mat4 next;
            r = game::ladderClimbStep(c, *l, m, look, 1.0f / 30.0f, placement, next);
            // The matrix advances on a move alone. After an exit or a refusal it still holds the
            // last place on the ladder, and the exit place is read from placedAt.
            if (r == game::LSRMoved)
                m = next;
            // Leaving ends the loop, while a refused step does not: the next pass tries again.
            if (r == game::LSRExited)
                break;
        }
        return r;
    }

    gametemplatetest::GameTemplates gameTemplates;
    game::LadderTemplate* ladderTemplate = nullptr;
    std::vector<world::IObject*> ladders;
    math::Vec3 placedAt;
    // Held as a member so a test can swap in a placement that refuses.
    game::LadderPlacementTest placement = [this](const math::Mat4& m) {
        placedAt = m.getTranslation();
        return true;
    };
};

TEST_F(LadderTest, IdsAreFoundAndTheCounterRestartsOnceNoLadderIsLeft)
{
    Ladder* a = ladder(math::Vec3(0, 1, 0));
    Ladder* b = ladder(math::Vec3(5, 1, 0));
    EXPECT_EQ(b->getLadderId(), a->getLadderId() + 1);
    EXPECT_EQ(Ladder::findLadder(a->getLadderId()), a);
    EXPECT_EQ(Ladder::findLadder(999), nullptr);
    const int first = a->getLadderId();
    // Taken off the list first, or tear-down would destroy it a second time.
    ladders.erase(ladders.begin());
    a->destroy(true);
    objects->processDestroyedObjects();
    EXPECT_EQ(Ladder::findLadder(first), nullptr);
    // The freed id is not handed out while another ladder lives: with ids 1 and 2, removing 1
    // leaves the next at 3.
    EXPECT_EQ(Ladder::peekNextLadderId(), b->getLadderId() + 1) << "one ladder left";
    b->destroy(true);
    objects->processDestroyedObjects();
    ladders.clear();
    EXPECT_EQ(Ladder::peekNextLadderId(), 1);
    EXPECT_EQ(ladder(math::Vec3())->getLadderId(), 1);

    // The template keeps the seat animation system's name; its save is the
    // simple object's.
    EXPECT_EQ(ladderTemplate->getSeatAnimationSystem(), "");
    EXPECT_EQ(save("ladder").find("seatAnimationSystem"), std::string::npos);
}

TEST_F(LadderTest, ExtentsLimitsExitsAndClimbFraction)
{
    // Bottom 2 and top 12, from which the numbers below follow.
    Ladder* l = ladder(math::Vec3(5, 2, 5));
    EXPECT_FLOAT_EQ(l->getHeight(), 10.0f);
    EXPECT_FLOAT_EQ(l->getTop(), 12.0f);
    EXPECT_FLOAT_EQ(l->getBottom(), 2.0f);

    // The upper limit lies at 12 - 0.36 = 11.64 and the lower at 2 - 0.05 = 1.95. Each counts only
    // for movement towards it, so 11.7 gives 1 going up but 0 going down.
    const struct {
        float y;
        bool up;
        bool down;
        int limit;
    } limits[] = {
        {11.6f, true, false, 0}, {11.7f, true, false, 1}, {11.7f, false, true, 0},
        {1.96f, false, true, 0}, {1.94f, false, true, 2}, {1.94f, true, false, 0},
    };
    for (const auto& c : limits)
        EXPECT_EQ(l->checkLimits(at(l, c.y), c.up, c.down), c.limit) << c.y << " " << c.up;

    const math::Vec3 p(5.0f, 6.0f, 5.0f);
    // Types 1 and 2 take their height from the ladder's ends: 12 + 1.01 and 2 + 1.01. Types 0 and
    // 3 keep the climber's own, 6 + 1.01. An unknown type such as 7 ignores both and gives the
    // origin raised by 1.01.
    const struct {
        int type;
        math::Vec3 expected;
    } exits[] = {
        {0, {5.0f, 7.01f, 5.0f}},  {1, {5.0f, 13.01f, 5.75f}}, {2, {5.0f, 3.01f, 4.25f}},
        {3, {5.0f, 7.01f, 4.25f}}, {7, {0.0f, 1.01f, 0.0f}},
    };
    for (const auto& e : exits) {
        const math::Vec3 out = Ladder::getExitPosition(l, p, e.type);
        EXPECT_NEAR(out.x, e.expected.x, 1e-5f) << e.type;
        EXPECT_NEAR(out.y, e.expected.y, 1e-5f) << e.type;
        EXPECT_NEAR(out.z, e.expected.z, 1e-5f) << e.type;
    }
    EXPECT_EQ(Ladder::getExitPosition(nullptr, p, 1).y, 6.0f) << "no ladder: the place itself";
    // A ladder turned by 90 degrees puts its top exit along its own axis.
    Ladder* turned = ladder(math::Vec3(20, 2, 5), 10.0f, 90.0f);
    const math::Vec3 d = turned->getAbsoluteTransformation().getRow(2);
    const math::Vec3 top = Ladder::getExitPosition(turned, p, 1);
    EXPECT_NEAR(top.x, 20.0f + 0.75f * d.x, 1e-5f);
    EXPECT_NEAR(top.z, 5.0f + 0.75f * d.z, 1e-5f);
    // Makes sure the axis really points along x, since an unturned ladder would pass the two
    // checks above as well.
    EXPECT_GT(std::fabs(d.x), 0.99f);

    // One unit is taken off the height before it is held within bottom + 0.05 and top: 8 gives 7,
    // 2 gives 1 and is raised to 2.05, 40 gives 39 and is cut to 12.
    EXPECT_FLOAT_EQ(l->clampToLadder(math::Vec3(1, 8, 1)).y, 7.0f);
    EXPECT_FLOAT_EQ(l->clampToLadder(math::Vec3(1, 2, 1)).y, 2.05f);
    EXPECT_FLOAT_EQ(l->clampToLadder(math::Vec3(1, 40, 1)).y, 12.0f);

    auto* climber = new worldtest::CountingObject(ladderTemplate);
    climber->setAbsolutePosition(math::Vec3(5, 7, 5));
    // (7 - 2) / 10 = 0.5. The other way round, 0.25 gives 2 + 2.5 = 4.5, and places above the top
    // count as 1.
    EXPECT_FLOAT_EQ(l->getClimbFraction(climber), 0.5f);
    l->setClimbFraction(climber, 0.25f);
    EXPECT_FLOAT_EQ(climber->getAbsolutePosition().y, 4.5f);
    EXPECT_FLOAT_EQ(climber->getAbsolutePosition().x, 5.0f);
    climber->setAbsolutePosition(math::Vec3(5, 40, 5));
    EXPECT_FLOAT_EQ(l->getClimbFraction(climber), 1.0f);
    // Not in the ladder list, so it has to be destroyed here.
    climber->destroy(true);
}

TEST_F(LadderTest, ClimbingSpeedLookingDownAndSliding)
{
    Ladder* l = ladder(math::Vec3(0, 1, 0), 20.0f);
    LadderClimber c;
    // The ladder spans 1 to 21; starting at 3 keeps the climb clear of both ends and of the faster
    // stretch near the top.
    math::Mat4 m = at(l, 3.0f);
    EXPECT_EQ(climb(l, c, m, 30), game::LSRMoved);
    EXPECT_NEAR(m.getTranslation().y, 4.35f, 1e-4f) << "1.35 a second at full throttle";
    EXPECT_TRUE(c.movingUp);

    // Looking down 35 degrees or more turns the throttle around.
    EXPECT_EQ(climb(l, c, m, 30, 35.0f), game::LSRMoved);
    EXPECT_NEAR(m.getTranslation().y, 3.0f, 1e-4f);
    EXPECT_TRUE(c.movingDown);
    climb(l, c, m, 30, 34.9f);
    EXPECT_NEAR(m.getTranslation().y, 4.35f, 1e-4f);

    // Sprinting while moving down slides at four times the speed, whatever
    // the throttle says.
    m = at(l, 15.0f);
    c = LadderClimber();
    // Sliding needs a climber already moving down, so one plain step downwards comes first and the
    // distance is measured after it.
    climb(l, c, m, 1, 0.0f, -1.0f);
    const float start = m.getTranslation().y;
    climb(l, c, m, 30, 0.0f, 1.0f, true);
    EXPECT_TRUE(c.sliding);
    // Four times 1.35 in one second, downwards although the throttle is at full up.
    EXPECT_NEAR(start - m.getTranslation().y, 5.4f, 1e-3f);
}

TEST_F(LadderTest, TheGetOffPhaseAndTheExits)
{
    Ladder* l = ladder(math::Vec3(0, 1, 0), 10.0f);
    // Within 1.8 of the top the climb is 1.15 times faster, unless the
    // get-off phase is switched off.
    LadderClimber c;
    math::Mat4 m = at(l, 9.5f);
    climb(l, c, m, 1);
    // One plain step is 1.35 / 30 = 0.045. The top is 11, so the faster stretch begins at 9.2 and
    // 9.5 lies inside it.
    EXPECT_NEAR(m.getTranslation().y, 9.5f + 0.045f * 1.15f, 1e-5f);
    *core::Vars::getFloat("ladder-soldier-start-getoff", 1.8f) = 0.0f;
    m = at(l, 9.5f);
    climb(l, c, m, 1);
    EXPECT_NEAR(m.getTranslation().y, 9.5f + 0.045f, 1e-5f);

    // Reaching top - 0.36 steps off at the top exit: 0.75 beyond, 1.01 above
    // the top.
    m = at(l, 10.5f);
    c = LadderClimber();
    // The faster stretch is still switched off here, so steps are 0.045 and the fourth passes
    // 10.64, well within the 30 allowed.
    EXPECT_EQ(climb(l, c, m, 30), game::LSRExited);
    EXPECT_EQ(c.exitType, 1);
    EXPECT_NEAR(placedAt.y, 11.0f + 1.01f, 1e-5f);
    EXPECT_NEAR(placedAt.z, 0.75f, 1e-5f);

    // Below bottom - 0.05 while moving down: the bottom exit.
    m = at(l, 1.5f);
    c = LadderClimber();
    // From 1.5 the thirteenth step down passes 0.95.
    EXPECT_EQ(climb(l, c, m, 30, 0.0f, -1.0f), game::LSRExited);
    EXPECT_EQ(c.exitType, 2);
    EXPECT_NEAR(placedAt.y, 1.0f + 1.01f, 1e-5f);
    EXPECT_NEAR(placedAt.z, -0.75f, 1e-5f);

    // A refused exit keeps the climber where it was.
    placement = [](const math::Mat4&) { return false; };
    // The first step would reach 10.645, past the limit of 10.64, so the exit is tried and refused
    // in all five steps.
    m = at(l, 10.6f);
    c = LadderClimber();
    EXPECT_EQ(climb(l, c, m, 5), game::LSRStayed);
    EXPECT_NEAR(m.getTranslation().y, 10.6f, 1e-5f);

    // The action input steps off to the side.
    placement = [this](const math::Mat4& p) {
        placedAt = p.getTranslation();
        return true;
    };
    m = at(l, 5.0f);
    c = LadderClimber();
    // Called directly because climb passes no action input. The recording placement is back in
    // place, as the refusing one would keep the climber on.
    game::ladderTakeInput(c, *l, 5.0f, 1.0f, false, 0.0f);
    math::Mat4 next;
    EXPECT_EQ(game::ladderClimbStep(c, *l, m, 0.0f, 1.0f / 30.0f, placement, next), game::LSRExited);
    EXPECT_EQ(c.exitType, 3);
    EXPECT_NEAR(placedAt.z, -0.75f, 1e-5f);
}

} // namespace

// Obstacles and area objects: the obstacle vetoes hits and starts its parts;
// the area object's line commands, its bounds, its save read back, and the
// closest point of its line.

#include "../Base/TemplateTestSupport.h"
#include "GameTemplateWorld.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Game/AreaObject.h"
#include "Game/Objects/Game/Obstacle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Tests obstacles and area objects, first through text commands to their templates and then
// through objects made from them. The helper made creates a template and leaves it active, run and
// line send it commands, and save gives its text back. placedArea puts an area at a chosen spot;
// the tests then call updateClosestPoint and read the reference frame, which should hold the point
// of the line nearest to the origin. Debug messages are collected here from SetUp to TearDown.
std::vector<std::string> g_obstacleAreaLog;

void obstacleAreaCollectLog(int, const std::string&, const std::string&, int, const std::string&,
                            const std::string& text, const std::string&, void*)
{
    g_obstacleAreaLog.push_back(text);
}

class ObstacleAreaObjectTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        gametemplatetest::GameTemplates::registerCommands();
        TemplateFixture::SetUp();
        gameTemplates.start(*this);
        // The list outlives the fixture, so what an earlier test left in it is dropped before
        // collecting starts again.
        g_obstacleAreaLog.clear();
        core::setDebugCallback(core::DLLog, &obstacleAreaCollectLog, nullptr);
    }
    void TearDown() override
    {
        core::setDebugCallback(core::DLLog, nullptr, nullptr);
        gameTemplates.stop(*this);
        TemplateFixture::TearDown();
    }
    template <class T>
    T* made(const std::string& type, const std::string& name)
    {
        run("ObjectTemplate.create " + type + " " + name);
        world::IObjectTemplate* t = templates->findTemplate(name);
        // Null both when no template of that name was made and when it is of another type than T.
        // A new template stays active, so the commands a test runs next act on it.
        return t ? dynamic_cast<T*>(t) : nullptr;
    }
    game::AreaObject* placedArea(game::AreaObjectTemplate* t, const math::Vec3& at)
    {
        world::IObject* object = objects->createObject(t, 0, nullptr);
        if (!object)
            return nullptr;
        math::Mat4 m;
        m.setTranslation(at);
        object->setAbsoluteTransformation(m);
        return dynamic_cast<game::AreaObject*>(object);
    }

    gametemplatetest::GameTemplates gameTemplates;
};

TEST_F(ObstacleAreaObjectTest, AnObstacleVetoesAHitAndStartsEveryPart)
{
    auto* t = made<game::ObstacleTemplate>("Obstacle", "barrier");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(line("ObjectTemplate.damage"), "5");
    run("ObjectTemplate.damage 12");
    EXPECT_FLOAT_EQ(t->getDamage(), 12.0f);
    EXPECT_EQ(save("barrier").find("damage"), std::string::npos) << "the bundle save is kept";

    world::IObject* obstacle = objects->createObject(t, 0, nullptr);
    ASSERT_NE(obstacle, nullptr);
    auto* part = new worldtest::TestTemplate("part");
    auto* a = new worldtest::CountingObject(part);
    auto* b = new worldtest::CountingObject(part);
    obstacle->addChild(a);
    obstacle->addChild(b);
    // The hit is refused with false and yet has an effect: both children show exactly one event
    // afterwards, so the parts are started once by a single hit.
    EXPECT_FALSE(obstacle->onHit(nullptr, math::Vec3(0, -5, 0), math::Vec3(0, 1, 0), math::Vec3(), 0, 0, nullptr,
                                 nullptr));
    EXPECT_EQ(a->events, std::vector<int>{0});
    EXPECT_EQ(b->events, std::vector<int>{0});
    objects->deleteObject(obstacle);
    part->release();
}

TEST_F(ObstacleAreaObjectTest, LineCommandsGrowTheBoundsAndTheSaveReadsBack)
{
    auto* t = made<game::AreaObjectTemplate>("AreaObject", "zone");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(line("ObjectTemplate.triggerRadius"), "0") << "starts at 0";
    run("ObjectTemplate.triggerRadius -2\nObjectTemplate.addLinePoint 5/-3\nObjectTemplate.addLinePoint -1/4\n"
        "ObjectTemplate.addLinePoint 0/0");
    EXPECT_EQ(line("ObjectTemplate.triggerRadius"), "2") << "the magnitude is kept";
    ASSERT_EQ(t->getLinePoints().size(), 3u);
    // The radius cube of side 8, then each point pushed 4 away from 0.
    EXPECT_FLOAT_EQ(t->getBounds().getMin().x, -5.0f);
    // The 4 is twice the radius. In x the points 5 and -1 become 9 and -5, in z -3 and 4 become -7
    // and 8, all beyond the cube's own -4 to 4. The points have no y, so the cube's -4 stays
    // there.
    EXPECT_FLOAT_EQ(t->getBounds().getMax().x, 9.0f);
    EXPECT_FLOAT_EQ(t->getBounds().getMin().z, -7.0f);
    EXPECT_FLOAT_EQ(t->getBounds().getMax().z, 8.0f);
    EXPECT_FLOAT_EQ(t->getBounds().getMin().y, -4.0f);

    // Text that is no finite number never reaches the template as such.
    {
        // Creating spare makes it the active template, so the bad values go to it and not to zone.
        // The block ends by making zone active again.
        auto* spare = made<game::AreaObjectTemplate>("AreaObject", "spare");
        run("ObjectTemplate.addLinePoint nan/1\nObjectTemplate.triggerRadius inf");
        for (const math::Vec2& p : spare->getLinePoints())
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_TRUE(std::isfinite(spare->getTriggerRadius()));
        EXPECT_TRUE(std::isfinite(spare->getBounds().getMax().x));
        run("ObjectTemplate.active zone");
    }

    const std::string saved = save("zone");
    EXPECT_NE(saved.find("ObjectTemplate.triggerRadius 2\nObjectTemplate.addLinePoint 5/-3\n"
                         "ObjectTemplate.addLinePoint -1/4\nObjectTemplate.addLinePoint 0/0\n"),
              std::string::npos)
        << saved;
    templates->deleteTemplates(false);
    // The create line goes in front so that the saved commands have a fresh template to act on. A
    // second save would differ if points were lost, doubled or reordered.
    run("ObjectTemplate.create AreaObject zone\n" + saved);
    EXPECT_EQ(save("zone"), saved);

    // The radius is written even when 0 and no point exists.
    made<game::AreaObjectTemplate>("AreaObject", "bare");
    EXPECT_NE(save("bare").find("ObjectTemplate.triggerRadius 0\n"), std::string::npos);
    // An empty answer means the command was accepted. Once rock is created an obstacle is active,
    // and the same command is unknown to it.
    EXPECT_EQ(line("ObjectTemplate.triggerRadius 1"), "");
    run("ObjectTemplate.create Obstacle rock");
    EXPECT_EQ(line("ObjectTemplate.triggerRadius 1"), "Unknown object or method!");
}

TEST_F(ObstacleAreaObjectTest, TheFrameMovesToTheClosestPointOfTheLine)
{
    // A triangle about the origin: its edge y = -2 (from (-4,-2) to (4,-2))
    // is the nearest, at (0, -2).
    auto* t = made<game::AreaObjectTemplate>("AreaObject", "triangle");
    ASSERT_NE(t, nullptr);
    // From the origin the edge at z = -2 is 2 away and the two slanted edges about 2.7, so the
    // choice is clear and within the radius of 10.
    run("ObjectTemplate.triggerRadius 10\nObjectTemplate.addLinePoint -4/-2\nObjectTemplate.addLinePoint 4/-2\n"
        "ObjectTemplate.addLinePoint 0/6");
    game::AreaObject* area = placedArea(t, math::Vec3(0.0f, 3.0f, 0.0f));
    ASSERT_NE(area, nullptr);
    area->updateClosestPoint();
    EXPECT_NEAR(area->getReferenceFrame().getTranslation().x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(area->getReferenceFrame().getTranslation().y, 3.0f);
    EXPECT_FLOAT_EQ(area->getReferenceFrame().getTranslation().z, -2.0f);
    objects->deleteObject(area);

    // Moved by (1, 0, 5) the line moves with it: the edge from (-3, 3) to
    // (5, 3) passes nearest at (0, 3).
    area = placedArea(t, math::Vec3(1.0f, 0.0f, 5.0f));
    area->updateClosestPoint();
    EXPECT_NEAR(area->getReferenceFrame().getTranslation().x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(area->getReferenceFrame().getTranslation().z, 3.0f);
    objects->deleteObject(area);
    // Moved by (9, 0, 0), the nearest point is a segment's end, (5, -2).
    area = placedArea(t, math::Vec3(9.0f, 0.0f, 0.0f));
    // The corners are now (5, -2), (13, -2) and (9, 6). On both edges meeting at (5, -2) the
    // perpendicular from the origin falls outside the segment, so the corner itself is nearest,
    // about 5.4 away.
    area->updateClosestPoint();
    EXPECT_FLOAT_EQ(area->getReferenceFrame().getTranslation().x, 5.0f);
    EXPECT_FLOAT_EQ(area->getReferenceFrame().getTranslation().z, -2.0f);
    objects->deleteObject(area);

    // Outside the trigger radius, outside the bounds, or with two points
    // only, the frame stays where it was.
    run("ObjectTemplate.create AreaObject small\nObjectTemplate.triggerRadius 1\n"
        "ObjectTemplate.addLinePoint -4/-2\nObjectTemplate.addLinePoint 4/-2\nObjectTemplate.addLinePoint 0/6");
    auto* small = static_cast<game::AreaObjectTemplate*>(templates->findTemplate("small"));
    area = placedArea(small, math::Vec3(0.0f, 0.0f, 0.0f));
    area->updateClosestPoint();
    EXPECT_EQ(area->getReferenceFrame().getTranslation().z, 0.0f) << "nearest point 2 away, radius 1";
    objects->deleteObject(area);
    area = placedArea(t, math::Vec3(500.0f, 0.0f, 0.0f));
    // With radius 10 the bounds reach 20 past the points, so their near side is at 500 - 24 = 476.
    // The frame reads 0, not 500, because placing the area does not move it.
    area->updateClosestPoint();
    EXPECT_EQ(area->getReferenceFrame().getTranslation().x, 0.0f) << "far outside the bounds";
    objects->deleteObject(area);
    run("ObjectTemplate.create AreaObject pair\nObjectTemplate.triggerRadius 10\n"
        "ObjectTemplate.addLinePoint -4/-2\nObjectTemplate.addLinePoint 4/-2");
    // These two points are the triangle's nearest edge, 2 away and within the radius of 10, so the
    // missing third point alone keeps the frame where it is.
    area = placedArea(static_cast<game::AreaObjectTemplate*>(templates->findTemplate("pair")), math::Vec3());
    area->updateClosestPoint();
    EXPECT_EQ(area->getReferenceFrame().getTranslation().z, 0.0f) << "a line of two points";
    objects->deleteObject(area);
}

} // namespace

// Spawn points made from their template through content lines: the
// template's commands and save, the group a point joins, who it takes, where
// it puts a player (with and without scattering), which way he faces, and
// the breadth-first collection of a tree's spawn points.

#include "SpawnObjectsFixture.h"

#include "Core/Math/Matrix.h"
#include "Core/Vars.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"
#include "Game/GameLogic/SpawnSystem/SpawnPointTemplate.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using game::SpawnPoint;

// Each test writes its templates through run(), makes objects from them and then asks either the
// SpawnPoint or the fixture's manager. The fixture's logic reports a server, so root points made
// here also show up in the manager's lists. Templates have to exist before point() is called with
// their name.
class SpawnPointTest : public spawntest::SpawnObjectsFixture {
protected:
    // Builds a transform from the yaw and position and creates the object with it. The interface
    // pointer is read as ISpawnPoint, the type its id names, and only then cast down to
    // SpawnPoint. A failed creation comes back as null, so callers assert on the result before
    // using it.
    SpawnPoint* point(const std::string& templateName, const math::Vec3& at = math::Vec3(),
                      float yawDegrees = 0.0f)
    {
        math::Mat4 m = math::Mat4::identity();
        m.setRotationDegrees(yawDegrees, 0.0f, 0.0f);
        m.setTranslation(at);
        world::IObject* o = objects->createObject(templates->findTemplate(templateName), 0, &m);
        return o ? static_cast<SpawnPoint*>(static_cast<game::ISpawnPoint*>(o->queryInterface(game::kIdSpawnPoint)))
                 : nullptr;
    }
};

TEST_F(SpawnPointTest, TheTemplatesCommandsAndSaveReadBackTheSameBytes)
{
    ASSERT_EQ(withoutAddresses(run("ObjectTemplate.create SpawnPoint plain")), "");
    const std::string plain = save("plain");
    // A template left at its defaults must save no set line at all, so a set line in a saved file
    // means a value was changed.
    EXPECT_EQ(plain.find("ObjectTemplate.set"), std::string::npos) << "only the base lines:\n" << plain;
    // The unset id is 2^32 - 1, which is -1 read as an unsigned 32-bit number.
    EXPECT_EQ(run("ObjectTemplate.ControlPointId"), "4294967295\n");
    EXPECT_EQ(run("ObjectTemplate.group"), "0\n");

    ASSERT_EQ(withoutAddresses(run("ObjectTemplate.create SpawnPoint full\n"
                                   "ObjectTemplate.setSpawnPositionOffset 1/2/3\n"
                                   "ObjectTemplate.group 4\n"
                                   "ObjectTemplate.setControlPointId 7\n"
                                   "ObjectTemplate.setAIEnterOnSpawn 1\n"
                                   "ObjectTemplate.setEnterOnSpawn 1\n"
                                   "ObjectTemplate.setScatterSpawnPositions 1\n"
                                   "ObjectTemplate.setOnlyForAI 1\n"
                                   "ObjectTemplate.setOnlyForHuman 1\n"
                                   "ObjectTemplate.setAllowSpawnCloseToVehicle 1\n"
                                   "ObjectTemplate.setSpawnPreventionDelay 2.5\n"
                                   "ObjectTemplate.setSpawnAsParaTroper 1\n")),
              "");
    const std::string full = save("full");
    // These are in the order save writes them, not the order the commands ran: the prevention
    // delay was set tenth but is saved second. The names can differ too, since a value given
    // through group comes back as setGroup.
    const char* lines[] = {
        "ObjectTemplate.setSpawnPositionOffset 1/2/3\n", "ObjectTemplate.setSpawnPreventionDelay 2.5\n",
        "ObjectTemplate.setGroup 4\n",                   "ObjectTemplate.setControlPointId 7\n",
        "ObjectTemplate.setEnterOnSpawn 1\n",            "ObjectTemplate.setAIEnterOnSpawn 1\n",
        "ObjectTemplate.setSpawnAsParaTroper 1\n",       "ObjectTemplate.setScatterSpawnPositions 1\n",
        "ObjectTemplate.setOnlyForHuman 1\n",            "ObjectTemplate.setOnlyForAI 1\n",
        "ObjectTemplate.setAllowSpawnCloseToVehicle 1\n",
    };
    // Starting at 0 with a strict comparison also requires some text before the first set line.
    // After that, each line must begin later than the one before it.
    std::size_t at = 0;
    for (const char* line : lines) {
        const std::size_t found = full.find(line);
        ASSERT_NE(found, std::string::npos) << line << full;
        EXPECT_GT(found, at) << "in the table's order: " << line;
        at = found;
    }
    // The old templates are deleted first, so the second save can only get its values from
    // replaying the saved text on a new template.
    templates->deleteTemplates(false);
    EXPECT_EQ(withoutAddresses(run("ObjectTemplate.create SpawnPoint full\n" + full)), "");
    EXPECT_EQ(save("full"), full);

    // The commands answer only while a spawn point template is active.
    run("ObjectTemplate.create Bundle other");
    // Accepted setters print nothing, as the runs above show, so any text here means the command
    // was refused.
    EXPECT_NE(run("ObjectTemplate.group 3"), "");
}

TEST_F(SpawnPointTest, PointsOfOneControlPointShareAGroupOthersUseTheirOwn)
{
    // a and b agree on both control point and group number, while c differs from them only in the
    // group number. This shows that the control point alone does not decide which group is shared.
    run("ObjectTemplate.create SpawnPoint a\nObjectTemplate.ControlPointId 7\nObjectTemplate.group 2\n"
        "ObjectTemplate.create SpawnPoint b\nObjectTemplate.ControlPointId 7\nObjectTemplate.group 2\n"
        "ObjectTemplate.create SpawnPoint c\nObjectTemplate.ControlPointId 7\nObjectTemplate.group 3\n"
        "ObjectTemplate.create SpawnPoint loose\n");
    SpawnPoint* a = point("a");
    SpawnPoint* b = point("b");
    SpawnPoint* c = point("c");
    SpawnPoint* loose = point("loose");
    ASSERT_TRUE(a && b && c && loose);
    EXPECT_EQ(a->getGroup(), b->getGroup());
    EXPECT_NE(a->getGroup(), c->getGroup());
    // Without a control point, the template's own group number is used, here the default 0, and
    // setGroup replaces it directly.
    EXPECT_EQ(loose->getGroup(), 0);
    loose->setGroup(9);
    EXPECT_EQ(loose->getGroup(), 9);
    // Root points on a server join their group at initialisation, and leave
    // when destroyed.
    game::SpawnGroup* shared = manager->getGroup(static_cast<std::uint32_t>(a->getGroup()));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getSpawnPoints().size(), 2u);
    EXPECT_EQ(shared->getControlPointId(), 7);
    // The count is taken just before the destroy, so the check relies only on the difference of
    // one and not on how many points the test has made.
    const std::size_t before = manager->getSpawnPoints().size();
    b->destroy(true);
    // No pass over destroyed objects runs in between, so the point must leave both the group and
    // the manager within destroy itself.
    EXPECT_EQ(shared->getSpawnPoints().size(), 1u);
    EXPECT_EQ(manager->getSpawnPoints().size(), before - 1);
}

TEST_F(SpawnPointTest, WhoAPointTakes)
{
    // All three templates allow spawning close to a vehicle, so the answers in the table below
    // differ only through the two only-for flags.
    run("ObjectTemplate.create SpawnPoint open\nObjectTemplate.setAllowSpawnCloseToVehicle 1\n"
        "ObjectTemplate.create SpawnPoint bots\nObjectTemplate.setOnlyForAI 1\n"
        "ObjectTemplate.setAllowSpawnCloseToVehicle 1\n"
        "ObjectTemplate.create SpawnPoint humans\nObjectTemplate.setOnlyForHuman 1\n"
        "ObjectTemplate.setAllowSpawnCloseToVehicle 1\n");
    SpawnPoint* open = point("open");
    SpawnPoint* bots = point("bots");
    SpawnPoint* humans = point("humans");
    ASSERT_TRUE(open && bots && humans);
    const struct {
        SpawnPoint* p;
        bool human, ai;
    } cases[] = {{open, true, true}, {bots, false, true}, {humans, true, false}};
    for (const auto& c : cases) {
        // The first argument says whether the player is an AI. Each point is asked both ways, so a
        // flag that refused everybody would fail as well.
        EXPECT_EQ(c.p->canSpawn(false, 1), c.human) << c.p->spawnPointTemplate()->getName();
        EXPECT_EQ(c.p->canSpawn(true, 1), c.ai) << c.p->spawnPointTemplate()->getName();
    }
    open->setEnabled(false);
    EXPECT_FALSE(open->canSpawn(false, 1));
    EXPECT_FALSE(open->canSpawn(true, 1));
    open->setEnabled(true);

    // A point carried by a destroyed or critical vehicle refuses.
    run("ObjectTemplate.create Bundle carrier\nObjectTemplate.addTemplate open\n");
    world::IObject* carrier = objects->createObject(templates->findTemplate("carrier"), 0, nullptr);
    ASSERT_NE(carrier, nullptr);
    auto* carried = static_cast<SpawnPoint*>(
        static_cast<game::ISpawnPoint*>(carrier->getFirstChild()->queryInterface(game::kIdSpawnPoint)));
    ASSERT_NE(carried, nullptr);
    soldierworld::StandInArmor armor;
    // The carrier refers to this local armor rather than to a copy: the later changes to state and
    // critical show up in canSpawn without another setExtension.
    carrier->setExtension(world::kExtArmor, &armor);
    EXPECT_TRUE(carried->canSpawn(false, 1));
    armor.state = 2;
    EXPECT_FALSE(carried->canSpawn(false, 1));
    // The state goes back to 0 before critical is set, so that each refusal has a single cause.
    armor.state = 0;
    armor.critical = true;
    EXPECT_FALSE(carried->canSpawn(false, 1));

    // On a beacon the beacon's armor decides, not the dead owner's; once
    // the beacon is gone the owner's counts again.
    run("ObjectTemplate.create Bundle beaconBody\n");
    world::IObject* beacon = objects->createObject(templates->findTemplate("beaconBody"), 0, nullptr);
    ASSERT_NE(beacon, nullptr);
    soldierworld::StandInArmor beaconArmor;
    beacon->setExtension(world::kExtArmor, &beaconArmor);
    armor.critical = false;
    armor.state = 2;
    carried->linkToCarrier(beacon);
    EXPECT_TRUE(carried->canSpawn(false, 1)) << "a standing beacon takes players while its owner is dead";
    beaconArmor.state = 2;
    EXPECT_FALSE(carried->canSpawn(false, 1)) << "a destroyed beacon refuses";
    // The beacon is made whole again before the link is cut, so the refusal that follows can only
    // come from the owner's armor, still in state 2.
    beaconArmor.state = 0;
    carried->linkToCarrier(nullptr);
    EXPECT_FALSE(carried->canSpawn(false, 1));
    // Both armors are locals of this test, while the objects live on until TearDown. Without
    // clearing the extensions, the objects would be left pointing at armor that no longer exists.
    beacon->setExtension(world::kExtArmor, nullptr);
    carrier->setExtension(world::kExtArmor, nullptr);
}

TEST_F(SpawnPointTest, WithoutScatterThePlayerStandsAtTheOffsetWithScatterAroundThePoint)
{
    run("ObjectTemplate.create SpawnPoint still\n"
        "ObjectTemplate.create SpawnPoint scattered\nObjectTemplate.setScatterSpawnPositions 1\n");
    SpawnPoint* still = point("still", math::Vec3(10.0f, 5.0f, -4.0f));
    ASSERT_NE(still, nullptr);
    math::Vec3 p;
    ASSERT_TRUE(still->getSpawnPosition(p, false, false));
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    // The point stands at height 5 and the player comes out 1.02 above it, with x and z unchanged.
    EXPECT_FLOAT_EQ(p.y, 6.02f);
    EXPECT_FLOAT_EQ(p.z, -4.0f);
    // The interface's getPosition must give the same height as getSpawnPosition does for a point
    // that does not scatter.
    const math::Vec3 viaRules = still->getPosition(false);
    EXPECT_FLOAT_EQ(viaRules.y, 6.02f);

    const float minDist = core::Vars::readFloat(game::kVarSpawnPointScatterMinDist);
    const float maxDist = core::Vars::readFloat(game::kVarSpawnPointScatterMaxDist);
    EXPECT_FLOAT_EQ(minDist, 3.0f);
    EXPECT_FLOAT_EQ(maxDist, 9.0f);
    // One draw could land inside the limits by luck, so twenty new points are tried. They stand at
    // the origin, which makes x and z of the result the scatter offset itself.
    for (int i = 0; i < 20; ++i) {
        SpawnPoint* s = point("scattered", math::Vec3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->getSpawnPosition(p, false, false)) << i;
        const float d = std::sqrt(p.x * p.x + p.z * p.z);
        EXPECT_GE(d, minDist - 0.001f) << i;
        EXPECT_LE(d, maxDist + 0.001f) << i;
        // Within 70 degrees of the point's facing: the candidate direction
        // is (0, 0, -1) turned by at most 70 degrees.
        const float cosine = -p.z / d;
        // With the facing (0, 0, -1), the cosine of the angle to the offset is -z / d. The cosine
        // of 70 degrees is about 0.342, so a player 6 units out needs z at or below about -2.05.
        EXPECT_GE(cosine, std::cos(70.0f * 3.14159265f / 180.0f) - 0.001f) << i << " " << p.x << "/" << p.z;
        EXPECT_FLOAT_EQ(p.y, 1.01f) << "on the ground plus the terrain offset";
        // The player faces away from the point, along the scatter.
        const math::Vec3 r = s->getSpawnRotation();
        EXPECT_TRUE(std::isfinite(r.x));
        EXPECT_FLOAT_EQ(r.y, 0.0f);
    }
}

// Placing an object at a point moves a root object (a soldier standing in
// the world) there; nothing is placed for no object.
TEST_F(SpawnPointTest, PlacingAnObjectPutsItAtThePoint)
{
    run("ObjectTemplate.create SpawnPoint still\n");
    SpawnPoint* still = point("still", math::Vec3(10.0f, 5.0f, -4.0f));
    ASSERT_NE(still, nullptr);
    // A second spawn point serves as the object to move, as any root object will do. The check for
    // a null parent below confirms that it is one.
    SpawnPoint* other = point("still", math::Vec3(-3.0f, 1.0f, 2.0f));
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->getParent(), nullptr);
    EXPECT_TRUE(still->placeObject(other));
    // The object lands exactly on the point, at height 5, without the 1.02 that getSpawnPosition
    // adds for a player.
    EXPECT_EQ(other->getAbsolutePosition(), math::Vec3(10.0f, 5.0f, -4.0f));
    EXPECT_FALSE(still->placeObject(nullptr));
}

TEST_F(SpawnPointTest, CollectingVisitsTheTreeBreadthFirst)
{
    run("ObjectTemplate.create SpawnPoint sp\n"
        "ObjectTemplate.create Bundle inner\nObjectTemplate.addTemplate sp\n"
        "ObjectTemplate.create Bundle outer\n"
        "ObjectTemplate.addTemplate sp\nObjectTemplate.addTemplate inner\nObjectTemplate.addTemplate sp\n");
    world::IObject* outer = objects->createObject(templates->findTemplate("outer"), 0, nullptr);
    ASSERT_NE(outer, nullptr);
    world::IObject* first = outer->getFirstChild();
    ASSERT_NE(first, nullptr);
    world::IObject* inner = first->getNextSibling();
    ASSERT_NE(inner, nullptr);
    world::IObject* last = inner->getNextSibling();
    ASSERT_NE(last, nullptr);
    std::vector<world::IObject*> found;
    game::collectSpawnPoints(outer, found);
    // Both direct children of outer come before the point inside inner. A depth-first walk would
    // have put inner's child between first and last.
    EXPECT_EQ(found, (std::vector<world::IObject*>{first, last, inner->getFirstChild()}));
    found.clear();
    // A null root is allowed and adds nothing.
    game::collectSpawnPoints(nullptr, found);
    EXPECT_TRUE(found.empty());
    game::collectSpawnPoints(first, found);
    EXPECT_EQ(found.size(), 1u) << "the root itself counts";
}

// A vehicle carrying a spawn point holds a free group for it (192 on), made
// when the vehicle is, switched on, with the point in it; the group follows
// the vehicle's team and goes when the vehicle does or enters the object
// cache. A vehicle without spawn points holds none.
TEST_F(SpawnPointTest, AVehicleCarryingASpawnPointHoldsAFreeGroupOfItsTeam)
{
    run("ObjectTemplate.create SpawnPoint onboard\n"
        "ObjectTemplate.create PlayerControlObject troopCarrier\n"
        "ObjectTemplate.addTemplate onboard\n"
        "ObjectTemplate.create PlayerControlObject plainCar\n");
    game::PlayerControlObject* carrier = make("troopCarrier");
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(carrier->getFirstChild(), nullptr);
    auto* carried = static_cast<game::ISpawnPoint*>(carrier->getFirstChild()->queryInterface(game::kIdSpawnPoint));
    ASSERT_NE(carried, nullptr);
    // Ids are handed out from 192 upwards, so the first vehicle with a point takes 192 and the
    // next one 193.
    game::SpawnGroup* group = manager->getGroup(192);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->getEnabled());
    EXPECT_EQ(carried->getGroup(), 192);
    EXPECT_EQ(group->getTeam(), 0);
    // The group exists before the vehicle has a team, so a later change of team has to be passed
    // on to it.
    carrier->setTeam(2);
    EXPECT_EQ(group->getTeam(), 2);
    ASSERT_EQ(group->getSpawnPoints().size(), 1u);
    EXPECT_EQ(group->getSpawnPoints()[0], carried);

    game::PlayerControlObject* plain = make("plainCar");
    ASSERT_NE(plain, nullptr);
    game::PlayerControlObject* second = make("troopCarrier");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(manager->getGroup(193), nullptr) << "the next free group";
    // Three vehicles exist by now but only two groups, since plainCar carries no point.
    EXPECT_EQ(manager->getGroups().size(), 2u);

    carrier->destroy(true);
    EXPECT_EQ(manager->getGroup(192), nullptr);
    EXPECT_NE(manager->getGroup(193), nullptr);
    // Into the object cache and back: the group goes and a free one comes.
    second->disableCachedObject();
    EXPECT_TRUE(manager->getGroups().empty());
    second->restoreFromObjectCache();
    // The vehicle held 193 before it was cached and comes back with 192, the lowest id free since
    // the first carrier was destroyed. A group id must therefore not be remembered across caching.
    EXPECT_NE(manager->getGroup(192), nullptr);
    second->destroy(true);
    plain->destroy(true);
    EXPECT_TRUE(manager->getGroups().empty());
}

} // namespace

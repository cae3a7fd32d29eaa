// The runtime components of AI objects: the Physical component's footprint,
// physics switch, hit points and wreck values; the Mobile component's sound
// sphere; the Unit component's strengths of a soldier; the ControlInfo
// component's rotation limits and aim test.

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/KitTemplate.h"
#include "AI/AIInterface/QVKnowledge/AIControlInfoInformation.h"
#include "AI/AIInterface/QVKnowledge/AIObjectPhysical.h"
#include "AI/AIInterface/QVKnowledge/AIUnitInformation.h"
#include "AI/Interface/IAIControlInfo.h"
#include "AI/Interface/IAIMobile.h"
#include "AI/Interface/IAIPhysical.h"
#include "AI/Interface/IAIUnit.h"
#include "AIObjectWorld.h"
#include "Core/DebugMessage.h"
#include "NeutralPlayer.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IPlayerControlObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using ai::IAIObject;
using ai::test::AIObjectWorld;
using Kind = ai::AITemplatePlugIn::Kind;

// Pi, in radians. The offset check below passes half of it, a quarter turn of about 1.571.
constexpr float kHalfTurn = 3.14159265f;

// The player-control part of a test vehicle or soldier.
class TestControl final : public world::IPlayerControlObject {
public:
    // The part is a plain member of ControlledObject, so its lifetime is that of its owner. The
    // counting calls answer a constant 1 and never delete.
    int addRef() override { return 1; }
    int release() override { return 1; }
    int getRefCount() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    world::IPlayer* getOccupingPlayer() override { return occupant; }
    // Occupancy is derived from the occupant pointer, so a test changes both this answer and
    // getOccupingPlayer by setting one field. The bool is ignored.
    bool isOccupied(bool) override { return occupant != nullptr; }
    int getTeam() override { return 1; }
    world::IObject* getWeapon(int) override { return nullptr; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    const std::vector<world::IObject*>& getPositionObjects() override { return none; }
    // Returned by reference, so a list assigned to weapons by a test is what the next caller sees.
    const std::vector<world::IObject*>& getAllWeapons() override { return weapons; }

    // A bare pointer to a player on the test's stack. The tests set it back to null before that
    // player goes out of scope.
    world::IPlayer* occupant = nullptr;
    std::vector<world::IObject*> weapons;
    std::vector<world::IObject*> none;
};

// A world object with a player-control part, a soldier or not.
class ControlledObject final : public worldtest::CountingObject {
public:
    ControlledObject(world::IObjectTemplate* t, bool soldier) : CountingObject(t), m_soldier(soldier) {}
    void* queryInterface(int id) override
    {
        // The cast to the interface comes before the conversion to void*, so that the caller gets
        // the address of the interface part and can cast it straight back.
        if (id == world::kIdPlayerControlObject)
            return static_cast<world::IPlayerControlObject*>(&control);
        // The pointer is not cast to a soldier interface, because this class has none. What counts
        // is that the answer is not null, which marks the object as a soldier.
        if (id == world::kIdSoldier && m_soldier)
            return this;
        return CountingObject::queryInterface(id);
    }
    TestControl control;

private:
    bool m_soldier;
};

// Each row gives a box, the ground points expected from footprintOf and its return value. Along a
// longer side the points stand on the middle line of the shorter one at equal steps, and the step
// is what is returned.
TEST(AIObjectPhysical, FootprintsCoverTheLongerAxisOrAnswerTheCentre)
{
    struct Case {
        math::Vec3 min, max;
        std::vector<math::Vec2> points;
        float answer;
    };
    // The step of the first row: the sides are 4 and 10, their ratio is 2.5, and 10 / (2.5 + 1) is
    // about 2.857. From z = 2 the points lie at about 4.857, 7.714 and 10.571. The 3 x 9 row fits
    // the same rule with 9 / (3 + 1) = 2.25.
    const float s = 10.0f / 3.5f;
    // Equal sides leave no longer axis to spread points along.
    const math::AABB square(math::Vec3(0.0f, 0.0f, 0.0f), math::Vec3(5.0f, 1.0f, 5.0f));
    // With no extent in x a ratio of the sides would divide by 0, so this box has to take the
    // single-point answer too.
    const math::AABB flat(math::Vec3(2.0f, 0.0f, 0.0f), math::Vec3(2.0f, 1.0f, 5.0f));
    // The points are ground positions: their y holds the world z, and the height of the box plays
    // no part in them.
    const Case cases[] = {
        // 4 x 10: r = 2.5, three points.
        {{1.0f, 0.0f, 2.0f}, {5.0f, 1.0f, 12.0f}, {{3.0f, 2.0f + s}, {3.0f, 2.0f + 2 * s}, {3.0f, 2.0f + 3 * s}}, s},
        // 3 x 9: r = 3, three points.
        {{0.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 9.0f}, {{1.5f, 2.25f}, {1.5f, 4.5f}, {1.5f, 6.75f}}, 2.25f},
        // 9 x 3 along x.
        {{0.0f, 0.0f, 0.0f}, {9.0f, 1.0f, 3.0f}, {{2.25f, 1.5f}, {4.5f, 1.5f}, {6.75f, 1.5f}}, 2.25f},
        // 5 x 5 and dx = 0: the centre and the box radius.
        {square.getMin(), square.getMax(), {{2.5f, 2.5f}}, square.getRadiusAboutCentre()},
        {flat.getMin(), flat.getMax(), {{2.0f, 2.5f}}, flat.getRadiusAboutCentre()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        std::vector<math::Vec2> points;
        const float answer = ai::AIObjectPhysical::footprintOf(math::AABB(c.min, c.max), points);
        EXPECT_NEAR(answer, c.answer, 1e-5f);
        // An assertion rather than an expectation, because the loop below indexes the expected
        // points by the size of the returned list.
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.points[i].x, 1e-4f);
            EXPECT_NEAR(points[i].y, c.points[i].y, 1e-4f);
        }
    }
}

// The debug callback is a plain function, so it leaves its results in these two variables. The
// test sets the count to 0 before it installs the callback.
int g_reports = 0;
std::string g_reportText;

void countReport(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                 const std::string&, void*)
{
    ++g_reports;
    // Only the latest text is kept. The count tells whether there were others before it.
    g_reportText = text;
}

// The switch works only for the side the object belongs to. The node's own flag is checked beside
// each return value, so that a refusal that still changed the node would be noticed.
TEST(AIObjectPhysical, PhysicsSwitchesForTheOwnSideAndArmorlessValuesHold)
{
    AIObjectWorld w;
    w.aiTemplate("crate", false, false, 0, {Kind::Physical});
    auto* object = w.object("crate");
    auto* node = new physics::PointPhysicsNode();
    object->setExtension(world::kExtPhysicsNode, node);
    // Gives up the test's own reference. The node is used further down, so this relies on the
    // object holding one since setExtension.
    node->release();
    IAIObject* crate = w.attach(object, "crate");
    // Side 1 is the one the switch calls below have to name. Sides 2 and 0 are refused.
    crate->setTeam(1);
    ai::IAIPhysical* physical = crate->getPhysical();
    ASSERT_NE(physical, nullptr);
    EXPECT_EQ(physical->getKind(), Kind::Physical);

    // Starts from an inactive node, since on an active one the refused activation could not be
    // told from a granted one.
    node->setIsActive(false);
    EXPECT_FALSE(physical->activatePhysics(2)) << "another side";
    EXPECT_FALSE(node->isActive());
    EXPECT_TRUE(physical->activatePhysics(1));
    EXPECT_TRUE(node->isActive());
    EXPECT_TRUE(physical->isPhysicsActive());
    // Activating twice still answers true: the result says that the side may switch the physics,
    // not that the state changed.
    EXPECT_TRUE(physical->activatePhysics(1)) << "already active";
    EXPECT_FALSE(physical->deactivatePhysics(0));
    EXPECT_TRUE(node->isActive());
    EXPECT_TRUE(physical->deactivatePhysics(1));
    EXPECT_FALSE(node->isActive());

    // Without armor.
    EXPECT_EQ(physical->getHitPoints(), 1000000.0f);
    // These are the fallbacks for an object with no armor component. The hit points are a large
    // fixed number rather than 0, so the object does not read as destroyed.
    EXPECT_EQ(physical->getWreckStayTime(), 1.0f);
    EXPECT_FALSE(physical->isWreck());
    EXPECT_EQ(physical->getPhysicalScale(), 1.0f);
    EXPECT_EQ(physical->getObstacleId(), -1);

    // No level-1 collision mesh: one report and an empty box.
    g_reports = 0;
    // The callback is installed around this single call only, so that messages from the set-up are
    // not counted. Passing null afterwards takes it out again.
    core::setDebugCallback(core::DLLog, &countReport, nullptr);
    const math::AABB& box = physical->getCollisionBox();
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    EXPECT_EQ(g_reports, 1);
    EXPECT_EQ(g_reportText, "Object crate has no collisionMesh.");
    EXPECT_EQ(box.getMin(), math::Vec3());
    EXPECT_EQ(box.getMax(), math::Vec3());
    // The radius has to cope with the missing mesh as well and follows the empty box to 0.
    EXPECT_EQ(physical->getCollisionLodRadius(), 0.0f);
}

// Two ways lead to 0: an occupant who is not man down, and no occupant at all. The second must not
// reach through the null player.
TEST(AIObjectPhysical, ManDownTimeIsZeroForADriverWhoIsNotManDown)
{
    AIObjectWorld w;
    w.aiTemplate("jeep", false, false, 0, {Kind::Physical});
    auto* t = new worldtest::TestTemplate("jeep");
    // Built as a non-soldier, so the query for the soldier id falls through to CountingObject.
    auto* jeep = new ControlledObject(t, false);
    worldtest::NeutralPlayer driver;
    jeep->control.occupant = &driver;
    IAIObject* ai = w.attach(jeep, "jeep");
    EXPECT_EQ(ai->getPhysical()->getManDownTimeLeft(), 0.0f);
    jeep->control.occupant = nullptr;
    EXPECT_EQ(ai->getPhysical()->getManDownTimeLeft(), 0.0f);
    EXPECT_EQ(ai->getControlValue(), 15.0f) << "the vehicle's own control value";
    jeep->release();
    t->release();
}

// The radius is blended linearly from the resting value to the full one and held there above the
// maximum speed. At speed 5 of 10 it is 5 + (30 - 5) * 0.5 = 17.5; at 25 it stays 30.
TEST(AIMobileInformation, TheSoundSphereGrowsWithSpeed)
{
    AIObjectWorld w;
    ai::AITemplate* t = w.aiTemplate("car", false, false, 0, {Kind::Mobile});
    // The cast relies on the kind asked for: the template was created with a Mobile plug-in just
    // above.
    auto* mobilePlugIn = static_cast<ai::MobilePlugIn*>(t->getPlugIn(Kind::Mobile));
    // The speed at which the sphere reaches its full radius. It is set before the object is
    // attached, as is the radius pair.
    mobilePlugIn->maxSpeed = 10.0f;
    mobilePlugIn->setSoundSphereRadius(5.0f, 30.0f);
    auto* object = w.object("car");
    auto* node = new physics::PointPhysicsNode();
    object->setExtension(world::kExtPhysicsNode, node);
    node->release();
    IAIObject* car = w.attach(object, "car");
    ai::IAIMobile* mobile = car->getMobile();
    ASSERT_NE(mobile, nullptr);
    const struct {
        float speed;
        float radius;
    } cases[] = {{0.0f, 5.0f}, {5.0f, 17.5f}, {10.0f, 30.0f}, {25.0f, 30.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        // Only the node is changed between the checks. No update is called, so the component has
        // to take the speed from the node when it is asked.
        node->setVelocity(math::Vec3(0.0f, 0.0f, c.speed));
        EXPECT_NEAR(mobile->getSoundSphereRadius(), c.radius, 1e-5f);
        EXPECT_NEAR(mobile->getSpeed(), c.speed, 1e-5f);
    }
    EXPECT_GE(w.library.count("place"), 1) << "the refresh placed it on the navigation data";
}

// A vehicle placed with the level is initialised while the game loads it:
// its knowledge waits for the load to end, but its Mobile component must
// still follow the physics node, or the AI reads a driven vehicle as
// standing still.
TEST(AIMobileInformation, AVehiclePlacedWhileTheLevelLoadsReadsItsOwnMotion)
{
    AIObjectWorld w;
    w.aiTemplate("carrier", false, false, 0, {Kind::Mobile, Kind::Unit});
    auto* object = w.object("carrier");
    auto* node = new physics::PointPhysicsNode();
    object->setExtension(world::kExtPhysicsNode, node);
    node->release();
    // The flag stands for a level still being loaded. It has to be up before attach, which is
    // where the object is initialised, and it is taken down before the component is read.
    w.manager.getGame()->setFlag(true);
    IAIObject* carrier = w.attach(object, "carrier");
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(w.library.created, 0) << "no knowledge while loading";
    w.manager.getGame()->setFlag(false);

    ai::IAIMobile* mobile = carrier->getMobile();
    ASSERT_NE(mobile, nullptr);
    // The first two velocities both have length 5, so the speed alone would not show a stale
    // reading but the direction does. The zero vector comes last to show that a stop is seen too.
    for (const math::Vec3& v : {math::Vec3(0.0f, 0.0f, 5.0f), math::Vec3(3.0f, 0.0f, -4.0f), math::Vec3()}) {
        node->setVelocity(v);
        const math::Vec3 read = mobile->getMotionVector1();
        // Compared exactly, since the vector is to be passed on and not worked out again.
        EXPECT_EQ(read.x, v.x);
        EXPECT_EQ(read.y, v.y);
        EXPECT_EQ(read.z, v.z);
        EXPECT_FLOAT_EQ(mobile->getSpeed(), v.length());
    }
    // Its knowledge is made once asked for.
    EXPECT_NE(carrier->getKnowledge(1, false), -1);
    // The count was 0 after the attach, so this shows that the request itself made the knowledge.
    EXPECT_GE(w.library.created, 1);
}

// The weapons by address, with the strengths each is to report. It lives outside the test because
// the lookup is a plain function with no context argument.
std::map<world::IObject*, ai::WeaponStrengths> g_weapons;

// Answers false for a weapon that is not listed and leaves out untouched.
bool weaponStrengths(world::IObject* weapon, ai::WeaponStrengths& out)
{
    auto it = g_weapons.find(weapon);
    if (it == g_weapons.end())
        return false;
    out = it->second;
    return true;
}

// Follows one soldier through two sources of strength: the kit while he carries no weapons, then
// the weapons, which replace the kit's values instead of adding to them.
TEST(AIUnitInformation, ASoldiersStrengthsComeFromHisKitAndWeapons)
{
    AIObjectWorld w;
    ai::AITemplate* t = w.aiTemplate("infantry", false, false, 0, {Kind::Unit});
    auto* unitPlugIn = static_cast<ai::UnitPlugIn*>(t->getPlugIn(Kind::Unit));
    // Differs from the kit's 4 on purpose, so that the check of strength 0 below shows which of
    // the two sources was used.
    unitPlugIn->setStrategicStrength(0, 9);
    ai::KitTemplateManager::get()->createTemplate("assault_kit", 1);
    ai::KitTemplate* kit = ai::KitTemplateManager::get()->findTemplate("assault_kit");
    kit->setStrategicStrength(0, 4);
    kit->setBattleStrength(ai::CSTInfantry, 0.7f);
    kit->setBattleStrength(ai::CSTLightArmour, 0.2f);

    auto* soldierTemplate = new worldtest::TestTemplate("soldier", world::kClassIdSoldierTemplate);
    auto* soldier = new ControlledObject(soldierTemplate, true);
    // The kit is found by this name. It is entered before the attach so that it is there whenever
    // the component first asks.
    w.queries.kitNames[soldier] = "assault_kit";
    IAIObject* ai = w.attach(soldier, "infantry");
    ai::IAIUnit* unit = ai->getUnit();
    ASSERT_NE(unit, nullptr);
    // Without weapons: the kit's strengths, the sum 0.
    EXPECT_EQ(unit->getStrategicStrengthSum(), 0);
    // The kit's 4 and not the plug-in's 9. The sum above does not count the kit, which is why it
    // is 0 although this value is not.
    EXPECT_EQ(unit->getStrategicStrength(0), 4);
    EXPECT_FLOAT_EQ(unit->getBattleStrength(ai::CSTInfantry), 0.7f);
    EXPECT_FLOAT_EQ(unit->getBattleStrength(ai::CSTLightArmour), 0.2f);
    // The indices 8 and -1 have to answer 0 instead of reading outside the stored strengths.
    EXPECT_EQ(unit->getBattleStrength(8), 0.0f);
    EXPECT_EQ(unit->getBattleStrength(-1), 0.0f);

    // With weapons: their strengths; one negative strategic strength makes
    // the sum -1 whatever the others report.
    auto* weaponTemplate = new worldtest::TestTemplate("rifle");
    // The three weapons share one template, so the lookup can tell them apart only by their
    // address.
    auto* rifle = new worldtest::CountingObject(weaponTemplate);
    auto* launcher = new worldtest::CountingObject(weaponTemplate);
    auto* pistol = new worldtest::CountingObject(weaponTemplate);
    ai::WeaponStrengths r;
    r.strategicStrength = 2;
    r.battleStrength[ai::CSTInfantry] = 0.4f;
    ai::WeaponStrengths l;
    l.strategicStrength = -1;
    l.battleStrength[ai::CSTHeavyArmour] = 0.9f;
    ai::WeaponStrengths p;
    p.strategicStrength = 3;
    g_weapons = {{rifle, r}, {launcher, l}, {pistol, p}};
    // The lookup is set on the class and not on this unit, so it would outlast the test. It is set
    // back to null once the sums are checked.
    ai::AIUnitInformation::setWeaponStrengthLookup(&weaponStrengths);
    soldier->control.weapons = {rifle, launcher, pistol};
    // The weapons were exchanged behind the component's back. The update comes before the checks
    // so that it takes up the new list.
    unit->update();
    // A plain sum would be 2 - 1 + 3 = 4. The launcher's -1 overrides it.
    EXPECT_EQ(unit->getStrategicStrengthSum(), -1);
    EXPECT_FLOAT_EQ(unit->getBattleStrength(ai::CSTInfantry), 0.4f);
    EXPECT_FLOAT_EQ(unit->getBattleStrength(ai::CSTHeavyArmour), 0.9f);
    // The kit gave 0.2 here. No weapon names light armour, so the value drops to 0, which shows
    // that the kit no longer counts.
    EXPECT_EQ(unit->getBattleStrength(ai::CSTLightArmour), 0.0f);
    soldier->control.weapons = {rifle, pistol};
    unit->update();
    // Without the launcher the sum is an ordinary one again: 2 + 3 = 5.
    EXPECT_EQ(unit->getStrategicStrengthSum(), 5);
    ai::AIUnitInformation::setWeaponStrengthLookup(nullptr);

    // Side times of sides 1 and 2 only.
    EXPECT_EQ(unit->getSideTime(1), -1000.0);
    // The time comes first and the side second.
    unit->setSideTime(12.5, 2);
    // Side 3 has no slot: the call is dropped, and reading it below gives the same -1000 as a side
    // whose time was never set.
    unit->setSideTime(3.0, 3);
    EXPECT_EQ(unit->getSideTime(2), 12.5);
    EXPECT_EQ(unit->getSideTime(3), -1000.0);
    EXPECT_FALSE(unit->isOccupied());
    worldtest::NeutralPlayer driver("driver", 7);
    soldier->control.occupant = &driver;
    EXPECT_TRUE(unit->isOccupied());
    EXPECT_EQ(unit->getDriverIndex(), 7);
    // The second argument names an object to leave out. With null the soldier's driver counts;
    // with the soldier himself left out nobody remains.
    EXPECT_TRUE(ai::isGroupManned(ai, nullptr));
    EXPECT_FALSE(ai::isGroupManned(ai, ai));
    // The driver is destroyed before the world at the end of the scope, so the soldier must not
    // keep pointing at him.
    soldier->control.occupant = nullptr;

    w.drop(soldier); // not kept by the world: released here
    for (world::IObject* o : {static_cast<world::IObject*>(rifle), static_cast<world::IObject*>(launcher),
                              static_cast<world::IObject*>(pistol)})
        o->release();
    weaponTemplate->release();
    soldierTemplate->release();
}

// A camera-relative frame: yaw about y, then pitch about x, at a point.
math::Mat4 frame(float yaw, float pitch, const math::Vec3& at)
{
    math::Mat4 out;
    // The factor is 180 / pi, since the setter takes degrees and the tests think in radians: 0.3
    // becomes about 17.19 degrees.
    out.setRotationDegrees(yaw * 57.2957795f, pitch * 57.2957795f, 0.0f);
    out.setTranslation(at);
    return out;
}

// The limit test is static and is tried first on bare frames. The component follows, with a real
// object behind it. In the limit vectors x is the yaw and y the pitch, in radians.
TEST(AIControlInfoInformation, RotationLimitsAndTheAimTest)
{
    // Turned and moved, so that the acceptance with zero limits cannot come from a frame that
    // happens to be the identity.
    const math::Mat4 c = frame(0.3f, -0.2f, math::Vec3(1.0f, 2.0f, 3.0f));
    const math::Vec3 zero;
    const math::Vec3 up(0.0f, 1.0f, 0.0f);
    // All limits 0: every direction.
    for (const math::Vec3& d : {up, math::Vec3(0.0f, -1.0f, 0.0f), math::Vec3(1.0f, 0.0f, 0.0f),
                                math::Vec3(0.0f, 0.0f, -1.0f)})
        EXPECT_TRUE(ai::AIControlInfoInformation::withinLimits(c, d, zero, zero, 0.0f));
    // Pitch limits +-0.5 refuse straight up and down, accept ahead.
    const math::Mat4 level = frame(0.0f, 0.0f, zero);
    // Straight up or down is a pitch of about 1.571 either way, well outside 0.5, while straight
    // ahead is 0.
    const math::Vec3 pitchMin(0.0f, -0.5f, 0.0f);
    const math::Vec3 pitchMax(0.0f, 0.5f, 0.0f);
    EXPECT_FALSE(ai::AIControlInfoInformation::withinLimits(level, up, pitchMin, pitchMax, 0.0f));
    EXPECT_FALSE(ai::AIControlInfoInformation::withinLimits(level, -up, pitchMin, pitchMax, 0.0f));
    EXPECT_TRUE(ai::AIControlInfoInformation::withinLimits(level, math::Vec3(0.0f, 0.0f, 1.0f), pitchMin, pitchMax,
                                                           0.0f));
    // Yaw limits: exactly behind gives 0.
    const math::Vec3 yawMin(-0.5f, 0.0f, 0.0f);
    const math::Vec3 yawMax(0.5f, 0.0f, 0.0f);
    // Accepted although the direction is half a turn away, because its yaw reads as 0. A caller
    // cannot use yaw limits alone to rule out a target exactly behind.
    EXPECT_TRUE(ai::AIControlInfoInformation::withinLimits(level, math::Vec3(0.0f, 0.0f, -1.0f), yawMin, yawMax,
                                                           0.0f));
    // A direction to the side is a quarter turn, about 1.571, and falls outside 0.5.
    EXPECT_FALSE(ai::AIControlInfoInformation::withinLimits(level, math::Vec3(1.0f, 0.0f, 0.0f), yawMin, yawMax,
                                                            0.0f));
    // An offset turns the reference direction.
    EXPECT_TRUE(ai::AIControlInfoInformation::withinLimits(level, math::Vec3(1.0f, 0.0f, 0.0f), yawMin, yawMax,
                                                           kHalfTurn / 2.0f) !=
                ai::AIControlInfoInformation::withinLimits(level, math::Vec3(-1.0f, 0.0f, 0.0f), yawMin, yawMax,
                                                           kHalfTurn / 2.0f));

    // The component: canAimAt its own camera position is false.
    AIObjectWorld w;
    ai::AITemplate* t = w.aiTemplate("gun", false, false, 0, {Kind::ControlInfo});
    auto* plugIn = static_cast<ai::ControlInfoPlugIn*>(t->getPlugIn(Kind::ControlInfo));
    // Zero limits leave every direction open, so the refusal below can come only from the
    // position.
    plugIn->cameraRelativeMinRotation = zero;
    plugIn->cameraRelativeMaxRotation = zero;
    plugIn->filledFromObject = true;
    auto* object = w.object("gun");
    object->setAbsolutePosition(math::Vec3(4.0f, 0.0f, 0.0f));
    IAIObject* gun = w.attach(object, "gun");
    ai::IAIControlInfo* info = gun->getControlInfo();
    ASSERT_NE(info, nullptr);
    math::Vec3 position;
    info->getPosition(position);
    EXPECT_EQ(position, math::Vec3(4.0f, 0.0f, 0.0f));
    // The direction to the own position has no length and so no angles. It is refused even though
    // the limits would let every direction pass.
    EXPECT_FALSE(info->canAimAt(position));
    EXPECT_TRUE(info->canAimAt(math::Vec3(4.0f, 0.0f, 9.0f)));
    math::Vec3 angles;
    info->getLookAngles(angles);
    // The object has not been turned, so it looks along z, where both angles are 0.
    EXPECT_NEAR(angles.x, 0.0f, 1e-6f);
    EXPECT_NEAR(angles.y, 0.0f, 1e-6f);
}

// The look angles and the limit test against the model of their formulas
// that tests/fixtures/ai/make_look_frames.py works out for 1,000 random
// frames.
TEST(AIControlInfoInformation, LookAnglesAndLimitsAgreeWithTheModel)
{
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/ai/look_frames.txt");
    // Stops here when the file cannot be opened. The loop would otherwise run no times and only
    // the count at the end would fail.
    ASSERT_TRUE(in) << "tests/fixtures/ai/look_frames.txt";
    int frames = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        // The first 17 fields of a line: 0 to 8 are the three rows of the frame, 9 to 11 the
        // direction, 12 and 13 the smallest yaw and pitch, 14 and 15 the largest, and 16 the
        // offset. The expected yaw, pitch and a 1 for within follow.
        float v[17];
        float yaw = 0.0f, pitch = 0.0f;
        int within = -1;
        for (float& x : v)
            fields >> x;
        fields >> yaw >> pitch >> within;
        // One check is enough for the whole line, because a stream that has failed stays failed
        // through the later reads.
        ASSERT_FALSE(fields.fail()) << line;
        // Only the three rotation rows are filled in. The direction is given as a vector, so no
        // position is needed.
        math::Mat4 c;
        c.setRow(0, math::Vec3(v[0], v[1], v[2]));
        c.setRow(1, math::Vec3(v[3], v[4], v[5]));
        c.setRow(2, math::Vec3(v[6], v[7], v[8]));
        const math::Vec3 d(v[9], v[10], v[11]);
        const math::Vec3 angles = ai::AIControlInfoInformation::lookAngles(c, d);
        EXPECT_NEAR(angles.x, yaw, 1e-5f) << line;
        EXPECT_NEAR(angles.y, pitch, 1e-5f) << line;
        EXPECT_EQ(angles.z, 0.0f);
        const bool answer = ai::AIControlInfoInformation::withinLimits(c, d, math::Vec3(v[12], v[13], 0.0f),
                                                                      math::Vec3(v[14], v[15], 0.0f), v[16]);
        EXPECT_EQ(answer, within == 1) << line;
        ++frames;
    }
    // Guards against a file that was cut short, whose remaining lines would all agree.
    EXPECT_EQ(frames, 1000);
}

} // namespace

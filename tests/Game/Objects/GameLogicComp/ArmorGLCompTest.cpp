// The runtime armor on objects of a content-script template: softened
// killing blows, spawn protection, repair, EMP, the wreck timer and its
// decay, periodic damage sent back through stand-in game rules, and the
// guards against values that would divide by zero.

#include "TemplateComponentTestSupport.h"
#include "../../../Scene/Object/NeutralPlayer.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/Objects/GameLogicComp/ArmorRules.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Test double for the game rules. It answers the armor's questions from public fields, which a
// test may change between two calls, and stores each outgoing request in a list or counter.
// Nothing is carried out: a damage that arrives here is not passed on to the armor, so periodic
// damage leaves the hit points alone until a test calls takeDamage itself.
class RecordingArmorRules final : public game::IArmorRules {
public:
    bool isServer() override { return server; }
    int gameStatus() override { return status; }
    void sendDamage(const game::ArmorDamage& damage) override { damages.push_back(damage); }
    void requestExplosion(const game::ArmorExplosion& explosion) override { explosions.push_back(explosion); }
    void removeObject(world::IObject* object) override { removed.push_back(object); }
    bool isTitanPart(world::IObject*) override { return titan; }
    float assistPercentage() override { return 30.0f; }
    // The position is ignored: the water has one level everywhere, and a test floods or drains the
    // whole world by changing one field.
    float waterHeight(const math::Vec3&) override { return water; }
    int networkIdOf(world::IObject*) override { return 17; }
    void sendRevived(int networkId) override { revived.push_back(networkId); }
    void throwUpwards(world::IObject* object, float speed) override { thrown.emplace_back(object, speed); }
    void beaconDestroyed(world::IObject* object) override { beacons.push_back(object); }
    bool restsOnSomething(world::IObject*) override { return resting; }
    void wakeRoot(world::IObject*) override { ++wakes; }

    // Starts as the server, since armor on a client refuses damage.
    bool server = true;
    int status = 1;
    bool titan = false;
    // So far down that objects near the origin are dry until a test raises it.
    float water = -10000.0f;
    std::vector<game::ArmorDamage> damages;
    std::vector<game::ArmorExplosion> explosions;
    // The object pointers in these lists hold no reference. They can be compared as long as the
    // fixture keeps the objects, which is until TearDown.
    std::vector<world::IObject*> removed;
    std::vector<int> revived;
    std::vector<std::pair<world::IObject*, float>> thrown;
    std::vector<world::IObject*> beacons;
    bool resting = true;
    int wakes = 0;
};

// Installs the recording rules, sets the shared clock and owns the objects the tests make. The
// rules and the clock are global state, so TearDown has to put both back for the tests that
// follow.
class ArmorGLCompTest : public componenttest::TemplateComponentsFixture {
protected:
    void SetUp() override
    {
        TemplateComponentsFixture::SetUp();
        game::setArmorRules(&rules);
        // The clock starts well above 0, the value TearDown restores, so ticks noted by the armor
        // differ from a plain zero.
        core::setTick(1000);
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture and must be cleared before the
        // fixture dies. It goes first, so the objects below are released with no rules installed.
        game::setArmorRules(nullptr);
        // The objects were created from templates that belong to the base fixture, so they are
        // released before the base is torn down.
        for (world::IObject* object : made)
            object->release();
        TemplateComponentsFixture::TearDown();
        core::setTick(0);
    }

    // An object of a new template "thing" whose armor has the settings;
    // the spawn protection has run out.
    game::ArmorGLComp* armored(const std::string& settings = "")
    {
        // The order matters: the settings act on the template just made, and they must be in it
        // before createObject builds the object whose armor is tested.
        thingWith("Armor");
        run(settings);
        world::IObject* object = templates->findTemplate("thing")->createObject();
        if (!object)
            return nullptr;
        // The fixture takes over the reference from createObject. The caller gets a bare armor
        // pointer that is valid until TearDown and must not be released.
        made.push_back(object);
        // The untyped pointer is first cast to the interface whose id was asked for and then down
        // to the armor class. A direct cast could give a wrong address if the interface isn't the
        // first base.
        auto* armor = static_cast<game::ArmorGLComp*>(
            static_cast<world::IObjectExtension*>(object->getExtension(game::kClassIdArmorRuntime,
                                                                       world::kIdObjectExtension)));
        if (armor)
            armor->attach(object);
        // Attaching starts 30 ticks of spawn protection. Only the clock moves past them; update
        // isn't run, so the armor's periodic tests and timers are still at their start when a test
        // gets it.
        core::advanceTicks(30);
        return armor;
    }

    // Runs the armor's update for a number of seconds in 1/30 s steps.
    static void runFor(game::ArmorGLComp* armor, float seconds)
    {
        // Rounding keeps the step count right where the product falls just beside a whole number:
        // 0.1 s gives 3 steps, 1.1 s gives 33 and 2.5 s gives 75. Truncation could lose one.
        for (int step = 0; step < static_cast<int>(std::lround(seconds * 30.0f)); ++step) {
            // Clock and update move together, because the armor uses both: the spawn protection
            // and the EMP decay follow the clock, while update is handed the length of the step.
            core::advanceTicks(1);
            armor->update(1.0f / 30.0f);
        }
    }

    RecordingArmorRules rules;
    std::vector<world::IObject*> made;
};

using StandInAttacker = worldtest::NeutralPlayer;

// A projectile on a collision bone becomes the armor's last hit: the bone,
// the projectile's motion and its damage factor (a bone beyond a byte and a
// motion of nothing or of undefined values leave no part and no direction).
TEST_F(ArmorGLCompTest, ABoneHitBecomesTheLastHit)
{
    game::ArmorGLComp* armor = armored();
    ASSERT_NE(armor, nullptr);
    // 255 stands for no body part, both before the first hit and after a hit on a bone that can't
    // be stored.
    EXPECT_EQ(armor->getLastHit().bodyPart, 255) << "no hit yet";
    EXPECT_FALSE(armor->getLastHit().hasDirection);
    struct Case {
        int bone;
        math::Vec3 segment;
        float factor;
        int part;
        bool direction;
        float strength;
    };
    const float nan = std::nanf("");
    // The direction is kept as given and not normalised, so a z of -12 comes back as -12. Bone 300
    // must become 255; cut down to a byte it would be 44, a wrong but valid-looking part. The
    // undefined factor turns into a strength of 0.
    for (const Case& c : {Case{3, math::Vec3(0, 0, -12), 0.8f, 3, true, 0.8f},
                          Case{0, math::Vec3(1, 0, 0), 1.0f, 0, true, 1.0f},
                          Case{300, math::Vec3(0, 0, 0), 2.0f, 255, false, 2.0f},
                          Case{-1, math::Vec3(nan, 0, 0), nan, 255, false, 0.0f}}) {
        // All cases hit the same armor, so each hit must replace the one before completely: the
        // third case has to clear the direction that the second one left.
        armor->noteBoneHit(c.bone, c.segment, c.factor);
        const world::ArmorLastHit hit = armor->getLastHit();
        SCOPED_TRACE(c.bone);
        EXPECT_EQ(hit.bodyPart, c.part);
        EXPECT_EQ(hit.hasDirection, c.direction);
        if (c.direction) {
            EXPECT_EQ(hit.direction.z, c.segment.z);
            EXPECT_EQ(hit.direction.x, c.segment.x);
        }
        EXPECT_EQ(hit.strength, c.strength);
    }
}

// A blow that takes the hit points below zero counts only half of the overshoot, and that half is
// capped by a share of the wreck's hit points. The cap keeps one heavy blow from taking the object
// straight through the wreck state to destroyed.
TEST_F(ArmorGLCompTest, KillingBlowsAreSoftenedIntoAWreck)
{
    // Each armor starts with 10 hit points. The caps are 0.8 x 10 = 8 by default, 0.9 x 10 = 9
    // when it can't be destroyed, and 0.8 x 2 = 1.6 with 2 wreck hit points. A damage of 11
    // overshoots by 1 and leaves -0.5; a damage of 4 reaches no limit and leaves 6.
    const struct {
        const char* settings;
        float damage;
        float hitPoints;
        int state;
    } cases[] = {
        {"", 100.0f, -8.0f, 1},                                     // 90 over, half of it capped at 8
        {"ObjectTemplate.armor.canBeDestroyed 0", 100.0f, -9.0f, 1}, // the 0.9 cap
        {"", 11.0f, -0.5f, 1},                                      // half the overshoot
        {"", 4.0f, 6.0f, 0},
        {"ObjectTemplate.armor.wreckHitPoints 2", 100.0f, -1.6f, 1},
    };
    for (const auto& c : cases) {
        game::ArmorGLComp* armor = armored(c.settings);
        ASSERT_NE(armor, nullptr);
        armor->takeDamage(c.damage, nullptr);
        EXPECT_FLOAT_EQ(armor->getHitPoints(), c.hitPoints) << c.settings << " " << c.damage;
        EXPECT_EQ(armor->getDamageState(), c.state) << c.settings << " " << c.damage;
        EXPECT_EQ(armor->isWreck(), c.state == 1);
    }
    // A titan part stops at zero.
    rules.titan = true;
    game::ArmorGLComp* titan = armored();
    titan->takeDamage(100.0f, nullptr);
    EXPECT_FLOAT_EQ(titan->getHitPoints(), 0.0f);
    // Hit points of exactly zero already make a wreck; they needn't be negative.
    EXPECT_TRUE(titan->isWreck());
}

TEST_F(ArmorGLCompTest, DamageIsRefusedWhileProtectedOnClientsAndWhenNotFinite)
{
    game::ArmorGLComp* armor = armored();
    ASSERT_NE(armor, nullptr);
    // The helper has let the protection run out, so attaching again starts a new one at the
    // current tick.
    armor->attach(armor->getObject());
    // Damage is tried at ticks 0 to 29 after attaching, and the clock stands at 30 when the loop
    // ends, the first tick at which damage counts again.
    for (int tick = 0; tick < 30; ++tick) {
        armor->takeDamage(1.0f, nullptr);
        core::advanceTicks(1);
    }
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 10.0f) << "the first 30 ticks take nothing";
    // The protection is over by now, so these values can be refused only because they aren't
    // finite. An undefined number in the hit points would make every later comparison with a limit
    // false, and the armor would no longer become a wreck.
    armor->takeDamage(std::numeric_limits<float>::quiet_NaN(), nullptr);
    armor->takeDamage(std::numeric_limits<float>::infinity(), nullptr);
    armor->setHitPoints(std::numeric_limits<float>::quiet_NaN());
    armor->repair(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 10.0f);
    rules.server = false;
    armor->takeDamage(5.0f, nullptr);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 10.0f);
    rules.server = true;
    // The same call that was refused on the client must get through on the server, 10 - 5 = 5.
    // Without it the refusals above could have had another cause.
    armor->takeDamage(5.0f, nullptr);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 5.0f);
}

// Follows one armor through all three states. The first blow leaves a wreck at -8, one more point
// isn't enough to destroy it, and five more are. Each change of state sends exactly one explosion,
// with the values set for that state.
TEST_F(ArmorGLCompTest, BecomingAWreckSetsOffTheExplosionAndDestructionTheWreckExplosion)
{
    game::ArmorGLComp* armor = armored("ObjectTemplate.armor.explosionDamage 80\n"
                                       "ObjectTemplate.armor.explosionRadius 12\n"
                                       "ObjectTemplate.armor.explosionMaterial 3\n"
                                       "ObjectTemplate.armor.wreckExplosionDamage 40\n"
                                       "ObjectTemplate.armor.wreckExplosionRadius 6");
    ASSERT_NE(armor, nullptr);
    armor->takeDamage(100.0f, nullptr);
    // Stops the test if no explosion came, as the lines below index the list.
    ASSERT_EQ(rules.explosions.size(), 1u);
    EXPECT_FLOAT_EQ(rules.explosions[0].damage, 80.0f);
    EXPECT_FLOAT_EQ(rules.explosions[0].radius, 12.0f);
    EXPECT_EQ(rules.explosions[0].material, 3);
    EXPECT_EQ(rules.explosions[0].object, armor->getObject());
    armor->takeDamage(1.0f, nullptr);
    EXPECT_EQ(rules.explosions.size(), 1u) << "a wreck that is not yet destroyed sets off nothing";
    armor->takeDamage(5.0f, nullptr);
    EXPECT_EQ(armor->getDamageState(), 2);
    ASSERT_EQ(rules.explosions.size(), 2u);
    EXPECT_FLOAT_EQ(rules.explosions[1].damage, 40.0f);
    armor->takeDamage(5.0f, nullptr);
    EXPECT_EQ(rules.explosions.size(), 2u) << "a destroyed object takes no more damage";
}

// The wreck's blast throws it up by its force up to the maximum (on the
// server, and only with a blast); one that holds the squad leader's beacon
// gives it up.
TEST_F(ArmorGLCompTest, AWreckIsThrownUpByItsBlastAndGivesUpItsBeacon)
{
    // A thrown value of -1 means that no throw may be recorded. A force of 30 is cut to 10 when no
    // maximum is set, while 5 stays 5 under a maximum of 20. The third case has a force but no
    // explosion damage, so only the beacon goes; the fourth runs on a client, where neither
    // happens.
    const struct {
        const char* settings;
        bool server;
        float thrown;
        bool beacon;
    } cases[] = {
        {"ObjectTemplate.armor.explosionDamage 80\nObjectTemplate.armor.explosionForce 30", true, 10.0f, false},
        {"ObjectTemplate.armor.explosionDamage 80\nObjectTemplate.armor.explosionForce 5\n"
         "ObjectTemplate.armor.explosionForceMax 20\nObjectTemplate.armor.holdsSlBeacon 1",
         true, 5.0f, true},
        {"ObjectTemplate.armor.explosionForce 30\nObjectTemplate.armor.holdsSlBeacon 1", true, -1.0f, true},
        {"ObjectTemplate.armor.explosionDamage 80\nObjectTemplate.armor.explosionForce 30\n"
         "ObjectTemplate.armor.holdsSlBeacon 1",
         false, -1.0f, false},
    };
    for (const auto& c : cases) {
        // The recorder outlives a round, so the entries of the case before must go before the new
        // ones are counted.
        rules.thrown.clear();
        rules.beacons.clear();
        rules.server = true;
        game::ArmorGLComp* armor = armored(c.settings);
        ASSERT_NE(armor, nullptr);
        rules.server = c.server;
        // The hit points are set directly because takeDamage is refused on a client, and the
        // client case must become a wreck too.
        armor->setHitPoints(-1.0f);
        ASSERT_TRUE(armor->isWreck()) << c.settings;
        if (c.thrown < 0.0f) {
            EXPECT_TRUE(rules.thrown.empty()) << c.settings;
        } else {
            ASSERT_EQ(rules.thrown.size(), 1u) << c.settings;
            EXPECT_EQ(rules.thrown[0].first, armor->getObject());
            EXPECT_FLOAT_EQ(rules.thrown[0].second, c.thrown) << c.settings;
        }
        EXPECT_EQ(rules.beacons.size(), c.beacon ? 1u : 0u) << c.settings;
    }
}

// Lying upside down on something costs hit points once a second (kind -3,
// the root woken); after lying upright it takes two findings in a row; an
// object upside down in the air takes nothing.
TEST_F(ArmorGLCompTest, LyingUpsideDownHurtsAfterTwoFindingsFromUpright)
{
    game::ArmorGLComp* armor = armored("ObjectTemplate.armor.hpLostWhileUpSideDown 4");
    ASSERT_NE(armor, nullptr);
    world::IObject* object = armor->getObject();
    // Negating the y and z axes is a half turn about x: up points down, and with two signs flipped
    // it is still a rotation and not a mirror image.
    math::Mat4 upsideDown;
    upsideDown.m[5] = -1.0f;
    upsideDown.m[10] = -1.0f;
    object->setAbsoluteTransformation(upsideDown);
    // Three steps are enough, as the first test for the position comes right away. A new armor has
    // not been found upright yet, so this first finding already costs hit points.
    runFor(armor, 0.1f);
    ASSERT_EQ(rules.damages.size(), 1u) << "found at the first test";
    EXPECT_EQ(rules.damages[0].kind, -3);
    EXPECT_FLOAT_EQ(rules.damages[0].amount, 4.0f);
    EXPECT_EQ(rules.wakes, 1);
    runFor(armor, 1.0f);
    EXPECT_EQ(rules.damages.size(), 2u) << "a second later again";

    // Lies upright for one second, long enough for one test to find it so. From then on the next
    // finding upside down only ends the upright state, and the one after it, a second later, does
    // the damage.
    object->setAbsoluteTransformation(math::Mat4());
    runFor(armor, 1.0f);
    object->setAbsoluteTransformation(upsideDown);
    runFor(armor, 1.0f);
    EXPECT_EQ(rules.damages.size(), 2u) << "the first finding after lying upright clears only";
    runFor(armor, 1.0f);
    EXPECT_EQ(rules.damages.size(), 3u);

    // Still upside down for three more seconds, so the missing contact alone is what stops the
    // damage.
    rules.resting = false;
    runFor(armor, 3.0f);
    EXPECT_EQ(rules.damages.size(), 3u) << "in the air";
}

// Covers repair by percentage and its limits in three parts: the amount with the damage history,
// an armor that can't be repaired, and a wreck with and without permission.
TEST_F(ArmorGLCompTest, RepairAddsAPercentageAndClearsTheHistoryPastItsLimit)
{
    StandInAttacker attacker;
    // With a maximum of 100 one percent is one hit point: 100 - 70 = 30, then 30 + 20 = 50 and 50
    // + 40 = 90. The repairs are added up, which is how two of them, each below 50, pass the limit
    // together.
    game::ArmorGLComp* armor = armored("ObjectTemplate.armor.maxHitPoints 100\nObjectTemplate.armor.hitPoints 100");
    ASSERT_NE(armor, nullptr);
    armor->takeDamage(70.0f, &attacker);
    ASSERT_EQ(armor->getDamageHistory().size(), 1u);
    armor->repair(20.0f);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 50.0f);
    EXPECT_EQ(armor->getDamageHistory().size(), 1u) << "20 points stay under the limit of 50";
    armor->repair(40.0f);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 90.0f);
    EXPECT_TRUE(armor->getDamageHistory().empty()) << "60 % of 100 points passes the limit";

    game::ArmorGLComp* fixed = armored("ObjectTemplate.armor.canBeRepaired 0");
    fixed->takeDamage(5.0f, nullptr);
    fixed->repair(50.0f);
    EXPECT_FLOAT_EQ(fixed->getHitPoints(), 5.0f);

    game::ArmorGLComp* wreck = armored();
    wreck->takeDamage(15.0f, nullptr);
    ASSERT_TRUE(wreck->isWreck());
    wreck->repair(100.0f);
    EXPECT_TRUE(wreck->isWreck()) << "a wreck needs canBeRepairedWhenWreck";
    game::ArmorGLComp* mendable = armored("ObjectTemplate.armor.canBeRepairedWhenWreck 1");
    mendable->takeDamage(15.0f, nullptr);
    mendable->repair(100.0f);
    EXPECT_FALSE(mendable->isWreck());
    // The repair counts from the negative value. The blow of 15 overshoots by 5 and is softened to
    // -2.5; 100 % of the maximum of 10 then gives 7.5 and not 10.
    EXPECT_FLOAT_EQ(mendable->getHitPoints(), 7.5f);
}

TEST_F(ArmorGLCompTest, EmpLevelStepsUpAndDecaysWithinItsRange)
{
    // EMP damage is turned into whole levels by the step size, rounded up: 250 / 120 is a little
    // over 2 and gives level 3, which is also the highest with 3 steps. One level lasts 5 s.
    game::ArmorGLComp* armor = armored("ObjectTemplate.armor.takesEmpDamage 1\n"
                                       "ObjectTemplate.armor.empDamageStepSize 120\n"
                                       "ObjectTemplate.armor.empDamageNumStep 3\n"
                                       "ObjectTemplate.armor.empLevelTime 5");
    ASSERT_NE(armor, nullptr);
    armor->addEmpDamage(250.0f);
    EXPECT_EQ(armor->getEmpLevel(), 3);
    // 150 ticks are 5 s at 30 ticks a second, so one level is gone. Only the clock moves and
    // update isn't called, so the decay must come from the ticks alone.
    core::advanceTicks(150);
    EXPECT_EQ(armor->getEmpLevel(), 2);
    armor->addEmpDamage(10000.0f);
    EXPECT_EQ(armor->getEmpLevel(), 3) << "never past the step count";
    armor->addEmpDamage(-10000.0f);
    EXPECT_EQ(armor->getEmpLevel(), 0) << "never below zero";
    // A level set directly is held to the same range as one reached by damage, so 9 becomes 3.
    armor->setEmpLevel(9);
    EXPECT_EQ(armor->getEmpLevel(), 3);

    // No step size or level time divides by zero; no steps keeps the level at 0.
    game::ArmorGLComp* flat = armored("ObjectTemplate.armor.empDamageStepSize 0\nObjectTemplate.armor.empLevelTime 0");
    flat->addEmpDamage(500.0f);
    EXPECT_EQ(flat->getEmpLevel(), 0);
    flat->setEmpLevel(2);
    // Ten seconds pass, twice the level time used above, and the level must still stand.
    core::advanceTicks(300);
    EXPECT_EQ(flat->getEmpLevel(), 2) << "a zero level time gives no decay";
    game::ArmorGLComp* none = armored("ObjectTemplate.armor.empDamageNumStep 0");
    none->addEmpDamage(500.0f);
    none->setEmpLevel(2);
    EXPECT_EQ(none->getEmpLevel(), 0);
}

TEST_F(ArmorGLCompTest, PercentagesGuardAgainstZeroMaxima)
{
    game::ArmorGLComp* armor = armored();
    ASSERT_NE(armor, nullptr);
    // The percentage keeps its sign: -5 of a maximum of 10 is -50, so callers can't count on a
    // range of 0 to 100.
    armor->setHitPoints(-5.0f);
    EXPECT_TRUE(armor->isWreck());
    EXPECT_FLOAT_EQ(armor->getHitPointsPercent(), -50.0f);

    // All three values are zero, so the plain quotient would be 0 / 0 and undefined at first, and
    // infinite once the hit points are set to -1. The first must read as 0 and the second as some
    // finite number.
    game::ArmorGLComp* empty = armored("ObjectTemplate.armor.maxHitPoints 0\n"
                                       "ObjectTemplate.armor.hitPoints 0\n"
                                       "ObjectTemplate.armor.wreckHitPoints 0");
    EXPECT_FLOAT_EQ(empty->getHitPointsPercent(), 0.0f);
    empty->setHitPoints(-1.0f);
    EXPECT_TRUE(std::isfinite(empty->getHitPointsPercent()));
}

TEST_F(ArmorGLCompTest, AWreckDecaysThroughTheDamageEntryAndIsRemovedAfterItsTime)
{
    game::ArmorGLComp* armor = armored("ObjectTemplate.armor.timeToStayAsWreck 2\n"
                                       "ObjectTemplate.armor.timeToStayAfterDestroyed 1");
    ASSERT_NE(armor, nullptr);
    // A blow of 12 overshoots by 2 and leaves -1, far enough from destruction that the wreck has
    // its whole time ahead of it.
    armor->takeDamage(12.0f, nullptr);
    ASSERT_TRUE(armor->isWreck());
    runFor(armor, 1.0f);
    ASSERT_FALSE(rules.damages.empty());
    // A reference into the recorder's list: it is good only until the next damage is recorded, so
    // every check on it comes before the armor is run again.
    const game::ArmorDamage& decay = rules.damages.back();
    EXPECT_EQ(decay.kind, -5);
    // The wreck's 10 hit points are spread over its time as a wreck: 2 s at 30 ticks make 60 parts
    // of about 0.167 each.
    EXPECT_FLOAT_EQ(decay.amount, 10.0f / (2.0f * 30.0f));
    EXPECT_EQ(decay.flags[0], 0);
    EXPECT_EQ(decay.flags[1], 1);
    EXPECT_EQ(decay.flags[2], 1);
    EXPECT_EQ(decay.flags[3], 1);
    EXPECT_EQ(decay.object, armor->getObject());
    EXPECT_TRUE(rules.removed.empty());
    // 3.5 s have passed in all, past the 2 + 1 = 3 s the wreck may stay. The recorded decay isn't
    // applied to the hit points, so it is the time that removes the object.
    runFor(armor, 2.5f);
    ASSERT_FALSE(rules.removed.empty()) << "removable after 2 s, removed 1 s later";
    EXPECT_EQ(rules.removed[0], armor->getObject());

    // A wreck told to stay for ever neither decays nor goes; nor does a zero
    // time divide by zero.
    for (const char* settings : {"ObjectTemplate.armor.timeToStayAsWreck -1",
                                 "ObjectTemplate.armor.timeToStayAsWreck 0\nObjectTemplate.armor.canBeDestroyed 1"}) {
        // The first armor is no longer updated, so once the lists are empty any new entry comes
        // from the lasting one.
        rules.damages.clear();
        rules.removed.clear();
        game::ArmorGLComp* lasting = armored(settings);
        lasting->takeDamage(12.0f, nullptr);
        runFor(lasting, 1.0f);
        EXPECT_TRUE(rules.damages.empty()) << settings;
        // For a time of zero only the missing decay is checked; that the object isn't removed is
        // required for -1 alone.
        if (std::string(settings).find("-1") != std::string::npos) {
            EXPECT_TRUE(rules.removed.empty());
        }
    }
}

TEST_F(ArmorGLCompTest, CriticalAndWaterDamageComeBackThroughTheEntryWithTheirKinds)
{
    // Both losses are set, but the object is dry at first. An amount of about 2 thus shows the
    // critical loss by itself, without the 3 for water.
    game::ArmorGLComp* armor = armored("ObjectTemplate.armor.criticalDamage 5\n"
                                       "ObjectTemplate.armor.hpLostWhileCriticalDamage 2\n"
                                       "ObjectTemplate.armor.hpLostWhileInWater 3");
    ASSERT_NE(armor, nullptr);
    runFor(armor, 2.0f);
    EXPECT_TRUE(rules.damages.empty()) << "healthy and dry";
    // 10 - 6 = 4 lies under the critical limit of 5 and above zero, so the armor is critical
    // without being a wreck.
    armor->takeDamage(6.0f, nullptr);
    EXPECT_TRUE(armor->isCritical());
    runFor(armor, 1.0f);
    ASSERT_EQ(rules.damages.size(), 1u);
    EXPECT_EQ(rules.damages[0].kind, -1);
    EXPECT_NEAR(rules.damages[0].amount, 2.0f, 0.1f);
    EXPECT_EQ(rules.damages[0].flags[3], 1);

    rules.damages.clear();
    rules.water = 100.0f;
    // Out of water the timer waits at the delay; the water is found by the
    // next test, within 2.5 s; then the delay runs, then one step a second.
    rules.water = -10000.0f;
    game::ArmorGLComp* wet = armored("ObjectTemplate.armor.hpLostWhileInWater 3\n"
                                     "ObjectTemplate.armor.waterDamageDelay 3");
    // The first water test happens while the object is dry, so the flood that follows is found
    // only by the next one.
    runFor(wet, 0.1f);
    EXPECT_FALSE(wet->isInWater());
    rules.water = 100.0f;
    // With tests 2.5 s apart the water is found about 2.4 s after it rises, and the delay of 3 s
    // ends at about 5.4 s. So there is nothing after 5 s, one damage after 6 s and a second one
    // after 7 s. A change of either time moves these windows.
    runFor(wet, 5.0f);
    EXPECT_TRUE(wet->isInWater());
    EXPECT_TRUE(rules.damages.empty()) << "the first step waits for the delay";
    runFor(wet, 1.0f);
    ASSERT_EQ(rules.damages.size(), 1u);
    EXPECT_EQ(rules.damages[0].kind, -1);
    EXPECT_FLOAT_EQ(rules.damages[0].amount, 3.0f);
    runFor(wet, 1.0f);
    EXPECT_EQ(rules.damages.size(), 2u);
}

TEST_F(ArmorGLCompTest, AttackersAreRememberedForAssistsAndForgottenInTime)
{
    StandInAttacker attacker;
    game::ArmorGLComp* armor = armored();
    ASSERT_NE(armor, nullptr);
    armor->setLastAttacker(&attacker);
    EXPECT_EQ(armor->getLastAttacker(), &attacker);
    // 63 steps, just past the time after which the last attacker is dropped.
    runFor(armor, 2.1f);
    EXPECT_EQ(armor->getLastAttacker(), nullptr);
    EXPECT_TRUE(armor->isAttackerForgotten());

    // Two hits by the same attacker stay two records and aren't merged; removing by attacker must
    // then take out both.
    armor->takeDamage(2.0f, &attacker);
    armor->takeDamage(1.0f, &attacker);
    ASSERT_EQ(armor->getDamageHistory().size(), 2u);
    EXPECT_TRUE(armor->getVehicleDamagers().empty()) << "not part of a player-controlled object";
    armor->removeDamageRecords(&attacker);
    EXPECT_TRUE(armor->getDamageHistory().empty());
}

TEST_F(ArmorGLCompTest, RevivalOfANonSoldierReportsAndStillRestores)
{
    game::ArmorGLComp* armor = armored();
    ASSERT_NE(armor, nullptr);
    // Leaves the armor at -1, so the values below show the wreck state undone, the hit points back
    // at their full 10 and the removal time reset to -1, its mark for not running.
    armor->takeDamage(12.0f, nullptr);
    ASSERT_TRUE(armor->isWreck());
    armor->setSoldierIsRevived();
    EXPECT_FALSE(armor->isWreck());
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 10.0f);
    EXPECT_FLOAT_EQ(armor->getRemovalStartTime(), -1.0f);
}

TEST_F(ArmorGLCompTest, HitDirectionsIndicatorsAndEffectChildrenStayBounded)
{
    game::ArmorGLComp* armor = armored();
    ASSERT_NE(armor, nullptr);
    // Twenty ids go into a ring of 16, so the four oldest, 0 to 3, are overwritten and 4 to 19
    // remain. The checks take the last id lost and the newest one kept.
    for (int id = 0; id < 20; ++id)
        armor->pushHitDirection(id);
    EXPECT_EQ(armor->getHitDirections().size(), 16u);
    EXPECT_FALSE(armor->hasHitDirection(3));
    EXPECT_TRUE(armor->hasHitDirection(19));
    runFor(armor, 1.1f);
    EXPECT_TRUE(armor->getHitDirections().empty()) << "the ring never holds more than a second";

    // An indicator equal in all three values is refused while the first one lives; a different
    // first value makes it a new one. The second value is the kind, which the next check and the
    // count by kind rely on.
    EXPECT_TRUE(armor->addDamageIndicator(1, 4, 7));
    EXPECT_FALSE(armor->addDamageIndicator(1, 4, 7));
    EXPECT_TRUE(armor->addDamageIndicator(2, 4, 7));
    EXPECT_EQ(armor->getLastDamageKind(), 4);
    runFor(armor, 1.1f);
    EXPECT_EQ(armor->getDamageIndicatorCount(4), 0u);

    for (int k = 0; k < 32; ++k)
        EXPECT_TRUE(armor->addArmorEffectObject(100000 + k));
    // The list is full at 32. The refused child must not raise the count either, which the last
    // check makes sure of.
    EXPECT_FALSE(armor->addArmorEffectObject(200000));
    EXPECT_EQ(armor->getArmorEffectCount(), 32);
}

// Builds its own object instead of using the helper, because the break-up needs an armored parent
// with two child parts, one with the explode flag and one without.
TEST_F(ArmorGLCompTest, AnExplodingPartBreaksAwayWhenItsArmorIsDestroyed)
{
    templates->deleteTemplates(false);
    // Settings go to the template created last, so the flag must follow turret directly, and both
    // addTemplate lines must come after tank. Their order fixes the order of the children that the
    // test walks: turret first, then hatch as its sibling.
    run("ObjectTemplate.create Bundle turret\nObjectTemplate.setExplodePartAtDestroy 1\n"
        "ObjectTemplate.create Bundle hatch\n"
        "ObjectTemplate.create Bundle tank\nObjectTemplate.createComponent Armor\n"
        "ObjectTemplate.addTemplate turret\nObjectTemplate.addTemplate hatch");
    world::IObject* tank = templates->findTemplate("tank")->createObject();
    ASSERT_NE(tank, nullptr);
    tank->initialize();
    auto* armor = static_cast<game::ArmorGLComp*>(static_cast<world::IObjectExtension*>(
        tank->getExtension(game::kClassIdArmorRuntime, world::kIdObjectExtension)));
    ASSERT_NE(armor, nullptr);
    world::IObject* turret = tank->getFirstChild();
    ASSERT_NE(turret, nullptr);
    world::IObject* hatch = turret->getNextSibling();
    ASSERT_NE(hatch, nullptr);

    // A wreck keeps its parts; the event of a destroyed one throws the
    // exploding part off.
    armor->setHitPoints(-5.0f);
    EXPECT_EQ(turret->getParent(), tank);
    // Brings the armor back from wreck to healthy, so the next call goes from state 0 straight to
    // state 2. Setting hit points isn't softened like a blow: -10 is taken as it is and destroys
    // the object.
    armor->setHitPoints(20.0f);
    ASSERT_FALSE(armor->isWreck());
    armor->setHitPoints(-10.0f);
    EXPECT_EQ(armor->getDamageState(), 2);
    EXPECT_EQ(turret->getParent(), nullptr);
    EXPECT_EQ(hatch->getParent(), tank) << "a part without the flag stays";
    // The broken-off part is a root of its own now: destroyed on its own.
    turret->destroy(true);
    // The tank isn't in the fixture's list, so the test has to destroy it itself. The hatch is
    // still its child here and isn't destroyed separately, unlike the turret.
    tank->destroy(true);
}

} // namespace

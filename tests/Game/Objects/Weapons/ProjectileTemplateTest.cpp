// The projectile template: its kind, interfaces, flags and defaults, its
// commands and their registration, and its save.

#include "WeaponTestSupport.h"

#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "IO/Console/ConsoleMethod.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::GenericProjectileTemplate;

class ProjectileTemplateTest : public weapontest::WeaponFixture {
protected:
    // Looks the template up by name and narrows it to the projectile class. The result is null
    // when the name is unknown or when the template is of another kind, so callers assert on it
    // before they use it.
    GenericProjectileTemplate* projectile(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<GenericProjectileTemplate*>(t->castToClass(game::kClassIdGenericProjectileTemplate))
                 : nullptr;
    }
};

// Pins what a template holds straight after its create command, before a script or a setter
// touches it. The getters are checked first and the save text last, so a changed default shows up
// in both places.
TEST_F(ProjectileTemplateTest, FreshTemplateHasItsKindInterfacesFlagsAndDefaults)
{
    // An empty reply means the create command had nothing to report. A refused command would leave
    // its message in the text.
    EXPECT_EQ(withoutAddresses(run("ObjectTemplate.create GenericProjectile bullet")), "");
    GenericProjectileTemplate* t = projectile("bullet");
    ASSERT_NE(t, nullptr);
    // The id is written out as a number, while projectile() looks the class up through the named
    // constant. A change to that constant's value would therefore fail here instead of passing
    // unseen.
    EXPECT_EQ(t->getClassId(), 38201);
    // The template answers to its own class id and to three others, and each cast must lead back
    // to the same object.
    for (int classId : {38201, 38001, 38014, 37999})
        EXPECT_EQ(t->castToClass(classId), t) << classId;
    // The id of a class it does not belong to must give null, not some nearby base.
    EXPECT_EQ(t->castToClass(38044), nullptr);
    // The expected pointer is converted to the interface before the comparison. With several bases
    // the interface part can lie at another address than the object itself, and comparing with the
    // bare pointer could then fail.
    EXPECT_EQ(t->queryInterface(game::kIdProjectileTemplate), static_cast<game::IProjectileTemplate*>(t));
    // For these ids only the presence of an answer is checked, not which address comes back.
    for (int id : {1, 50020, 50021, 50024, world::kIdConsoleSaveable})
        EXPECT_NE(t->queryInterface(id), nullptr) << id;

    // Kept out of the grid, in the projectile collision group besides the
    // bundle's own.
    EXPECT_TRUE(t->getFlags() & world::TFCreateNotInGrid);
    // This is an equality, not a bit test: the whole mask must be 8, the value that the save below
    // prints as collisionGroups 8.
    EXPECT_EQ(t->m_collisionGroups, 8u);

    // The four parts checked here make up the saved form in the same order: type, a, b and random
    // sign. Uniform, 3, 0 and false become CRD_UNIFORM/3/0/0 in the save below.
    const math::RandomDistribution& ttl = t->getTimeToLive();
    EXPECT_EQ(ttl.type, math::RandomDistribution::CRD_UNIFORM);
    EXPECT_FLOAT_EQ(ttl.a, 3.0f);
    EXPECT_FLOAT_EQ(ttl.b, 0.0f);
    EXPECT_FALSE(ttl.randomSign);
    EXPECT_TRUE(t->getHasOnTimeEffect());
    EXPECT_TRUE(t->getHasDirection());
    EXPECT_FLOAT_EQ(t->getDamage(), 10.0f);
    // The -1 defaults of this value, the dud material and the map icon produce no line in the save
    // below, whereas the material's -1 is written.
    EXPECT_FLOAT_EQ(t->getTimeToRemoveTK(), -1.0f);
    EXPECT_EQ(t->getDudMaterial(), -1);
    EXPECT_EQ(t->getMapIcon(), -1);
    EXPECT_FLOAT_EQ(t->getTracerConvergeDistance(), 100.0f);
    EXPECT_EQ(t->getTracerTemplate(), nullptr);
    EXPECT_EQ(t->getMaterialObject(), nullptr);

    // Of its own the fresh template writes the time to live, the material
    // and the on-time effect; the rest are the bundle's lines with the grid
    // flag and the collision group.
    EXPECT_EQ(save("bullet"), "ObjectTemplate.activeSafe GenericProjectile bullet\n"
                              "ObjectTemplate.createNotInGrid 1\n"
                              "ObjectTemplate.hasMobilePhysics 0\n"
                              "ObjectTemplate.collisionGroups 8\n"
                              "ObjectTemplate.timeToLive CRD_UNIFORM/3/0/0\n"
                              "ObjectTemplate.material -1\n"
                              "ObjectTemplate.hasOnTimeEffect 1\n");
}

// Each command is sent as script text and checked through a getter, through the console's own
// reply, or both. Commands act on the active template, so the later part switches the active
// template to see who receives them.
TEST_F(ProjectileTemplateTest, CommandsStoreWhatTheyAreGivenAndBelongToProjectilesOnly)
{
    // Creating the template also makes it the active one, which is why the following commands need
    // not name it.
    run("ObjectTemplate.create GenericProjectile bullet");
    GenericProjectileTemplate* t = projectile("bullet");
    ASSERT_NE(t, nullptr);

    // The minimum damage reads as the damage until it is set.
    run("ObjectTemplate.damage 35");
    // A command given without an argument replies with the current value. Only the damage has been
    // set so far, so the 35 comes from there.
    EXPECT_EQ(line("ObjectTemplate.minDamage"), "35");
    // Once set, the minimum stands by itself: it reads 12.5 although the damage is still 35.
    run("ObjectTemplate.minDamage 12.5");
    EXPECT_EQ(line("ObjectTemplate.minDamage"), "12.5");

    // The arming delay is kept in steps too, truncated.
    const struct {
        // The seconds stay as text because they are pasted into the command line, and they also
        // label a failing case.
        const char* seconds;
        int ticks;
    } arming[] = {{"0.05", 1}, {"0.03", 0}, {"0.5", 15}};
    // At 30 steps a second 0.05 gives 1.5 and is kept as 1, 0.03 gives 0.9 and is kept as 0, and
    // 0.5 gives exactly 15. Rounding to nearest would give 1 for the second case. Neighbouring
    // cases expect different counts, so a command that failed to store its value would be noticed.
    for (const auto& c : arming) {
        run(std::string("ObjectTemplate.armingDelay ") + c.seconds);
        EXPECT_EQ(t->getArmingDelayTicks(), c.ticks) << c.seconds;
    }

    // Several commands go in one run, separated by line breaks. The last field of the time to live
    // is the random sign, so the 1 at its end must turn that flag on.
    run("ObjectTemplate.timeToLive CRD_NORMAL/2/0.5/1\n"
        "ObjectTemplate.3dMapIcon 4\n"
        "ObjectTemplate.tracerTemplate tracer_red\n"
        "ObjectTemplate.noInitialCollisionWithLauncher 1\n"
        "ObjectTemplate.increaseRadius 1");
    EXPECT_EQ(t->getTimeToLive().type, math::RandomDistribution::CRD_NORMAL);
    EXPECT_TRUE(t->getTimeToLive().randomSign);
    // The reply uses the same slash form as the input, so it can be fed back as a command.
    EXPECT_EQ(line("ObjectTemplate.timeToLive"), "CRD_NORMAL/2/0.5/1");
    EXPECT_EQ(t->getMapIcon(), 4);
    // The name is stored as given even though this test creates no template called tracer_red. The
    // lookup then yields null while the name stays readable, so a script may mention a tracer that
    // does not exist yet.
    EXPECT_EQ(t->getTracerTemplateName(), "tracer_red");
    EXPECT_EQ(t->getTracerTemplate(), nullptr);
    EXPECT_TRUE(t->getNoInitialCollisionWithLauncher());
    EXPECT_TRUE(t->getIncreaseRadius());

    // Another kind of template leaves the commands inactive and the
    // projectile untouched.
    run("ObjectTemplate.create GenericFireArm rifle");
    // The rifle is now the active template, so the damage command finds no projectile to act on
    // and is refused.
    EXPECT_EQ(line("ObjectTemplate.damage 99"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.timeToLive"), "Unknown object or method!");
    // The pointer still refers to the bullet, whose damage was set to 35 at the start. A 99 here
    // would mean the refused command had reached it after all.
    EXPECT_FLOAT_EQ(t->getDamage(), 35.0f);
    // And the firearm's commands are inactive on a projectile.
    run("ObjectTemplate.activeSafe GenericProjectile bullet");
    // The bullet is active again, this time through activeSafe, which takes the kind as well as
    // the name.
    EXPECT_EQ(line("ObjectTemplate.velocity 10"), "Unknown object or method!");
}

// Sets nearly every projectile property by script, compares the saved text line by line, then
// checks on a second template which lines are left out.
TEST_F(ProjectileTemplateTest, SaveWritesItsLinesInOrderUnderTheirConditionsAndReadsBack)
{
    // The order differs from the save's on purpose of the comparison: here the material precedes
    // the time to live and the damage precedes its minimum, and both pairs come out the other way
    // round.
    const std::string script = "ObjectTemplate.create GenericProjectile rocket\n"
                               "ObjectTemplate.material 42\n"
                               "ObjectTemplate.hasOnTimeEffect 0\n"
                               "ObjectTemplate.timeToLive CRD_UNIFORM/8/2/0\n"
                               "ObjectTemplate.armingDelay 0.25\n"
                               "ObjectTemplate.tracerScaler 2\n"
                               "ObjectTemplate.tracerSizeModifier 0.5\n"
                               "ObjectTemplate.tracerTemplate tracer_red\n"
                               "ObjectTemplate.tracerInterval 3\n"
                               "ObjectTemplate.tracerConvergeDistance 80\n"
                               "ObjectTemplate.localPredictOnClient 1\n"
                               "ObjectTemplate.hasDirection 0\n"
                               "ObjectTemplate.damage 120\n"
                               "ObjectTemplate.minDamage 30\n"
                               "ObjectTemplate.percentDamage 15\n"
                               "ObjectTemplate.damageMandownSoldiers 1\n"
                               "ObjectTemplate.distToStartLoseDamage 100\n"
                               "ObjectTemplate.distToMinDamage 300\n"
                               "ObjectTemplate.damageOwner 1\n"
                               "ObjectTemplate.acceleration 40\n"
                               "ObjectTemplate.maxSpeed 250\n"
                               "ObjectTemplate.deAcceleration 5\n"
                               "ObjectTemplate.startDelay 0.2\n"
                               "ObjectTemplate.useProjectileCamera 1\n"
                               "ObjectTemplate.visibleOn3dMap 1\n"
                               "ObjectTemplate.3dMapIcon 7\n"
                               "ObjectTemplate.hitImpactModifier 2.5\n"
                               "ObjectTemplate.activeDefenseEnabled 1\n"
                               "ObjectTemplate.detonateDelay 0.5\n"
                               "ObjectTemplate.dudMaterial 12\n"
                               "ObjectTemplate.onlyDetonateOnMaterial 13\n"
                               "ObjectTemplate.onlyDetonateOnMaterialTimeLimit 1.5\n"
                               "ObjectTemplate.increaseRadius 1\n"
                               "ObjectTemplate.projectileSubGeom 2\n"
                               "ObjectTemplate.useObjectCollision 1\n"
                               "ObjectTemplate.noInitialCollisionWithLauncher 1\n";
    // The empty reply shows that each line of the script was accepted. In the expected text, the
    // arming delay of 0.25 is 7.5 steps, which truncates to 7, yet it must be saved as 0.25, so it
    // cannot be worked out from the steps. The two tracer scaler limits appear as 0.1 and 5
    // although the script never sets them.
    EXPECT_EQ(withoutAddresses(run(script)), "");
    // The save's order is its own; a cleared on-time effect is written so it
    // reads back, and the radius increase is never written.
    const std::string own = "ObjectTemplate.timeToLive CRD_UNIFORM/8/2/0\n"
                            "ObjectTemplate.material 42\n"
                            "ObjectTemplate.hasOnTimeEffect 0\n"
                            "ObjectTemplate.armingDelay 0.25\n"
                            "ObjectTemplate.tracerScaler 2\n"
                            "ObjectTemplate.maxTracerScaler 0.1\n"
                            "ObjectTemplate.minTracerScaler 5\n"
                            "ObjectTemplate.tracerSizeModifier 0.5\n"
                            "ObjectTemplate.tracerTemplate tracer_red\n"
                            "ObjectTemplate.tracerInterval 3\n"
                            "ObjectTemplate.tracerConvergeDistance 80\n"
                            "ObjectTemplate.localPredictOnClient 1\n"
                            "ObjectTemplate.hasDirection 0\n"
                            "ObjectTemplate.minDamage 30\n"
                            "ObjectTemplate.damage 120\n"
                            "ObjectTemplate.percentDamage 15\n"
                            "ObjectTemplate.damageMandownSoldiers 1\n"
                            "ObjectTemplate.distToStartLoseDamage 100\n"
                            "ObjectTemplate.distToMinDamage 300\n"
                            "ObjectTemplate.damageOwner 1\n"
                            "ObjectTemplate.acceleration 40\n"
                            "ObjectTemplate.maxSpeed 250\n"
                            "ObjectTemplate.deAcceleration 5\n"
                            "ObjectTemplate.startDelay 0.2\n"
                            "ObjectTemplate.useProjectileCamera 1\n"
                            "ObjectTemplate.visibleOn3dMap 1\n"
                            "ObjectTemplate.3dMapIcon 7\n"
                            "ObjectTemplate.hitImpactModifier 2.5\n"
                            "ObjectTemplate.activeDefenseEnabled 1\n"
                            "ObjectTemplate.detonateDelay 0.5\n"
                            "ObjectTemplate.dudMaterial 12\n"
                            "ObjectTemplate.onlyDetonateOnMaterial 13\n"
                            "ObjectTemplate.onlyDetonateOnMaterialTimeLimit 1.5\n"
                            "ObjectTemplate.projectileSubGeom 2\n"
                            "ObjectTemplate.useObjectCollision 1\n"
                            "ObjectTemplate.noInitialCollisionWithLauncher 1\n";
    const std::string first = save("rocket");
    // This must stop the test when the save is too short. The unsigned subtraction below would
    // wrap round to a huge offset, and substr would throw.
    ASSERT_GE(first.size(), own.size());
    // Only the tail is compared, because the bundle's own lines come first. It also means that
    // nothing may follow the projectile's last line.
    EXPECT_EQ(first.substr(first.size() - own.size()), own) << first;
    // The script did set this flag to 1, so its absence shows that the save leaves it out. The
    // search covers the whole text, including the lines before the compared tail.
    EXPECT_EQ(first.find("increaseRadius"), std::string::npos);
    expectRoundTrip("GenericProjectile", "rocket");

    // Lines that depend on another value: speed limit and braking only with
    // thrust, tracer interval only with a tracer template, the minimum
    // damage only when it differs from the damage.
    run("ObjectTemplate.create GenericProjectile shell\n"
        "ObjectTemplate.maxSpeed 250\n"
        "ObjectTemplate.deAcceleration 5\n"
        "ObjectTemplate.tracerInterval 3\n"
        "ObjectTemplate.damage 50\n"
        "ObjectTemplate.minDamage 50\n"
        "ObjectTemplate.timeToRemoveTK 2");
    // The shell sets a speed limit and braking but no acceleration, an interval but no tracer
    // template, and a minimum equal to the damage of 50, so each condition fails once.
    const std::string shell = save("shell");
    // The search is for the bare property name, so a line with any value would be found.
    for (const char* absent : {"maxSpeed", "deAcceleration", "tracerInterval", "minDamage"})
        EXPECT_EQ(shell.find(absent), std::string::npos) << absent;
    // The damage itself must still be there. The full prefix and the line break keep the search
    // from matching a longer property name or a value such as 500.
    EXPECT_NE(shell.find("ObjectTemplate.damage 50\n"), std::string::npos);
}

// Covers properties that are changed here through setters instead of script commands, and checks
// that the save still carries them.
TEST_F(ProjectileTemplateTest, ValuesOnlyCodeSetsAreWrittenWhenTheyDiffer)
{
    run("ObjectTemplate.create GenericProjectile mine");
    GenericProjectileTemplate* t = projectile("mine");
    ASSERT_NE(t, nullptr);
    // Each of the three values moves away from its default. The fresh template's save has no line
    // for them, so their lines can only come from these calls.
    t->setInvisible(true);
    t->setTimeToRemoveTK(2.5f);
    t->setAddToProjectileList(true);
    const std::string saved = save("mine");
    // One string holds all five lines, so a single search demands that they stand next to each
    // other in this order. The new lines fall between and after the material and on-time effect
    // lines that a fresh template already writes.
    const std::string expected = "ObjectTemplate.material -1\n"
                                 "ObjectTemplate.invisible 1\n"
                                 "ObjectTemplate.hasOnTimeEffect 1\n"
                                 "ObjectTemplate.timeToRemoveTK 2.5\n"
                                 "ObjectTemplate.addToProjectileList 1\n";
    EXPECT_NE(saved.find(expected), std::string::npos) << saved;
}

} // namespace

namespace {

// The projectile template's and its components' commands follow the
// firearm's under ObjectTemplate with access mask 2 and the projectile
// category, in registration order; the readers of save lines without a
// command come last.
TEST(ProjectileCommandList, FollowsTheFireArmCommandsInRegistrationOrder)
{
    // The registrations have to run before the list is read, because this test uses no fixture
    // that would do it.
    game::runWorldTemplateRegistrations();
    // Entries are compared by position, so repeated names are intended:
    // collision.hasCollisionEffect stands here four times and seek.trackingDelay twice. Each
    // repeat is a registration of its own, and dropping one would shift all the names after it.
    const char* const expected[] = {
        "hasOnTimeEffect", "timeToLive", "minDamage", "damage", "percentDamage", "damageMandownSoldiers",
        "distToStartLoseDamage", "distToMinDamage", "damageOwner", "localPredictOnClient", "hasDirection",
        "tracerTemplate", "tracerInterval", "tracerScaler", "maxTracerScaler", "minTracerScaler",
        "tracerSizeModifier", "tracerConvergeDistance", "armingDelay", "startDelay", "visibleOn3dMap", "3dMapIcon",
        "acceleration", "deAcceleration", "maxSpeed", "useProjectileCamera", "activeDefenseEnabled",
        "hitImpactModifier", "detonateDelay", "dudMaterial", "onlyDetonateOnMaterial",
        "onlyDetonateOnMaterialTimeLimit", "increaseRadius", "projectileSubGeom", "useObjectCollision",
        "noInitialCollisionWithLauncher",
        "collision.hasCollisionEffect", "collision.bouncing", "collision.hasCollisionEffect", "collision.bouncing",
        "collision.hasCollisionEffect", "collision.bouncing", "collision.resurrectDamage", "collision.restoreHP",
        "collision.hasCollisionEffect", "collision.bouncing", "collision.maxStickAngle", "collision.stickToTerrain",
        "collision.stickToStaticObjects", "collision.stickToVehicles",
        "penetrate.allowSolidPenetration", "penetrate.allowLiquidPenetration",
        "detonation.explosionMaterial", "detonation.explosionRadius", "detonation.explosionConeAngle",
        "detonation.explosionYMod", "detonation.explosionForce", "detonation.explosionDamage",
        "detonation.detectionRadius", "detonation.showMineIndicationIcon", "detonation.detonateDistanceToTarget",
        "detonation.endEffectTemplate", "detonation.useMMOnEndEffect", "detonation.triggerRadius",
        "detonation.triggerType", "detonation.triggerVictimMinSpeed", "detonation.detonateOnWaterCollision",
        "detonation.useCollisionNormal", "detonation.triggerAngle", "detonation.maxDepthForExplosion",
        "detonation.radiusDetonateWithAirVehicles", "detonation.isEMPWeapon", "detonation.allowFriendlyFireDetonation",
        "detonation.preventDetonationFromDestroyedParent", "detonation.replenishingType",
        "detonation.replenishingStrength",
        "seek.maxAngleLock", "seek.maxDistLock", "seek.distLoseLock", "seek.trackingDelay", "seek.reLockTime",
        "seek.ignoreFriendly", "seek.targetType", "seek.directionBonus", "seek.trackingDelay", "seek.targetType",
        "follow.maxYaw", "follow.maxPitch", "follow.changeYaw", "follow.changePitch", "follow.minDist",
        "follow.predictionFactor", "follow.magneticBehaviour", "follow.targetActivation", "follow.useTargetSpeed",
        "follow.speedModifier", "follow.armingSpeed", "follow.followTime",
        // Readers.
        "collision.replenishingType", "collision.replenishingStrength", "detonation.minDetonationSpeed",
        "detonation.effectRotation",
    };
    const io::ConsoleMethodList& list = game::worldTemplateCommandList();
    std::size_t first = 0;
    // The start is found by name, not by a fixed index, so commands added earlier in the list do
    // not disturb this test. The name searched for is the last command before the projectile's.
    while (first < list.size() && std::string(list[first]->getName()) != "sound.addReloadTimeSound")
        ++first;
    // Steps past the firearm's last command. If the search found nothing, the index is now one
    // beyond the list size, and the next check fails before anything is read.
    ++first;
    // Guards the indexing in the loop. Further commands after the expected ones are allowed, since
    // only a minimum length is asked for.
    ASSERT_GE(list.size(), first + std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const io::IConsoleMethod* m = list[first + k];
        EXPECT_EQ(std::string(m->getName()), expected[k]) << k;
        // The registered object name begins with a small letter, although the scripts in these
        // tests write it with a capital.
        EXPECT_EQ(std::string(m->getObjectName()), "objectTemplate") << k;
        EXPECT_EQ(m->getAccessMask(), 2) << k;
        EXPECT_EQ(m->getCategory(), 20) << k;
    }
}

} // namespace

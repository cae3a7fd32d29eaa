// The projectile template components: their kinds and the classes they
// answer, the commands that fill them (with their conversions and shared
// names), and their saves.

#include "WeaponTestSupport.h"

#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Game/Objects/Weapons/ProjectileCollisionComponents.h"
#include "Game/Objects/Weapons/ProjectileComponents.h"
#include "Game/Objects/Weapons/ProjectileDetonationComponents.h"
#include "Game/Objects/Weapons/ProjectileGuidanceComponents.h"
#include "Game/Objects/Weapons/ProjectileImpactComponents.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace game;

// Drives the projectile template components through console script lines and checks what the
// template then holds and saves. Each test starts with a fresh GenericProjectile template called
// missile as the active one, so the ObjectTemplate lines that follow land on it. Creating a
// component puts it in its family's slot in place of the one before, and a command such as
// ObjectTemplate.seek.trackingDelay is then answered by whichever class sits there. Results are
// read in three ways: typed through component<T>(), as the answer of a single command, and as the
// saved lines of one class.
class ProjectileComponentsTest : public weapontest::WeaponFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line already uses the console. The
        // template created there stays the active one until another is created, which is why the
        // tests can send commands without naming it.
        WeaponFixture::SetUp();
        run("ObjectTemplate.create GenericProjectile missile");
    }

    // Replaces the missile's component of that class's family.
    void use(const std::string& className) { run("ObjectTemplate.createComponent " + className); }

    // Looks the component up by family and then asks it for the class, so the answer is nullptr
    // when the template is missing, when the family has no component and when the component does
    // not answer T. A class may also answer for another: with ReplenishDetonationComp in place,
    // component<DefaultDetonationComp>() finds it too. Fetch the pointer anew after use() on the
    // same family, since that replaces the component behind it.
    template <class T>
    T* component()
    {
        world::IObjectTemplate* t = templates->findTemplate("missile");
        world::ITemplateComponent* c = t ? t->getComponent(T::kFamilyId) : nullptr;
        // The class check lies in castToClass; the static_cast only gives its answer a type, and a
        // null answer stays null.
        return c ? static_cast<T*>(c->castToClass(T::kClassId)) : nullptr;
    }

    // The template name is fixed here, so the tests further down that fill other templates have to
    // call componentLines themselves.
    std::string lines(const std::string& className) { return componentLines("missile", className); }
};

TEST_F(ProjectileComponentsTest, EveryClassHasItsFamilyAnswersItsClassesAndMakesItsRuntimePartWhereOneExists)
{
    // In every row the runtime id is the family id minus 2, as with 50507 and 50505, and classes
    // of one family share both numbers. A new class needs a row here with its own class id.
    const struct {
        const char* name;
        int classId;
        int familyId;
        int alsoAnswers; // 0 for none
        int runtimeId;   // 0: no runtime part yet
    } classes[] = {
        {"DefaultCollisionComp", 38202, 50507, 0, 50505},   {"ReplenishCollisionComp", 38212, 50507, 0, 50505},
        {"ResurrectCollisionComp", 38213, 50507, 0, 50505}, {"StickyCollisionComp", 38214, 50507, 0, 50505},
        {"DefaultDetonationComp", 38203, 50511, 0, 50509},  {"ReplenishDetonationComp", 38215, 50511, 38203, 50509},
        {"DefaultProjSoundComp", 38204, 50515, 0, 50513},       {"DefaultPenetrateComp", 38206, 50531, 0, 50529},
        {"DefaultRicochetComp", 38205, 50527, 0, 50525},        {"SeekClosestTargetComp", 38208, 50519, 0, 50517},
        {"FixedTargetComp", 38209, 50519, 0, 50517},           {"DefaultFollowComp", 38210, 50523, 0, 50521},
        {"PreDestinedFollowComp", 38211, 50523, 0, 50521},
    };
    world::IObjectTemplate* t = templates->findTemplate("missile");
    ASSERT_NE(t, nullptr);
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        // Leaving out the first letter lets the search catch both "Error" and "error" in the
        // console's answer.
        EXPECT_EQ(run(std::string("ObjectTemplate.createComponent ") + c.name).find("rror"), std::string::npos);
        // The lookup goes by family, not by class. Where neighbouring rows share a family, as the
        // four collision rows do, the class id check below therefore also shows that the new
        // component took the place of the earlier one.
        world::ITemplateComponent* made = t->getComponent(c.familyId);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getClassId(), c.classId);
        EXPECT_EQ(made->getFamilyId(), c.familyId);
        EXPECT_EQ(made->castToClass(c.classId), made);
        // The conditional binds more loosely than the comparisons, so this reads: made if the row
        // lists 38203 as a further class or is 38203 itself, otherwise nullptr. That holds for
        // DefaultDetonationComp and ReplenishDetonationComp; the other eleven rows must refuse the
        // cast.
        EXPECT_EQ(made->castToClass(38203), c.alsoAnswers == 38203 || c.classId == 38203 ? made : nullptr);
        // The projectile kind interface, not the firearm's.
        EXPECT_EQ(made->queryInterface(50503), made);
        EXPECT_EQ(made->queryInterface(50351), nullptr);
        EXPECT_NE(made->queryInterface(world::kIdConsoleSaveable), nullptr);
        core::IRefCounted* runtime = made->createRuntimeComponent();
        // Checked in both directions: a row with runtime id 0 would demand a null runtime part.
        // All rows carry an id at present, so each class has to make one.
        EXPECT_EQ(runtime != nullptr, c.runtimeId != 0);
        if (runtime) {
            EXPECT_NE(runtime->queryInterface(c.runtimeId), nullptr);
            EXPECT_NE(runtime->queryInterface(game::kIdProjectileComponent), nullptr);
            // The runtime part comes with a reference that belongs to the caller. The two queries
            // above are not paid back, so a single release is enough.
            runtime->release();
        }
    }
}

TEST_F(ProjectileComponentsTest, AnglesAreConvertedAndHeldInRange)
{
    use("StickyCollisionComp");
    auto* sticky = component<StickyCollisionComp>();
    ASSERT_NE(sticky, nullptr);
    // The starting limit is 180 degrees, whose cosine is -1.
    EXPECT_FLOAT_EQ(sticky->getMaxStickAngleCos(), -1.0f);
    run("ObjectTemplate.collision.maxStickAngle 60");
    // The command takes degrees but the component hands out the cosine: cos 60 is 0.5. Reading the
    // command has to turn that back into a plain 60, with no rounding noise in the text.
    EXPECT_NEAR(sticky->getMaxStickAngleCos(), 0.5f, 1e-6f);
    EXPECT_EQ(line("ObjectTemplate.collision.maxStickAngle"), "60");
    // Too large an angle is held at the upper limit: 400 becomes 180, which gives the cosine -1
    // again.
    run("ObjectTemplate.collision.maxStickAngle 400");
    EXPECT_FLOAT_EQ(sticky->getMaxStickAngleCos(), -1.0f);
    EXPECT_EQ(line("ObjectTemplate.collision.maxStickAngle"), "180");

    use("DefaultDetonationComp");
    auto* detonation = component<DefaultDetonationComp>();
    ASSERT_NE(detonation, nullptr);
    // These two angles follow another rule than the stick angle. A value of 180 or more, or below
    // 0, is not held at the limit but stored as 0: 179.5 stays as it is, while 180, 250 and -10
    // all end as 0.
    const struct {
        const char* given;
        float stored;
    } cones[] = {{"90", 90.0f}, {"179.5", 179.5f}, {"180", 0.0f}, {"250", 0.0f}, {"-10", 0.0f}};
    for (const auto& c : cones) {
        // Both commands get the same text in one run, because the trigger angle and the explosion
        // cone are expected to treat it alike.
        run(std::string("ObjectTemplate.detonation.triggerAngle ") + c.given + "\n" +
            "ObjectTemplate.detonation.explosionConeAngle " + c.given);
        EXPECT_FLOAT_EQ(detonation->getTriggerAngle(), c.stored) << c.given;
        EXPECT_FLOAT_EQ(detonation->getExplosionConeAngle(), c.stored) << c.given;
    }

    use("SeekClosestTargetComp");
    auto* seek = component<SeekClosestTargetComp>();
    ASSERT_NE(seek, nullptr);
    run("ObjectTemplate.seek.maxAngleLock 30");
    // Degrees go in and radians are kept: 30 * pi / 180 = 0.5235988. The command itself still
    // answers in degrees.
    EXPECT_NEAR(seek->getMaxAngleLockRadians(), 0.5235988f, 1e-6f);
    EXPECT_EQ(line("ObjectTemplate.seek.maxAngleLock"), "30");
}

TEST_F(ProjectileComponentsTest, SharedNamesReachTheClassTheTemplateHoldsAndNoOther)
{
    // Tracking delays in steps, on either seeker.
    use("SeekClosestTargetComp");
    // A step is a thirtieth of a second, so the untouched delay of 0.2 s is 6 steps.
    EXPECT_EQ(component<SeekClosestTargetComp>()->getTrackingDelayTicks(), 6);
    run("ObjectTemplate.seek.trackingDelay 0.25\nObjectTemplate.seek.targetType TTLaser");
    // 0.25 s would be 7.5 steps; the fraction is dropped, which leaves 7.
    EXPECT_EQ(component<SeekClosestTargetComp>()->getTrackingDelayTicks(), 7);
    EXPECT_EQ(line("ObjectTemplate.seek.targetType"), "TTLaser");
    // This takes the family's slot from the closest-target seeker, so the same two command names
    // now write into the other class. The 0.5 s below becomes 15 steps.
    use("FixedTargetComp");
    run("ObjectTemplate.seek.trackingDelay 0.5\nObjectTemplate.seek.targetType TTBeacon");
    auto* fixed = component<FixedTargetComp>();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getTrackingDelayTicks(), 15);
    // The console takes a name but the component keeps a number, and TTBeacon is 5.
    EXPECT_EQ(fixed->m_targetType, 5);
    // The closest-target seeker's own settings are not the fixed seeker's.
    EXPECT_EQ(line("ObjectTemplate.seek.maxAngleLock 10"), "Unknown object or method!");

    // The collision pair on every collision class, each on its own data.
    for (const char* className :
         {"DefaultCollisionComp", "ReplenishCollisionComp", "ResurrectCollisionComp", "StickyCollisionComp"}) {
        use(className);
        EXPECT_EQ(run("ObjectTemplate.collision.bouncing 1\nObjectTemplate.collision.hasCollisionEffect 1"), "")
            << className;
        // rfind with position 0 can match only at the very start, so a result of 0 means the text
        // begins with these two lines. An exact comparison would fail for the replenish and sticky
        // classes, which write a further line of their own even at defaults. The order belongs to
        // the save: bouncing was set first but is written second.
        EXPECT_EQ(lines(className).rfind(
                      "ObjectTemplate.collision.hasCollisionEffect 1\nObjectTemplate.collision.bouncing 1\n", 0),
                  0u)
            << className;
    }
    // StickyCollisionComp is still in place from the last round of the loop, so a command of the
    // resurrect class finds nobody to answer it.
    EXPECT_EQ(line("ObjectTemplate.collision.resurrectDamage 5"), "Unknown object or method!");

    // The replenishing commands of the detonation belong to the replenish
    // class; the default ones reach it too.
    use("DefaultDetonationComp");
    EXPECT_EQ(line("ObjectTemplate.detonation.replenishingStrength 3"), "Unknown object or method!");
    use("ReplenishDetonationComp");
    EXPECT_EQ(run("ObjectTemplate.detonation.replenishingStrength 3\nObjectTemplate.detonation.explosionRadius 4\n"
                  "ObjectTemplate.detonation.replenishingType RTAmmo"),
              "");
    auto* replenish = component<ReplenishDetonationComp>();
    ASSERT_NE(replenish, nullptr);
    // The radius is a setting of the default detonation class, reached here through the replenish
    // class that also answers for it.
    EXPECT_FLOAT_EQ(replenish->m_explosionRadius, 4.0f);
    // RTAmmo is kept as the number 1.
    EXPECT_EQ(replenish->m_replenishingType, 1);

    // Any value other than 0 uses the target's speed.
    use("DefaultFollowComp");
    run("ObjectTemplate.follow.useTargetSpeed 0.5");
    // With 0.5 a comparison against 0 gives true, whereas cutting the value to an integer first
    // would give false. Only the flag survives, so the command reads back 1 and not 0.5.
    EXPECT_TRUE(component<DefaultFollowComp>()->m_useTargetSpeed);
    EXPECT_EQ(line("ObjectTemplate.follow.useTargetSpeed"), "1");

    // No component of the family: the commands are not there at all.
    run("ObjectTemplate.create GenericProjectile plain");
    // The plain template is the active one now and was given no components. The missile still has
    // its follow component, so any other answer would mean that the command went to a template
    // that is not active.
    EXPECT_EQ(line("ObjectTemplate.follow.maxYaw 3"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.penetrate.allowSolidPenetration 0"), "Unknown object or method!");
}

TEST_F(ProjectileComponentsTest, DefaultsWriteOnlyTheLinesThatAreAlwaysWritten)
{
    // An empty string means that the class writes nothing while its settings are untouched; the
    // lines listed are written even at their defaults. The replenishing type is saved as a number
    // by the collision class but as a name by the detonation class, and the two seekers start with
    // different tracking delays, 0.2 and 0.
    const struct {
        const char* className;
        const char* lines;
    } defaults[] = {
        {"DefaultCollisionComp", ""},
        {"ReplenishCollisionComp", "ObjectTemplate.collision.replenishingType 0\n"},
        {"ResurrectCollisionComp", ""},
        {"StickyCollisionComp", "ObjectTemplate.collision.maxStickAngle 180\n"},
        {"DefaultPenetrateComp", ""},
        {"DefaultDetonationComp", ""},
        {"ReplenishDetonationComp", "ObjectTemplate.detonation.replenishingType RTHeal\n"},
        {"SeekClosestTargetComp", "ObjectTemplate.seek.targetType TTHeat\nObjectTemplate.seek.trackingDelay 0.2\n"
                                  "ObjectTemplate.seek.maxAngleLock 45\nObjectTemplate.seek.maxDistLock 9999\n"},
        {"FixedTargetComp", "ObjectTemplate.seek.targetType TTHeat\nObjectTemplate.seek.trackingDelay 0\n"},
        {"DefaultFollowComp", "ObjectTemplate.follow.maxYaw 1\nObjectTemplate.follow.maxPitch 1\n"
                              "ObjectTemplate.follow.changePitch 0.1\nObjectTemplate.follow.changeYaw 0.1\n"
                              "ObjectTemplate.follow.minDist 50\n"},
        {"PreDestinedFollowComp", ""},
        {"DefaultRicochetComp", ""},
        {"DefaultProjSoundComp", ""},
    };
    for (const auto& d : defaults) {
        // A newly created component brings untouched settings, so no row depends on what an
        // earlier row left behind.
        use(d.className);
        EXPECT_EQ(lines(d.className), d.lines) << d.className;
    }
}

TEST_F(ProjectileComponentsTest, SavesWriteTheirLinesInOrderAndReadBack)
{
    // The commands come in another order than the save writes them, in long stretches exactly
    // reversed, so the expected texts below show that the order comes from the component and not
    // from the script. The values lie away from the defaults, because many lines are left out at
    // their default. The five components belong to five different families and so do not displace
    // each other.
    const std::string script = "ObjectTemplate.createComponent StickyCollisionComp\n"
                               "ObjectTemplate.collision.bouncing 1\n"
                               "ObjectTemplate.collision.maxStickAngle 60\n"
                               "ObjectTemplate.collision.stickToTerrain 0\n"
                               "ObjectTemplate.collision.stickToStaticObjects 0\n"
                               "ObjectTemplate.collision.stickToVehicles 0\n"
                               "ObjectTemplate.createComponent DefaultPenetrateComp\n"
                               "ObjectTemplate.penetrate.allowSolidPenetration 0\n"
                               "ObjectTemplate.createComponent ReplenishDetonationComp\n"
                               "ObjectTemplate.detonation.preventDetonationFromDestroyedParent 1\n"
                               "ObjectTemplate.detonation.allowFriendlyFireDetonation 1\n"
                               "ObjectTemplate.detonation.maxDepthForExplosion 3\n"
                               "ObjectTemplate.detonation.triggerAngle 45\n"
                               "ObjectTemplate.detonation.useCollisionNormal 0\n"
                               "ObjectTemplate.detonation.effectRotation 0/90/0\n"
                               "ObjectTemplate.detonation.showMineIndicationIcon 1\n"
                               "ObjectTemplate.detonation.detectionRadius 2\n"
                               "ObjectTemplate.detonation.radiusDetonateWithAirVehicles 1\n"
                               "ObjectTemplate.detonation.triggerVictimMinSpeed 0.5\n"
                               "ObjectTemplate.detonation.triggerType MTYVehicle\n"
                               "ObjectTemplate.detonation.triggerRadius 3\n"
                               "ObjectTemplate.detonation.isEMPWeapon 1\n"
                               "ObjectTemplate.detonation.useMMOnEndEffect 1\n"
                               "ObjectTemplate.detonation.endEffectTemplate e_blast\n"
                               "ObjectTemplate.detonation.detonateOnWaterCollision 0\n"
                               "ObjectTemplate.detonation.minDetonationSpeed 12\n"
                               "ObjectTemplate.detonation.detonateDistanceToTarget 1.5\n"
                               "ObjectTemplate.detonation.explosionDamage 250\n"
                               "ObjectTemplate.detonation.explosionForce 90\n"
                               "ObjectTemplate.detonation.explosionYMod 1.5\n"
                               "ObjectTemplate.detonation.explosionConeAngle 30\n"
                               "ObjectTemplate.detonation.explosionRadius 6\n"
                               "ObjectTemplate.detonation.explosionMaterial 71\n"
                               "ObjectTemplate.detonation.replenishingType RTTeam\n"
                               "ObjectTemplate.detonation.replenishingStrength 0.75\n"
                               "ObjectTemplate.createComponent SeekClosestTargetComp\n"
                               "ObjectTemplate.seek.ignoreFriendly 1\n"
                               "ObjectTemplate.seek.reLockTime 1.5\n"
                               "ObjectTemplate.seek.directionBonus 0.25\n"
                               "ObjectTemplate.seek.distLoseLock 400\n"
                               "ObjectTemplate.seek.maxDistLock 900\n"
                               "ObjectTemplate.seek.maxAngleLock 20\n"
                               "ObjectTemplate.seek.trackingDelay 0.5\n"
                               "ObjectTemplate.seek.targetType TTLaser\n"
                               "ObjectTemplate.createComponent DefaultFollowComp\n"
                               "ObjectTemplate.follow.targetActivation 1\n"
                               "ObjectTemplate.follow.followTime 4\n"
                               "ObjectTemplate.follow.armingSpeed 20\n"
                               "ObjectTemplate.follow.speedModifier 1.25\n"
                               "ObjectTemplate.follow.useTargetSpeed 1\n"
                               "ObjectTemplate.follow.predictionFactor 0.5\n"
                               "ObjectTemplate.follow.magneticBehaviour 1\n"
                               "ObjectTemplate.follow.minDist 30\n"
                               "ObjectTemplate.follow.changeYaw 0.2\n"
                               "ObjectTemplate.follow.changePitch 0.3\n"
                               "ObjectTemplate.follow.maxPitch 2\n"
                               "ObjectTemplate.follow.maxYaw 3\n";
    // Accepted commands answer nothing, so an unknown name anywhere in the script shows up here
    // and not as a puzzling gap in the saves below.
    EXPECT_EQ(run(script), "");
    // The three stick flags are on by default and leave no line then, as the defaults test shows;
    // they appear here because each was switched to 0.
    EXPECT_EQ(lines("StickyCollisionComp"), "ObjectTemplate.collision.bouncing 1\n"
                                            "ObjectTemplate.collision.maxStickAngle 60\n"
                                            "ObjectTemplate.collision.stickToStaticObjects 0\n"
                                            "ObjectTemplate.collision.stickToVehicles 0\n"
                                            "ObjectTemplate.collision.stickToTerrain 0\n");
    EXPECT_EQ(lines("DefaultPenetrateComp"), "ObjectTemplate.penetrate.allowSolidPenetration 0\n");
    // The settings of the default detonation class come first, in their own order, and the two
    // replenishing lines close the text.
    EXPECT_EQ(lines("ReplenishDetonationComp"), "ObjectTemplate.detonation.explosionMaterial 71\n"
                                                "ObjectTemplate.detonation.explosionRadius 6\n"
                                                "ObjectTemplate.detonation.explosionConeAngle 30\n"
                                                "ObjectTemplate.detonation.explosionYMod 1.5\n"
                                                "ObjectTemplate.detonation.explosionForce 90\n"
                                                "ObjectTemplate.detonation.explosionDamage 250\n"
                                                "ObjectTemplate.detonation.detonateDistanceToTarget 1.5\n"
                                                "ObjectTemplate.detonation.minDetonationSpeed 12\n"
                                                "ObjectTemplate.detonation.detonateOnWaterCollision 0\n"
                                                "ObjectTemplate.detonation.endEffectTemplate e_blast\n"
                                                "ObjectTemplate.detonation.useMMOnEndEffect 1\n"
                                                "ObjectTemplate.detonation.isEMPWeapon 1\n"
                                                "ObjectTemplate.detonation.triggerRadius 3\n"
                                                "ObjectTemplate.detonation.triggerType MTYVehicle\n"
                                                "ObjectTemplate.detonation.triggerVictimMinSpeed 0.5\n"
                                                "ObjectTemplate.detonation.radiusDetonateWithAirVehicles 1\n"
                                                "ObjectTemplate.detonation.detectionRadius 2\n"
                                                "ObjectTemplate.detonation.showMineIndicationIcon 1\n"
                                                "ObjectTemplate.detonation.effectRotation 0/90/0\n"
                                                "ObjectTemplate.detonation.useCollisionNormal 0\n"
                                                "ObjectTemplate.detonation.triggerAngle 45\n"
                                                "ObjectTemplate.detonation.maxDepthForExplosion 3\n"
                                                "ObjectTemplate.detonation.allowFriendlyFireDetonation 1\n"
                                                "ObjectTemplate.detonation.preventDetonationFromDestroyedParent 1\n"
                                                "ObjectTemplate.detonation.replenishingType RTTeam\n"
                                                "ObjectTemplate.detonation.replenishingStrength 0.75\n");
    // The first four lines are written even at their defaults. The other four are here because the
    // script changed them.
    EXPECT_EQ(lines("SeekClosestTargetComp"), "ObjectTemplate.seek.targetType TTLaser\n"
                                              "ObjectTemplate.seek.trackingDelay 0.5\n"
                                              "ObjectTemplate.seek.maxAngleLock 20\n"
                                              "ObjectTemplate.seek.maxDistLock 900\n"
                                              "ObjectTemplate.seek.distLoseLock 400\n"
                                              "ObjectTemplate.seek.directionBonus 0.25\n"
                                              "ObjectTemplate.seek.reLockTime 1.5\n"
                                              "ObjectTemplate.seek.ignoreFriendly 1\n");
    // Here the first five lines, down to minDist, are the ones written in any case, and the seven
    // after them depend on the script.
    EXPECT_EQ(lines("DefaultFollowComp"), "ObjectTemplate.follow.maxYaw 3\n"
                                          "ObjectTemplate.follow.maxPitch 2\n"
                                          "ObjectTemplate.follow.changePitch 0.3\n"
                                          "ObjectTemplate.follow.changeYaw 0.2\n"
                                          "ObjectTemplate.follow.minDist 30\n"
                                          "ObjectTemplate.follow.magneticBehaviour 1\n"
                                          "ObjectTemplate.follow.predictionFactor 0.5\n"
                                          "ObjectTemplate.follow.useTargetSpeed 1\n"
                                          "ObjectTemplate.follow.speedModifier 1.25\n"
                                          "ObjectTemplate.follow.armingSpeed 20\n"
                                          "ObjectTemplate.follow.followTime 4\n"
                                          "ObjectTemplate.follow.targetActivation 1\n");
    // Run while all five families are filled, so that one pass covers the components together.
    expectRoundTrip("GenericProjectile", "missile");

    // The trigger settings stay out without a trigger radius.
    run("ObjectTemplate.detonation.triggerRadius 0");
    // The script gave the trigger type, the victim speed and the air vehicle flag values that were
    // saved above, so only the radius of 0 can be what keeps their lines out now.
    const std::string noTrigger = lines("ReplenishDetonationComp");
    for (const char* absent : {"triggerType", "triggerVictimMinSpeed", "radiusDetonateWithAirVehicles"})
        EXPECT_EQ(noTrigger.find(absent), std::string::npos) << absent;

    // The replenish and resurrect collision lines read back too.
    run("ObjectTemplate.create GenericProjectile dart\n"
        "ObjectTemplate.createComponent ReplenishCollisionComp\n"
        "ObjectTemplate.collision.replenishingType 2\n"
        "ObjectTemplate.collision.replenishingStrength 0.4");
    // The type is written back as the number it was given, 2, unlike the detonation's names.
    // Creating dart made it the active template, so the missile is not touched by these commands.
    EXPECT_EQ(componentLines("dart", "ReplenishCollisionComp"),
              "ObjectTemplate.collision.replenishingType 2\nObjectTemplate.collision.replenishingStrength 0.4\n");
    expectRoundTrip("GenericProjectile", "dart");
    run("ObjectTemplate.create GenericProjectile revive\n"
        "ObjectTemplate.createComponent ResurrectCollisionComp\n"
        "ObjectTemplate.collision.resurrectDamage 10\n"
        "ObjectTemplate.collision.restoreHP 0.5");
    // Neither line is in the default save of this class, so both are here only because of the
    // commands.
    EXPECT_EQ(componentLines("revive", "ResurrectCollisionComp"),
              "ObjectTemplate.collision.resurrectDamage 10\nObjectTemplate.collision.restoreHP 0.5\n");
    expectRoundTrip("GenericProjectile", "revive");
}

} // namespace

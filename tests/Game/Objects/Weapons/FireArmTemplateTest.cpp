// The firearm template: its kind, interfaces and defaults, its commands and
// their limits, the projectile template it keeps resolved, and its save.

#include "WeaponTestSupport.h"

#include "Game/Objects/Game/ItemTemplate.h"
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"
#include "Scene/Object/ObjectFlags.h"

#include "Scene/Object/ObjectUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::GenericFireArmTemplate;

// The class adds nothing of its own: run, line, save, fireArm and the two managers come from
// WeaponFixture. gtest constructs a new fixture for each test, so each test creates by script the
// templates it needs.
class FireArmTemplateTest : public weapontest::WeaponFixture {};

TEST_F(FireArmTemplateTest, FreshTemplateHasItsKindInterfacesAndDefaults)
{
    // The search text leaves out the first letter so that both "Error" and "error" in the answer
    // count as a failure.
    EXPECT_EQ(run("ObjectTemplate.create GenericFireArm rifle").find("rror"), std::string::npos);
    GenericFireArmTemplate* t = fireArm("rifle");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 38099);
    // Each of these ids must give back the template's own address, not merely something non-null.
    // The item template id is refused below, because that interface is reached through
    // queryInterface and not through the class chain.
    for (int classId : {38099, 38044, 38001, 37999})
        EXPECT_EQ(t->castToClass(classId), t) << classId;
    EXPECT_EQ(t->castToClass(game::kClassIdItemTemplate), nullptr);
    // queryInterface hands back a void pointer, so the cast is right only if the template returned
    // the address of exactly this interface. Comparing with the compiler's own upcast proves it,
    // and the ASSERT stops the test before a wrong pointer is used.
    auto* item = static_cast<game::IItemTemplate*>(t->queryInterface(game::kIdItemTemplate));
    ASSERT_EQ(item, static_cast<game::IItemTemplate*>(t));
    EXPECT_NE(t->queryInterface(world::kIdBundleTemplate), nullptr);
    EXPECT_NE(t->queryInterface(world::kIdConsoleSaveable), nullptr);
    EXPECT_EQ(item->getItemIndex(), -1);
    EXPECT_EQ(item->getSecondItemValue(), 0);
    EXPECT_EQ(t->getAltItemIndex(), -1);
    EXPECT_FLOAT_EQ(t->getVelocity(), 600.0f);
    EXPECT_FLOAT_EQ(t->getKeepProjectiles(), 5.0f);
    EXPECT_TRUE(t->getIsSelectable());
    EXPECT_TRUE(t->getAllowEmoteAnimation());
    EXPECT_FALSE(t->getCheckObstruction());
    EXPECT_EQ(t->getProjectileTemplate(), nullptr);

    // Only the two set defaults follow the animated bundle's lines.
    run("ObjectTemplate.create AnimatedBundle plain");
    // The saved text of a plain bundle serves as the expected beginning, so the bundle's own lines
    // need not be listed here. Velocity 600 and item index -1 are defaults that write no line,
    // while keepProjectiles 5 and the emote flag are written although nobody set them.
    const std::string bundle = saveAfterCreate("plain");
    EXPECT_EQ(saveAfterCreate("rifle"),
              bundle + "ObjectTemplate.keepProjectiles 5\nObjectTemplate.allowEmoteAnimation 1\n");
}

TEST_F(FireArmTemplateTest, CommandsStoreWhatTheyAreGivenWithTheirLimits)
{
    // The commands after create name no template; they act on the one just created, which stays
    // active until another is created or activated.
    run("ObjectTemplate.create GenericFireArm rifle\n"
        "ObjectTemplate.delayToUse 0.25\n"
        "ObjectTemplate.overheatPenalty 25\n"
        "ObjectTemplate.itemIndex 3\n"
        "ObjectTemplate.velocity 350.5\n"
        "ObjectTemplate.setIfTitanChangeToWeapon titanGun 40\n"
        "ObjectTemplate.setCheckObstruction 0 2 0.25");
    GenericFireArmTemplate* t = fireArm("rifle");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->getDelayToUse(), 0.25f);
    // At 30 ticks a second 0.25 s is 7.5 ticks, and the fraction is dropped: 7, not 8.
    EXPECT_EQ(t->getDelayToUseTicks(), 7);
    // 25 is above the upper limit of 10 and is stored as 10, so the getter and the console query
    // below both answer the limited value.
    EXPECT_FLOAT_EQ(t->getOverheatPenalty(), 10.0f);
    EXPECT_EQ(line("ObjectTemplate.overheatPenalty"), "10");
    EXPECT_EQ(t->getItemIndex(), 3);
    EXPECT_EQ(line("ObjectTemplate.velocity"), "350.5");
    EXPECT_EQ(t->getIfTitanChangeToWeapon(), "titanGun");
    EXPECT_FLOAT_EQ(t->getTitanChangeDistance(), 40.0f);
    // Near is 0 and far is 2 here: a single zero leaves the test switched on.
    EXPECT_TRUE(t->getCheckObstruction());
    EXPECT_FLOAT_EQ(t->getObstructionFar(), 2.0f);

    // Below the limit the value is kept; near and far both 0 switch the
    // obstruction test off.
    run("ObjectTemplate.overheatPenalty 9.5\nObjectTemplate.setCheckObstruction 0 0 1");
    EXPECT_FLOAT_EQ(t->getOverheatPenalty(), 9.5f);
    EXPECT_FALSE(t->getCheckObstruction());

    // The commands belong to firearm templates only.
    run("ObjectTemplate.create AnimatedBundle plain");
    // Creating the plain bundle made it the active template, so the same command that worked on
    // the rifle now finds no receiver. The rifle's velocity must still be 350.5 afterwards, which
    // shows that the refused command did not reach it.
    EXPECT_EQ(line("ObjectTemplate.velocity 1"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.setCheckObstruction 1 2 3"), "Unknown object or method!");
    EXPECT_FLOAT_EQ(t->getVelocity(), 350.5f);
}

TEST_F(FireArmTemplateTest, ProjectileTemplateIsLookedUpUntilItExistsAndAfterItGoes)
{
    run("ObjectTemplate.create GenericFireArm rifle\nObjectTemplate.projectileTemplate bullet");
    GenericFireArmTemplate* t = fireArm("rifle");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(line("ObjectTemplate.projectileTemplate"), "bullet");
    // A name without a template is allowed: the name is kept and the getter answers null. That
    // miss must not be remembered, since the getter has to find bullet once it exists.
    EXPECT_EQ(t->getProjectileTemplate(), nullptr);

    run("ObjectTemplate.create SimpleObject bullet");
    world::IObjectTemplate* bullet = templates->findTemplate("bullet");
    ASSERT_NE(bullet, nullptr);
    // No command was run on the rifle in between, so the getter itself must do the lookup.
    EXPECT_EQ(t->getProjectileTemplate(), bullet);

    // A deleted template is not reached through the kept pointer.
    templates->deleteTemplate("bullet");
    EXPECT_EQ(t->getProjectileTemplate(), nullptr);
    run("ObjectTemplate.create SimpleObject bullet");
    // The name outlives the deleted template, so a new bullet is found again. The new one may sit
    // at another address, which is why the manager is asked for it instead of reusing the earlier
    // pointer.
    EXPECT_EQ(t->getProjectileTemplate(), templates->findTemplate("bullet"));

    // Setting the name drops the kept template.
    run("ObjectTemplate.create SimpleObject shell\nObjectTemplate.activeSafe GenericFireArm rifle\n"
        "ObjectTemplate.projectileTemplate shell");
    // Creating shell made it active, so activeSafe has to select the rifle again before the
    // projectile command. The getter had already resolved bullet, which still exists, so an answer
    // of bullet here would mean that the old pointer survived the new name.
    EXPECT_EQ(t->getProjectileTemplate(), templates->findTemplate("shell"));
}

TEST_F(FireArmTemplateTest, SaveWritesEveryLineInOrderAndReadsBack)
{
    // The properties are set in the order in which the save is expected to write them. The test
    // never creates a template called bullet, so the name has to be saved and read back
    // unresolved.
    const std::string script = "ObjectTemplate.create GenericFireArm rifle\n"
                               "ObjectTemplate.projectileTemplate bullet\n"
                               "ObjectTemplate.keepProjectiles 0\n"
                               "ObjectTemplate.velocity 320\n"
                               "ObjectTemplate.itemIndex 2\n"
                               "ObjectTemplate.altItemIndex 4\n"
                               "ObjectTemplate.delayToUse 0.5\n"
                               "ObjectTemplate.isSelectable 0\n"
                               "ObjectTemplate.inheritHeatFromPrimary 1\n"
                               "ObjectTemplate.heatAddWhenFire 0.125\n"
                               "ObjectTemplate.coolDownPerSec 0.3\n"
                               "ObjectTemplate.overheatPenalty 4\n"
                               "ObjectTemplate.blockInputOnRotBundle turret\n"
                               "ObjectTemplate.pickupEnabled 1\n"
                               "ObjectTemplate.allowEmoteAnimation 0\n"
                               "ObjectTemplate.minimumSquadSizeForSelection 3\n"
                               "ObjectTemplate.allowZoomOnHeat 1\n"
                               "ObjectTemplate.setIfTitanChangeToWeapon titanGun 40.5\n"
                               "ObjectTemplate.setCheckObstruction 0.5 2 0.1\n";
    EXPECT_EQ(run(script).find("rror"), std::string::npos);
    // keepProjectiles 0 and a cleared emote flag are written too, so they
    // read back.
    const std::string own = "ObjectTemplate.projectileTemplate bullet\n"
                            "ObjectTemplate.keepProjectiles 0\n"
                            "ObjectTemplate.velocity 320\n"
                            "ObjectTemplate.itemIndex 2\n"
                            "ObjectTemplate.altItemIndex 4\n"
                            "ObjectTemplate.delayToUse 0.5\n"
                            " ObjectTemplate.isSelectable 0\n"
                            "ObjectTemplate.inheritHeatFromPrimary 1\n"
                            "ObjectTemplate.heatAddWhenFire 0.125\n"
                            "ObjectTemplate.coolDownPerSec 0.3\n"
                            "ObjectTemplate.overheatPenalty 4\n"
                            "ObjectTemplate.blockInputOnRotBundle turret\n"
                            "ObjectTemplate.pickupEnabled 1\n"
                            "ObjectTemplate.allowEmoteAnimation 0\n"
                            "ObjectTemplate.minimumSquadSizeForSelection 3\n"
                            "ObjectTemplate.allowZoomOnHeat 1\n"
                            "ObjectTemplate.setIfTitanChangeToWeapon titanGun 40.5\n"
                            "ObjectTemplate.setCheckObstruction 0.5 2 0.1\n";
    const std::string first = save("rifle");
    // Guards the subtraction below: the sizes are unsigned, so a save shorter than the expected
    // text would wrap round and make substr throw.
    ASSERT_GE(first.size(), own.size());
    // The firearm's lines close the save, so only a tail of that length is compared. The match is
    // exact to the character, including the single space in front of the isSelectable line.
    EXPECT_EQ(first.substr(first.size() - own.size()), own) << first;

    // Without heat added per shot the cooling and penalty lines stay out.
    run("ObjectTemplate.heatAddWhenFire 0");
    EXPECT_EQ(save("rifle").find("coolDownPerSec"), std::string::npos);
    run("ObjectTemplate.heatAddWhenFire 0.125");

    // Written, read on a fresh manager and written again: the same text.
    templates->deleteTemplates(false);
    // The manager is emptied first so that nothing of the old rifle can help the reading. The
    // create line is put in front to give the saved lines a template to act on.
    const std::string answers = run("ObjectTemplate.create GenericFireArm rifle\n" + first);
    EXPECT_EQ(answers.find("rror"), std::string::npos) << answers;
    EXPECT_EQ(save("rifle"), first);
}

TEST_F(FireArmTemplateTest, ProjectileSavedHereUnlessItHasItsOwnFileAndLoopsEnd)
{
    run("ObjectTemplate.create SimpleObject bullet\nObjectTemplate.create GenericFireArm rifle\n"
        "ObjectTemplate.projectileTemplate bullet");
    const std::string withBullet = save("rifle");
    const std::string bulletText = save("bullet");
    // The tail is one character longer than the bullet's own save, so it also covers the newline
    // that comes before it.
    EXPECT_EQ(withBullet.substr(withBullet.size() - bulletText.size() - 1), "\n" + bulletText);

    // The flag is set on the projectile, not on the rifle: the projectile decides whether its text
    // is left out of the rifle's save.
    templates->findTemplate("bullet")->updateFlags(world::TFSaveInSeparateFile, 0);
    const std::string alone = save("rifle");
    EXPECT_EQ(alone.find("bullet\n\n"), std::string::npos);
    const std::string last = "ObjectTemplate.allowEmoteAnimation 1\n";
    EXPECT_EQ(alone.substr(alone.size() - last.size()), last);

    // Two firearms that name each other as projectile: save and pre-cache
    // end.
    run("ObjectTemplate.create GenericFireArm a\nObjectTemplate.projectileTemplate b\n"
        "ObjectTemplate.create GenericFireArm b\nObjectTemplate.projectileTemplate a");
    const std::string a = save("a");
    EXPECT_NE(a.find("ObjectTemplate.projectileTemplate b\n"), std::string::npos);
    // This line belongs to b, so finding it in a's save shows that b was written once before the
    // loop was cut.
    EXPECT_NE(a.find("ObjectTemplate.projectileTemplate a\n"), std::string::npos);
    // Nothing is compared here; the check is that both calls return instead of following a to b
    // and back without end.
    fireArm("a")->preCache();
    fireArm("b")->preCache();
}

TEST_F(FireArmTemplateTest, AFireArmMadeWhileALevelLoadsPreCachesItsProjectile)
{
    run("ObjectTemplate.create SimpleObject shell\nObjectTemplate.create GenericFireArm mortar\n"
        "ObjectTemplate.projectileTemplate shell");
    world::IObjectTemplate* shell = templates->findTemplate("shell");
    ASSERT_NE(shell, nullptr);
    // The lambda reads the flags anew at each call, so the same question can be put before and
    // after the level load.
    auto used = [&] { return (shell->getFlags() & world::TFTemplateHasBeenUsed) != 0; };
    world::IObject* outside = fireArm("mortar")->createObject();
    EXPECT_FALSE(used()) << "outside a level load nothing is made ahead";
    // The loading state is held outside the fixture, so it is switched on around this one creation
    // and put back at once; otherwise later creations would pre-cache too.
    world::ObjectUtils::setIsLoadingLevel(true);
    world::IObject* during = fireArm("mortar")->createObject();
    world::ObjectUtils::setIsLoadingLevel(false);
    // The test itself never creates a shell, so the used flag can only come from the mortar's
    // pre-caching.
    EXPECT_TRUE(used()) << "the shell was made once and put away";
    for (world::IObject* object : {outside, during})
        objects->deleteObject(object);
}

} // namespace

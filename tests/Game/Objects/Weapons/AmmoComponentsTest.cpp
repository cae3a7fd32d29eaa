// The ammo components: limits and step counts of their commands, the
// commands each class takes, and their saves.

#include "WeaponTestSupport.h"

#include "Game/Objects/Weapons/AmmoComponents.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using game::AmmoComp;

// Works on template settings alone: gunWith() makes a "gun" template with one ammo component,
// script commands change it, and ammo() hands the component back for checking. No firearm object
// is created here.
class AmmoComponentsTest : public weapontest::WeaponFixture {
protected:
    // Looks up the template and its component anew on each call, then asks castToClass() for T's
    // own class id, so the static_cast sees only a pointer the component gave out for that class.
    // A missing template or component gives null, which the tests assert on before use.
    template <class T>
    T* ammo()
    {
        world::IObjectTemplate* t = templates->findTemplate("gun");
        world::ITemplateComponent* c = t ? t->getComponent(game::kFamilyIdAmmoComp) : nullptr;
        return c ? static_cast<T*>(c->castToClass(T::kClassId)) : nullptr;
    }
    void gunWith(const std::string& className)
    {
        // The old templates go first because the name "gun" is used again by each call. A
        // component pointer taken from ammo() before this belongs to the deleted template and must
        // be fetched again.
        templates->deleteTemplates(false);
        run("ObjectTemplate.create GenericFireArm gun\nObjectTemplate.createComponent " + className);
    }
};

TEST_F(AmmoComponentsTest, TimesKeepStepsAndTheMagazineFractionStaysInRange)
{
    gunWith("DefaultAmmoComp");
    AmmoComp* a = ammo<AmmoComp>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getReloadSteps(), 60);
    run("ObjectTemplate.ammo.reloadTime 1.25\nObjectTemplate.ammo.minimumTimeUntilReload 0.5\n"
        "ObjectTemplate.ammo.firstShotExtraTime 0.1");
    EXPECT_FLOAT_EQ(a->getReloadTime(), 1.25f);
    // Times are given in seconds and kept as whole steps at 30 a second, with the fraction
    // dropped: 1.25 * 30 = 37.5 gives 37. In the same way 0.5 gives 15 and 0.1 gives 3.
    EXPECT_EQ(a->getReloadSteps(), 37);
    EXPECT_EQ(a->getMinimumStepsUntilReload(), 15);
    EXPECT_EQ(a->getFirstShotExtraSteps(), 3);

    // The fraction is held to 0..1 when it is stored: 1.5 becomes 1, -0.2 becomes 0, and values
    // inside the range pass unchanged.
    const struct {
        const char* value;
        float stored;
    } fractions[] = {{"1.5", 1.0f}, {"-0.2", 0.0f}, {"0.25", 0.25f}, {"1", 1.0f}};
    for (const auto& c : fractions) {
        run(std::string("ObjectTemplate.ammo.changeMagAt ") + c.value);
        EXPECT_EQ(a->getChangeMagAt(), c.stored) << c.value;
    }
    run("ObjectTemplate.ammo.changeMagAt 1.5");
    // Reading the command back answers with the stored, limited value and not with the 1.5 that
    // was typed.
    EXPECT_EQ(line("ObjectTemplate.ammo.changeMagAt"), "1");
    a->setChangeMagAt(0.5f);
    // NaN compares false against both ends of the range, so limiting by comparison alone would not
    // catch it. The setter has to leave the former 0.5 in place.
    a->setChangeMagAt(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(a->getChangeMagAt(), 0.5f);

    // Class commands: only on their class.
    EXPECT_EQ(line("ObjectTemplate.ammo.abilityDrain 3"), "Unknown object or method!");
    // The gun carries a DefaultAmmoComp at this point, while this command is taken by the
    // PulseMeterAmmoComp, so the console has to refuse it.
    EXPECT_EQ(line("ObjectTemplate.pulse.fov 3"), "Unknown object or method!");
    gunWith("ReplenishingAmmoComp");
    auto* r = ammo<game::ReplenishingAmmoComp>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getAbilityStrengthPerStep(), 0.0f) << "nothing per step until the strength is set";
    run("ObjectTemplate.ammo.abilityDrain 3\nObjectTemplate.ammo.abilityStrength 6\nObjectTemplate.ammo.magSize 8");
    // Drain and strength are given per second and spread over 30 steps: 3 / 30 = 0.1 and 6 / 30 =
    // 0.2. The magSize in the same script shows that the common ammo commands work on this class
    // too.
    EXPECT_FLOAT_EQ(r->getAbilityDrainPerStep(), 0.1f);
    EXPECT_FLOAT_EQ(r->getAbilityStrengthPerStep(), 0.2f);
    EXPECT_EQ(r->getMagSize(), 8);
    EXPECT_EQ(line("ObjectTemplate.ammo.protectionRadius 3"), "Unknown object or method!");
}

TEST_F(AmmoComponentsTest, ReplenishingTypeTakesNamesAndDigits)
{
    gunWith("ReplenishingAmmoComp");
    auto* r = ammo<game::ReplenishingAmmoComp>();
    ASSERT_NE(r, nullptr);
    run("ObjectTemplate.ammo.replenishingType RTTeam");
    // The type is kept as a number, here 2 for RTTeam, but reading the command answers with the
    // name. A digit is accepted in place of a name.
    EXPECT_EQ(r->getReplenishingType(), 2);
    EXPECT_EQ(line("ObjectTemplate.ammo.replenishingType"), "RTTeam");
    run("ObjectTemplate.ammo.replenishingType 1");
    EXPECT_EQ(r->getReplenishingType(), 1);
    // The setter limits the number to 0..3, so 9 ends at 3 and -4 ends at 0.
    r->setReplenishingType(9);
    EXPECT_EQ(r->getReplenishingType(), 3);
    r->setReplenishingType(-4);
    EXPECT_EQ(r->getReplenishingType(), 0);
}

TEST_F(AmmoComponentsTest, SavesWriteTheirLinesInOrderAndReadBack)
{
    // The longer scripts give their settings in the reverse of the expected order, so a pass shows
    // that the save order comes from the class and not from the script. With an empty script no
    // setting is written, except replenishingType, which is saved even when it was never set.
    const struct {
        const char* className;
        std::string script;
        std::string lines;
    } cases[] = {
        {"DefaultAmmoComp", "", ""},
        {"CamouflageAmmoComp", "", ""},
        {"ReplenishingAmmoComp", "", "ObjectTemplate.ammo.replenishingType RTHeal\n"},
        {"DefaultAmmoComp",
         "ObjectTemplate.ammo.forceSoundPostReloadOnReload 1\n"
         "ObjectTemplate.ammo.allowReloadWithFullMag 1\n"
         "ObjectTemplate.ammo.allowReplenish 0\n"
         "ObjectTemplate.ammo.reloadWithoutPlayer 0\n"
         "ObjectTemplate.ammo.toggleWhenNoAmmo 1\n"
         "ObjectTemplate.ammo.magLinkWeapon pistol\n"
         "ObjectTemplate.ammo.instantReloadOnEnable 1\n"
         "ObjectTemplate.ammo.autoReload 1\n"
         "ObjectTemplate.ammo.minimumTimeUntilReload 0.5\n"
         "ObjectTemplate.ammo.lastShotExtraTime 0.2\n"
         "ObjectTemplate.ammo.firstShotExtraTime 0.1\n"
         "ObjectTemplate.ammo.reloadTime 1.25\n"
         "ObjectTemplate.ammo.changeMagAt 0.5\n"
         "ObjectTemplate.ammo.reloadAmount 1\n"
         "ObjectTemplate.ammo.magSize 20\n"
         "ObjectTemplate.ammo.nrOfMags 3\n"
         "ObjectTemplate.ammo.ammoType 2\n",
         "ObjectTemplate.ammo.ammoType 2\n"
         "ObjectTemplate.ammo.nrOfMags 3\n"
         "ObjectTemplate.ammo.magSize 20\n"
         "ObjectTemplate.ammo.reloadAmount 1\n"
         "ObjectTemplate.ammo.changeMagAt 0.5\n"
         "ObjectTemplate.ammo.reloadTime 1.25\n"
         "ObjectTemplate.ammo.firstShotExtraTime 0.1\n"
         "ObjectTemplate.ammo.lastShotExtraTime 0.2\n"
         "ObjectTemplate.ammo.minimumTimeUntilReload 0.5\n"
         "ObjectTemplate.ammo.autoReload 1\n"
         "ObjectTemplate.ammo.instantReloadOnEnable 1\n"
         "ObjectTemplate.ammo.magLinkWeapon pistol\n"
         "ObjectTemplate.ammo.toggleWhenNoAmmo 1\n"
         "ObjectTemplate.ammo.reloadWithoutPlayer 0\n"
         "ObjectTemplate.ammo.allowReplenish 0\n"
         "ObjectTemplate.ammo.allowReloadWithFullMag 1\n"
         "ObjectTemplate.ammo.forceSoundPostReloadOnReload 1\n"},
        {"ReplenishingAmmoComp",
         "ObjectTemplate.ammo.onlyActiveWhileFiring 1\nObjectTemplate.ammo.replenishingType RTAmmo\n"
         "ObjectTemplate.ammo.abilityMaterial 7\nObjectTemplate.ammo.abilityCost 20\n"
         "ObjectTemplate.ammo.abilityStrength 2\nObjectTemplate.ammo.abilityRadius 5\n"
         "ObjectTemplate.ammo.abilityDrain 3\nObjectTemplate.ammo.magSize 1\n",
         "ObjectTemplate.ammo.magSize 1\nObjectTemplate.ammo.abilityDrain 3\nObjectTemplate.ammo.abilityRadius 5\n"
         "ObjectTemplate.ammo.abilityStrength 2\nObjectTemplate.ammo.abilityCost 20\n"
         "ObjectTemplate.ammo.abilityMaterial 7\nObjectTemplate.ammo.replenishingType RTAmmo\n"
         "ObjectTemplate.ammo.onlyActiveWhileFiring 1\n"},
        {"ActiveDefenseAmmoComp",
         "ObjectTemplate.ammo.protectionRadius 12.5\nObjectTemplate.ammo.detonateMaterial 4\n",
         "ObjectTemplate.ammo.detonateMaterial 4\nObjectTemplate.ammo.protectionRadius 12.5\n"},
        {"PulseMeterAmmoComp", "ObjectTemplate.pulse.fov 30\nObjectTemplate.pulse.viewDistance 50\n",
         "ObjectTemplate.pulse.viewDistance 50\nObjectTemplate.pulse.fov 30\n"},
        {"PulseMeterAmmoComp", "ObjectTemplate.pulse.revealTime 4\n", "ObjectTemplate.pulse.revealTime 4\n"},
    };
    for (const auto& c : cases) {
        gunWith(c.className);
        // An empty answer means that each command of the script was accepted; a refused one would
        // answer with an error text.
        EXPECT_EQ(withoutAddresses(run(c.script)), "") << c.className;
        EXPECT_EQ(componentLines("gun", c.className), c.lines) << c.className;
        // Deletes all templates and makes the gun again from its saved lines, so nothing fetched
        // from the template earlier may be used after this.
        expectRoundTrip("GenericFireArm", "gun");
    }
}

} // namespace

// The armor template component through its property commands: value
// conversions, the effect lists and the tables the first object builds from
// them, and the save with its round trip.

#include "TemplateComponentTestSupport.h"

#include "Game/Objects/GameLogicComp/ArmorTemplate.h"
#include "Scene/Object/IObjectTemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds console commands to a template with an armor component and checks what the component then
// holds, answers and saves. Commands fill plain settings and effect lists at once, while the
// effect tables and the limit on hit points wait for prepare(), which creates the first runtime
// component. The order of commands and prepare() therefore matters: what is set after the first
// preparation is not worked into the tables or limited again.
class ArmorTemplateTest : public componenttest::TemplateComponentsFixture {
protected:
    // Looks the component up at each call, so a test that reloads or replaces its template does
    // not go on using an old pointer. The tests check for null where the armor may be missing.
    game::ArmorTemplate* armor() { return component<game::ArmorTemplate>(); }

    // Runs the one-time preparation as the first object of the template does.
    void prepare()
    {
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_NE(armor(), nullptr);
        // Creating the runtime part is what triggers the preparation. The new component itself is
        // of no interest, so its reference is given back at once and only the changes in the
        // template remain.
        core::IRefCounted* runtime = armor()->createRuntimeComponent();
        ASSERT_NE(runtime, nullptr);
        runtime->release();
    }
};

TEST_F(ArmorTemplateTest, DefaultArmorWritesWaterLevelAndRepairAndReadsItBack)
{
    thingWith("Armor");
    // An untouched armor saves just these two lines; the other settings are left out while they
    // hold their defaults. Hit points show it below: they answer 10 although the save has no line
    // for them.
    EXPECT_EQ(componentLines("Armor"), "ObjectTemplate.armor.waterLevel -0.3\nObjectTemplate.armor.canBeRepaired 1\n");
    expectRoundTrip();
    ASSERT_NE(armor(), nullptr);
    EXPECT_FLOAT_EQ(armor()->getWaterLevel(), -0.3f);
    EXPECT_EQ(line("ObjectTemplate.armor.hitPoints"), "10");
}

TEST_F(ArmorTemplateTest, CommandsConvertFlagsAndTheWreckDepthSetsItsMaximum)
{
    thingWith("Armor");
    // The flags take numbers, and any value but zero has to count as set: 0.25 cut to an integer
    // would be 0 and read as off. The last command is in capitals to show that the case of a
    // command name does not matter.
    run("ObjectTemplate.armor.takeDamageFromOwnTeam 0.5\n"
        "ObjectTemplate.armor.disableInputOnDestroy 0.25\n"
        "ObjectTemplate.armor.wreckHitPoints 50\n"
        "OBJECTTEMPLATE.ARMOR.HITPOINTS 500");
    EXPECT_EQ(line("ObjectTemplate.armor.takeDamageFromOwnTeam"), "1");
    EXPECT_EQ(line("ObjectTemplate.armor.disableInputOnDestroy"), "1");
    EXPECT_EQ(line("ObjectTemplate.armor.wreckHitPoints"), "50");
    // The one command wreckHitPoints 50 fills the maximum as well; no separate command is given
    // for it.
    EXPECT_FLOAT_EQ(armor()->getMaxWreckHitPoints(), 50.0f);
    // Only a real zero clears the flags, seen both through the command's answer and through the
    // getter.
    run("ObjectTemplate.armor.takeDamageFromOwnTeam 0\nObjectTemplate.armor.disableInputOnDestroy 0");
    EXPECT_EQ(line("ObjectTemplate.armor.takeDamageFromOwnTeam"), "0");
    EXPECT_FALSE(armor()->getTakeDamageFromOwnTeam());
    EXPECT_EQ(line("ObjectTemplate.armor.disableInputOnDestroy"), "0");

    // The first object holds the hit points at the maximum, once.
    EXPECT_FLOAT_EQ(armor()->getHitPoints(), 500.0f);
    // No maxHitPoints command was given, so the default maximum holds: 500 is cut down to 10.
    prepare();
    EXPECT_EQ(line("ObjectTemplate.armor.hitPoints"), "10");
    // The preparation has already run, so the same 500 now passes through the second prepare()
    // unchanged.
    run("ObjectTemplate.armor.hitPoints 500");
    prepare();
    EXPECT_FLOAT_EQ(armor()->getHitPoints(), 500.0f);

    // The armor commands exist only for a template that has the component. With an Ability in its
    // place the same command is answered as unknown.
    thingWith("Ability");
    EXPECT_EQ(line("ObjectTemplate.armor.hitPoints 3"), "Unknown object or method!");
}

TEST_F(ArmorTemplateTest, EffectTablesKeepRealRecordsOverNoneAndLeaveUnknownNamesOut)
{
    thingWith("Armor");
    // Each create makes the new template the active one, so thing has to be made active again
    // before armor commands can reach it.
    run("ObjectTemplate.create SimpleObject smoke\nObjectTemplate.create SimpleObject fire\nObjectTemplate.active thing");
    ASSERT_NE(templates->findTemplate("smoke"), nullptr);
    ASSERT_NE(armor(), nullptr);
    // Raises the flag by hand, so that the check further down sees it being taken away and not
    // merely absent.
    templates->findTemplate("smoke")->updateFlags(world::TFPreCacheObject, 0);
    // Level 50 has the real effect before the none and level 40 has it after, to show that the
    // order does not matter. The level 10 line has one argument too few and the first wreck line
    // one too many; both are dropped whole.
    run("ObjectTemplate.armor.addArmorEffect 50 smoke 1/2/3 0/90/0\n"
        "ObjectTemplate.armor.addArmorEffect 50 none 0/0/0 0/0/0\n"
        "ObjectTemplate.armor.addArmorEffect 30 NONE 0/0/0 0/0/0\n"
        "ObjectTemplate.armor.addArmorEffect 40 none 0/0/0 0/0/0\n"
        "ObjectTemplate.armor.addArmorEffectSpectacular 40 fire 0/1/0 0/0/0\n"
        "ObjectTemplate.armor.addArmorEffect 20 nosuchthing 0/0/0 0/0/0\n"
        "ObjectTemplate.armor.addArmorEffect 10 smoke 0/0/0\n"
        "ObjectTemplate.armor.addWreckArmorEffect -50 smoke 0/0/0 0/0/0 extra\n"
        "ObjectTemplate.armor.addWreckArmorEffect -50 fire 0/0/1 0/0/0");
    EXPECT_FALSE(templates->findTemplate("smoke")->getFlags() & world::TFPreCacheObject)
        << "a listed effect template loses its pre-cache flag";
    // Six lines are kept: two for level 50, one for 30, two for 40 and one for 20. The list takes
    // names as they come, so NONE and nosuchthing are counted here and sorted out only when the
    // tables are built.
    ASSERT_EQ(armor()->getArmorEffects().size(), 6u) << "lines of another argument count add nothing";
    ASSERT_EQ(armor()->getWreckArmorEffects().size(), 1u);
    prepare();

    const game::ArmorEffectTable& table = armor()->getArmorEffectTable();
    // The levels are 50, 40 and 30. Level 20 had nothing but the unknown name, and level 10 never
    // got into the list.
    ASSERT_EQ(table.size(), 3u) << "the unknown name stays out";
    // The count is checked first because at() throws for a missing key, and the pointer second
    // because a level may be present with a null record.
    ASSERT_TRUE(table.count(50) && table.at(50));
    EXPECT_EQ(table.at(50)->normalEffects.size(), 1u);
    // The position 1/2/3 is stored in the order x, y, z, so z is 3.
    EXPECT_EQ(table.at(50)->normalPositions[0].z, 3.0f);
    ASSERT_TRUE(table.count(30));
    // Code that walks the table has to expect this null: the key says that the level was listed,
    // not that there is an effect to play.
    EXPECT_EQ(table.at(30), nullptr) << "a none alone enters its level without a record";
    ASSERT_TRUE(table.at(40)) << "a real effect after a none gets a record";
    EXPECT_EQ(table.at(40)->spectacularEffects.size(), 1u);
    // Spectacular and normal effects of one level share a record but have separate lists, so fire
    // must not show up here.
    EXPECT_TRUE(table.at(40)->normalEffects.empty());
    const game::ArmorEffectTable& wreck = armor()->getWreckEffectTable();
    // Wreck effects have a table of their own, keyed by hit points below zero.
    ASSERT_TRUE(wreck.count(-50) && wreck.at(-50));
    // The first entry is fire because the smoke line for the same level was dropped for its extra
    // argument.
    EXPECT_EQ(wreck.at(-50)->normalEffects[0], templates->findTemplate("fire"));

    // Effects added after the first object stay in the lists only.
    run("ObjectTemplate.active thing\nObjectTemplate.armor.addArmorEffect 5 fire 0/0/0 0/0/0");
    // A second runtime component does not build the tables again: the list grows from six to
    // seven, while level 5 stays out of the table.
    prepare();
    EXPECT_EQ(armor()->getArmorEffectTable().count(5), 0u);
    EXPECT_EQ(armor()->getArmorEffects().size(), 7u);
}

// A water level of 1 and a cleared repair flag are written too: left out,
// a reload would turn them back into their defaults.
TEST_F(ArmorTemplateTest, EverySettingSavesInItsPlaceAndReadsBackByteForByte)
{
    thingWith("Armor");
    // Every plain setting, each written back in its place.
    const std::string settings = "ObjectTemplate.armor.maxHitPoints 400\n"
                                 "ObjectTemplate.armor.hitPoints 300\n"
                                 "ObjectTemplate.armor.defaultMaterial 12\n"
                                 "ObjectTemplate.armor.hpLostWhileUpSideDown 2\n"
                                 "ObjectTemplate.armor.hpLostWhileInWater 3\n"
                                 "ObjectTemplate.armor.hpLostWhileInDeepWater 4\n"
                                 "ObjectTemplate.armor.hpLostWhileCriticalDamage 0.5\n"
                                 "ObjectTemplate.armor.waterDamageDelay 2\n"
                                 "ObjectTemplate.armor.deepWaterDamageDelay 0.5\n"
                                 "ObjectTemplate.armor.waterLevel 1\n"
                                 "ObjectTemplate.armor.deepWaterLevel 2.5\n"
                                 "ObjectTemplate.armor.parentDamageAlive 5\n"
                                 "ObjectTemplate.armor.parentDamageWreck 6\n"
                                 "ObjectTemplate.armor.takeDamageFromOwnTeam 0\n"
                                 "ObjectTemplate.armor.destroyOnParentDamageLevel 20\n"
                                 "ObjectTemplate.armor.destroyOnRootParentDamageLevel 30\n"
                                 "ObjectTemplate.armor.onlyDamageFromChildrenLevel 15\n"
                                 "ObjectTemplate.armor.explosionForce 7\n"
                                 "ObjectTemplate.armor.explosionForceMod 2\n"
                                 "ObjectTemplate.armor.explosionForceMax 50\n"
                                 "ObjectTemplate.armor.explosionDamage 80\n"
                                 "ObjectTemplate.armor.explosionRadius 12\n"
                                 "ObjectTemplate.armor.explosionMaterial 3\n"
                                 "ObjectTemplate.armor.wreckExplosionForce 9\n"
                                 "ObjectTemplate.armor.wreckExplosionForceMod 3\n"
                                 "ObjectTemplate.armor.wreckExplosionForceMax 60\n"
                                 "ObjectTemplate.armor.wreckExplosionDamage 40\n"
                                 "ObjectTemplate.armor.wreckExplosionRadius 6\n"
                                 "ObjectTemplate.armor.wreckExplosionMaterial 4\n"
                                 "ObjectTemplate.armor.wreckHitPoints 25\n"
                                 "ObjectTemplate.armor.timeToStayAsWreck -1\n"
                                 "ObjectTemplate.armor.timeToStayAfterDestroyed 4\n"
                                 "ObjectTemplate.armor.criticalDamage 35\n"
                                 "ObjectTemplate.armor.angleMod 0.25\n"
                                 "ObjectTemplate.armor.attackDamage 2\n"
                                 "ObjectTemplate.armor.speedMod 0.75\n"
                                 "ObjectTemplate.armor.wreckDelay 1.5\n"
                                 "ObjectTemplate.armor.canBeRepaired 0\n"
                                 "ObjectTemplate.armor.canBeRepairedWhenWreck 1\n"
                                 "ObjectTemplate.armor.alignLastEffectToHitDirection 1\n"
                                 "ObjectTemplate.armor.hideChildrenOnSpectacularDeath 1\n"
                                 "ObjectTemplate.armor.destroyOnSpectacularDeath 1\n"
                                 "ObjectTemplate.armor.canBeDestroyed 0\n"
                                 "ObjectTemplate.armor.showDamageAsDirt 50\n"
                                 "ObjectTemplate.armor.useMMOnDeath 0\n"
                                 "ObjectTemplate.armor.holdsSlBeacon 1\n"
                                 "ObjectTemplate.armor.dontUseWreck 1\n"
                                 "ObjectTemplate.armor.takesEmpDamage 1\n"
                                 "ObjectTemplate.armor.empLevelTime 4\n"
                                 "ObjectTemplate.armor.empDamageStepSize 100\n"
                                 "ObjectTemplate.armor.empDamageNumStep 5\n"
                                 "ObjectTemplate.armor.empDamageIgnoreRadius 1\n"
                                 "ObjectTemplate.armor.empDamageIgnoreRadiusModifier 0.5\n"
                                 "ObjectTemplate.armor.disableInputOnDestroy 1\n"
                                 "ObjectTemplate.armor.addNametagOnDestroy 1\n"
                                 "ObjectTemplate.armor.fullChildSync 1\n";
    // The settings stand in the order of the save, so the same string serves as input and as
    // expected output. The effects are entered in another order than they are saved in, which
    // shows that the save sorts them by kind. Their templates are not created in this test; the
    // lines are kept and written by name.
    run(settings + "ObjectTemplate.armor.addWreckArmorEffect -20 ember 0/0/0 0/0/0\n"
                   "ObjectTemplate.armor.addArmorEffectSpectacular 10 blast 0/1.5/0 0/0/90\n"
                   "ObjectTemplate.armor.addArmorEffect 60 smoke -1/0/2 0/0/0");
    // The effects are written by kind: spectacular, ordinary, wreck.
    EXPECT_EQ(componentLines("Armor"), settings + "ObjectTemplate.armor.addArmorEffectSpectacular 10 blast 0/1.5/0 0/0/90\n"
                                                  "ObjectTemplate.armor.addArmorEffect 60 smoke -1/0/2 0/0/0\n"
                                                  "ObjectTemplate.armor.addWreckArmorEffect -20 ember 0/0/0 0/0/0\n");
    // The reload has to give the same text again, so each line above must be readable by the
    // command that it names.
    expectRoundTrip();
    ASSERT_NE(armor(), nullptr);
    EXPECT_FLOAT_EQ(armor()->getSpeedMod(), 0.75f);
    EXPECT_FALSE(armor()->getUseMMOnDeath());
    // The blast comes first because wreck effects are kept in another list, so the ember line
    // entered before it does not count here.
    EXPECT_TRUE(armor()->getArmorEffects()[0].spectacular);
}

TEST_F(ArmorTemplateTest, AnEffectTemplateLosesItsPreCacheFlagOverItsWholeTree)
{
    thingWith("Armor");
    // The last template created is the active one, so both addTemplate lines go to burst: it holds
    // spark and also itself. A walk over the tree that did not remember where it had been would
    // never end.
    run("ObjectTemplate.create SimpleObject spark\n"
        "ObjectTemplate.create Bundle burst\nObjectTemplate.addTemplate spark\nObjectTemplate.addTemplate burst\n"
        "ObjectTemplate.active thing");
    for (const char* name : {"spark", "burst"}) {
        ASSERT_NE(templates->findTemplate(name), nullptr) << name;
        // Both templates get the flag first, so that losing it can be told from never having had
        // it.
        templates->findTemplate(name)->updateFlags(world::TFPreCacheObject, 0);
    }
    // The bundle that holds itself is visited once.
    run("ObjectTemplate.armor.addWreckArmorEffect -10 burst 0/0/0 0/0/0");
    // No prepare() is needed: the flag goes when the effect line is read.
    EXPECT_FALSE(templates->findTemplate("burst")->getFlags() & world::TFPreCacheObject);
    // The effect line names burst only; spark is reached as its child.
    EXPECT_FALSE(templates->findTemplate("spark")->getFlags() & world::TFPreCacheObject);
}

} // namespace

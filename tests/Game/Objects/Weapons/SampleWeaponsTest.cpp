// The sample mod's weapon and kit part scripts: they load without an error
// line, give the values they set, and their saves read back unchanged.

#include "WeaponTestSupport.h"

#include "Game/Objects/Game/KitPartTemplate.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"
#include "Game/Objects/Weapons/AmmoComponents.h"
#include "Game/Objects/Weapons/DeviationComponents.h"
#include "Game/Objects/Weapons/FireComponents.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Game/Objects/Weapons/GunSwayComponent.h"
#include "Game/Objects/Weapons/ProjectileCollisionComponents.h"
#include "Game/Objects/Weapons/ProjectileDetonationComponents.h"
#include "Game/Objects/Weapons/ProjectileGuidanceComponents.h"
#include "Game/Objects/Weapons/ProjectileImpactComponents.h"
#include "Game/Objects/Weapons/RecoilComponents.h"
#include "Game/Objects/Weapons/TargetComponents.h"
#include "Game/Objects/Weapons/WeaponAnimationComponents.h"
#include "Game/Objects/Weapons/WeaponSoundComponents.h"
#include "Game/Objects/Weapons/ZoomComponents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Feeds the sample scripts to the fixture's console and checks the templates that come out of
// them. A test reads a file as text, runs it, expects no output, and then looks up templates and
// their components by name to compare single values. The round trip through a save comes after
// those checks, because it starts from an empty template manager: a test that goes on to another
// template runs its script again first. The manager is shared by all steps of a test, so scripts
// that refer to each other are run together or in order.
std::string sampleScript(const std::string& relative)
{
    // Binary mode keeps the line ends as they are in the file. If the file can't be opened nothing
    // is copied and the result is an empty string, which most callers rule out before they run it.
    std::ifstream in(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Objects/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script without its network-module lines (the fixture has no network
// module; templates only keep the networkable information's name).
std::string withoutNetworkableInfoLines(const std::string& script)
{
    std::string kept;
    std::istringstream lines(script);
    // rfind with position 0 can only match at the start of the line, so this is a prefix test. A
    // line such as "ObjectTemplate.x NetworkableInfo.y" stays. getline drops the line end, so it
    // is put back, and a last line without one gains it.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("NetworkableInfo.", 0) != 0)
            kept += line + "\n";
    return kept;
}

// The kit scripts give their kits and parts ability components: the
// template component module is registered and initialised as the program
// does.
class SampleWeaponsTest : public weapontest::WeaponFixture {
protected:
    void SetUp() override
    {
        game::runTemplateComponentRegistrations();
        WeaponFixture::SetUp();
        // The module is registered once the base SetUp is done and taken out before the base
        // TearDown, so it is in the class registry only while the fixture is up.
        componentModule = new game::TemplateComponentModule();
        classes->registerServer(componentModule);
        componentModule->init();
    }
    void TearDown() override
    {
        // The templates go first, while the module behind their ability components is still
        // initialised and registered. After that SetUp is undone backwards: deinit, unregister,
        // and last the test's own reference.
        templates->deleteTemplates(false);
        componentModule->deinit();
        classes->unregisterServer(componentModule);
        componentModule->release();
        WeaponFixture::TearDown();
    }
    game::TemplateComponentModule* componentModule = nullptr;

    // Looks a component up in two steps: the family id picks the template's component for that
    // role, and the class id asks it for the concrete type. The second step matters because one
    // family has several classes: the thrown grenade has a DefaultCollisionComp and the sticky
    // grenade a StickyCollisionComp, both under kFamilyIdCollisionComp. A missing template or
    // component gives null, so callers assert the result before they use it.
    template <class T>
    T* component(const std::string& name, int familyId)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        world::ITemplateComponent* c = t ? t->getComponent(familyId) : nullptr;
        return c ? static_cast<T*>(c->castToClass(T::kClassId)) : nullptr;
    }
};

TEST_F(SampleWeaponsTest, RifleLoadsAndReadsBack)
{
    const std::string script = sampleScript("weapons/sample_rifle.con");
    // Running an empty text would print no error either, so a file that was not found has to fail
    // here.
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(withoutAddresses(run(script)), "");
    game::GenericFireArmTemplate* rifle = fireArm("sample_rifle");
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->getDelayToUseTicks(), 7);
    auto* fire = component<game::SingleFireComp>("sample_rifle", game::kFamilyIdFireComp);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getFireRates().size(), 3u);
    auto* ammo = component<game::DefaultAmmoComp>("sample_rifle", game::kFamilyIdAmmoComp);
    ASSERT_NE(ammo, nullptr);
    // Delays are compared in whole steps; at 30 steps a second 75 steps are 2.5 s.
    EXPECT_EQ(ammo->getReloadSteps(), 75);
    // Kept for last, as it starts from an empty manager: rifle, fire and ammo are not to be used
    // after it.
    expectRoundTrip("GenericFireArm", "sample_rifle");
}

TEST_F(SampleWeaponsTest, ARifleObjectCyclesItsThreeFireRatesAndHoldsSixMagazines)
{
    ASSERT_EQ(withoutAddresses(run(sampleScript("weapons/sample_rifle.con"))), "");
    world::IObject* object = fireArm("sample_rifle")->createObject();
    ASSERT_NE(object, nullptr);
    // The object is initialised before its extensions are asked for; they are the running side of
    // the components that the template only describes.
    object->initialize();
    auto* fire = static_cast<game::IFireComp*>(object->getExtension(game::kIdFireComp, game::kIdFireComp));
    auto* ammo = static_cast<game::IAmmoComp*>(object->getExtension(game::kIdAmmoComp, game::kIdAmmoComp));
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(ammo, nullptr);
    // The list starts with the rate before any switch, so three switches give four entries, and
    // the last one shows the wrap from 2 back to 0.
    std::vector<int> modes{fire->getFireRate()};
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(fire->nextFireRate());
        modes.push_back(fire->getFireRate());
    }
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(ammo->getMagazineCount(), 6);
    EXPECT_EQ(ammo->getMagazineRounds(0), 30);
    // The object goes before TearDown deletes the template it was made from.
    objects->deleteObject(object);
}

TEST_F(SampleWeaponsTest, RifleHoldsItsDeviationRecoilZoomSoundAnimationAndSway)
{
    EXPECT_EQ(withoutAddresses(run(sampleScript("weapons/sample_rifle.con"))), "");
    auto* deviation = component<game::SoldierDeviationComp>("sample_rifle", game::kFamilyIdDeviationComp);
    ASSERT_NE(deviation, nullptr);
    EXPECT_FLOAT_EQ(deviation->getSpeedDev()[1], 0.8f);
    EXPECT_FLOAT_EQ(deviation->m_devModLie, 0.5f);
    auto* recoil = component<game::SoldierBasedRecoilComp>("sample_rifle", game::kFamilyIdRecoilComp);
    ASSERT_NE(recoil, nullptr);
    EXPECT_TRUE(recoil->m_hasRecoilForce);
    EXPECT_EQ(recoil->getRecoilGraphFrameCount(), 6);
    auto* zoom = component<game::DefaultZoomComp>("sample_rifle", game::kFamilyIdZoomComp);
    ASSERT_NE(zoom, nullptr);
    // The floats are compared exactly: the number read from the script has to be the same float as
    // the literal.
    EXPECT_EQ(zoom->getZoomFactors(), (std::vector<float>{0.0f, 0.55f}));
    EXPECT_EQ(zoom->getZoomDelaySteps(), 6);
    auto* sound = component<game::DefaultSoundComp>("sample_rifle", game::kFamilyIdSoundComp);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->m_noisy);
    auto* animation = component<game::DefaultAnimationComp>("sample_rifle", game::kFamilyIdAnimationComp);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getShiftDelaySteps(), 7);
    auto* sway = component<game::DefaultGunSwayComp>("sample_rifle", game::kFamilyIdGunSwayComp);
    ASSERT_NE(sway, nullptr);
    EXPECT_FLOAT_EQ(sway->m_stabilityTime, 2.0f);
    // The save holds one block per component, in family order.
    const std::string saved = save("sample_rifle");
    // The position carries over from one search to the next, so a block counts only if it stands
    // after the one before it. This checks the order as well as the presence. Once a block is
    // missing the position is npos, and the searches after it fail too.
    std::size_t at = 0;
    for (const char* block : {"BeginComp:SingleFireComp", "BeginComp:DefaultAmmoComp", "BeginComp:SoldierBasedRecoilComp",
                              "BeginComp:SoldierDeviationComp", "BeginComp:DefaultSoundComp",
                              "BeginComp:DefaultAnimationComp", "BeginComp:DefaultZoomComp",
                              "BeginComp:DefaultGunSwayComp"}) {
        at = saved.find(block, at);
        EXPECT_NE(at, std::string::npos) << block;
    }
}

TEST_F(SampleWeaponsTest, GrenadeLoadsAndReadsBack)
{
    const std::string script = sampleScript("weapons/sample_grenade.con");
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(withoutAddresses(run(script)), "");
    // The thrown classes are asked for by type, so a grenade with an ordinary fire or animation
    // component in the same family would not do.
    auto* fire = component<game::ThrownFireComp>("sample_grenade", game::kFamilyIdFireComp);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getPullbackSteps(), 15);
    EXPECT_EQ(fire->getShowWeaponAfterReloadSteps(), 15);
    EXPECT_NE(component<game::ThrownAnimationComp>("sample_grenade", game::kFamilyIdAnimationComp), nullptr);
    expectRoundTrip("GenericFireArm", "sample_grenade");
}

TEST_F(SampleWeaponsTest, ProjectilesLoadWiredToTheirFireArmsAndReadBack)
{
    const std::string projectiles = sampleScript("weapons/sample_projectiles.con");
    ASSERT_FALSE(projectiles.empty());
    // The three scripts run as one text, so firearms and projectiles are in the manager together
    // when the links between them are checked.
    EXPECT_EQ(withoutAddresses(run(sampleScript("weapons/sample_rifle.con") + sampleScript("weapons/sample_grenade.con") +
                                   withoutNetworkableInfoLines(projectiles))),
              "");

    world::IObjectTemplate* bullet = templates->findTemplate("sample_rifle_bullet");
    ASSERT_NE(bullet, nullptr);
    // findTemplate gives the general interface; the projectile's own getters need the cast by
    // class id, and the assertion catches a template of another kind.
    auto* b = static_cast<game::GenericProjectileTemplate*>(bullet->castToClass(game::kClassIdGenericProjectileTemplate));
    ASSERT_NE(b, nullptr);
    // Compares the pointers, so the rifle must refer to this very template and not just to one of
    // the same name.
    EXPECT_EQ(fireArm("sample_rifle")->getProjectileTemplate(), bullet);
    EXPECT_EQ(bullet->getNetworkableInfo(), "sample_projectile_info") << "clients see the bullets fly";
    EXPECT_FALSE(b->getHasOnTimeEffect());
    EXPECT_FLOAT_EQ(b->getMinDamage(), 20.0f);
    EXPECT_NE(component<game::DefaultCollisionComp>("sample_rifle_bullet", game::kFamilyIdCollisionComp), nullptr);
    auto* penetrate = component<game::DefaultPenetrateComp>("sample_rifle_bullet", game::kFamilyIdPenetrateComp);
    ASSERT_NE(penetrate, nullptr);
    EXPECT_TRUE(penetrate->m_allowSolidPenetration);
    EXPECT_FALSE(penetrate->m_allowLiquidPenetration);

    world::IObjectTemplate* grenade = templates->findTemplate("sample_thrown_grenade");
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(fireArm("sample_grenade")->getProjectileTemplate(), grenade);
    EXPECT_EQ(grenade->getNetworkableInfo(), "sample_projectile_info");
    auto* g = static_cast<game::GenericProjectileTemplate*>(grenade->castToClass(game::kClassIdGenericProjectileTemplate));
    ASSERT_NE(g, nullptr);
    // The opposite of the bullet above, which has no effect at the end of its time.
    EXPECT_TRUE(g->getHasOnTimeEffect());
    EXPECT_EQ(g->getArmingDelayTicks(), 15);
    auto* detonation = component<game::DefaultDetonationComp>("sample_thrown_grenade", game::kFamilyIdDetonationComp);
    ASSERT_NE(detonation, nullptr);
    EXPECT_FLOAT_EQ(detonation->m_explosionRadius, 8.0f);
    auto* collision = component<game::DefaultCollisionComp>("sample_thrown_grenade", game::kFamilyIdCollisionComp);
    ASSERT_NE(collision, nullptr);
    EXPECT_TRUE(collision->m_bouncing);

    // Each firearm's save carries its projectile; both read back unchanged.
    EXPECT_NE(save("sample_rifle").find("GenericProjectile sample_rifle_bullet\n"), std::string::npos);
    // From here on each round trip clears what was loaded, so b, g and the component pointers are
    // finished with, and the scripts are run again before the next template is tried.
    expectRoundTrip("GenericProjectile", "sample_rifle_bullet");
    run(sampleScript("weapons/sample_grenade.con") + withoutNetworkableInfoLines(projectiles));
    expectRoundTrip("GenericProjectile", "sample_thrown_grenade");
    // The rifle's save activates its bullet by name: the bullet is made
    // first, as the projectile script does.
    run(sampleScript("weapons/sample_rifle.con") + withoutNetworkableInfoLines(projectiles));
    // The last argument is script text that runs ahead of the saved text when it is read back.
    // Without it the save would name a bullet that the emptied manager does not have.
    expectRoundTrip("GenericFireArm", "sample_rifle", "ObjectTemplate.create GenericProjectile sample_rifle_bullet\n");
}

TEST_F(SampleWeaponsTest, MineRocketAndStickyGrenadeLoadAndReadBack)
{
    const std::string projectiles = withoutNetworkableInfoLines(sampleScript("weapons/sample_projectiles.con"));
    // The output is checked once here; the same text is run again for each round trip below.
    EXPECT_EQ(withoutAddresses(run(projectiles)), "");
    auto* mine = component<game::DefaultDetonationComp>("sample_vehicle_mine", game::kFamilyIdDetonationComp);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->getTriggerType(), 2) << "vehicles only";
    EXPECT_FLOAT_EQ(mine->m_triggerRadius, 2.0f);
    auto* seek = component<game::SeekClosestTargetComp>("sample_heat_rocket", game::kFamilyIdSeekComp);
    ASSERT_NE(seek, nullptr);
    EXPECT_FLOAT_EQ(seek->m_distLoseLock, 400.0f);
    auto* follow = component<game::DefaultFollowComp>("sample_heat_rocket", game::kFamilyIdFollowComp);
    ASSERT_NE(follow, nullptr);
    EXPECT_FLOAT_EQ(follow->m_maxYaw, 2.0f);
    auto* sticky = component<game::StickyCollisionComp>("sample_sticky_grenade", game::kFamilyIdCollisionComp);
    ASSERT_NE(sticky, nullptr);
    EXPECT_NEAR(sticky->getMaxStickAngle(), 45.0f, 1e-3f);
    for (const char* name : {"sample_vehicle_mine", "sample_heat_rocket", "sample_sticky_grenade"}) {
        SCOPED_TRACE(name);
        // Reloads all the projectiles, as the round trip of the previous name has cleared the
        // manager.
        run(projectiles);
        expectRoundTrip("GenericProjectile", name);
    }
}

TEST_F(SampleWeaponsTest, KitPartLoadsAndReadsBack)
{
    const std::string script = sampleScript("kits/sample_kit_parts.con");
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(withoutAddresses(run(script)), "");
    world::IObjectTemplate* vest = templates->findTemplate("sample_vest");
    ASSERT_NE(vest, nullptr);
    auto* kitPart = static_cast<game::KitPartTemplate*>(vest->castToClass(game::kClassIdKitPartTemplate));
    ASSERT_NE(kitPart, nullptr);
    EXPECT_EQ(kitPart->getTemplateCount(), 1);
    // Searched as one string, because the position belongs to the child added just before it: a
    // line between the two could give it to something else.
    EXPECT_NE(save("sample_vest").find("ObjectTemplate.addTemplate sample_vest_plate\nObjectTemplate.setPosition 0/1.3/0.1\n"),
              std::string::npos);
    // The vest's save only names its plate, so the plate is created first for addTemplate to find.
    expectRoundTrip("KitPart", "sample_vest",
                    "ObjectTemplate.create SimpleObject sample_vest_plate\nObjectTemplate.saveInSeparateFile 1\n");
}

TEST_F(SampleWeaponsTest, SampleKitsOfBothTeamsLoadWithTheirItemsAndUnlock)
{
    std::string scripts;
    // The kit scripts stand before the weapon scripts, so a load without an error line also shows
    // that a kit can name items that are not created yet.
    for (const char* file : {"kits/sample_kit_parts.con", "kits/sample_kits.con", "weapons/sample_grenade.con",
                             "weapons/sample_projectiles.con", "weapons/sample_rifle.con",
                             "weapons/sample_sidearms.con", "weapons/sample_mine_layer.con",
                             "weapons/sample_special_weapons.con", "weapons/sample_repair_tool.con",
                             "weapons/sample_field_tool.con", "weapons/sample_revive_tool.con"})
        scripts += sampleScript(file);
    EXPECT_EQ(withoutAddresses(run(withoutNetworkableInfoLines(scripts))), "");
    // The mine layer sets down the vehicle mine.
    ASSERT_NE(fireArm("sample_mine_layer"), nullptr);
    // Two null pointers would be equal as well, so the next check makes sure that the mine exists.
    EXPECT_EQ(fireArm("sample_mine_layer")->getProjectileTemplate(), templates->findTemplate("sample_vehicle_mine"));
    EXPECT_NE(templates->findTemplate("sample_vehicle_mine"), nullptr);
    // Two teams with four kits each give eight names, from nw_assault_kit to sm_engineer_kit.
    for (const char* team : {"nw", "sm"}) {
        for (const char* kit : {"assault", "support", "medic", "engineer"}) {
            const std::string name = std::string(team) + "_" + kit + "_kit";
            SCOPED_TRACE(name);
            world::IObjectTemplate* t = templates->findTemplate(name);
            ASSERT_NE(t, nullptr);
            auto* k = static_cast<game::KitTemplate*>(t->castToClass(game::kClassIdKit));
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->getNetworkableInfo(), "sample_kit_info");
            std::vector<std::string> defaults;
            // The first argument selects the list: -1 gives the items a kit has by default, and 1,
            // further down, gives its unlock.
            for (world::IObjectTemplate* item : k->getUnlockItemTemplates(-1, 0, false))
                defaults.push_back(item->getName());
            // The assault kits also hide under camouflage; the medics heal
            // and revive; the engineers lay vehicle mines, repair, work on structures
            // and place charges.
            std::vector<std::string> expected{"sample_rifle", "sample_pistol", "sample_grenade"};
            // kit is a plain character pointer, so it is made a string first; comparing the
            // pointers would not compare the text.
            if (std::string(kit) == "assault")
                expected.push_back("sample_camouflage");
            if (std::string(kit) == "medic") {
                expected.push_back("sample_medic_tool");
                expected.push_back("sample_revive_tool");
            }
            if (std::string(kit) == "engineer") {
                expected.push_back("sample_mine_layer");
                expected.push_back("sample_repair_tool");
                expected.push_back("sample_field_tool");
                expected.push_back("sample_explosives");
            }
            // Whole lists are compared, so the order counts and an extra item fails too. The
            // support kit keeps just the three common items, while the engineer has seven.
            EXPECT_EQ(defaults, expected);
            const auto& unlocks = k->getUnlockItemTemplates(1, 0, false);
            // The size is asserted before the first element is read, since indexing an empty list
            // is undefined.
            ASSERT_EQ(unlocks.size(), 1u);
            EXPECT_EQ(unlocks[0]->getName(), "sample_carbine");
        }
    }
}

TEST_F(SampleWeaponsTest, SpecialWeaponsLoadAndReadBack)
{
    const std::string script = sampleScript("weapons/sample_special_weapons.con");
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(withoutAddresses(run(script)), "");
    auto* explosives = component<game::ExplosivesFireComp>("sample_explosives", game::kFamilyIdFireComp);
    ASSERT_NE(explosives, nullptr);
    // The charges hold their detonator by name and not by pointer.
    EXPECT_EQ(explosives->getDetonatorObject(), "sample_detonator");
    EXPECT_FLOAT_EQ(explosives->getTriggerChargesTime(), 0.3f);
    auto* medic = component<game::ReplenishingAmmoComp>("sample_medic_tool", game::kFamilyIdAmmoComp);
    ASSERT_NE(medic, nullptr);
    EXPECT_EQ(medic->getAbilityMaterial(), 0);
    EXPECT_EQ(medic->getReplenishingType(), 0);
    EXPECT_NE(component<game::CamouflageAmmoComp>("sample_camouflage", game::kFamilyIdAmmoComp), nullptr);
    auto* pulse = component<game::PulseMeterAmmoComp>("sample_pulse_meter", game::kFamilyIdAmmoComp);
    ASSERT_NE(pulse, nullptr);
    EXPECT_FLOAT_EQ(pulse->getFov(), -1.0f);
    EXPECT_FLOAT_EQ(pulse->getViewDistance(), 50.0f);
    // Each round trip starts from an empty manager: the file is read again
    // first, and the charges' detonator is there before them.
    for (const char* name :
         {"sample_detonator", "sample_explosives", "sample_medic_tool", "sample_camouflage", "sample_pulse_meter"}) {
        SCOPED_TRACE(name);
        run(script);
        // The same opening text is passed for all five names, so the loop needs no special case
        // for the charges.
        expectRoundTrip("GenericFireArm", name,
                        "ObjectTemplate.create GenericFireArm sample_detonator\nObjectTemplate.saveInSeparateFile 1\n");
    }
}

TEST_F(SampleWeaponsTest, LockOnLauncherLoadsAndReadsBack)
{
    const std::string script = sampleScript("weapons/sample_launcher.con");
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(withoutAddresses(run(script)), "");
    auto* target = component<game::MultiFireArmTargetComp>("sample_launcher", game::kFamilyIdTargetComp);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getTargetSystem(), 1);
    // 15 steps are half a second at 30 steps a second.
    EXPECT_EQ(target->getLockDelaySteps(), 15);
    EXPECT_FLOAT_EQ(target->m_lockAngle, 15.0f);
    // Equality alone would also hold for two nulls; the assertion on seek below settles that the
    // missile exists, because component() gives null without a template.
    EXPECT_EQ(fireArm("sample_launcher")->getProjectileTemplate(), templates->findTemplate("sample_launcher_missile"));
    auto* seek = component<game::SeekClosestTargetComp>("sample_launcher_missile", game::kFamilyIdSeekComp);
    ASSERT_NE(seek, nullptr);
    EXPECT_FLOAT_EQ(seek->m_maxDistLock, 600.0f);
    // The missile's round trip comes after the last use of target and seek, as it clears the
    // templates they belong to.
    expectRoundTrip("GenericProjectile", "sample_launcher_missile");
    // The launcher's save activates its missile by name: made first.
    run(script);
    expectRoundTrip("GenericFireArm", "sample_launcher", "ObjectTemplate.create GenericProjectile sample_launcher_missile\n");
}

} // namespace

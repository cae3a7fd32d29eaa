// The plug-in values taken from the first world object: the Unit plug-in's
// strengths from the object's weapons, the ControlInfo plug-in's look limits
// and transforms, and the Physical plug-in's armor values.

#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/AIInterface/AITemplatePlugInFills.h"
#include "Core/Vars.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "WorldTestObjects.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Calls the three fill functions on small hand-made world objects and compares the plug-in fields
// afterwards. Most checks turn on which source wins, a script or the object, and on whether a
// plug-in is filled once or again at each call, which filledFromObject records. The Unit fill gets
// its weapon values through weaponInformation, a callback that reads a global table, so that table
// must be set before the fill runs. The ControlInfo and Physical tests need no table and build
// their sources from templates, tweak variables and an armour extension. Settings that live
// outside a test, such as the tweak variable and the game flag source, are put back before it
// ends.
constexpr float kPi = 3.14159265f;

// A vehicle as the Unit fill sees it: a world object with a player-control
// interface and its weapons.
class FillVehicle final : public world::IPlayerControlObject {
public:
    // Constant counts, because the vehicle is a local variable of the test and must not be deleted
    // by a release.
    int addRef() override { return 1; }
    int release() override { return 1; }
    int getRefCount() override { return 1; }
    void* queryInterface(int id) override
    {
        // Answers as a plain object in any case, but as a player-control object just while
        // controllable is true. That lets one instance play both the vehicle and the object the
        // fill has to refuse.
        if (id == world::kIdObject)
            return this;
        return id == world::kIdPlayerControlObject && controllable ? static_cast<world::IPlayerControlObject*>(this)
                                                                   : nullptr;
    }
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return 1; }
    world::IObject* getWeapon(int) override { return nullptr; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    const std::vector<world::IObject*>& getPositionObjects() override { return weapons; }
    const std::vector<world::IObject*>& getAllWeapons() override { return weapons; }

    bool controllable = true;
    // Plain pointers without ownership; the test releases the weapons itself. It can be emptied
    // between fills to see whether they are read again.
    std::vector<world::IObject*> weapons;
};

// Kept at file level because weaponInformation is passed as a bare function and has no other way
// to reach its data.
std::map<world::IObject*, ai::WeaponStrengths> g_weaponInformation;

bool weaponInformation(world::IObject* weapon, ai::WeaponStrengths& out)
{
    // A weapon without an entry gives false and leaves out as it was; the weapon called bare in
    // the test takes this path.
    auto it = g_weaponInformation.find(weapon);
    if (it == g_weaponInformation.end())
        return false;
    out = it->second;
    return true;
}

class FillArmor final : public core::RefCounted<world::IArmorComponent> {
public:
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    // The two hit point values differ so that the test can tell which one became the armour value:
    // 400 normally, 60 for an obstacle.
    float getMaxHitPoints() override { return 400.0f; }
    float getWreckHitPoints() override { return 60.0f; }
};

world::IObject* fillObject(world::IObjectTemplate* objectTemplate)
{
    // The caller owns the new reference and has to release it.
    return new worldtest::CountingObject(objectTemplate);
}

TEST(AITemplateFills, TheUnitFillReplacesScriptBattleStrengthsAndKeepsStrategicOnes)
{
    auto* rifleTemplate = new worldtest::TestTemplate("rifle");
    world::IObject* rifle = fillObject(rifleTemplate);
    world::IObject* pistol = fillObject(rifleTemplate);
    world::IObject* tool = fillObject(rifleTemplate);
    world::IObject* bare = fillObject(rifleTemplate);
    // Each battle strength becomes the highest among the counted weapons. For light armour the
    // rifle has 0.1 and the pistol 0.3, so 0.3 is expected and not the sum 0.4.
    ai::WeaponStrengths r;
    r.strategicStrength = 3;
    r.battleStrength[ai::CSTInfantry] = 0.6f;
    r.battleStrength[ai::CSTLightArmour] = 0.1f;
    ai::WeaponStrengths p;
    // With -1 added, the strategic sum would be 2; the test expects 3, from the rifle alone.
    p.strategicStrength = -1; // counted for strengths, not for the sum
    p.battleStrength[ai::CSTLightArmour] = 0.3f;
    // The large value 9 would be plain to see if the weapon were counted; the missiles strength
    // must stay 0.
    ai::WeaponStrengths t; // strength 0: skipped
    t.battleStrength[ai::CSTMissiles] = 9.0f;
    g_weaponInformation = {{rifle, r}, {pistol, p}, {tool, t}};

    ai::UnitPlugIn unit("u");
    // Set for a target type that none of the weapons covers, so a 0 afterwards shows that the
    // script's value was cleared first.
    unit.setBattleStrength(ai::CSTTitan, 5.0f);
    unit.setStrategicStrength(1, 4);
    FillVehicle vehicle;
    vehicle.weapons = {rifle, pistol, tool, bare};
    ai::fillUnitFromObject(unit, &vehicle, &weaponInformation);
    EXPECT_TRUE(unit.filledFromObject);
    EXPECT_EQ(unit.strategicStrengthSum, 3);
    EXPECT_EQ(unit.battleStrength[ai::CSTInfantry], 0.6f);
    EXPECT_EQ(unit.battleStrength[ai::CSTLightArmour], 0.3f);
    EXPECT_EQ(unit.battleStrength[ai::CSTTitan], 0.0f) << "the script's value is gone";
    EXPECT_EQ(unit.battleStrength[ai::CSTMissiles], 0.0f);
    EXPECT_EQ(unit.strategicStrength[1], 4) << "the script's value stays";
    // Once per plug-in.
    vehicle.weapons = {};
    ai::fillUnitFromObject(unit, &vehicle, &weaponInformation);
    EXPECT_EQ(unit.strategicStrengthSum, 3);

    // Without a player-control interface, or while a level loads, the
    // strengths still start again but the plug-in is not filled.
    ai::UnitPlugIn other("o");
    other.setBattleStrength(0, 2.0f);
    vehicle.controllable = false;
    ai::fillUnitFromObject(other, &vehicle, &weaponInformation);
    EXPECT_FALSE(other.filledFromObject);
    EXPECT_EQ(other.battleStrength[0], 0.0f);
    EXPECT_EQ(other.strategicStrengthSum, 0);
    vehicle.controllable = true;
    // Static so that the lambda can read it without a capture.
    static bool loading = true;
    ai::setAIGameFlagSource([] { return loading; });
    ai::fillUnitFromObject(other, &vehicle, &weaponInformation);
    EXPECT_FALSE(other.filledFromObject);
    // The source is global, so leaving it set would make later tests believe a level is still
    // loading.
    ai::setAIGameFlagSource(nullptr);

    for (world::IObject* o : {rifle, pistol, tool, bare})
        o->release();
    rifleTemplate->release();
}

TEST(AITemplateFills, ControlInfoLimitsComeFromTheSoldierTheTweaksOrTheFirstPart)
{
    auto* soldierTemplate = new worldtest::TestTemplate("soldier", world::kClassIdSoldierTemplate);
    auto* vehicleTemplate = new worldtest::TestTemplate("vehicle");
    auto* turretTemplate = new world::RotationalBundleTemplate();
    // Every x and y limit differs from the soldier's and the tweak variables' values, so each
    // check below can show where a limit came from.
    turretTemplate->m_minRotation = math::Vec3(-1.0f, -0.2f, 0.0f);
    turretTemplate->m_maxRotation = math::Vec3(1.0f, 0.5f, 0.0f);
    world::IObject* soldier = fillObject(soldierTemplate);
    world::IObject* vehicle = fillObject(vehicleTemplate);
    world::IObject* turret = fillObject(turretTemplate);

    // A soldier, whatever a script set; again at every call.
    ai::ControlInfoPlugIn c("c");
    // Proves that a soldier overrides a script, unlike a rotating part: -10 degrees is replaced by
    // -180.
    c.setCameraRelativeMinRotationDeg(math::Vec3(-10.0f, -10.0f, 0.0f));
    ai::fillControlInfoFromObject(c, soldier, {});
    EXPECT_FLOAT_EQ(c.cameraRelativeMinRotation.x, -kPi);
    // 85 degrees, about 1.48 radians; the plug-in holds radians although the script setter takes
    // degrees.
    EXPECT_FLOAT_EQ(c.cameraRelativeMaxRotation.y, 85.0f * kPi / 180.0f);
    EXPECT_FALSE(c.filledFromObject);

    // No rotating part: the look angles of the tweak variables.
    *core::Vars::getFloat("soldier-lookLeftAngle", -40.0f) = -30.0f;
    // The left limit follows the changed variable, -30 degrees. The right one is not touched by
    // the test and is expected at 40.
    ai::fillControlInfoFromObject(c, vehicle, {});
    EXPECT_FLOAT_EQ(c.cameraRelativeMinRotation.x, -30.0f * kPi / 180.0f);
    EXPECT_FLOAT_EQ(c.cameraRelativeMaxRotation.x, 40.0f * kPi / 180.0f);
    EXPECT_FALSE(c.filledFromObject);
    *core::Vars::getFloat("soldier-lookLeftAngle", -40.0f) = -40.0f;

    // The first part: its template's limits unless a script set them, and
    // the transforms between the object and the part, once.
    math::Mat4 at;
    // Just the turret is moved, so the translation found in the look transforms must come from its
    // offset to the vehicle.
    at.setTranslation(math::Vec3(0.0f, 2.0f, 1.0f));
    turret->setAbsoluteTransformation(at);
    ai::ControlInfoPlugIn d("d");
    ai::fillControlInfoFromObject(d, vehicle, {turret});
    EXPECT_TRUE(d.filledFromObject);
    EXPECT_FLOAT_EQ(d.cameraRelativeMinRotation.y, -0.2f);
    EXPECT_FLOAT_EQ(d.cameraRelativeMaxRotation.x, 1.0f);
    EXPECT_FLOAT_EQ(d.lookTransformB.getTranslation().y, 2.0f);
    EXPECT_FLOAT_EQ(d.lookTransformA.getTranslation().z, 1.0f);
    ai::ControlInfoPlugIn e("e");
    // 90 degrees is half of pi, about 1.57, and so cannot be mistaken for the turret template's
    // limit of 1.0.
    e.setCameraRelativeMaxRotationDeg(math::Vec3(90.0f, 0.0f, 0.0f));
    ai::fillControlInfoFromObject(e, vehicle, {turret});
    EXPECT_FLOAT_EQ(e.cameraRelativeMaxRotation.x, kPi / 2) << "a script's limits stay";

    for (world::IObject* o : {soldier, vehicle, turret})
        o->release();
    soldierTemplate->release();
    vehicleTemplate->release();
    turretTemplate->release();
}

TEST(AITemplateFills, ThePhysicalFillTakesTheFirstArmorUpTheParentChain)
{
    auto* objectTemplate = new worldtest::TestTemplate("tank");
    world::IObject* hull = fillObject(objectTemplate);
    world::IObject* turret = fillObject(objectTemplate);
    // The armour is on the hull while the fill starts at the turret, so it has to be found through
    // the parent.
    hull->addChild(turret);
    auto* armor = new FillArmor();
    hull->setExtension(world::kExtArmor, armor);
    // Drops the creator's reference; from here on the hull keeps the armour alive.
    armor->release();

    ai::AITemplate tank("tank");
    ai::PhysicalPlugIn fromChild("p");
    ai::fillPhysicalFromObject(fromChild, turret, tank);
    EXPECT_EQ(fromChild.armorValue, 400.0f);
    EXPECT_TRUE(fromChild.filledFromObject);
    world::IObject* loose = fillObject(objectTemplate);
    // This object has no armour, so a second fill would change the value to 1000000. Staying at
    // 400 shows the plug-in is filled once.
    ai::fillPhysicalFromObject(fromChild, loose, tank);
    EXPECT_EQ(fromChild.armorValue, 400.0f) << "once";

    ai::AITemplate obstacle("obstacle");
    // The type on the AI template, not the object, selects the wreck hit points: the same hull
    // gives 400 for the tank and 60 here.
    obstacle.addType(ai::ITObstacle);
    ai::PhysicalPlugIn wreck("w");
    ai::fillPhysicalFromObject(wreck, hull, obstacle);
    EXPECT_EQ(wreck.armorValue, 60.0f);

    ai::PhysicalPlugIn bare("b");
    ai::fillPhysicalFromObject(bare, loose, tank);
    // What an object gets when neither it nor a parent has armour.
    EXPECT_EQ(bare.armorValue, 1000000.0f);
    EXPECT_EQ(bare.physicalMass, 0.0f);
    EXPECT_EQ(bare.physicalValue3, 0.0f);
    EXPECT_FALSE(bare.templateFlag);

    loose->release();
    hull->release();
    objectTemplate->release();
}

} // namespace

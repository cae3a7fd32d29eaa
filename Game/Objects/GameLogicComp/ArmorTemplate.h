/*
 * Declares the settings store that script calls fill and the types its armor effects pass through.
 * Setters only store; none checks a range. An effect starts as an entry holding a name, kept in
 * script order for saving, and prepare() turns it into a counted template pointer in the record of
 * its level. The tables are thus empty until prepare() has run, and setter or add calls made later
 * are neither limited nor built in. The initial member values double as the defaults that saving
 * compares against.
 */
#pragma once
// The armor template component: the hit points, wreck depth, periodic
// damage, explosions, repair and EMP settings of the objects of a template,
// the armor effects a content script lists by hit-point level, and the
// effect tables built from those lists once, when the first object of the
// template is made. Each object reads its settings from here for as long as
// it lives.

#include "Core/Math/Vector.h"
#include "Game/Objects/GameLogicComp/GameLogicComponentIds.h"
#include "Game/Objects/GameLogicComp/GameLogicTemplateComponent.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

// The effects of one hit-point level: normal and spectacular effect
// templates with their positions and rotations (the three lists of a kind
// have the same length). The record holds a reference on each template.
struct ArmorEffectRecord {
    // Must be spelled out: the deleted copy constructor suppresses the implicit one, and the table
    // build makes empty records.
    ArmorEffectRecord() = default;
    // A copy would hold the same pointers without references of its own, and both destructors
    // would then release them. This also rules out moving, so the table holds its records through
    // unique_ptr.
    ArmorEffectRecord(const ArmorEffectRecord&) = delete;
    ArmorEffectRecord& operator=(const ArmorEffectRecord&) = delete;
    ~ArmorEffectRecord();

    // Takes a reference and fills the three lists of the chosen kind together. Code that pushes to
    // the public lists directly must do both, or the destructor releases a reference nobody took.
    void add(world::IObjectTemplate* effect, const math::Vec3& position, const math::Vec3& rotation,
             bool spectacular);

    // Index i of the three normal lists describes one effect, in the order the script listed them;
    // a template may occur more than once.
    std::vector<world::IObjectTemplate*> normalEffects;
    std::vector<math::Vec3> normalPositions;
    std::vector<math::Vec3> normalRotations;
    // Stays empty, as do its two companions, in the records of the wreck table.
    std::vector<world::IObjectTemplate*> spectacularEffects;
    std::vector<math::Vec3> spectacularPositions;
    std::vector<math::Vec3> spectacularRotations;
};

// Hit-point level (a percentage, 100 down to -100) to its effects; a level
// entered only by a "none" effect has no record.
using ArmorEffectTable = std::map<int, std::unique_ptr<ArmorEffectRecord>>;

// One listed armor effect as the script gave it.
struct ArmorEffectEntry {
    // Kept as written, "none" included; it is matched to a template only when the tables are
    // built.
    std::string name;
    // Set only by addArmorEffectSpectacular(); wreck entries are stored with false.
    bool spectacular = false;
    math::Vec3 position;
    math::Vec3 rotation;
    // Becomes the table key. It is not held to the percentage range when listed.
    int level = 0;
};

// A sphere given by centre and radius. addEffectSphere() fills it from a brace list, so the order
// of the two members must stay.
struct ArmorEffectSphere {
    math::Vec3 centre;
    float radius = 0.0f;
};

// The overrides are private, so preparation, making the runtime object and saving are reached
// through the base class. Before preparation the setters may be called in any order, since none
// looks at another's value.
class ArmorTemplate final : public GameLogicTemplateComponent {
public:
    static constexpr int kClassId = kClassIdArmorTemplate;
    static constexpr int kFamilyId = kFamilyIdArmor;

    ArmorTemplate();

    // Also sets the maximum wreck hit points.
    void setWreckHitPoints(float value)
    {
        m_wreckHitPoints = value;
        m_maxWreckHitPoints = value;
    }
    float getWreckHitPoints() const { return m_wreckHitPoints; }
    // Has no setter of its own: it follows setWreckHitPoints() and starts at 10.
    float getMaxWreckHitPoints() const { return m_maxWreckHitPoints; }
    // Leaves the maximum alone, unlike setWreckHitPoints(). A value above the maximum can be read
    // back until prepare() limits it.
    void setHitPoints(float value) { m_hitPoints = value; }
    float getHitPoints() const { return m_hitPoints; }
    // Does not limit hit points already set; that waits for prepare(), so a call after it can
    // leave the hit points above the maximum.
    void setMaxHitPoints(float value) { m_maxHitPoints = value; }
    float getMaxHitPoints() const { return m_maxHitPoints; }
    void setAttackDamage(float value) { m_attackDamage = value; }
    float getAttackDamage() const { return m_attackDamage; }
    void setAngleMod(float value) { m_angleMod = value; }
    float getAngleMod() const { return m_angleMod; }
    void setParentDamageWreck(float value) { m_parentDamageWreck = value; }
    float getParentDamageWreck() const { return m_parentDamageWreck; }
    void setParentDamageAlive(float value) { m_parentDamageAlive = value; }
    float getParentDamageAlive() const { return m_parentDamageAlive; }
    void setDestroyOnParentDamageLevel(float value) { m_destroyOnParentDamageLevel = value; }
    float getDestroyOnParentDamageLevel() const { return m_destroyOnParentDamageLevel; }
    void setTakeDamageFromOwnTeam(bool value) { m_takeDamageFromOwnTeam = value; }
    bool getTakeDamageFromOwnTeam() const { return m_takeDamageFromOwnTeam; }
    // The console form of the flag: any value but 0 sets it; 1 or 0.
    void setTakeDamageFromOwnTeamValue(float value) { m_takeDamageFromOwnTeam = value != 0.0f; }
    // The amount given to the setter is not kept: 0.5 reads back as 1.
    float getTakeDamageFromOwnTeamValue() const { return m_takeDamageFromOwnTeam ? 1.0f : 0.0f; }
    void setDestroyOnRootParentDamageLevel(float value) { m_destroyOnRootParentDamageLevel = value; }
    float getDestroyOnRootParentDamageLevel() const { return m_destroyOnRootParentDamageLevel; }
    void setOnlyDamageFromChildrenLevel(float value) { m_onlyDamageFromChildrenLevel = value; }
    float getOnlyDamageFromChildrenLevel() const { return m_onlyDamageFromChildrenLevel; }
    void setSpeedMod(float value) { m_speedMod = value; }
    float getSpeedMod() const { return m_speedMod; }
    void setExplosionRadius(float value) { m_explosionRadius = value; }
    float getExplosionRadius() const { return m_explosionRadius; }
    void setExplosionDamage(float value) { m_explosionDamage = value; }
    float getExplosionDamage() const { return m_explosionDamage; }
    void setExplosionMaterial(int value) { m_explosionMaterial = value; }
    int getExplosionMaterial() const { return m_explosionMaterial; }
    void setExplosionForce(float value) { m_explosionForce = value; }
    float getExplosionForce() const { return m_explosionForce; }
    void setExplosionForceMax(float value) { m_explosionForceMax = value; }
    float getExplosionForceMax() const { return m_explosionForceMax; }
    void setExplosionForceMod(float value) { m_explosionForceMod = value; }
    float getExplosionForceMod() const { return m_explosionForceMod; }
    void setWreckExplosionRadius(float value) { m_wreckExplosionRadius = value; }
    float getWreckExplosionRadius() const { return m_wreckExplosionRadius; }
    void setWreckExplosionDamage(float value) { m_wreckExplosionDamage = value; }
    float getWreckExplosionDamage() const { return m_wreckExplosionDamage; }
    void setWreckExplosionMaterial(int value) { m_wreckExplosionMaterial = value; }
    int getWreckExplosionMaterial() const { return m_wreckExplosionMaterial; }
    void setWreckExplosionForce(float value) { m_wreckExplosionForce = value; }
    float getWreckExplosionForce() const { return m_wreckExplosionForce; }
    void setWreckExplosionForceMax(float value) { m_wreckExplosionForceMax = value; }
    float getWreckExplosionForceMax() const { return m_wreckExplosionForceMax; }
    void setWreckExplosionForceMod(float value) { m_wreckExplosionForceMod = value; }
    float getWreckExplosionForceMod() const { return m_wreckExplosionForceMod; }
    void setHpLostWhileCriticalDamage(float value) { m_hpLostWhileCriticalDamage = value; }
    float getHpLostWhileCriticalDamage() const { return m_hpLostWhileCriticalDamage; }
    void setHpLostWhileUpSideDown(float value) { m_hpLostWhileUpSideDown = value; }
    float getHpLostWhileUpSideDown() const { return m_hpLostWhileUpSideDown; }
    void setHpLostWhileInWater(float value) { m_hpLostWhileInWater = value; }
    float getHpLostWhileInWater() const { return m_hpLostWhileInWater; }
    void setHpLostWhileInDeepWater(float value) { m_hpLostWhileInDeepWater = value; }
    float getHpLostWhileInDeepWater() const { return m_hpLostWhileInDeepWater; }
    void setWaterDamageDelay(float value) { m_waterDamageDelay = value; }
    float getWaterDamageDelay() const { return m_waterDamageDelay; }
    void setDeepWaterDamageDelay(float value) { m_deepWaterDamageDelay = value; }
    float getDeepWaterDamageDelay() const { return m_deepWaterDamageDelay; }
    void setWaterLevel(float value) { m_waterLevel = value; }
    float getWaterLevel() const { return m_waterLevel; }
    void setDeepWaterLevel(float value) { m_deepWaterLevel = value; }
    float getDeepWaterLevel() const { return m_deepWaterLevel; }
    void setCanBeRepaired(bool value) { m_canBeRepaired = value; }
    bool getCanBeRepaired() const { return m_canBeRepaired; }
    void setCanBeRepairedWhenWreck(bool value) { m_canBeRepairedWhenWreck = value; }
    bool getCanBeRepairedWhenWreck() const { return m_canBeRepairedWhenWreck; }
    void setCriticalDamage(float value) { m_criticalDamage = value; }
    float getCriticalDamage() const { return m_criticalDamage; }
    void setTimeToStayAsWreck(float value) { m_timeToStayAsWreck = value; }
    float getTimeToStayAsWreck() const { return m_timeToStayAsWreck; }
    void setTimeToStayAfterDestroyed(float value) { m_timeToStayAfterDestroyed = value; }
    float getTimeToStayAfterDestroyed() const { return m_timeToStayAfterDestroyed; }
    void setAlignLastEffectToHitDirection(bool value) { m_alignLastEffectToHitDirection = value; }
    bool getAlignLastEffectToHitDirection() const { return m_alignLastEffectToHitDirection; }

    // Append an entry whether or not a template of the name exists; one that
    // does loses its pre-cache flag over its whole tree.
    void addArmorEffect(int level, const std::string& name, const math::Vec3& position, const math::Vec3& rotation);
    // Shares the armor list with addArmorEffect(), so saving keeps the script's order over both
    // kinds.
    void addArmorEffectSpectacular(int level, const std::string& name, const math::Vec3& position,
                                   const math::Vec3& rotation);
    // Fills the separate wreck list, whose effects are built as normal ones.
    void addWreckArmorEffect(int level, const std::string& name, const math::Vec3& position,
                             const math::Vec3& rotation);

    void setDefaultMaterial(int value) { m_defaultMaterial = value; }
    int getDefaultMaterial() const { return m_defaultMaterial; }
    void setWreckDelay(float value) { m_wreckDelay = value; }
    float getWreckDelay() const { return m_wreckDelay; }
    void setHideChildrenOnSpectacularDeath(bool value) { m_hideChildrenOnSpectacularDeath = value; }
    bool getHideChildrenOnSpectacularDeath() const { return m_hideChildrenOnSpectacularDeath; }
    void setDestroyOnSpectacularDeath(bool value) { m_destroyOnSpectacularDeath = value; }
    bool getDestroyOnSpectacularDeath() const { return m_destroyOnSpectacularDeath; }
    void setCanBeDestroyed(bool value) { m_canBeDestroyed = value; }
    bool getCanBeDestroyed() const { return m_canBeDestroyed; }
    void setShowDamageAsDirt(float value) { m_showDamageAsDirt = value; }
    float getShowDamageAsDirt() const { return m_showDamageAsDirt; }
    void setUseMMOnDeath(bool value) { m_useMMOnDeath = value; }
    bool getUseMMOnDeath() const { return m_useMMOnDeath; }
    void setHoldsSlBeacon(bool value) { m_holdsSlBeacon = value; }
    bool getHoldsSlBeacon() const { return m_holdsSlBeacon; }
    void setDontUseWreck(bool value) { m_dontUseWreck = value; }
    bool getDontUseWreck() const { return m_dontUseWreck; }
    void setTakesEmpDamage(bool value) { m_takesEmpDamage = value; }
    bool getTakesEmpDamage() const { return m_takesEmpDamage; }
    void setEmpLevelTime(float value) { m_empLevelTime = value; }
    float getEmpLevelTime() const { return m_empLevelTime; }
    void setEmpDamageStepSize(float value) { m_empDamageStepSize = value; }
    float getEmpDamageStepSize() const { return m_empDamageStepSize; }
    void setEmpDamageNumStep(int value) { m_empDamageNumStep = value; }
    int getEmpDamageNumStep() const { return m_empDamageNumStep; }
    void setEmpDamageIgnoreRadius(bool value) { m_empDamageIgnoreRadius = value; }
    bool getEmpDamageIgnoreRadius() const { return m_empDamageIgnoreRadius; }
    void setEmpDamageIgnoreRadiusModifier(float value) { m_empDamageIgnoreRadiusModifier = value; }
    float getEmpDamageIgnoreRadiusModifier() const { return m_empDamageIgnoreRadiusModifier; }
    // Passed as a float: any value but 0 sets it; 1 or 0.
    void setDisableInputOnDestroy(float value) { m_disableInputOnDestroy = value != 0.0f; }
    float getDisableInputOnDestroy() const { return m_disableInputOnDestroy ? 1.0f : 0.0f; }
    void setAddNametagOnDestroy(bool value) { m_addNametagOnDestroy = value; }
    bool getAddNametagOnDestroy() const { return m_addNametagOnDestroy; }
    void setFullChildSync(bool value) { m_fullChildSync = value; }
    bool getFullChildSync() const { return m_fullChildSync; }
    // Damage slows the vehicle: its walking parts scale their input down by
    // the damage state. No script line sets it; off unless code turns it on.
    void setSlowsWhenDamaged(bool value) { m_slowsWhenDamaged = value; }
    bool getSlowsWhenDamaged() const { return m_slowsWhenDamaged; }

    // Spheres are appended without a check, so giving the same one twice keeps both. Growth can
    // move the storage: references to elements got through getEffectSpheres() may not outlast the
    // next call.
    void addEffectSphere(const math::Vec3& centre, float radius) { m_effectSpheres.push_back({centre, radius}); }
    const std::vector<ArmorEffectSphere>& getEffectSpheres() const { return m_effectSpheres; }
    // The entries as listed, unresolved names among them; the tables hold only effects whose
    // template was found.
    const std::vector<ArmorEffectEntry>& getArmorEffects() const { return m_armorEffects; }
    const std::vector<ArmorEffectEntry>& getWreckArmorEffects() const { return m_wreckArmorEffects; }
    // Filled by the preparation.
    const ArmorEffectTable& getArmorEffectTable() const { return m_armorEffectTable; }
    // A level may map to a null record, which a reader must test for.
    const ArmorEffectTable& getWreckEffectTable() const { return m_wreckEffectTable; }

private:
    // Clamps the hit points, builds the effect tables and pre-caches their
    // templates.
    void prepare() override;
    // Returns a new ArmorGLComp built with this template; no pointer to it is kept here.
    core::IRefCounted* makeRuntime() override;
    // Works from the lists and the plain settings, never from the tables, so the effect lines are
    // the same before and after preparation.
    void appendSaveLines(ComponentSaveLines& lines) override;
    // The three add methods end here; list is the member to append to, and spectacular is stored
    // in the entry.
    void appendEffect(std::vector<ArmorEffectEntry>& list, int level, const std::string& name,
                      const math::Vec3& position, const math::Vec3& rotation, bool spectacular);

    bool m_alignLastEffectToHitDirection = false;
    // Keys sort ascending, so walking the map goes from the lowest level up: with 100, 50 and -100
    // listed, -100 comes first.
    ArmorEffectTable m_armorEffectTable;
    ArmorEffectTable m_wreckEffectTable;
    // Normal and spectacular entries together, in the order of the calls.
    std::vector<ArmorEffectEntry> m_armorEffects;
    std::vector<ArmorEffectEntry> m_wreckArmorEffects;
    float m_showDamageAsDirt = -1.0f;
    // Starts at 10 like its maximum, and one setter writes both, so the two stay equal and the
    // limit in prepare() leaves this as it is.
    float m_wreckHitPoints = 10.0f;
    float m_hitPoints = 10.0f;
    // Stays at 10 when a script sets only the hit points, which prepare() then cuts to 10 if they
    // are higher.
    float m_maxHitPoints = 10.0f;
    float m_maxWreckHitPoints = 10.0f;
    float m_parentDamageAlive = 0.0f;
    float m_parentDamageWreck = 0.0f;
    float m_destroyOnParentDamageLevel = -1.0f;
    bool m_takeDamageFromOwnTeam = true;
    float m_destroyOnRootParentDamageLevel = -1.0f;
    float m_onlyDamageFromChildrenLevel = -100.0f;
    float m_attackDamage = 1.0f;
    float m_angleMod = 0.0f;
    float m_speedMod = 1.0f;
    // Starts at -1, while the two explosion materials start at 0; the save tests use the same
    // numbers.
    int m_defaultMaterial = -1;
    float m_explosionRadius = 0.0f;
    float m_explosionDamage = 0.0f;
    int m_explosionMaterial = 0;
    float m_explosionForce = 0.0f;
    float m_explosionForceMod = 1.0f;
    // The live and wreck explosions share their defaults except for this one: 10 here, 100 for the
    // wreck.
    float m_explosionForceMax = 10.0f;
    float m_wreckExplosionRadius = 0.0f;
    float m_wreckExplosionDamage = 0.0f;
    int m_wreckExplosionMaterial = 0;
    float m_wreckExplosionForce = 0.0f;
    float m_wreckExplosionForceMod = 1.0f;
    float m_wreckExplosionForceMax = 100.0f;
    // Of the four losses only this one starts above 0, so a template that sets none of them still
    // has it.
    float m_hpLostWhileCriticalDamage = 1.0f;
    float m_hpLostWhileUpSideDown = 0.0f;
    float m_hpLostWhileInWater = 0.0f;
    float m_hpLostWhileInDeepWater = 0.0f;
    // Starts at 3, against 1 for deep water.
    float m_waterDamageDelay = 3.0f;
    float m_deepWaterDamageDelay = 1.0f;
    // Saved even when it is still -0.3, unlike the deep level, which is left out at 1.
    float m_waterLevel = -0.3f;
    float m_deepWaterLevel = 1.0f;
    // Saved in both states, while the wreck flag below is saved only when true.
    bool m_canBeRepaired = true;
    bool m_canBeRepairedWhenWreck = false;
    float m_criticalDamage = 0.0f;
    float m_timeToStayAsWreck = 20.0f;
    float m_timeToStayAfterDestroyed = 0.0f;
    float m_wreckDelay = 0.0f;
    bool m_hideChildrenOnSpectacularDeath = false;
    bool m_destroyOnSpectacularDeath = false;
    bool m_canBeDestroyed = true;
    bool m_useMMOnDeath = true;
    bool m_holdsSlBeacon = false;
    bool m_dontUseWreck = false;
    std::vector<ArmorEffectSphere> m_effectSpheres;
    bool m_takesEmpDamage = false;
    float m_empLevelTime = 5.0f;
    float m_empDamageStepSize = 120.0f;
    int m_empDamageNumStep = 3;
    bool m_empDamageIgnoreRadius = false;
    float m_empDamageIgnoreRadiusModifier = 0.1f;
    bool m_disableInputOnDestroy = false;
    bool m_addNametagOnDestroy = false;
    bool m_fullChildSync = false;
    bool m_slowsWhenDamaged = false;
};

} // namespace game

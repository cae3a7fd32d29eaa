/*
 * Collects armor effects from script calls as named entries, turns them into per-level tables of
 * counted template pointers, and writes the settings back as script lines. The add methods only
 * append to the two lists; prepare() later resolves the names into the tables and pre-caches what
 * they hold. Saving reads the lists and not the tables, so "none" entries and names without a
 * template are written back too. The tables are not emptied before a build, so prepare() must run
 * once, after the last effect is added.
 */
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"

#include "Core/StringUtils.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

namespace {

world::IObjectTemplate* armorFindTemplate(const std::string& name)
{
    return world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate(name) : nullptr;
}

// Fills a table from a list: "none" enters its level without a record
// (a level that has one keeps it); a named template goes to its level's
// record, made on first use (also over a level that "none" entered); an
// unknown name is left out.
void armorBuildTable(ArmorEffectTable& table, const std::vector<ArmorEffectEntry>& list, bool wreck)
{
    for (const ArmorEffectEntry& entry : list) {
        // Compared before the lookup and in any letter case, so "None" never reaches the template
        // manager; the position and rotation of such an entry go unused.
        if (core::equalsNoCase(entry.name, "none")) {
            table.try_emplace(entry.level);
            continue;
        }
        // Names are resolved here and not when the entry was listed, so a template made between
        // the two is still found.
        world::IObjectTemplate* effect = armorFindTemplate(entry.name);
        // Left before the table is touched: a level with only unknown names gets no key at all,
        // while "none" leaves a key with a null record.
        if (!effect)
            continue;
        // operator[] adds a null pointer for a new level and finds the null one that "none" left,
        // so one test covers both. With "none" at 50 and then two known names at 50, the first
        // name makes the record and the second adds to it.
        std::unique_ptr<ArmorEffectRecord>& record = table[entry.level];
        if (!record)
            record = std::make_unique<ArmorEffectRecord>();
        // The wreck table takes normal effects only, whatever the entry's flag says.
        record->add(effect, entry.position, entry.rotation, !wreck && entry.spectacular);
    }
}

// Walks the pointers the records hold, so the tables must be built first. A template listed twice
// is pre-cached twice.
void armorPreCacheTable(const ArmorEffectTable& table)
{
    for (const auto& [level, record] : table) {
        if (!record)
            continue;
        for (world::IObjectTemplate* effect : record->normalEffects)
            effect->preCache();
        for (world::IObjectTemplate* effect : record->spectacularEffects)
            effect->preCache();
    }
}

// Writes one line per entry in list order, as level, name, position and rotation with single
// spaces between. The order counts, since a build pushes effects into a record in the order they
// are listed.
void armorAppendEffectLines(ComponentSaveLines& lines, const std::vector<ArmorEffectEntry>& list, bool wreck)
{
    for (const ArmorEffectEntry& entry : list) {
        std::string text;
        io::appendConsoleInt(text, entry.level);
        text += ' ';
        text += entry.name;
        text += ' ';
        const float position[3] = {entry.position.x, entry.position.y, entry.position.z};
        io::appendConsoleFloats(text, position, 3);
        text += ' ';
        const float rotation[3] = {entry.rotation.x, entry.rotation.y, entry.rotation.z};
        io::appendConsoleFloats(text, rotation, 3);
        // The wreck test comes first, so the flag picks the name only for the armor list. Each
        // name matches the add method that stores such an entry.
        const char* name = wreck               ? "armor.addWreckArmorEffect"
                           : entry.spectacular ? "armor.addArmorEffectSpectacular"
                                               : "armor.addArmorEffect";
        lines.value(name, text);
    }
}

} // namespace

// Gives back one reference per list entry, the one add() took; a template in both lists, or twice
// in one, is released as often as it was added.
ArmorEffectRecord::~ArmorEffectRecord()
{
    for (world::IObjectTemplate* effect : normalEffects)
        effect->release();
    for (world::IObjectTemplate* effect : spectacularEffects)
        effect->release();
}

// Pushes to all three lists of one kind, so an index means the same effect in each. The effect
// must not be null: it is used at once.
void ArmorEffectRecord::add(world::IObjectTemplate* effect, const math::Vec3& position, const math::Vec3& rotation,
                            bool spectacular)
{
    effect->addRef();
    if (spectacular) {
        spectacularEffects.push_back(effect);
        spectacularPositions.push_back(position);
        spectacularRotations.push_back(rotation);
    } else {
        normalEffects.push_back(effect);
        normalPositions.push_back(position);
        normalRotations.push_back(rotation);
    }
}

ArmorTemplate::ArmorTemplate() : GameLogicTemplateComponent(kFamilyId, kClassId) {}

// Shared by the three add methods, which differ in the list and the flag they pass. Nothing is
// checked: duplicates, any level and unknown names are all stored.
void ArmorTemplate::appendEffect(std::vector<ArmorEffectEntry>& list, int level, const std::string& name,
                                 const math::Vec3& position, const math::Vec3& rotation, bool spectacular)
{
    // The pointer found here serves this call only; the entry keeps the name, and the table build
    // looks it up again.
    world::ObjectUtils::clearTemplateTreeFlag64(armorFindTemplate(name));
    ArmorEffectEntry entry;
    entry.name = name;
    entry.spectacular = spectacular;
    entry.position = position;
    entry.rotation = rotation;
    entry.level = level;
    list.push_back(std::move(entry));
}

void ArmorTemplate::addArmorEffect(int level, const std::string& name, const math::Vec3& position,
                                   const math::Vec3& rotation)
{
    appendEffect(m_armorEffects, level, name, position, rotation, false);
}

void ArmorTemplate::addArmorEffectSpectacular(int level, const std::string& name, const math::Vec3& position,
                                              const math::Vec3& rotation)
{
    appendEffect(m_armorEffects, level, name, position, rotation, true);
}

void ArmorTemplate::addWreckArmorEffect(int level, const std::string& name, const math::Vec3& position,
                                        const math::Vec3& rotation)
{
    appendEffect(m_wreckArmorEffects, level, name, position, rotation, false);
}

void ArmorTemplate::prepare()
{
    // Only the upper end is limited. A script that sets 500 hit points and no maximum ends with
    // 10, the maximum's initial value. Limiting here and not in the setters lets the two be set in
    // either order.
    if (m_hitPoints > m_maxHitPoints)
        m_hitPoints = m_maxHitPoints;
    if (m_wreckHitPoints > m_maxWreckHitPoints)
        m_wreckHitPoints = m_maxWreckHitPoints;
    armorBuildTable(m_armorEffectTable, m_armorEffects, false);
    armorBuildTable(m_wreckEffectTable, m_wreckArmorEffects, true);
    // The old state is put back afterwards, so a call made during a level load does not end the
    // loading state early.
    const bool wasLoading = world::ObjectUtils::getIsLoadingLevel();
    world::ObjectUtils::setIsLoadingLevel(true);
    armorPreCacheTable(m_armorEffectTable);
    armorPreCacheTable(m_wreckEffectTable);
    world::ObjectUtils::setIsLoadingLevel(wasLoading);
}

// The cast picks the base through which the new object becomes an IRefCounted.
core::IRefCounted* ArmorTemplate::makeRuntime()
{
    return static_cast<world::IObjectExtension*>(new ArmorGLComp(this));
}

// Most settings get a line only when they differ from the member initialisers in the class, so
// each literal here must match its initialiser. Were one changed alone, a value equal to the
// literal would get no line and come back as the other default. A maximum of 250 is written; one
// of 10 is not.
void ArmorTemplate::appendSaveLines(ComponentSaveLines& lines)
{
    if (m_maxHitPoints != 10.0f)
        lines.value("armor.maxHitPoints", m_maxHitPoints);
    if (m_hitPoints != 10.0f)
        lines.value("armor.hitPoints", m_hitPoints);
    if (m_defaultMaterial != -1)
        lines.value("armor.defaultMaterial", m_defaultMaterial);

    if (m_hpLostWhileUpSideDown != 0.0f)
        lines.value("armor.hpLostWhileUpSideDown", m_hpLostWhileUpSideDown);
    if (m_hpLostWhileInWater != 0.0f)
        lines.value("armor.hpLostWhileInWater", m_hpLostWhileInWater);
    if (m_hpLostWhileInDeepWater != 0.0f)
        lines.value("armor.hpLostWhileInDeepWater", m_hpLostWhileInDeepWater);
    if (m_hpLostWhileCriticalDamage != 1.0f)
        lines.value("armor.hpLostWhileCriticalDamage", m_hpLostWhileCriticalDamage);
    if (m_waterDamageDelay != 3.0f)
        lines.value("armor.waterDamageDelay", m_waterDamageDelay);
    if (m_deepWaterDamageDelay != 1.0f)
        lines.value("armor.deepWaterDamageDelay", m_deepWaterDamageDelay);
    // Always written: the default -0.3 is written too, and a level of 1
    // must survive a reload.
    lines.value("armor.waterLevel", m_waterLevel);
    if (m_deepWaterLevel != 1.0f)
        lines.value("armor.deepWaterLevel", m_deepWaterLevel);

    if (m_parentDamageAlive != 0.0f)
        lines.value("armor.parentDamageAlive", m_parentDamageAlive);
    if (m_parentDamageWreck != 0.0f)
        lines.value("armor.parentDamageWreck", m_parentDamageWreck);
    if (!m_takeDamageFromOwnTeam)
        lines.flag("armor.takeDamageFromOwnTeam", false);
    if (m_destroyOnParentDamageLevel != -1.0f)
        lines.value("armor.destroyOnParentDamageLevel", m_destroyOnParentDamageLevel);
    if (m_destroyOnRootParentDamageLevel != -1.0f)
        lines.value("armor.destroyOnRootParentDamageLevel", m_destroyOnRootParentDamageLevel);
    // Starts at -100, unlike the two levels above, which start at -1.
    if (m_onlyDamageFromChildrenLevel != -100.0f)
        lines.value("armor.onlyDamageFromChildrenLevel", m_onlyDamageFromChildrenLevel);

    if (m_explosionForce != 0.0f)
        lines.value("armor.explosionForce", m_explosionForce);
    if (m_explosionForceMod != 1.0f)
        lines.value("armor.explosionForceMod", m_explosionForceMod);
    if (m_explosionForceMax != 10.0f)
        lines.value("armor.explosionForceMax", m_explosionForceMax);
    if (m_explosionDamage != 0.0f)
        lines.value("armor.explosionDamage", m_explosionDamage);
    if (m_explosionRadius != 0.0f)
        lines.value("armor.explosionRadius", m_explosionRadius);
    if (m_explosionMaterial != 0)
        lines.value("armor.explosionMaterial", m_explosionMaterial);
    if (m_wreckExplosionForce != 0.0f)
        lines.value("armor.wreckExplosionForce", m_wreckExplosionForce);
    if (m_wreckExplosionForceMod != 1.0f)
        lines.value("armor.wreckExplosionForceMod", m_wreckExplosionForceMod);
    if (m_wreckExplosionForceMax != 100.0f)
        lines.value("armor.wreckExplosionForceMax", m_wreckExplosionForceMax);
    if (m_wreckExplosionDamage != 0.0f)
        lines.value("armor.wreckExplosionDamage", m_wreckExplosionDamage);
    if (m_wreckExplosionRadius != 0.0f)
        lines.value("armor.wreckExplosionRadius", m_wreckExplosionRadius);
    if (m_wreckExplosionMaterial != 0)
        lines.value("armor.wreckExplosionMaterial", m_wreckExplosionMaterial);

    // One line is enough for the maximum too, since setWreckHitPoints() stores both.
    if (m_wreckHitPoints != 10.0f)
        lines.value("armor.wreckHitPoints", m_wreckHitPoints);
    if (m_timeToStayAsWreck != 20.0f)
        lines.value("armor.timeToStayAsWreck", m_timeToStayAsWreck);
    if (m_timeToStayAfterDestroyed != 0.0f)
        lines.value("armor.timeToStayAfterDestroyed", m_timeToStayAfterDestroyed);
    if (m_criticalDamage != 0.0f)
        lines.value("armor.criticalDamage", m_criticalDamage);
    if (m_angleMod != 0.0f)
        lines.value("armor.angleMod", m_angleMod);
    if (m_attackDamage != 1.0f)
        lines.value("armor.attackDamage", m_attackDamage);
    if (m_speedMod != 1.0f)
        lines.value("armor.speedMod", m_speedMod);
    if (m_wreckDelay != 0.0f)
        lines.value("armor.wreckDelay", m_wreckDelay);

    // Always written, so a cleared flag survives a reload.
    lines.flag("armor.canBeRepaired", m_canBeRepaired);
    if (m_canBeRepairedWhenWreck)
        lines.flag("armor.canBeRepairedWhenWreck", true);
    if (m_alignLastEffectToHitDirection)
        lines.flag("armor.alignLastEffectToHitDirection", true);
    if (m_hideChildrenOnSpectacularDeath)
        lines.flag("armor.hideChildrenOnSpectacularDeath", true);
    if (m_destroyOnSpectacularDeath)
        lines.flag("armor.destroyOnSpectacularDeath", true);
    if (!m_canBeDestroyed)
        lines.flag("armor.canBeDestroyed", false);
    // Compared with >, so -1 and anything below it count as unset; 0 is written.
    if (m_showDamageAsDirt > -1.0f)
        lines.value("armor.showDamageAsDirt", m_showDamageAsDirt);
    if (!m_useMMOnDeath)
        lines.flag("armor.useMMOnDeath", false);
    if (m_holdsSlBeacon)
        lines.flag("armor.holdsSlBeacon", true);
    if (m_dontUseWreck)
        lines.flag("armor.dontUseWreck", true);

    if (m_takesEmpDamage)
        lines.flag("armor.takesEmpDamage", true);
    if (m_empLevelTime != 5.0f)
        lines.value("armor.empLevelTime", m_empLevelTime);
    if (m_empDamageStepSize != 120.0f)
        lines.value("armor.empDamageStepSize", m_empDamageStepSize);
    if (m_empDamageNumStep != 3)
        lines.value("armor.empDamageNumStep", m_empDamageNumStep);
    if (m_empDamageIgnoreRadius)
        lines.flag("armor.empDamageIgnoreRadius", true);
    // The f suffix matters: 0.1 as a double differs from 0.1 as a float, and the test would then
    // be true for the default as well.
    if (m_empDamageIgnoreRadiusModifier != 0.1f)
        lines.value("armor.empDamageIgnoreRadiusModifier", m_empDamageIgnoreRadiusModifier);
    if (m_disableInputOnDestroy)
        lines.flag("armor.disableInputOnDestroy", true);
    if (m_addNametagOnDestroy)
        lines.flag("armor.addNametagOnDestroy", true);
    if (m_fullChildSync)
        lines.flag("armor.fullChildSync", true);

    armorAppendEffectLines(lines, m_armorEffects, false);
    armorAppendEffectLines(lines, m_wreckArmorEffects, true);
}

} // namespace game

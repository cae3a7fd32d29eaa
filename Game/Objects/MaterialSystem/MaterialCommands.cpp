/*
 * Binds the script names of the two console objects to the manager, the active material and the
 * active cell. addMaterialCommands fills the list; the small functions above it find a command's
 * target or test whether there is one. They read g_materialManager at each call instead of keeping
 * a pointer, since the manager may be missing or replaced. The commands share the manager's active
 * pair of ids: createCell moves it, and the setters for templates and radio messages write into
 * the cell it selects.
 */
#include "Game/Objects/MaterialSystem/MaterialCommands.h"

#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/IObjectTemplateManager.h"

namespace game {

namespace {

MaterialManager* manager()
{
    return g_materialManager;
}

bool managerExists()
{
    return g_materialManager != nullptr;
}

Material* activeMaterial()
{
    return g_materialManager ? g_materialManager->getActiveMaterial() : nullptr;
}

// The availability test of damageMod creates the active cell.
MaterialCell* activeCellCreated()
{
    return g_materialManager ? g_materialManager->getOrCreateActiveCell() : nullptr;
}

// Looks without creating, unlike activeCellCreated, so testing whether a setter is available
// leaves the manager's cells as they were.
bool activeCellExists()
{
    return g_materialManager && g_materialManager->getActiveCell();
}

// The setters below pass the result to the cell as it is, null included; copying and script
// writing skip null entries.
world::IObjectTemplate* templateNamed(const std::string& name)
{
    return world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate(name) : nullptr;
}

void createCell(unsigned first, unsigned second)
{
    // The returned cell is not needed here. The call matters because it makes the pair active:
    // after createCell 3 7, a setEffectTemplate line with key 2 writes key 2 of cell (3, 7).
    if (g_materialManager)
        g_materialManager->getOrCreateCell(first, second);
}

void setEffectTemplate(unsigned key, const std::string& name)
{
    if (MaterialCell* cell = g_materialManager ? g_materialManager->getActiveCell() : nullptr)
        cell->setEffectTemplate(key, templateNamed(name));
}

void setDecalTemplate(unsigned key, const std::string& name)
{
    if (MaterialCell* cell = g_materialManager ? g_materialManager->getActiveCell() : nullptr)
        cell->setDecalTemplate(key, templateNamed(name));
}

void setSoundTemplate(unsigned key, const std::string& name)
{
    if (MaterialCell* cell = g_materialManager ? g_materialManager->getActiveCell() : nullptr)
        cell->setSoundTemplate(key, templateNamed(name));
}

void setRadioMessage(unsigned key, const std::string& text, float interval)
{
    if (MaterialCell* cell = g_materialManager ? g_materialManager->getActiveCell() : nullptr)
        cell->setRadioMessage(key, text, interval);
}

} // namespace

void addMaterialCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("Material", 2, 0);
    b.on(&manager).property("active", &MaterialManager::getActiveMaterialId, &MaterialManager::setActiveMaterial);
    auto m = b.on(&activeMaterial);
    m.property("name", &Material::getName, &Material::setName);
    m.property("type", &Material::getType, &Material::setType);
    m.property("friction", &Material::getFriction, &Material::setFriction);
    m.property("elasticity", &Material::getElasticity, &Material::setElasticity);
    m.property("resistance", &Material::getResistance, &Material::setResistance);
    m.property("multiplyFriction", &Material::getMultiplyFriction, &Material::setMultiplyFriction);
    m.property("projectileCollisionHardness", &Material::getProjectileCollisionHardness,
               &Material::setProjectileCollisionHardness);
    m.property("damageLoss", &Material::getDamageLoss, &Material::setDamageLoss);
    m.property("minDamageLoss", &Material::getMinDamageLoss, &Material::setMinDamageLoss);
    m.property("maxDamageLoss", &Material::getMaxDamageLoss, &Material::setMaxDamageLoss);
    m.property("penetrationDeviation", &Material::getPenetrationDeviation, &Material::setPenetrationDeviation);
    m.property("overrideNeverPenetrate", &Material::getOverrideNeverPenetrate, &Material::setOverrideNeverPenetrate);
    m.property("hasWaterPhysics", &Material::getHasWaterPhysics, &Material::setHasWaterPhysics);
    m.property("isOneSided", &Material::getIsOneSided, &Material::setIsOneSided);
    m.property("isSeeThrough", &Material::getIsSeeThrough, &Material::setIsSeeThrough);
    m.property("triggerRadio", &Material::getTriggerRadio, &Material::setTriggerRadio);
    m.property("pythonEvent", &Material::getPythonEvent, &Material::setPythonEvent);

    b.object("MaterialManager", 2, 0);
    // A manager is enough here because the command creates the cell itself; the four setters below
    // need a cell that is already there.
    b.method("createCell", &createCell).activeWhen(&managerExists);
    // After createCell 3 7 and Material.active 5 the active pair is (5, 7), which may have no cell
    // yet. This target creates it, while activeCellExists stays false for the setters until then.
    b.on(&activeCellCreated).property("damageMod", &MaterialCell::getDamageMod, &MaterialCell::setDamageMod);
    b.method("setEffectTemplate", &setEffectTemplate).activeWhen(&activeCellExists);
    b.method("setDecalTemplate", &setDecalTemplate).activeWhen(&activeCellExists);
    b.method("setSoundTemplate", &setSoundTemplate).activeWhen(&activeCellExists);
    b.method("setRadioMessage", &setRadioMessage).activeWhen(&activeCellExists);
}

} // namespace game

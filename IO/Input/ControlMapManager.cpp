/*
 * Keeps the control maps in two tables, by name and by id, and steps them in id order. createMap
 * enters a new map in both and charges its name to the m_names budget; removeMap undoes both
 * steps. Each change of the active map runs through setActiveMap, which also hands the map's
 * mouse, keyboard and axis settings to the default player map. A separate function picks the
 * trigger mode an action gets by default.
 */
#include "IO/Input/ControlMapManager.h"

#include "Core/DebugMessage.h"
#include "Core/ClassManager.h"
#include "IO/Input/IControlMap.h"
#include "IO/Input/InputNames.h"

#include <algorithm>
#include <iterator>

namespace io {

ControlMapManager* g_controlMapManager = nullptr;

namespace {

// The actions whose triggers are held while pressed, by default.
const int kHeldPlayerActions[] = {
    PIFire, PIUse, PIMouseLook, PIAltSprint, PISprint, PIAltFire, PILie, PICrouch, PIFlareFire, PIShowScoreBoard,
};
const int kHeldGameActions[] = {
    GIVoipPushToTalk, GIVoipUseLeaderChannel, GIOk,          GIAltOk,        GIShowScoreboard, GIRightShift,
    GILeftShift,      GILeftCtrl,             GIRightAlt,    GITacticalComm, GIRadioComm,
};

template <std::size_t N>
bool heldAction(const int (&actions)[N], int action)
{
    return std::find(std::begin(actions), std::end(actions), action) != std::end(actions);
}

} // namespace

// The flag must match the kind of action, because player and game actions are separate
// enumerations and a number is looked up in one list only.
float defaultTriggerMode(int action, bool playerInput)
{
    const bool held = playerInput ? heldAction(kHeldPlayerActions, action) : heldAction(kHeldGameActions, action);
    return held ? kTriggerPushAndHold : kTriggerOnce;
}

void* ControlMapManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdControlMapManager)
        return static_cast<core::IRefCounted*>(this);
    return nullptr;
}

void ControlMapManager::updateAll(float step)
{
    for (auto& [id, map] : m_mapsById)
        map->update(step);
}

IControlMap* ControlMapManager::createMap(const std::string& name)
{
    if (IControlMap* existing = findMap(name)) {
        setActiveMap(existing);
        return existing;
    }
    // Checked before anything is created, so a refused name leaves no object and no table entry
    // behind; the budget is charged only once the map exists.
    const std::string refusal = m_names.check(0, name.size(), true);
    if (!refusal.empty()) {
        QV_LOG << "Control map " << name.substr(0, 64) << " refused: " << refusal;
        setActiveMap(nullptr);
        return nullptr;
    }
    void* created = core::g_classManager ? core::g_classManager->createObject(kClassIdControlMap, kIdControlMap)
                                         : nullptr;
    auto* map = static_cast<IControlMap*>(created);
    if (!map) {
        setActiveMap(nullptr);
        return nullptr;
    }
    // The map must carry the same name and id as its table keys, because removeMap finds both
    // entries by asking the map for them.
    map->setName(name);
    m_mapsByName[name] = map;
    m_names.commit(0, name.size(), true);
    const int id = m_nextId++;
    map->setId(id);
    m_mapsById[id] = map;
    setActiveMap(map);
    return map;
}

IControlMap* ControlMapManager::getMapById(int id)
{
    auto it = m_mapsById.find(id);
    return it == m_mapsById.end() ? nullptr : it->second;
}

IControlMap* ControlMapManager::findMap(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto it = m_mapsByName.find(name);
    return it == m_mapsByName.end() ? nullptr : it->second;
}

void ControlMapManager::removeMap(IControlMap* map)
{
    if (!map)
        return;
    auto byName = m_mapsByName.find(map->getName());
    // Another map may stand under this name, so the entry goes only if it holds this very map; the
    // id table below gets the same test.
    if (byName != m_mapsByName.end() && byName->second == map) {
        // The length is read from the entry's key, so this must come before the erase.
        m_names.release(byName->first.size());
        m_mapsByName.erase(byName);
    }
    auto byId = m_mapsById.find(map->getId());
    if (byId != m_mapsById.end() && byId->second == map)
        m_mapsById.erase(byId);
}

void ControlMapManager::removeMapById(int id)
{
    removeMap(getMapById(id));
}

void ControlMapManager::removeMapByName(const std::string& name)
{
    removeMap(findMap(name));
}

void ControlMapManager::setActiveMap(IControlMap* map)
{
    m_activeMap = map;
    copyDefaultMap();
}

void ControlMapManager::setActiveMapByName(const std::string& name)
{
    // An unknown or empty name finds null and so leaves no active map.
    setActiveMap(findMap(name));
}

void ControlMapManager::copyDefaultMap()
{
    // Without an active map the target keeps the settings it received last.
    if (!m_activeMap)
        return;
    IControlMap* target = findMap(kDefaultPlayerInputControlMap);
    if (!target)
        return;
    target->setInvertMouse(m_activeMap->getInvertMouse());
    target->setMouseSensitivity(m_activeMap->getMouseSensitivity());
    target->setKeyboardSensitivity(m_activeMap->getKeyboardSensitivity());
    target->setYawFactor(m_activeMap->getYawFactor());
    target->setPitchFactor(m_activeMap->getPitchFactor());
    for (int i = 0; i < 4; ++i)
        target->setAxisScale(i, m_activeMap->getAxisScale(i));
}

} // namespace io

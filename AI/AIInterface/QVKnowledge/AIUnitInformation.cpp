/*
 * Works out an object's combat strengths and answers questions about who sits in it. refresh
 * copies the strengths from the Unit plug-in, or for a soldier derives them from his kit and
 * weapons, into arrays that the getters read; values written by the setters last until the next
 * refresh. The questions about occupants are not stored but answered from the player control at
 * the time of the call.
 */
#include "AI/AIInterface/QVKnowledge/AIUnitInformation.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/AIInterface/KitTemplate.h"
#include "AI/AIInterface/QVKnowledge/AIObjectWorldQueries.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IInformationFactory.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>

namespace ai {

namespace {

// Shared by all Unit components. While it is null, a soldier who carries weapons gets battle
// strengths of 0.
WeaponStrengthLookup g_weaponLookup = nullptr;

} // namespace

// The component keeps a pointer to this plug-in and reads it on later calls, so the plug-in must
// outlive it.
IAIObjectComponent* UnitPlugIn::createComponent(IAIObject* aiObject)
{
    return new AIUnitInformation(aiObject, this);
}

void AIUnitInformation::setWeaponStrengthLookup(WeaponStrengthLookup lookup)
{
    g_weaponLookup = lookup;
}

WeaponStrengthLookup AIUnitInformation::getWeaponStrengthLookup()
{
    return g_weaponLookup;
}

// The counts are taken once, here. The plug-in's vectors must fit the fixed member arrays
// (CSTNumberOfTypes and 2) and must not shrink later, as refresh indexes them up to these counts.
AIUnitInformation::AIUnitInformation(IAIObject* aiObject, UnitPlugIn* plugIn)
    : m_aiObject(aiObject), m_plugIn(plugIn), m_battleCount(static_cast<int>(plugIn->battleStrength.size())),
      m_strategicCount(static_cast<int>(plugIn->strategicStrength.size()))
{
}

world::IObject* AIUnitInformation::object() const
{
    return m_aiObject ? m_aiObject->getObject() : nullptr;
}

// Starts the search at the object and gives the control it finds, or null. The optional argument
// receives the object that the search returned.
world::IPlayerControlObject* AIUnitInformation::controlAbove(world::IObject** found) const
{
    world::IPlayerControlObject* control = nullptr;
    world::IObject* o = world::findPlayerControlAncestor(object(), &control);
    if (found)
        *found = o;
    return control;
}

void AIUnitInformation::createRecord(int handle, bool own)
{
    if (auto* f = AIInterfaceCache::get<IInformationFactory>(AIInterfaceCache::IInformationFactory))
        f->createComponent(handle, Unit, own);
}

// The plug-in is filled first, because both the copies below and the soldier's fallbacks read its
// values.
void AIUnitInformation::refresh()
{
    world::IObject* o = object();
    // 1.
    if (!m_plugIn->filledFromObject)
        fillUnitFromObject(*m_plugIn, o, g_weaponLookup);
    // 2.
    world::IObjectTemplate* t = o ? o->getTemplate() : nullptr;
    if (t && t->getClassId() == world::kClassIdSoldierTemplate) {
        refreshSoldier();
        return;
    }
    for (int i = 0; i < m_strategicCount; ++i)
        m_strategicStrength[i] = m_plugIn->strategicStrength[static_cast<std::size_t>(i)];
    for (int i = 0; i < m_battleCount; ++i)
        m_battleStrength[i] = m_plugIn->battleStrength[static_cast<std::size_t>(i)];
    m_strategicStrengthSum = m_plugIn->strategicStrengthSum;
}

// Strategic strengths come from the kit, or from the plug-in if no kit is found. Battle strengths
// come from the carried weapons, and fall back to kit or plug-in only when there are none.
void AIUnitInformation::refreshSoldier()
{
    world::IObject* o = object();
    KitTemplateManager* kits = KitTemplateManager::get();
    const std::string kitName = aiObjectWorldQueries().kitTemplateName(o);
    KitTemplate* kit = kits && !kitName.empty() ? kits->findTemplate(kitName) : nullptr;
    for (int i = 0; i < m_strategicCount; ++i)
        m_strategicStrength[i] =
            kit ? kit->getStrategicStrength(i) : m_plugIn->strategicStrength[static_cast<std::size_t>(i)];
    // The plug-in's sum is not used for a soldier: without weapons his sum stays 0.
    m_strategicStrengthSum = 0;
    auto* control =
        o ? static_cast<world::IPlayerControlObject*>(o->queryInterface(world::kIdPlayerControlObject)) : nullptr;
    const std::vector<world::IObject*>* weapons = control ? &control->getAllWeapons() : nullptr;
    if (weapons && !weapons->empty()) {
        // The loop below keeps maxima, so values of an earlier refresh must go first, or a dropped
        // weapon would still count.
        std::fill(m_battleStrength, m_battleStrength + m_battleCount, 0.0f);
        for (world::IObject* weapon : *weapons) {
            WeaponStrengths strengths;
            if (!weapon || !g_weaponLookup || !g_weaponLookup(weapon, strengths))
                continue;
            // The best weapon counts for each strength type, not the total: weapons of 3 and 5
            // give 5.
            for (int i = 0; i < m_battleCount; ++i)
                m_battleStrength[i] = std::max(m_battleStrength[i], strengths.battleStrength[i]);
            // A negative strength turns the sum into -1 for good: 2 and 3 give 5, but 2, -1 and 4
            // give -1, as the third weapon is no longer added.
            if (m_strategicStrengthSum >= 0)
                m_strategicStrengthSum =
                    strengths.strategicStrength < 0 ? -1 : m_strategicStrengthSum + strengths.strategicStrength;
        }
        // Carried weapons settle the battle strengths even if none of them had weapon information;
        // the values are then 0, not the kit's.
        return;
    }
    for (int i = 0; i < m_battleCount; ++i)
        m_battleStrength[i] = kit ? kit->getBattleStrength(i) : m_plugIn->battleStrength[static_cast<std::size_t>(i)];
}

float AIUnitInformation::getBattleStrength(int index)
{
    // The limit is the number of values the plug-in gave, which may be less than the size of the
    // array.
    return index >= 0 && index < m_battleCount ? m_battleStrength[index] : 0.0f;
}

int AIUnitInformation::getStrategicStrength(int index)
{
    return index >= 0 && index < m_strategicCount ? m_strategicStrength[index] : 0;
}

float AIUnitInformation::setBattleStrength(int index, float value)
{
    if (index >= 0 && index < m_battleCount)
        m_battleStrength[index] = value;
    // The value is returned even when the index was out of range and nothing was stored.
    return value;
}

void AIUnitInformation::setStrategicStrength(int index, int value)
{
    if (index >= 0 && index < m_strategicCount)
        m_strategicStrength[index] = value;
}

// These getters read the plug-in directly, so a change there shows at once, while the strengths
// wait for the next refresh.
int AIUnitInformation::equipmentType() { return m_plugIn->equipmentType; }
bool AIUnitInformation::useNoPathfindingToGetToObject() { return m_plugIn->useNoPathfindingToGetToObject; }
bool AIUnitInformation::hasExposedSoldier() { return m_plugIn->hasExposedSoldier; }
float AIUnitInformation::cullDistance() { return m_plugIn->cullDistance; }
float AIUnitInformation::cullDistanceSquared() { return m_plugIn->cullDistanceSquared; }
int AIUnitInformation::selectKey() { return static_cast<int>(m_plugIn->selectKey); }

bool AIUnitInformation::isOccupied()
{
    world::IPlayerControlObject* control = controlAbove();
    return control && control->isOccupied(false) && control->getOccupingPlayer() != nullptr;
}

// Counts the players at the control and at its position objects, leaving out auto controllers. A
// player at the control, with another player and an auto controller in two positions, gives 2.
int AIUnitInformation::countSeatsTaken()
{
    world::IPlayerControlObject* control = controlAbove();
    if (!control)
        return 0;
    int taken = 0;
    // Accepts null, since a position object may have no player control of its own.
    auto counts = [&taken](world::IPlayerControlObject* seat) {
        world::IPlayer* player = seat ? seat->getOccupingPlayer() : nullptr;
        if (player && !player->isAutoController())
            ++taken;
    };
    counts(control);
    for (world::IObject* position : control->getPositionObjects())
        if (position)
            counts(static_cast<world::IPlayerControlObject*>(position->queryInterface(world::kIdPlayerControlObject)));
    return taken;
}

world::IObject* AIUnitInformation::getDriverData()
{
    world::IPlayerControlObject* control = controlAbove();
    return control && control->getOccupingPlayer() ? control->getOccupyingSoldier() : nullptr;
}

// The search starts at the parent, so the object itself is not the answer.
world::IObject* AIUnitInformation::getRootData()
{
    world::IObject* o = object();
    return o ? world::findPlayerControlAncestor(o->getParent()) : nullptr;
}

double AIUnitInformation::getSideTime(int side)
{
    // Side 1 is stored at index 0 and side 2 at index 1. Other sides read -1000, the same as a
    // side whose time was not yet set.
    return side == 1 || side == 2 ? m_sideTime[side - 1] : -1000.0;
}

void AIUnitInformation::setSideTime(double time, int side)
{
    if (side == 1 || side == 2)
        m_sideTime[side - 1] = time;
}

float AIUnitInformation::getControlValue()
{
    world::IPlayerControlObject* control = controlAbove();
    return control ? static_cast<float>(control->getControlValue()) : 0.0f;
}

// Looks at the object's own control, not at those above it as isOccupied does. An object without a
// control counts as empty.
bool AIUnitInformation::isEmpty()
{
    world::IObject* o = object();
    auto* control =
        o ? static_cast<world::IPlayerControlObject*>(o->queryInterface(world::kIdPlayerControlObject)) : nullptr;
    return !control || control->getOccupingPlayer() == nullptr;
}

int AIUnitInformation::getDriverIndex()
{
    world::IPlayerControlObject* control = controlAbove();
    world::IPlayer* driver = control ? control->getOccupingPlayer() : nullptr;
    return driver ? driver->getIndex() : -1;
}

} // namespace ai

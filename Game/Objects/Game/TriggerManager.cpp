/*
 * Sorts triggers into idle and active ones by whether objects are near them, and passes shots and
 * explosions on to the triggers in range. The manager holds plain pointers and deletes none of
 * them, so a trigger has to call removeTrigger before it dies. Calls into a trigger can lead back
 * to removeTrigger; update and notifyTriggers therefore keep a record of removals while they walk,
 * and check it before touching a pointer from a copied list.
 */
#include "Game/Objects/Game/TriggerManager.h"

#include "Core/Math/Vector.h"
#include "Game/Objects/Game/ITriggerObject.h"
#include "Scene/Object/IObject.h"

#include <algorithm>

namespace game {

TriggerManager* g_triggerManager = nullptr;

namespace {

bool triggerIsPeriodic(ITriggerObject* trigger)
{
    return (trigger->getEvents() & (TEKPeriodicA | TEKPeriodicB)) != 0;
}

} // namespace

TriggerManager::TriggerManager()
{
    if (!g_triggerManager)
        g_triggerManager = this;
}

TriggerManager::~TriggerManager()
{
    // It never registers for engine events, so it has none to leave.
    clear();
    // A manager made while another one was global must leave that one's pointer in place.
    if (g_triggerManager == this)
        g_triggerManager = nullptr;
}

void TriggerManager::handleEvent(int, int, core::Event*, void*) {}

void TriggerManager::addTrigger(ITriggerObject* trigger)
{
    if (trigger)
        m_triggers.push_back(trigger);
}

void TriggerManager::removeTrigger(ITriggerObject* trigger)
{
    const auto it = std::find(m_triggers.begin(), m_triggers.end(), trigger);
    if (it != m_triggers.end()) {
        // The scan goes on where it was.
        const auto index = static_cast<std::size_t>(it - m_triggers.begin());
        // Erasing an earlier entry shifts the rest down by one: with the cursor at 3 and entry 1
        // removed, the next trigger to scan now sits at 2.
        if (index < m_cursor)
            --m_cursor;
        m_triggers.erase(it);
    }
    m_active.erase(trigger);
    // Without this, update would put a trigger destroyed during its walk into the active set at
    // the end.
    std::erase(m_newcomers, trigger);
    std::erase(m_leaving, trigger);
    if (m_walking)
        m_removedDuringWalk.push_back(trigger);
}

bool TriggerManager::removedDuringWalk(ITriggerObject* trigger) const
{
    return !m_removedDuringWalk.empty() &&
           std::find(m_removedDuringWalk.begin(), m_removedDuringWalk.end(), trigger) != m_removedDuringWalk.end();
}

void TriggerManager::purge()
{
    // All triggers prepare before any is asked whether it is ready, as Trigger's answer depends on
    // the areas it links here.
    for (ITriggerObject* t : m_triggers)
        t->prepare();
    std::vector<ITriggerObject*> gone;
    for (ITriggerObject* t : m_triggers)
        if (!t->isReady())
            gone.push_back(t);
    for (ITriggerObject* t : gone)
        m_active.erase(t);
    std::erase_if(m_triggers, [](ITriggerObject* t) { return !t->isReady(); });
    m_cursor = 0;
}

void TriggerManager::clear()
{
    m_triggers.clear();
    m_active.clear();
    m_newcomers.clear();
    m_leaving.clear();
    m_cursor = 0;
}

void TriggerManager::update()
{
    // 1.
    if (m_cursor >= m_triggers.size())
        m_cursor = 0;
    // 2.
    m_newcomers.clear();
    m_leaving.clear();
    m_walking = true;
    m_removedDuringWalk.clear();
    // The scan stops at the end of the list instead of wrapping: with 7 triggers the steps cover
    // 3, 3 and 1, then start over. Active triggers use up a slot too.
    for (int scanned = 0; scanned < kScanPerStep && m_cursor < m_triggers.size(); ++scanned) {
        ITriggerObject* t = m_triggers[m_cursor++];
        if (m_active.count(t) || !t->hasObjectsNear())
            continue;
        m_newcomers.push_back(t);
        if (triggerIsPeriodic(t))
            t->test();
    }
    // 3.
    m_walk.assign(m_active.begin(), m_active.end());
    // Newcomers join the active set only after this walk, so none is tested twice in one step.
    for (ITriggerObject* t : m_walk) {
        if (removedDuringWalk(t))
            continue;
        if (!t->hasObjectsNear())
            m_leaving.push_back(t);
        else if (triggerIsPeriodic(t))
            t->test();
    }
    m_walking = false;
    // 4.
    for (ITriggerObject* t : m_newcomers)
        m_active.insert(t);
    for (ITriggerObject* t : m_leaving)
        m_active.erase(t);
}

void TriggerManager::notifyTriggers(int kind, world::IObject* source)
{
    if (!source || (kind != TEKWeaponFired && kind != TEKExplosion))
        return;
    const math::Vec3 position = source->getAbsolutePosition();
    // A trigger's event may make or remove triggers: walk a copy.
    std::vector<ITriggerObject*> targets;
    if (kind == TEKWeaponFired)
        targets.assign(m_active.begin(), m_active.end());
    else
        targets = m_triggers;
    // An event raised from inside a walk must keep the outer walk's record of removals, so only
    // the outermost call resets it.
    const bool nested = m_walking;
    if (!nested) {
        m_walking = true;
        m_removedDuringWalk.clear();
    }
    // The kind doubles as a bit mask: events 10 accept kind 8, events 5 do not.
    for (ITriggerObject* t : targets)
        if (!removedDuringWalk(t) && (t->getEvents() & kind) && t->isInRange(position))
            t->onEvent(kind, source);
    if (!nested)
        m_walking = false;
}

} // namespace game

#pragma once
// The trigger manager: keeps the level's trigger objects, tells the right
// ones of a shot or an explosion, and spreads the search for objects near
// idle triggers over the simulation steps (three idle triggers a step, every
// active one each step). Made and destroyed with the game logic; the first
// one made is the global instance.

#include "Core/EventManager.h"

#include <cstddef>
#include <set>
#include <vector>

namespace world {
class IObject;
}

namespace game {

class ITriggerObject;

class TriggerManager final : public core::IEventHandler {
public:
    static constexpr int kScanPerStep = 3;

    TriggerManager();
    ~TriggerManager();
    TriggerManager(const TriggerManager&) = delete;
    TriggerManager& operator=(const TriggerManager&) = delete;

    // Engine events: none concern it.
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    void addTrigger(ITriggerObject* trigger);
    void removeTrigger(ITriggerObject* trigger);
    // After the level's objects exist: each trigger prepares, the ones that
    // are not ready leave; the scan starts over.
    void purge();
    // At level unload: both lists emptied.
    void clear();
    // Once per simulation step.
    void update();
    // Kind 2 (a shot) reaches the active triggers that listen for it, kind 8
    // (an explosion) every listed one; other kinds and a null source do
    // nothing.
    void notifyTriggers(int kind, world::IObject* source);

    const std::vector<ITriggerObject*>& getTriggers() const { return m_triggers; }
    bool isActive(ITriggerObject* trigger) const { return m_active.count(trigger) != 0; }
    std::size_t getActiveCount() const { return m_active.size(); }

private:
    std::vector<ITriggerObject*> m_triggers;
    std::set<ITriggerObject*> m_active;
    std::size_t m_cursor = 0;
    // Kept between steps: no allocation per step once grown.
    std::vector<ITriggerObject*> m_newcomers;
    std::vector<ITriggerObject*> m_leaving;
    std::vector<ITriggerObject*> m_walk;
    // Triggers removed while a walk calls out to triggers (a test or an
    // event can destroy objects): the walk skips them.
    bool m_walking = false;
    std::vector<ITriggerObject*> m_removedDuringWalk;

    bool removedDuringWalk(ITriggerObject* trigger) const;
};

// The global trigger manager, or null.
extern TriggerManager* g_triggerManager;

} // namespace game

/*
 * Keeps objects in a map by id and reports changes to one optional listener. Removal goes by
 * object, so all ids holding it are dropped before the listener is called once.
 */
#include "Game/GameLogic/RemoteControlRegistry.h"

namespace game {

void RemoteControlRegistry::registerRemoteControlledObject(world::IObject* object, int id, bool flag)
{
    if (!object)
        return;
    m_entries[id] = Entry{object, flag};
    if (m_listener)
        m_listener(object);
}

void RemoteControlRegistry::unregisterRemoteControlledObject(world::IObject* object)
{
    bool removed = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.object == object) {
            // The erase call returns the next entry, so this branch must not advance again.
            it = m_entries.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed && m_listener)
        m_listener(object);
}

world::IObject* RemoteControlRegistry::find(int id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second.object;
}

} // namespace game

#pragma once
// The game logic's register of remote-controlled objects: each marker under
// its id with the flag it last registered with. The game logic owns one,
// publishes it while it exists and empties it at level unload; what the
// rules do for each remote-control type reads it.

#include "Game/Objects/Game/RemoteControlRegister.h"

#include <functional>
#include <map>

namespace game {

class RemoteControlRegistry final : public IRemoteControlRegister {
public:
    struct Entry {
        world::IObject* object = nullptr;
        bool flag = false;
    };

    void registerRemoteControlledObject(world::IObject* object, int id, bool flag) override;
    // Only the entry of this object: an id another object took stays.
    void unregisterRemoteControlledObject(world::IObject* object) override;

    const std::map<int, Entry>& getEntries() const { return m_entries; }
    world::IObject* find(int id) const;
    void clear() { m_entries.clear(); }
    // Told of every object that joins or leaves (empty: nobody).
    void setChangeListener(std::function<void(world::IObject*)> listener) { m_listener = std::move(listener); }

private:
    std::map<int, Entry> m_entries;
    std::function<void(world::IObject*)> m_listener;
};

} // namespace game

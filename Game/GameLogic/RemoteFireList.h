#pragma once
// The client's list of remotely controlled vehicles that fire: each entry
// keeps the fire state its owner's client last announced for the vehicle's
// primary and secondary weapon, and every update holds the fire of the
// weapons that are on through an internal player, then steps the vehicle.
// Switching a weapon off releases its fire once.

#include <vector>

namespace world {
class IObject;
class IPlayer;
}

namespace game {

class IFireArm;

constexpr int kRemoteFirePress = 7;
constexpr int kRemoteFireHold = 8;
constexpr int kRemoteFireRelease = 9;
constexpr int kRemoteFireInputPrimary = 8;
constexpr int kRemoteFireInputAlternative = 31;

class RemoteFireList {
public:
    // The internal player (null: the weapons act for no player).
    explicit RemoteFireList(world::IPlayer* internalPlayer);
    ~RemoteFireList();
    RemoteFireList(const RemoteFireList&) = delete;
    RemoteFireList& operator=(const RemoteFireList&) = delete;

    // The vehicle's announced fire state: primary, secondary, repeat.
    void applyFireState(world::IObject* vehicle, bool primary, bool secondary, bool repeat);
    void update(float dt);
    int getEntryCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        world::IObject* vehicle = nullptr;
        bool primaryOn = false;
        bool secondaryOn = false;
        bool repeat = false;
        world::IObject* primary = nullptr;
        world::IObject* secondary = nullptr;
    };
    void updateEntry(Entry& entry, bool primary, bool secondary, bool repeat);
    void act(world::IObject* weapon, int input, int action);

    world::IPlayer* m_player;
    std::vector<Entry> m_entries;
};

} // namespace game

#pragma once
// The name-tag manager as the game code reaches it: the display service
// that the player manager tells about added, removed and renamed players,
// the players about team and rank changes, the game logic about the team
// names after a load and about objects leaving their group, and the orders
// and projectiles about their tags. Slots that no caller here uses are kept
// in their place so that every manager answers the same table.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <set>
#include <string>

namespace world {
class IObject;
class IPlayer;
}

namespace game {

class INametagManager : public core::IRefCounted {
public:
    using EntrySet = std::set<world::IObject*>;

    // 5.
    virtual bool isAvailable() = 0;
    // 6, 7.
    virtual void addPlayer(world::IPlayer* player) = 0;
    virtual void removePlayer(world::IPlayer* player) = 0;
    // 8. The object leaves its object group; the answer is the group's.
    virtual bool removeGroupedObject(world::IObject* object) = 0;
    // 9 to 14.
    virtual bool query9() = 0;
    virtual bool query10() = 0;
    virtual bool query11() = 0;
    virtual bool query12() = 0;
    virtual bool query13() = 0;
    virtual bool query14() = 0;
    // 15 to 17.
    virtual int value15() = 0;
    virtual int value16() = 0;
    virtual int value17() = 0;
    // 18 to 23.
    virtual void playerChanged(world::IPlayer* player) = 0;
    virtual void rankChanged(world::IPlayer* player) = 0;
    virtual void playerRenamed(world::IPlayer* player) = 0;
    virtual void setTeamNames(const std::string& team1, const std::string& team2) = 0;
    virtual void setTargetOrder(int order, int slot, world::IObject* target) = 0;
    virtual void setOrderPosition(int order, int slot, const math::Vec3& position) = 0;
    // 24.
    virtual EntrySet& getEntries() = 0;
    // 25.
    virtual bool query25() = 0;
    // 26, 27.
    virtual void clearOrder(int slot) = 0;
    virtual void dropObject(world::IObject* object) = 0;
    // 28 to 30.
    virtual int value28() = 0;
    virtual int value29() = 0;
    virtual int value30() = 0;
    // 31.
    virtual bool query31() = 0;
    // 33, 34 (32 is the destructor).
    virtual bool query33() = 0;
    virtual bool query34() = 0;
    // 35, 36.
    virtual int value35() = 0;
    virtual int value36() = 0;
    // 37.
    virtual bool query37() = 0;

protected:
    ~INametagManager() override = default;
};

// The program's name-tag manager; null until one is found or made.
extern INametagManager* g_nametagManager;

} // namespace game

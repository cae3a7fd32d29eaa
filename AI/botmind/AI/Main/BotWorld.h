#pragma once
// What a bot reads of the world beyond its own fields: the clocks, the
// information record of the object it controls with that record's
// components (Unit, Mobile, Physical, Armament), and the strategic objects
// its route orders lead to. Objects are named by their information handles.
//
// The library installs one world for all bots. Until one is installed the
// bots use a world that knows nothing: game time 0, no records, no
// strategic objects, so every step that needs a record does nothing.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

// One item of an armament as the bot's equipment rules read it.
struct BotArmamentItem {
    // The item's weapon information handle; -1 when it has none (the item
    // is then skipped).
    int weaponHandle = -1;
    // 1 to 6; 0 for a weapon of no type.
    int weaponType = 0;
    // The player input that selects the item; -1 for none.
    int selectInput = -1;
    // The item may be used as a kit item (aid kit, ammunition bag).
    bool usable = false;
    // Ammunition carried and the capacity it is counted against; a capacity
    // of 0 or below is unknown.
    float ammunition = 0.0f;
    float capacity = 0.0f;
    // Magazines carried, rounds loaded and the magazine size.
    int magazines = 0;
    float loaded = 0.0f;
    float magazineSize = 0.0f;
};

// A strategic object as one side sees it from a position.
struct BotStrategicObject {
    // The opponents hold it (the side's occupation entry is set).
    bool heldByOpponents = false;
    // The position lies inside its area for the side.
    bool contains = false;
    // Its radius for the side.
    float radius = 0.0f;
};

// The game's collision report for one bot: three vectors and a value.
struct BotCollisionReport {
    math::Vec3 vectors[3];
    float value = 0.0f;
};

class ObjectInformation;

class BotWorld {
public:
    virtual ~BotWorld() = default;

    virtual double getGameTime() = 0;
    // Seconds of the wall clock (the high-resolution counter), for time
    // budgets.
    virtual double getRealTime() = 0;
    virtual double getTickLength() = 0;

    // Whether the handle names a record.
    virtual bool hasRecord(int handle) = 0;
    // The record of a handle; null for a stale handle or -1.
    virtual ObjectInformation* getRecord(int handle) = 0;
    // The id of the game object behind a record; 0 without one.
    virtual int getGameObjectId(int handle) = 0;
    // The record's side; -1 without a record.
    virtual int getSide(int handle) = 0;
    // The index of the player controlling the object; -1 for none.
    virtual int getPlayerIndex(int handle) = 0;
    // The information types (bit n for type n); 0 without a record.
    virtual std::uint32_t getTypes(int handle) = 0;
    virtual math::Vec3 getPosition(int handle) = 0;
    virtual math::Vec3 getForwardAxis(int handle) = 0;
    // 1 to 4 for a soldier (standing, crouching, lying, fourth); 0 else.
    virtual int getSoldierPose(int handle) = 0;
    // Whether the object is flagged static (it is never braked).
    virtual bool isStatic(int handle) = 0;
    // A multiplier on the record's claim weight (vehicle change).
    virtual void scaleClaim(int handle, float factor) = 0;

    // Unit: false without one.
    virtual bool getEquipmentType(int handle, int& type) = 0;
    virtual void updateUnit(int handle, double now) = 0;
    // Mobile: false without one.
    virtual bool getVelocity(int handle, math::Vec3& velocity) = 0;
    // Physical: false without one. The health share lies in 0 to 1; the
    // extent is the object's physical radius.
    virtual bool getHealthShare(int handle, float& share) = 0;
    virtual bool getExtent(int handle, float& extent) = 0;

    // Armament: the items in list order; 0 without an armament.
    virtual int getItemCount(int handle) = 0;
    virtual bool getItem(int handle, int index, BotArmamentItem& item) = 0;
    // The index of the item in use; -1 for none.
    virtual int getCurrentItem(int handle) = 0;
    // Asks the armament to use the item with the value for the side.
    virtual void useItem(int handle, int weaponHandle, float value, int side, bool flag) = 0;
    // The item's weapon information refreshes itself.
    virtual void refreshItem(int handle, int index) = 0;

    // The game's collision report for a bot index: whether a new one waits,
    // the report, and its acknowledgement (which clears it).
    virtual bool hasCollisionReport(int botIndex) = 0;
    virtual bool getCollisionReport(int botIndex, BotCollisionReport& report) = 0;
    virtual void acknowledgeCollisionReport(int botIndex) = 0;

    // The strategic object of an id as the side sees it from the position;
    // false when the id names none.
    virtual bool getStrategicObject(int id, int side, const math::Vec3& position, BotStrategicObject& object) = 0;
    // A random point of the object's area for the side, scaled about its
    // centre; false when the id names none.
    virtual bool randomPointInArea(int id, int side, float scale, math::Vec3& point) = 0;
};

// The installed world, or the one that knows nothing.
BotWorld& botWorld();
// Installs a world for every bot (null: the one that knows nothing). The
// caller keeps it alive while it is installed.
void setBotWorld(BotWorld* world);
// Whether a world is installed.
bool isBotWorldInstalled();

} // namespace ai

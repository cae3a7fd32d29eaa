#pragma once
// The bots' world as the library knows it: the game's timer for the clocks
// and the object-information table for the records of the objects bots
// control. The records' Mobile parts give velocities, their Physical parts
// the health share, their Unit parts the equipment type and their Armament
// parts the items: the weapon slots in slot order, each read through its
// weapon record. The game reports no per-bot collision report to the
// library, so those queries answer "none" and the steps that need them do
// nothing.

#include "AI/Main/BotWorld.h"

namespace ai {

class ArmamentInformation;

class LibraryBotWorld : public BotWorld {
public:
    double getGameTime() override;
    double getRealTime() override;
    double getTickLength() override;

    bool hasRecord(int handle) override { return getRecord(handle) != nullptr; }
    ObjectInformation* getRecord(int handle) override;
    int getGameObjectId(int handle) override;
    int getSide(int handle) override;
    int getPlayerIndex(int) override { return -1; }
    std::uint32_t getTypes(int handle) override;
    math::Vec3 getPosition(int handle) override;
    math::Vec3 getForwardAxis(int handle) override;
    int getSoldierPose(int handle) override;
    bool isStatic(int) override { return false; }
    void scaleClaim(int, float) override {}

    // The record's Unit part's equipment type (the game's, -1 when its
    // template names none); false without a Unit part.
    bool getEquipmentType(int handle, int& type) override;
    void updateUnit(int, double) override {}
    // The record's Mobile part's velocity; false without one.
    bool getVelocity(int handle, math::Vec3& velocity) override;
    // The record's Physical share of hit points; false without one.
    bool getHealthShare(int handle, float& share) override;
    bool getExtent(int handle, float& extent) override;
    // The record's Armament slots (8 for a game armament); 0 without an
    // Armament part.
    int getItemCount(int handle) override;
    // The item of a slot as its weapon record answers; false outside the
    // slots, for an empty slot or a record that is gone.
    bool getItem(int handle, int index, BotArmamentItem& item) override;
    // The game's current slot; -1 for none or without an Armament part.
    int getCurrentItem(int handle) override;
    // Asks the game's Armament to use one of the record's own items, only
    // when its weapon record calls it a usable item.
    void useItem(int handle, int weaponHandle, float value, int side, bool flag) override;
    // The weapon record of the slot refreshes itself.
    void refreshItem(int handle, int index) override;

    bool hasCollisionReport(int) override { return false; }
    bool getCollisionReport(int, BotCollisionReport&) override { return false; }
    void acknowledgeCollisionReport(int) override {}
    // The strategic area of that index in the strategic object manager:
    // held by the opponents when its status for the side is Hostile, its
    // rectangle test and its half diagonal for the side.
    bool getStrategicObject(int id, int side, const math::Vec3& position, BotStrategicObject& object) override;
    bool randomPointInArea(int id, int side, float scale, math::Vec3& point) override;

private:
    ArmamentInformation* getArmament(int handle);
    // Reports once per component that the bots cannot read it; false.
    bool absent(const char* component);

    unsigned m_reported = 0;
};

} // namespace ai

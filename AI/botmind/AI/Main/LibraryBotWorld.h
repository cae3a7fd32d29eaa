#pragma once
// The bots' world as the library knows it: the game's timer for the clocks
// and the object-information table for the records of the objects bots
// control. The records' Mobile parts give velocities, their Physical parts
// the health share and their Unit parts the equipment type; their Armament
// does not answer the bots yet, nor do the game's collision reports: those
// queries answer "none" (reported once), so the steps that need them do
// nothing.

#include "AI/Main/BotWorld.h"

namespace ai {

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
    int getItemCount(int) override
    {
        absent("Armament");
        return 0;
    }
    bool getItem(int, int, BotArmamentItem&) override { return false; }
    int getCurrentItem(int) override { return -1; }
    void useItem(int, int, float, int, bool) override {}
    void refreshItem(int, int) override {}

    bool hasCollisionReport(int) override { return false; }
    bool getCollisionReport(int, BotCollisionReport&) override { return false; }
    void acknowledgeCollisionReport(int) override {}
    // The strategic area of that index in the strategic object manager:
    // held by the opponents when its status for the side is Hostile, its
    // rectangle test and its half diagonal for the side.
    bool getStrategicObject(int id, int side, const math::Vec3& position, BotStrategicObject& object) override;
    bool randomPointInArea(int id, int side, float scale, math::Vec3& point) override;

private:
    // Reports once per component that the bots cannot read it; false.
    bool absent(const char* component);

    unsigned m_reported = 0;
};

} // namespace ai

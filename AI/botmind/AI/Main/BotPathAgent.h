#pragma once
// The bot's side of its path follower: the follower reads the bot's object
// (its information record and the Mobile part's path records), the bot's
// movement inputs and the game time through it, and presses the bot's
// action input to get a vehicle over a step.

#include "AI/AIPathFinding/NavMesh/PathFollowerAgent.h"

namespace ai {

class Bot;
class ObjectInformation;

class BotPathAgent final : public PathFollowerAgent {
public:
    explicit BotPathAgent(Bot& bot) : m_bot(bot) {}

    bool hasObject() override;
    math::Vec3 getPosition() override;
    math::Vec3 getForward() override;
    float getSpeed() override;
    MobilePathRecord getPathRecord(int map) override;
    int getMap() override;
    int getVehicleKind() override;
    // Everything but a soldier moves in vehicle mode.
    bool isVehicleMode() override;
    float getRadius() override;
    float getStrongestMovementInput() override;
    void setActionInput(float value) override;
    int getBotIndex() override;
    // The game has no player state that forbids failing: always true.
    bool mayFail() override { return true; }
    double getGameTime() override;
    void queryBlockingObjects(std::vector<int>& handles, const math::Vec3& centre, float radius,
                              bool units) override;
    bool isObjectAt(int handle, const math::Vec3& point) override;
    bool isEngagedWithEnemy() override;
    // The blocker the ground analysis reported since the last read; the
    // report is taken.
    int getReportedBlocker() override;
    // The record's position and the larger of its collision and bounds
    // radii.
    bool getObjectCircle(int handle, math::Vec3& centre, float& radius) override;

private:
    ObjectInformation* record();

    Bot& m_bot;
};

} // namespace ai

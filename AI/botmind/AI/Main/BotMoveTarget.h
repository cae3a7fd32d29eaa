#pragma once
// A bot as the unit a strategic area gives a move order: its vehicle's
// position, collision radius and information types (the air and helicopter
// bits are the flight flags), its vehicle class (0, the infantry map, for a
// soldier, else 1), the area its side's strategic AI placed it in (the
// strategic AI's answer: -22 while it holds no record of the bot, -1 while
// the bot is not placed; -1 while the side has no strategic AI), and the
// bot's path between areas and waypoint order.

#include "AI/AIStrategicEntity/MoveTargetUnit.h"

namespace ai {

class Bot;

class BotMoveTarget final : public IMoveTargetUnit {
public:
    explicit BotMoveTarget(Bot& bot) : m_bot(bot) {}

    math::Vec3 getPosition() override;
    float getRadius() override;
    int getVehicleClass() override;
    int getInformationFlags() override;
    bool isPathPositionValid() override;
    int getHomeArea() override;
    bool findAreaPath(const AIStrategicObject& from, const AIStrategicObject& to, int vehicleClass,
                      math::Vec3& nextPoint) override;
    void setNextPathPoint(const math::Vec3& point) override;
    void clearPath() override;
    WaypointOrder* getWaypointOrder() override;
    void setWaypointOrder(WaypointOrder* order) override;

private:
    Bot& m_bot;
};

} // namespace ai

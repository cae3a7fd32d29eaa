#pragma once
// What a strategic area's evaluation asks of the side it evaluates for and
// of that side's squads. The side's strategic AI tells friend from foe,
// hands squad orders to the game's commander, releases units an area no
// longer needs and withdraws squads; the squad manager counts, selects and
// locates the side's squads. The evaluation is handed the side; the squads
// are installed once they exist (without them no squad is counted, found
// or near).

#include "Core/Math/Vector.h"

namespace ai {

class AIStrategicObject;

// Passes a squad's order for an area on to the game's commander.
class IAreaOrderIssuer {
public:
    virtual ~IAreaOrderIssuer() = default;
    // defend: a defend order, else an attack order, at the point.
    virtual void orderSquad(int squad, bool defend, const math::Vec3& point, const AIStrategicObject& area) = 0;
};

// The strategic AI of one side.
class IStrategicSide {
public:
    virtual ~IStrategicSide() = default;
    virtual bool isOwnSide(int team) const = 0;
    virtual bool isEnemySide(int team) const = 0;
    virtual bool isDisabled() const = 0;
    virtual IAreaOrderIssuer& getOrderIssuer() = 0;
    // Releases the unit (player index) the area no longer needs.
    virtual void releaseAssigned(int areaIndex, int playerIndex) = 0;
    // Takes their order from the side's squads ordered to the area that
    // have no member near their order position; answers how many.
    virtual int withdrawSquads(int areaIndex, int side) = 0;
};

// The side's squads as the areas see them.
class IAreaSquads {
public:
    virtual ~IAreaSquads() = default;
    // The summed strategic strength (index 0 attack, 1 defence) of the
    // side's squads whose active order has the area as objective.
    virtual int countAvailable(int side, int areaIndex, int strengthIndex) = 0;
    // The free squad to send to the area, and its size (twice its strategic
    // strength at the area's index); false when none.
    virtual bool selectSquadForArea(const AIStrategicObject& area, const math::Vec3& point, int side, bool attackMode,
                                    int& squad, int& size) = 0;
    // The distance to the side's nearest squad; very large without one.
    virtual float distanceToNearestSquad(const math::Vec3& point, int side) = 0;
};

namespace strategic {

// The installed squads (null to remove them); the caller keeps them alive
// while installed.
void setAreaSquads(IAreaSquads* squads);
IAreaSquads* areaSquads();

} // namespace strategic
} // namespace ai

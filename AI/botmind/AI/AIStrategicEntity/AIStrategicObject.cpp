/*
 * Keeps a strategic area's rectangle, reference points, order positions, ownership, bit masks,
 * neighbour links and landing zones. Side 1's position serves as the rectangle's centre and as the
 * origin of the order positions, so moving it affects both. Order positions begin as absolute
 * points; convertOrderPositionsToRelative turns them into offsets once, and from then on
 * getOrderPosition adds the reference point back while later calls only look up polygons again.
 * The half diagonals and the vehicle search radius are derived values that follow a changed corner
 * or centre only when resetGeometry runs.
 */
#include "AI/AIStrategicEntity/AIStrategicObject.h"

#include "AI/AIStrategicEntity/LandingZone.h"
#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/AIStrategicEntity/StrategicGameView.h"
#include "AI/AIStrategicEntity/StrategicNames.h"
#include "AI/AIStrategicEntity/StrategicNavigation.h"

#include <algorithm>
#include <cmath>

namespace ai {

// Per-side arrays have three slots so that sides 1 and 2 index them directly. A negative mapCount
// gives no order positions, and the group count is raised to at least 1 before the route tables
// are sized by it.
AIStrategicObject::AIStrategicObject(const std::string& name, const math::Vec2& topLeft, const math::Vec2& centre,
                                     float height, float basicTemperature, int mapCount, int groupCount)
    : StrategicEntity(height, basicTemperature), m_name(name), m_topLeft(topLeft),
      m_position{centre, centre, centre}, m_orderPositions(static_cast<std::size_t>(std::max(mapCount, 0))),
      m_groupCount(std::max(groupCount, 1))
{
    for (int side = 1; side <= 2; ++side) {
        m_routes[side].resize(static_cast<std::size_t>(m_groupCount));
        m_evaluation[side].unarmedTemperature = basicTemperature;
    }
    resetGeometry();
}

// Needed after the corner or a position changes, since their setters leave the half diagonals as
// they were. It also makes both sides takeable again and puts the unit limits back to the default,
// so values set earlier are lost.
void AIStrategicObject::resetGeometry()
{
    for (int side = 1; side <= 2; ++side) {
        m_halfDiagonal[side] = strategic::groundDistance(m_topLeft, m_position[side]);
        m_takeable[side] = true;
        m_unitLimit[side] = kDefaultUnitLimit;
        markRoutesDirty(side);
    }
    // Taken from side 1 alone; a radius given through setVehicleSearchRadius is overwritten.
    m_vehicleSearchRadius = 2.0f * m_halfDiagonal[1];
}

math::Vec2 AIStrategicObject::getPosition(int side) const
{
    return isSide(side) ? m_position[side] : m_position[1];
}

// The corner stays put, so moving side 1 also shifts the far edges of the rectangle, and order
// positions already made relative travel along.
void AIStrategicObject::setPosition(int side, const math::Vec2& position)
{
    if (isSide(side))
        m_position[side] = position;
}

void AIStrategicObject::setCenterPosition(const math::Vec2& centre)
{
    m_position[1] = centre;
    m_position[2] = centre;
}

// The y of a 2D position is the ground z; the area's height fills the vertical y.
math::Vec3 AIStrategicObject::getReferencePoint(int side) const
{
    const math::Vec2& p = isSide(side) ? m_position[side] : m_position[1];
    return {p.x, m_height, p.y};
}

// The stored position is added as an offset from side 1's reference point, which it is once the
// conversion has run. A class outside the maps gets the bare reference point.
math::Vec3 AIStrategicObject::getOrderPosition(int vehicleClass) const
{
    math::Vec3 point = getReferencePoint(1);
    if (const OrderPosition* stored = getStoredOrderPosition(vehicleClass)) {
        point.x += stored->position.x;
        point.y += stored->position.y;
        point.z += stored->position.z;
    }
    return point;
}

const AIStrategicObject::OrderPosition* AIStrategicObject::getStoredOrderPosition(int vehicleClass) const
{
    if (vehicleClass < 0 || vehicleClass >= getOrderPositionCount())
        return nullptr;
    return &m_orderPositions[static_cast<std::size_t>(vehicleClass)];
}

bool AIStrategicObject::setOrderPosition(int vehicleClass, const math::Vec3& point)
{
    if (vehicleClass < 0 || vehicleClass >= getOrderPositionCount())
        return false;
    OrderPosition& stored = m_orderPositions[static_cast<std::size_t>(vehicleClass)];
    if (!m_orderPositionsRelative) {
        stored.position = point;
        return true;
    }
    // Without navigation these starting values stand: the point is stored as given, with polygon
    // -1, and the call still succeeds.
    math::Vec3 resolved = point;
    int polygon = -1;
    if (IStrategicNavigation* navigation = strategic::navigation())
        navigation->resolvePosition(vehicleClass, point, resolved, polygon, 0);
    const math::Vec3 reference = getReferencePoint(1);
    stored.position = {resolved.x - reference.x, resolved.y - reference.y, resolved.z - reference.z};
    stored.polygon = polygon;
    return true;
}

void AIStrategicObject::convertOrderPositionsToRelative()
{
    IStrategicNavigation* navigation = strategic::navigation();
    // Offsets already (navigation became ready before: a level loads its
    // maps one by one): the positions stay, their polygons are found again
    // on the maps that hold data now.
    if (m_orderPositionsRelative) {
        // The vehicle class doubles as the map index. Only the polygon is kept, the resolved point
        // being dropped; with no navigation the old polygons remain.
        for (int map = 0; navigation && map < getOrderPositionCount(); ++map) {
            math::Vec3 resolved;
            int polygon = -1;
            navigation->resolvePosition(map, getOrderPosition(map), resolved, polygon, 0);
            m_orderPositions[static_cast<std::size_t>(map)].polygon = polygon;
        }
        return;
    }
    // With the reference at (100, 5, 200), a position resolved to (110, 5, 190) is stored as (10,
    // 0, -10).
    const math::Vec3 reference = getReferencePoint(1);
    for (int map = 0; map < getOrderPositionCount(); ++map) {
        OrderPosition& stored = m_orderPositions[static_cast<std::size_t>(map)];
        math::Vec3 resolved = stored.position;
        int polygon = -1;
        if (navigation)
            navigation->resolvePosition(map, stored.position, resolved, polygon, 0);
        stored.position = {resolved.x - reference.x, resolved.y - reference.y, resolved.z - reference.z};
        stored.polygon = polygon;
    }
    // Guards against a second conversion, which would subtract the reference point twice.
    m_orderPositionsRelative = true;
}

void AIStrategicObject::refreshOrderPositions()
{
    float terrainHeight = 0.0f;
    // Comes before the polygon lookups because getOrderPosition uses m_height: a raised height
    // lifts the points being resolved. The height is never lowered here.
    if (strategic::terrainHeight(m_position[1].x, m_position[1].y, terrainHeight))
        m_height = std::max(m_height, terrainHeight);
    IStrategicNavigation* navigation = strategic::navigation();
    if (!navigation)
        return;
    for (int map = 0; map < getOrderPositionCount(); ++map) {
        // A map not in use keeps the polygon it had.
        if (!navigation->isMapInUse(map))
            continue;
        math::Vec3 resolved;
        int polygon = -1;
        navigation->resolvePosition(map, getOrderPosition(map), resolved, polygon, 0);
        m_orderPositions[static_cast<std::size_t>(map)].polygon = polygon;
    }
}

bool AIStrategicObject::hasNeighbour(const StrategicEntity* other) const
{
    return std::find(m_neighbours.begin(), m_neighbours.end(), other) != m_neighbours.end();
}

bool AIStrategicObject::isNeighbourOf(const StrategicEntity* other) const
{
    return std::find(m_reverseNeighbours.begin(), m_reverseNeighbours.end(), other) != m_reverseNeighbours.end();
}

bool AIStrategicObject::hasNeighbourWithStatus(int side, StatusMap::Status status) const
{
    return std::any_of(m_neighbours.begin(), m_neighbours.end(),
                       [&](const AIStrategicObject* area) { return area->getStatus(side) == status; });
}

bool AIStrategicObject::hasReverseNeighbourWithStatus(int side, StatusMap::Status status) const
{
    return std::any_of(m_reverseNeighbours.begin(), m_reverseNeighbours.end(),
                       [&](const AIStrategicObject* area) { return area->getStatus(side) == status; });
}

bool AIStrategicObject::hasObjectTypeFlag(int type) const
{
    // The range test must come first, as shifting a 32-bit value by 32 or more, or by a negative
    // count, is undefined.
    return type >= 0 && type < 32 && (m_objectTypeFlags & (std::uint32_t{1} << type)) != 0;
}

int AIStrategicObject::getUnitLimit(int side) const
{
    return isSide(side) ? m_unitLimit[side] : 0;
}

float AIStrategicObject::getAttractionAtDistance(float distance, int side) const
{
    const float scale = getHalfDiagonal(side);
    // Avoids dividing by zero and caps the attraction at the half diagonal. With a half diagonal
    // of 50, distance 1 gives 50 and distance 10 gives 0.5.
    if (distance <= 1.0f)
        return scale;
    return scale / (distance * distance);
}

float AIStrategicObject::getWidth(int side) const
{
    // The centre lies halfway, so corner x 10 and centre x 40 give a width of 60. Each side
    // measures from its own position.
    return 2.0f * (getPosition(side).x - m_topLeft.x);
}

float AIStrategicObject::getDepth(int side) const
{
    return 2.0f * (getPosition(side).y - m_topLeft.y);
}

bool AIStrategicObject::isPointInside2d(const math::Vec2& point) const
{
    const math::Vec2& centre = m_position[1];
    // The far edge mirrors the corner about side 1's centre: corner 10 and centre 40 put it at 70,
    // and 70 itself is inside. The corner must hold the smaller coordinates, or no point passes.
    return m_topLeft.x <= point.x && point.x <= 2.0f * centre.x - m_topLeft.x && m_topLeft.y <= point.y &&
           point.y <= 2.0f * centre.y - m_topLeft.y;
}

bool AIStrategicObject::isPointInside(const math::Vec3& point) const
{
    return isPointInside2d(math::Vec2(point.x, point.z));
}

bool AIStrategicObject::isTakeable(int side) const
{
    return isSide(side) && m_takeable[side];
}

void AIStrategicObject::setTakeable(int side, bool takeable)
{
    if (isSide(side))
        m_takeable[side] = takeable;
}

void AIStrategicObject::setControlPoint(int id, bool fromControlPoint)
{
    m_controlPointId = id;
    m_fromControlPoint = fromControlPoint;
}

void AIStrategicObject::setSide(int side)
{
    if (side == 1 || side == 2) {
        // Maps 1 to 2 and 2 to 1.
        const int other = 3 - side;
        m_status[side] = m_initialStatus[side] = StatusMap::Owned;
        m_status[other] = m_initialStatus[other] = StatusMap::Hostile;
        return;
    }
    // Only the initial statuses change here; the current ones in m_status stay.
    m_initialStatus[1] = StatusMap::Neutral;
    m_initialStatus[2] = StatusMap::Neutral;
}

// Reads the initial statuses, so a later change of the current status alone does not alter the
// answer.
int AIStrategicObject::getSide() const
{
    if (m_initialStatus[1] == StatusMap::Owned)
        return 1;
    if (m_initialStatus[2] == StatusMap::Owned)
        return 2;
    return 0;
}

bool AIStrategicObject::addAllowedVehicleGroup(int group)
{
    std::uint32_t bit = 0;
    if (!strategic::maskBit(group, "Vehicle group", bit))
        return false;
    // All bits set stands for no restriction, so the first group added must clear the mask. Adding
    // group 3 to a new area leaves 0x8, and group 5 then makes 0x28. An index refused above leaves
    // the mask untouched.
    if (m_allowedVehicleGroups == 0xffffffffu)
        m_allowedVehicleGroups = 0;
    m_allowedVehicleGroups |= bit;
    return true;
}

bool AIStrategicObject::isVehicleGroupAllowed(int group) const
{
    // An unrestricted area accepts any index, even one outside 0-31.
    if (m_allowedVehicleGroups == 0xffffffffu)
        return true;
    return group >= 0 && group < 32 && (m_allowedVehicleGroups & (std::uint32_t{1} << group)) != 0;
}

bool AIStrategicObject::addExpelledUnit(int unitType)
{
    std::uint32_t bit = 0;
    if (!strategic::maskBit(unitType, "Unit type", bit))
        return false;
    m_expelledUnits |= bit;
    return true;
}

bool AIStrategicObject::isExpelled(int unitType) const
{
    return unitType >= 0 && unitType < 32 && (m_expelledUnits & (std::uint32_t{1} << unitType)) != 0;
}

bool AIStrategicObject::addLandingZoneUnit(int unitType)
{
    std::uint32_t bit = 0;
    if (!strategic::maskBit(unitType, "Unit type", bit))
        return false;
    m_landingZoneUnits |= bit;
    return true;
}

bool AIStrategicObject::isLandingZoneUnit(int unitType) const
{
    return unitType >= 0 && unitType < 32 && (m_landingZoneUnits & (std::uint32_t{1} << unitType)) != 0;
}

// Changes this area's list only; the matching reverse link needs its own addReverseNeighbourLink
// call on the other area.
void AIStrategicObject::addNeighbourLink(AIStrategicObject* area)
{
    if (!hasNeighbour(area))
        m_neighbours.push_back(area);
}

void AIStrategicObject::addReverseNeighbourLink(AIStrategicObject* area)
{
    if (!isNeighbourOf(area))
        m_reverseNeighbours.push_back(area);
}

void AIStrategicObject::dropNeighbour(const AIStrategicObject* area)
{
    // Compares addresses without reading the area; the dropped area's own lists still name this
    // one.
    m_neighbours.erase(std::remove(m_neighbours.begin(), m_neighbours.end(), area), m_neighbours.end());
    m_reverseNeighbours.erase(std::remove(m_reverseNeighbours.begin(), m_reverseNeighbours.end(), area),
                              m_reverseNeighbours.end());
}

void AIStrategicObject::removeAllNeighbours()
{
    m_neighbours.clear();
    m_reverseNeighbours.clear();
    m_landingZones.clear();
}

std::string AIStrategicObject::attachLandingZone(const std::string& zoneName)
{
    LandingZoneManager* zones = LandingZoneManager::getInstance();
    LandingZone* zone = zones ? zones->findZone(zoneName) : nullptr;
    if (!zone)
        return "No zone by that name found";
    // Zones are not checked for duplicates, so attaching one twice lists it twice.
    m_landingZones.push_back(zone);
    return zone->getName();
}

std::string AIStrategicObject::listLandingZones() const
{
    std::string text;
    for (const LandingZone* zone : m_landingZones)
        text += zone->getName() + "\n";
    return text;
}

} // namespace ai

#pragma once
// A strategic area: a rectangle on the ground (from topLeft to twice the
// centre minus topLeft) with a reference point per side, a height, object
// type flags, a category and layer, neighbour links, order positions per
// path-finding map, attached landing zones, ownership per side, and the
// route tables over the neighbour graph per side and vehicle group. Owned
// by the strategic object manager, which keeps its index.

#include "AI/AIStrategicEntity/StrategicEntity.h"
#include "AI/Main/StrategicSupportRecords.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ai {

class AIRandomGenerator;
class IStrategicSide;
class LandingZone;
class ObjectInformation;
class Strategy;

class AIStrategicObject final : public StrategicEntity {
public:
    // Bit numbers of the object-type flag word.
    enum StrategicObjectType {
        Flank = 1,
        Centre = 2,
        Base = 3,
        Close = 4,
        Remote = 5,
        AirSpawner = 6,
        LandSpawner = 7,
        NavalSpawner = 8,
        SoldierSpawner = 9,
        StrongPoint = 10,
        ChokePoint = 11,
        Bridge = 12,
        AirField = 13,
        SupplyPoint = 14,
        Route = 15,
        ControlPoint = 16,
        North = 17,
        West = 18,
        South = 19,
        East = 20,
        Front = 22,
        Safe = 23,
        Enemy = 24,
        Neutral = 26,
    };

    static constexpr int kDefaultUnitLimit = 25;
    static constexpr float kUnrefreshedHeight = -666.0f;
    static constexpr float kNeutralCostFactor = 1.1f;
    static constexpr float kHostileCostFactor = 5.0f;
    static constexpr int kReachableTries = 20;
    static constexpr float kFlyingHeight = 75.0f;

    struct OrderPosition {
        math::Vec3 position;
        int polygon = -1;
    };

    // One entry of the merged route list: the groups that reach the area at
    // that cost.
    struct MergedRoute {
        std::uint32_t groups = 0;
        float cost = 0.0f;
        AIStrategicObject* area = nullptr;
    };
    using CostList = std::vector<std::pair<float, AIStrategicObject*>>;
    using AreaRoute = std::vector<AIStrategicObject*>;

    // mapCount order positions, groupCount (at least 1) route tables per side.
    AIStrategicObject(const std::string& name, const math::Vec2& topLeft, const math::Vec2& centre, float height,
                      float basicTemperature, int mapCount, int groupCount);

    // ---- StrategicEntity.
    int getEntityKind() const override { return 0; }
    math::Vec2 getPosition(int side) const override;
    void setPosition(int side, const math::Vec2& position) override;
    math::Vec3 getOrderPosition(int vehicleClass) const override;
    bool hasNeighbour(const StrategicEntity* other) const override;
    bool hasNeighbourWithStatus(int side, StatusMap::Status status) const override;
    bool isNeighbourOf(const StrategicEntity* other) const override;
    bool hasReverseNeighbourWithStatus(int side, StatusMap::Status status) const override;
    std::uint32_t getObjectTypeFlags() const override { return m_objectTypeFlags; }
    bool hasObjectTypeFlag(int type) const override;
    bool hasObjectTypeFlags(std::uint32_t mask) const override { return (m_objectTypeFlags & mask) == mask; }
    int getUnitLimit(int side) const override;
    float getAttraction(const math::Vec2& point, int side) const override { return attractionAt(point.x, point.y, side); }
    float getAttraction(const math::Vec3& point, int side) const override { return attractionAt(point.x, point.z, side); }
    float getWidth(int side) const override;
    float getDepth(int side) const override;
    void markRoutesDirty(int side) override;
    void getMoveTarget(int side, const std::vector<AIStrategicObject*>& route, IMoveTargetUnit& unit) override;
    float getAttractionAtDistance(float distance, int side) const override;

    // ---- Geometry.
    const std::string& getName() const { return m_name; }
    const math::Vec2& getTopLeft() const { return m_topLeft; }
    void setTopLeftCorner(const math::Vec2& corner) { m_topLeft = corner; }
    void setCenterPosition(const math::Vec2& centre);
    math::Vec2 getCenterPosition() const { return m_position[1]; }
    // Half diagonals, vehicle search radius, takeable, unit limits and
    // dirty route tables, as at creation.
    void resetGeometry();
    // The rectangle test on (x, z), edges inside.
    bool isPointInside(const math::Vec3& point) const;
    bool isPointInside2d(const math::Vec2& point) const;
    float getVehicleSearchRadius() const { return m_vehicleSearchRadius; }
    void setVehicleSearchRadius(float radius) { m_vehicleSearchRadius = radius; }

    // ---- Editing fields.
    int getCategory() const { return m_category; }
    void setCategory(int category) { m_category = category; }
    int getLayer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool getShowNeighbours() const { return m_showNeighbours; }
    void setShowNeighbours(bool show) { m_showNeighbours = show; }
    bool isTakeable(int side) const;
    void setTakeable(int side, bool takeable);
    void setObjectTypeFlags(std::uint32_t flags) { m_objectTypeFlags = flags; }
    int getControlPointId() const { return m_controlPointId; }
    void setControlPoint(int id, bool fromControlPoint);
    bool isFromControlPoint() const { return m_fromControlPoint; }

    // ---- Sides.
    // 1: side 1 Owned, side 2 Hostile; 2: the reverse (statuses and initial
    // statuses); other codes: both initial statuses Neutral.
    void setSide(int side);
    int getSide() const;

    // ---- Masks.
    // By group index; an index outside 0-31 sets nothing (an error line).
    bool addAllowedVehicleGroup(int group);
    bool isVehicleGroupAllowed(int group) const;
    std::uint32_t getAllowedVehicleGroups() const { return m_allowedVehicleGroups; }
    bool addExpelledUnit(int unitType);
    bool isExpelled(int unitType) const;
    std::uint32_t getExpelledUnits() const { return m_expelledUnits; }
    bool addLandingZoneUnit(int unitType);
    bool isLandingZoneUnit(int unitType) const;

    // ---- Neighbours and landing zones.
    const std::vector<AIStrategicObject*>& getNeighbours() const { return m_neighbours; }
    const std::vector<AIStrategicObject*>& getReverseNeighbours() const { return m_reverseNeighbours; }
    // Once each.
    void addNeighbourLink(AIStrategicObject* area);
    void addReverseNeighbourLink(AIStrategicObject* area);
    // Takes the area out of both lists.
    void dropNeighbour(const AIStrategicObject* area);
    // Empties neighbours, reverse neighbours and landing zones.
    void removeAllNeighbours();
    // The zone's name, or "No zone by that name found".
    std::string attachLandingZone(const std::string& zoneName);
    const std::vector<LandingZone*>& getLandingZones() const { return m_landingZones; }
    void clearLandingZones() { m_landingZones.clear(); }
    std::string listLandingZones() const;

    // ---- Order positions (one per path-finding map).
    int getOrderPositionCount() const { return static_cast<int>(m_orderPositions.size()); }
    const OrderPosition* getStoredOrderPosition(int vehicleClass) const;
    // Absolute until the conversion; then resolved and kept as an offset
    // from the reference point. False for a class outside the maps.
    bool setOrderPosition(int vehicleClass, const math::Vec3& point);
    bool areOrderPositionsRelative() const { return m_orderPositionsRelative; }
    // Each stored position resolved on its map and made an offset from the
    // reference point.
    void convertOrderPositionsToRelative();
    // height = max(height, terrain height at the centre); each map in use
    // resolves the order position and keeps the polygon found.
    void refreshOrderPositions();
    // The reference point for the side at the area's height.
    math::Vec3 getReferencePoint(int side) const;

    // ---- Routes (per side and vehicle group).
    void refreshRoutes(int side);
    // routeMap of the first group for the target; false when unreached.
    bool getRoute(int side, const AIStrategicObject* target, AreaRoute& route) const;
    int getGroupCount() const { return m_groupCount; }
    const CostList& getCostList(int side, int group) const;
    const std::vector<MergedRoute>& getMergedList(int side) const;
    bool areRoutesDirty(int side) const;
    // Empties every route table of both sides and marks them dirty (an area
    // they may name is going away).
    void forgetRoutes();
    // How many times the last route searches expanded an area again on a
    // cheaper cost.
    long long getReexpansions() const { return m_reexpansions; }
    // Moves the point by a random horizontal offset.
    void randomPointAround(float scale, float radius, math::Vec3& point) const;
    math::Vec3 randomPointInArea(int side, float scale) const;
    // A point of the area valid for the class (20 tries), else its order
    // position for the class.
    math::Vec3 reachablePoint(int side, int vehicleClass) const;
    // The same drawn in another area, tested against this area's order
    // polygon for the class.
    math::Vec3 reachablePointIn(const AIStrategicObject& area, int side, int vehicleClass) const;
    // Whether the control-point target applies for the side.
    bool hasControlPointTarget(int side) const;
    math::Vec3 controlPointTarget(int side, int vehicleClass, const math::Vec3& unitPosition) const;
    // Nothing fills the area's point pairs: always false.
    bool findNearestPointPair(const math::Vec3& point, std::pair<math::Vec3, math::Vec3>& pair) const;

    // The generator the random points draw from; the AI's when none is set.
    static void setRandomGenerator(AIRandomGenerator* random);

    // ---- Evaluation for a side (1 or 2; other sides do nothing and
    // answer 0, false or an empty set). Kept in AIStrategicObjectEvaluation.cpp.
    using UnitSet = std::set<int>;
    // Temperatures, strengths, status, changed flag and wanted strength
    // from the objects in the rectangle; changed receives the flag.
    void updateSide(int side, IStrategicSide& sai, bool& changed);
    // Scales both temperatures by the strategy's modifiers; the new
    // temperature.
    float applyStrategyModifiers(const Strategy& strategy, int side);
    bool isLost(int side) const;
    bool isChanged() const { return m_changed; }
    float getControlPointValue() const;
    bool isControlPointTakeable() const;
    // The area has the ControlPoint flag, and the order position of the
    // vehicle class lies, less the radius, beyond the control point's radius.
    bool isOrderPositionOutsideControlPoint(int vehicleClass, int side, float radius) const;
    bool isLosingControlPoint(int side) const;
    float getDefenceValue(int side) const;
    float getAttackValue(int side) const;
    float getThreatValue(int side) const;
    bool assignUnitsUntilSatisfied(int side, IStrategicSide& sai);
    int assignUnits(int count, int side, IStrategicSide& sai);
    bool releaseSurplusUnit(int side, IStrategicSide& sai);
    static bool isUnitUsable(int playerIndex, int side);
    float getUnarmedTemperature(int side) const;
    float getFriendlyShare(int side) const;
    float getFriendlyStrength(int side) const;
    float getHostileStrength(int side) const;
    int getWantedStrength(int side) const;
    int getAssignedStrength(int side) const;
    void setAssignedStrength(int side, int strength);
    bool getAttackMode(int side) const;
    void setAttackMode(int side, bool attack);
    const WeightedAverageArray* getHostileStrengthByType(int side) const;
    const WeightedAverageArray* getHostileStrategicStrength(int side) const;
    float getAssignmentRatio(int side) const;
    int withdrawSquads(int side, IStrategicSide& sai);
    void addAvailableAttacker(int playerIndex, int side);
    void addAvailableDefender(int playerIndex, int side);
    void addPresentUnit(int playerIndex, int side);
    void addAssignedUnit(int playerIndex, int side);
    bool removeAvailableAttacker(int playerIndex, int side);
    bool removeAvailableDefender(int playerIndex, int side);
    void removePresentUnit(int playerIndex, int side);
    bool isPresent(int playerIndex, int side) const;
    // The side's sets, which the strategic AI walks and edits; null for
    // another side.
    UnitSet* getAvailableAttackers(int side) { return unitSet(side, &SideEvaluation::availableAttackers); }
    UnitSet* getAvailableDefenders(int side) { return unitSet(side, &SideEvaluation::availableDefenders); }
    UnitSet* getAssignedUnitSet(int side) { return unitSet(side, &SideEvaluation::assignedUnitSet); }
    UnitSet* getPresentUnits(int side) { return unitSet(side, &SideEvaluation::presentUnits); }

private:
    struct SideEvaluation {
        float unarmedTemperature = 0.0f;
        float spare = 0.0f;
        float friendlyShare = 0.0f;
        float friendlyStrength = 0.0f;
        float hostileStrength = 0.0f;
        int wantedStrength = 0;
        int assignedStrength = 0;
        bool attackMode = true;
        bool losingControlPoint = false;
        WeightedAverageArray hostileStrengthByType{8};
        WeightedAverageArray hostileStrategicStrength{2};
        UnitSet availableAttackers;
        UnitSet availableDefenders;
        UnitSet assignedUnitSet;
        UnitSet presentUnits;
    };
    // Orders up to limit squads to the area (stopping once it is satisfied
    // when asked); how many were ordered.
    int orderSquads(int side, IStrategicSide& sai, int limit, bool untilSatisfied);
    bool hasControlPoint() const;
    SideEvaluation* evaluation(int side);
    const SideEvaluation* evaluation(int side) const;
    // A field of the side's evaluation; none for another side.
    template <class T>
    T read(int side, T SideEvaluation::*field, T none) const
    {
        const SideEvaluation* e = evaluation(side);
        return e ? e->*field : none;
    }
    UnitSet* unitSet(int side, UnitSet SideEvaluation::*set);

    SideEvaluation m_evaluation[3];
    bool m_changed = false;

    struct GroupRoutes {
        CostList costList;
        std::map<AIStrategicObject*, AreaRoute> routeMap;
        std::map<AIStrategicObject*, float> settledCost;
        bool dirty = true;
    };

    // The attraction seen from (x, z): the side's half diagonal, divided by
    // the square of the ground distance beyond 1 m. Inline because the
    // manager's searches run it for every area.
    float attractionAt(float x, float z, int side) const
    {
        const math::Vec2& centre = isSide(side) ? m_position[side] : m_position[1];
        const float dx = x - centre.x;
        const float dz = z - centre.y;
        const float distance = std::sqrt(dx * dx + dz * dz);
        const float scale = isSide(side) ? m_halfDiagonal[side] : 0.0f;
        return distance <= 1.0f ? scale : scale / (distance * distance);
    }

    void searchRoutes(int side, int group);
    void mergeRoutes(int side, int group);
    bool isValidFor(int vehicleClass, const math::Vec3& point) const;
    std::uint32_t draw() const;

    std::string m_name;
    int m_category = 0;
    int m_layer = -1;
    math::Vec2 m_topLeft;
    math::Vec2 m_position[3];
    float m_vehicleSearchRadius = 0.0f;
    bool m_takeable[3] = {true, true, true};
    std::uint32_t m_objectTypeFlags = 0;
    int m_controlPointId = -1;
    bool m_fromControlPoint = false;
    std::uint32_t m_allowedVehicleGroups = 0xffffffffu;
    std::uint32_t m_expelledUnits = 0;
    std::uint32_t m_landingZoneUnits = 0;
    std::vector<AIStrategicObject*> m_neighbours;
    std::vector<AIStrategicObject*> m_reverseNeighbours;
    std::vector<LandingZone*> m_landingZones;
    std::vector<OrderPosition> m_orderPositions;
    bool m_orderPositionsRelative = false;
    bool m_visible = true;
    bool m_showNeighbours = false;
    int m_unitLimit[3] = {kDefaultUnitLimit, kDefaultUnitLimit, kDefaultUnitLimit};

    int m_groupCount;
    std::vector<GroupRoutes> m_routes[3];
    bool m_routesDirty[3] = {true, true, true};
    std::vector<MergedRoute> m_mergedList[3];
    long long m_reexpansions = 0;
    // The state of this area in the route search running now (the search
    // whose number is in the stamp).
    std::uint64_t m_searchStamp = 0;
    float m_searchCost = 0.0f;
    AIStrategicObject* m_searchPredecessor = nullptr;
    static std::uint64_t s_searchNumber;
};

} // namespace ai

#pragma once
// The single owner of the strategic areas of a level: creation (also from
// the game's control points) and removal, categories, neighbour links, the
// waypoints between neighbouring areas and their script lines, order
// positions, the refresh when navigation becomes ready, attraction queries
// for the strategic AI and the squads, and a list of tracked game objects.
// The active area is the implicit target of most area commands.

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/StrategicWaypoint.h"

#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace ai {

class IAIObject;

// Where a tracked object is: its position and radius as side 1 knows it,
// and its forward axis as the game reports it. Installed by the side that
// adds tracked objects; false when the object is unknown.
class ITrackedObjectGeometry {
public:
    virtual ~ITrackedObjectGeometry() = default;
    virtual bool getGeometry(IAIObject* object, math::Vec3& position, float& radius, math::Vec3& forward) = 0;
};

class AIStrategicObjectManager {
public:
    static constexpr float kRemoveWaypointBound = 10.0f;

    struct TrackedObject {
        IAIObject* object = nullptr;
        bool mark = false;
        int value = 0;
        math::Vec3 direction;
    };

    // Becomes the global instance when there is none.
    AIStrategicObjectManager();
    virtual ~AIStrategicObjectManager();
    AIStrategicObjectManager(const AIStrategicObjectManager&) = delete;
    AIStrategicObjectManager& operator=(const AIStrategicObjectManager&) = delete;

    static AIStrategicObjectManager* getInstance() { return s_instance; }

    // ---- Areas.
    bool createArea(const std::string& name, const math::Vec2& topLeft, const math::Vec2& centre, float height,
                    float basicTemperature, const std::string& category);
    bool createAreaFromControlPoint(const std::string& name, unsigned controlPointId, float basicTemperature,
                                    const std::string& category);
    bool setActiveArea(const std::string& name);
    std::string getActiveAreaName() const;
    AIStrategicObject* getActiveArea() const { return m_activeArea; }
    bool removeActiveArea();
    AIStrategicObject* findArea(const std::string& name) const;
    StrategicEntity* getObject(int index) const;
    AIStrategicObject* getArea(int index) const;
    int getObjectCount() const { return static_cast<int>(m_objects.size()); }
    const std::map<std::string, AIStrategicObject*>& getAreaMap() const { return m_strategicAreaMap; }
    std::string listAreas() const;
    std::string getStrategicAreaNames() const;
    bool isInside(const std::string& name, const math::Vec2& point) const;
    // Whether some area has this landing zone attached.
    bool isLandingZoneAttached(const LandingZone* zone) const;
    // position[1] of the active area; the zero vector when none.
    math::Vec2 getActivePosition() const;

    // ---- Neighbours.
    bool addNeighbour(const std::string& name);
    bool addTwoWayNeighbour(const std::string& a, const std::string& b);
    std::string getNeighbourNames() const;
    void removeAllNeighbours();

    // ---- Object-type flags of the active area (-1 when none is active).
    int addObjectTypeFlag(int type);
    int flipObjectTypeFlag(int type);
    int setObjectTypeFlags(int mask);
    int getObjectTypeFlags() const;
    void removeAllObjectTypeFlags();
    static std::string getObjectTypeFlagMapping();

    // ---- Order positions of the active area.
    bool setOrderPosition(const std::string& className, const math::Vec3& point);
    math::Vec3 getOrderPosition(const std::string& className) const;
    std::string listOrderPositions() const;
    // Every area not made from a control point.
    void refreshOrderPositions();

    // ---- Categories.
    void createNewCategory(const std::string& name);
    // Empty for a number outside the categories.
    std::string getCategoryName(int number) const;
    // -1 for a name never created.
    int getCategoryFromName(const std::string& name) const;
    int getCategoryCount() const { return static_cast<int>(m_categoryNames.size()); }
    const std::vector<StrategicEntity*>& getCategoryTable(int category) const;

    // ---- Waypoints.
    void addWayPoint(const math::Vec3& point, const std::string& className, const std::string& a,
                     const std::string& b);
    bool removeWayPoint(const math::Vec3& point, const std::string& className, const std::string& a,
                        const std::string& b);
    bool removeClosestWayPoint(const math::Vec3& point);
    void clearWayPoints(const std::string& className, const std::string& a, const std::string& b);
    void setWayPointsToDraw(const std::string& a, const std::string& b);
    void clearWaypointToDraw() { m_waypointsToDraw = {-1, -1}; }
    AreaPair getWaypointsToDraw() const { return m_waypointsToDraw; }
    // The vehicle or infantry list of the pair's link; an empty list (and a
    // report) when the pair has none.
    const WaypointList& getWaypoints(bool vehicle, int a, int b) const;
    const std::map<AreaPair, AreaLink>& getWaypointMap() const { return m_waypointMap; }
    // The script lines of the links whose lower-index area passes the layer
    // filter ("" all, else layers joined by "|").
    void writeWaypoints(std::ostream& out, const std::string& layerFilter) const;
    void releaseWaypointDrawings();

    // ---- Navigation ready: every area refreshed from the game, the links
    // of neighbours made, every waypoint resolved.
    void linkNeighboursAndRefresh();
    void refreshFromGame(AIStrategicObject& area);

    // ---- Attraction.
    StrategicEntity* getMostAttractiveObject(const math::Vec3& point, int side) const;
    StrategicEntity* getMostAttractiveObjectFiltered(const math::Vec3& point, int side, bool ownedOnly) const;
    StrategicEntity* getMostAttractiveObjectForUnit(const math::Vec3& point, int unitType, int landingUnitType,
                                                    int side) const;

    // ---- Tracked objects.
    int addTrackedObject(IAIObject* object);
    void removeTrackedObject(IAIObject* object);
    void setTrackedObjectMark(IAIObject* object, int value);
    void clearTrackedObjectMark(IAIObject* object);
    // Marks cleared; each entry's direction towards the first entry close
    // to it, else its object's forward axis.
    void updateTrackedObjects();
    // The directions of updateTrackedObjects alone, the marks kept (an
    // object tracked while the game runs gets its direction at once).
    void refreshTrackedDirections();
    bool isTracked(IAIObject* object) const;
    void setTrackedObjectGeometry(ITrackedObjectGeometry* geometry) { m_trackedGeometry = geometry; }
    // Of the entries marked since the last update that count (all with
    // includeAll; otherwise those no human of the side holds: the marking
    // player's, or, when the game knows no such player, any living human of
    // the side's), the one whose object lies nearest the point, with its
    // direction and squared distance; null when none counts.
    IAIObject* findNearestTrackedObject(const math::Vec3& point, bool includeAll, int side, math::Vec3& direction,
                                        float& distanceSquared) const;
    const std::list<TrackedObject>& getTrackedObjects() const { return m_trackedObjects; }

    // ---- Switches.
    virtual bool resetStatuses();
    bool isDebugEnabled() const { return m_debugEnabled; }
    void setDebugEnabled(bool enabled) { m_debugEnabled = enabled; }
    bool getDrawVehicleSearchRadii() const { return m_drawVehicleSearchRadii; }
    void setDrawVehicleSearchRadii(bool draw) { m_drawVehicleSearchRadii = draw; }

private:
    bool registerArea(std::unique_ptr<AIStrategicObject> area, const std::string& category);
    bool checkNewArea(const std::string& name, int sourceLine);
    // The map index of a class name; -1 when none.
    static int classIndex(const std::string& name);
    void resolveWaypoint(StrategicWaypoint& waypoint) const;
    TrackedObject* findTracked(IAIObject* object);

    std::vector<std::unique_ptr<AIStrategicObject>> m_objects;
    std::vector<std::vector<StrategicEntity*>> m_categoryTables;
    std::vector<std::string> m_categoryNames;
    std::map<std::string, int> m_categoryIndexByName;
    // By name in order (walks), and the same entries hashed for lookups.
    std::map<std::string, AIStrategicObject*> m_strategicAreaMap;
    std::unordered_map<std::string, AIStrategicObject*> m_areaByName;
    std::map<const AIStrategicObject*, std::string> m_nameByArea;
    AIStrategicObject* m_activeArea = nullptr;
    std::map<AreaPair, AreaLink> m_waypointMap;
    AreaPair m_waypointsToDraw{-1, -1};
    std::list<TrackedObject> m_trackedObjects;
    ITrackedObjectGeometry* m_trackedGeometry = nullptr;
    bool m_debugEnabled = false;
    bool m_drawVehicleSearchRadii = false;

    static AIStrategicObjectManager* s_instance;
};

} // namespace ai

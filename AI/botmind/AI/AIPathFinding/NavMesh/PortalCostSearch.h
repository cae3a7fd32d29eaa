#pragma once
// What a cluster graph asks of the path-finding manager while it places its
// portals and fills its cost table: the cost classes of a path-finding map
// with their material cost tables, and polygon-level path searches between
// two portals, either at once or spread over frames in a lent search slot.
// The path-finding manager implements it.

#include <vector>

namespace ai {

class MaterialCostTable;
struct NavPortal;

class PortalCostSearch {
public:
    // Owner id under which the cluster graph's spread-out searches hold
    // their slot.
    static constexpr int kClusterCostOwner = 1234;

    virtual ~PortalCostSearch() = default;

    // Number of cost classes of the map: class c exists while c is below it.
    virtual int getCostClassCount(int map) = 0;
    // The material cost table of the map's class; null when the class has
    // none (every material is then impassable to it).
    virtual const MaterialCostTable* getCostClassTable(int map, int costClass) = 0;

    // The polygon path cost between two portals of the island, the search
    // kept to the allowed clusters; blocks until the search ends. The cost
    // is -1 when no path exists or a portal has no polygon; false (cost -1)
    // when no search could run (no search slot is free).
    virtual bool computePortalCostNow(int map, int island, const NavPortal& from, const NavPortal& to,
                                      int costClass, const std::vector<int>& allowedClusters, float& cost) = 0;

    // A polygon search slot for the owner; false (slot -1) when none is free.
    virtual bool acquirePolygonSearch(int& slot, int owner) = 0;
    // Gives the slot back; slot becomes -1.
    virtual void releasePolygonSearch(int& slot, int owner) = 0;
    // Continues the search between the two portals in the slot: false while
    // it runs, true with the cost (-1 for no path) when it has ended.
    virtual bool computePortalCost(int slot, int map, int island, const NavPortal& from, const NavPortal& to,
                                   int costClass, const std::vector<int>& allowedClusters, float& cost) = 0;
};

} // namespace ai

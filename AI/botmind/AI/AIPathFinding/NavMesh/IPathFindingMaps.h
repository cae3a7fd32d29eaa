#pragma once
// The path-finding manager's map side, used by AIMain and the console
// commands of "AIPathFinding": creating the maps by name, the active and
// trace map, the slots, loading and saving the meshes and the cost
// classes.

#include <string>

namespace ai {

class PathFindingMap;

class IPathFindingMaps {
public:
    virtual ~IPathFindingMaps() = default;
    // Makes the search slot pairs; answers the maximum number of bots read.
    virtual int createSearchSlots() = 0;
    virtual bool reset() = 0;
    // False (nothing made) for a name already in use, which also clears the
    // active map, and for a name that cannot become a file name or a 17th
    // map.
    virtual bool createMap(const std::string& name) = 0;
    virtual void setActiveMap(const std::string& name) = 0;
    virtual std::string getActiveMapName() = 0;
    virtual void setTraceMap(const std::string& name) = 0;
    virtual std::string getTraceMapName() = 0;
    virtual void saveQuadTrees() = 0;
    virtual void loadQuadTrees() = 0;
    virtual std::string getMapList() = 0;
    virtual void setMaxWaterDepth(float depth) = 0;
    virtual float getMaxWaterDepth() = 0;
    virtual void buildCostClasses() = 0;
    virtual PathFindingMap* getActiveMap() = 0;
};

} // namespace ai

#pragma once
// "IAIPathfindingCourier": the AI library's path queries for the game,
// answered by its path-finding manager. It is registered only while the AI
// runs with path finding; while the manager is absent every query answers
// its "nothing" value (0, -1 or false, outputs untouched). Operations in the
// library's slot order.

#include "Core/Math/Vector.h"

#include <string>

namespace ai {

class BotSquad;

class IAIPathfindingCourier {
public:
    virtual ~IAIPathfindingCourier() = default;
    virtual int getMapCount() = 0;
    virtual bool isValidMapIndex(int map) = 0;
    // Whether the point lies on the current (trace) map.
    virtual bool findPositionOnCurrentMap(const math::Vec3& point) = 0;
    virtual bool findPositionOnMap(int map, int kind, const math::Vec3& point) = 0;
    // The position a squad's member spawns at; false (out untouched) when
    // there is none.
    virtual bool chooseSpawnPosition(math::Vec3& out, BotSquad* squad) = 0;
    // The number of the path-finding map of that name; -1 when none.
    virtual int getMapIndex(const std::string& mapName) = 0;
    // Walks from start to end in samples steps and stops at the first point
    // on the infantry's mesh (written to point); false when none.
    virtual bool findFirstPointOnInfantryMesh(math::Vec3& point, const math::Vec3& start, const math::Vec3& end,
                                              int samples) = 0;
};

} // namespace ai

#pragma once
// "IAIPathfindingCourier": path queries for the game, passed to the
// path-finding manager. While the manager is absent (a level without the
// strategic layer) each query answers its "nothing" value: 0 maps, no valid
// index or position, no spawn position (out untouched), map index -1.
// Choosing a spawn position needs the squads, which the library does not
// hold yet: it finds none.

#include "AI/Interface/IAIPathfindingCourier.h"
#include "AI/Main/PublishedInterface.h"

namespace ai {

class AIPathfindingCourier final
    : public PublishedInterface<IAIPathfindingCourier, published::kPathfindingCourier> {
public:
    AIPathfindingCourier();
    ~AIPathfindingCourier() override;

    int getMapCount() override;
    bool isValidMapIndex(int map) override;
    // isValidPosition on the trace map for vehicle kind 1, materials
    // ignored.
    bool findPositionOnCurrentMap(const math::Vec3& point) override;
    bool findPositionOnMap(int map, int kind, const math::Vec3& point) override;
    bool chooseSpawnPosition(math::Vec3&, BotSquad*) override { return false; }
    int getMapIndex(const std::string& name) override;
    // The first of the samples from start to end on map 0 for the vehicle
    // type "Infantery".
    bool findFirstPointOnInfantryMesh(math::Vec3& point, const math::Vec3& start, const math::Vec3& end,
                                      int samples) override;

    static AIPathfindingCourier* instance() { return s_instance; }

private:
    static AIPathfindingCourier* s_instance;
};

} // namespace ai

#pragma once
// "IAIPathfindingCourier": path queries for the game, passed to the
// path-finding manager. While the manager is absent (no navigation maps for
// the level yet) each query answers its "nothing" value: 0 maps, no valid
// index or position, no spawn position (out untouched), map index -1.

#include "AI/Interface/IAIPathfindingCourier.h"
#include "AI/Main/PublishedInterface.h"

namespace ai {

class AIPathfindingCourier final
    : public PublishedInterface<IAIPathfindingCourier, published::kPathfindingCourier> {
public:
    AIPathfindingCourier();
    ~AIPathfindingCourier() override;

    int getMapCount() override { return 0; }
    bool isValidMapIndex(int) override { return false; }
    bool findPositionOnCurrentMap(const math::Vec3&) override { return false; }
    bool findPositionOnMap(int, int, const math::Vec3&) override { return false; }
    bool chooseSpawnPosition(math::Vec3&, BotSquad*) override { return false; }
    int getMapIndex(const std::string&) override { return -1; }
    bool findFirstPointOnInfantryMesh(math::Vec3&, const math::Vec3&, const math::Vec3&, int) override
    {
        return false;
    }

    static AIPathfindingCourier* instance() { return s_instance; }

private:
    static AIPathfindingCourier* s_instance;
};

} // namespace ai

#pragma once
// What the aerial height map samples, as the loaded library has it: the
// game's terrain (extent, origin, height) and its height rays through the
// world's objects, read from the library's interface table when asked (the
// level is prepared first when the game has made no terrain yet). A
// missing terrain gives an empty extent, so a build makes no cells.

#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"

namespace ai {

class LibraryAerialHeightSource final : public AerialHeightSource {
public:
    int getTerrainSizeX() override;
    int getTerrainSizeZ() override;
    int getTerrainOriginX() override;
    int getTerrainOriginZ() override;
    float getTerrainHeight(float x, float z) override;
    bool castHeightRay(const math::Vec3& from, const math::Vec3& to, float& hitY) override;
};

} // namespace ai

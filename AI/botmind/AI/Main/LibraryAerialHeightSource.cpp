#include "AI/Main/LibraryAerialHeightSource.h"

#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/LibraryPathFindingServices.h"

namespace ai {

namespace {

// The game makes its terrain when the level is prepared: asking for it here
// prepares the level when that has not happened yet (a level script builds
// the map before the AI starts).
IAITerrain* terrain()
{
    return libraryPathFindingServices()->terrain();
}

} // namespace

int LibraryAerialHeightSource::getTerrainSizeX()
{
    return terrain() ? terrain()->getWidth() : 0;
}

int LibraryAerialHeightSource::getTerrainSizeZ()
{
    return terrain() ? terrain()->getDepth() : 0;
}

int LibraryAerialHeightSource::getTerrainOriginX()
{
    return terrain() ? terrain()->getMinX() : 0;
}

int LibraryAerialHeightSource::getTerrainOriginZ()
{
    return terrain() ? terrain()->getMinZ() : 0;
}

float LibraryAerialHeightSource::getTerrainHeight(float x, float z)
{
    return terrain() ? terrain()->getHeight(x, z) : 0.0f;
}

bool LibraryAerialHeightSource::castHeightRay(const math::Vec3& from, const math::Vec3& to, float& hitY)
{
    auto* environment = AIInterfaceTable::get<IAIObjectEnvironment>(AIInterfaceTable::IAIObjectEnvironment);
    return environment && environment->rayTestHeight(from, to, -1, hitY);
}

} // namespace ai

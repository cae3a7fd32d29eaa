#include "AI/Main/LibraryAerialHeightSource.h"

#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/LibraryPathFindingServices.h"

namespace ai {

namespace {

// As the path-finding manager finds it: a level whose script has not
// started the AI has the game prepare its terrain first.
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

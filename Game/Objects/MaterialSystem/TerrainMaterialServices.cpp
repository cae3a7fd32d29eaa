/*
 * Answers the physics side's questions about terrain materials by looking indices up in the global
 * material manager. A single file-local object implements the interface; registering passes its
 * address to the physics side and unregistering withdraws it. While there is no material manager
 * the lookups answer false.
 */
#include "Game/Objects/MaterialSystem/TerrainMaterialServices.h"

#include "Game/Objects/MaterialSystem/Material.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Physics/TerrainMaterials.h"
#include "Scene/Object/IObjectTemplate.h"

#include <vector>

namespace game {

namespace {

class TerrainMaterialServices final : public physics::ITerrainMaterials {
public:
    bool hasMaterial(unsigned index) override
    {
        return g_materialManager && g_materialManager->getMaterialById(index) != nullptr;
    }
    bool hasWaterPhysics(unsigned index) override
    {
        Material* m = g_materialManager ? g_materialManager->getMaterialPtr(index) : nullptr;
        return m && m->getHasWaterPhysics();
    }
    bool mapsWaterMaterial(world::IObjectTemplate* objectTemplate) override
    {
        if (!objectTemplate)
            return false;
        const auto* map = static_cast<const std::vector<world::MaterialMapEntry>*>(objectTemplate->getMaterialMap());
        if (!map)
            return false;
        // Negative ids are passed over before the cast, because -1 would turn into the index
        // 4294967295.
        for (const world::MaterialMapEntry& entry : *map)
            if (entry.id >= 0 && hasWaterPhysics(static_cast<unsigned>(entry.id)))
                return true;
        return false;
    }
};

TerrainMaterialServices g_terrainServices;

} // namespace

void registerTerrainMaterialServices()
{
    physics::setTerrainMaterials(&g_terrainServices);
}

void unregisterTerrainMaterialServices()
{
    // The slot is cleared only while it still holds this object, so services that someone else has
    // set since stay in place.
    if (physics::getTerrainMaterials() == &g_terrainServices)
        physics::setTerrainMaterials(nullptr);
}

} // namespace game

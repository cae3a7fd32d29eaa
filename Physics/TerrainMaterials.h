#pragma once
// What the terrain asks of the material manager: whether an index has a
// material of its own, whether a material has water physics, and whether an
// object template maps a material with water physics. The material module
// registers its answer; while nothing is registered the terrain finds no
// materials and no water objects.

namespace world {
class IObjectTemplate;
}

namespace physics {

class ITerrainMaterials {
public:
    // The material manager holds a material of its own for the index.
    virtual bool hasMaterial(unsigned index) = 0;
    // The material the manager answers for the index has water physics.
    virtual bool hasWaterPhysics(unsigned index) = 0;
    // The template's material map names a material with water physics.
    virtual bool mapsWaterMaterial(world::IObjectTemplate* objectTemplate) = 0;

protected:
    ~ITerrainMaterials() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setTerrainMaterials(ITerrainMaterials* materials);
ITerrainMaterials* getTerrainMaterials();

} // namespace physics

#pragma once
// The material manager (named singleton "MaterialManager"): one Material per
// id and one MaterialCell per ordered pair of ids, filled by the material
// scripts through the console objects "Material" and "MaterialManager" and
// emptied at level unload. The console commands edit the active material
// and the active cell.

#include "Core/IRefCounted.h"
#include "Game/Objects/MaterialSystem/Material.h"
#include "Game/Objects/MaterialSystem/MaterialCell.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace game {

constexpr int kIdMaterialManager = 50350;
constexpr int kClassIdMaterialManager = 50351;

class MaterialManager : public core::IRefCounted {
public:
    using MaterialMap = std::map<unsigned, std::unique_ptr<Material>>;

    MaterialManager();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // Creates the material with defaults when the id has none and makes it
    // active. An id of 10000 or more is reported and leaves no active
    // material.
    void setActiveMaterial(unsigned id);
    // A new material under the first free id 0..254 (a copy of the template
    // material, or with defaults); null when all are in use.
    Material* createMaterial(const std::string& name, Material* templateMaterial);
    unsigned getActiveMaterialId() const { return m_activeId; }
    void deleteMaterial(unsigned id);
    // Copies the cells of source to target; the switches in order: first
    // id, second id, replace, damage modifier, effect, decal and sound
    // templates, radio messages.
    void copyCells(unsigned source, unsigned target, bool firstId, bool secondId, bool replace, bool damageMod,
                   bool effects, bool decals, bool sounds, bool radio);
    void copyCells(unsigned source, unsigned target);
    unsigned findMaterialIdByName(const std::string& name);
    // The active material; null while none is active.
    Material* getActiveMaterial();
    // The material of the id, else material 0 (null when neither exists).
    Material* getMaterialPtr(unsigned id);
    const MaterialMap& getMaterials() const { return m_materials; }
    void setReservedFloat(float value) { m_reservedFloat = value; }
    float getReservedFloat() const { return m_reservedFloat; }
    void setDefaultDamageMod(float value) { m_defaultDamageMod = value; }
    float getDefaultDamageMod() const { return m_defaultDamageMod; }
    void setActiveSecondId(unsigned id);
    unsigned getActiveSecondId() const { return m_activeSecondId; }
    MaterialCell* getOrCreateActiveCell();
    // Null when either id is 10000 or more; otherwise the pair becomes the
    // active pair and its cell (created empty when new) is returned.
    MaterialCell* getOrCreateCell(unsigned first, unsigned second);
    MaterialCell* getActiveCell();
    MaterialCell* getCell(unsigned first, unsigned second);
    void deleteCell(unsigned first, unsigned second);

    float getDamageMod(unsigned first, unsigned second);
    world::IObjectTemplate* getEffectTemplate(unsigned first, unsigned second, unsigned key);
    world::IObjectTemplate* getDecalTemplate(unsigned first, unsigned second, unsigned key);
    world::IObjectTemplate* getSoundTemplate(unsigned first, unsigned second, unsigned key);
    core::IRefCounted* getSound(unsigned first, unsigned second, unsigned key, bool fallback);
    std::string getRadioMessage(unsigned first, unsigned second, unsigned key, bool fallback);
    float getFriction(unsigned id);
    float getElasticity(unsigned id);
    float getResistance(unsigned id);
    float getPairFriction(unsigned first, unsigned second);

    // Destroys every material and cell (level unload).
    void clear();
    // The material and cell scripts; true when the stream took all of it.
    bool writeMaterials(std::ostream& stream);
    bool writeCells(std::ostream& stream);
    Material* findMaterialByName(const std::string& name);
    // Without the fallback to material 0.
    Material* getMaterialById(unsigned id);

    // The number of cells.
    std::size_t getCellCount() const { return m_cells.size(); }

protected:
    ~MaterialManager() override;

private:
    static std::uint32_t cellKey(unsigned first, unsigned second) { return first * kMaterialIdLimit + second; }
    MaterialCell* fetchOrCreate(unsigned first, unsigned second);
    using CellTemplateGetter = world::IObjectTemplate* (MaterialCell::*)(unsigned, bool) const;
    world::IObjectTemplate* pairTemplate(unsigned first, unsigned second, unsigned key, CellTemplateGetter get);

    int m_refCount = 1;
    MaterialMap m_materials;
    unsigned m_activeId = kNoMaterial;
    unsigned m_activeSecondId = kNoMaterial;
    float m_reservedFloat = 0.1f;
    float m_defaultDamageMod = 1.0f;
    std::unordered_map<std::uint32_t, std::unique_ptr<MaterialCell>> m_cells;
};

// Null until created (by the class manager, then again by the module
// manager after module initialisation).
extern MaterialManager* g_materialManager;
// The damage factor of a pair of materials from the published manager; 1
// while none is published.
float materialDamageFactor(int first, int second);

} // namespace game

#pragma once
// A heightmap that terrain tools can change: it writes its data files back,
// keeps a modified flag and writes single samples while keeping the ray
// test's pyramid conservative.

#include "Physics/Heightmap.h"
#include "Scene/Object/IObject.h"

namespace physics {

inline constexpr int kIdConsoleSaveable = 923378943;

class HeightmapEditable final : public Heightmap, public IHeightmapEditable {
public:
    HeightmapEditable();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    std::uint32_t getSample(int x, int z) override;
    bool saveHeightData(const std::string& name) override;
    bool saveMaterialData(const std::string& name) override;
    bool isModified() override;
    void setModified(bool modified) override;

    bool createFlat(int height) override;
    void createMaterials(std::uint8_t material) override;
    void setSample(int x, int z, std::uint32_t value) override;
    const void* getSamples() override;
    void setSamples(const void* data) override;
    void setSampleValueAt(float x, float z, float value) override;
    void setHeightAt(float x, float z, float height, int flags) override;
    void setSampleNear(float x, float z, float value, int flags) override;

    // The console-save part: writes nothing.
    bool saveConsoleLines(std::ostream&) { return false; }

private:
    ~HeightmapEditable() override;
    void writeSample(int x, int z, std::uint32_t value, int flags);

    bool m_modified = false;
    world::ConsoleSaveableOf<HeightmapEditable> m_saveable{*this};
};

// Sends an area event (id 100) for the rectangle on the terrain channel.
void sendTerrainAreaEvent(float minX, float minZ, float maxX, float maxZ);

} // namespace physics

#pragma once
// The heightmap cluster: the level's terrain, an odd-sized square grid of
// heightmaps centred on the world origin; picks the heightmap under a
// position for every terrain query and walks segments across heightmaps.

#include "Core/EventManager.h"
#include "Core/IRefCounted.h"
#include "Physics/IHeightmapCluster.h"

#include <vector>

namespace physics {

// The largest cluster accepted: cells from -9 to 9, so that every cell has
// a one-digit file suffix.
inline constexpr int kMaxClusterSize = 19;
// The largest world size of one cell, so that the cluster's world size and
// half sizes stay well inside an int.
inline constexpr int kMaxHeightmapWorldSize = 1 << 24;

class HeightmapCluster : public core::RefCounted<IHeightmapCluster>, public core::IEventHandler {
public:
    HeightmapCluster();

    void* queryInterface(int interfaceId) override;

    void init() override;
    void clear() override;
    void reset() override;
    void setClusterSize(int n) override;
    int getClusterSize() override;
    void setHeightmapSize(int size) override;
    int getHeightmapSize() override;
    int getClusterWorldSize() override;
    void addHeightmap(const std::string& className, int x, int z) override;
    void setCurrentHeightmap(IHeightmap* heightmap) override;
    IHeightmap* getCurrentHeightmap() override;
    IHeightmap* getPrimaryHeightmap() override;
    IHeightmap* getHeightmap(int x, int z) override;
    bool findHeightmapCell(IHeightmap* heightmap, int& x, int& z) override;
    IHeightmap* getHeightmapAt(float x, float z) override;
    void worldToCell(float x, float z, int& cx, int& cz) override;
    Vec3 getPrimaryScale() override;
    Vec3 getSecondaryScale() override;
    void setSeaWaterLevel(float level) override;
    float getSeaWaterLevel() override;
    int getReserved(int a, int b) override;
    float getHeight(const Vec3& p) override;
    float getHeight(float x, float z) override;
    float getSurfaceHeight(const Vec3& p) override;
    float getSurfaceHeight(float x, float z) override;
    void getNormal(const Vec3& p, Vec3& out) override;
    void getNormal(float x, float z, Vec3& out) override;
    float getHeightAndNormal(float x, float z, Vec3& normal, std::uint8_t& material) override;
    bool getTriangle(float x, float z, Vec3& normal, Vec3& a, Vec3& b, Vec3& c, std::uint8_t& material) override;
    bool getCellCorners(float x, float z, Vec3 corners[4], bool& inFirstTriangle) override;
    bool rayTest(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance, Vec3& hitNormal,
                 std::uint8_t& material, bool withWater) override;
    std::uint8_t getMaterial(float x, float z) override;
    float getWaterHeight(const Vec3& p) override;
    float getWaterHeight(float x, float z) override;
    bool isInside(float x, float z) override;
    void runDebugRayTests() override;
    void simulateWaterAll() override;
    void setSmoothNormals(bool on) override;
    bool getSmoothNormals() override;
    void debugCheckMaterials() override;

    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

protected:
    // The heightmap's ray test of the part of the segment over its extent.
    static bool rayTestWithin(IHeightmap* hm, const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance,
                              Vec3& hitNormal, std::uint8_t& material, bool withWater);

    ~HeightmapCluster() override;

    // Calls f(heightmap, x, z) for every filled cell, rows from -c/2 upward.
    template <class F>
    void forEachHeightmap(F f)
    {
        const int h = m_clusterSize / 2;
        for (int z = -h; z <= h; ++z)
            for (int x = -h; x <= h; ++x)
                if (IHeightmap* hm = getHeightmap(x, z))
                    f(hm, x, z);
    }
    // The largest |x| or |z| of a filled cell.
    int usedHalfSize();
    int axisToCell(float v);

    IHeightmap* m_current = nullptr;
    IHeightmap* m_primary = nullptr;
    int m_clusterSize = 0;
    std::vector<IHeightmap*> m_cells;
    float m_heightmapSize = 0.0f;
    bool m_smoothNormals = false;
    bool m_handlerRegistered = false;
};

// The operation behind heightmapcluster.create: registers the singleton
// "HeightmapCluster" anew for "vosk.zum.world." + the class name cut at its
// last "Editable", when the class manager knows that class.
void setHeightmapClusterClass(const std::string& className);

} // namespace physics

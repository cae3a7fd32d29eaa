/*
 * Gives the game one entry point for terrain, so callers pass a position without first choosing a
 * block. Grid setup and queries sit in one interface, the tools' height edits, brushes and edge
 * operations in a second. The queries resemble those of a single block but have no Local forms.
 * Game code reaches the cluster through the global pointer at the end, which has to be tested
 * wherever code can run before the terrain is created.
 */
#pragma once
// The terrain of a level: IHeightmapCluster, an odd-sized square grid of
// heightmaps centred on the world origin that answers every terrain query
// of the game; IHeightmapClusterEditable, the terrain tools' operations.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>

namespace physics {

// Only pointers to IHeightmap appear here, so the forward declaration suffices; code that calls a
// block's methods must include Physics/IHeightmap.h itself.
class IHeightmap;
using math::Vec3;

inline constexpr int kIdHeightmapCluster = 820000;
inline constexpr int kIdHeightmapClusterEditable = 820003;
inline constexpr int kClassIdHeightmapCluster = 821000;
inline constexpr int kClassIdHeightmapClusterEditable = 821003;
inline constexpr const char* kClassHeightmapCluster = "vosk.zum.world.HeightmapCluster";
inline constexpr const char* kClassHeightmapClusterEditable = "vosk.zum.world.HeightmapClusterEditable";
inline constexpr const char* kSingletonHeightmapCluster = "HeightmapCluster";

class IHeightmapCluster : public core::IRefCounted {
public:
    virtual void init() = 0;
    virtual void clear() = 0;
    virtual void reset() = 0;
    // The size counts blocks along one side and has to be odd for a block to sit in the middle: 3
    // gives 9 blocks with one on each side of the centre, while 4 has no middle block.
    virtual void setClusterSize(int n) = 0;
    virtual int getClusterSize() = 0;
    virtual void setHeightmapSize(int size) = 0;
    virtual int getHeightmapSize() = 0;
    virtual int getClusterWorldSize() = 0;
    // Returns nothing, so a caller that needs the new block must look it up afterwards, for
    // example with getHeightmap.
    virtual void addHeightmap(const std::string& className, int x, int z) = 0;
    virtual void setCurrentHeightmap(IHeightmap* heightmap) = 0;
    virtual IHeightmap* getCurrentHeightmap() = 0;
    virtual IHeightmap* getPrimaryHeightmap() = 0;
    virtual IHeightmap* getHeightmap(int x, int z) = 0;
    virtual bool findHeightmapCell(IHeightmap* heightmap, int& x, int& z) = 0;
    virtual IHeightmap* getHeightmapAt(float x, float z) = 0;
    virtual void worldToCell(float x, float z, int& cx, int& cz) = 0;
    virtual Vec3 getPrimaryScale() = 0;
    virtual Vec3 getSecondaryScale() = 0;
    virtual void setSeaWaterLevel(float level) = 0;
    virtual float getSeaWaterLevel() = 0;
    virtual int getReserved(int a, int b) = 0;
    virtual float getHeight(const Vec3& p) = 0;
    virtual float getHeight(float x, float z) = 0;
    virtual float getSurfaceHeight(const Vec3& p) = 0;
    virtual float getSurfaceHeight(float x, float z) = 0;
    virtual void getNormal(const Vec3& p, Vec3& out) = 0;
    virtual void getNormal(float x, float z, Vec3& out) = 0;
    virtual float getHeightAndNormal(float x, float z, Vec3& normal, std::uint8_t& material) = 0;
    // Unlike the block's own getTriangle and getCellCorners, which return void, these return a
    // bool that the caller must check before using the outputs.
    virtual bool getTriangle(float x, float z, Vec3& normal, Vec3& a, Vec3& b, Vec3& c, std::uint8_t& material) = 0;
    virtual bool getCellCorners(float x, float z, Vec3 corners[4], bool& inFirstTriangle) = 0;
    virtual bool rayTest(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance, Vec3& hitNormal,
                         std::uint8_t& material, bool withWater) = 0;
    virtual std::uint8_t getMaterial(float x, float z) = 0;
    virtual float getWaterHeight(const Vec3& p) = 0;
    virtual float getWaterHeight(float x, float z) = 0;
    virtual bool isInside(float x, float z) = 0;
    virtual void runDebugRayTests() = 0;
    virtual void simulateWaterAll() = 0;
    virtual void setSmoothNormals(bool on) = 0;
    virtual bool getSmoothNormals() = 0;
    virtual void debugCheckMaterials() = 0;

protected:
    ~IHeightmapCluster() override = default;
};

// Repeats getHeight and getSurfaceHeight with the signatures of IHeightmapCluster, so in a class
// implementing both interfaces one body serves both declarations and a change to it affects game
// and tools alike.
class IHeightmapClusterEditable : public core::IRefCounted {
public:
    virtual bool saveTerrainScript(const std::string& levelPath) = 0;
    virtual void setFlatTerrain(bool on) = 0;
    virtual bool getFlatTerrain() = 0;
    virtual void setSimulateWater(bool on) = 0;
    virtual bool getSimulateWater() = 0;
    virtual void setSimulatedWaterDepth(float depth) = 0;
    virtual float getSimulatedWaterDepth() = 0;
    virtual float getHeight(float x, float z) = 0;
    virtual void setHeight(float x, float z, float height) = 0;
    virtual void addHeight(float x, float z, float delta) = 0;
    virtual float getSurfaceHeight(float x, float z) = 0;
    virtual void setHeightAt(float x, float z, float height, int flags) = 0;
    virtual void addHeightAt(float x, float z, float delta, int flags) = 0;
    virtual bool importSurroundingRawHeightMap(const std::string& name) = 0;
    // The brush centre is a pair of integers, unlike the float positions above. A float passed
    // here is cut towards zero, so 0.9 and -0.9 both become 0; round explicitly before the call.
    virtual void raiseBrush(int x, int z, float radius, float amount, int flags) = 0;
    // Strength comes before target and both are floats, so swapping them still compiles.
    virtual void flattenBrush(int x, int z, float radius, float strength, float target, int flags) = 0;
    virtual void smoothBrush(int x, int z, float radius, float strength, int flags) = 0;
    virtual void noiseBrush(int x, int z, float radius, float amount, int flags) = 0;
    virtual void smoothEdges(int width, float noise, float offsetScale) = 0;
    virtual void stitchEdges() = 0;

protected:
    ~IHeightmapClusterEditable() override = default;
};

// The level's terrain: the singleton "HeightmapCluster", published here by
// the class manager; null until it is created.
extern IHeightmapCluster* g_heightmapCluster;

} // namespace physics

/*
 * Sets the contract for one block of terrain, with no implementation here. Setup, material access
 * and queries go through one reference-counted interface, writes to the height samples through a
 * second. Height, normal, triangle, ray and water queries come in pairs, one with Local in its
 * name, so a caller must keep to one coordinate space throughout a calculation. Grid access takes
 * integer indices, position queries take floats. Both destructors are protected, so holders cannot
 * delete a block through these pointers and have to use its reference count.
 */
#pragma once
// The terrain block interfaces: IHeightmap, one square grid of height samples
// with a material map, placed by the heightmap cluster; IHeightmapEditable,
// the sample writes of terrain tools.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace world {
class IObject;
}

namespace physics {

using math::Vec3;

// Interface ids lie at 820000 and up, class ids at 821000 and up. Physics/IHeightmapCluster.h uses
// 820000, 820003, 821000 and 821003 from the same ranges, so a new id must avoid the values in
// both headers.
inline constexpr int kIdHeightmap = 820001;
inline constexpr int kIdHeightmapEditable = 820002;
inline constexpr int kClassIdHeightmap = 821001;
inline constexpr int kClassIdHeightmapEditable = 821002;
inline constexpr const char* kClassHeightmap = "vosk.zum.world.Heightmap";
inline constexpr const char* kClassHeightmapEditable = "vosk.zum.world.HeightmapEditable";

// The sea water level of a heightmap that was given none.
inline constexpr float kDefaultSeaWaterLevel = -10000.0f;

class IHeightmap : public core::IRefCounted {
public:
    // Saving returns a result, but loading and creating return void, so the call itself tells the
    // caller nothing about failure.
    virtual void loadHeightData(const std::string& name) = 0;
    virtual bool saveHeightData(const std::string& name) = 0;
    virtual void createHeightData(const std::string& name) = 0;
    virtual bool isModified() = 0;
    virtual void setModified(bool modified) = 0;
    virtual void setSize(int x, int z) = 0;
    virtual void getSize(int& x, int& z) = 0;
    virtual void setOffset(int x, int z) = 0;
    virtual void getOffset(int& x, int& z) = 0;
    virtual void getHalfSize(int& x, int& z) = 0;
    virtual float getMinX() = 0;
    virtual float getMaxX() = 0;
    virtual float getMinZ() = 0;
    virtual float getMaxZ() = 0;
    virtual void setBitResolution(int bits) = 0;
    virtual int getBitResolution() = 0;
    virtual void setScale(const Vec3& scale) = 0;
    virtual Vec3 getScale() = 0;
    virtual void setSmoothNormals(bool on) = 0;
    virtual bool getSmoothNormals() = 0;
    virtual void setSeaWaterLevel(float level) = 0;
    virtual float getSeaWaterLevel() = 0;
    virtual int getMaterialScale() = 0;
    virtual void setMaterialScale(int scale) = 0;
    virtual void loadMaterialData(const std::string& name) = 0;
    virtual bool saveMaterialData(const std::string& name) = 0;
    virtual std::uint8_t getMaterialAtGrid(int x, int z) = 0;
    virtual std::uint8_t getMaterial(float x, float z) = 0;
    // A material is one byte, 0 to 255; an int of 256 passed here converts to 0 instead of being
    // rejected.
    virtual void setMaterialAtGrid(int x, int z, std::uint8_t material) = 0;
    virtual std::uint32_t getSample(int x, int z) = 0;
    virtual float getHeightLocal(const Vec3& p) = 0;
    virtual float getHeightLocal(float x, float z) = 0;
    virtual float getHeight(const Vec3& p) = 0;
    virtual float getHeight(float x, float z) = 0;
    virtual void getNormalLocal(const Vec3& p, Vec3& out) = 0;
    virtual void getNormalLocal(float x, float z, Vec3& out) = 0;
    virtual void getNormal(const Vec3& p, Vec3& out) = 0;
    virtual void getNormal(float x, float z, Vec3& out) = 0;
    virtual float getSurfaceHeight(const Vec3& p) = 0;
    virtual float getSurfaceHeight(float x, float z) = 0;
    virtual float getHeightAndNormalLocal(float x, float z, Vec3& normal, std::uint8_t& material) = 0;
    virtual float getHeightAndNormal(float x, float z, Vec3& normal, std::uint8_t& material) = 0;
    virtual void getTriangle(float x, float z, Vec3& normal, Vec3& a, Vec3& b, Vec3& c,
                             std::uint8_t& material) = 0;
    virtual void getTriangleLocal(float x, float z, Vec3& normal, Vec3& a, Vec3& b, Vec3& c,
                                  std::uint8_t& material) = 0;
    // The 4 in the parameter is not enforced, because an array parameter is really a pointer; the
    // caller must supply room for four Vec3.
    virtual void getCellCorners(float x, float z, Vec3 corners[4], bool& inFirstTriangle) = 0;
    // The bool is the only hit signal. Nothing here promises that the output arguments are written
    // on a miss, so read them only after true.
    virtual bool rayTestLocal(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance,
                              Vec3& hitNormal, std::uint8_t& material, bool withWater) = 0;
    virtual bool rayTest(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance, Vec3& hitNormal,
                         std::uint8_t& material, bool withWater) = 0;
    virtual void getHeightRangeLocal(float minX, float minZ, float maxX, float maxZ, float& min, float& max) = 0;
    virtual void getHeightRange(float minX, float minZ, float maxX, float maxZ, float& min, float& max) = 0;
    virtual float getWaterHeightLocal(const Vec3& p) = 0;
    virtual float getWaterHeightLocal(float x, float z) = 0;
    virtual float getWaterHeight(const Vec3& p) = 0;
    virtual float getWaterHeight(float x, float z) = 0;
    virtual void simulateWater(std::vector<world::IObject*>& waterObjects) = 0;
    virtual bool areAllMaterialsMapped() = 0;
    virtual void replaceUnmappedMaterials(std::uint8_t replacement) = 0;
    virtual void debugCheckMaterials() = 0;

protected:
    ~IHeightmap() override = default;
};

// Flags of the sample writes: bit 0 allows raising a sample, bit 1 lowering.
inline constexpr int kSampleRaise = 1;
// The bits combine: kSampleRaise | kSampleLower is 3 and allows both directions, 1 allows raising
// only, and 0 allows neither.
inline constexpr int kSampleLower = 2;

// Derives from IRefCounted separately from IHeightmap. A class inheriting directly from both has
// two IRefCounted bases, so a cast to IRefCounted must first pick one interface, while a single
// isModified or setModified overrides both declarations.
class IHeightmapEditable : public core::IRefCounted {
public:
    virtual bool createFlat(int height) = 0;
    virtual void createMaterials(std::uint8_t material) = 0;
    virtual void setSample(int x, int z, std::uint32_t value) = 0;
    virtual const void* getSamples() = 0;
    // The pointer carries neither length nor element width, so the caller's buffer must already
    // match the block's sample layout.
    virtual void setSamples(const void* data) = 0;
    virtual void setSampleValueAt(float x, float z, float value) = 0;
    virtual void setHeightAt(float x, float z, float height, int flags) = 0;
    virtual void setSampleNear(float x, float z, float value, int flags) = 0;
    virtual bool isModified() = 0;
    virtual void setModified(bool modified) = 0;

protected:
    ~IHeightmapEditable() override = default;
};

} // namespace physics

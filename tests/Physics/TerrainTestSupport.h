#pragma once
// Shared pieces of the terrain tests: the fixture level written by
// make_terrain_fixture.py, a stand-in for the material manager, an object
// manager that reports a fixed list of objects along every line, small
// generated heightmaps and the brute-force ray oracle over their triangles.

#include "FileTestSupport.h"
#include "IO/File/IFileSystem.h"
#include "Physics/Heightmap.h"
#include "Physics/HeightmapEditable.h"
#include "Physics/TerrainMaterials.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace physics::test {

// The fixture folder relative to the work folder, ending in '/'.
inline const std::string& terrainFixtures()
{
    static const std::string folder = [] {
        const std::string name = "terrain-level";
        const std::string script = std::string(QV_SOURCE_ROOT) + "/tests/Physics/make_terrain_fixture.py";
        if (!iotest::run("/usr/bin/python3 '" + script + "' '" + iotest::workFolder() + "/" + name + "'"))
            ADD_FAILURE() << "could not write the terrain fixtures";
        return name + "/";
    }();
    return folder;
}

// Material indices with water physics and indices with a material; the
// templates that map a water material.
struct StandInMaterials final : ITerrainMaterials {
    std::set<unsigned> water;
    std::set<unsigned> known;
    std::set<world::IObjectTemplate*> waterTemplates;
    int waterQuestions = 0;

    bool hasMaterial(unsigned index) override { return known.count(index) != 0; }
    bool hasWaterPhysics(unsigned index) override
    {
        ++waterQuestions;
        return water.count(index) != 0;
    }
    bool mapsWaterMaterial(world::IObjectTemplate* t) override { return waterTemplates.count(t) != 0; }
};

// Registers the stand-in while it lives.
struct MaterialsScope {
    StandInMaterials materials;
    MaterialsScope() { setTerrainMaterials(&materials); }
    ~MaterialsScope() { setTerrainMaterials(nullptr); }
};

// Every line query answers the listed objects the filter accepts, in list
// order.
class ListedObjects : public world::ObjectManager {
public:
    std::vector<world::IObject*> objects;
    int lineQueries = 0;
    void queryLine(const math::Vec3&, const math::Vec3&, world::ObjectList& list, world::ObjectFilter* filter, bool,
                   int, bool) override
    {
        ++lineQueries;
        list.clear();
        for (world::IObject* object : objects)
            if (!filter || filter->test(object))
                list.push_back(object);
    }
};

// A square editable heightmap of side n with the samples given (row by
// row, rows of increasing z), filled through its sample interface.
inline HeightmapEditable* makeHeightmap(int n, int bits, const Vec3& scale, const std::vector<std::uint32_t>& values)
{
    auto* hm = new HeightmapEditable();
    hm->setSize(n, n);
    hm->setBitResolution(bits);
    hm->setScale(scale);
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        if (bits == 16)
            bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    hm->setSamples(bytes.data());
    return hm;
}

// Rough random terrain below top.
inline std::vector<std::uint32_t> roughSamples(int n, unsigned seed, std::uint32_t top)
{
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> values(static_cast<std::size_t>(n) * n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const double wave = 0.5 + 0.35 * std::sin(x * 0.31) * std::cos(z * 0.23);
            const double jitter = std::uniform_real_distribution<double>(-0.15, 0.15)(rng);
            values[static_cast<std::size_t>(z) * n + x] =
                static_cast<std::uint32_t>(std::clamp(wave + jitter, 0.0, 1.0) * top);
        }
    return values;
}

// The nearest crossing of the segment with the terrain's triangles (two per
// cell, split from corner (x + 1, z) to (x, z + 1)) and, with water heights,
// with the flat water square over each 2 x 2 block of cells. Positions are
// local; false when nothing is crossed.
struct OracleHit {
    Vec3 position;
    Vec3 normal;
    bool water = false;
};

inline bool segmentTriangle(const Vec3& s, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c, float& t)
{
    // Moller-Trumbore, both faces.
    const Vec3 e1 = b - a, e2 = c - a;
    const Vec3 p = Vec3::cross(d, e2);
    const float det = Vec3::dot(e1, p);
    if (std::fabs(det) < 1e-12f)
        return false;
    const float inv = 1.0f / det;
    const Vec3 q = s - a;
    const float u = Vec3::dot(q, p) * inv;
    if (u < -1e-6f || u > 1 + 1e-6f)
        return false;
    const Vec3 r = Vec3::cross(q, e1);
    const float v = Vec3::dot(d, r) * inv;
    if (v < -1e-6f || u + v > 1 + 1e-6f)
        return false;
    t = Vec3::dot(e2, r) * inv;
    return t >= 0.0f && t <= 1.0f;
}

inline bool oracleRay(Heightmap& hm, const Vec3& start, const Vec3& end, bool withWater, OracleHit& out)
{
    int n, unused;
    hm.getSize(n, unused);
    const int half = n / 2;
    const Vec3 scale = hm.getScale();
    const Vec3 d = end - start;
    auto corner = [&](int i, int j) {
        return Vec3(static_cast<float>(i) * scale.x, static_cast<float>(hm.getSample(i, j)) * scale.y,
                    static_cast<float>(j) * scale.z);
    };
    float best = 2.0f;
    for (int j = -half; j < n - 1 - half; ++j)
        for (int i = -half; i < n - 1 - half; ++i) {
            const Vec3 c00 = corner(i, j), c10 = corner(i + 1, j), c01 = corner(i, j + 1), c11 = corner(i + 1, j + 1);
            float t;
            if (segmentTriangle(start, d, c00, c10, c01, t) && t < best) {
                best = t;
                out.normal = Vec3::cross(c01 - c00, c10 - c00);
                out.water = false;
            }
            if (segmentTriangle(start, d, c10, c11, c01, t) && t < best) {
                best = t;
                out.normal = Vec3::cross(c11 - c01, c10 - c01);
                out.water = false;
            }
        }
    const std::vector<float>& water = hm.getWaterHeights();
    if (withWater && !water.empty() && d.y != 0.0f) {
        const int w = (n - 1) / 2;
        for (int b = 0; b < w; ++b)
            for (int a = 0; a < w; ++a) {
                const float wh = water[static_cast<std::size_t>(b) * w + a];
                const float t = (wh - start.y) / d.y;
                if (!(t >= 0.0f && t <= 1.0f) || t >= best)
                    continue;
                const Vec3 p = start + d * t;
                const float gx = p.x / scale.x + static_cast<float>(half) - 2.0f * a;
                const float gz = p.z / scale.z + static_cast<float>(half) - 2.0f * b;
                if (gx >= 0.0f && gx <= 2.0f && gz >= 0.0f && gz <= 2.0f) {
                    best = t;
                    out.normal = Vec3(0, 1, 0);
                    out.water = true;
                }
            }
    }
    if (best > 1.0f)
        return false;
    out.position = start + d * best;
    out.normal.normalize();
    return true;
}

} // namespace physics::test

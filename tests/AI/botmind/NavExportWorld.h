/*
 * Gives a navigation export a small world to read without a running game. A test fills the public
 * fields of the two classes, passes them in as the interfaces, and the export pulls copies of the
 * geometry records from one and a generated triangle mesh from the other. Both also remember the
 * last box or clip they were asked for, so that a test can check the request afterwards. The
 * classes share no state: the environment's rectangle and the terrain's size are set separately,
 * and a test that needs them to agree has to set both.
 */
#pragma once
// A level as the navigation export sees it through the game's interfaces:
// a flat square terrain triangulated on a grid of whole metres and the
// geometry records the test gives; every other query answers nothing.

#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAITerrain.h"

#include <list>
#include <type_traits>
#include <utility>
#include <vector>

namespace ai::test {

class ExportEnvironment final : public IAIObjectEnvironment {
public:
    // The empty bodies do not clear the caller's vector; whatever it held before the call is still
    // there.
    void collectAIObjectsInVolume(std::vector<IAIObject*>&, const math::Frustum&, IAIObjectPredicate*) override {}
    void collectAIObjectsNear(std::vector<IAIObject*>&, const math::Vec3&, float, IAIObjectPredicate*) override {}
    void collectAllAIObjects(std::vector<IAIObject*>&, IAIObjectPredicate*) override {}
    void getAIDestroyableObjects(std::vector<AIDestroyableObject>&) override {}
    void getPlayerIndexList(std::vector<int>&) override {}
    // Here and below, return {} gives the zero value of the return type: 0, false or a null
    // pointer.
    int countHumanPlayers() override { return {}; }
    void collectControlledAIObjects(std::vector<IAIObject*>&, IAIObjectPredicate*) override {}
    void collectControlledAIObjectsByPlayer(std::map<int, IAIObject*>&, IAIObjectPredicate*) override {}
    IAIObject* getLocalPlayerVehicleAIObject() override { return {}; }
    bool getLocalPlayerPosition(math::Vec3&) override { return {}; }
    bool getLocalPlayerTransform(math::Mat4&) override { return {}; }
    int getLocalPlayerIndex() override { return {}; }
    // The result is a reference, so it needs an object that outlives the call; a function-local
    // static empty vector serves for that.
    const std::vector<int>& getConnectedHumanPlayers() override { static std::remove_cv_t<std::remove_reference_t<const std::vector<int>&>> none; return none; }
    bool playerExists(int) override { return {}; }
    int findNextConnectedHuman(int) override { return {}; }
    // Reports no hit and leaves the hit point unwritten.
    bool rayTestPoint(const math::Vec3&, const math::Vec3&, int, math::Vec3*) override { return {}; }
    bool isLineBlocked(const math::Vec3&, const math::Vec3&, int, bool, bool&) override { return {}; }
    bool rayTestIgnoring(const math::Vec3&, const math::Vec3&, const int*, int, math::Vec3*) override
    {
        return {};
    }
    bool rayTestHeight(const math::Vec3&, const math::Vec3&, int, float&) override { return {}; }
    bool canReachBallistically(IAIObject*, const math::Vec3&, const math::Vec3&, int) override { return {}; }
    void getRandomSurfacePoint(IAIObject*, math::Vec3&, math::Vec3&) override {}
    bool getSoldierWeaponPose(math::Vec3&, math::Vec3&, IAIPlayer*) override { return {}; }
    bool getSoldierWeaponPose2(math::Vec3&, math::Vec3&, IAIPlayer*) override { return {}; }
    void getGroundBelow(IAIObject*, const math::Vec3&, float&, math::Vec3&, float&) override {}
    // Assignment replaces what the caller's vector held, unlike the empty collectors above.
    void getMobileSpawnerPositions(std::vector<math::Vec3>& out) override { out = vehicleKeyPoints; }
    IAIObject* getAIObjectByName(const std::string&) override { return {}; }
    // Copies the fields out even when collects is false, so a failing call still fills the lists.
    // The unnamed parameters, the second record list and the mesh records, stay untouched. The
    // this-> is needed because the parameters hide the members of the same name.
    bool collectLevelGeometry(AIAreaRectangle& areas, std::vector<AIGeometryRecord>& staticObjects, std::vector<AIGeometryRecord>&, std::vector<AIDestroyableGeometry>& destroyables, std::vector<AIGeometryRecord>& ladders, std::vector<AIMeshRecord>&) override { areas = rectangle; staticObjects = objects; destroyables = this->destroyables; ladders = this->ladders; return collects; }
    // Notes the box, then answers as for the whole level: records are not filtered by the box, so
    // a test gets back objects lying outside it too.
    bool collectGeometryInBox(const math::Vec3& lo, const math::Vec3& hi, AIAreaRectangle& areas, std::vector<AIGeometryRecord>& staticObjects, std::vector<AIGeometryRecord>& spawners, std::vector<AIDestroyableGeometry>& destroyables, std::vector<AIGeometryRecord>& ladders, std::vector<AIMeshRecord>& walkable) override { boxAsked = {lo, hi}; return collectLevelGeometry(areas, staticObjects, spawners, destroyables, ladders, walkable); }
    bool isObjectFree(int) override { return {}; }
    void collectTeamOwnedObjects(std::vector<AITeamOwnedObject>&, int) override {}
    bool alwaysTrue(IAIObject*) override { return {}; }
    bool refreshCombatAreas() override { return {}; }
    // Every point counts as outside, whatever outline holds.
    bool isInsideCombatArea(const math::Vec3&) override { return {}; }
    std::uint8_t getFirstAreaFlag() override { return {}; }
    // The field is a vector and the result a list, hence the copy by iterators; the order of the
    // points is kept.
    void getFirstAreaPoints(std::list<math::Vec2>& out) override { out.assign(outline.begin(), outline.end()); }
    void update() override {}
    bool rayTestNearest(const math::Vec3&, const math::Vec3&, int, bool, bool&) override { return {}; }

    AIAreaRectangle rectangle;
    std::vector<AIGeometryRecord> objects;
    std::vector<AIDestroyableGeometry> destroyables;
    std::vector<AIGeometryRecord> ladders;
    std::vector<math::Vec3> vehicleKeyPoints;
    std::vector<math::Vec2> outline;
    // Result of both geometry calls; set it to false to play a level that cannot be collected.
    bool collects = true;
    // Low and high corner of the latest collectGeometryInBox call; collectLevelGeometry does not
    // write it.
    std::pair<math::Vec3, math::Vec3> boxAsked;
};

class ExportTerrain final : public IAITerrain {
public:
    // The height queries answer 0 everywhere, which agrees with the vertices made by grid().
    float getHeight(float, float) override { return {}; }
    float getHeightAbove(const math::Vec3&) override { return {}; }
    float getSurfaceHeight(float, float) override { return {}; }
    float getSurfaceHeightAt(const math::Vec3&) override { return {}; }
    int getReservedValue(int, int) override { return {}; }
    int getReservedIndex() override { return {}; }
    bool isInCombatArea(IAIPlayer*) override { return {}; }
    void getNormal(float, float, math::Vec3&) override {}
    float getHeightNormalMaterial(float, float, math::Vec3&, std::uint8_t&) override { return {}; }
    float getSlope(float, float) override { return {}; }
    float getSecondaryHeight(float, float) override { return {}; }
    float getDefaultLevel() override { return waterLevel; }
    bool castRay(const math::Vec3&, const math::Vec3&, float, AITerrainHit&) override { return {}; }
    // Width and depth stay 0 whatever size is; the extent is told only by the min and max calls
    // below, from 0 to size on both axes.
    int getWidth() override { return {}; }
    int getDepth() override { return {}; }
    int getMinX() override { return 0; }
    int getMinZ() override { return 0; }
    int getMaxX() override { return size; }
    int getMaxZ() override { return size; }
    int getHeightmapMinX() override { return {}; }
    int getHeightmapMinZ() override { return {}; }
    int getHeightmapMaxX() override { return {}; }
    int getHeightmapMaxZ() override { return {}; }
    bool lineQuery(const math::Vec3&, const math::Vec3&, math::Vec3&, float&, math::Vec3&, std::uint8_t*) override { return {}; }
    bool getTriangle(const math::Vec3&, math::Vec3&, math::Vec3&, math::Vec3&, math::Vec3&, std::uint8_t&) override { return {}; }
    bool getNeighbourTriangle(const math::Vec3&, const math::Vec3&, const math::Vec3&, int, math::Vec3&, math::Vec3&, math::Vec3&, math::Vec3&, std::uint8_t&) override { return {}; }
    // The clip is recorded but not applied: the whole grid is returned for any clip, and only the
    // latest clip is kept.
    void triangulateHeightmap(const AITerrainClip& clip, AITerrainVertices& vertices, AITerrainEdges& edges, AITerrainTriangles& triangles) override { clipAsked = clip; grid(vertices, edges, triangles); }
    void triangulate(const AITerrainClip& clip, const math::Vec2&, const math::Vec2&, AITerrainVertices& vertices, AITerrainEdges& edges, AITerrainTriangles& triangles) override { clipAsked = clip; grid(vertices, edges, triangles); }

    // size x size one-metre squares at height 0, two triangles each.
    void grid(AITerrainVertices& vertices, AITerrainEdges& edges, AITerrainTriangles& triangles) const
    {
        // Row by row with x running fastest, the order v() counts on. Vertices are appended while
        // v() numbers from 0, so the caller's vertex list must be empty on entry. Size 20 gives 21
        // x 21 = 441 vertices.
        for (int z = 0; z <= size; ++z)
            for (int x = 0; x <= size; ++x)
                vertices.push_back(math::Vec3(static_cast<float>(x), 0.0f, static_cast<float>(z)));
        // Index of the vertex at (x, z): with size 20, v(3, 2) is 2 * 21 + 3 = 45.
        auto v = [&](int x, int z) { return z * (size + 1) + x; };
        // Returns the index of the edge just added, because triangles refer to edges and not to
        // vertices.
        auto edge = [&](int a, int b) {
            edges.push_back(AITerrainEdge{a, b});
            return static_cast<int>(edges.size()) - 1;
        };
        // Five edges per square, so size 20 gives 2000 edges and 800 triangles. Squares do not
        // share edges: the side between two neighbours is stored twice, once in each direction.
        for (int z = 0; z < size; ++z)
            for (int x = 0; x < size; ++x) {
                // Corners in order round the square; for the first one with size 20 they are 0,
                // 21, 22 and 1. Both triangles, a-b-c and c-d-a, wind the same way, with their
                // normals pointing up.
                const int a = v(x, z), b = v(x, z + 1), c = v(x + 1, z + 1), d = v(x + 1, z);
                const int ab = edge(a, b), bc = edge(b, c), ca = edge(c, a);
                triangles.push_back(AITerrainTriangle{{ab, bc, ca}});
                const int cd = edge(c, d), da = edge(d, a);
                // The diagonal is the one edge used by both triangles. It is stored from c to a,
                // as the first triangle runs; the second passes it the other way.
                triangles.push_back(AITerrainTriangle{{ca, cd, da}});
            }
    }

    // Side length in metres and also the largest coordinate; a row has size + 1 vertices. With 0
    // there is a single vertex and no triangle.
    int size = 20;
    // Returned by getDefaultLevel; the default lies well below the ground at height 0, so a test
    // that wants water over the terrain raises it above 0.
    float waterLevel = -50.0f;
    AITerrainClip clipAsked;
};

} // namespace ai::test

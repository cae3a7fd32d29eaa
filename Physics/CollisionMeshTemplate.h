#pragma once
// The shared collision geometry of one geometry of a collision mesh file:
// its sub-geometries, each with one collision level of detail (LOD) per kind
// of collision a caller asks for (the collision LOD types 0 to 5), and the
// reader and version-8 writer of the file's geometry body.

#include "Core/Math/Bounds.h"
#include "Physics/FaceTree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace world {
class IObjectTemplate;
}

namespace core {
class ByteReader;
class ByteWriter;
} // namespace core

namespace physics {

inline constexpr int kCollisionLodTypes = 6;
inline constexpr std::uint16_t kNoNeighbour = 0xffff;

struct CollisionLod {
    std::vector<CollisionFace> faces;
    std::vector<std::uint8_t> faceFlags; // per face, 0 after loading
    std::vector<Vec3> vertices;
    std::unique_ptr<FaceTree> faceTree;  // may be absent: then no query hits
    math::AABB box;
    float radius = 0.0f;                 // the box's farthest corner from the origin
    bool hasAdjacency = false;
    std::vector<std::uint16_t> adjacency; // three neighbour faces per face
    std::vector<std::uint16_t> vertexMaterials;
    std::vector<std::uint16_t> steepEdges; // vertex index pairs
};

struct SubGeometry {
    std::vector<std::unique_ptr<CollisionLod>> lods; // a slot may be null
    int types[kCollisionLodTypes] = {-1, -1, -1, -1, -1, -1};
};

class CollisionMeshTemplate {
public:
    CollisionMeshTemplate(std::string folder, std::string name);
    virtual ~CollisionMeshTemplate();
    CollisionMeshTemplate(const CollisionMeshTemplate&) = delete;
    CollisionMeshTemplate& operator=(const CollisionMeshTemplate&) = delete;

    const std::string& getFolder() const { return m_folder; }
    void setFolder(const std::string& folder) { m_folder = folder; }
    const std::string& getName() const { return m_name; }
    bool isLoaded() const { return m_loaded; }
    bool isRequested() const { return m_requested; }
    void setRequested(bool requested) { m_requested = requested; }
    void setVersion(int major, int minor);
    int getMajorVersion() const { return m_majorVersion; }
    int getMinorVersion() const { return m_minorVersion; }

    // Reads one geometry body. False with the offending field in error when
    // the body does not fit the bytes or its indices point outside their
    // lists; the template is then left as it was. hasLods: some sub-geometry
    // of the body has a LOD. With fromFile false the soldier mesh is built.
    bool load(core::ByteReader& in, bool fromFile, bool& hasLods, std::string& error);
    // Writes the body in the version-8 layout (building missing face
    // trees); false for an unloaded template.
    bool save(core::ByteWriter& out);
    // Takes the geometry read into another template (this keeps its name,
    // folder and requested mark).
    void takeGeometry(CollisionMeshTemplate& from);

    int getSubGeometryCount() const { return static_cast<int>(m_subGeometries.size()); }
    const SubGeometry& getSubGeometry(int sub) const { return m_subGeometries[sub]; }
    bool hasLods(int sub) const;
    bool hasCollisionLod(int sub, int type) const;
    // The LOD of a type; null when hasCollisionLod is false.
    const CollisionLod* getLod(int sub, int type) const;
    CollisionLod* getLod(int sub, int type);

    int getVertexCount(int sub, int type) const;
    const Vec3* getVertices(int sub, int type) const;
    std::uint16_t getVertexMaterial(int sub, int type, int vertex) const;
    int getFaceCount(int sub, int type) const;
    const CollisionFace* getFaces(int sub, int type) const;
    float getRadius(int sub, int type) const;
    const math::AABB& getBoundingBox(int sub, int type) const;
    bool getFaceNeighbours(int sub, int type, int face, std::uint16_t (&out)[3]) const;
    int getSteepEdgeCount(int sub, int type) const;
    const std::uint16_t* getSteepEdges(int sub, int type) const;
    float getFirstRadius() const;
    bool getBounds(Vec3& min, Vec3& max) const;
    bool sharesLod(int subA, int typeA, int subB, int typeB) const;
    // Builds the material remap table from the object template's material
    // map (entry i = the material id of map entry i). Once built the table
    // stays: every object of every level that uses this geometry shares it.
    void setMaterialMap(world::IObjectTemplate* objectTemplate);
    bool hasMaterialMap() const { return !m_materialRemap.empty(); }
    // A material index of a face or vertex mapped through the remap table.
    std::uint16_t mapMaterial(std::uint16_t index) const;

    // Drawing of the LOD through a debug renderer: the server has none.
    void drawDebug(int sub, int type, const math::Mat4& matrix, bool mesh, bool box, bool pivot) const;

    // Built once after loading, for the first geometry of a file.
    void buildSteepEdges();
    // Sub-geometry k takes the place of k - 1; the last record goes.
    void dropFirstSubGeometry();

    // The setting "keepAINav", read on first use.
    static bool keepAINav();

private:
    bool readBody(core::ByteReader& in, bool& hasLods, std::string& error);
    void buildSoldierMesh();
    void deriveVertexMaterials();

    std::vector<SubGeometry> m_subGeometries;
    std::vector<std::uint16_t> m_materialRemap; // empty: no table
    std::string m_folder;
    std::string m_name;
    bool m_loaded = false;
    bool m_requested = false;
    std::int16_t m_majorVersion = 0;
    std::int16_t m_minorVersion = 0;
};

} // namespace physics

/*
 * Decodes, stores, writes and answers queries on the collision geometry of one mesh. Loading runs
 * from load through readBody to readLod, into a temporary template whose sub-geometries are moved
 * over on success; the version must be set first, because it decides which fields the bytes hold.
 * Each sub-geometry has a table from collision type to LOD slot, and the per-type queries go
 * through it in getLod, answering with null, zero or an empty box when there is no such level.
 * Material lookups pass through a remap table that is filled once from an object template.
 */
#include "Physics/CollisionMeshTemplate.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Core/Vars.h"
#include "Core/ByteStream.h"
#include "Physics/CollisionDebug.h"
#include "Physics/FaceTreeBuilder.h"
#include "Scene/Object/IObjectTemplate.h"

#include <cmath>

namespace physics {

namespace {

// The smallest LOD block: face count, vertex count and the box.
constexpr std::size_t kMinLodBlock = 32;

class Versions {
public:
    Versions(int major, int minor) : m_major(major), m_minor(minor) {}
    // Any major version above 0 has every feature; under major 0 the minor number decides. Version
    // 0.7 passes atLeast(7) but not atLeast(8), while 1.0 passes both.
    bool atLeast(int minor) const { return m_major > 0 || m_minor >= minor; }

private:
    int m_major;
    int m_minor;
};

// Returns false so that a reader can name the bad field and leave in one statement; the name ends
// up in the log line of readCollisionMeshFile.
bool fail(std::string& error, const char* field)
{
    error = field;
    return false;
}

// Reads one LOD block into lod (or past it when lod is null).
bool readLod(core::ByteReader& in, const Versions& v, CollisionLod* lod, std::string& error, bool& badAdjacency,
             std::string& adjacencyText)
{
    // A skipped block is still decoded and checked in full: the next block starts where this one
    // ends, so its length has to be worked out field by field.
    CollisionLod scratch;
    CollisionLod& out = lod ? *lod : scratch;
    std::uint32_t faceCount = 0;
    // The 8 is the size of one face, four 16-bit words. The loop below does not check its reads
    // and relies on this test of the count against the bytes left.
    if (!in.count(faceCount, 8))
        return fail(error, "face count");
    out.faces.resize(faceCount);
    for (CollisionFace& f : out.faces) {
        in.u16(f.v[0]);
        in.u16(f.v[1]);
        in.u16(f.v[2]);
        in.u16(f.material);
    }
    out.faceFlags.assign(faceCount, 0);
    std::uint32_t vertexCount = 0;
    if (!in.count(vertexCount, 12))
        return fail(error, "vertex count");
    out.vertices.resize(vertexCount);
    for (Vec3& p : out.vertices) {
        in.vec3(p);
        if (!core::ByteReader::finite(p))
            return fail(error, "vertex that is not a finite number");
    }
    // Later code, such as deriveVertexMaterials and buildSteepEdges, indexes the vertices by these
    // values without a check, so one bad index refuses the block.
    for (const CollisionFace& f : out.faces)
        for (std::uint16_t index : f.v)
            if (index >= vertexCount)
                return fail(error, "face vertex index");
    if (v.atLeast(7)) {
        // This list has no count of its own, it takes one word per vertex. The product is formed
        // in 64 bits so that a large count cannot wrap round and pass.
        if (static_cast<std::uint64_t>(vertexCount) * 2 > in.remaining())
            return fail(error, "vertex materials");
        out.vertexMaterials.resize(vertexCount);
        for (std::uint16_t& m : out.vertexMaterials)
            in.u16(m);
    }
    Vec3 min, max;
    if (!in.vec3(min) || !in.vec3(max))
        return fail(error, "bounding box");
    if (!core::ByteReader::finite(min) || !core::ByteReader::finite(max))
        return fail(error, "bounding box that is not a finite number");
    out.box.set(min, max);
    // The order matters: the corners are set, the derived values refreshed, and then the radius is
    // taken from the box.
    out.box.updateDerived();
    out.radius = out.box.getRadiusAboutOrigin();
    if (!v.atLeast(8))
        return true;
    std::uint8_t flag = 0;
    if (!in.u8(flag))
        return fail(error, "face tree flag");
    // The flag is the character '1', not the number 1; save writes '1' and '0' to match.
    if (flag != '1')
        return true;
    out.faceTree = std::make_unique<FaceTree>();
    if (!out.faceTree->read(in, out.vertices, out.faces, out.faceFlags, error))
        return false;
    // A level of detail without a tree carries no adjacency block.
    if (!v.atLeast(10))
        return true;
    std::uint32_t count = 0;
    if (!in.count(count, 4))
        return fail(error, "adjacency count");
    // Three neighbours per face, so 12 faces need exactly 36 entries; getFaceNeighbours indexes by
    // 3 * face and depends on it. The 3ull keeps the product from wrapping in 32 bits.
    if (count != 3ull * faceCount)
        return fail(error, "adjacency count");
    out.hasAdjacency = true;
    out.adjacency.resize(count);
    for (std::uint16_t& neighbour : out.adjacency) {
        std::int32_t value = 0;
        in.i32(value);
        if (value == -1) {
            neighbour = kNoNeighbour;
            continue;
        }
        const std::uint32_t u = static_cast<std::uint32_t>(value);
        // The unsigned cast lets one test catch negative values too: -2 becomes 4294967294. Index
        // 0xffff is refused even when such a face exists, because it is the mark for no neighbour.
        // A bad entry does not fail the load; the text of the first one in the body is kept for a
        // single log line.
        if (u >= faceCount || u >= kNoNeighbour) {
            if (!badAdjacency)
                adjacencyText = "src:" + std::to_string(u) + " faceCount:" + std::to_string(faceCount);
            badAdjacency = true;
            neighbour = kNoNeighbour;
            continue;
        }
        neighbour = static_cast<std::uint16_t>(u);
    }
    return true;
}

} // namespace

CollisionMeshTemplate::CollisionMeshTemplate(std::string folder, std::string name)
    : m_folder(std::move(folder)), m_name(std::move(name))
{
}

CollisionMeshTemplate::~CollisionMeshTemplate()
{
    releaseDebugMeshes(*this);
}

// Call before load: readBody chooses the layout from these numbers, and a new template counts as
// version 0.0.
void CollisionMeshTemplate::setVersion(int major, int minor)
{
    m_majorVersion = static_cast<std::int16_t>(major);
    m_minorVersion = static_cast<std::int16_t>(minor);
}

bool CollisionMeshTemplate::keepAINav()
{
    // The static fixes the answer at the first call for the rest of the run. If no settings
    // repository exists by then, the answer stays false.
    static const bool keep =
        core::g_settingsRepository ? core::g_settingsRepository->getBool("keepAINav", false) : false;
    return keep;
}

bool CollisionMeshTemplate::load(core::ByteReader& in, bool fromFile, bool& hasLods, std::string& error)
{
    if (!fromFile) {
        buildSoldierMesh();
        hasLods = true;
    } else {
        // Reading into a temporary is what leaves this template unchanged on failure. The version
        // has to be copied, or the body would be decoded in the layout of version 0.0.
        CollisionMeshTemplate body(m_folder, m_name);
        body.setVersion(m_majorVersion, m_minorVersion);
        if (!body.readBody(in, hasLods, error))
            return false;
        m_subGeometries = std::move(body.m_subGeometries);
        // Versions up to 0.6 store no vertex materials, so they are worked out from the faces.
        if (m_majorVersion == 0 && m_minorVersion <= 6)
            deriveVertexMaterials();
    }
    m_loaded = true;
    // The force-off variable wins: debug meshes are built when coll-load-debugmeshes is non-zero
    // and coll-forceOff-debugmeshes is zero.
    if (*core::Vars::getInt("coll-load-debugmeshes", 0) != 0 &&
        *core::Vars::getInt("coll-forceOff-debugmeshes", 0) == 0)
        buildDebugMeshes(*this);
    return true;
}

bool CollisionMeshTemplate::readBody(core::ByteReader& in, bool& hasLods, std::string& error)
{
    const Versions v(m_majorVersion, m_minorVersion);
    // From minor version 9 a type word precedes each LOD; in older bodies the position in the list
    // is the type.
    const bool typed = v.atLeast(9);
    bool badAdjacency = false;
    std::string adjacencyText;
    hasLods = false;
    std::uint32_t subCount = 0;
    if (!in.count(subCount, 4))
        return fail(error, "sub-geometry count");
    m_subGeometries.resize(subCount);
    for (SubGeometry& sub : m_subGeometries) {
        std::uint32_t lodCount = 0;
        if (!in.count(lodCount, kMinLodBlock))
            return fail(error, "LOD count");
        if (lodCount != 0)
            hasLods = true;
        if (!typed) {
            sub.lods.resize(lodCount);
            for (auto& slot : sub.lods)
                slot = std::make_unique<CollisionLod>();
        }
        int previousType = -1;
        for (std::uint32_t i = 0; i < lodCount; ++i) {
            int t = static_cast<int>(i);
            if (typed) {
                std::int32_t word = 0;
                if (!in.i32(word))
                    return fail(error, "collision LOD type");
                if (word < 0 || word >= kCollisionLodTypes)
                    return fail(error, "collision LOD type");
                // Types must rise strictly, which rules out duplicates: 0, 1, 4 is accepted, 0, 1,
                // 1 is not. It also means the resize below never shrinks the list.
                if (word <= previousType)
                    return fail(error, "collision LOD type order");
                t = word;
                previousType = t;
            }
            // An untyped body may list more than six LODs. The extra ones keep their slots but get
            // no entry in the type table, which would overflow.
            if (t < kCollisionLodTypes)
                sub.types[t] = t;
            CollisionLod* target = nullptr;
            // Unless the setting keeps it, the type 3 level is read past through a null target.
            // Its table entry goes back to -1, so the fallback after the loop points it at type 2.
            if (t == 3 && !keepAINav()) {
                sub.types[3] = -1;
                if (!typed)
                    sub.lods[i].reset();
            } else if (typed) {
                // Slot and type are the same number, so types missing in between become null
                // slots: 0, 1, 4 gives five slots with 2 and 3 null.
                sub.lods.resize(static_cast<std::size_t>(t) + 1);
                sub.lods[t] = std::make_unique<CollisionLod>();
                target = sub.lods[t].get();
            } else {
                target = sub.lods[i].get();
            }
            if (!readLod(in, v, target, error, badAdjacency, adjacencyText))
                return false;
        }
        // Type 2 is settled first because type 3 may inherit from it. A body with types 0 and 1
        // ends with types 2 and 3 both on slot 1; without type 1 they stay at -1.
        if (sub.types[2] == -1)
            sub.types[2] = sub.types[1];
        if (sub.types[3] == -1)
            sub.types[3] = sub.types[2];
    }
    if (!v.atLeast(8))
        QV_LOG << "Object " << m_folder << m_name
               << " has an old collision mesh. It must be imported using the latest version of the editor.";
    if (badAdjacency)
        QV_LOG << "Collision mesh " << m_folder << m_name << ": bad face adjacency (" << adjacencyText
               << "), stored as no neighbour";
    return true;
}

// Each vertex takes the material of the last face that uses it: if face 4 has material 2 and face
// 9 has material 5, a vertex they share gets 5. A vertex used by no face keeps 0. The indices were
// checked in readLod.
void CollisionMeshTemplate::deriveVertexMaterials()
{
    for (SubGeometry& sub : m_subGeometries)
        for (auto& lod : sub.lods) {
            if (!lod)
                continue;
            lod->vertexMaterials.assign(lod->vertices.size(), 0);
            for (const CollisionFace& f : lod->faces)
                for (std::uint16_t index : f.v)
                    lod->vertexMaterials[index] = f.material;
        }
}

void CollisionMeshTemplate::takeGeometry(CollisionMeshTemplate& from)
{
    // The debug meshes belong to the old geometry, so they are released before it is replaced. The
    // material remap table is not touched and goes on applying to the new geometry.
    releaseDebugMeshes(*this);
    m_subGeometries = std::move(from.m_subGeometries);
    from.m_subGeometries.clear();
    m_loaded = from.m_loaded;
    m_majorVersion = from.m_majorVersion;
    m_minorVersion = from.m_minorVersion;
}

// Writes the body without the version words. In this layout the slot's position stands for the
// type, and neither type words nor adjacency are stored. It is not const because a face tree built
// here stays in the LOD for later use.
bool CollisionMeshTemplate::save(core::ByteWriter& out)
{
    if (!m_loaded)
        return false;
    out.i32(static_cast<std::int32_t>(m_subGeometries.size()));
    for (SubGeometry& sub : m_subGeometries) {
        out.i32(static_cast<std::int32_t>(sub.lods.size()));
        for (std::size_t slot = 0; slot < sub.lods.size(); ++slot) {
            CollisionLod* lod = sub.lods[slot].get();
            if (!lod) {
                // A dropped level of detail keeps its position as an empty one.
                out.i32(0);
                out.i32(0);
                for (int i = 0; i < 6; ++i)
                    out.f32(0.0f);
                out.u8('0');
                continue;
            }
            out.i32(static_cast<std::int32_t>(lod->faces.size()));
            for (const CollisionFace& f : lod->faces) {
                out.u16(f.v[0]);
                out.u16(f.v[1]);
                out.u16(f.v[2]);
                out.u16(f.material);
            }
            out.i32(static_cast<std::int32_t>(lod->vertices.size()));
            for (const Vec3& p : lod->vertices)
                out.vec3(p);
            // The reader expects exactly one word per vertex, so a shorter material list is padded
            // with 0.
            for (std::size_t i = 0; i < lod->vertices.size(); ++i)
                out.u16(i < lod->vertexMaterials.size() ? lod->vertexMaterials[i] : 0);
            out.vec3(lod->box.getMin());
            out.vec3(lod->box.getMax());
            if (!lod->faceTree) {
                lod->faceTree = std::make_unique<FaceTree>();
                buildFaceTree(lod->vertices, lod->faces, lod->faceFlags, static_cast<int>(slot), *lod->faceTree);
            }
            out.u8('1');
            lod->faceTree->write(out);
        }
    }
    return true;
}

bool CollisionMeshTemplate::hasLods(int sub) const
{
    return sub >= 0 && sub < getSubGeometryCount() && !m_subGeometries[sub].lods.empty();
}

bool CollisionMeshTemplate::hasCollisionLod(int sub, int type) const
{
    return getLod(sub, type) != nullptr;
}

// Goes from type to slot to LOD, and each step may end in null: an index out of range, a type
// without a slot, or a slot whose level was dropped. Two types can lead to the same object. The
// template owns the result, and takeGeometry destroys it.
const CollisionLod* CollisionMeshTemplate::getLod(int sub, int type) const
{
    if (sub < 0 || sub >= getSubGeometryCount() || type < 0 || type >= kCollisionLodTypes)
        return nullptr;
    const SubGeometry& s = m_subGeometries[sub];
    const int slot = s.types[type];
    if (slot < 0 || slot >= static_cast<int>(s.lods.size()))
        return nullptr;
    return s.lods[slot].get();
}

CollisionLod* CollisionMeshTemplate::getLod(int sub, int type)
{
    // The cast is valid because this overload runs on a non-const template.
    return const_cast<CollisionLod*>(static_cast<const CollisionMeshTemplate*>(this)->getLod(sub, type));
}

int CollisionMeshTemplate::getVertexCount(int sub, int type) const
{
    const CollisionLod* lod = getLod(sub, type);
    return lod ? static_cast<int>(lod->vertices.size()) : 0;
}

const Vec3* CollisionMeshTemplate::getVertices(int sub, int type) const
{
    const CollisionLod* lod = getLod(sub, type);
    return lod ? lod->vertices.data() : nullptr;
}

// Without a table the index passes through unchanged. With the table {7, 12}, index 1 gives 12 and
// index 5, beyond the end, gives 0.
std::uint16_t CollisionMeshTemplate::mapMaterial(std::uint16_t index) const
{
    if (m_materialRemap.empty())
        return index;
    return index < m_materialRemap.size() ? m_materialRemap[index] : 0;
}

void CollisionMeshTemplate::setMaterialMap(world::IObjectTemplate* objectTemplate)
{
    // The first non-empty map wins; later calls return here, whichever object template they bring.
    if (!m_materialRemap.empty() || !objectTemplate)
        return;
    const auto* map = static_cast<const std::vector<world::MaterialMapEntry>*>(objectTemplate->getMaterialMap());
    if (!map || map->empty())
        return;
    m_materialRemap.reserve(map->size());
    for (const world::MaterialMapEntry& entry : *map) {
        // A table entry is 16 bits wide: an id that does not fit maps to
        // material 0, like an index beyond the table.
        const bool fits = entry.id >= 0 && entry.id <= 0xffff;
        m_materialRemap.push_back(fits ? static_cast<std::uint16_t>(entry.id) : 0);
    }
}

std::uint16_t CollisionMeshTemplate::getVertexMaterial(int sub, int type, int vertex) const
{
    const CollisionLod* lod = getLod(sub, type);
    // A missing level or vertex counts as index 0 and still goes through the remap table, so the
    // answer is not necessarily 0.
    if (!lod || vertex < 0 || vertex >= static_cast<int>(lod->vertexMaterials.size()))
        return mapMaterial(0);
    return mapMaterial(lod->vertexMaterials[vertex]);
}

int CollisionMeshTemplate::getFaceCount(int sub, int type) const
{
    const CollisionLod* lod = getLod(sub, type);
    return lod ? static_cast<int>(lod->faces.size()) : 0;
}

const CollisionFace* CollisionMeshTemplate::getFaces(int sub, int type) const
{
    const CollisionLod* lod = getLod(sub, type);
    return lod ? lod->faces.data() : nullptr;
}

float CollisionMeshTemplate::getRadius(int sub, int type) const
{
    // A level the mesh lacks has no extent.
    const CollisionLod* lod = getLod(sub, type);
    const float r = lod ? lod->radius : 0.0f;
    // Type 4 never reports a radius near zero: below 0.01, which includes a missing level, the
    // answer is 0.3.
    if (type == 4 && r < 0.01f)
        return 0.3f;
    return r;
}

const math::AABB& CollisionMeshTemplate::getBoundingBox(int sub, int type) const
{
    static const math::AABB empty;
    const CollisionLod* lod = getLod(sub, type);
    return lod ? lod->box : empty;
}

// Copies entries 3 * face to 3 * face + 2, so face 5 reads 15 to 17. An entry may be kNoNeighbour.
// On false, out is left unwritten.
bool CollisionMeshTemplate::getFaceNeighbours(int sub, int type, int face, std::uint16_t (&out)[3]) const
{
    const CollisionLod* lod = getLod(sub, type);
    if (!lod || !lod->hasAdjacency || face < 0 || static_cast<std::size_t>(face) >= lod->faces.size())
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = lod->adjacency[3 * static_cast<std::size_t>(face) + i];
    return true;
}

// Counts the stored vertex indices, two per edge: a single steep triangle gives 6.
int CollisionMeshTemplate::getSteepEdgeCount(int sub, int type) const
{
    const CollisionLod* lod = getLod(sub, type);
    return lod ? static_cast<int>(lod->steepEdges.size()) : 0;
}

const std::uint16_t* CollisionMeshTemplate::getSteepEdges(int sub, int type) const
{
    const CollisionLod* lod = getLod(sub, type);
    return lod ? lod->steepEdges.data() : nullptr;
}

// Takes the first level present, in order of sub-geometry and then type, and not the largest one.
float CollisionMeshTemplate::getFirstRadius() const
{
    for (const SubGeometry& sub : m_subGeometries)
        for (int type = 0; type < kCollisionLodTypes && type < static_cast<int>(sub.lods.size()); ++type) {
            const int slot = sub.types[type];
            if (slot >= 0 && slot < static_cast<int>(sub.lods.size()) && sub.lods[slot])
                return sub.lods[slot]->radius;
        }
    return 0.0f;
}

bool CollisionMeshTemplate::getBounds(Vec3& min, Vec3& max) const
{
    bool any = false;
    for (const SubGeometry& sub : m_subGeometries)
        for (int type = 0; type < kCollisionLodTypes && type < static_cast<int>(sub.lods.size()); ++type) {
            const int slot = sub.types[type];
            if (slot < 0 || slot >= static_cast<int>(sub.lods.size()) || !sub.lods[slot])
                continue;
            const math::AABB& box = sub.lods[slot]->box;
            // The first box is copied rather than merged, so the caller need not initialise min
            // and max. If no level exists they stay untouched and the result is false.
            if (!any) {
                min = box.getMin();
                max = box.getMax();
                any = true;
                continue;
            }
            min = Vec3(std::fmin(min.x, box.getMin().x), std::fmin(min.y, box.getMin().y),
                       std::fmin(min.z, box.getMin().z));
            max = Vec3(std::fmax(max.x, box.getMax().x), std::fmax(max.y, box.getMax().y),
                       std::fmax(max.z, box.getMax().z));
        }
    return any;
}

// Compares the objects, not their contents. Types 1 and 2 share a level when readBody let type 2
// fall back to type 1; two missing levels do not count as shared.
bool CollisionMeshTemplate::sharesLod(int subA, int typeA, int subB, int typeB) const
{
    if (!hasLods(subA) || !hasLods(subB))
        return false;
    const CollisionLod* a = getLod(subA, typeA);
    const CollisionLod* b = getLod(subB, typeB);
    return a && b && a == b;
}

void CollisionMeshTemplate::drawDebug(int, int, const math::Mat4&, bool, bool, bool) const
{
    // Nothing to draw without a renderer.
}

void CollisionMeshTemplate::buildSteepEdges()
{
    for (SubGeometry& sub : m_subGeometries) {
        const int slot = sub.types[1];
        if (slot < 0 || slot >= static_cast<int>(sub.lods.size()) || !sub.lods[slot])
            continue;
        CollisionLod& lod = *sub.lods[slot];
        lod.steepEdges.clear();
        for (const CollisionFace& f : lod.faces) {
            const Vec3& A = lod.vertices[f.v[0]];
            const Vec3& B = lod.vertices[f.v[1]];
            const Vec3& C = lod.vertices[f.v[2]];
            const Vec3 e1 = B - A;
            const Vec3 e2 = C - A;
            // The upward default stays when a side from A is too short to give a normal, which
            // leaves such a face out of the steep ones.
            Vec3 n(0.0f, 1.0f, 0.0f);
            if (e1.length() > 0.0001f && e2.length() > 0.0001f) {
                n = Vec3::cross(e1, e2);
                n.normalize();
            }
            // A normal of (0.6, 0.8, 0) is steep, one with y at 0.95 is not; the absolute value
            // makes the winding irrelevant. All three sides are added, so an edge between two
            // steep faces is stored twice.
            if (std::fabs(n.y) <= 0.866f)
                lod.steepEdges.insert(lod.steepEdges.end(), {f.v[0], f.v[1], f.v[1], f.v[2], f.v[2], f.v[0]});
        }
    }
}

void CollisionMeshTemplate::dropFirstSubGeometry()
{
    if (!m_subGeometries.empty())
        m_subGeometries.erase(m_subGeometries.begin());
}

} // namespace physics

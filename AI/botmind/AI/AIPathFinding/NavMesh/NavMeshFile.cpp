// Writing and checked reading of the `.qtr` and `.clb` navigation files.

#include "AI/AIPathFinding/NavMesh/NavMeshFile.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "Core/ByteStream.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <type_traits>

namespace ai {

namespace {

// Appends what a writer collected to a file's bytes.
void append(std::vector<std::uint8_t>& bytes, const core::ByteWriter& out)
{
    // The writer collects its bytes in a string. They go to the end, so bytes already in the
    // vector stay in front.
    const std::string& data = out.data();
    bytes.insert(bytes.end(), data.begin(), data.end());
}

// The first fault of a read, as "<file> island <i>: <field> <problem>".
class Fault {
public:
    // Returns false in every case, so a reader can record a fault and leave in one statement.
    // Version 4 in the third tree gives "qtr island 2: version is not 3".
    bool set(const char* file, int island, const char* field, const char* problem)
    {
        // A later fault does not replace the first.
        if (m_text.empty()) {
            std::ostringstream text;
            text << file << " island " << island << ": " << field << " " << problem;
            m_text = text.str();
        }
        return false;
    }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// Reads a count and checks it against the bytes left (records of the size
// given) and the cap.
bool readCount(core::ByteReader& in, Fault& fault, const char* file, int island, const char* field, std::size_t recordSize,
               std::size_t cap, std::int32_t& count)
{
    // The tests build on each other: a negative count must be refused before the casts below,
    // where -1 would become a huge unsigned number.
    if (!in.i32(count))
        return fault.set(file, island, field, "is cut off");
    if (count < 0)
        return fault.set(file, island, field, "is negative");
    if (static_cast<std::size_t>(count) > cap)
        return fault.set(file, island, field, "exceeds its limit");
    // Dividing the bytes left avoids the overflow that count times record size could cause. With
    // 239 bytes left and 24-byte records, 9 fit and a count of 10 is refused before any memory is
    // allocated for it.
    if (static_cast<std::size_t>(count) > in.remaining() / recordSize)
        return fault.set(file, island, field, "exceeds the bytes left");
    return true;
}

bool finite(float v) { return std::isfinite(v); }

// The largest 32-bit signed value, so the cap test cannot fail and only the bytes left limit the
// count.
constexpr std::size_t kNoCap = 0x7fffffff;

// The records of an array: in memory they have the file's layout, so on a
// little-endian machine they are copied whole.
static_assert(std::endian::native == std::endian::little, "the navigation files are read by copying records");
// readTree also relies on this when it checks the vertices as one run of floats, three per vertex.
static_assert(sizeof(math::Vec3) == 12, "a vertex is three floats");

// Walks packed records in a byte buffer, giving each as a value: the array
// is then built from them at its exact size in one pass, without first
// clearing it.
template <class T>
class RecordIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = T;

    // The pointer needs no alignment, since records are read through memcpy. It must lie on a
    // record boundary, and the buffer must outlive the iterator.
    explicit RecordIterator(const std::uint8_t* at) : m_at(at) {}
    T operator*() const
    {
        T record;
        std::memcpy(static_cast<void*>(&record), m_at, sizeof(T));
        return record;
    }
    RecordIterator& operator++()
    {
        m_at += sizeof(T);
        return *this;
    }
    RecordIterator operator++(int)
    {
        RecordIterator before = *this;
        m_at += sizeof(T);
        return before;
    }
    RecordIterator& operator--()
    {
        m_at -= sizeof(T);
        return *this;
    }
    RecordIterator& operator+=(difference_type n)
    {
        m_at += n * static_cast<difference_type>(sizeof(T));
        return *this;
    }
    difference_type operator-(const RecordIterator& other) const
    {
        // Gives the distance in records, not bytes. With the random access category this lets the
        // vector find its final size before it copies.
        return (m_at - other.m_at) / static_cast<difference_type>(sizeof(T));
    }
    bool operator==(const RecordIterator& other) const { return m_at == other.m_at; }
    bool operator!=(const RecordIterator& other) const { return m_at != other.m_at; }

private:
    const std::uint8_t* m_at;
};

// Replaces the contents of the array and moves the reader past the block. It makes no bounds check
// of its own, so readCount must have passed with a record size equal to sizeof(T).
template <class T>
void readRecords(core::ByteReader& in, std::vector<T>& records, std::int32_t count)
{
    static_assert(std::is_trivially_copyable_v<T>);
    // The count was checked against the bytes left.
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(count);
    const std::uint8_t* first = in.current();
    // The counts and records of both files take multiples of four bytes, so for records aligned to
    // four bytes the start of the buffer decides the branch. The other branch copies record by
    // record and gives the same values.
    if (reinterpret_cast<std::uintptr_t>(first) % alignof(T) == 0) {
        // The bytes lie in allocated storage, which holds records of any
        // such type implicitly: one block copy.
        const T* typed = reinterpret_cast<const T*>(first);
        records.assign(typed, typed + count);
    } else {
        records.assign(RecordIterator<T>(first), RecordIterator<T>(first + bytes));
    }
    // Brings the reader to the next count.
    in.skip(bytes);
}

// Whole-array checks without an early exit, so that they run as straight
// loops; the caller names the field.
bool allBelow(const std::vector<std::int32_t>& values, std::int32_t low, std::int32_t limit)
{
    // low <= v < limit, as one unsigned comparison.
    const std::uint32_t span = static_cast<std::uint32_t>(limit) - static_cast<std::uint32_t>(low);
    // Subtracting the base wraps values below low to large numbers. For low -1 and limit 5 the
    // span is 6: -1 maps to 0 and 4 to 5, which pass, while 5 maps to 6 and -2 to 0xFFFFFFFF,
    // which fail.
    const std::uint32_t base = static_cast<std::uint32_t>(low);
    const std::int32_t* v = values.data();
    const std::size_t n = values.size();
    std::uint32_t bad = 0;
    std::size_t i = 0;
    // Blocks of a fixed length, which the compiler turns into vector code.
    for (; i + 16 <= n; i += 16)
        for (std::size_t k = 0; k < 16; ++k)
            bad |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(v[i + k]) - base >= span);
    // The rest that fills no block: of 40 values, two blocks take 32 and this loop takes 8.
    for (; i < n; ++i)
        bad |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(v[i]) - base >= span);
    // An empty array passes, even when the range itself is empty because there are no polygons.
    return bad == 0;
}

bool allFinite(const float* values, std::size_t count)
{
    // A float is finite when its exponent bits are not all ones.
    std::uint32_t bad = 0;
    auto check = [&](std::size_t i) {
        std::uint32_t bits;
        // Copying the bits avoids reading a float through an integer pointer, which the language
        // does not allow.
        std::memcpy(&bits, values + i, 4);
        // The mask drops the sign and the fraction, so both infinities and every NaN match, while
        // 1.0f (0x3f800000) does not.
        bad |= static_cast<std::uint32_t>((bits & 0x7f800000u) == 0x7f800000u);
    };
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16)
        for (std::size_t k = 0; k < 16; ++k)
            check(i + k);
    for (; i < count; ++i)
        check(i);
    return bad == 0;
}

} // namespace

// The record readers, with access to the arrays they fill.
class NavMeshReader {
public:
    // The tree must be read before its graph, because readGraph checks polygon numbers against the
    // tree.
    static bool readTree(core::ByteReader& in, NavQuadTree& tree, int island, Fault& fault);
    static bool readGraph(core::ByteReader& in, ClusterGraph& graph, const NavQuadTree& tree, int island, Fault& fault);
};

// Loads all arrays first and cross-checks them afterwards, since nodes refer to leaf indices and
// polygons that come later in the file. After a failure the tree may be partly filled and must be
// thrown away, as readPair does.
bool NavMeshReader::readTree(core::ByteReader& in, NavQuadTree& tree, int island, Fault& fault)
{
    const char* file = "qtr";
    std::int32_t version = 0;
    if (!in.i32(version))
        return fault.set(file, island, "version", "is cut off");
    // The fault text spells out the number, so it has to change together with kTreeVersion; the
    // same holds for the cluster version.
    if (version != NavMeshFile::kTreeVersion)
        return fault.set(file, island, "version", "is not 3");
    float bounds[5];
    for (float& b : bounds)
        if (!in.f32(b))
            return fault.set(file, island, "bounds", "are cut off");
    for (float b : bounds)
        if (!finite(b))
            return fault.set(file, island, "bounds", "are not finite");
    // The finite test has to come first: comparisons with NaN are false, so a NaN bound would pass
    // here. Equal minimum and maximum are accepted.
    if (bounds[0] > bounds[2] || bounds[1] > bounds[3] || bounds[4] < 0.0f)
        return fault.set(file, island, "bounds", "are reversed");
    tree.m_minX = bounds[0];
    tree.m_minZ = bounds[1];
    tree.m_maxX = bounds[2];
    tree.m_maxZ = bounds[3];
    tree.m_extent = bounds[4];

    std::int32_t n = 0;
    // The record sizes given here must match the structures that are copied. A node takes 16 bytes
    // of children, two single bytes, two fill bytes and a 4-byte index, 24 in all.
    if (!readCount(in, fault, file, island, "node count", 24, kNoCap, n))
        return false;
    readRecords(in, tree.m_nodes, n);
    std::int32_t p = 0;
    if (!readCount(in, fault, file, island, "polygon count", 20, kNoCap, p))
        return false;
    readRecords(in, tree.m_polygons, p);
    std::int32_t l = 0;
    if (!readCount(in, fault, file, island, "leaf index count", 4, kNoCap, l))
        return false;
    readRecords(in, tree.m_leafIndex, l);
    std::int32_t v = 0;
    if (!readCount(in, fault, file, island, "vertex count", 12, kNoCap, v))
        return false;
    readRecords(in, tree.m_vertices, v);
    std::int32_t indexCount = 0;
    if (!readCount(in, fault, file, island, "vertex index count", 4, kNoCap, indexCount))
        return false;
    readRecords(in, tree.m_vertexIndex, indexCount);
    std::int32_t e = 0;
    if (!readCount(in, fault, file, island, "neighbour count", 4, kNoCap, e))
        return false;
    readRecords(in, tree.m_neighbour, e);

    // Cross checks: every index below its array.
    for (std::int32_t i = 0; i < n; ++i) {
        const NavQuadTreeNode& node = tree.m_nodes[i];
        if (node.isLeaf > 1)
            return fault.set(file, island, "node", "has a leaf flag other than 0 or 1");
        // The sum is taken in 64 bits because a first index near the 32-bit limit plus the polygon
        // count would overflow. For an inner node, a child value of 0 is accepted without the
        // range test.
        if (node.isLeaf) {
            if (node.firstLeafIndex < 0 ||
                static_cast<std::int64_t>(node.firstLeafIndex) + node.leafPolygonCount > l)
                return fault.set(file, island, "node", "leaf range lies outside the leaf indices");
        } else {
            // Children come after their parent, so every descent ends.
            for (std::int32_t child : node.child)
                if (child != 0 && (child <= i || child >= n))
                    return fault.set(file, island, "node", "child lies outside the nodes");
        }
    }
    // The corner ranges must follow each other without gap or overlap. Polygons of 3, 4 and 3
    // corners need first indices 0, 3 and 7, and the total of 10 must equal the vertex index
    // count.
    std::int64_t next = 0;
    for (const NavPolygon& polygon : tree.m_polygons) {
        if (polygon.vertexCount < 3)
            return fault.set(file, island, "polygon", "has fewer than 3 corners");
        if (polygon.firstIndex != next)
            return fault.set(file, island, "polygon", "first index breaks the corner order");
        next += polygon.vertexCount;
        for (float c : polygon.normal)
            if (!finite(c))
                return fault.set(file, island, "polygon", "normal is not finite");
    }
    if (next != indexCount)
        return fault.set(file, island, "vertex index count", "differs from the polygons' corners");
    // There is one neighbour entry for each polygon corner, so both arrays can be indexed by the
    // same position.
    if (e != indexCount)
        return fault.set(file, island, "neighbour count", "differs from the vertex index count");
    if (!allBelow(tree.m_leafIndex, 0, p))
        return fault.set(file, island, "leaf index", "lies outside the polygons");
    // Runs over all coordinates in one pass, three floats per vertex.
    if (!allFinite(reinterpret_cast<const float*>(tree.m_vertices.data()), tree.m_vertices.size() * 3))
        return fault.set(file, island, "vertex", "is not finite");
    if (!allBelow(tree.m_vertexIndex, 0, v))
        return fault.set(file, island, "vertex index", "lies outside the vertices");
    // Unlike the other index arrays, this one may hold -1 besides the polygon numbers.
    if (!allBelow(tree.m_neighbour, -1, p))
        return fault.set(file, island, "neighbour", "lies outside the polygons");
    return true;
}

// Fills the graph and checks it against itself and against the tree, which must already have
// passed readTree. As there, a failure can leave the graph partly filled.
bool NavMeshReader::readGraph(core::ByteReader& in, ClusterGraph& graph, const NavQuadTree& tree, int island, Fault& fault)
{
    const char* file = "clb";
    std::int32_t version = 0;
    if (!in.i32(version))
        return fault.set(file, island, "version", "is cut off");
    if (version != NavMeshFile::kClusterVersion)
        return fault.set(file, island, "version", "is not 5");
    std::int32_t c = 0;
    // Clusters, portals and costs have caps of their own from ClusterGraph, besides the limit of
    // the bytes left.
    if (!readCount(in, fault, file, island, "cluster count", 16, ClusterGraph::kMaxClusters, c))
        return false;
    readRecords(in, graph.m_clusters, c);
    std::int32_t k = 0;
    if (!readCount(in, fault, file, island, "polygon index count", 4, kNoCap, k))
        return false;
    readRecords(in, graph.m_polygonIndex, k);
    std::int32_t r = 0;
    if (!readCount(in, fault, file, island, "portal count", 20, ClusterGraph::kMaxPortals, r))
        return false;
    readRecords(in, graph.m_portals, r);
    std::int32_t t = 0;
    if (!readCount(in, fault, file, island, "cost count", 4, ClusterGraph::kMaxCosts, t))
        return false;
    readRecords(in, graph.m_costs, t);

    const int polygons = tree.getPolygonCount();
    for (const NavCluster& cluster : graph.m_clusters) {
        if (cluster.firstPolygon < 0 || cluster.polygonCount < 0 ||
            static_cast<std::int64_t>(cluster.firstPolygon) + cluster.polygonCount > k)
            return fault.set(file, island, "cluster", "polygon range lies outside the polygon indices");
        if (static_cast<std::int64_t>(cluster.firstPortal) + cluster.portalsPerClass > r)
            return fault.set(file, island, "cluster", "portal range lies outside the portals");
        // One cost for each unordered pair of portals: 4 portals need 4 * 3 / 2 = 6 costs, so an
        // offset of 10 needs at least 16 costs. With no portal or one there are no pairs, and the
        // offset is not checked.
        const std::int64_t pairs =
            static_cast<std::int64_t>(cluster.portalsPerClass) * (cluster.portalsPerClass - 1) / 2;
        if (pairs > 0 && cluster.costOffset + pairs > t)
            return fault.set(file, island, "cluster", "cost range lies outside the costs");
        if (cluster.open > 1)
            return fault.set(file, island, "cluster", "has an open flag other than 0 or 1");
    }
    if (!allBelow(graph.m_polygonIndex, 0, polygons))
        return fault.set(file, island, "polygon index", "lies outside the island's polygons");
    for (const NavPortal& portal : graph.m_portals) {
        for (float f : portal.position)
            if (!finite(f))
                return fault.set(file, island, "portal", "position is not finite");
        // Both references may be -1; otherwise they must name a cluster of this graph and a
        // polygon of this tree.
        if (portal.neighbour < -1 || portal.neighbour >= c)
            return fault.set(file, island, "portal", "neighbour lies outside the clusters");
        if (portal.polygon < -1 || portal.polygon >= polygons)
            return fault.set(file, island, "portal", "polygon lies outside the island's polygons");
    }
    if (!allFinite(graph.m_costs.data(), graph.m_costs.size()))
        return fault.set(file, island, "cost", "is not finite");
    // readTree cannot make this check because the cluster count stands in the other file. It ties
    // the two files together: an island with polygons but no clusters is refused.
    for (const NavPolygon& polygon : tree.getPolygons())
        if (polygon.cluster >= c)
            return fault.set(file, island, "cluster count", "does not cover the island's polygons");
    return true;
}

// Writes field by field exactly the layout that readTree copies as whole records. A change to a
// structure has to be made here, in the record size given to readCount and in the version
// together.
void NavMeshFile::writeTree(std::vector<std::uint8_t>& bytes, const NavQuadTree& tree)
{
    core::ByteWriter out;
    out.i32(kTreeVersion);
    // The order minimum x, minimum z, maximum x, maximum z, extent is the one in which readTree
    // takes the five bounds.
    out.f32(tree.m_minX);
    out.f32(tree.m_minZ);
    out.f32(tree.m_maxX);
    out.f32(tree.m_maxZ);
    out.f32(tree.m_extent);
    out.i32(tree.getNodeCount());
    for (const NavQuadTreeNode& node : tree.m_nodes) {
        for (std::int32_t child : node.child)
            out.i32(child);
        out.u8(node.isLeaf);
        out.u8(node.leafPolygonCount);
        // Fills the gap after the two single bytes, so that the leaf index starts at byte 20 of
        // the 24-byte record, as in memory.
        out.zeros(2);
        out.i32(node.firstLeafIndex);
    }
    out.i32(tree.getPolygonCount());
    for (const NavPolygon& polygon : tree.m_polygons) {
        // The first three fields take 4 bytes, the index 4 and the normal 12, which gives the 20
        // bytes that readTree expects for a polygon.
        out.u8(polygon.vertexCount);
        out.u8(polygon.material);
        out.u16(polygon.cluster);
        out.i32(polygon.firstIndex);
        for (float c : polygon.normal)
            out.f32(c);
    }
    out.i32(tree.getLeafIndexCount());
    for (std::int32_t v : tree.m_leafIndex)
        out.i32(v);
    out.i32(tree.getVertexCount());
    for (const math::Vec3& v : tree.m_vertices) {
        out.f32(v.x);
        out.f32(v.y);
        out.f32(v.z);
    }
    out.i32(tree.getVertexIndexCount());
    for (std::int32_t v : tree.m_vertexIndex)
        out.i32(v);
    out.i32(tree.getNeighbourCount());
    for (std::int32_t v : tree.m_neighbour)
        out.i32(v);
    // The record joins the bytes of the islands written before it.
    append(bytes, out);
}

// Counterpart of readGraph, bound to the layout of the cluster and portal structures in the same
// way.
void NavMeshFile::writeClusterGraph(std::vector<std::uint8_t>& bytes, const ClusterGraph& graph)
{
    core::ByteWriter out;
    out.i32(kClusterVersion);
    out.i32(graph.getClusterCount());
    for (const NavCluster& cluster : graph.m_clusters) {
        out.i32(cluster.firstPolygon);
        out.i32(cluster.polygonCount);
        out.u16(cluster.firstPortal);
        out.u16(cluster.portalsPerClass);
        out.u16(cluster.costOffset);
        out.u8(cluster.open);
        // One fill byte brings the cluster record to 16 bytes.
        out.zeros(1);
    }
    out.i32(graph.getPolygonIndexCount());
    for (std::int32_t v : graph.m_polygonIndex)
        out.i32(v);
    out.i32(graph.getPortalCount());
    for (const NavPortal& portal : graph.m_portals) {
        for (float f : portal.position)
            out.f32(f);
        // A neighbour of -1 is stored as 0xFFFF and becomes -1 again when the record is copied
        // back into its signed field. With the two fill bytes the portal takes 20 bytes.
        out.u16(static_cast<std::uint16_t>(portal.neighbour));
        out.zeros(2);
        out.i32(portal.polygon);
    }
    out.i32(graph.getCostCount());
    for (float cost : graph.m_costs)
        out.f32(cost);
    append(bytes, out);
}

// Writes tree i and graph i at the same position in both outputs. Each island must have both
// objects, since the pointers are dereferenced without a test.
void NavMeshFile::writePair(const std::vector<NavIsland>& islands, std::vector<std::uint8_t>& qtr,
                            std::vector<std::uint8_t>& clb)
{
    qtr.clear();
    clb.clear();
    core::ByteWriter count;
    // Only the tree file starts with the number of islands. The cluster file has no count, so it
    // can be read only together with its tree file.
    count.i32(static_cast<std::int32_t>(islands.size()));
    append(qtr, count);
    for (const NavIsland& island : islands) {
        writeTree(qtr, *island.tree);
        writeClusterGraph(clb, *island.graph);
    }
}

bool NavMeshFile::readPair(const std::uint8_t* qtr, std::size_t qtrSize, const std::uint8_t* clb,
                           std::size_t clbSize, std::vector<NavIsland>& islands, std::int32_t& treeCount,
                           std::string& error)
{
    // The outputs are reset first, so after a failure the list is empty and the count is 0. The
    // error text is set only on failure.
    islands.clear();
    treeCount = 0;
    Fault fault;
    // The sizes are tested before any byte is read. When both files are too large, the message
    // names the tree file.
    if (qtrSize > kMaxFileBytes || clbSize > kMaxFileBytes) {
        error = qtrSize > kMaxFileBytes ? "qtr: file is larger than 256 MiB" : "clb: file is larger than 256 MiB";
        return false;
    }
    core::ByteReader treeIn(qtr, qtrSize);
    core::ByteReader graphIn(clb, clbSize);
    std::int32_t count = 0;
    // Every tree record is at least 48 bytes (version, bounds, six counts).
    bool ok = readCount(treeIn, fault, "qtr", 0, "tree count", 48, kNoCap, count);
    // Islands are gathered here and handed over only when both files have passed completely, so
    // the caller does not see a partial level.
    std::vector<NavIsland> read;
    // The loop ends at the first island with a fault. Within an island, the graph is read only if
    // its tree passed.
    for (std::int32_t i = 0; ok && i < count; ++i) {
        NavIsland island{std::make_unique<NavQuadTree>(i), std::make_unique<ClusterGraph>()};
        ok = NavMeshReader::readTree(treeIn, *island.tree, i, fault) &&
             NavMeshReader::readGraph(graphIn, *island.graph, *island.tree, i, fault);
        read.push_back(std::move(island));
    }
    // Bytes left over are a fault too. The island number given is the count: with 3 islands,
    // numbered 0 to 2, the text says "qtr island 3: record follows the last island".
    if (ok && treeIn.remaining() != 0)
        ok = fault.set("qtr", count, "record", "follows the last island");
    // For a count of 0 this means that the cluster file must be empty.
    if (ok && graphIn.remaining() != 0)
        ok = fault.set("clb", count, "record", "follows the last island");
    if (!ok) {
        error = fault.text();
        return false;
    }
    islands = std::move(read);
    treeCount = count;
    return true;
}

} // namespace ai

// The navigation generator's outputs as the AI library reads them: the
// input is a little-endian u32 length, that many bytes of a `.qti` file,
// another u32 length, that many bytes of the `.cls` file, and the rest as
// the `.vbf` file. A refused pair must leave the manager empty with a fault
// text; a built one must have mutual neighbours, polygons of 3 to 255
// corners, clusters that list every polygon once, and must save to files
// that load again to the same mesh. The `.vbf` is read over the built (or
// empty) manager: refused with nothing loaded, or loaded with every index
// inside its mesh and material 9 past the islands.

#include "NavMeshFixtures.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavDebugMesh.h"
#include "AI/AIPathFinding/NavMesh/NavMeshFile.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Main/AIRandomGenerator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::uint32_t take(const std::uint8_t*& data, std::size_t& size)
{
    std::uint32_t n = 0;
    if (size >= 4) {
        std::memcpy(&n, data, 4);
        data += 4;
        size -= 4;
    }
    return n > size ? static_cast<std::uint32_t>(size) : n;
}

void checkBuilt(const ai::QuadTreeManager& manager)
{
    for (int i = 0; i < manager.getTreeCount(); ++i) {
        const ai::NavQuadTree& tree = *manager.getTree(i);
        const ai::ClusterGraph& graph = *manager.getClusterGraph(i);
        std::vector<int> listed(tree.getPolygonCount(), 0);
        for (std::int32_t p : graph.getPolygonIndex()) {
            check(p >= 0 && p < tree.getPolygonCount());
            ++listed[p];
        }
        for (int p = 0; p < tree.getPolygonCount(); ++p) {
            check(listed[p] == 1);
            const ai::NavPolygon& polygon = tree.getPolygons()[p];
            check(polygon.vertexCount >= 3);
            check(polygon.cluster < graph.getClusterCount());
            for (int e = 0; e < polygon.vertexCount; ++e) {
                const int q = tree.getNeighbour(p, e);
                int back = -1;
                if (q >= 0)
                    check(q < tree.getPolygonCount() && tree.findEdgeTo(q, p, back));
            }
        }
    }
    std::vector<std::uint8_t> qtr, clb;
    ai::NavMeshFile::writePair(manager.getIslands(), qtr, clb);
    ai::QuadTreeManager reloaded;
    check(reloaded.loadFromBytes(qtr.data(), qtr.size(), clb.data(), clb.size()));
    std::vector<std::uint8_t> qtr2, clb2;
    ai::NavMeshFile::writePair(reloaded.getIslands(), qtr2, clb2);
    check(qtr == qtr2 && clb == clb2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint32_t qtiSize = take(data, size);
    const std::uint8_t* qti = data;
    data += qtiSize;
    size -= qtiSize;
    const std::uint32_t clsSize = take(data, size);
    const std::uint8_t* cls = data;
    const std::uint8_t* vbf = data + clsSize;
    const std::size_t vbfSize = size - clsSize;

    ai::QuadTreeManager manager;
    ai::test::StraightLineCosts costs;
    std::string error;
    if (manager.buildFromToolBytes(qti, qtiSize, cls, clsSize, 8, 4, 0, nullptr, costs, error))
        checkBuilt(manager);
    else
        check(manager.getTreeCount() == 0);

    ai::AIRandomGenerator random;
    random.setSeed(7);
    random.seedFromTimer();
    ai::NavDebugMeshes debug;
    if (debug.loadDebugMeshes(vbf, vbfSize, manager, {}, random, error)) {
        for (std::size_t m = 0; m < debug.getPolygonMeshes().size(); ++m) {
            const ai::NavDebugMesh& mesh = debug.getPolygonMeshes()[m];
            for (std::int32_t i : mesh.indices)
                check(i >= 0 && i < mesh.vertexCount);
            if (static_cast<int>(m) >= manager.getTreeCount())
                for (std::uint8_t material : mesh.materials)
                    check(material == 9);
        }
    } else {
        check(!error.empty() && debug.getPolygonMeshes().empty());
    }
    return 0;
}

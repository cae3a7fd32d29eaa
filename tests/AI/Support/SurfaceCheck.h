#pragma once
// What every triangulated surface must satisfy: each edge names two
// different vertices of the list, each triangle three different edges of
// the list that close into a triangle (three corners, each shared by two of
// its edges). The first fault found, described; empty for a sound surface.

#include "AI/Interface/IAITerrain.h"

#include <map>
#include <sstream>
#include <string>

namespace ai::test {

inline std::string surfaceFault(const AITerrainVertices& vertices, const AITerrainEdges& edges,
                                const AITerrainTriangles& triangles)
{
    const long nv = static_cast<long>(vertices.size());
    const long ne = static_cast<long>(edges.size());
    for (long i = 0; i < ne; ++i) {
        const AITerrainEdge& e = edges[static_cast<std::size_t>(i)];
        if (e.first < 0 || e.first >= nv || e.second < 0 || e.second >= nv || e.first == e.second) {
            std::ostringstream out;
            out << "edge " << i << " (" << e.first << ", " << e.second << ") with " << nv << " vertices";
            return out.str();
        }
    }
    long index = 0;
    for (const AITerrainTriangle& t : triangles) {
        std::map<int, int> corners;
        bool inRange = true;
        for (int k = 0; k < 3; ++k) {
            const int e = t.edges[k];
            if (e < 0 || e >= ne) {
                inRange = false;
                break;
            }
            ++corners[edges[static_cast<std::size_t>(e)].first];
            ++corners[edges[static_cast<std::size_t>(e)].second];
        }
        bool closes = inRange && corners.size() == 3 && t.edges[0] != t.edges[1] && t.edges[1] != t.edges[2] &&
                      t.edges[0] != t.edges[2];
        for (const auto& corner : corners)
            closes = closes && corner.second == 2;
        if (!closes) {
            std::ostringstream out;
            out << "triangle " << index << " (" << t.edges[0] << ", " << t.edges[1] << ", " << t.edges[2]
                << ") does not close over " << ne << " edges";
            return out.str();
        }
        ++index;
    }
    return std::string();
}

} // namespace ai::test

#pragma once
// The generator's output files for one map, little-endian:
// `.qti` the triangles of every island (vertices in f64, three vertex
// numbers, a unit normal, a material and three neighbours per triangle),
// `.cls` each island's clusters as lists of triangle numbers, `.vbf` one
// debug mesh per island (vertices in f32, triangles, materials).
// A walkable cell gives triangles 2k and 2k + 1 of its island (k the cell's
// place): (x0,z0) (x0,z1) (x1,z1) and (x0,z0) (x1,z1) (x1,z0).

#include "Tools/NavGen/WalkableSurface.h"

#include <fstream>
#include <string>

namespace navgen {

// A file written through a buffer; every write and the close are checked.
class ToolFileWriter {
public:
    explicit ToolFileWriter(const std::string& path);
    bool isOpen() const { return m_open; }
    void i32(std::int32_t v);
    void u8(std::uint8_t v);
    void f32(float v);
    void f64(double v);
    // Flushes and closes; false when any write failed.
    bool close();

private:
    void flushIfFull();

    std::ofstream m_file;
    std::string m_buffer;
    bool m_open = false;
    bool m_ok = true;
};

void writeQti(const std::vector<SurfaceIsland>& islands, ToolFileWriter& out);
void writeCls(const std::vector<SurfaceIsland>& islands, ToolFileWriter& out);
void writeVbf(const std::vector<SurfaceIsland>& islands, ToolFileWriter& out);

// The corner numbers (0 to 3 of SurfaceCell::corner) of the cell's two
// triangles, and for each triangle edge the direction of the neighbour
// cell it faces (0 to 3 of SurfaceCell::link) or -1 for the diagonal.
extern const int kTriangleCorners[2][3];
extern const int kTriangleEdgeLink[2][3];

} // namespace navgen

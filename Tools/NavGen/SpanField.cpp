// Cutting triangles into the columns of the span field: the triangle is cut
// into row strips along z, each strip into cells along x, and each cell's
// piece gives the span from its lowest to its highest point.

#include "Tools/NavGen/SpanField.h"

#include <algorithm>
#include <cmath>

namespace navgen {

namespace {

using Point = std::array<double, 3>;

// Cuts the polygon at coordinate `axis` (0 x, 2 z) = value into the part
// below and the part at or above.
void cut(const Point* in, int n, Point* below, int& nBelow, Point* above, int& nAbove, int axis, double value)
{
    nBelow = 0;
    nAbove = 0;
    // Walks the edges from corner j to corner i, starting with the closing one. The outputs must
    // not be the input array, since they are filled while it is still read; callers copy a piece
    // back afterwards.
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        const double dj = in[j][axis] - value;
        const double di = in[i][axis] - value;
        // The ends lie on different sides, so dj - di is not zero: dj = -1 and di = 3 give t =
        // 0.25. The crossing goes into both pieces, which leaves no gap between neighbouring
        // cells.
        if ((dj < 0.0) != (di < 0.0)) {
            const double t = dj / (dj - di);
            Point p;
            for (int k = 0; k < 3; ++k)
                p[k] = in[j][k] + (in[i][k] - in[j][k]) * t;
            below[nBelow++] = p;
            above[nAbove++] = p;
        }
        // A corner on the line belongs to the cell above it, as floor()
        // places it; the pieces below still reach the line through the
        // crossings.
        if (di < 0.0)
            below[nBelow++] = in[i];
        else
            above[nAbove++] = in[i];
    }
}

} // namespace

// The small margin on the cosine keeps a face at exactly the greatest slope walkable despite
// rounding. A head of -1 is an empty column.
SpanField::SpanField(double minX, double minZ, double cell, int width, int depth, double maxSlope,
                     double mergeHeight)
    : m_minX(minX), m_minZ(minZ), m_cell(cell), m_width(width), m_depth(depth),
      m_cosMaxSlope(std::cos(maxSlope) - 1e-9), m_mergeHeight(static_cast<float>(mergeHeight)),
      m_heads(static_cast<std::size_t>(width) * static_cast<std::size_t>(depth), -1)
{
}

// Calls visit(x, z, lo, hi) for each grid cell that gets a piece of the triangle, with the height
// range of that piece; parts outside the grid are dropped. A false from visit ends the walk.
template <typename Visit>
void SpanField::rasterize(const Point& a, const Point& b, const Point& c, Visit visit)
{
    const double minZ = std::min({a[2], b[2], c[2]});
    const double maxZ = std::max({a[2], b[2], c[2]});
    int z0 = static_cast<int>(std::floor((minZ - m_minZ) / m_cell));
    int z1 = static_cast<int>(std::floor((maxZ - m_minZ) / m_cell));
    // Tested before clamping, which would otherwise move a triangle outside the grid into its
    // border row.
    if (z1 < 0 || z0 >= m_depth)
        return;
    z0 = std::max(z0, 0);
    z1 = std::min(z1, m_depth - 1);
    // A triangle cut by a line gains at most one corner per cut: 3 + 4.
    Point buf[4][8];
    // buf[0] holds what is left of the triangle, buf[1] the current row, buf[3] the current cell's
    // piece, and buf[2] takes each cut's remainder before it is copied back.
    Point* rest = buf[0];
    int nRest = 3;
    rest[0] = a;
    rest[1] = b;
    rest[2] = c;
    // Drop what lies below the first row.
    {
        int nBelow = 0;
        int nAbove = 0;
        cut(rest, nRest, buf[1], nBelow, buf[2], nAbove, 2, m_minZ + z0 * m_cell);
        std::copy(buf[2], buf[2] + nAbove, buf[0]);
        nRest = nAbove;
    }
    for (int z = z0; z <= z1 && nRest >= 3; ++z) {
        Point* row = buf[1];
        int nRow = 0;
        int nAbove = 0;
        cut(rest, nRest, row, nRow, buf[2], nAbove, 2, m_minZ + (z + 1) * m_cell);
        std::copy(buf[2], buf[2] + nAbove, rest);
        nRest = nAbove;
        if (nRow < 3)
            continue;
        double rowMinX = row[0][0];
        double rowMaxX = row[0][0];
        for (int i = 1; i < nRow; ++i) {
            rowMinX = std::min(rowMinX, row[i][0]);
            rowMaxX = std::max(rowMaxX, row[i][0]);
        }
        int x0 = static_cast<int>(std::floor((rowMinX - m_minX) / m_cell));
        int x1 = static_cast<int>(std::floor((rowMaxX - m_minX) / m_cell));
        if (x1 < 0 || x0 >= m_width)
            continue;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, m_width - 1);
        {
            int nBelow = 0;
            int nRight = 0;
            cut(row, nRow, buf[3], nBelow, buf[2], nRight, 0, m_minX + x0 * m_cell);
            std::copy(buf[2], buf[2] + nRight, row);
            nRow = nRight;
        }
        for (int x = x0; x <= x1 && nRow >= 3; ++x) {
            int nCell = 0;
            int nRight = 0;
            cut(row, nRow, buf[3], nCell, buf[2], nRight, 0, m_minX + (x + 1) * m_cell);
            std::copy(buf[2], buf[2] + nRight, row);
            nRow = nRight;
            if (nCell < 3)
                continue;
            // The piece is flat, so its lowest and highest points are among its corners.
            double lo = buf[3][0][1];
            double hi = lo;
            for (int i = 1; i < nCell; ++i) {
                lo = std::min(lo, buf[3][i][1]);
                hi = std::max(hi, buf[3][i][1]);
            }
            if (!visit(x, z, lo, hi))
                return;
        }
    }
}

bool SpanField::addTriangle(const Point& a, const Point& b, const Point& c, std::string& error)
{
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Triangles without area have no normal and are skipped as success; the negated test catches
    // NaN as well.
    if (!(length > 1e-12))
        return true;
    for (double& v : n)
        v /= length;
    // Winding does not matter: a normal pointing down is turned up, so n[1] is the cosine of the
    // slope from here on.
    if (n[1] < 0.0)
        for (double& v : n)
            v = -v;
    const bool walkable = n[1] >= m_cosMaxSlope;
    const bool hasPlane = n[1] > 1e-6;
    // Height gained per metre along x and z: a normal of (-0.6, 0.8, 0) rises 0.75 m per metre of
    // x. Upright faces have no such slope and use 0.
    const double gradX = hasPlane ? -n[0] / n[1] : 0.0;
    const double gradZ = hasPlane ? -n[2] / n[1] : 0.0;
    bool ok = true;
    rasterize(a, b, c, [&](int x, int z, double lo, double hi) {
        FieldSpan span;
        span.bottom = static_cast<float>(lo);
        span.top = static_cast<float>(hi);
        const double cx = m_minX + (x + 0.5) * m_cell;
        const double cz = m_minZ + (z + 0.5) * m_cell;
        // The plane's height at the cell's centre. The triangle may cover only part of the cell,
        // so the centre can lie off it and the height is clamped to the piece.
        const double surface = hasPlane ? a[1] + gradX * (cx - a[0]) + gradZ * (cz - a[2]) : hi;
        span.surface = static_cast<float>(std::clamp(surface, lo, hi));
        span.gradX = static_cast<float>(gradX);
        span.gradZ = static_cast<float>(gradZ);
        span.walkable = walkable ? 1 : 0;
        ok = insert(x + z * m_width, span, error);
        return ok;
    });
    return ok;
}

// Keeps the highest water in each column. The layer is made with the first water triangle, and its
// very low start value gives way to any real height.
void SpanField::addWaterTriangle(const Point& a, const Point& b, const Point& c)
{
    if (m_water.empty())
        m_water.assign(m_heads.size(), -3.0e38f);
    rasterize(a, b, c, [&](int x, int z, double, double hi) {
        float& w = m_water[x + static_cast<std::size_t>(z) * m_width];
        w = std::max(w, static_cast<float>(hi));
        return true;
    });
}

// Puts a span into its column, whose list stays ordered by height and free of overlaps; spans that
// touch are joined. Adding [0.5, 2.5] to [0, 1] and [2, 3] first gives [0, 2.5], which then
// reaches the second and ends as the single span [0, 3].
bool SpanField::insert(int column, const FieldSpan& added, std::string& error)
{
    FieldSpan merged = added;
    std::int32_t prev = -1;
    std::int32_t s = m_heads[column];
    int kept = 0;
    // Walk the spans below and overlapping the new one, merging the
    // overlapping ones into it.
    while (s >= 0 && m_spans[s].bottom <= merged.top) {
        FieldSpan& cur = m_spans[s];
        const std::int32_t next = cur.next;
        if (cur.top < merged.bottom) {
            prev = s;
            s = next;
            ++kept;
            continue;
        }
        // Overlap: join the two; the top surface is the higher one's, or
        // the walkable one's when the tops lie within the merge height.
        FieldSpan top = merged.top >= cur.top ? merged : cur;
        // With a merge height of 0.3, a walkable top at 1.0 and a steep one at 1.2 keep the
        // walkable surface, though the span's top becomes 1.2.
        if (std::fabs(merged.top - cur.top) <= m_mergeHeight && merged.walkable != cur.walkable)
            top = merged.walkable ? merged : cur;
        top.bottom = std::min(merged.bottom, cur.bottom);
        top.top = std::max(merged.top, cur.top);
        merged = top;
        m_free.push_back(s);
        if (prev >= 0)
            m_spans[prev].next = next;
        else
            m_heads[column] = next;
        s = next;
    }
    std::int32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<std::int32_t>(m_spans.size());
        m_spans.emplace_back();
    }
    // The link is set here because `merged` may carry an old one from a span it was joined with.
    merged.next = s;
    m_spans[slot] = merged;
    if (prev >= 0)
        m_spans[prev].next = slot;
    else
        m_heads[column] = slot;
    // Spans below, the new one and those above. The test comes after the insertion, so a failing
    // column already holds the extra span.
    int count = kept + 1;
    for (std::int32_t t = s; t >= 0; t = m_spans[t].next)
        ++count;
    if (count > kMaxSpansPerColumn) {
        error = "column (" + std::to_string(column % m_width) + ", " + std::to_string(column / m_width) +
                ") needs more than " + std::to_string(kMaxSpansPerColumn) + " spans";
        return false;
    }
    return true;
}

} // namespace navgen

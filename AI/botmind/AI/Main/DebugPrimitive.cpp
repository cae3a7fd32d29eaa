/*
 * Implements the debug shapes and texts: how each sends itself to the renderer and how its values
 * are copied out and replaced as a block. The base class holds the lifetime and colour, and the
 * derived classes add their geometry or text. The draw() methods here all answer true, so none of
 * these primitives asks to be dropped by drawing. The set() methods change the lifetime but touch
 * no creation time.
 */
#include "AI/Main/DebugPrimitive.h"

#include "AI/Interface/IDebugRenderer.h"
#include "AI/Main/BotWorld.h"

namespace ai {

// Uses the clock of the current bot world, which stands at 0 while no world is installed. A pass
// over many primitives reads the time once and calls isExpired() itself.
bool DebugPrimitive::isExpiredNow() const
{
    return isExpired(botWorld().getGameTime());
}

// Takes the points in pairs, each pair a separate line coloured by the index of its first point.
// An index past the colours falls back to the first colour, and an empty list to 0xFFFFFFFF. With
// 5 points and 2 colours, points 0 and 1 use colour 0, points 2 and 3 look for colour 2 and get
// colour 0, and point 4 has no partner and isn't drawn.
void drawLineList(IDebugRenderer& renderer, const math::Vec3* points, std::size_t count,
                  const std::uint32_t* colours, std::size_t colourCount)
{
    // Written as i + 1 < count because count is unsigned: count - 1 would wrap to a huge number
    // for an empty list.
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        const std::uint32_t colour = colourCount == 0 ? 0xFFFFFFFFu : colours[i < colourCount ? i : 0];
        renderer.drawLine(points[i], points[i + 1], colour);
    }
}

// ---- Line.

DebugLine::DebugLine(double now, float lifetime, std::uint32_t colour, const math::Vec3& start, float value,
                     const math::Vec3& end, std::uint8_t flag, float secondValue)
    : DebugPrimitive(now, lifetime, colour), m_start(start), m_value(value), m_end(end), m_flag(flag),
      m_secondValue(secondValue)
{
}

bool DebugLine::draw(IDebugRenderer& renderer)
{
    // The end point is passed first; the segment covered is the same either way.
    renderer.drawLine(m_end, m_start, m_colour);
    return true;
}

void DebugLine::get(DebugLineValues& out) const
{
    out.lifetime = m_lifetime;
    out.colour = m_colour;
    out.start = m_start;
    out.value = m_value;
    out.end = m_end;
    out.flag = m_flag;
    out.secondValue = m_secondValue;
}

// Overwrites every field, so a value left unset in the struct replaces the old one with its
// default.
void DebugLine::set(const DebugLineValues& values)
{
    m_lifetime = values.lifetime;
    m_colour = values.colour;
    m_start = values.start;
    m_value = values.value;
    m_end = values.end;
    m_flag = values.flag;
    m_secondValue = values.secondValue;
}

// ---- Poly-line.

DebugPolyline::DebugPolyline(double now, float lifetime, std::uint32_t colour, std::vector<math::Vec3> points,
                             float value)
    : DebugPrimitive(now, lifetime, colour), m_points(std::move(points)), m_value(value)
{
}

// Stores q twice, so the list has three points and draw() sends two lines: p to q, then q to q
// with no length.
DebugPolyline::DebugPolyline(double now, float lifetime, std::uint32_t colour, const math::Vec3& p,
                             const math::Vec3& q, float value)
    : DebugPrimitive(now, lifetime, colour), m_points{p, q, q}, m_value(value)
{
}

bool DebugPolyline::draw(IDebugRenderer& renderer)
{
    // Joins neighbours without closing the shape: 4 points give 3 lines, and a list of none or one
    // gives nothing.
    for (std::size_t i = 0; i + 1 < m_points.size(); ++i)
        renderer.drawLine(m_points[i], m_points[i + 1], m_colour);
    return true;
}

void DebugPolyline::get(DebugPolylineValues& out) const
{
    out.lifetime = m_lifetime;
    out.colour = m_colour;
    out.points = m_points;
    out.value = m_value;
}

// The new list may have another length, since draw() reads the size each time.
void DebugPolyline::set(const DebugPolylineValues& values)
{
    m_lifetime = values.lifetime;
    m_colour = values.colour;
    m_points = values.points;
    m_value = values.value;
}

// ---- Texts.

DebugText2d::DebugText2d(double now, float lifetime, std::uint32_t colour, int x, int y,
                         std::vector<std::string> lines, const float (&values)[3])
    : DebugPrimitive(now, lifetime, colour), m_x(x), m_y(y), m_lines(std::move(lines)),
      m_values{values[0], values[1], values[2]}
{
}

bool DebugText2d::draw(IDebugRenderer& renderer)
{
    // A local copy that moves down for each line, so the stored position stays put and the next
    // draw starts at the same place.
    float position[2] = {static_cast<float>(m_x), static_cast<float>(m_y)};
    for (const std::string& line : m_lines) {
        // The second and third values are kept as floats but passed as whole numbers; the cast
        // cuts toward zero, so 2.9 becomes 2.
        renderer.drawScreenText(position, line.c_str(), m_colour, m_values[0], static_cast<int>(m_values[1]),
                                static_cast<int>(m_values[2]));
        // Lines are 12 units apart: a text at y 10 with three lines is written at 10, 22 and 34.
        // An empty line still takes its row.
        position[1] += 12.0f;
    }
    return true;
}

void DebugText2d::get(DebugText2dValues& out) const
{
    out.lifetime = m_lifetime;
    out.colour = m_colour;
    out.x = m_x;
    out.y = m_y;
    out.lines = m_lines;
    // Built-in arrays can't be assigned as a whole, hence the copy by element.
    for (int i = 0; i < 3; ++i)
        out.values[i] = m_values[i];
}

void DebugText2d::set(const DebugText2dValues& values)
{
    m_lifetime = values.lifetime;
    m_colour = values.colour;
    m_x = values.x;
    m_y = values.y;
    m_lines = values.lines;
    for (int i = 0; i < 3; ++i)
        m_values[i] = values.values[i];
}

// The values come as a reference to an array of exactly three, so an array of another length fails
// to compile instead of being read past its end.
DebugText3d::DebugText3d(double now, float lifetime, std::uint32_t colour, const math::Vec3& position,
                         std::vector<std::string> lines, const float (&values)[3])
    : DebugPrimitive(now, lifetime, colour), m_position(position), m_lines(std::move(lines)),
      m_values{values[0], values[1], values[2]}
{
}

bool DebugText3d::draw(IDebugRenderer& renderer)
{
    // All lines are sent with the same world position; no offset is added here as there is for the
    // screen text.
    for (const std::string& line : m_lines)
        renderer.drawWorldText(m_position, line.c_str(), m_colour, m_values[0], static_cast<int>(m_values[1]),
                               static_cast<int>(m_values[2]));
    return true;
}

void DebugText3d::get(DebugText3dValues& out) const
{
    out.lifetime = m_lifetime;
    out.colour = m_colour;
    out.position = m_position;
    out.lines = m_lines;
    for (int i = 0; i < 3; ++i)
        out.values[i] = m_values[i];
}

void DebugText3d::set(const DebugText3dValues& values)
{
    m_lifetime = values.lifetime;
    m_colour = values.colour;
    m_position = values.position;
    m_lines = values.lines;
    for (int i = 0; i < 3; ++i)
        m_values[i] = values.values[i];
}

// ---- Line list and triangle strip.

DebugLineList::DebugLineList(double now, float lifetime, std::vector<math::Vec3> points,
                             std::vector<std::uint32_t> colours, std::uint8_t flag)
    : DebugPrimitive(now, lifetime, colours.empty() ? 0u : colours.front()), m_points(std::move(points)),
      m_colours(std::move(colours)), m_flag(flag)
{
}

// Colours come from m_colours alone. The base colour, set from the first entry on construction,
// plays no part in drawing.
bool DebugLineList::draw(IDebugRenderer& renderer)
{
    drawLineList(renderer, m_points.data(), m_points.size(), m_colours.data(), m_colours.size());
    return true;
}

void DebugLineList::get(DebugLineListValues& out) const
{
    out.lifetime = m_lifetime;
    out.points = m_points;
    out.colours = m_colours;
    out.flag = m_flag;
}

// The points and colours needn't match in number, because drawLineList() fills in for missing
// colours. The base colour isn't updated here.
void DebugLineList::set(const DebugLineListValues& values)
{
    m_lifetime = values.lifetime;
    m_points = values.points;
    m_colours = values.colours;
    m_flag = values.flag;
}

// Cuts the strip into overlapping triples: 4 points become (0, 1, 2) and (1, 2, 3), and fewer than
// 3 points become nothing. The base class is initialised first, so m_colour already holds the
// first colour, or 0 for an empty list, when the body reads it.
DebugTriangleStrip::DebugTriangleStrip(double now, float lifetime, const std::vector<math::Vec3>& points,
                                       const std::vector<std::uint32_t>& colours, std::uint8_t flag)
    : DebugPrimitive(now, lifetime, colours.empty() ? 0u : colours.front()), m_flag(flag)
{
    // Points beyond the colour list take the first colour. With 2 colours, the second triple gets
    // colour 1 and then colour 0 twice.
    auto colourAt = [&](std::size_t i) { return i < colours.size() ? colours[i] : m_colour; };
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        m_points.push_back({points[i - 1], points[i], points[i + 1]});
        // Added together with the points, so both lists keep the same length and draw() can use
        // one index for them.
        m_colours.push_back({colourAt(i - 1), colourAt(i), colourAt(i + 1)});
    }
}

bool DebugTriangleStrip::draw(IDebugRenderer& renderer)
{
    for (std::size_t i = 0; i < m_points.size(); ++i)
        drawLineList(renderer, m_points[i].data(), 3, m_colours[i].data(), 3);
    return true;
}

// The points are stored already cut into triples and aren't put back together, so only the
// lifetime and flag are written.
void DebugTriangleStrip::get(DebugTriangleStripValues& out) const
{
    out.lifetime = m_lifetime;
    out.flag = m_flag;
}

// The geometry and colours stay as built; a strip of another shape needs a new primitive.
void DebugTriangleStrip::set(const DebugTriangleStripValues& values)
{
    m_lifetime = values.lifetime;
    m_flag = values.flag;
}

} // namespace ai

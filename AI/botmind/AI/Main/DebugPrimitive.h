#pragma once
// The AI's timed debug primitives: lines, poly-lines, 2D and 3D texts, line
// lists and triangle strips, each made at a game time with a lifetime and a
// colour, drawn through the game's debug renderer while it lives. The
// primitive manager keeps them by id; it reads and replaces their values
// through get and set.

#include "AI/Interface/DebugPrimitiveValues.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ai {

class IDebugRenderer;

class DebugPrimitive {
public:
    DebugPrimitive(double creationTime, float lifetime, std::uint32_t colour)
        : m_creationTime(creationTime), m_lifetime(lifetime), m_colour(colour)
    {
    }
    virtual ~DebugPrimitive() = default;
    // Draws the primitive; false when it can no longer be drawn.
    virtual bool draw(IDebugRenderer& renderer) = 0;

    bool isExpired(double now) const { return m_creationTime + m_lifetime < now; }
    // Against the game time now.
    bool isExpiredNow() const;
    double getCreationTime() const { return m_creationTime; }

protected:
    double m_creationTime;
    float m_lifetime;
    std::uint32_t m_colour;
};

class DebugLine final : public DebugPrimitive {
public:
    DebugLine(double now, float lifetime, std::uint32_t colour, const math::Vec3& start, float value,
              const math::Vec3& end, std::uint8_t flag, float secondValue);
    bool draw(IDebugRenderer& renderer) override;
    void get(DebugLineValues& out) const;
    void set(const DebugLineValues& values);

private:
    math::Vec3 m_start;
    float m_value;
    math::Vec3 m_end;
    std::uint8_t m_flag;
    float m_secondValue;
};

class DebugPolyline final : public DebugPrimitive {
public:
    DebugPolyline(double now, float lifetime, std::uint32_t colour, std::vector<math::Vec3> points, float value);
    // The three points p, q, q.
    DebugPolyline(double now, float lifetime, std::uint32_t colour, const math::Vec3& p, const math::Vec3& q,
                  float value);
    bool draw(IDebugRenderer& renderer) override;
    void get(DebugPolylineValues& out) const;
    void set(const DebugPolylineValues& values);

private:
    std::vector<math::Vec3> m_points;
    float m_value;
};

class DebugText2d final : public DebugPrimitive {
public:
    DebugText2d(double now, float lifetime, std::uint32_t colour, int x, int y, std::vector<std::string> lines,
                const float (&values)[3]);
    bool draw(IDebugRenderer& renderer) override;
    void get(DebugText2dValues& out) const;
    void set(const DebugText2dValues& values);

private:
    int m_x, m_y;
    std::vector<std::string> m_lines;
    float m_values[3];
};

class DebugText3d final : public DebugPrimitive {
public:
    DebugText3d(double now, float lifetime, std::uint32_t colour, const math::Vec3& position,
                std::vector<std::string> lines, const float (&values)[3]);
    bool draw(IDebugRenderer& renderer) override;
    void get(DebugText3dValues& out) const;
    void set(const DebugText3dValues& values);

private:
    math::Vec3 m_position;
    std::vector<std::string> m_lines;
    float m_values[3];
};

class DebugLineList final : public DebugPrimitive {
public:
    // The base colour is the first colour entry.
    DebugLineList(double now, float lifetime, std::vector<math::Vec3> points, std::vector<std::uint32_t> colours,
                  std::uint8_t flag);
    bool draw(IDebugRenderer& renderer) override;
    void get(DebugLineListValues& out) const;
    void set(const DebugLineListValues& values);

private:
    std::vector<math::Vec3> m_points;
    std::vector<std::uint32_t> m_colours;
    std::uint8_t m_flag;
};

class DebugTriangleStrip final : public DebugPrimitive {
public:
    // n points make n - 2 triples (i - 1, i, i + 1) with their colours.
    DebugTriangleStrip(double now, float lifetime, const std::vector<math::Vec3>& points,
                       const std::vector<std::uint32_t>& colours, std::uint8_t flag);
    bool draw(IDebugRenderer& renderer) override;
    void get(DebugTriangleStripValues& out) const;
    void set(const DebugTriangleStripValues& values);
    std::size_t getTriangleCount() const { return m_points.size(); }

private:
    std::vector<std::array<math::Vec3, 3>> m_points;
    std::vector<std::array<std::uint32_t, 3>> m_colours;
    std::uint8_t m_flag;
};

// The renderer's drawing of a list of lines: points in pairs, each pair in
// its colour (the first colour when the list is short).
void drawLineList(IDebugRenderer& renderer, const math::Vec3* points, std::size_t count,
                  const std::uint32_t* colours, std::size_t colourCount);

} // namespace ai

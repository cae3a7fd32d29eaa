#pragma once
// "IDebugRenderer": lines, circles and text the AI draws for its
// developers through the engine's debug drawers. Where the program has no
// debug drawing (the dedicated server) every operation does nothing.
// Colours are 0xAARRGGBB.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class IDebugRenderer {
public:
    virtual ~IDebugRenderer() = default;
    virtual void beginDebugFrame() = 0;
    virtual void endDebugFrame() = 0;
    virtual void drawLine(const math::Vec3& from, const math::Vec3& to, std::uint32_t colour) = 0;
    virtual void drawCircle(const math::Vec3& centre, float radius, std::uint32_t colour) = 0;
    // position: two floats, screen x and y in pixels. centred counts only
    // when it is 1; any shadowed other than 0 counts.
    virtual void drawScreenText(const float* position, const char* text, std::uint32_t colour, float scale,
                                int centred, int shadowed) = 0;
    virtual void drawWorldText(const math::Vec3& position, const char* text, std::uint32_t colour, float scale,
                               int centred, int shadowed) = 0;
    virtual void drawBox(const math::Vec3& min, const math::Vec3& max, std::uint32_t colour) = 0;
    virtual void drawArrow(const math::Vec3& from, const math::Vec3& to, std::uint32_t colour) = 0;
};

} // namespace ai

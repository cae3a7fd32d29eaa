#pragma once
// The AI's debug drawing ("IDebugRenderer"): forwards lines, circles and
// text to the engine's debug drawers of the last fetch; a drawer that is
// missing draws nothing.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IDebugRenderer.h"

namespace ai {

class AIDebugRenderer final : public NamedInterface<IDebugRenderer, named::kDebugRenderer> {
public:
    void beginDebugFrame() override {}
    void endDebugFrame() override {}
    void drawLine(const math::Vec3& from, const math::Vec3& to, std::uint32_t colour) override;
    void drawCircle(const math::Vec3& centre, float radius, std::uint32_t colour) override;
    // The position's x and y are cut to whole pixels toward zero.
    void drawScreenText(const float* position, const char* text, std::uint32_t colour, float scale, int centred,
                        int shadowed) override;
    void drawWorldText(const math::Vec3& position, const char* text, std::uint32_t colour, float scale, int centred,
                       int shadowed) override;
    void drawBox(const math::Vec3& min, const math::Vec3& max, std::uint32_t colour) override;
    void drawArrow(const math::Vec3& from, const math::Vec3& to, std::uint32_t colour) override;
};

} // namespace ai

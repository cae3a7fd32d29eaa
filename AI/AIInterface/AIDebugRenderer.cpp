/*
 * Draws the AI's debug shapes and texts through engine drawers held in one table for the whole
 * module. Call fetchDebugDrawers first: until then the table offers nothing to draw with, and the
 * draw methods return without effect. Screen positions are turned into whole pixels on the way.
 */
#include "AI/AIInterface/AIDebugRenderer.h"

#include "AI/AIInterface/DebugDrawers.h"
#include "Core/ClassManager.h"

#include <cmath>

namespace ai {

namespace {

DebugDrawerTable g_drawers;

void* fetch(core::ClassManager* classes, const char* name)
{
    return classes ? classes->getSingleton(name) : nullptr;
}

// Truncation toward zero; positions beyond the int range are clamped.
int pixel(float value)
{
    // Converting NaN or an infinity to int is undefined, so those become 0. Ordinary values lose
    // their fraction: -3.7 becomes -3.
    if (!std::isfinite(value))
        return 0;
    const float t = std::trunc(value);
    // This is the largest float below 2^31, where floats lie 128 apart; the next one no longer
    // fits an int.
    if (t >= 2147483520.0f)
        return 2147483520;
    if (t <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(t);
}

} // namespace

// Replaces all entries at once, so a drawer that has gone since the last fetch becomes null. Fetch
// again whenever the singletons change, because the table keeps plain pointers.
void fetchDebugDrawers()
{
    core::ClassManager* classes = core::g_classManager;
    g_drawers.lineDrawer = static_cast<DebugLineDrawer*>(fetch(classes, "DebugLineDrawer"));
    g_drawers.circleDrawer = static_cast<DebugCircleDrawer*>(fetch(classes, "DebugCircleDrawer"));
    g_drawers.engineRenderer = fetch(classes, "DebugRenderer");
    g_drawers.textWriter = static_cast<DebugTextWriter*>(fetch(classes, "DebugTextWriter"));
    g_drawers.rendererInterface = fetch(classes, "IDebugRenderer");
}

const DebugDrawerTable& debugDrawers()
{
    return g_drawers;
}

void AIDebugRenderer::drawLine(const math::Vec3& from, const math::Vec3& to, std::uint32_t colour)
{
    if (g_drawers.lineDrawer)
        g_drawers.lineDrawer->drawLine(from, to, colour, 1);
}

void AIDebugRenderer::drawCircle(const math::Vec3& centre, float radius, std::uint32_t colour)
{
    if (g_drawers.circleDrawer)
        g_drawers.circleDrawer->drawCircle(centre, radius, colour);
}

// The position must point to two floats. Centring needs exactly 1 while the shadow takes any
// nonzero value: 2 for both gives shadowed text that is not centred.
void AIDebugRenderer::drawScreenText(const float* position, const char* text, std::uint32_t colour, float scale,
                                     int centred, int shadowed)
{
    if (!g_drawers.textWriter || !position)
        return;
    g_drawers.textWriter->writeScreenText(pixel(position[0]), pixel(position[1]), scale, text, colour, centred == 1,
                                          shadowed != 0);
}

void AIDebugRenderer::drawWorldText(const math::Vec3& position, const char* text, std::uint32_t colour, float scale,
                                    int centred, int shadowed)
{
    if (g_drawers.textWriter)
        g_drawers.textWriter->writeWorldText(position, scale, text, colour, centred == 1, shadowed != 0);
}

void AIDebugRenderer::drawBox(const math::Vec3& min, const math::Vec3& max, std::uint32_t colour)
{
    if (g_drawers.lineDrawer)
        g_drawers.lineDrawer->drawBox(min, max, colour);
}

void AIDebugRenderer::drawArrow(const math::Vec3& from, const math::Vec3& to, std::uint32_t colour)
{
    if (g_drawers.lineDrawer)
        g_drawers.lineDrawer->drawArrow(from, to, colour);
}

} // namespace ai

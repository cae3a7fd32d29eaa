#pragma once
// The engine's debug drawers as the game's AI interfaces reach them: the
// objects a build with debug drawing registers under the names
// "DebugLineDrawer", "DebugCircleDrawer", "DebugTextWriter",
// "DebugRenderer" and "IDebugRenderer" in the class manager's singleton
// registry, the engine line graph (class 81038, interface 80039) and the
// "DebugLineGraphRenderer". Nothing in this program registers any of them:
// on the dedicated server the table holds nulls and drawing does nothing.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

constexpr int kClassIdEngineLineGraph = 81038;
constexpr int kIdEngineLineGraph = 80039;

class DebugLineDrawer {
public:
    virtual ~DebugLineDrawer() = default;
    virtual void drawLine(const math::Vec3& from, const math::Vec3& to, std::uint32_t colour, int width) = 0;
    virtual void drawBox(const math::Vec3& min, const math::Vec3& max, std::uint32_t colour) = 0;
    virtual void drawArrow(const math::Vec3& from, const math::Vec3& to, std::uint32_t colour) = 0;
};

class DebugCircleDrawer {
public:
    virtual ~DebugCircleDrawer() = default;
    virtual void drawCircle(const math::Vec3& centre, float radius, std::uint32_t colour) = 0;
};

class DebugTextWriter {
public:
    virtual ~DebugTextWriter() = default;
    virtual void writeScreenText(int x, int y, float scale, const char* text, std::uint32_t colour, bool centred,
                                 bool shadowed) = 0;
    virtual void writeWorldText(const math::Vec3& position, float scale, const char* text, std::uint32_t colour,
                                bool centred, bool shadowed) = 0;
};

// A graph's screen rectangle.
struct EngineGraphRectangle {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The engine's line graph, made by the class manager and released by its
// owner.
class EngineLineGraph {
public:
    virtual int release() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void clear() = 0;
    virtual void setRectangle(const EngineGraphRectangle* rectangle) = 0;
    virtual void setTitle(const char* title) = 0;
    virtual void setRange(float lowest, float highest) = 0;
    virtual void setScrolling(bool scrolling) = 0;
    virtual void addCurve(int curve, std::uint32_t colour) = 0;
    virtual void addValue(int curve, float value) = 0;
    virtual void setCurveName(int curve, const char* name) = 0;
    virtual void setBackground(std::uint32_t colour) = 0;

protected:
    virtual ~EngineLineGraph() = default;
};

// Shows the graphs handed to it until they are taken back.
class DebugLineGraphRenderer {
public:
    virtual ~DebugLineGraphRenderer() = default;
    virtual void addGraph(EngineLineGraph* graph) = 0;
    virtual void removeGraph(EngineLineGraph* graph) = 0;
};

// What the class manager answered for each name at the last fetch.
struct DebugDrawerTable {
    DebugLineDrawer* lineDrawer = nullptr;
    DebugCircleDrawer* circleDrawer = nullptr;
    DebugTextWriter* textWriter = nullptr;
    void* engineRenderer = nullptr;
    void* rendererInterface = nullptr;
};

// Asks the class manager for the five names, in the order "DebugLineDrawer",
// "DebugCircleDrawer", "DebugRenderer", "DebugTextWriter", "IDebugRenderer".
void fetchDebugDrawers();
const DebugDrawerTable& debugDrawers();

} // namespace ai

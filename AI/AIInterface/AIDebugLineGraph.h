#pragma once
// A line graph of the AI: owns one engine line graph and forwards every call
// to it; shown by the "DebugLineGraphRenderer" while the renderer exists.
// Where the program has no engine line graph the graph takes every call
// and does nothing.

#include "AI/Interface/IQVGraphCreator.h"

namespace ai {

class EngineLineGraph;
class DebugLineGraphRenderer;

class AIDebugLineGraph final : public AILineGraph {
public:
    AIDebugLineGraph();
    // Takes the graph back from the renderer, then frees the engine graph.
    ~AIDebugLineGraph() override;
    AIDebugLineGraph(const AIDebugLineGraph&) = delete;
    AIDebugLineGraph& operator=(const AIDebugLineGraph&) = delete;

    void clear() override;
    void setRectangle(float x, float y, float width, float height) override;
    void setTitle(const char* title) override;
    void setRange(float lowest, float highest) override;
    void addCurve(int curve, std::uint32_t colour) override;
    void addValue(int curve, float value) override;
    void setCurveName(int curve, const char* name) override;
    void setBackground(std::uint32_t colour) override;

    EngineLineGraph* getEngineGraph() const { return m_graph; }

private:
    EngineLineGraph* m_graph = nullptr;
    DebugLineGraphRenderer* m_renderer = nullptr;
};

} // namespace ai

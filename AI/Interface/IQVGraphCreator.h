#pragma once
// "IQVGraphCreator": line graphs the AI fills with values for its
// developers, shown by the engine's line-graph renderer where the program
// has one. A graph made where there is none still takes every call.

#include <cstdint>

namespace ai {

class AILineGraph {
public:
    virtual ~AILineGraph() = default;
    virtual void clear() = 0;
    // The graph's screen rectangle.
    virtual void setRectangle(float x, float y, float width, float height) = 0;
    virtual void setTitle(const char* title) = 0;
    // The values shown, lowest to highest; the graph then scrolls.
    virtual void setRange(float lowest, float highest) = 0;
    virtual void addCurve(int curve, std::uint32_t colour) = 0;
    virtual void addValue(int curve, float value) = 0;
    virtual void setCurveName(int curve, const char* name) = 0;
    virtual void setBackground(std::uint32_t colour) = 0;
};

class IQVGraphCreator {
public:
    virtual ~IQVGraphCreator() = default;
    // The caller owns the graph until it hands it to destroyGraph.
    virtual AILineGraph* createGraph() = 0;
    // Deletes the graph; null does nothing.
    virtual void destroyGraph(AILineGraph* graph) = 0;
};

} // namespace ai

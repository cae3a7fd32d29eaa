/*
 * Wraps one engine line graph, created through the class manager and registered with the renderer
 * singleton when there is one. The constructor may leave the graph pointer null, which is why each
 * forwarding method tests it first. The destructor undoes the registration before it gives up the
 * graph.
 */
#include "AI/AIInterface/AIDebugLineGraph.h"

#include "AI/AIInterface/DebugDrawers.h"
#include "Core/ClassManager.h"

namespace ai {

AIDebugLineGraph::AIDebugLineGraph()
{
    core::ClassManager* classes = core::g_classManager;
    if (!classes)
        return;
    // The reference received here is owned by this object and released in the destructor; the
    // renderer below is only borrowed.
    m_graph = static_cast<EngineLineGraph*>(classes->createObject(kClassIdEngineLineGraph, kIdEngineLineGraph));
    if (!m_graph)
        return;
    m_graph->setEnabled(true);
    m_renderer = static_cast<DebugLineGraphRenderer*>(classes->getSingleton("DebugLineGraphRenderer"));
    if (m_renderer)
        m_renderer->addGraph(m_graph);
}

AIDebugLineGraph::~AIDebugLineGraph()
{
    if (!m_graph)
        return;
    // The renderer may have gone since; only the one still registered is
    // told.
    core::ClassManager* classes = core::g_classManager;
    // The stored pointer is compared with the current singleton before it is used, so a renderer
    // that has been replaced or removed is not called.
    if (m_renderer && classes && classes->getSingleton("DebugLineGraphRenderer") == m_renderer)
        m_renderer->removeGraph(m_graph);
    m_graph->release();
}

void AIDebugLineGraph::clear()
{
    if (m_graph)
        m_graph->clear();
}

void AIDebugLineGraph::setRectangle(float x, float y, float width, float height)
{
    if (!m_graph)
        return;
    const EngineGraphRectangle rectangle{x, y, width, height};
    m_graph->setRectangle(&rectangle);
}

void AIDebugLineGraph::setTitle(const char* title)
{
    if (m_graph)
        m_graph->setTitle(title);
}

// Setting a range also switches the graph to scrolling.
void AIDebugLineGraph::setRange(float lowest, float highest)
{
    if (!m_graph)
        return;
    m_graph->setRange(lowest, highest);
    m_graph->setScrolling(true);
}

void AIDebugLineGraph::addCurve(int curve, std::uint32_t colour)
{
    if (m_graph)
        m_graph->addCurve(curve, colour);
}

void AIDebugLineGraph::addValue(int curve, float value)
{
    if (m_graph)
        m_graph->addValue(curve, value);
}

void AIDebugLineGraph::setCurveName(int curve, const char* name)
{
    if (m_graph)
        m_graph->setCurveName(curve, name);
}

void AIDebugLineGraph::setBackground(std::uint32_t colour)
{
    if (m_graph)
        m_graph->setBackground(colour);
}

} // namespace ai

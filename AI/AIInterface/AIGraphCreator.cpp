/*
 * Pairs each new AIDebugLineGraph with its delete; no list of live graphs is kept.
 */
#include "AI/AIInterface/AIGraphCreator.h"

#include "AI/AIInterface/AIDebugLineGraph.h"

namespace ai {

AILineGraph* AIGraphCreator::createGraph()
{
    return new AIDebugLineGraph();
}

void AIGraphCreator::destroyGraph(AILineGraph* graph)
{
    delete graph;
}

} // namespace ai

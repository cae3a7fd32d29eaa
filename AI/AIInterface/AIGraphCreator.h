#pragma once
// Makes and deletes the AI's line graphs ("IQVGraphCreator").

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IQVGraphCreator.h"

namespace ai {

class AIGraphCreator final : public NamedInterface<IQVGraphCreator, named::kGraphCreator> {
public:
    // A new AIDebugLineGraph.
    AILineGraph* createGraph() override;
    void destroyGraph(AILineGraph* graph) override;
};

} // namespace ai

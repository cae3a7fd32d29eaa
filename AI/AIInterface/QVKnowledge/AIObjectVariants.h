#pragma once
// The four AI object variants an AI template chooses by its flags secondary
// and commonKnowledge. A primary stands for a whole thing (a vehicle, a
// soldier, a structure): it announces its knowledge, follows its own
// movement and keeps its child AI objects. A secondary stands for a part
// (a turret, a seat): it is never announced by itself and borrows its
// primary's physical knowledge when it has no Physical component.

#include "AI/AIInterface/QVKnowledge/AIObject.h"

namespace ai {

class AIPrimaryTeamObject final : public AITeamKnowledgeObject {
public:
    AIPrimaryTeamObject(AITemplate* aiTemplate, int team, world::IObject* object);
    void initialize() override;
    void setTeam(int team) override;

private:
    void createInitialKnowledge() override;
    void destroyKnowledge() override;
};

class AISecondaryTeamObject final : public AITeamKnowledgeObject {
public:
    AISecondaryTeamObject(AITemplate* aiTemplate, int team, world::IObject* object);
    void initialize() override;
    void setTeam(int team) override;

private:
    void destroyKnowledge() override;
};

class AIPrimaryCommonObject final : public AICommonKnowledgeObject {
public:
    AIPrimaryCommonObject(AITemplate* aiTemplate, int team, world::IObject* object);
    void initialize() override;
    void setTeam(int team) override;

private:
    void destroyKnowledge() override;
};

class AISecondaryCommonObject final : public AICommonKnowledgeObject {
public:
    AISecondaryCommonObject(AITemplate* aiTemplate, int team, world::IObject* object);
    void initialize() override;
    void setTeam(int team) override;

private:
    void destroyKnowledge() override;
};

// Whether the primary of object, or any of its children, other than except,
// has a Unit component that reports itself manned.
bool isGroupManned(IAIObject* object, IAIObject* except);

} // namespace ai

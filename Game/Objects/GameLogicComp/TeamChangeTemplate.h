#pragma once
// The team change template component: the change points an object loses
// to enemy damage before it goes over to the attacker's team, their maximum
// and a default material.

#include "Game/Objects/GameLogicComp/GameLogicComponentIds.h"
#include "Game/Objects/GameLogicComp/GameLogicTemplateComponent.h"

namespace game {

class TeamChangeTemplate final : public GameLogicTemplateComponent {
public:
    static constexpr int kClassId = kClassIdTeamChangeTemplate;
    static constexpr int kFamilyId = kFamilyIdTeamChange;

    TeamChangeTemplate();

    void setChangePoints(float value) { m_changePoints = value; }
    float getChangePoints() const { return m_changePoints; }
    void setMaxChangePoints(float value) { m_maxChangePoints = value; }
    float getMaxChangePoints() const { return m_maxChangePoints; }
    void setDefaultMaterial(int value) { m_defaultMaterial = value; }
    int getDefaultMaterial() const { return m_defaultMaterial; }

private:
    // Holds the change points at the maximum.
    void prepare() override;
    core::IRefCounted* makeRuntime() override;
    void appendSaveLines(ComponentSaveLines& lines) override;

    float m_changePoints = 10.0f;
    float m_maxChangePoints = 10.0f;
    int m_defaultMaterial = -1;
};

} // namespace game

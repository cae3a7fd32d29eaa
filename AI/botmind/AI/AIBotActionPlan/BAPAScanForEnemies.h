#pragma once
// ScanForEnemies: an automatic turret sweeps its view while it has nothing
// to shoot at. The sweep angle runs between the yaw limits of the turret's
// ControlInfo data (reversing at each; all round when it has none) at the
// scanning speed of the bot's auto-controller template, starting where the
// turret looks; the look inputs level the view and follow the sweep one
// step behind. A turret that flips out fires both weapons and spins.

#include "AI/AIBotActionPlan/BAPStatement.h"

namespace ai {

class BAPAScanForEnemies final : public BAPStatement {
public:
    explicit BAPAScanForEnemies(Bot& bot);
    // Answers false (the step still succeeds and never finishes).
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

    float getSweepAngle() const { return m_sweepAngle; }
    int getSweepDirection() const { return m_sweepDirection; }
    bool isUnlimited() const { return m_unlimited; }

private:
    int m_sweepDirection = 1;
    float m_minYaw = 0.0f;
    float m_maxYaw = 0.0f;
    float m_sweepAngle = 0.0f;
    float m_previousPitchError = 0.0f;
    float m_previousYawError = 0.0f;
    bool m_unlimited = true;
    double m_lastTime = 0.0;
};

// An automatic controller whose template's flip-out health is not 0 and
// whose object's health lies below it.
bool isFlippingOut(const Bot& bot);

} // namespace ai

#pragma once
// The soldier input merger: turns the soldier's movement direction (its
// look controller's move direction) into stick inputs relative to its
// view. Walking, the throttle's magnitude is split into a forward input
// (PIThrottle) and a side input (PIYaw), each sign(f) * sqrt(|f|) of the
// direction's share; sprinting (or in pose 4) the soldier turns its look
// towards the movement with the mouse-turret look steering and runs
// straight ahead while its view is within 40 degrees of the movement (5
// degrees to start), or while it follows a player's unit within 3 m.
// Finishes in one step; the look errors it leaves are the next step's
// previous errors.

#include "AI/AIBotActionPlan/BAPStatement.h"

namespace ai {

class BAPAMergeSoldierInputs final : public BAPStatement {
public:
    explicit BAPAMergeSoldierInputs(int tag);

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

    float getLookPitch() const { return m_lookPitch; }
    float getLookYaw() const { return m_lookYaw; }

private:
    void walk(Bot& bot);
    void run(Bot& bot, bool sprinting);

    float m_lookPitch = 0.0f;
    float m_lookYaw = 0.0f;
};

} // namespace ai

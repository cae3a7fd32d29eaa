#pragma once
// Take a soldier pose (1 to 4: stand, crouch, lie, fourth). Executed by the
// SoldierPose interpreter, which hands the pose and force to the bot's pose
// request; its own execute fails at once. Its input mask holds lie (37) and
// crouch (38). A reference soldier whose player sits in a vehicle (and
// whose control value is not 1) makes the pose crouch (2).

#include "AI/AIBotActionPlan/BAPStatement.h"

namespace ai {

class BAPASoldierPose final : public BAPStatement {
public:
    static constexpr int kLieInput = 37;
    static constexpr int kCrouchInput = 38;

    BAPASoldierPose(int pose, int tag, bool force, int reference);

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }

    int getPose() const;
    bool getForce() const { return m_force; }
    int getReference() const { return m_reference; }

private:
    int m_pose;
    bool m_force;
    int m_reference;
};

} // namespace ai

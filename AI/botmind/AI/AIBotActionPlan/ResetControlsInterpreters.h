#pragma once
// The six interpreters of the ResetControls statement, one per vehicle
// kind (tank, car, plane, soldier, helicopter, mech). The button form
// releases its one input; the flag form calls the kind's reset routine
// with the statement's movement, look and button flags (the tank, car and
// mech routines with the object's forward speed). Both finish in one step;
// the flag form fails without writing when the bot has no object.

#include "AI/AIBotActionPlan/StatementInterpreter.h"

namespace ai {

class BAPAResetControls;

// The shared part: type check, button form, object check.
class ResetControlsInterpreter : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) final;
    int getStatementType() const final;

protected:
    // Calls the kind's routine for the flag form; answers ok.
    virtual bool reset(Bot& bot, const BAPAResetControls& statement, float forwardSpeed) = 0;
};

class TankResetControlsInterpreter final : public ResetControlsInterpreter {
protected:
    bool reset(Bot& bot, const BAPAResetControls& statement, float forwardSpeed) override;
};

class CarResetControlsInterpreter final : public ResetControlsInterpreter {
protected:
    bool reset(Bot& bot, const BAPAResetControls& statement, float forwardSpeed) override;
};

class PlaneResetControlsInterpreter final : public ResetControlsInterpreter {
protected:
    bool reset(Bot& bot, const BAPAResetControls& statement, float forwardSpeed) override;
};

class InfanteryResetControlsInterpreter final : public ResetControlsInterpreter {
protected:
    bool reset(Bot& bot, const BAPAResetControls& statement, float forwardSpeed) override;
};

class HeliResetControlsInterpreter final : public ResetControlsInterpreter {
protected:
    bool reset(Bot& bot, const BAPAResetControls& statement, float forwardSpeed) override;
};

class MechResetControlsInterpreter final : public ResetControlsInterpreter {
protected:
    bool reset(Bot& bot, const BAPAResetControls& statement, float forwardSpeed) override;
};

} // namespace ai

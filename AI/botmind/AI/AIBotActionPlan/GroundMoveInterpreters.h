#pragma once
// The MoveTo and MoveToObject interpreters of the tank, the wheeled car and
// the walking mech: one template that follows the path-following movement
// statement's waypoints. Each frame it checks the end of the movement,
// asks the statement for the next point, brakes when there is none or the
// statement holds the vehicle, lets the vehicle's path analysis choose
// direction, steering angle, motion sign and speed limit, slows down for a
// turn of the path ahead and near its end, and hands the wanted speed to
// the vehicle's steer routine. The six differ only in the rules below.

#include "AI/AIBotActionPlan/GroundPathAnalysis.h"
#include "AI/AIBotActionPlan/GroundSteer.h"
#include "AI/AIBotActionPlan/MoveSpeedRules.h"
#include "AI/AIBotActionPlan/StatementInterpreter.h"

namespace ai {

class BAPAMoveStatement;

struct GroundMoveRule {
    // How the end of the movement is tested.
    enum class EndTest {
        // The end condition only (MoveToObject).
        Condition,
        // The bot's move-check time is stamped when more than a second has
        // passed, then the condition is asked.
        StampThenCondition,
        // The condition; when it does not hold, the stamp and the condition
        // again.
        ConditionThenStamp,
    };

    GroundVehicle vehicle = GroundVehicle::Tank;
    bool toObject = false;
    EndTest endTest = EndTest::Condition;
    // The target object's radius is passed to the statement as the target
    // size (else 0).
    bool targetRadiusAsSize = false;
    // The direction to the waypoint is normalised above this length.
    float normaliseAbove = 1e-6f;
    BrakeFloor floor = BrakeFloor::Fraction;
    // The brake factor is squared before use.
    bool squareBrake = false;
    // The angle factor also counts the path analysis' steering angle (and
    // is therefore worked out after the analysis).
    bool countsSteeringAngle = false;
};

namespace ground_move {

// The wanted speed of one frame: min(B, A) * maxSpeed. The angle factor A
// counts the path's turn ahead when the vehicle is faster than
// minSpeedForLookAhead and the look-ahead gave one (lookAheadValid); the
// brake factor B only while the vehicle is faster than its backingSpeed.
float wantedSpeed(const GroundMoveRule& rule, const MoveTemplate& values, float speed, float remaining,
                  float ownLength, bool lookAheadValid, float lookAheadAngle, float steeringAngle);

} // namespace ground_move

class GroundMoveInterpreter : public StatementInterpreter {
public:
    explicit GroundMoveInterpreter(const GroundMoveRule& rule) : m_rule(rule) {}
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) final;
    int getStatementType() const final;
    const GroundMoveRule& getRule() const { return m_rule; }

private:
    bool brake(Bot& bot, float forwardSpeed) const;
    bool analyse(Bot& bot, const math::Vec3& wanted, float remaining, const math::Vec3& target,
                 GroundPathResult& result) const;
    bool steer(const GroundDrive& drive, float speed, const GroundPathResult& result) const;
    bool endReached(BAPAMoveStatement& statement, Bot& bot) const;

    GroundMoveRule m_rule;
};

class TankMoveToInterpreter final : public GroundMoveInterpreter {
public:
    TankMoveToInterpreter();
};
class TankMoveToObjectInterpreter final : public GroundMoveInterpreter {
public:
    TankMoveToObjectInterpreter();
};
class CarMoveToInterpreter final : public GroundMoveInterpreter {
public:
    CarMoveToInterpreter();
};
class CarMoveToObjectInterpreter final : public GroundMoveInterpreter {
public:
    CarMoveToObjectInterpreter();
};
class MechMoveToInterpreter final : public GroundMoveInterpreter {
public:
    MechMoveToInterpreter();
};
class MechMoveToObjectInterpreter final : public GroundMoveInterpreter {
public:
    MechMoveToObjectInterpreter();
};

} // namespace ai

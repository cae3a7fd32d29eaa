#pragma once
// The pieces the infantry fire pattern builds its plans from: one build's
// inputs (the bot, its object, the target, the weapon, the shared value
// holders and the movement inputs) and the blocks every shape uses (aim
// and fire, look and fire, chase, reload, the sensing statement, the
// moves). The shapes for objects that move are in InfantryFireShapes.cpp.

#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotBehaviourPattern/PlanVariable.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class BAPCondition;
class BAPConditionSharedCondition;
class BAPParallel;
class BAPStatement;
class Bot;
class ObjectInformation;
class StrategicEntity;
struct TargetRecord;
class WeaponInformation;

namespace fireplan {

// One plan build.
struct FireBuild {
    Bot* bot = nullptr;
    int tag = 0;
    bool reactionDelay = false;
    bool targetChanged = false;
    ObjectInformation* own = nullptr;
    int ownHandle = -1;
    ObjectInformation* target = nullptr;
    int h = -1;
    TargetRecord* record = nullptr;
    WeaponInformation* weapon = nullptr;
    int weaponIndex = -1;
    int kind = 0;
    bool canAimAndDrive = false;
    bool tMobile = false;
    bool approachFound = true;
    math::Vec3 approach;
    // The shared value holders (owned by the bot's plan-object list).
    WeaponVariable* vW = nullptr;
    BoolVariable* vF = nullptr;
    Vec3Variable* vU = nullptr;
    Vec3Variable* vZ1 = nullptr;
    Vec3Variable* vZ2 = nullptr;
    IntVariable* emptyCount = nullptr;
    // Movement inputs.
    bool airOne = false;
    bool hold = false;
    math::Vec3 wp;
    bool wpValid = false;
};

// The input id of no input (PINone).
constexpr int kNoInputId = 64;

// The input bit of an input id; 0 outside 0 to 63 (PINone among them).
std::uint64_t inputBit(int input);
bool isSoldier(const ObjectInformation& object);
bool isAir(const ObjectInformation& object);

// Plain combiners.
BAPParallel* parallel(int tag, bool all, int number);
BAPStatement* serial(int tag, int number);
// Adds the child to a Serial or Parallel made above (ignores null).
void add(BAPStatement* combiner, BAPStatement* child);

// AimAt(bot, h, offset 0, end: false, aim controls, vF, vU).
BAPStatement* aimAt(FireBuild& b);
// LookAt(bot, h, end: false, look controls, vZ2).
BAPStatement* lookAt(FireBuild& b, Vec3Variable* point);
BAPStatement* aimingWrapper(FireBuild& b);
BAPStatement* lookAtWrapper(FireBuild& b, Vec3Variable* point);
// The aim-and-fire block for kind value k.
BAPStatement* aimAndFire(FireBuild& b, int k);
// The look-and-fire block for kind value k; look point vZ2 (or the guided
// plan's own vector).
BAPStatement* lookAndFire(FireBuild& b, int k, Vec3Variable* point);
// Serial { approach; ForgetTarget; PlanEnd }.
BAPStatement* chase(FireBuild& b, float arrival, float second);
// If(WeaponMagAmmo(vW, 0), press reload), each step.
BAPStatement* reload(FireBuild& b);
// For a soldier If(NOT Sprinting, OverrideSensingAgent), else the override.
BAPStatement* sensing(FireBuild& b);
// MoveToFinding(point, arrival, slow-down) and
// MoveToObjectFinding(h, arrival, refresh, second distance) with the
// object's drive inputs and speeds.
BAPStatement* moveFinding(FireBuild& b, const math::Vec3& point, float arrival, float slowDown);
BAPStatement* moveToObject(FireBuild& b, float arrival, BAPCondition* refresh, float second, int number = -1);
// The move to the target: to the object when it moves, else to the
// approach point.
BAPStatement* moveToTarget(FireBuild& b, float arrival, float second, float slowDown);
// ObjectDistance(h, a to b) / within / beyond.
BAPCondition* distanceRange(int h, float a, float b);
BAPCondition* within(int h, float d);
BAPCondition* beyond(int h, float d);
// While(AND(NOT ObjectHealth(h, 0)), combat).
BAPStatement* whileAlive(FireBuild& b, BAPStatement* combat);

// The objective condition of a shape whose own requirement holds: the
// strategic area the side holds most dear among those it has not taken,
// when its point for the bot's map lies within the area's radius of its
// centre: SharedCondition(AND(StrategicObjectStatus(area, side),
// PointDistance(point, 40, 2d))). Null when there is none; point receives
// the area's point.
BAPConditionSharedCondition* objectiveCondition(FireBuild& b, bool required, math::Vec3& point);
// The range test of a shape, or OR(range test, objective ref) with an
// objective.
BAPCondition* rangeOrObjective(BAPCondition* range, BAPConditionSharedCondition* objective);
// The movement with an objective: If(objective, MoveToFinding(point, 0, 0),
// move), decided once; without one, the move itself.
BAPStatement* objectiveMove(FireBuild& b, BAPConditionSharedCondition* objective, const math::Vec3& point,
                            BAPStatement* move);

// The three shapes for objects that move; each adds its statements to all.
void sharedControlsShape(FireBuild& b, BAPParallel* all);
void chargeShape(FireBuild& b, BAPParallel* all);
void aimWhileDrivingShape(FireBuild& b, BAPParallel* all);

} // namespace fireplan
} // namespace ai

// The test hooks' aiming: a driven bot's AimAt statement at an object, one
// frame a call, steered with the look inputs.

#include "AimingHooks.h"
#include "HookBots.h"

#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/BAPAAimingWrapper.h"
#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPPrecisionConditions.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/MouseTurretControl.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/LibrarySensingWorld.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/SensingAgent.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace ai::test {

namespace {

// Steers a driven bot's aim at an object for a test, keeping one AimState per player id in g_aims.
// aimStart builds an AimAt statement and its precision condition; lobStart does the same and then
// swaps in a set fed by an aiming wrapper. Each aimStep refreshes the target's records, solves the
// aim, steers the look inputs, tests precision and fills the view. The errors and time that one
// step stores feed the next, so a start has to come first; aimEnd drops the state.
constexpr float kPi = 3.14159265f;

// Members are destroyed in reverse order: precision goes before the aim it points to, and aim and
// wrapper go before the shared variables they were given as raw pointers.
struct AimState {
    // With a lob, the aiming wrapper solves each frame into the shared
    // variables and the AimAt mirrors them, as a fire plan chains them.
    std::unique_ptr<Vec3Variable> sharedDirection;
    std::unique_ptr<BoolVariable> sharedValid;
    std::unique_ptr<Vec3Variable> aimedPoint;
    std::unique_ptr<BAPAAimingWrapper> wrapper;
    std::unique_ptr<BAPAAimAt> aim;
    std::unique_ptr<BAPConditionPrecision> precision;
    int target = -1;
    // Half a turn is the largest error yawErrorOf can give, so the first step never hands
    // steerLook a previous yaw error smaller than the current one.
    float previousYawError = kPi;
    float previousPitchError = 0.0f;
    math::Vec3 previousDirection;
    double previousTime = 0.0;
};

std::map<int, AimState> g_aims;
std::unique_ptr<LibrarySensingWorld> g_sensingWorld;

// Minus the signed horizontal angle from forward to direction (positive
// when the direction lies to the left, counter-clockwise seen from above).
float yawErrorOf(const math::Vec3& forward, const math::Vec3& direction)
{
    // Height is ignored and the lengths cancel in atan2. Forward (0, 0, 1) and direction (1, 0, 0)
    // give cross 1 and dot 0, so the answer is -pi/2.
    const float cross = forward.z * direction.x - forward.x * direction.z;
    const float dot = forward.x * direction.x + forward.z * direction.z;
    return -std::atan2(cross, dot);
}

void copy(float* out, const math::Vec3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

} // namespace

bool aimStart(int playerId, int targetHandle, float radius)
{
    Bot* bot = botOf(playerId);
    ObjectInformation* target = objectInformationOf(targetHandle);
    if (!bot || !target || !bot->getLookController())
        return false;
    if (!bot->getSensingAgent()) {
        if (!g_sensingWorld)
            g_sensingWorld = std::make_unique<LibrarySensingWorld>();
        bot->getLookController()->createSensingAgent(*g_sensingWorld);
    }
    SensingAgent* agent = bot->getSensingAgent();
    // Every check comes before g_aims is touched, so a failed start leaves the player's earlier
    // aim in place.
    if (!agent || !agent->insertTarget(targetHandle, target->getPosition(), 1, true, true))
        return false;
    bot->setTarget(targetHandle);
    AimState& state = g_aims[playerId];
    // Clears what an earlier lob left; aimStep runs a wrapper whenever one is set, so a direct aim
    // needs it null.
    state = AimState{};
    state.target = targetHandle;
    state.aim = std::make_unique<BAPAAimAt>(bot, targetHandle, math::Vec3(), new BAPConditionFalse(), 0, 0, nullptr,
                                            nullptr);
    state.precision =
        std::make_unique<BAPConditionPrecision>(targetHandle, state.aim.get(), radius, false, false, false);
    return true;
}

bool lobStart(int playerId, int targetHandle, float radius)
{
    // Does the checks and makes the sensing record that is marked below. If that record is
    // missing, the answer is false but the direct aim stays stored.
    if (!aimStart(playerId, targetHandle, radius))
        return false;
    Bot* bot = botOf(playerId);
    TargetRecord* record = bot->getSensingRecord(targetHandle);
    if (!record)
        return false;
    // Known and out of sight: a splash weapon then goes over on a high arc.
    record->set(TFVisible);
    record->set(TFOutOfSight);
    AimState& state = g_aims[playerId];
    state.sharedDirection = std::make_unique<Vec3Variable>();
    state.sharedValid = std::make_unique<BoolVariable>(false);
    state.aimedPoint = std::make_unique<Vec3Variable>();
    state.wrapper = std::make_unique<BAPAAimingWrapper>(state.sharedDirection.get(), state.sharedValid.get(),
                                                        state.aimedPoint.get(),
                                                        plan::ownHandle(*bot), targetHandle, true);
    state.aim = std::make_unique<BAPAAimAt>(bot, targetHandle, math::Vec3(), new BAPConditionFalse(), 0, 0,
                                            state.sharedValid.get(), state.sharedDirection.get());
    // The condition from aimStart was built on the AimAt just replaced, so it has to be rebuilt on
    // the new one.
    state.precision =
        std::make_unique<BAPConditionPrecision>(targetHandle, state.aim.get(), radius, false, false, false);
    return true;
}

bool aimStep(int playerId, float effort, AimStepView* out)
{
    const auto found = g_aims.find(playerId);
    Bot* bot = botOf(playerId);
    if (found == g_aims.end() || !bot || !out)
        return false;
    AimState& state = found->second;
    *out = AimStepView{};
    ObjectInformation* own = plan::ownObject(*bot);
    WeaponInformation* weapon = plan::activeWeapon(*bot);
    ObjectInformation* target = plan::object(state.target);
    if (ArmamentInformation* armament = own ? own->getArmament() : nullptr) {
        out->weaponCount = static_cast<int>(armament->getWeaponHandles().size());
        out->weaponIndex = armament->getCurrentWeaponIndex();
    }
    // The first gap wins: with neither weapon nor target the code is 2. It is written before the
    // return so that the test can read why the step failed.
    out->missing = !own ? 1 : !weapon ? 2 : !own->getControlInfo() ? 3 : !target ? 4 : 0;
    if (out->missing != 0)
        return false;
    // The bot keeps seeing its target: its side's record of it is refreshed
    // as the sensing world refreshes what a bot notices (a moving target's
    // record follows it), and the bot's target record stays.
    target->perceive(plan::now(), 1.0f);
    if (SensingAgent* agent = bot->getSensingAgent())
        agent->insertTarget(state.target, target->getPosition(), 1, true, true);
    if (state.wrapper) {
        // Still out of sight for the lob, then the wrapper's solution.
        if (TargetRecord* record = bot->getSensingRecord(state.target))
            record->set(TFVisible | TFOutOfSight);
        bool ok = false, finished = false;
        // Has to run before computeAim, since the AimAt takes its solution from the shared
        // variables. The two result flags are not used.
        state.wrapper->execute(*bot, ok, finished);
    }

    const math::Mat4 fire = weapon->getFireData();
    const math::Vec3 forward = fire.getRow(2);
    const math::Vec3 shooterVelocity = plan::targetVelocity(*own, plan::sideOf(*bot));
    const float drag = weapon->getProjectileDrag();
    const float speed = weapon->getProjectileVelocity();
    const float gravity = weapon->getProjectileGravityModifier();
    math::Vec3 previous;
    // Read before computeAim so that the rates below compare the new direction with the one held
    // from an earlier step.
    const bool hadAim = state.aim->getAimDirection(previous);
    math::Vec3 direction;
    const bool solved = state.aim->computeAim(fire, shooterVelocity, direction, effort, drag, speed, gravity,
                                              weapon->isIndirect(), *bot);
    // Without a solution the bot still turns straight towards the target; the step gives up only
    // when that direction is missing or cannot be normalized.
    if (!solved) {
        if (!state.aim->directionToTarget(fire.getTranslation(), direction) || direction.normalize() != 0)
            return false;
    }
    const double now = plan::now();
    const float frame = static_cast<float>(now - state.previousTime);
    float yawRate = 0.0f;
    float pitchRate = 0.0f;
    // Two steps at the same game time give a zero frame; the rates then stay 0 instead of dividing
    // by it.
    if (hadAim && frame > 0.0f) {
        // The minus undoes the one in yawErrorOf: turning from (0, 0, 1) to about (0.1, 0, 0.995)
        // in 0.05 s gives roughly +2 radians a second.
        yawRate = -yawErrorOf(previous, direction) / frame;
        pitchRate = (std::asin(std::clamp(direction.y, -1.0f, 1.0f)) - std::asin(std::clamp(previous.y, -1.0f, 1.0f))) /
                    frame;
    }
    state.previousTime = now;
    // Arcsine of the height difference, unlike pitchRate, which subtracts two arcsines. Near level
    // they agree: 0.1 against 0 is about 0.1 radians either way.
    const float pitchError = std::asin(std::clamp(direction.y - forward.y, -1.0f, 1.0f));
    const float yawError = yawErrorOf(forward, direction);
    PlayerInputRecord* inputs = bot->getPlayerInput();
    MouseTurretControl::steerLook(*bot, pitchError, state.previousPitchError, yawError, state.previousYawError,
                                  *own->getControlInfo(), inputs, state.aim->meanPitchError(), yawRate, pitchRate);
    // Pushed after steering, so the mean passed to steerLook covers earlier steps only.
    state.aim->pushPitchError(pitchError);
    state.previousPitchError = pitchError;
    state.previousYawError = yawError;

    // A frame steered by the straight fallback never counts as precise.
    out->precise = solved && state.precision->evaluate(*bot);
    copy(out->direction, direction);
    math::Vec3 predicted;
    if (state.aimedPoint)
        copy(out->predicted, state.aimedPoint->get());
    else if (state.aim->getPredictedTarget(predicted))
        copy(out->predicted, predicted);
    state.aim->getImpactTime(out->impactTime);
    copy(out->muzzle, fire.getTranslation());
    copy(out->forward, forward);
    out->pitchError = pitchError;
    out->yawError = yawError;
    out->vertical = bot->getInput(own->getControlInfo()->getLookVerticalControl());
    out->horizontal = bot->getInput(own->getControlInfo()->getLookHorizontalControl());
    out->muzzleSpeed = speed;
    out->drag = drag;
    out->gravityModifier = gravity;
    // False here still comes with a filled view and missing at 0, which tells an unsolved frame
    // from one lacking an object.
    return solved;
}

void aimEnd(int playerId)
{
    g_aims.erase(playerId);
}

} // namespace ai::test

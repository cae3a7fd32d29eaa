/*
 * Turns one frame's pitch and yaw errors into two look inputs and keeps no state, so the caller
 * supplies the previous errors and the rates. The limits are chosen first; each axis then goes
 * through sum, ceiling, lift of tiny values and clamps. The idle test reads throttle, sprint and
 * yaw from the same record the result goes to, so it sees only movement inputs written before the
 * call.
 */
#include "AI/AIBotActionPlan/MouseTurretControl.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"

#include <algorithm>
#include <cmath>

namespace ai::MouseTurretControl {

namespace {

constexpr float kInputCeiling = 4.0f;
constexpr float kSmallestInput = 0.01f;
constexpr float kIdleSoldierGain = -3.0f;
constexpr float kIdleSoldierLimit = 1.5f;

float signOf(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// The rate term: halved when error and rate share a sign (two zeros count
// as equal).
float rateTerm(float gain, float error, float rate)
{
    // With gain 0.2 and error 0.5, a rate of 1 gives 0.1, while a rate of -1 gives the full -0.2.
    const float term = gain * rate;
    return signOf(error) == signOf(rate) ? term * 0.5f : term;
}

float raiseSmall(float u)
{
    const float magnitude = std::fabs(u);
    // An input of 0.004 becomes 0.01 and -0.004 becomes -0.01; an exact zero stays zero, so a
    // settled aim is not pushed off again.
    return magnitude > 0.0f && magnitude < kSmallestInput ? kSmallestInput * signOf(u) : u;
}

float clampTo(float u, float limit)
{
    return std::min(std::max(u, -limit), limit);
}

float botSkill()
{
    AISettings* settings = AISettings::instance();
    // The fallback of 0.8 leads to a horizontal limit of 3.4 and a vertical limit of 3.6 in
    // steerLook.
    const float skill = settings ? settings->getBotSkill() : 0.8f;
    return std::isfinite(skill) ? skill : 0.8f;
}

} // namespace

void steerLook(Bot& bot, float pitchError, float previousPitchError, float yawError, float previousYawError,
               const ControlInformation& control, PlayerInputRecord* inputs, float extraVertical, float yawRate,
               float pitchRate)
{
    const float kP = control.getProportionalConstant();
    const float kD = control.getDerivativeConstant();
    const float kA = control.getAngleSpeedConstant();

    float overall = kInputCeiling;
    float horizontalScale = 1.0f;
    float verticalLimit = kInputCeiling;
    float horizontalLimit = kInputCeiling;
    float horizontalGain = kP;

    if (bot.isAutoController()) {
        if (const AutoControllerTemplate* settings = bot.getAutoControllerTemplate()) {
            // Engagement caps both axes, while scanning scales only the horizontal one. In other
            // cases overall stays equal to the input ceiling and cuts nothing further.
            if (bot.isEngaged())
                overall = settings->m_maxTrackingInput;
            else
                horizontalScale = settings->m_scanningInputScale;
        }
    }

    const float skill = botSkill();
    const ObjectInformation* own = plan::ownObject(bot);
    if (own && (own->getTypes() & informationTypeBit(ITSoldier))) {
        const float throttle = getInputValue(inputs, game::PIThrottle);
        const float sprint = getInputValue(inputs, game::PISprint);
        const float turn = getInputValue(inputs, game::PIYaw);
        // For an idle soldier a yaw error of 0.2 contributes -0.6, turning the view away. A
        // sprinting soldier matches neither branch and keeps the full ceiling as its horizontal
        // limit.
        if (bot.getTarget() == -1 && throttle == 0.0f && sprint == 0.0f && turn == 0.0f) {
            horizontalGain = kIdleSoldierGain;
            horizontalLimit = kIdleSoldierLimit;
        } else if (sprint == 0.0f) {
            horizontalLimit = 3.0f * skill + 1.0f;
        }
    } else {
        horizontalLimit = 3.0f * skill + 1.0f;
        verticalLimit = 2.0f * (skill + 1.0f);
    }

    float vertical = kP * pitchError + kD * (pitchError - previousPitchError) + rateTerm(kA, pitchError, pitchRate);
    // A correction of -0.02 adds 0.4, and from -0.0375 downwards the addition stays at 0.75.
    if (extraVertical < -0.0001f)
        vertical += std::min(-20.0f * extraVertical, 0.75f);
    if (std::fabs(vertical) > kInputCeiling)
        vertical = kInputCeiling * signOf(vertical);
    // Halving follows the ceiling, so the vertical input is at most 2 where the horizontal one can
    // reach 4. The lift of small values comes after it, or a lifted 0.01 would be halved again.
    vertical *= 0.5f;
    vertical = raiseSmall(vertical);
    vertical = clampTo(clampTo(vertical, verticalLimit), overall);
    setInputValue(inputs, control.getLookVerticalControl(), vertical);

    float horizontal = horizontalGain * yawError + kD * (yawError - previousYawError) + rateTerm(kA, yawError, yawRate);
    if (std::fabs(horizontal) > kInputCeiling)
        horizontal = kInputCeiling * signOf(horizontal);
    horizontal = raiseSmall(horizontal);
    // The scanning scale is applied after the clamps, so it shrinks the final input, even below
    // the smallest lifted value.
    horizontal = clampTo(clampTo(horizontal, horizontalLimit), overall) * horizontalScale;
    setInputValue(inputs, control.getLookHorizontalControl(), horizontal);
}

} // namespace ai::MouseTurretControl

/*
 * Sweeps a turret's view from side to side, or all round, until something else takes over. The
 * constructor reads the yaw limits and the starting angle; each execute then turns the sweep angle
 * into a direction, advances the angle by the elapsed time and gives steerLook the pitch and yaw
 * errors between the camera and that direction. Angle, direction, last time and previous errors
 * carry over between calls. isFlippingOut is asked first and replaces the sweep with firing and
 * turning.
 */
#include "AI/AIBotActionPlan/BAPAScanForEnemies.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/MouseTurretControl.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "Core/Math/Matrix.h"

#include <cmath>

namespace ai {

namespace {

constexpr float kTwoPi = 6.28318531f;

// The look base's rotation applied to a vector, or its inverse.
math::Vec3 turned(const math::Mat4& base, const math::Vec3& v, bool inverse)
{
    math::Vec3 out;
    if (inverse) {
        math::Mat4 back;
        back.setInverseOrthonormal(base);
        back.rotateVector(v, out);
    } else {
        base.rotateVector(v, out);
    }
    return out;
}

} // namespace

bool isFlippingOut(const Bot& bot)
{
    const AutoControllerTemplate* settings = bot.getAutoControllerTemplate();
    if (!bot.isAutoController() || !settings || settings->m_flipOutAtHealth == 0.0f)
        return false;
    // Without an own object or its physical data there is no health to compare, so the answer is
    // false. A share exactly at the threshold is false too.
    const ObjectInformation* own = plan::ownObject(bot);
    const PhysicalInformation* physical = own ? own->getPhysical() : nullptr;
    return physical && physical->getHealthShare() < settings->m_flipOutAtHealth;
}

BAPAScanForEnemies::BAPAScanForEnemies(Bot& bot) : BAPStatement(0), m_lastTime(plan::now())
{
    const ObjectInformation* own = plan::ownObject(bot);
    const ControlInformation* controls = own ? own->getControlInfo() : nullptr;
    // The defaults then stand: unlimited, starting at angle 0.
    if (!controls)
        return;
    m_minYaw = controls->getMinRotation().x;
    m_maxYaw = controls->getMaxRotation().x;
    // Limits reaching past 3.14 on both sides cover the full circle, and a pair of zeros stands
    // for no limits; both skip the clamping in execute.
    m_unlimited = (m_minYaw < -3.14f && m_maxYaw > 3.14f) || (m_minYaw == 0.0f && m_maxYaw == 0.0f);
    // The inverse rotation brings the view's forward row into the look base's frame, the frame in
    // which a limited sweep angle is counted.
    const math::Vec3 look =
        turned(controls->getLookBaseTransform(), controls->getViewTransform().getRow(2), true);
    // Rounding can push a unit vector's x slightly past 1, where asin gives NaN; the clamp
    // prevents that.
    m_sweepAngle = std::asin(ground::clamp(look.x, -1.0f, 1.0f));
    if (!std::isfinite(m_sweepAngle))
        m_sweepAngle = 0.0f;
}

bool BAPAScanForEnemies::execute(Bot& bot, bool& ok, bool& finished)
{
    ok = true;
    finished = false;
    const ObjectInformation* own = plan::ownObject(bot);
    const ControlInformation* controls = own ? own->getControlInfo() : nullptr;
    PlayerInputRecord* inputs = bot.getPlayerInput();
    if (isFlippingOut(bot)) {
        setInputValue(inputs, game::PIFire, 1.0f);
        setInputValue(inputs, game::PIAltFire, 1.0f);
        if (controls)
            setInputValue(inputs, controls->getLookHorizontalControl(), -1.0f);
        return false;
    }
    if (!controls)
        return false;
    // Angle 0 points along +z and a quarter turn along +x. Only a limited turret has this
    // direction rotated out of its look base.
    math::Vec3 d(std::sin(m_sweepAngle), 0.0f, std::cos(m_sweepAngle));
    if (!m_unlimited)
        d = turned(controls->getLookBaseTransform(), d, false);
    d.y = 0.0f;

    // The clamp follows the use of the angle above. With a maximum of 1.0 and an angle of 1.05,
    // this call still aims at 1.05, then resets to 1.0 and steps back from there.
    if (!m_unlimited) {
        if (m_sweepAngle < m_minYaw) {
            m_sweepAngle = m_minYaw;
            m_sweepDirection = 1;
        } else if (m_sweepAngle > m_maxYaw) {
            m_sweepAngle = m_maxYaw;
            m_sweepDirection = -1;
        }
    }
    const double now = plan::now();
    const double dt = now - m_lastTime;
    m_lastTime = now;
    const AutoControllerTemplate* settings = bot.getAutoControllerTemplate();
    const float speed = settings ? settings->m_scanningSpeed : AutoControllerTemplate().m_scanningSpeed;
    // The factor 30 makes the scanning speed an angle per thirtieth of a time unit: speed 0.02
    // over a dt of 0.1 advances 0.06.
    const float step = static_cast<float>(m_sweepDirection * speed * dt * 30.0);
    // Adding a NaN or infinite step would spoil the stored angle for every later call.
    if (std::isfinite(step))
        m_sweepAngle += step;
    if (m_sweepAngle > kTwoPi)
        m_sweepAngle -= kTwoPi;
    else if (m_sweepAngle < -kTwoPi)
        m_sweepAngle += kTwoPi;

    IAIPlayer* player = bot.getPlayer();
    const math::Vec3 f = player ? player->getCameraTransform().getRow(2) : math::Vec3(0.0f, 0.0f, 1.0f);
    // The wanted pitch is level, so a forward y of 0.5 gives an error of about -0.52.
    const float pitchError = std::asin(ground::clamp(0.0f - f.y, -1.0f, 1.0f));
    const float yawError = -ground::signedAngle(f.x, f.z, d.x, d.z);
    MouseTurretControl::steerLook(bot, pitchError, m_previousPitchError, yawError, m_previousYawError, *controls, inputs,
                                  0.0f, 0.0f, 0.0f);
    // Saved after steerLook, which needs the errors of the preceding call beside the new ones.
    m_previousPitchError = pitchError;
    m_previousYawError = yawError;
    return false;
}

int BAPAScanForEnemies::getType() const
{
    return BAPSTScanForEnemies;
}

} // namespace ai

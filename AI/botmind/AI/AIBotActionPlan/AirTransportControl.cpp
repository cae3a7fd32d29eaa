/*
 * Steers a hovering transport by writing stick and throttle inputs from its current flight state.
 * flyTo runs one control step: terrain avoidance comes first and ends the step if it takes over,
 * then altitude is held, and after that the aircraft hovers, turns or cruises. The tilt and yaw
 * helpers turn an attitude error into a wanted turn rate and then into an input, so the measured
 * rates damp the motion.
 */
#include "AI/AIBotActionPlan/AirTransportControl.h"

#include "AI/AIBotActionPlan/FlightState.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"

#include <algorithm>
#include <cmath>

namespace ai::AirTransportControl {

using flight::clamp;
using flight::sign;

namespace {

constexpr float kLookAheadSpacing = 15.0f;

} // namespace

int lookAheadSamples(float lookSpeed)
{
    // Bounded: a look speed beyond any aircraft's is taken as 200 m/s.
    const float s = std::min(lookSpeed, 200.0f);
    // The squared speed times 0.08 is a distance, divided here by the 15 m spacing. At 30 m/s that
    // is 72 m or 4 whole spacings, so 6 samples; slow flight still gets 5.
    return std::max(2 - static_cast<int>(-(s * s * 0.08f) * 0.0666667f), 5);
}

float hoverSpeedLimit(float distance)
{
    // Allows 3 up to 15 m, then 5 more for each further 15 m, so 8 at 30 m.
    return distance < 15.0f ? 3.0f : (distance - 15.0f) * 0.0666667f * 5.0f + 3.0f;
}

void tiltAxis(const FlightState& s, Axis axis, float wantedTilt, float gain, float scale, float offset)
{
    const bool pitch = axis == Pitch;
    const float h = pitch ? s.fwd.y : s.right.y;
    const float g = pitch ? s.rates.x : s.rates.z;
    // The tilt error saturates at 0.02 and becomes a wanted rate of at most scale; the gap to the
    // measured rate then drives the input, limited by gain. A wanted pitch tilt of 0.1 at 0.05
    // with scale and gain 0.5, no rate and no offset gives -0.5.
    float l = clamp((wantedTilt - h) * 50.0f, -1.0f, 1.0f) * scale;
    if (pitch)
        l = -l;
    const float m = clamp((l - offset - g) * 10.0f, -1.0f, 1.0f) * gain;
    if (pitch)
        s.write(s.pitchInput, m);
    else
        s.write(s.turnInput, -m);
}

bool holdAltitude(Bot& bot, const FlightState& s, float wantedAltitude)
{
    if (!bot.isAirborne() && s.heightAboveGround() > 5.0f)
        bot.updateAirborneFlag();
    // Times 5 this is the wanted climb speed, from -1 to 5, so the aircraft sinks far more gently
    // than it climbs. Ten metres too low while climbing at 4 gives throttle 0.5.
    const float c = clamp((wantedAltitude - s.pos.y) * 0.2f, -0.2f, 1.0f);
    s.write(s.throttleInput, clamp((c * 5.0f - s.vel.y) * 0.5f, -1.0f, 1.0f));
    return true;
}

float yawTowards(const FlightState& s, const math::Vec3& direction)
{
    const float diff = flight::headingError(s.fwd, direction);
    // An error of 30 or more asks for the full turn rate.
    const float f = clamp(diff * 0.033333f, -1.0f, 1.0f);
    s.write(s.rollInput, clamp((-f - s.rates.y) * 10.0f, -1.0f, 1.0f));
    return std::fabs(diff);
}

void brakeBySpeed(const FlightState& s, float speed, float limit, float gain)
{
    if (std::fabs(speed) < limit)
        return;
    // Squaring makes the brake set in softly: with limit 3, a speed of 5.5 tilts by 0.025 and 8 or
    // more by the full 0.1. Below the limit nothing is written, so an earlier pitch input stands.
    const float e = std::min((std::fabs(speed) - limit) * 0.2f, 1.0f);
    const float tilt = sign(speed) * e * e * (limit == 0.0f ? 0.2f : 0.1f);
    tiltAxis(s, Pitch, tilt, 0.5f, gain, 0.0f);
}

void hoverAt(const FlightState& s, const math::Vec3& position)
{
    const math::Vec3 d = position - s.pos;
    // Reaches its quarter-stick maximum at 20 m; 10 m to the right gives 0.125.
    s.write(s.turnInput, clamp(math::Vec3::dot(d, s.right) * 0.05f, -1.0f, 1.0f) * 0.25f);
    s.write(s.pitchInput, clamp(math::Vec3::dot(d, s.fwd) * 0.05f, -1.0f, 1.0f) * 0.25f);
}

bool pickEvadeSide(const FlightState& s, float& lowestClearance)
{
    return flight::pickEvadeSide(s, lowestClearance);
}

// True means the controls are taken and the caller must not steer further this step. On false,
// highestGround holds the highest ground sampled ahead. A strongly tilted aircraft skips the
// sampling and goes straight to levelling and braking.
bool avoidTerrain(const FlightState& s, float& highestGround)
{
    highestGround = -99999.0f;
    const bool tilted = std::fabs(s.right.y) > 0.2f || std::fabs(s.fwd.y) > 0.6f;
    const float fs = math::Vec3::dot(s.fwd, s.vel);
    const float lookSpeed = fs > 4.0f ? fs : 4.0f;
    float lowest = 999999.0f;
    if (!tilted) {
        const int n = lookAheadSamples(lookSpeed);
        float highest = highestGround;
        float heights[FlightState::kAheadBlock];
        float grounds[FlightState::kAheadBlock];
        // Sampling runs in blocks because the arrays hold kAheadBlock entries while n can reach
        // 215.
        for (int first = 0; first < n; first += FlightState::kAheadBlock) {
            const int count = std::min(n - first, FlightState::kAheadBlock);
            s.groundsAhead(kLookAheadSpacing, first, count, heights, grounds);
            for (int k = 0; k < count; ++k) {
                const float clearance = heights[k] - grounds[k];
                highest = std::max(highest, heights[k] - clearance);
                lowest = std::min(lowest, clearance);
            }
        }
        highestGround = highest;
        // lookSpeed is floored at 4, so at forward speeds up to 4 low clearance alone does not
        // take over.
        if (!(lowest < 5.0f && lookSpeed > 4.0f))
            return false;
    }
    bool level = true;
    if (lowest < -10.0f && !tilted) {
        s.write(game::PIYaw, 0.5f);
        float sideClearance = 0.0f;
        const bool rightSide = pickEvadeSide(s, sideClearance);
        tiltAxis(s, Bank, rightSide ? -0.2f : 0.2f, 0.5f, 0.5f, 0.0f);
        if (sideClearance > -10.0f) {
            brakeBySpeed(s, math::Vec3::dot(s.fwd, s.vel), 5.0f, 0.3f);
            s.write(s.throttleInput, 1.0f);
            return true;
        }
        // With the side blocked as well, the bank just written must survive, so the levelling
        // below is skipped.
        level = false;
    }
    if (level)
        s.write(s.turnInput, -clamp((clamp(-50.0f * s.right.y, -1.0f, 1.0f) * 0.5f - s.rates.z) * 10.0f, -1.0f, 1.0f));
    const float f = math::Vec3::dot(s.fwd, s.vel);
    const float k = f > 0.1f ? std::min(std::fabs(f) * 0.1f, 1.0f) : 0.0f;
    brakeBySpeed(s, f, 3.0f, 0.1f + 0.3f * k);
    if (s.fwd.y > 0.0f)
        s.write(s.throttleInput, 1.0f);
    return true;
}

bool flyTo(Bot& bot, const math::Vec3& target, float altitudeOffset, const math::Vec3& acceleration)
{
    ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return false;
    const FlightState s(bot, *own);
    const math::Vec3 flat(target.x - s.pos.x, 0.0f, target.z - s.pos.z);
    const float dist = std::sqrt(flat.lengthSquared());
    // Directly over the target there is no direction to normalize, so a fixed one avoids the
    // division by zero.
    const math::Vec3 dir = dist < 0.001f ? math::Vec3(0.0f, 0.0f, 1.0f) : flat * (1.0f / dist);
    const math::Vec3 fwdFlat = flight::flatDirection(s.fwd);
    const float fa = math::Vec3::dot(fwdFlat, acceleration);
    const float fv = math::Vec3::dot(fwdFlat, s.vel);

    // A hovering aircraft does not look ahead.
    float highestGround = -99999.0f;
    if (std::fabs(s.vel.z) + std::fabs(s.vel.x) > 2.0f && avoidTerrain(s, highestGround))
        return true;
    // If no ground was sampled, highestGround is still -99999 and the target's height decides.
    const float wanted = std::max(target.y, highestGround + altitudeOffset);
    holdAltitude(bot, s, wanted);
    const float climb = wanted - s.pos.y;
    const float cf = climb < 5.0f ? 0.0f : std::min((climb - 5.0f) * 0.1f, 1.0f);

    if (dist < 30.0f && cf < 0.1f) {
        const float h = hoverSpeedLimit(dist);
        if (std::fabs(fv) > h)
            brakeBySpeed(s, fv, h, 0.15f);
        else
            hoverAt(s, target);
        return true;
    }
    // Close to the ground only the altitude is held; turning and cruising wait until the aircraft
    // is clear.
    if (s.heightAboveGround() <= 5.0f)
        return true;
    if (yawTowards(s, dir) > 45.0f) {
        brakeBySpeed(s, fv, 5.0f, 0.3f);
        return true;
    }
    // Speed falls off within 50 m and while climbing: 40 m out with 10 m to climb, cf is 0.5 and
    // the wanted speed 0.55 * 35 * 0.8 = 15.4.
    const float w = (1.0f - 0.9f * cf) * 35.0f * std::min(dist * 0.02f, 1.0f);
    const float a = clamp((w - fv) * 0.1f, -1.0f, 1.0f);
    // The uneven limits let the nose drop to -0.4 to speed up but rise to just 0.04 to slow down.
    const float k = clamp((a * 15.0f - fa) * 0.1666667f, -0.1f, 1.0f);
    const float t = clamp(k * -0.4f - s.fwd.y, -1.0f, 1.0f);
    const float q = -clamp(t * 5.0f, -1.0f, 1.0f);
    const float n = clamp(s.rates.x * 4.0f, -1.2f, 1.2f);
    s.write(s.pitchInput, clamp(q - n, -1.0f, 1.0f));
    return true;
}

} // namespace ai::AirTransportControl

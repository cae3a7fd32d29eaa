/*
 * Flies a helicopter from one reading of its state per call, passed down a ladder of steps. The
 * terrain check comes first and may claim the call; otherwise the altitude hold writes throttle
 * and levelling inputs, and then heading, hover or speed control writes pitch, roll or turn after
 * it. That order matters: a later step that writes nothing leaves the levelling inputs standing.
 * Tilts are the vertical parts of the forward and right unit vectors, so 0 is level and 0.5 is 30
 * degrees.
 */
#include "AI/AIBotActionPlan/HeliControl.h"

#include "AI/AIBotActionPlan/FlightState.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"

#include <algorithm>
#include <cmath>

namespace ai::HeliControl {

using flight::clamp;
using flight::sign;

namespace {

constexpr float kLookAheadSpacing = 5.0f;

} // namespace

// The count grows with the square of the speed, as a braking distance does: 25 m/s gives 2 + 6 = 8
// samples, while 10 m/s gives 3 and is raised to 5.
int lookAheadSamples(float lookSpeed)
{
    // Bounded: a look speed beyond any aircraft's is taken as 200 m/s.
    const float s = std::min(lookSpeed, 200.0f);
    return std::max(2 + static_cast<int>(0.01f * s * s), 5);
}

// Two stages: the tilt error asks for a rotation rate of at most scale, and the gap between that
// rate and the measured one gives an input of at most gain. An error of 0.02 already asks for the
// full rate, so the rate term is what stops the swing.
void tiltAxis(const FlightState& s, Axis axis, float wantedTilt, float gain, float scale, float offset)
{
    const bool pitch = axis == Pitch;
    const float h = pitch ? s.fwd.y : s.right.y;
    const float g = pitch ? s.rates.x : s.rates.z;
    float l = clamp((wantedTilt - h) / 0.02f, -1.0f, 1.0f) * scale;
    // A positive pitch rate lowers the nose, so raising it needs a negative rate. For roll it is
    // the input, not the rate, that is reversed below.
    if (pitch)
        l = -l;
    float m = clamp((l - offset - g) / 0.5f, -1.0f, 1.0f) * gain;
    if (!pitch)
        m = -m;
    s.write(pitch ? s.pitchInput : s.rollInput, m);
}

bool holdAltitude(Bot& bot, const FlightState& s, float wantedAltitude)
{
    if (!bot.isAirborne() && s.heightAboveGround() > 5.0f)
        bot.updateAirborneFlag();
    // The wanted climb rate equals the height error, held to 5 either way. At 3 below the wanted
    // height and climbing at 2, the throttle is (3 - 2) / 2 = 0.5.
    const float v = clamp((wantedAltitude - s.pos.y) / 5.0f, -1.0f, 1.0f) * 5.0f;
    const float t = clamp((v - s.vel.y) / 2.0f, -1.0f, 1.0f);
    // Sinking while a climb is wanted skips the proportional step and takes full throttle, but not
    // upside down, where thrust would push the aircraft down.
    s.write(s.throttleInput, v > 0.0f && s.vel.y < 0.0f && s.up.y > 0.0f ? 1.0f : clamp(t, 0.0f, 1.0f));
    const float p = (clamp(s.fwd.y / 0.3f, -1.0f, 1.0f) * 0.5f - s.rates.x) / 0.6f;
    // Squaring softens small corrections and keeps the sign: a forward.y of 0.15 without rotation
    // gives 0.25 / 0.6 = 0.42, written as 0.17.
    s.write(s.pitchInput, sign(p) * std::min(p * p, 1.0f));
    const float r = (-(clamp(s.right.y / 0.3f, -1.0f, 1.0f) * 0.5f) - s.rates.z) / 0.6f;
    s.write(s.rollInput, -sign(r) * std::min(r * r, 1.0f));
    s.write(s.turnInput, 0.0f);
    return true;
}

// Returns the size of the heading error before the turn takes effect, so callers can hold back
// other steps until the nose has come round. An error of 10 asks for a yaw rate of 0.5; the input
// stays at full until the rate is within 0.1 of that.
float yawTowards(const FlightState& s, const math::Vec3& direction)
{
    const float diff = flight::headingError(s.fwd, direction);
    const float g = clamp(diff / 30.0f, -1.0f, 1.0f);
    s.write(s.turnInput, clamp((-(g * 1.5f) - s.rates.y) / 0.1f, -1.0f, 1.0f) * 1.0f);
    return std::fabs(diff);
}

void brakeBySpeed(const FlightState& s, float speed, float limit, float gain)
{
    // Below the limit nothing is written, so an earlier pitch input stays.
    if (std::fabs(speed) < limit)
        return;
    // The nose rises against forward motion and drops against backward motion. At speed 5.5 with
    // limit 3, e is 0.5 and the wanted tilt 0.25 * 0.3 = 0.075; from 5 over the limit it is the
    // full 0.3. The gain is handed on as the rate scale of tiltAxis.
    const float e = std::min((std::fabs(speed) - limit) * 0.2f, 1.0f);
    const float k = limit == 0.0f ? 0.5f : 0.3f;
    tiltAxis(s, Pitch, sign(speed) * e * e * k, 1.0f, gain, 0.0f);
}

void hoverAt(const FlightState& s, const math::Vec3& position)
{
    // The aircraft leans towards the point: 10 to the right asks for a right.y of -0.125, and from
    // 20 on the lean stays at 0.25.
    const math::Vec3 d = position - s.pos;
    tiltAxis(s, Roll, -clamp(math::Vec3::dot(d, s.right) / 20.0f, -1.0f, 1.0f) * 0.25f, 0.15f, 0.2f, 0.0f);
    tiltAxis(s, Pitch, -clamp(math::Vec3::dot(d, s.fwd) / 20.0f, -1.0f, 1.0f) * 0.25f, 0.15f, 0.2f, 0.0f);
}

bool pickEvadeSide(const FlightState& s, float& lowestClearance)
{
    return flight::pickEvadeSide(s, lowestClearance);
}

// True means this call's inputs are taken and the caller must not steer on. highestGround is
// meaningful only on false, since a tilted aircraft skips the sampling and goes straight to
// recovery.
bool avoidTerrain(Bot&, const FlightState& s, float& highestGround)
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
        // Sampling in blocks keeps the stack arrays at a fixed size although a fast aircraft can
        // need several hundred samples.
        for (int first = 0; first < n; first += FlightState::kAheadBlock) {
            const int count = std::min(n - first, FlightState::kAheadBlock);
            s.groundsAhead(kLookAheadSpacing, first, count, heights, grounds);
            for (int k = 0; k < count; ++k) {
                highest = std::max(highest, grounds[k]);
                lowest = std::min(lowest, heights[k] - grounds[k]);
            }
        }
        highestGround = highest;
        // At 4 or slower forwards, low clearance does not take over; the caller's altitude hold
        // does the climbing with highestGround.
        if (!(lowest < 5.0f && fs > 4.0f))
            return false;
    }
    bool recover = true;
    // The ground ahead rises more than 10 above the sampled heights, too much to climb over, so
    // bank to the side that was picked.
    if (lowest < -10.0f && !tilted) {
        s.write(game::PIYaw, 0.5f);
        float sideClearance = 0.0f;
        const bool rightSide = pickEvadeSide(s, sideClearance);
        tiltAxis(s, Roll, rightSide ? -0.2f : 0.2f, 0.5f, 0.5f, 0.0f);
        if (sideClearance > -10.0f) {
            brakeBySpeed(s, math::Vec3::dot(s.fwd, s.vel), 5.0f, 0.3f);
            s.write(s.throttleInput, 1.0f);
            return true;
        }
        recover = false; // on to the braking below, the bank as the evade left it
    }
    // Same law as tiltAxis for a level roll with gain 1 and scale 0.5.
    if (recover)
        s.write(s.rollInput,
                -clamp((clamp(-s.right.y / 0.02f, -1.0f, 1.0f) * 0.5f - s.rates.z) / 0.5f, -1.0f, 1.0f));
    const float f = math::Vec3::dot(s.fwd, s.vel);
    const float k = f > 0.1f ? std::min(std::fabs(f) / 10.0f, 1.0f) : 0.0f;
    brakeBySpeed(s, f, 3.0f, 0.1f + 0.3f * k);
    // With the nose up, lift leans backwards and helps to brake; with it down, full throttle would
    // drive the aircraft on towards the ground.
    if (s.fwd.y > 0.0f)
        s.write(s.throttleInput, 1.0f);
    return true;
}

namespace {

bool flyToWith(Bot& bot, const FlightState& s, const math::Vec3& target, float altitudeOffset,
               const math::Vec3& acceleration)
{
    const math::Vec3 flat(target.x - s.pos.x, 0.0f, target.z - s.pos.z);
    const float dist = std::sqrt(flat.lengthSquared());
    // Directly over the target there is no direction to normalise, so a fixed one avoids dividing
    // by zero.
    const math::Vec3 dir = dist < 0.001f ? math::Vec3(0.0f, 0.0f, 1.0f) : flat * (1.0f / dist);
    const math::Vec3 fwdFlat = flight::flatDirection(s.fwd);
    const float forwardAcceleration = math::Vec3::dot(fwdFlat, acceleration);
    const float fv = math::Vec3::dot(fwdFlat, s.vel);

    float highestGround = 0.0f;
    if (avoidTerrain(bot, s, highestGround))
        return true;
    const float wanted = std::max(target.y, highestGround + altitudeOffset);
    holdAltitude(bot, s, wanted);
    const float climb = wanted - s.pos.y;
    // Climb share: 0 up to 5 below the wanted height, 1 from 15 below. It cuts the forward speed
    // so that height is gained first.
    const float cf = climb < 5.0f ? 0.0f : std::min((climb - 5.0f) / 10.0f, 1.0f);

    if (dist < 20.0f && cf < 0.1f) {
        // The speed allowed near the target falls from 5 at distance 20 to 3 at distance 5; faster
        // than that brakes before hovering.
        const float h = dist < 5.0f ? 3.0f : 3.0f + (dist - 5.0f) / 15.0f * 2.0f;
        if (std::fabs(fv) <= h)
            hoverAt(s, target);
        else
            brakeBySpeed(s, fv, h, 0.3f);
        return true;
    }
    // Close to the ground only the altitude hold acts, so the aircraft rises before it turns or
    // pitches.
    if (s.heightAboveGround() <= 5.0f)
        return true;
    if (yawTowards(s, dir) > 45.0f) {
        brakeBySpeed(s, fv, 5.0f, 0.3f);
        return true;
    }
    // At distance 30 without a climb the wanted speed is 0.6 * 35 = 21; a climb share of 0.5
    // reduces it to 11.55.
    const float w = std::min(dist * 0.02f, 1.0f) * (1.0f - 0.9f * cf) * 35.0f;
    const float a = clamp((w - fv) / 10.0f, -1.0f, 1.0f);
    // The limits are uneven: up to 0.4 nose down to gain speed, but only 0.04 nose up to lose it.
    const float k = clamp((a * 15.0f - forwardAcceleration) / 6.0f, -0.1f, 1.0f);
    const float t = clamp(-0.4f * k - s.fwd.y, -1.0f, 1.0f);
    const float q = -clamp(t / 0.2f, -1.0f, 1.0f);
    // Damping may exceed the largest command, so a fast pitch rotation is countered even while q
    // is at its limit.
    const float n = clamp(s.rates.x * 4.0f, -1.2f, 1.2f);
    s.write(s.pitchInput, clamp(q - n, -1.0f, 1.0f));
    return true;
}

} // namespace

bool flyTo(Bot& bot, const math::Vec3& target, float altitudeOffset, const math::Vec3& acceleration)
{
    ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return false;
    const FlightState s(bot, *own);
    return flyToWith(bot, s, target, altitudeOffset, acceleration);
}

bool aimAt(Bot& bot, const math::Vec3& aim, float altitudeOffset, const math::Vec3& acceleration, float pitchOffset)
{
    ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return false;
    const FlightState s(bot, *own);
    float highestGround = 0.0f;
    if (avoidTerrain(bot, s, highestGround)) {
        if (s.fwd.y > -0.15f && s.speed > 2.0f)
            s.write(s.throttleInput, 1.0f);
        return true;
    }
    holdAltitude(bot, s, highestGround + altitudeOffset);
    // Only aims in this range are followed with the nose, and pitching waits until the heading is
    // within 10 and the yaw has nearly stopped.
    if (aim.y > -0.6f && aim.y < 0.35f) {
        if (yawTowards(s, aim) < 10.0f && std::fabs(s.rates.y) < 0.1f)
            tiltAxis(s, Pitch, aim.y, 1.0f, 0.2f, pitchOffset);
        return true;
    }
    // Too steep up or down: fly on ahead.
    flyToWith(bot, s, s.pos + flight::flatDirection(s.fwd) * 150.0f, altitudeOffset, acceleration);
    return true;
}

} // namespace ai::HeliControl

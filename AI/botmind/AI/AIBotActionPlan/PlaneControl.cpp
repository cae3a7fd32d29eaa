/*
 * Turns a wanted flight direction into throttle, pitch, roll and rudder inputs. flyTo and aimAt
 * each measure the lowest ground clearance ahead and pass it with a direction to fly, which does
 * the input writing for both. The bot's airborne flag and stored take-off point carry over between
 * calls: until the flag is set, flyTo steers for that point in place of the target, and aimAt
 * climbs without turning. adjustThrottle stands apart and regulates a value its caller keeps.
 */
#include "AI/AIBotActionPlan/PlaneControl.h"

#include "AI/AIBotActionPlan/FlightState.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Interface/IAIControlInfo.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <algorithm>
#include <cmath>

namespace ai::PlaneControl {

using flight::clamp;
using flight::sign;

namespace {

constexpr float kPointTolerance = 1.1920929e-7f;

bool isZero(const math::Vec3& v)
{
    return std::fabs(v.x) <= kPointTolerance && std::fabs(v.y) <= kPointTolerance &&
           std::fabs(v.z) <= kPointTolerance;
}

// Turns the angular motion from world axes into rates about the aircraft's right, up and forward
// axes. Without Mobile information the rates are zero and fly makes no rate correction.
math::Vec3 rowsRates(const math::Mat4& transform, const MobileInformation* mobile)
{
    const math::Vec3 angular = mobile ? mobile->getMotionC() : math::Vec3();
    // The transposed rotation applied: one dot product per axis row.
    return math::Vec3(math::Vec3::dot(angular, transform.getRow(0)), math::Vec3::dot(angular, transform.getRow(1)),
                      math::Vec3::dot(angular, transform.getRow(2)));
}

// The bot becomes airborne once high and fast enough.
void refreshAirborne(Bot& bot, const ObjectInformation& own, float speed, const MobileInformation* mobile)
{
    // With a top speed of 80, the aircraft must be more than 50 above ground and faster than 40.
    if (!bot.isAirborne() && own.getHeightAboveGround() > 50.0f &&
        speed > 0.5f * (mobile ? mobile->getMaxSpeed() : 0.0f))
        bot.updateAirborneFlag();
}

bool insideCombatArea(const math::Vec3& point)
{
    auto* environment = AIInterfaceTable::get<IAIObjectEnvironment>(AIInterfaceTable::IAIObjectEnvironment);
    // Without an environment the answer is false, which also switches off flyTo's turning away.
    return environment && environment->isInsideCombatArea(point);
}

} // namespace

float approachHeight(const math::Vec3& pos, const math::Vec3& target, float clearance)
{
    const float dx = pos.x - target.x;
    const float dz = pos.z - target.z;
    const float horizontalSquared = dx * dx + dz * dz;
    if (!(horizontalSquared < 10000.0f))
        return target.y;
    float g = std::max(flight::groundHeight(aerialHeightMap(), target) + clearance, pos.y);
    // The blend grows with the squared distance. With the target at 20, ground plus clearance at
    // 55 and the aircraft at 30, g starts at 55; 50 away the factor is 0.25 and the result 46.25.
    g += (target.y - g) * horizontalSquared * 0.0001f;
    return std::max(target.y, g);
}

float noseCeiling(float speed)
{
    const float s = clamp(speed * 0.023255814f, 0.0f, 1.0f);
    // From 43 m/s: e^0 is 1 and the ceiling 0.333 exactly.
    if (s == 1.0f)
        return 0.333f;
    // 2.3025851 is ln 10, so x is 10^(1 - s). At rest x is 10 and the ceiling about -0.5, forcing
    // the nose down to gain speed; at 21.5 m/s x is about 3.16 and the ceiling about 0.13.
    const float x = std::exp(clamp((1.0f - s) * 2.3025851f, -10.0f, 10.0f));
    return 0.333f - (x - 1.0f) * 0.11111111f * 0.833f;
}

float climbUrgency(float a, float b)
{
    // A clearance of exactly 10 leaves no room to grow: full urgency for
    // any deficit, none without.
    if (b == 10.0f)
        return a > 0.0f ? 1.0f : 0.0f;
    // For clearances above 10, urgency reaches 1 when only 10 of clearance is left. With b = 50, a
    // deficit of 20 gives e = 0.5 and urgency 0.25, and a deficit of 40 gives 1.
    const float e = a / (b - 10.0f);
    const float urgency = clamp(sign(e) * e * e, 0.0f, 1.0f);
    return std::isnan(urgency) ? 0.0f : urgency;
}

float shape(float x)
{
    // The logarithm lifts small commands: 0.5 becomes about 0.74, while 0.02 gives 0.07 and is
    // then raised to 0.15. Zero stays zero.
    float y = clamp(sign(x) * std::log10(1.0f + 9.0f * std::fabs(x)), -1.0f, 1.0f);
    if (y > 0.0f && y < 0.15f)
        y = 0.15f;
    else if (y < 0.0f && y > -0.15f)
        y = -0.15f;
    return y;
}

bool fly(const math::Vec3& d, PlayerInputRecord* inputs, const math::Mat4& transform, const math::Vec3& rates,
         float a, float b, bool turnsAllowed, const ControlInformation* controls, float throttle, float speed,
         bool dive)
{
    const math::Vec3 right = transform.getRow(0);
    const math::Vec3 up = transform.getRow(1);
    const math::Vec3 fwd = transform.getRow(2);
    // The level frame.
    math::Vec3 hr(fwd.z, 0.0f, -fwd.x);
    // With the nose straight up or down hr has no length; it stays zero, since normalizing it
    // would divide by zero.
    if (hr.lengthSquared() > 0.0f)
        flight::normalize(hr);
    const math::Vec3 lu = math::Vec3::cross(fwd, hr);
    // cb and sb are the cosine and sine of the bank angle, measured between the level frame and
    // the aircraft's own axes.
    const float cb = math::Vec3::dot(lu, up);
    const float sb = math::Vec3::dot(lu, right);
    const float cosT = math::Vec3::dot(fwd, d);

    const float cn = climbUrgency(a, b);
    float q = noseCeiling(speed);
    IAIControlInfo* game = controls ? controls->getGameControlInfo() : nullptr;
    const float maxClimb = game ? game->maxClimbAngle() : 0.0f;
    // Without control info maxClimb is 0, so the nose may not be raised above level.
    q = q <= -1.0f ? -1.0f : std::min(q, maxClimb);
    // A climb limit that is not a number leaves the speed's ceiling.
    if (std::isnan(q))
        q = noseCeiling(speed);
    float limit;
    // lu.y is the cosine of the nose's pitch and reaches 0 only when the nose is vertical; taking
    // that case first keeps the division below it valid.
    if (lu.y <= 0.0f)
        limit = 1.0f;
    else if (fwd.y <= 0.0f)
        limit = q / lu.y;
    else
        limit = q < 0.0f ? q * (1.0f - lu.y) : q * lu.y;
    // Ground avoidance overrides the caller's throttle: an urgency of 0.5 already demands full
    // power.
    throttle = std::max(throttle, 2.0f * cn);
    const float along = math::Vec3::dot(lu, d);
    // Urgency fades out the wanted direction and its limit together; at 1 only the climb demand of
    // 2 remains, which is clamped later.
    float p = (1.0f - cn) * std::min(limit, along) + 2.0f * cn;
    float y = 0.0f;
    if (turnsAllowed) {
        y = math::Vec3::dot(hr, d);
        // With the target behind, the sideways part shrinks as the angle nears 180 degrees, so
        // only its sign is kept and the turn stays at full strength.
        if (cosT < 0.0f)
            y = sign(y);
    }
    if (dive && p < 0.0f && cosT > 0.9f && y < 0.1f)
        p = -clamp(std::max(std::log10(1.0f - 18.0f * p), 0.3f), 0.0f, 1.0f);
    if (fwd.y > q)
        p = std::min(p, -std::log10(9.0f * (fwd.y - q) + 1.0f));
    p = clamp(clamp(rates.x, -1.0f, 1.0f) + p, -1.0f, 1.0f);
    const float r = clamp(y - 0.1f * clamp(rates.y, -1.0f, 1.0f), -1.0f, 1.0f);
    // The climb and turn demands of the level frame are projected onto the banked aircraft. At 90
    // degrees of bank cb is 0, so the elevator does the turning and the rudder the climbing.
    const float pitch = clamp(-4.0f * (p * cb + math::Vec3::dot(hr, up) * r), -1.0f, 1.0f);
    float rudder = clamp(math::Vec3::dot(hr, right) * r + 2.0f * p * sb, -1.0f, 1.0f);
    // The sine alone is 0.5 at both 30 and 150 degrees of bank. Past 90 degrees it is mirrored,
    // giving 1.5 at 150, so the levelling command keeps growing while inverted.
    const float bank = cb >= 0.0f ? sb : 2.0f * sign(sb) - sb;
    const float maxRoll = game ? std::fabs(game->maxRollAngle()) : 0.0f;
    // r is already within [-1, 1], as asin requires. Without control info maxRoll is 0 and the
    // aircraft does not bank into turns.
    const float turnBank = std::isnan(maxRoll) ? 0.0f : clamp(3.0f * std::asin(r), -maxRoll, maxRoll);
    float roll = clamp(0.5f * clamp(rates.z, -1.0f, 1.0f) + turnBank + bank, -1.0f, 1.0f);
    roll = shape(roll);
    rudder = shape(rudder);
    throttle = clamp(throttle, 0.0f, 1.0f);
    // Without control info this id makes setInputValue drop the four writes.
    const int none = FlightState::kNoInputIndex;
    setInputValue(inputs, game ? game->driveThrottleControl() : none, throttle);
    setInputValue(inputs, game ? game->drivePitchControl() : none, pitch);
    setInputValue(inputs, game ? game->driveRollControl() : none, roll);
    setInputValue(inputs, game ? game->driveTurnControl() : none, rudder);
    return true;
}

bool flyTo(Bot& bot, ObjectInformation& own, const math::Vec3& target, float throttle, float clearance,
           PlayerInputRecord* inputs)
{
    const math::Mat4 transform = own.getTransform();
    const math::Vec3 pos = transform.getTranslation();
    const math::Vec3 fwd = transform.getRow(2);
    const MobileInformation* mobile = own.getMobile();
    const math::Vec3 vel = mobile ? mobile->getVelocity() : math::Vec3();
    const float speed = std::sqrt(vel.lengthSquared());
    math::Vec3 goal = target;
    const float dx = pos.x - goal.x;
    const float dz = pos.z - goal.z;
    const float horizontalSquared = dx * dx + dz * dz;
    goal.y = approachHeight(pos, target, clearance);
    const math::Vec3 along = speed > 0.00001f ? vel * (1.0f / speed) : vel;
    // The clearance along the velocity and, diving steeper than 30
    // degrees, along its level direction: both walks in one reading of the
    // map.
    math::Vec3 walks[2] = {along * 100.0f, math::Vec3()};
    // A direction with y below -0.5 points more than 30 degrees down.
    const bool steepDive = 100.0f * along.y < -50.0f;
    if (steepDive) {
        math::Vec3 flat(vel.x, 0.0f, vel.z);
        if (flat.lengthSquared() > 0.0f)
            flight::normalize(flat);
        walks[1] = flat * 100.0f;
    }
    float lowest[2] = {0.0f, 0.0f};
    if (const AerialHeightMap* map = aerialHeightMap())
        ObjectInformation::lowestClearances(*map, own.getPosition(), walks, steepDive ? 2 : 1, lowest);
    const float c = steepDive ? std::min(lowest[0], lowest[1]) : lowest[0];
    // Read before the refresh, so the call that sets the flag still flies to the take-off point.
    const bool airborne = bot.isAirborne();
    refreshAirborne(bot, own, speed, mobile);
    if (!airborne) {
        goal = bot.getTakeoffPoint();
        // A zero point means none is stored yet. Storing it keeps the take-off course fixed while
        // the aircraft's own heading changes.
        if (isZero(goal)) {
            goal = pos + flight::flatDirection(fwd) * 500.0f + math::Vec3(0.0f, 200.0f, 0.0f);
            bot.setTakeoffPoint(goal);
        }
    }
    math::Vec3 d = goal - pos;
    if (std::sqrt(d.lengthSquared()) > 0.0001f)
        flight::normalize(d);
    else
        d = fwd;
    // The level part is reversed to gain room when the goal lies more than about 44 degrees below,
    // or is within 500 horizontally and over 60 degrees off the nose.
    if (airborne && insideCombatArea(pos) &&
        (d.y < -0.7f || (horizontalSquared < 250000.0f && math::Vec3::dot(d, fwd) < 0.5f))) {
        d.x = -d.x;
        d.z = -d.z;
    }
    return fly(d, inputs, transform, rowsRates(transform, mobile), clearance - c, clearance, true,
               own.getControlInfo(), throttle, speed, false);
}

bool aimAt(Bot& bot, ObjectInformation& own, const math::Vec3& aim, float throttle, float clearance,
           PlayerInputRecord* inputs)
{
    const MobileInformation* mobile = own.getMobile();
    if (!mobile)
        return false;
    const math::Mat4 transform = own.getTransform();
    const math::Vec3 pos = transform.getTranslation();
    const math::Vec3 vel = mobile->getVelocity();
    const float speed = std::sqrt(vel.lengthSquared());
    float c = 999999.0f;
    const AerialHeightMap* map = aerialHeightMap();
    // Samples the clearance at the present position and at quarter-second steps up to one second
    // ahead; the lowest one counts.
    for (int i = 0; i < 5; ++i) {
        const math::Vec3 point = pos + vel * (0.25f * static_cast<float>(i));
        c = std::min(c, flight::heightAboveGround(map, point));
    }
    math::Vec3 d = aim;
    const bool airborne = bot.isAirborne();
    if (!airborne) {
        // d goes to fly without being normalized, so aim must already be a unit vector. On the
        // ground only its height part is replaced.
        d.y = 0.3333f;
        refreshAirborne(bot, own, speed, mobile);
    }
    // The deficit is doubled, so aimAt pulls up earlier than flyTo: with a clearance of 50 and 40
    // measured, the urgency is 0.25 instead of 0.0625.
    return fly(d, inputs, transform, rowsRates(transform, mobile), 2.0f * (clearance - c), clearance, airborne,
               own.getControlInfo(), throttle, speed, true);
}

void adjustThrottle(float& state, float wanted, float current, float previous, float gain, float lookAhead,
                    float toleranceScale)
{
    IQVTimer* timer = AIInterfaceTable::timer();
    const double tick = timer ? timer->getTickLength() : 0.0;
    if (!(tick > 0.0))
        return; // no time step: no rate
    // previous must be the value one tick earlier, or the rate and the prediction from it are off.
    const float rate = static_cast<float>((current - previous) / tick);
    const float e = wanted - (current + rate * lookAhead);
    // The error is relative to the wanted value, except at 0, where dividing is impossible and the
    // absolute error is used.
    const float q = wanted == 0.0f ? std::fabs(e) : std::fabs(e) / std::fabs(wanted);
    const bool closing = sign(e) * rate > 0.0f;
    const float k = toleranceScale;
    float g;
    if (q < 0.01f * k) {
        if (!closing)
            return;
        g = 0.02f;
    } else if (q < 0.05f * k) {
        g = closing ? 0.27f : 0.02f;
    } else if (q < 0.1f * k) {
        g = closing ? 0.55f : 0.27f;
    } else if (q < 0.4f * k) {
        g = closing ? 1.0f : 0.55f;
    } else {
        g = 1.0f;
    }
    // A positive gain lowers the state when the predicted value is too small, so the caller sets
    // the direction by the gain's sign. With wanted 100, a steady 80 and scale 1, e is 20, q 0.2
    // and g 0.55: the state moves by 2.2 times the gain.
    const float next = clamp(state - gain * e * q * g, -1.0f, 1.0f);
    if (std::isfinite(next))
        state = next;
}

} // namespace ai::PlaneControl

/*
 * Finds where to point a weapon so that its shell meets a moving target. prepare stores the
 * snapshot and the time that predictTarget counts from, so it has to run before the solves, with
 * the ballistic values loaded too. solveElevation ties the parts together: timeOfFlight gives the
 * time to cover the ground distance, predictTarget moves the target on by it, integrateTrajectory
 * gives the shell's height then, and comparing the heights steers the next angle. The angle and
 * step it ends with seed the next call.
 */
#include "AI/AIBotActionPlan/AimSolver.h"

#include "Core/Math/Polynomial.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ai {

namespace {

float signOf(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

float horizontalLength(const math::Vec3& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

bool isFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The steps a flight of the duration takes, plus one for rounding.
long stepBound(double tick, float seconds)
{
    // For 100 s at a tick of 0.5 s this gives 201. The loops count in float, so a sliver can be
    // left after the exact number of steps.
    return long(std::ceil(double(seconds) / tick)) + 1;
}

} // namespace

void AimSolver::setDrag(float k)
{
    m_drag = k;
    m_dragReciprocal = k != 0.0f ? 1.0f / k : 0.0f;
}

void AimSolver::setTickLength(double seconds)
{
    if (seconds >= kShortestTick && seconds <= kLongestTick)
        m_tickLength = seconds;
}

// The cached elevation and the search step are left alone, which lets a new snapshot continue the
// previous search.
bool AimSolver::prepare(const math::Vec3& targetOffset, const math::Vec3& targetVelocity,
                        const math::Vec3& shooterVelocity, const math::Mat4* transform, double time)
{
    m_targetOffset = targetOffset;
    m_targetDirection = targetOffset;
    m_targetDirection.normalize();
    m_targetVelocity = targetVelocity;
    m_shooterVelocity = shooterVelocity;
    m_forwardAxis = math::Vec3(0.0f, 0.0f, 1.0f);
    if (transform)
        transform->rotateVector(math::Vec3(0.0f, 0.0f, 1.0f), m_forwardAxis);
    m_setupTime = time;
    m_prepared = 1;
    return true;
}

// Advances by the mean of the speeds before and after drag, and counts the last tick by the share
// it needs. At 100 m/s without drag and a 1/30 s tick, 5 m takes one step of 3.33 m and half of
// another, so 0.05 s. The drag law is picked once from the launch speed, even if the shell slows
// below the threshold.
float AimSolver::timeOfFlight(float distance, float speed) const
{
    const bool quadratic = speed > kQuadraticDragSpeed;
    const float dt = float(m_tickLength);
    float sum = 0.0f;
    if (!(distance > 0.0f))
        return 0.0f;
    float v = speed;
    // A flight that lasts the give-up time counts as never arriving.
    const long bound = stepBound(m_tickLength, kGiveUpTime);
    for (long i = 0; distance > 0.0f; ++i) {
        if (i >= bound)
            return kGiveUpTime;
        float dv = dt * m_drag * v;
        if (quadratic)
            dv *= v;
        // Strong drag over a long tick could remove more than the whole speed; the floor at 0
        // keeps the shell from flying backwards.
        const float next = std::max(v - dv, 0.0f);
        const float step = (v + next) * dt * 0.5f;
        // A step under a thousandth of the remaining distance would need over 1000 more ticks at
        // this speed. A step that is not a number ends here too.
        if (!(step > 0.0f) || 1000.0f * step < distance)
            return kGiveUpTime;
        if (distance < step)
            sum += dt * distance / step;
        else
            sum += dt;
        distance -= step;
        v = next;
    }
    return sum;
}

// Gravity is added to the velocity, so a downward pull has to be negative. Moving by the mean of
// old and new velocity is exact for constant acceleration: launched up at 10 with gravity -10, a
// shell is 5 higher after 1 s.
void AimSolver::integrateTrajectory(const math::Vec3& velocity, float duration, math::Vec3& out) const
{
    out = math::Vec3(0.0f, 0.0f, 0.0f);
    const float launchSpeed = velocity.length();
    if (launchSpeed == 0.0f)
        return;
    const bool quadratic = launchSpeed > kQuadraticDragSpeed;
    if (!(duration > 0.0f))
        return;
    const float dt = float(m_tickLength);
    // No flight the solver follows lasts longer than the longest flight.
    const long bound = stepBound(m_tickLength, kLongestFlight);
    math::Vec3 v = velocity;
    float left = duration;
    for (long i = 0; left > 0.0f && i < bound; ++i) {
        // The last step is cut to the time left, so the flight ends at the duration and not at the
        // next tick boundary.
        const float h = std::min(dt, left);
        math::Vec3 drag(0.0f, 0.0f, 0.0f);
        if (m_drag != 0.0f) {
            const float scale = quadratic ? m_drag * v.length() * h : m_drag * h;
            drag = math::Vec3(v.x * scale, v.y * scale, v.z * scale);
        }
        const math::Vec3 next(v.x - drag.x, v.y - drag.y + m_gravity * h, v.z - drag.z);
        out.x += (v.x + next.x) * 0.5f * h;
        out.y += (v.y + next.y) * 0.5f * h;
        out.z += (v.z + next.z) * 0.5f * h;
        v = next;
        left -= h;
    }
}

bool AimSolver::trajectoryPoint(math::Vec3& out, const math::Vec3& direction, float time) const
{
    if (time > kLongestFlight)
        return false;
    const math::Vec3 launch(m_muzzleSpeed * direction.x + m_shooterVelocity.x,
                            m_muzzleSpeed * direction.y + m_shooterVelocity.y,
                            m_muzzleSpeed * direction.z + m_shooterVelocity.z);
    integrateTrajectory(launch, time, out);
    return true;
}

void AimSolver::predictTarget(double time, math::Vec3& out) const
{
    // Subtracting in double before narrowing keeps the fractions of a second that a large game
    // time would lose in float.
    const float dt = float(time - m_setupTime);
    out = math::Vec3(m_targetOffset.x + dt * m_targetVelocity.x, m_targetOffset.y + dt * m_targetVelocity.y,
                     m_targetOffset.z + dt * m_targetVelocity.z);
}

// Searches the angle and the meeting point together, since each new flight time also moves the
// target. A false return can still leave outTarget, the step and the half flight time changed.
bool AimSolver::solveElevation(double now, float effort, bool indirect, math::Vec3& outDirection,
                               math::Vec3& outTarget, double* outImpactTime)
{
    const bool dropped = m_muzzleSpeed == 0.0f;
    const float bias = dropped ? kZeroSpeedHeightBias : 0.0f;

    // 1. The speed at which the shell closes in on the target.
    const float closing = m_muzzleSpeed - math::Vec3::dot(m_targetDirection, m_targetVelocity) +
                          math::Vec3::dot(m_targetDirection, m_shooterVelocity);
    // Muzzle speed 100, a target receding at 20 and a shooter advancing at 5 give 85. Near 0 the
    // first guess below would grow without bound; the negated test also stops a value that is not
    // a number.
    if (!(closing >= 1.0f))
        return false;

    // 2. A first guess of the meeting point.
    math::Vec3 offset = m_targetOffset;
    offset.y += bias;
    const float t0 = offset.length() / closing;
    if (!(t0 >= 0.0f))
        return false;
    const double firstMeeting = now + t0;
    double meeting = firstMeeting;
    predictTarget(meeting, outTarget);
    float x = horizontalLength(outTarget);
    if (x == 0.0f || !std::isfinite(x))
        return false;
    float height = outTarget.y + bias;

    // 3. The start angle.
    float a;
    // With no cached angle the stored 666 is not below the threshold, so a first lob starts from
    // the line of sight. A lob after flat fire finds a low angle and starts steep instead.
    if (indirect && m_cachedElevation < kIndirectThreshold)
        a = kIndirectStartAngle;
    else if (dropped || m_cachedElevation == kNoElevation)
        a = std::atan2(height, x);
    else
        a = m_cachedElevation;

    // 4. The step keeps its sign; a lob searches downwards from high up.
    m_elevationStep = signOf(m_elevationStep) * std::max(std::fabs(m_elevationStep), kSmallestStep);
    // On the high arc a lower angle carries the shell further, so a negative step lets the too-low
    // and too-high branches work unchanged. A line of sight at 0 starts the search at about 0.754
    // rad.
    if (indirect && !dropped) {
        a = (a + kIndirectUpperAngle) / 2.0f;
        if (m_elevationStep > 0.0f)
            m_elevationStep = -m_elevationStep;
    }

    // 5. The number of simulations.
    const float wanted = effort * 8.0f + 2.0f;
    int count = 0;
    // Effort 1 gives 10 simulations. The cap is tested before the cast, so a huge effort cannot
    // overflow the int.
    if (wanted >= 1.0f)
        count = wanted > float(kMostAdjustments + 1) ? kMostAdjustments + 1 : int(wanted);

    enum class Heading { None, Up, Down };
    Heading heading = Heading::None;
    bool bracketed = false;
    int adjustments = 0;

    for (int j = 0; j < count; ++j) {
        // 6.1 Launch speeds along and across the horizontal line.
        math::Vec3 q(outTarget.x, 0.0f, outTarget.z);
        q.normalize();
        // The search runs in the vertical plane through the predicted target; the shooter's
        // sideways drift is left out.
        float along = math::Vec3::dot(q, m_shooterVelocity) + std::cos(a) * m_muzzleSpeed;
        float up = std::sin(a) * m_muzzleSpeed + m_shooterVelocity.y;
        if (!(along > 0.1f))
            return false;

        // 6.2 The flight time; a guess too long starts again from the line
        // of sight.
        float flight = m_drag != 0.0f ? timeOfFlight(x, along) : x / along;
        if (flight > kReseedFlightTime) {
            a = std::atan2(height, x);
            // Stored at once, so a false return further down does not leave the angle that flew
            // too long for the next call.
            m_cachedElevation = a;
            along = math::Vec3::dot(q, m_shooterVelocity) + std::cos(a) * m_muzzleSpeed;
            up = std::sin(a) * m_muzzleSpeed + m_shooterVelocity.y;
            if (!(along > 0.1f))
                return false;
            predictTarget(firstMeeting, outTarget);
            x = horizontalLength(outTarget);
            flight = m_drag != 0.0f ? timeOfFlight(x, along) : x / along;
        }
        // 6.3
        if (!(flight <= kLongestFlight))
            return false;

        // 6.4 The shell's height once it has covered the distance.
        math::Vec3 shell;
        integrateTrajectory(math::Vec3(along, up, 0.0f), flight, shell);
        m_halfFlightTime = flight / 2.0;

        // 6.5 Where the target is then.
        meeting = now + flight;
        predictTarget(meeting, outTarget);
        height = outTarget.y + bias;
        x = horizontalLength(outTarget);
        if (!std::isfinite(x) || !std::isfinite(height))
            return false;

        // 6.6
        if (dropped) {
            // A dropped load has no angle to search; marking it bracketed skips the step widening
            // and goes on to the direction.
            bracketed = true;
            break;
        }
        // Leaving before the adjustment means the angle handed out is one that was simulated.
        if (j == count - 1)
            break;

        if (shell.y < height) {
            // 6.7 Too low.
            if (a >= kElevationLimit)
                return false;
            // heading keeps the first direction. A move the other way shows the answer lies
            // between, and from then on each adjustment halves the step first. From 0.100 with
            // step 0.016, two passes too low give 0.116 and 0.132; one too high then goes back
            // 0.008 to 0.124.
            if (heading == Heading::None)
                heading = Heading::Up;
            else if (heading == Heading::Down)
                bracketed = true;
            if (bracketed)
                m_elevationStep *= 0.5f;
            a = std::min(a + m_elevationStep, kElevationLimit);
        } else {
            // 6.8 Too high or exact.
            if (a <= -kElevationLimit)
                return false;
            if (heading == Heading::None)
                heading = Heading::Down;
            else if (heading == Heading::Up)
                bracketed = true;
            if (bracketed)
                m_elevationStep *= 0.5f;
            a = std::max(a - m_elevationStep, -kElevationLimit);
        }
        // 6.9
        if (++adjustments > kMostAdjustments)
            return false;
    }

    // 8. Carry the angle over; an unbracketed search widens its step.
    m_cachedElevation = a;
    if (!bracketed) {
        const float before = m_elevationStep;
        m_elevationStep = std::min(2.0f * m_elevationStep, kWidestStep);
        // A step that keeps doubling in magnitude (a lob's negative step)
        // stops at twice the elevation range: wider cannot move the angle
        // any further, and the step must stay finite.
        m_elevationStep = std::max(m_elevationStep, -4.0f * kElevationLimit);
        // The step before widening decides: 0.01 grows to 0.017 and still yields a direction,
        // while the next unbracketed call stops here. Callers have to preset the direction to
        // notice that none was written.
        if (std::fabs(before) >= kWidestStep)
            return true;
    }

    // 9. The firing direction.
    math::Vec3 direction(std::cos(a) * outTarget.x / x, std::sin(a), std::cos(a) * outTarget.z / x);
    const float length = direction.length();
    // x can become 0 in the loop when the target is predicted straight above or below; the
    // division then gives no number and the negated test refuses it.
    if (!(length >= 0.95f) || !isFinite(direction))
        return false;
    direction.normalize();
    outDirection = direction;
    if (outImpactTime)
        *outImpactTime = meeting;
    return true;
}

bool AimSolver::solveHighArc(math::Vec3& outDirection, math::Vec3& outTarget) const
{
    outTarget = m_targetOffset;
    if (m_muzzleSpeed == 0.0f || m_gravity == 0.0f)
        return false;
    const float e = horizontalLength(m_targetOffset);
    if (!(e > 0.0f) || !std::isfinite(e))
        return false;
    // With T the tangent of the angle, the arc meets the target where f * T * T - e * T + f + y =
    // 0. Muzzle speed 10, gravity -10 and a level target 8 away give f = 3.2 and root = 4.8, so T
    // is 2 or 0.5; the larger, about 63 degrees, is the high arc.
    const float f = -m_gravity * e * e / (2.0f * m_muzzleSpeed * m_muzzleSpeed);
    const float disc = e * e - 4.0f * f * (f + m_targetOffset.y);
    if (!(disc >= 0.0f))
        return false;
    const float root = std::sqrt(disc);
    const float a1 = std::atan((e + root) / (2.0f * f));
    const float a2 = std::atan((e - root) / (2.0f * f));
    const float a = std::max(a1, a2);
    const math::Vec3 direction(std::cos(a) * m_targetOffset.x / e, std::sin(a), std::cos(a) * m_targetOffset.z / e);
    if (!isFinite(direction))
        return false;
    outDirection = direction;
    return true;
}

// Under constant acceleration the derivative of the squared miss distance is a cubic in time,
// built below with the constant term first. Its roots can be nearest or farthest points, so each
// one in range is flown through the stepped simulation and the smallest miss wins. Without such a
// root the outputs stay untouched.
bool AimSolver::solveIntercept(const math::Vec3& direction, math::Vec3& outPoint, double& outTime) const
{
    const float k = m_drag;
    const math::Vec3 launch(m_muzzleSpeed * direction.x + m_shooterVelocity.x,
                            m_muzzleSpeed * direction.y + m_shooterVelocity.y,
                            m_muzzleSpeed * direction.z + m_shooterVelocity.z);
    const float divisor = 1.0f - k;
    const math::Vec3 accel(k * launch.x / divisor, (k * launch.y + m_gravity) / divisor, k * launch.z / divisor);
    const math::Vec3 dv = launch - m_targetVelocity;
    const math::Vec3& p = m_targetOffset;

    const std::vector<float> coefficients{-2.0f * math::Vec3::dot(dv, p),
                                          2.0f * (dv.lengthSquared() - math::Vec3::dot(accel, p)),
                                          3.0f * math::Vec3::dot(dv, accel), accel.lengthSquared()};
    // A drag of exactly 1 makes the divisor 0, which ends here as coefficients that are not
    // finite.
    for (float c : coefficients)
        if (!std::isfinite(c))
            return false;
    std::vector<float> roots;
    math::solvePolynomial(coefficients, roots);

    bool found = false;
    float bestMiss = 0.0f;
    for (float t : roots) {
        if (!(t >= 0.0f && t <= kLongestFlight))
            continue;
        math::Vec3 shell;
        if (!trajectoryPoint(shell, direction, t))
            continue;
        const math::Vec3 target(p.x + m_targetVelocity.x * t, p.y + m_targetVelocity.y * t,
                                p.z + m_targetVelocity.z * t);
        const float miss = (target - shell).lengthSquared();
        if (!found || miss < bestMiss) {
            found = true;
            bestMiss = miss;
            // Counted in seconds from launch, whereas solveElevation reports its impact as game
            // time.
            outTime = t;
            outPoint = shell;
        }
    }
    return found;
}

bool AimSolver::throwApex(const math::Vec3& direction, math::Vec3& outApex, float& outTime) const
{
    if (!(direction.y > 0.0f))
        return false;
    const float vy = m_muzzleSpeed * direction.y;
    // Rising at 10 with gravity -10 gives 1 s and a height of 5. Zero gravity gives an infinite
    // time and is refused.
    const float t = -vy / m_gravity;
    if (!std::isfinite(t))
        return false;
    outApex = math::Vec3(t * m_muzzleSpeed * direction.x, vy * t / 2.0f, t * m_muzzleSpeed * direction.z);
    outTime = t;
    return true;
}

} // namespace ai

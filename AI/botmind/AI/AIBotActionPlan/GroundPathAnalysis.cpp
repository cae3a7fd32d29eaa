/*
 * Decides each frame whether a ground vehicle drives on, reverses or turns, at what angle and how
 * fast at most. analyseFor reads the scene and memory from the bot, analyseGroundPath runs one
 * Analysis over them, and the memory is stored back afterwards. Inside, run measures the room
 * around the vehicle, settles the blocker and the side to pass it on, derives a speed limit and
 * then executes one step of a state machine. The state, the blocker and the avoid side live in
 * GroundMemory and survive the frame; the members of Analysis do not.
 */
#include "AI/AIBotActionPlan/GroundPathAnalysis.h"

#include "AI/AIBotActionPlan/SteeringProbes.h"
#include "AI/Main/Bot.h"

#include <algorithm>
#include <cmath>

namespace ai {

using ground::signedAngle;

namespace {

constexpr float kPi = 3.14159265f;

// An angle beyond a quarter turn folded back (reversing steers mirrored).
float mirrored(float angle)
{
    // For example 2.5 becomes 0.64 and -2.5 becomes -0.64, while 1.0 stays as it is.
    const float m = std::fabs(angle);
    return m > kPi * 0.5f ? ground::sign(angle) * (kPi - m) : angle;
}

// The squared distance from the ray's start to the point the ray query
// answers; 0 when the query fails or the distance is beyond any float.
float raySquared(GroundRayQuery* rays, const math::Vec3& from, const math::Vec3& to, int& kind, bool& ok)
{
    math::Vec3 hit;
    kind = 0;
    ok = rays && rays->cast(from, to, hit, kind);
    // A failed query and a hit at the start both give 0, so callers that must tell them apart look
    // at ok.
    if (!ok)
        return 0.0f;
    const float d2 = (hit - from).lengthSquared();
    return std::isfinite(d2) ? d2 : 0.0f;
}

float rayDistance(GroundRayQuery* rays, const math::Vec3& from, const math::Vec3& to, int& kind, bool& ok)
{
    return std::sqrt(raySquared(rays, from, to, kind, ok));
}

class Analysis {
public:
    Analysis(GroundVehicle vehicle, const GroundScene& scene, GroundMemory& memory, GroundPathResult& out)
        : m_vehicle(vehicle), m_scene(scene), m_mem(memory), m_out(out)
    {
    }

    void run(const math::Vec3& wanted, float distance, const math::Vec3& target);

private:
    void probe();
    void probeSides();
    bool roomToTurn(float factor);
    void keepBlocker(int searched, const GroundBody* found);
    void chooseSide();
    void step(int state);
    void tankState0();
    void mechState0();
    void carState0();
    void state2or3(bool right);
    void state4or5(bool first);
    void state6();
    void state8();
    void state9();
    void state11();
    void state12();
    void state13or14(bool first);
    void state15or16(bool right);

    void going() { m_out.direction = 1.0f; }
    void going(float angle)
    {
        m_out.direction = 1.0f;
        m_out.angle = angle;
    }
    void reversing(float angle)
    {
        m_out.direction = -1.0f;
        m_out.angle = angle;
    }
    // Changes the remembered state only. The current step is not rerun, so the new state acts on
    // the next frame and this frame keeps the outputs set so far.
    void to(int state) { m_mem.tankState = state; }
    bool frontOpen() const { return m_N >= m_Z; }
    bool frontClosed() const { return m_N < m_Z; }
    bool backClosed() const { return m_M < m_Z; }
    // With a radius of 3 this means within 15, or within 30 for the car, whose factor is 10.
    bool near() const { return m_T <= m_nearFactor * m_R; }
    // A moving, unconfirmed blocker well ahead; the forward turns then back off although the front
    // may still be open.
    bool pushing() const { return m_ahead > 0.5f && m_blocker && !m_stationary && !m_confirmed; }
    bool car() const { return m_vehicle == GroundVehicle::Car; }
    bool mech() const { return m_vehicle == GroundVehicle::Mech; }
    // Asked only with a blocker held (which the search found this frame).
    const SteeringProbes::BlockerInfo& angles()
    {
        if (!m_anglesKnown) {
            m_anglesKnown = true;
            SteeringProbes::blockerAngles(m_f, m_w, m_info);
        }
        return m_info;
    }
    // A stationary blocker on the side the step would pass it on.
    bool offSide(bool first)
    {
        return m_stationary && (first ? angles().lateralOffset >= 0.0f : angles().lateralOffset < 0.0f);
    }

    GroundVehicle m_vehicle;
    const GroundScene& m_scene;
    GroundMemory& m_mem;
    GroundPathResult& m_out;

    // In order: own position, flat forward direction, the flat axis at right angles to it, and the
    // flat wanted direction.
    math::Vec3 m_p, m_f, m_q, m_w;
    // In order: own radius, the room needed to count as open, the length of the probe rays, and
    // the distance still to go.
    float m_R = 0.0f, m_Z = 0.0f, m_L = 0.0f, m_T = 0.0f;
    // The cosine and the signed angle from forward to the wanted direction, then the speed signed
    // by the direction of motion.
    float m_c = 0.0f, m_a = 0.0f, m_v = 0.0f;
    // Room in front and behind, then on the plus and minus m_q sides. The last two stay 0 until
    // probeSides has run.
    float m_N = 0.0f, m_M = 0.0f, m_O = 0.0f, m_J = 0.0f;
    float m_nearFactor = 5.0f;
    bool m_allFree = false;
    bool m_sidesProbed = false;
    // Set only in a frame in which chooseSide measures the sides; run then caps the speed at
    // backingSpeed.
    bool m_narrowAround = false;
    const GroundBody* m_blocker = nullptr;
    // This frame's copy of the memory's flag, which run clears again for a blocker driven by a
    // human.
    bool m_confirmed = false;
    float m_ahead = 0.0f;
    // The blocker's angles are worked out on the first step that asks.
    SteeringProbes::BlockerInfo m_info;
    bool m_anglesKnown = false;
    bool m_stationary = false, m_passable = false, m_clear = false;
};

void Analysis::probe()
{
    GroundRayQuery* rays = m_scene.rays;
    const math::Vec3 diagonalA = (m_f + m_q) * 0.70710677f;
    const math::Vec3 diagonalB = (m_f - m_q) * 0.70710677f;
    int kind = 0;
    bool ok = false;
    // The nearest of each set by the squares, one root each: the root keeps
    // the order, so the distance is the one the nearest ray gives.
    float front = raySquared(rays, m_p, m_p + m_f * m_L, kind, ok);
    // Diagonal hits of kind 4 are ignored, but the straight ray counts whatever its kind. If the
    // straight ray fails, front is 0 and no diagonal can be lower, so the whole set reads 0.
    for (const math::Vec3& d : {diagonalA, diagonalB}) {
        const float e = raySquared(rays, m_p, m_p + d * m_L, kind, ok);
        if (ok && kind != 4 && e < front)
            front = e;
    }
    float back = raySquared(rays, m_p, m_p - m_f * m_L, kind, ok);
    for (const math::Vec3& d : {diagonalA, diagonalB}) {
        const float e = raySquared(rays, m_p, m_p - d * m_L, kind, ok);
        if (ok && kind != 4 && e < back)
            back = e;
    }
    m_N = std::sqrt(front);
    m_M = std::sqrt(back);
}

// The side rays only matter to the room to turn, which few steps ask for:
// they are cast the first time it is asked.
void Analysis::probeSides()
{
    if (m_sidesProbed)
        return;
    m_sidesProbed = true;
    if (mech())
        return;
    int kind = 0;
    bool ok = false;
    const float o = raySquared(m_scene.rays, m_p, m_p + m_q * m_L, kind, ok);
    // A hit of kind 4 counts as a free side of full ray length, a failed query as no room at all.
    m_O = !ok ? 0.0f : (kind == 4 ? m_L : std::sqrt(o));
    const float j = raySquared(m_scene.rays, m_p, m_p - m_q * m_L, kind, ok);
    m_J = !ok ? 0.0f : (kind == 4 ? m_L : std::sqrt(j));
}

bool Analysis::roomToTurn(float factor)
{
    // Front plus back is tested first because it is already known, which saves the side rays when
    // it fails. With radius 3 and factor 2.7 both sums must exceed 8.1.
    if (!(m_M + m_N > factor * m_R))
        return false;
    probeSides();
    return m_J + m_O > factor * m_R;
}

// found: the reported blocker's body (null none).
void Analysis::keepBlocker(int searched, const GroundBody* found)
{
    auto clear = [this] {
        m_mem.blocker = -1;
        m_mem.avoidSide = 0;
        m_mem.blockerConfirmed = false;
    };
    // searched held the remembered handle before the search, so -1 here means the search has
    // dropped it.
    if (m_mem.blocker != -1 && searched == -1)
        clear();
    const GroundBody* body = found;
    if (body) {
        if (body->handle != m_mem.blocker) {
            m_mem.blocker = body->handle;
            m_mem.blockerPosition = body->position;
        } else {
            const float moved = (body->position - m_mem.blockerPosition).lengthSquared();
            // These are squares: a blocker is let go after moving more than 1 unit, or 2.5 once
            // confirmed. The distance is taken from where it was first noted, so slow drift adds
            // up.
            if (moved > (m_mem.blockerConfirmed ? 6.25f : 1.0f)) {
                clear();
                body = nullptr;
            }
        }
    } else {
        clear();
    }
    m_blocker = body;
    m_mem.reportedBlocker = body ? body->handle : -1;
}

void Analysis::chooseSide()
{
    if (!m_blocker) {
        m_mem.avoidSide = 0;
        return;
    }
    // A side once chosen is kept, so the vehicle does not waver between both. Blockers without
    // mobile information get no side here.
    if (m_mem.avoidSide != 0 || !m_blocker->hasMobile)
        return;
    const GroundBody& b = *m_blocker;
    // Half the blocker's length plus the own radius: a length of 6 and a radius of 3 need 6, and
    // the rays reach 6.5.
    const float needed = b.length * 0.5f + m_R;
    int kind = 0;
    bool ok = false;
    const float raw1 = rayDistance(m_scene.rays, b.position, b.position + m_q * (needed + 0.5f), kind, ok);
    const float raw2 = rayDistance(m_scene.rays, b.position, b.position - m_q * (needed + 0.5f), kind, ok);
    float room1 = raw1, room2 = raw2;
    // Nearby objects may change room1 and room2, while raw1 and raw2 keep the plain ray distances
    // for the tight case below.
    SteeringProbes::nearbyObjectPass(m_scene, b.position, m_q, room1, room2, b.handle);
    const float room = std::max(room1, room2);
    m_narrowAround = room < needed;
    bool flag;
    if (std::min(room1, room2) > needed) {
        const math::Vec3 r = b.position - m_p;
        // With room on both sides, the side of the travel line the blocker lies on decides. A
        // blocker towards plus m_q, when driving straight ahead, gives side 1, which passes it on
        // the minus m_q side.
        flag = r.x * m_w.z - r.z * m_w.x > 0.0f;
    } else if (room < 0.7f * needed) {
        // Below 70 percent of the needed room, 4.2 of 6 for example, only the plain ray distances
        // are compared.
        flag = raw2 > raw1;
    } else {
        flag = room2 > room1;
    }
    // run reads the state and the flag after this call, so the restart at 0 already applies in
    // this frame.
    if (m_mem.setAvoidSide(flag ? 1 : 2) && !m_mem.blockerConfirmed) {
        m_mem.tankState = 0;
        m_mem.blockerConfirmed = true;
    }
}

// The starting state of tank and car. It drives on when the way is open and roughly ahead, and
// otherwise picks a manoeuvre: 6 to get round a blocker, 8 to back up to a near target behind, 12
// to back off for lack of turning room, 11 or 9 to reverse into a turn. The car goes ahead up to
// about 101 degrees off (cosine -0.2), the tank up to 90.
void Analysis::tankState0()
{
    if (m_allFree) {
        going();
        m_out.speedLimit = m_scene.mobile.maxSpeed * 0.5f;
    } else if (car() ? (m_c >= -0.2f && frontOpen()) : (m_c >= 0.0f && frontOpen())) {
        going();
        if (m_blocker && !m_confirmed)
            to(6);
    } else if (near() && m_c < -0.6f && m_M > m_Z) {
        to(8);
    } else if (m_c < 0.0f && !roomToTurn(2.7f)) {
        to(12);
    } else {
        to(m_a >= 0.0f ? 11 : 9);
    }
}

// The mech's starting state can turn on the spot, so it needs no test of turning room. With an
// open front it turns in 15 or 16, otherwise it reverses in 9 or 11. A cosine of 0.6 lets it walk
// on up to about 53 degrees off.
void Analysis::mechState0()
{
    if (m_allFree) {
        going();
        m_out.speedLimit = m_scene.mobile.maxSpeed * 0.5f;
    } else if (m_blocker && !m_confirmed && m_c >= 0.0f) {
        to(6);
    } else if (m_c >= 0.6f && frontOpen()) {
        going();
    } else if (near() && m_c < -0.6f && m_M > m_Z) {
        to(8);
    } else if (m_a >= 0.0f) {
        to(frontOpen() ? 16 : 11);
    } else {
        to(frontOpen() ? 15 : 9);
    }
}

void Analysis::state2or3(bool right)
{
    // State 2 is for angles of zero or more, state 3 for negative ones. When the sign flips,
    // control passes to the opposite forward turn, or to a reversing one if the wanted direction
    // lies behind.
    const bool turning = right ? m_a >= 0.0f : m_a < 0.0f;
    if (!turning) {
        to(m_c > 0.0f ? (right ? 3 : 2) : (right ? 9 : 11));
        return;
    }
    // The turn is done within about 26 degrees of the wanted direction.
    if (m_c > 0.9f) {
        to(0);
    } else if (frontClosed() || pushing()) {
        to(right ? 11 : 9);
    } else {
        const float angle = right ? std::fabs(m_a) : -std::fabs(m_a);
        if (mech()) {
            m_out.direction = 0.0f;
            m_out.angle = angle;
        } else {
            going(angle);
        }
    }
}

// Drives forward past the blocker, state 4 with a negative angle and state 5 with a positive one.
// When the front closes or the blocker can be passed, it switches to the matching reversing state,
// 13 or 14, and those come back here when the room behind is used up.
void Analysis::state4or5(bool first)
{
    // The angle grows with speed up to 1: 0.1 at a speed of 0.5 and 0.2 from 1 upwards, none at a
    // standstill.
    const float pass = 0.2f * std::min(1.0f, std::fabs(m_v));
    if (!m_blocker || offSide(first)) {
        to(6);
        return;
    }
    if (car()) {
        if (first) {
            if (frontOpen() && !m_passable)
                going(-2.0f);
            else
                to(13);
        } else {
            if (frontClosed() || m_passable)
                to(14);
            else
                going(2.0f);
        }
        return;
    }
    if (frontClosed() || (m_passable && m_ahead > 0.8f))
        to(first ? 13 : 14);
    else
        going(first ? -pass : pass);
}

void Analysis::state6()
{
    // With the blocker gone, or clear and no longer much ahead, the vehicle turns back towards the
    // wanted direction.
    if (!m_blocker || (m_clear && m_ahead < 0.3f)) {
        to(m_a < 0.0f ? 3 : 2);
    } else if (m_passable && !m_stationary && m_ahead > 0.0f) {
        to(m_mem.avoidSide != 2 ? 13 : 14);
    } else if (frontOpen()) {
        going(angles().evadeAngle);
    } else if (m_mem.avoidSide == 2) {
        // The front is closed, so the other side is tried. If setAvoidSide accepts it and the
        // blocker is not confirmed, the machine restarts at 0 and confirms the blocker; otherwise
        // it backs off in the reversing state of the side tried.
        if (m_mem.setAvoidSide(1)) {
            if (m_confirmed) {
                to(13);
            } else {
                to(0);
                m_mem.blockerConfirmed = true;
            }
        } else {
            to(13);
        }
    } else if (m_mem.setAvoidSide(2) && !m_confirmed) {
        to(0);
        m_mem.blockerConfirmed = true;
    } else {
        to(14);
    }
}

// Backs up to a target behind. Leaving needs more than entering, which prevents flipping between
// states: with radius 3 a tank enters within 15 and a cosine below -0.6, but leaves beyond 20 or
// above -0.5. run also sends a vehicle here when no room was measured and the wanted direction is
// not ahead.
void Analysis::state8()
{
    const float back = mirrored(-m_a);
    if (m_allFree) {
        reversing(back);
    } else if (m_c > -0.5f || m_T > m_nearFactor * m_R + 5.0f || backClosed()) {
        to(0);
        // Needed for the mech, whose direction would otherwise stay 0 for this frame.
        going();
    } else if (m_ahead < -0.6f && m_blocker) {
        to(angles().lateralOffset < 0.0f ? 3 : 2);
    } else {
        reversing(back);
    }
}

// Reverses with a positive angle while the wanted direction has a negative one, since steering
// acts mirrored in reverse. A changed sign, a good heading with an open front or a closed back
// ends it.
void Analysis::state9()
{
    if (m_a >= 0.0f)
        to(m_c > 0.0f ? 2 : 11);
    else if (m_c > 0.9f && frontOpen())
        to(0);
    else if (backClosed())
        to(3);
    else
        reversing(std::fabs(m_a));
}

// The counterpart of state 9 for angles of zero or more, reversing with a negative angle.
void Analysis::state11()
{
    if (m_a < 0.0f)
        to(m_c > 0.0f ? 3 : 9);
    else if (m_c > 0.9f && (m_vehicle == GroundVehicle::Tank || m_N > m_Z))
        to(0);
    else if (backClosed())
        to(2);
    else
        reversing(-std::fabs(m_a));
}

void Analysis::state12()
{
    // It leaves only above 3.0 radii of room, while state 0 enters at 2.7 or less; with radius 3
    // these are 9 and 8.1. The final comparison of the side distances is reached only after
    // roomToTurn has filled them.
    if (m_c > 0.0f)
        to(0);
    else if (near() && m_c < -0.6f && m_M > m_Z)
        to(8);
    else if (!roomToTurn(3.0f))
        reversing(mirrored(-m_a));
    else if (car())
        to(m_a >= 0.0f ? 11 : 9);
    else
        to(m_J < m_O ? 9 : 11);
}

void Analysis::state13or14(bool first)
{
    // There is no return after the state change, so the vehicle still reverses in this frame and
    // the new state starts with the next one.
    if (!m_blocker || offSide(first))
        to(6);
    else if (backClosed())
        to(first ? 4 : 5);
    // The angle is opposite to that of the forward state of the same side, so backing and
    // advancing both swing the nose the same way.
    const float angle = car() ? 2.0f : 0.2f * std::min(1.0f, std::fabs(m_v));
    reversing(first ? angle : -angle);
}

void Analysis::state15or16(bool right)
{
    // Direction 0 with an angle turns the mech on the spot until the heading is within about 26
    // degrees.
    if (m_c > 0.9f) {
        to(0);
        return;
    }
    m_out.direction = 0.0f;
    m_out.angle = right ? std::fabs(m_a) : -std::fabs(m_a);
}

void Analysis::step(int state)
{
    switch (state) {
    case 0:
        if (mech())
            mechState0();
        else
            tankState0();
        break;
    case 2:
        state2or3(true);
        break;
    case 3:
        state2or3(false);
        break;
    case 4:
        state4or5(true);
        break;
    case 5:
        state4or5(false);
        break;
    case 6:
        state6();
        break;
    case 8:
        state8();
        break;
    case 9:
        state9();
        break;
    case 11:
        state11();
        break;
    case 12:
        if (!mech())
            state12();
        break;
    case 13:
        state13or14(true);
        break;
    case 14:
        state13or14(false);
        break;
    case 15:
        if (mech())
            state15or16(false);
        break;
    case 16:
        if (mech())
            state15or16(true);
        break;
    // A state without a step for this vehicle keeps the values run set beforehand: the plain
    // angle, with direction 1, or 0 for the mech.
    default:
        break;
    }
}

// The order is fixed: the probes come before the blocker, the blocker before the side, and all of
// them before the state is read, because each stage may change what the next one uses.
void Analysis::run(const math::Vec3& wanted, float distance, const math::Vec3& target)
{
    const GroundBody& own = m_scene.own;
    const GroundMobileValues& mobile = m_scene.mobile;
    m_p = own.position;
    m_f = ground::flatUnit(own.forward);
    if (m_f.lengthSquared() == 0.0f)
        m_f = math::Vec3(0.0f, 0.0f, 1.0f);
    // For a forward of (0, 0, 1) this gives (1, 0, 0).
    m_q = math::Vec3(m_f.z, 0.0f, -m_f.x);
    m_w = ground::flatUnit(wanted);
    if (m_w.lengthSquared() == 0.0f)
        m_w = m_f;
    m_R = own.radius;
    m_Z = mobile.spaceNeededTweak * m_R;
    m_L = m_R + 10.0f;
    // A distance that is not positive is replaced by the flat straight line to the target.
    m_T = distance > 0.0f ? distance
                          : std::sqrt((target.x - m_p.x) * (target.x - m_p.x) + (target.z - m_p.z) * (target.z - m_p.z));
    if (!std::isfinite(m_T))
        m_T = 0.0f;
    m_c = m_f.x * m_w.x + m_f.z * m_w.z;
    m_a = signedAngle(m_f.x, m_f.z, m_w.x, m_w.z);
    // A standstill counts as forward motion.
    m_out.motionSign = math::Vec3::dot(own.velocity, own.forward) >= 0.0f ? 1.0f : -1.0f;
    m_v = own.speed * m_out.motionSign;
    m_nearFactor = car() ? 10.0f : 5.0f;

    // Starting values for steps that only change the state: tank and car roll on, the mech stands.
    m_out.direction = mech() ? 0.0f : 1.0f;
    m_out.angle = m_a;

    probe();

    // The nearby objects along the forward line (after the front and the
    // back ray sets: one pass after both gives the same distances), the
    // blocker search and the traffic ahead, in one pass over the objects.
    SteeringProbes::BlockerInfo& info = m_info;
    int searched = m_mem.blocker;
    const SteeringProbes::BlockerQuery query{m_f, m_w, m_w * m_T, m_T, m_out.motionSign, m_mem.avoidSide, car()};
    const SteeringProbes::FrameProbeResult probes =
        SteeringProbes::probeFrame(m_scene, query, m_v, m_N, m_M, searched, info);
    m_N = probes.front;
    m_M = probes.back;
    const float pathLimit = probes.speedLimit;
    const bool hardTurn = probes.hardTurn;
    keepBlocker(searched, probes.blocker);
    m_ahead = info.ahead;
    m_stationary = info.stationary;
    m_passable = info.passable;
    m_clear = info.clear;
    chooseSide();

    if (m_blocker) {
        const GroundBody& b = *m_blocker;
        const float tx = b.position.x - target.x, tz = b.position.z - target.z;
        const float ox = b.position.x - m_p.x, oz = b.position.z - m_p.z;
        const float reach = b.radius + m_R + 3.0f;
        // Stops for good when the target point lies inside the blocker's radius and the vehicle is
        // already close to it. Radii of 2 and 3 give a reach of 8. No step runs, so the state
        // stays as it was.
        if (tx * tx + tz * tz < b.radius * b.radius && ox * ox + oz * oz < reach * reach) {
            m_out.direction = kStopNow;
            m_out.angle = 0.0f;
            m_out.speedLimit = 0.0f;
            return;
        }
    }

    const float span = m_L - m_Z;
    // The share of free room between the needed space and the full ray: with 4.5 needed and a ray
    // of 13, a distance of 8.75 gives 0.5. Without a usable span it is simply open or closed.
    const float F = std::fabs(span) > 1e-6f ? (m_N - m_Z) / span : (m_N >= m_Z ? 1.0f : 0.0f);
    const float B = std::fabs(span) > 1e-6f ? (m_M - m_Z) / span : (m_M >= m_Z ? 1.0f : 0.0f);
    // Zero in front and behind is read as nothing measured, not as being boxed in. The stored
    // state is then bypassed for this frame.
    m_allFree = m_N == 0.0f && m_M == 0.0f;
    int state = m_mem.tankState;
    if (m_allFree)
        state = m_c > 0.0f ? 0 : 8;

    float limit;
    // States above 7 are limited by the room behind, the others by the room in front.
    if (state > 7) {
        limit = mobile.backingSpeed - (mobile.backingSpeed - mobile.speedAtZeroSpace) * (1.0f - B);
    } else {
        const float base = F < 0.95f ? mobile.backingSpeed : mobile.maxSpeed;
        // Runs linearly from speedAtZeroSpace to the base: with backingSpeed 5, speedAtZeroSpace 1
        // and half the room the limit is 3. maxSpeed becomes the base only from 95 percent room
        // upwards.
        limit = base - (base - mobile.speedAtZeroSpace) * (1.0f - F);
    }
    if (m_narrowAround)
        limit = std::min(limit, mobile.backingSpeed);
    // Set before the step, because state 0 may replace it with half of maxSpeed.
    m_out.speedLimit = limit;

    m_confirmed = m_mem.blockerConfirmed;
    if (m_confirmed) {
        if (m_blocker && m_scene.actions)
            m_scene.actions->engage(m_blocker->handle);
        // Only a blocker driven by a human is still steered around once confirmed. For other
        // confirmed blockers the avoiding states fall back to 0.
        const bool human = m_blocker && !m_blocker->isBot && m_blocker->hasControllingPlayer;
        if (human) {
            m_confirmed = false;
        } else if (state == 4 || state == 5 || state == 6 || state == 13 || state == 14) {
            m_mem.tankState = 0;
            state = 0;
        }
    }

    step(state);

    // Applied after the step so that the traffic limit and the hard turn override its choice; the
    // mech takes neither.
    if (!mech()) {
        m_out.speedLimit = std::min(m_out.speedLimit, pathLimit);
        if (hardTurn)
            m_out.angle = -2.0f;
    }
}

bool analyseFor(GroundVehicle vehicle, Bot& bot, const math::Vec3& wanted, float distance, const math::Vec3& target,
                float& direction, float& angle, float& motionSign, float& speedLimit)
{
    GroundScene scene;
    GroundMemory memory;
    BotGroundServices services(bot);
    // On failure the caller's output values stay untouched and no memory is stored.
    if (!readGroundScene(bot, scene, memory, services))
        return false;
    GroundPathResult result;
    analyseGroundPath(vehicle, scene, wanted, distance, target, result);
    storeGroundMemory(bot, memory);
    direction = result.direction;
    angle = result.angle;
    motionSign = result.motionSign;
    speedLimit = result.speedLimit;
    return true;
}

} // namespace

void analyseGroundPath(GroundVehicle vehicle, const GroundScene& scene, const math::Vec3& wanted, float distance,
                       const math::Vec3& target, GroundPathResult& result)
{
    // A scene without memory gets a fresh one that is forgotten afterwards, so every such call
    // starts without a state or blocker from before.
    GroundMemory fallback;
    GroundMemory& memory = scene.memory ? *scene.memory : fallback;
    result = GroundPathResult();
    Analysis(vehicle, scene, memory, result).run(wanted, distance, target);
    // Values far beyond any map overflow on the way; the inputs stay
    // finite: no steering, a standstill limit.
    if (!std::isfinite(result.angle))
        result.angle = 0.0f;
    if (!std::isfinite(result.speedLimit))
        result.speedLimit = 0.0f;
}

namespace TankControl {
bool analysePath(Bot& bot, const math::Vec3& wanted, float distance, const math::Vec3& target, float& direction,
                 float& angle, float& motionSign, float& speedLimit)
{
    return analyseFor(GroundVehicle::Tank, bot, wanted, distance, target, direction, angle, motionSign, speedLimit);
}
} // namespace TankControl

namespace MechControl {
bool analysePath(Bot& bot, const math::Vec3& wanted, float distance, const math::Vec3& target, float& direction,
                 float& angle, float& motionSign, float& speedLimit)
{
    return analyseFor(GroundVehicle::Mech, bot, wanted, distance, target, direction, angle, motionSign, speedLimit);
}
} // namespace MechControl

namespace CarControl {
bool analysePath(Bot& bot, const math::Vec3& wanted, float distance, const math::Vec3& target, float& direction,
                 float& angle, float& motionSign, float& speedLimit)
{
    return analyseFor(GroundVehicle::Car, bot, wanted, distance, target, direction, angle, motionSign, speedLimit);
}
} // namespace CarControl

} // namespace ai

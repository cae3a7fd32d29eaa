#include "AI/AIBotActionPlan/SteeringProbes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ai::SteeringProbes {

using ground::clamp;
using ground::signedAngle;

namespace {

constexpr float kEnlarge = 0.8f;
constexpr float kOffLine = 0.7f;
constexpr float kFollowGap = 8.0f;
// Squares compared with this much room above the exact bound reject only
// what the rooted comparison rejects, whatever the rounding; below the
// smallest normal square the rounding is coarser and the root decides.
constexpr float kSquareMargin = 1.0f + 1.0f / 4096.0f;
constexpr float kSmallestNormal = std::numeric_limits<float>::min();

float flatLengthSquared(float x, float z)
{
    return x * x + z * z;
}

// The bearing of the blocker and the angle to steer past it on the side.
void evadeAngles(const math::Vec3& fwd, BlockerInfo& info)
{
    const float nx = info.predictedX, nz = info.predictedZ;
    if (info.inside) {
        const float px = info.side == 2 ? nz : -nz;
        const float pz = info.side == 2 ? -nx : nx;
        info.evadeAngle = signedAngle(fwd.x, fwd.z, px, pz);
        info.bearing = kInsideBlocker;
    } else {
        const float half = std::asin(info.halfSine);
        info.bearing = signedAngle(fwd.x, fwd.z, nx, nz);
        info.evadeAngle = info.side == 2 ? info.bearing + half : info.bearing - half;
    }
}

// Measured from the wanted direction when it is near the forward one.
void lateralOffset(const math::Vec3& fwd, const math::Vec3& w, BlockerInfo& info)
{
    const float ux = info.towardsX, uz = info.towardsZ;
    info.lateralOffset = std::fabs(fwd.x * w.x + fwd.z * w.z) > 0.85f ? signedAngle(w.x, w.z, ux, uz)
                                                                      : signedAngle(fwd.x, fwd.z, ux, uz);
}

} // namespace

namespace {

// nearbyObjectPass's step for one body; r is the body's position less the
// line's origin. Kept in its own values: a write through the caller's
// references could change the bodies as far as the compiler knows, which
// would have it read them again for every body.
struct ObjectLine {
    math::Vec3 dir;
    int excluded = -1;
    int ownHandle = -1;
    float ahead = 0.0f;
    float behind = 0.0f;

    [[gnu::always_inline]] void visit(const GroundBody& x, const math::Vec3& r)
    {
        // Most bodies lie beyond the limits along the line: that test
        // comes first, before the body's flags are read.
        const float R = x.length;
        const float a = math::Vec3::dot(r, dir);
        const float limit = a > 0.0f ? ahead : behind;
        const float along = a > 0.0f ? a : -a;
        if (along > R + limit)
            return;
        if ((excluded != -1 && x.handle == excluded) || x.handle == ownHandle || !x.hasPhysical || x.isSoldier())
            return;
        // Well off the line by the squares, the root is not needed; only
        // what the rooted test rejects as well is skipped here.
        const float h2 = (dir * a - r).lengthSquared();
        const float R2 = R * R;
        if (R2 >= kSmallestNormal && h2 > R2 * kSquareMargin)
            return;
        const float h = std::sqrt(h2);
        if (h > R)
            return;
        const float e = along - std::sqrt(R2 - h * h);
        if (e <= limit)
            (a > 0.0f ? ahead : behind) = e;
    }
};

// findBlocker's search for one body (r as above, from the bot's position):
// the body nearest the forward line within reach.
struct BlockerSearch {
    BlockerSearch(const GroundScene& scene, const BlockerQuery& q, int current)
        : R0(scene.own.radius), current(current), ownHandle(scene.own.handle), fx(q.forward.x), fz(q.forward.z),
          ox(q.targetOffset.x), oz(q.targetOffset.z), target2(q.targetDistance * q.targetDistance),
          reachBase(std::max(5.0f, scene.own.radius) + math::Vec3::dot(scene.own.forward, scene.own.velocity))
    {
    }

    [[gnu::always_inline]] void visit(const GroundBody& x, const math::Vec3& r)
    {
        // Out of reach first: the test most bodies fail.
        const float S = x.radius + R0;
        const float d2 = r.lengthSquared();
        const float reach = reachBase + S;
        if (reach * reach < d2)
            return;
        if (x.handle == ownHandle || !x.hasPhysical || x.isSoldier())
            return;
        if (target2 < d2 && flatLengthSquared(r.x - ox, r.z - oz) > S * S)
            return;
        const float along = r.x * fx + r.z * fz;
        if (along < 0.0f)
            return;
        const float lat2 = flatLengthSquared(r.x - along * fx, r.z - along * fz);
        if (lat2 > S * S)
            return;
        const float flat = std::sqrt(flatLengthSquared(r.x, r.z));
        // A coincident object counts as straight ahead.
        const float cosine = flat > 1e-6f ? along / flat : 1.0f;
        if (cosine < 0.5f && x.handle != current && current != -1)
            return;
        if (lat2 < best) {
            best = lat2;
            found = x.handle;
        }
    }

    float R0;
    int current;
    int ownHandle;
    float fx, fz;
    float ox, oz;
    float target2;
    float reachBase;
    int found = -1;
    float best = 99999.0f;
};

// findBlocker after its search: the blocker (or the remembered one) and
// how to get round it. The blocker's body when one is reported, else null.
const GroundBody* settleBlocker(const GroundScene& scene, const BlockerQuery& q, int found, int& currentBlocker,
                                BlockerInfo& info, bool withAngles)
{
    const GroundBody& own = scene.own;
    const float R0 = own.radius;
    const math::Vec3& P = own.position;
    const math::Vec3& fwd = q.forward;
    const math::Vec3& w = q.wanted;
    info.ahead = 0.0f;
    // The remembered blocker, when it is still among the nearby objects,
    // stands in for a search that found none.
    const GroundBody* remembered = scene.find(currentBlocker);
    info.oldBlockerSeen = remembered != nullptr;
    info.found = found;
    // Mostly the search finds the remembered blocker again.
    const GroundBody* blocker = found == currentBlocker ? remembered : scene.find(found);
    if (!blocker && !(blocker = remembered))
        return nullptr;
    const GroundBody& B = *blocker;
    const float Rb = kEnlarge * B.radius + R0;
    const math::Vec3& Q = B.position;
    const float dist = std::sqrt(flatLengthSquared(Q.x - P.x, Q.z - P.z));
    if (!(dist >= 0.00001f))
        return nullptr;
    const math::Vec3 u((Q.x - P.x) / dist, 0.0f, (Q.z - P.z) / dist);
    info.ahead = u.x * fwd.x + u.z * fwd.z;
    info.passable = dist < B.radius + R0;

    const float k = q.carMode ? 0.25f : 0.5f;
    const float vx = Q.x - (P.x + k * own.velocity.x);
    const float vz = Q.z - (P.z + k * own.velocity.z);
    const float L = std::sqrt(flatLengthSquared(vx, vz));
    // Seen from a predicted position on the blocker's centre, the direction
    // to it is the present one.
    info.predictedX = L > 1e-6f ? vx / L : u.x;
    info.predictedZ = L > 1e-6f ? vz / L : u.z;
    info.inside = L < Rb || !(L > 1e-6f);
    info.halfSine = info.inside ? 0.0f : clamp(Rb / L, -1.0f, 1.0f);
    info.towardsX = u.x;
    info.towardsZ = u.z;
    info.side = q.avoidSide;
    if (withAngles)
        evadeAngles(fwd, info);
    const float sx = P.x + dist * info.ahead * fwd.x - Q.x;
    const float sz = P.z + dist * info.ahead * fwd.z - Q.z;
    info.stationary = flatLengthSquared(sx, sz) > kOffLine * Rb * Rb;
    const float s = u.x * w.x + u.z * w.z;
    const float cx = P.x + dist * s * w.x - Q.x;
    const float cz = P.z + dist * s * w.z - Q.z;
    info.clear = flatLengthSquared(cx, cz) > Rb * Rb || (s < -0.1f && q.motionSign > 0.0f);
    if (s < 0.0f && fwd.x * w.x + fwd.z * w.z > 0.0f) {
        currentBlocker = -1;
        info.found = -1;
        info.clear = true;
        info.stationary = true;
        return nullptr;
    }
    if (withAngles)
        lateralOffset(fwd, w, info);
    info.found = B.handle;
    return &B;
}

// pathSpeedLimit's step for one body: the traffic on the line ahead (or
// behind, when rolling backwards) and a friend in the way.
struct TrafficScan {
    explicit TrafficScan(const GroundScene& scene)
        : own(scene.own), t(scene.own.forward * ground::sign(math::Vec3::dot(scene.own.forward, scene.own.velocity))),
          at(scene.own.position), ownHandle(scene.own.handle), seat(scene.changeVehicleSeat),
          state(scene.memory ? scene.memory->tankState : 0),
          confirmed(scene.memory && scene.memory->blockerConfirmed),
          blocker(scene.memory ? scene.memory->blocker : -1)
    {
    }

    [[gnu::always_inline]] void visit(const GroundBody& x)
    {
        // Traffic has Mobile information: most bodies fail that first, in
        // the caller's loop.
        if (x.hasMobile && x.hasPhysical && x.handle != ownHandle)
            examine(x);
    }

    [[gnu::always_inline]] void examine(const GroundBody& x)
    {
        if (x.isSoldier() && x.health <= 0.0f)
            return;
        if (seat != -1 && x.handle == seat)
            return;
        const math::Vec3 C = x.centre();
        const math::Vec3 r = C - at;
        const float S = own.length + x.length;
        // gap > 15 without the root: d^2 > (S + 15)^2 (S is not negative).
        const float d2 = r.lengthSquared();
        if (d2 > (S + 15.0f) * (S + 15.0f))
            return;
        const float d = std::sqrt(d2);
        const math::Vec3 u = d > 0.00001f ? r / d : r;
        const float gap = d - S;
        if (gap > 15.0f)
            return;
        const float along = math::Vec3::dot(u, t);
        if ((C - (at + t * (along * d))).lengthSquared() > S * S)
            return;
        if (x.isSoldier()) {
            if (along > 0.0f && x.team == own.team)
                friendBody = &x;
            return;
        }
        if (along < 0.75f && !(gap < 2.0f && along > 0.0f && x.speed > 2.0f))
            return;
        float limit = std::max(2.0f, math::Vec3::dot(x.velocity, t) - 1.0f);
        const bool moving = x.speed > 0.5f;
        const float m = moving ? math::Vec3::dot(x.velocity / x.speed, t) : 0.0f;
        const bool fast = (x.velocity - own.velocity).lengthSquared() > 100.0f;
        if (fast && state == 0) {
            limit = -20.0f;
            hard = true;
        }
        if (!fast && gap > kFollowGap)
            return;
        if (moving && m > -0.75f && m < 0.6f && !fast)
            return;
        if (confirmed && x.handle == blocker && !fast)
            return;
        if (x.team == own.team && gap < 5.0f)
            friendBody = &x;
        if (limit < best) {
            best = limit;
            bestHandle = x.handle;
        }
    }

    // The honk at the friend and the note of the limiting object.
    float finish(const GroundScene& scene, bool& hardTurn) const
    {
        hardTurn = hard;
        if (friendBody && own.hasControllingPlayer && scene.actions)
            scene.actions->honkAt(*friendBody);
        if (scene.memory)
            scene.memory->notedObstacle = bestHandle;
        return best;
    }

    const GroundBody& own;
    const math::Vec3 t;
    const math::Vec3 at;
    const int ownHandle;
    const int seat;
    const int state;
    const bool confirmed;
    const int blocker;
    float best = kNoSpeedLimit;
    int bestHandle = -1;
    const GroundBody* friendBody = nullptr;
    bool hard = false;
};

} // namespace

void nearbyObjectPass(const GroundScene& scene, const math::Vec3& origin, const math::Vec3& direction, float& front,
                      float& back, int excluded)
{
    const math::Vec3 o = origin;
    ObjectLine line{direction, excluded, scene.own.handle, front, back};
    for (std::size_t i = 0; i < scene.nearbyCount; ++i)
        line.visit(scene.nearby[i], scene.nearby[i].position - o);
    front = line.ahead;
    back = line.behind;
}

bool findBlocker(const GroundScene& scene, const BlockerQuery& query, int& currentBlocker, BlockerInfo& info,
                 bool withAngles)
{
    BlockerSearch search(scene, query, currentBlocker);
    const math::Vec3 at = scene.own.position;
    // Backing up looks for no new blocker.
    if (!(query.motionSign < 0.0f))
        for (std::size_t i = 0; i < scene.nearbyCount; ++i)
            search.visit(scene.nearby[i], scene.nearby[i].position - at);
    return settleBlocker(scene, query, search.found, currentBlocker, info, withAngles) != nullptr;
}

bool findBlocker(const GroundScene& scene, const math::Vec3& forward, const math::Vec3& wanted,
                 const math::Vec3& targetOffset, float targetDistance, float motionSign, int avoidSide, bool carMode,
                 int& currentBlocker, BlockerInfo& info, bool withAngles)
{
    const BlockerQuery query{forward, wanted, targetOffset, targetDistance, motionSign, avoidSide, carMode};
    return findBlocker(scene, query, currentBlocker, info, withAngles);
}

void blockerAngles(const math::Vec3& forward, const math::Vec3& wanted, BlockerInfo& info)
{
    evadeAngles(forward, info);
    lateralOffset(forward, wanted, info);
}

float pathSpeedLimit(const GroundScene& scene, float signedSpeed, bool& hardTurn)
{
    hardTurn = false;
    if (!(signedSpeed > 2.0f))
        return kNoSpeedLimit;
    TrafficScan traffic(scene);
    for (std::size_t i = 0; i < scene.nearbyCount; ++i)
        traffic.visit(scene.nearby[i]);
    return traffic.finish(scene, hardTurn);
}

FrameProbeResult probeFrame(const GroundScene& scene, const BlockerQuery& query, float signedSpeed, float front,
                            float back, int& currentBlocker, BlockerInfo& info)
{
    const math::Vec3 at = scene.own.position;
    ObjectLine line{query.forward, -1, scene.own.handle, front, back};
    BlockerSearch search(scene, query, currentBlocker);
    TrafficScan traffic(scene);
    const bool searching = !(query.motionSign < 0.0f);
    const bool watching = signedSpeed > 2.0f;
    // One read of each body serves the three probes; each keeps its own
    // findings, so the outcome is the three calls'.
    for (std::size_t i = 0; i < scene.nearbyCount; ++i) {
        const GroundBody& x = scene.nearby[i];
        const math::Vec3 r = x.position - at;
        line.visit(x, r);
        if (searching)
            search.visit(x, r);
        if (watching)
            traffic.visit(x);
    }
    FrameProbeResult result;
    result.front = line.ahead;
    result.back = line.behind;
    if (watching)
        result.speedLimit = traffic.finish(scene, result.hardTurn);
    result.blocker = settleBlocker(scene, query, search.found, currentBlocker, info, false);
    result.blockerFound = result.blocker != nullptr;
    return result;
}

} // namespace ai::SteeringProbes

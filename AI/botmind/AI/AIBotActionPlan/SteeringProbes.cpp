#include "AI/AIBotActionPlan/SteeringProbes.h"

#include <algorithm>
#include <cmath>

namespace ai::SteeringProbes {

using ground::clamp;
using ground::signedAngle;

namespace {

constexpr float kEnlarge = 0.8f;
constexpr float kOffLine = 0.7f;
constexpr float kFollowGap = 8.0f;

float flatLengthSquared(float x, float z)
{
    return x * x + z * z;
}

} // namespace

void nearbyObjectPass(const GroundScene& scene, const math::Vec3& origin, const math::Vec3& direction, float& front,
                      float& back, int excluded)
{
    for (std::size_t i = 0; i < scene.nearbyCount; ++i) {
        const GroundBody& x = scene.nearby[i];
        if ((excluded != -1 && x.handle == excluded) || x.handle == scene.own.handle || !x.hasPhysical ||
            x.isSoldier())
            continue;
        const float R = x.length;
        const math::Vec3 r = x.position - origin;
        const float a = math::Vec3::dot(r, direction);
        const float limit = a > 0.0f ? front : back;
        const float along = a > 0.0f ? a : -a;
        if (along > R + limit)
            continue;
        const float h = std::sqrt((direction * a - r).lengthSquared());
        if (h > R)
            continue;
        const float e = along - std::sqrt(R * R - h * h);
        if (e <= limit)
            (a > 0.0f ? front : back) = e;
    }
}

bool findBlocker(const GroundScene& scene, const math::Vec3& forward, const math::Vec3& wanted,
                 const math::Vec3& targetOffset, float targetDistance, float motionSign, int avoidSide, bool carMode,
                 int& currentBlocker, BlockerInfo& info)
{
    const GroundBody& own = scene.own;
    const float R0 = own.radius;
    const math::Vec3& P = own.position;
    const math::Vec3& fwd = forward;
    const math::Vec3& w = wanted;
    info.ahead = 0.0f;
    info.oldBlockerSeen = false;
    info.found = -1;
    float best = 99999.0f;
    const float ownAlong = math::Vec3::dot(own.forward, own.velocity);
    for (std::size_t i = 0; i < scene.nearbyCount; ++i) {
        const GroundBody& x = scene.nearby[i];
        if (currentBlocker != -1 && x.handle == currentBlocker)
            info.oldBlockerSeen = true;
        if (motionSign < 0.0f || x.handle == own.handle || !x.hasPhysical || x.isSoldier())
            continue;
        const float S = x.radius + R0;
        const math::Vec3 r = x.position - P;
        const float d2 = r.lengthSquared();
        const float reach = std::max(5.0f, R0) + ownAlong + S;
        if (reach * reach < d2)
            continue;
        if (targetDistance * targetDistance < d2 &&
            flatLengthSquared(r.x - targetOffset.x, r.z - targetOffset.z) > S * S)
            continue;
        const float along = r.x * fwd.x + r.z * fwd.z;
        if (along < 0.0f)
            continue;
        const float lat2 = flatLengthSquared(r.x - along * fwd.x, r.z - along * fwd.z);
        if (lat2 > S * S)
            continue;
        const float flat = std::sqrt(flatLengthSquared(r.x, r.z));
        // A coincident object counts as straight ahead.
        const float cosine = flat > 1e-6f ? along / flat : 1.0f;
        if (cosine < 0.5f && x.handle != currentBlocker && currentBlocker != -1)
            continue;
        if (lat2 < best) {
            best = lat2;
            info.found = x.handle;
        }
    }
    const GroundBody* blocker = scene.find(info.found);
    if (!blocker) {
        if (!info.oldBlockerSeen || !(blocker = scene.find(currentBlocker)))
            return false;
    }
    const GroundBody& B = *blocker;
    const float Rb = kEnlarge * B.radius + R0;
    const math::Vec3& Q = B.position;
    const float dist = std::sqrt(flatLengthSquared(Q.x - P.x, Q.z - P.z));
    if (!(dist >= 0.00001f))
        return false;
    const math::Vec3 u((Q.x - P.x) / dist, 0.0f, (Q.z - P.z) / dist);
    info.ahead = u.x * fwd.x + u.z * fwd.z;
    info.passable = dist < B.radius + R0;

    const float k = carMode ? 0.25f : 0.5f;
    const float vx = Q.x - (P.x + k * own.velocity.x);
    const float vz = Q.z - (P.z + k * own.velocity.z);
    const float L = std::sqrt(flatLengthSquared(vx, vz));
    // Seen from a predicted position on the blocker's centre, the direction
    // to it is the present one.
    const float nx = L > 1e-6f ? vx / L : u.x;
    const float nz = L > 1e-6f ? vz / L : u.z;
    if (L < Rb || !(L > 1e-6f)) {
        const float px = avoidSide == 2 ? nz : -nz;
        const float pz = avoidSide == 2 ? -nx : nx;
        info.evadeAngle = signedAngle(fwd.x, fwd.z, px, pz);
        info.bearing = kInsideBlocker;
    } else {
        const float half = std::asin(clamp(Rb / L, -1.0f, 1.0f));
        info.bearing = signedAngle(fwd.x, fwd.z, nx, nz);
        info.evadeAngle = avoidSide == 2 ? info.bearing + half : info.bearing - half;
    }
    const float sx = P.x + dist * info.ahead * fwd.x - Q.x;
    const float sz = P.z + dist * info.ahead * fwd.z - Q.z;
    info.stationary = flatLengthSquared(sx, sz) > kOffLine * Rb * Rb;
    const float s = u.x * w.x + u.z * w.z;
    const float cx = P.x + dist * s * w.x - Q.x;
    const float cz = P.z + dist * s * w.z - Q.z;
    info.clear = flatLengthSquared(cx, cz) > Rb * Rb || (s < -0.1f && motionSign > 0.0f);
    if (s < 0.0f && fwd.x * w.x + fwd.z * w.z > 0.0f) {
        currentBlocker = -1;
        info.found = -1;
        info.clear = true;
        info.stationary = true;
        return false;
    }
    info.lateralOffset = std::fabs(fwd.x * w.x + fwd.z * w.z) > 0.85f ? signedAngle(w.x, w.z, u.x, u.z)
                                                                      : signedAngle(fwd.x, fwd.z, u.x, u.z);
    info.found = B.handle;
    return true;
}

float pathSpeedLimit(const GroundScene& scene, float signedSpeed, bool& hardTurn)
{
    hardTurn = false;
    if (!(signedSpeed > 2.0f))
        return kNoSpeedLimit;
    const GroundBody& own = scene.own;
    const float along0 = math::Vec3::dot(own.forward, own.velocity);
    const math::Vec3 t = own.forward * ground::sign(along0);
    float best = kNoSpeedLimit;
    int bestHandle = -1;
    const GroundBody* friendBody = nullptr;
    const int state = scene.memory ? scene.memory->tankState : 0;
    const bool confirmed = scene.memory && scene.memory->blockerConfirmed;
    const int blocker = scene.memory ? scene.memory->blocker : -1;
    for (std::size_t i = 0; i < scene.nearbyCount; ++i) {
        const GroundBody& x = scene.nearby[i];
        if (!x.hasPhysical || x.handle == own.handle)
            continue;
        if ((x.isSoldier() && x.health <= 0.0f) || !x.hasMobile)
            continue;
        if (scene.changeVehicleSeat != -1 && x.handle == scene.changeVehicleSeat)
            continue;
        const math::Vec3 C = x.centre();
        const math::Vec3 r = C - own.position;
        const float S = own.length + x.length;
        // gap > 15 without the root: d^2 > (S + 15)^2 (S is not negative).
        const float d2 = r.lengthSquared();
        if (d2 > (S + 15.0f) * (S + 15.0f))
            continue;
        const float d = std::sqrt(d2);
        const math::Vec3 u = d > 0.00001f ? r / d : r;
        const float gap = d - S;
        if (gap > 15.0f)
            continue;
        const float along = math::Vec3::dot(u, t);
        if ((C - (own.position + t * (along * d))).lengthSquared() > S * S)
            continue;
        if (x.isSoldier()) {
            if (along > 0.0f && x.team == own.team)
                friendBody = &x;
            continue;
        }
        if (along < 0.75f && !(gap < 2.0f && along > 0.0f && x.speed > 2.0f))
            continue;
        float limit = std::max(2.0f, math::Vec3::dot(x.velocity, t) - 1.0f);
        const bool moving = x.speed > 0.5f;
        const float m = moving ? math::Vec3::dot(x.velocity / x.speed, t) : 0.0f;
        const bool fast = (x.velocity - own.velocity).lengthSquared() > 100.0f;
        if (fast && state == 0) {
            limit = -20.0f;
            hardTurn = true;
        }
        if (!fast && gap > kFollowGap)
            continue;
        if (moving && m > -0.75f && m < 0.6f && !fast)
            continue;
        if (confirmed && x.handle == blocker && !fast)
            continue;
        if (x.team == own.team && gap < 5.0f)
            friendBody = &x;
        if (limit < best) {
            best = limit;
            bestHandle = x.handle;
        }
    }
    if (friendBody && own.hasControllingPlayer && scene.actions)
        scene.actions->honkAt(*friendBody);
    if (scene.memory)
        scene.memory->notedObstacle = bestHandle;
    return best;
}

} // namespace ai::SteeringProbes

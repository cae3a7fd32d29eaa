/*
 * Advances one climber along a ladder and decides whether it moves, stays or steps off.
 * ladderTakeInput turns raw input into the climber's state; ladderClimbStep then tries a requested
 * exit, computes a candidate move, checks it against the ladder's limits and casts rays around it.
 * Limits and rays look at the candidate, but an exit is placed from the transform before the move.
 * Sliding, impulse and direction live in the climber between steps, so both functions must be
 * given the same one.
 */
#include "Game/Objects/Game/LadderClimb.h"

#include "Game/Objects/Game/Ladder.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Rays of the climb pass through soldiers.
class LadderRayFilter final : public world::ObjectFilter {
public:
    // False lets the ray go on, which also covers a null object.
    bool test(world::IObject* object) override { return object && !world::isSoldier(object); }
};

bool ladderRayHits(const math::Vec3& start, const math::Vec3& delta)
{
    world::IObjectManager* objects = world::g_objectManager;
    if (!objects)
        return false;
    LadderRayFilter filter;
    world::IObject* hitObject = nullptr;
    math::Vec3 hit;
    math::Vec3 normal;
    return objects->rayCast(&hitObject, &hit, &normal, nullptr, start, delta, &filter, true, 2, true, 0, false);
}

math::Vec3 ladderAdd(const math::Vec3& a, const math::Vec3& b)
{
    return math::Vec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

math::Vec3 ladderScale(const math::Vec3& a, float s)
{
    return math::Vec3(a.x * s, a.y * s, a.z * s);
}

bool ladderWithinGetOff(Ladder& ladder, float y)
{
    const float getOff = ladderVar("ladder-soldier-start-getoff");
    // With the top at 15 and the default of 1.8, this holds above 13.2, including heights over the
    // top. A value of 0 or less switches it off.
    return getOff > 0.0f && ladder.getTop() - y < getOff;
}

bool ladderTryExit(LadderClimber& climber, Ladder& ladder, const math::Mat4& current, int exitType,
                   const LadderPlacementTest& canPlace)
{
    // Stored before the test, so it names the exit last tried even when there is no room.
    climber.exitType = exitType;
    // The climber leaves upright (the container's exit rotation is none).
    math::Mat4 at;
    at.setTranslation(Ladder::getExitPosition(&ladder, current.getTranslation(), exitType));
    return !canPlace || canPlace(at);
}

} // namespace

void ladderTakeInput(LadderClimber& climber, Ladder& ladder, float height, float action, bool sprint,
                     float throttle)
{
    climber.exitRequest = std::isfinite(action) ? action : 0.0f;
    // movingDown still comes from the previous ladderClimbMove, so a slide can start only after a
    // downward step. Once set, sliding replaces the throttle on later calls too.
    if (sprint && !ladderWithinGetOff(ladder, height) && climber.movingDown)
        climber.sliding = true;
    climber.climbInput = std::isfinite(throttle) ? std::clamp(throttle, -1.0f, 1.0f) : 0.0f;
    if (climber.sliding)
        climber.climbInput = ladderVar("ladder-skid-speed-mod");
}

void ladderAddImpulse(LadderClimber& climber, float value)
{
    // A NaN would pass through the clamp and stay in the running sum.
    if (std::isfinite(value))
        climber.impulse = std::clamp(climber.impulse + value, -30.0f, 30.0f);
}

math::Mat4 ladderClimbMove(LadderClimber& climber, Ladder& ladder, const math::Mat4& current, float lookDownDegrees,
                           float dt)
{
    // 4.
    float sign = lookDownDegrees >= ladderVar("ladder-down-angle-limit") ? -1.0f : 1.0f;
    if (climber.sliding)
        sign = -1.0f;
    // Throttle 1 climbs while looking level but descends when looking down 35 degrees or more, and
    // throttle -1 does the reverse. The impulse has no part in these flags.
    climber.movingUp = sign * climber.climbInput > 0.0f;
    climber.movingDown = sign * climber.climbInput < 0.0f;
    // 5.
    const math::Vec3 position = current.getTranslation();
    const float m = ladderWithinGetOff(ladder, position.y) ? ladderVar("ladder-getoff-speed-mod") : 1.0f;
    // 6.
    math::Mat4 t = current;
    const math::Vec3 up = current.getRow(1);
    // At throttle 1 a step of 1/30 second moves 0.045, since dt times 30 is 1. Near the top the
    // factor 1.15 makes it 0.05175, and a slide with input 4 moves 0.18 downwards.
    math::Vec3 moved = ladderAdd(
        position, ladderScale(up, climber.climbInput * sign * ladderVar("ladder-climb-speed-mod") * dt * 30.0f * m));
    // 7.
    if (climber.impulse != 0.0f) {
        // This part goes by steps, not by dt. An impulse of 30 adds 0.015 in the first step, then
        // shrinks by 5 each time and is used up after six steps and 0.0525 in all.
        moved = ladderAdd(moved, ladderScale(up, 0.0005f * climber.impulse));
        climber.impulse += climber.impulse > 0.0f ? -5.0f : 5.0f;
        if (std::fabs(climber.impulse) < 1.0f)
            climber.impulse = 0.0f;
    }
    t.setTranslation(moved);
    return t;
}

// The first hit decides. The rays below and behind come before those above, so code 1 wins when
// both would apply.
int ladderExitRayTest(Ladder& ladder, const math::Mat4& transform, const LadderClimber* climber,
                      const LadderPlacementTest& canPlace)
{
    const bool allRays = ladderVar("ladder-ray-debug") >= 1.0f;
    const float down = climber && climber->sliding ? ladderVar("ladder-down-ray-mag-skid")
                                                   : ladderVar("ladder-down-ray-mag");
    const float upLift = ladderVar("ladder-up-ray-mag-skid");
    const math::Vec3 p = transform.getTranslation();
    math::Vec3 z = transform.getRow(2);
    const float zLength = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    z = zLength > 0.0f ? ladderScale(z, 1.0f / zLength) : math::Vec3(0.0f, 0.0f, 1.0f);
    // Points back from the climber by 0.75 by default, so pq below is the spot behind it where a
    // side exit leads.
    const math::Vec3 q = ladderScale(z, -ladderVar("ladder-exit-offset"));
    const math::Vec3 pq = ladderAdd(p, q);
    // 1.
    if (!climber || climber->movingDown || climber->sliding || allRays)
        if (ladderRayHits(pq, math::Vec3(0.0f, -down, 0.0f)) || ladderRayHits(p, q))
            return 1;
    // 2.
    if (!climber || climber->movingUp || allRays) {
        // A climber on the ladder gets a short ray of 0.2 starting 1.7 up, while a soldier about
        // to attach has the whole 1.9 checked from its position upwards.
        const bool above =
            climber ? ladderRayHits(ladderAdd(pq, math::Vec3(0.0f, upLift, 0.0f)), math::Vec3(0.0f, 0.2f, 0.0f))
                    : ladderRayHits(pq, math::Vec3(0.0f, upLift + 0.2f, 0.0f));
        if (above || ladderRayHits(ladderAdd(p, math::Vec3(0.0f, upLift, 0.0f)), q))
            return 2;
        const float getOff = ladderVar("ladder-soldier-start-getoff");
        const float below = ladder.getTop() - p.y;
        if (getOff > 0.0f && below < getOff) {
            // Room at the top exit ends the test as free, so the ray over the top counts only when
            // placement fails or cannot be asked.
            if (climber && canPlace) {
                // Tested with this ladder's own rotation.
                math::Mat4 at = ladder.getAbsoluteTransformation();
                at.setTranslation(Ladder::getExitPosition(&ladder, p, LETop));
                if (canPlace(at))
                    return 0;
            }
            // The ray starts higher the closer the climber is to the top. With the top at 15 and
            // the climber at 14.1, below is 0.9 and u is 1 - 0.9 / 1.8 = 0.5, so it starts at
            // 15.5.
            const float u = std::max(ladderVar("ladder-getoff-ray-min"), 1.0f - below / getOff);
            const math::Vec3 l = ladder.getAbsolutePosition();
            const math::Vec3 start(l.x, ladder.getTop() + u, l.z);
            // The ladder's own z axis.
            math::Vec3 d = ladder.getAbsoluteTransformation().getRow(2);
            const float dLength = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = dLength > 0.0f ? ladderScale(d, 1.0f / dLength) : math::Vec3(0.0f, 0.0f, 1.0f);
            // With u at 0.5 and the climber facing along the ladder's axis, the ray is 0.375 +
            // 0.75 = 1.125 long.
            const math::Vec3 along = ladderAdd(ladderScale(d, u * ladderVar("ladder-top-exit-offset")),
                                               ladderScale(q, -1.0f));
            if (ladderRayHits(start, along))
                return 2;
        }
    }
    return 0;
}

LadderStepResult ladderClimbStep(LadderClimber& climber, Ladder& ladder, const math::Mat4& current,
                                 float lookDownDegrees, float dt, const LadderPlacementTest& canPlace,
                                 math::Mat4& out)
{
    // 3.
    if (climber.exitRequest != 0.0f && ladderTryExit(climber, ladder, current, LESide, canPlace))
        return LSRExited;
    // 4. to 7.
    const math::Mat4 next = ladderClimbMove(climber, ladder, current, lookDownDegrees, dt);
    // 8.
    const LadderLimit limit = ladder.checkLimits(next, climber.movingUp, climber.movingDown || climber.sliding);
    bool exited = false;
    if (limit != LLFree) {
        // Without room at the exit the climber keeps its old transform, though ladderClimbMove has
        // already changed its flags and impulse.
        if (!ladderTryExit(climber, ladder, current, limit, canPlace))
            return LSRStayed;
        exited = true;
    }
    // 9.
    const int rays = ladderExitRayTest(ladder, next, &climber, canPlace);
    if (rays == 0) {
        // The only place where out is written; with any other result the caller's matrix keeps its
        // value.
        out = next;
        return exited ? LSRExited : LSRMoved;
    }
    // Code 2 offers no exit, so the climber is held in place unless a limit exit already
    // succeeded.
    if (rays == 1 && ladderTryExit(climber, ladder, current, LESide, canPlace))
        return LSRExited;
    return exited ? LSRExited : LSRStayed;
}

} // namespace game

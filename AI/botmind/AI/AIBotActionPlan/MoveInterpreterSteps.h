#pragma once
// The steps the path-following movement interpreters share before a
// vehicle's own steering takes over: the opening (the statement of the
// interpreter's form, the bot's own object with its Mobile part, the target
// object of an object form, the vehicle engaged, the end test), the
// steering point of the path and the direct steer towards it. Each step
// either hands on to the next or settles ok and finished itself, resetting
// the controls the way the interpreter gives it.

#include "Core/Math/Vector.h"

namespace ai {

class BAPAMoveStatement;
class BAPStatement;
class Bot;
class MobileInformation;
class ObjectInformation;

namespace move_steps {

// What the opening found for the steps after it.
struct Opening {
    BAPAMoveStatement* move = nullptr;
    int ownHandle = -1;
    ObjectInformation* own = nullptr;
    MobileInformation* mobile = nullptr;
    // The target's handle in the object form, -1 in the point form.
    int target = -1;
};

// The opening: a statement of another form than the type, a bot without
// its own object or Mobile part, or (object form) a target that is gone
// fails (ok false, finished); then the vehicle is engaged and, with the
// bot's end conditions on, a met end finishes the statement (ok). True
// when the interpreter goes on to steer.
bool open(BAPStatement& statement, int type, bool toObject, Bot& bot, bool& ok, bool& finished, Opening& out);

// The steering point of the path (size: the target's radius kept clear).
// A failed computation resets the controls and ends the statement (ok
// false); a stop or the path's end resets them (ok: the reset's answer).
// True when the bot steers on towards the point.
template <typename Reset>
bool steeringPoint(BAPAMoveStatement& move, float size, math::Vec2& point, bool& ok, bool& finished, Reset&& reset);

// The direct steer towards the point: when it takes over (it ends the
// statement), the controls are reset (ok: the reset's answer) and the
// statement finishes. True when the bot steers on along direction.
template <typename Reset>
bool steerDirect(BAPAMoveStatement& move, Bot& bot, const math::Vec2& point, int target, bool toObject,
                 math::Vec2& direction, bool& ok, bool& finished, Reset&& reset);

} // namespace move_steps

} // namespace ai

#include "AI/AIBotActionPlan/BAPAMoveStatement.h"

namespace ai::move_steps {

template <typename Reset>
bool steeringPoint(BAPAMoveStatement& move, float size, math::Vec2& point, bool& ok, bool& finished, Reset&& reset)
{
    finished = false;
    bool stop = false;
    ok = move.computeSteering(point, finished, stop, size);
    if (!ok) {
        reset();
        finished = true;
        return false;
    }
    if (stop || finished) {
        ok = reset();
        return false;
    }
    return true;
}

template <typename Reset>
bool steerDirect(BAPAMoveStatement& move, Bot& bot, const math::Vec2& point, int target, bool toObject,
                 math::Vec2& direction, bool& ok, bool& finished, Reset&& reset)
{
    if (!move.steerDirect(bot, point, direction, target, toObject && move.isDetouring()))
        return true;
    ok = reset();
    finished = true;
    return false;
}

} // namespace ai::move_steps

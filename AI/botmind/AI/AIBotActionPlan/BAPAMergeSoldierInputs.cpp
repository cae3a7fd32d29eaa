#include "AI/AIBotActionPlan/BAPAMergeSoldierInputs.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/MouseTurretControl.h"
#include "AI/AIBotActionPlan/MouseTurretInterpreters.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

using namespace game;

constexpr float kDegreesToRadians = 0.017453292f;

float stickShare(float share)
{
    const float root = std::sqrt(std::fabs(share));
    return std::clamp(share < 0.0f ? -root : root, -1.0f, 1.0f);
}

math::Vec3 flatUnit(const math::Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? math::Vec3(v.x / length, 0.0f, v.z / length) : math::Vec3();
}

} // namespace

BAPAMergeSoldierInputs::BAPAMergeSoldierInputs(int tag) : BAPStatement(tag) {}

int BAPAMergeSoldierInputs::getType() const
{
    return BAPSTMergeSoldierInputs;
}

bool BAPAMergeSoldierInputs::execute(Bot& bot, bool& ok, bool& finished)
{
    ok = true;
    finished = true;
    const PlayerInputRecord* input = bot.getPlayerInput();
    const bool sprinting = input && isInputMarked(*input, PISprint) && input->values[PISprint] != 0.0f;
    const ObjectInformation* own = plan::ownObject(bot);
    const int pose = own ? own->getSoldierPose() : 0;
    if (!sprinting && pose != 4)
        walk(bot);
    else
        run(bot, sprinting);
    return ok;
}

void BAPAMergeSoldierInputs::walk(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    LookController* look = bot.getLookController();
    if (!own || !look)
        return;
    PlayerInputRecord* input = bot.getPlayerInput();
    const math::Mat4 transform = own->getTransform();
    const math::Vec3 right = flatUnit(transform.getRow(0));
    const math::Vec3 forward = flatUnit(transform.getRow(2));
    const math::Vec2& move = look->getMoveDirection();
    const float m =
        input && isInputMarked(*input, PIThrottle) ? std::fabs(input->values[PIThrottle]) : 0.0f;
    const float f = forward.x * move.x + forward.z * move.y;
    const float r = right.x * move.x + right.z * move.y;
    setInputValue(input, PIThrottle, stickShare(f) * m);
    setInputValue(input, PIYaw, stickShare(r) * m);
    setInputValue(input, PISprint, 0.0f);
}

void BAPAMergeSoldierInputs::run(Bot& bot, bool sprinting)
{
    const ObjectInformation* own = plan::ownObject(bot);
    LookController* look = bot.getLookController();
    if (!own || !look)
        return;
    PlayerInputRecord* input = bot.getPlayerInput();
    const ControlInformation* controls = own->getControlInfo();
    // The view is the player's camera, which the look inputs turn (as the
    // look statements measure it). The soldier's body and the weapon it
    // holds lag it: standing, the look turns the head up to 40 degrees
    // before the body follows, 4 degrees a step, so a turn measured on the
    // weapon swings past the way and back while the soldier stands.
    IAIPlayer* player = bot.getPlayer();
    const math::Vec3 view = player ? player->getCameraTransform().getRow(2) : own->getForwardAxis();
    const math::Vec2& move = look->getMoveDirection();

    // The pitch and yaw errors between the view and the movement direction
    // (level), and the look turned towards it as a player turns with the
    // mouse; the errors are kept for the next step's rate term.
    const math::Vec3 direction = flatUnit(math::Vec3(move.x, 0.0f, move.y));
    float difference = 0.0f;
    if (direction.x != 0.0f || direction.z != 0.0f) {
        const float pitchError = aim_errors::pitchError(view, direction);
        const float yawError = aim_errors::yawError(view, direction);
        if (std::isfinite(pitchError) && std::isfinite(yawError)) {
            if (controls)
                MouseTurretControl::steerLook(bot, pitchError, m_lookPitch, yawError, m_lookYaw, *controls, input,
                                              0.0f, 0.0f, 0.0f);
            m_lookPitch = pitchError;
            m_lookYaw = yawError;
            difference = std::fabs(yawError);
        }
    }

    float d2 = 0.0f;
    bool follow = false;
    if (sprinting) {
        const math::Vec3 position = own->getPosition();
        math::Vec3 target = look->getLookTargetPoint();
        if (const ObjectInformation* object = plan::object(look->getLookTargetHandle())) {
            target = object->getPosition();
            const UnitInformation* unit = object->getUnit();
            // A unit a player (not a bot) controls.
            follow = unit && unit->hasControllingPlayer() && object->getPlayer() &&
                     !object->getPlayer()->isAI();
        }
        d2 = (target.x - position.x) * (target.x - position.x) + (target.z - position.z) * (target.z - position.z);
        follow = follow && d2 < 9.0f;
    }
    const float threshold = follow ? 1.0f : 16.0f;
    if (d2 >= threshold || follow || difference <= 5.0f * kDegreesToRadians) {
        if ((difference < 40.0f * kDegreesToRadians || follow) && d2 > threshold) {
            if (sprinting)
                setInputValue(input, PISprint, 1.0f);
            setInputValue(input, PIThrottle, 1.0f);
        } else {
            setInputValue(input, PIThrottle, 1.0f);
            setInputValue(input, PISprint, 0.0f);
        }
    } else {
        setInputValue(input, PIThrottle, 0.0f);
        setInputValue(input, PISprint, 0.0f);
    }
}

} // namespace ai

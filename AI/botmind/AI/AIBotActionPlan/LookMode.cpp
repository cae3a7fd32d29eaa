/*
 * Builds the look statement for each kind of control: none, soldier, free look by mouse, and
 * turret. Each build first asks keepOrDrop() whether the controller's present statement came from
 * this mode; if so that one is returned unchanged, and if not it is deleted and a new one made.
 * The tag given to every statement here is what this test relies on, so a new statement must carry
 * it. The caller, LookController, takes the result over and becomes its owner.
 */
#include "AI/AIBotActionPlan/LookMode.h"

#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPAMergeSoldierInputs.h"
#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

namespace {

// The one is widened to 64 bits before the shift, so the mask also holds for input numbers above
// 31.
constexpr std::uint64_t kMouseLookMask = std::uint64_t{1} << game::PIMouseLook;

ControlInformation* controlsOf(Bot& bot)
{
    ObjectInformation* own = plan::ownObject(bot);
    return own ? own->getControlInfo() : nullptr;
}

BAPStatement* owned(BAPStatement* statement, LookMode* mode)
{
    // Returns its argument so that a builder can set the owner in its return expression. The mode
    // is only the first owner; the controller replaces it on adoption.
    statement->setOwner(mode);
    return statement;
}

} // namespace

bool LookMode::keepOrDrop(LookController& controller) const
{
    // A match keeps the old statement with its old target, and the new target is ignored. To look
    // elsewhere within the same mode, the controller has to drop its statement before it asks.
    BAPStatement* statement = controller.getStatement();
    if (statement && statement->getTag() == m_tag)
        return true;
    // Also empties the list of statements kept for the modes, so nothing of another mode is left
    // behind.
    controller.deleteStatementAndList();
    return false;
}

// ---- Null: release the look inputs.

BAPStatement* NullLookMode::build(LookController& controller)
{
    if (keepOrDrop(controller))
        return controller.getStatement();
    return owned(new BAPAResetControls(false, true, false, getTag()), this);
}

BAPStatement* NullLookMode::lookAtObject(LookController& controller, Bot&, int)
{
    // The target plays no part: both entry points give the same statement.
    return build(controller);
}

BAPStatement* NullLookMode::lookAtPosition(LookController& controller, Bot&, const math::Vec3&)
{
    return build(controller);
}

// ---- Soldier: look with tolerance 0 and merge the movement into the sticks.

bool SoldierLookMode::prepare(LookController& controller, Bot& bot, ControlInformation*& controls)
{
    // False has two meanings, and getStatement() is the right answer to both: the kept statement,
    // or null when it was deleted and the bot has no controls.
    controls = nullptr;
    if (keepOrDrop(controller))
        return false;
    controls = controlsOf(bot);
    return controls != nullptr;
}

BAPStatement* SoldierLookMode::wrap(BAPStatement* look, int)
{
    // The outer statement needs the tag as well, because it is the one keepOrDrop() sees.
    auto* parallel = new BAPParallel(getTag(), -1, false);
    parallel->addStatement(look);
    parallel->addStatement(new BAPAMergeSoldierInputs(getTag()));
    return owned(parallel, this);
}

BAPStatement* SoldierLookMode::lookAtObject(LookController& controller, Bot& bot, int targetHandle)
{
    ControlInformation* controls = nullptr;
    if (!prepare(controller, bot, controls))
        return controller.getStatement();
    return wrap(new BAPALookAt(targetHandle, 0.0f, new BAPConditionFalse(), controls->getLookControls(), getTag(),
                               nullptr, 0.0f),
                targetHandle);
}

BAPStatement* SoldierLookMode::lookAtPosition(LookController& controller, Bot& bot, const math::Vec3& position)
{
    ControlInformation* controls = nullptr;
    if (!prepare(controller, bot, controls))
        return controller.getStatement();
    // The -1 stands for no target object.
    return wrap(new BAPALookAtPosition(position, 0.0f, new BAPConditionFalse(), controls->getLookControls(), getTag()),
                -1);
}

// ---- MouseFreeLook: hold the free-look button while looking.

BAPStatement* MouseFreeLookMode::build(BAPStatement* look)
{
    // Looking and holding the button form one statement, so dropping it ends both together.
    auto* parallel = new BAPParallel(getTag(), -1, false);
    // The mask covers the free-look button alone, and each condition is a separate object.
    parallel->addStatement(new BAPATriggerContinously(game::PIMouseLook, new BAPConditionTrue(), new BAPConditionFalse(),
                                                      new BAPConditionFalse(), kMouseLookMask, getTag(), 0.0));
    parallel->addStatement(look);
    return owned(parallel, this);
}

BAPStatement* MouseFreeLookMode::lookAtObject(LookController& controller, Bot& bot, int targetHandle)
{
    // Comes before the controls are fetched, so a running statement is kept even if the controls
    // do not resolve at the moment.
    if (keepOrDrop(controller))
        return controller.getStatement();
    ControlInformation* controls = controlsOf(bot);
    // The former statement is already deleted here, so null leaves the controller with none, and
    // it can ask again at a later update.
    if (!controls)
        return nullptr;
    return build(new BAPALookAt(targetHandle, kTurretTolerance, new BAPConditionFalse(), controls->getLookControls(),
                                getTag(), nullptr, 0.0f));
}

BAPStatement* MouseFreeLookMode::lookAtPosition(LookController& controller, Bot& bot, const math::Vec3& position)
{
    if (keepOrDrop(controller))
        return controller.getStatement();
    ControlInformation* controls = controlsOf(bot);
    if (!controls)
        return nullptr;
    // The same build as for an object, with a fixed position in place of the handle.
    return build(new BAPALookAtPosition(position, kTurretTolerance, new BAPConditionFalse(),
                                        controls->getLookControls(), getTag()));
}

// ---- Turret: only look.

BAPStatement* TurretLookMode::lookAtObject(LookController& controller, Bot& bot, int targetHandle)
{
    if (keepOrDrop(controller))
        return controller.getStatement();
    ControlInformation* controls = controlsOf(bot);
    if (!controls)
        return nullptr;
    // With nothing to run beside it, the look statement is returned bare and carries tag and owner
    // itself.
    return owned(new BAPALookAt(targetHandle, kTurretTolerance, new BAPConditionFalse(), controls->getLookControls(),
                                getTag(), nullptr, 0.0f),
                 this);
}

BAPStatement* TurretLookMode::lookAtPosition(LookController& controller, Bot& bot, const math::Vec3& position)
{
    // As with the object, a kept statement goes on towards its former position.
    if (keepOrDrop(controller))
        return controller.getStatement();
    ControlInformation* controls = controlsOf(bot);
    if (!controls)
        return nullptr;
    return owned(new BAPALookAtPosition(position, kTurretTolerance, new BAPConditionFalse(),
                                        controls->getLookControls(), getTag()),
                 this);
}

} // namespace ai

/*
 * Applies single changes to a bot, mostly by passing stored constructor values to the bot or one
 * of its helpers and then reporting success and completion through done. A missing helper skips
 * the effect but not the completion, so a plan is not held up by it. The radio message and the
 * flare statement also keep state between steps: the first to avoid repeats, the second to time
 * its answer to a missile lock.
 */
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"

#include <algorithm>

namespace ai {

namespace {

// Sets the two outputs that the plan reads; the return value of execute is separate, and two
// statements here return false although ok is true.
void done(bool& ok, bool& finished)
{
    ok = true;
    finished = true;
}

} // namespace

BAPAOverrideSensingAgent::BAPAOverrideSensingAgent() : BAPStatement(0) {}

bool BAPAOverrideSensingAgent::execute(Bot& bot, bool& ok, bool& finished)
{
    if (LookController* look = bot.getLookController())
        look->setOverride(true);
    done(ok, finished);
    return false;
}

int BAPAOverrideSensingAgent::getType() const
{
    return BAPSTOverrideSensingAgent;
}

BAPAUpdateVehicle::BAPAUpdateVehicle(int tag) : BAPStatement(tag) {}

bool BAPAUpdateVehicle::execute(Bot& bot, bool& ok, bool& finished)
{
    bot.requestVehicleUpdate();
    done(ok, finished);
    return ok;
}

int BAPAUpdateVehicle::getType() const
{
    return BAPSTUpdateVehicle;
}

BAPAICChangeVehicle::BAPAICChangeVehicle(int vehicle) : BAPStatement(0), m_vehicle(vehicle) {}

bool BAPAICChangeVehicle::execute(Bot& bot, bool& ok, bool& finished)
{
    bot.setChangeVehicle(m_vehicle);
    // The game seats a bot pressing its use key in the object it reports.
    bot.setReportedTarget(m_vehicle);
    done(ok, finished);
    return ok;
}

int BAPAICChangeVehicle::getType() const
{
    return BAPSTICChangeVehicle;
}

BAPAICTurnLock::BAPAICTurnLock(bool lock) : BAPStatement(0), m_lock(lock) {}

bool BAPAICTurnLock::execute(Bot& bot, bool& ok, bool& finished)
{
    bot.setTurnLock(m_lock);
    done(ok, finished);
    return ok;
}

int BAPAICTurnLock::getType() const
{
    return BAPSTICTurnLock;
}

BAPASetSensingAgentFocus::BAPASetSensingAgentFocus(float weight, const math::Vec3& position, int tag, bool refresh)
    : BAPStatement(tag), m_weight(weight), m_position(position), m_refresh(refresh)
{
}

bool BAPASetSensingAgentFocus::execute(Bot& bot, bool& ok, bool& finished)
{
    if (LookController* look = bot.getLookController())
        look->setFocus(m_weight, m_position, m_refresh);
    done(ok, finished);
    return ok;
}

int BAPASetSensingAgentFocus::getType() const
{
    return BAPSTSetSensingAgentFocus;
}

BAPASendRadioMessage::BAPASendRadioMessage(int kind, int value1, int value2, float value3, int tag, int value4,
                                           bool onceOnly)
    : BAPStatement(tag), m_kind(kind), m_value1(value1), m_value2(value2), m_value3(value3), m_value4(value4),
      m_onceOnly(onceOnly)
{
}

bool BAPASendRadioMessage::execute(Bot& bot, bool& ok, bool& finished)
{
    // With onceOnly the first step marks the message as sent and later steps only report
    // completion; without it each step sends again.
    if (!(m_onceOnly && m_sent)) {
        m_sent = true;
        if (BotMessaging* messaging = bot.getMessaging())
            messaging->send(m_kind, m_value1, m_value2, m_value3, m_value4);
    }
    done(ok, finished);
    return ok;
}

int BAPASendRadioMessage::getType() const
{
    return BAPSTSendRadioMessage;
}

// The caller supplies the input mask; the bot argument is not used.
BAPAUseFlareOnMissileLock::BAPAUseFlareOnMissileLock(Bot&, std::uint64_t mask, int tag) : BAPStatement(tag)
{
    setInputMask(mask);
}

bool BAPAUseFlareOnMissileLock::execute(Bot& bot, bool& ok, bool& finished)
{
    // Set first, so that the early return for a bot without a Unit also reports a finished,
    // successful step.
    done(ok, finished);
    ObjectInformation* own = plan::ownObject(bot);
    UnitInformation* unit = own ? own->getUnit() : nullptr;
    if (!unit)
        return ok;
    const int locks = unit->getLockCount();
    const double now = plan::now();
    // Arms on the first step that sees a lock. The max keeps a time that was pushed into the
    // future: if a ground vehicle declined at 100, the time stands at 115, and a lock seen at 105
    // arms but is not acted on before 115.
    if (!m_armed && locks > 0) {
        m_armed = true;
        m_lockSeenTime = std::max(now, m_lockSeenTime);
    }
    const std::uint32_t types = own->getTypes();
    // An aircraft that sees a lock at 50 acts from 51 on; others can act in the step that arms.
    const double delay = (types & informationTypeBit(ITAir)) ? 1.0 : 0.0;
    if (m_armed && now - m_lockSeenTime >= delay) {
        const bool ground = (types & informationTypeBit(ITGround)) != 0;
        AIRandomGenerator* random = aiRandom();
        // The draw is made only for ground vehicles, and a value above 0.8 comes up about once in
        // five. Without a random generator a ground vehicle takes the declining branch.
        if (!ground || (random && random->nextFloat() > 0.8f)) {
            setInputValue(bot.getPlayerInput(), game::PIFlareFire, 1.0f);
        } else {
            m_lockSeenTime = now + 15.0;
        }
        // Runs whether the flare was fired or declined. Clearing the count and the flag together
        // means a new lock must be reported before the statement arms again.
        unit->setLockCount(0);
        m_armed = false;
    }
    return ok;
}

int BAPAUseFlareOnMissileLock::getType() const
{
    return BAPSTUseFlareOnMissileLock;
}

BAPAHonkHorn::BAPAHonkHorn(int handle, int tag) : BAPStatement(tag), m_handle(handle) {}

bool BAPAHonkHorn::execute(Bot& bot, bool& ok, bool& finished)
{
    if (BotMessaging* messaging = bot.getMessaging()) {
        // A handle that does not resolve still leads to a call-out, with -1 as the player id.
        const ObjectInformation* object = plan::object(m_handle);
        messaging->callOut(object ? object->getPlayerId() : -1);
    }
    done(ok, finished);
    return false;
}

int BAPAHonkHorn::getType() const
{
    return BAPSTHonkHorn;
}

} // namespace ai

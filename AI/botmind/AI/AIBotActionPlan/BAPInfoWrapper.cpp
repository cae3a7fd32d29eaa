/*
 * Wraps a statement, forwards steps and the input mask to it, and ties marks on a bot or an object
 * to the wrapper's lifetime. Constructors set the marks and destructors clear them, so a mark ends
 * when the wrapper is deleted, not when the wrapped statement finishes. Derived destructors with
 * marks call deleteWrapped themselves to fix the order of the two, as the base destructor runs
 * after them.
 */
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlanStep.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

namespace {

// Indexed by InfoWrapperKind, so the order here must follow the enum's values.
constexpr std::string_view kKindNames[] = {"Fire",  "DefuseMines", "MoveTo", "Avoid",  "Idle",
                                           "Roam",  "Scout",       "Change", "Default"};

} // namespace

std::string_view infoWrapperKindName(int kind)
{
    // Both bounds are tested before indexing, so -1 and 9 give an empty name.
    return kind >= 0 && kind <= IWKDefault ? kKindNames[kind] : std::string_view();
}

BAPInfoWrapper::BAPInfoWrapper(BAPStatement* wrapped, int tag) : BAPStatement(tag), m_wrapped(wrapped)
{
    if (m_wrapped)
        m_wrapped->setOwner(this);
}

BAPInfoWrapper::~BAPInfoWrapper()
{
    deleteWrapped();
}

void BAPInfoWrapper::deleteWrapped()
{
    delete m_wrapped;
    // Makes a second call harmless: the base destructor calls this again after a derived one, and
    // deleting null does nothing.
    m_wrapped = nullptr;
}

bool BAPInfoWrapper::execute(Bot& bot, bool& ok, bool& finished)
{
    if (!m_wrapped) {
        ok = false;
        // Finished as well as failed, so an empty wrapper ends at its first step.
        finished = true;
        return ok;
    }
    return stepStatement(m_wrapped, bot, ok, finished);
}

std::uint64_t BAPInfoWrapper::getInputMask() const
{
    return m_wrapped ? m_wrapped->getInputMask() : 0;
}

int BAPInfoWrapper::getType() const
{
    return BAPSTInfoWrapper;
}

void BAPInfoWrapper::printDebugLine(std::ostream& stream) const
{
    DebugIndentation::write(stream);
    // The kind is virtual, so a derived wrapper prints its own name; one made for a bot prints
    // InfoWrapper(Idle).
    stream << "InfoWrapper(" << infoWrapperKindName(getKind()) << ")";
    endPrintLine(stream);
    DebugIndentation::write(stream);
    stream << "{";
    endPrintLine(stream);
    if (m_wrapped) {
        DebugIndentation::increase();
        m_wrapped->printDebugLine(stream);
        DebugIndentation::decrease();
    }
    DebugIndentation::write(stream);
    stream << "}";
    endPrintLine(stream);
}

BAPInfoWrapper::BAPInfoWrapperMoveTo::BAPInfoWrapperMoveTo(const math::Vec3& position, BAPStatement* wrapped, int tag)
    : BAPInfoWrapper(wrapped, tag), m_position(position)
{
}

BAPInfoWrapper::BAPInfoWrapperForBot::BAPInfoWrapperForBot(const math::Vec3& position, BAPStatement* wrapped, int tag,
                                                           Bot& bot)
    : BAPInfoWrapper(wrapped, tag), m_position(position), m_bot(bot)
{
    // The squad member is looked up again in the destructor rather than stored, so a bot that has
    // lost its member by then is handled.
    if (BotSquadMember* member = m_bot.getSquadMember())
        member->setInfoWrapperFlag(true);
}

BAPInfoWrapper::BAPInfoWrapperForBot::~BAPInfoWrapperForBot()
{
    // Cleared before the wrapped statement goes, so that statement's destructor runs with the flag
    // already down.
    if (BotSquadMember* member = m_bot.getSquadMember())
        member->setInfoWrapperFlag(false);
    deleteWrapped();
}

BAPInfoWrapper::BAPInfoWrapperForObject::BAPInfoWrapperForObject(int handle, BAPStatement* wrapped, int tag,
                                                                 int playerIndex)
    : BAPInfoWrapper(wrapped, tag), m_handle(handle), m_playerIndex(playerIndex)
{
    // A handle that does not resolve leaves nothing claimed, and the wrapper still runs its
    // statement.
    if (ObjectInformation* object = plan::object(handle))
        object->setClaim(playerIndex);
}

BAPInfoWrapper::BAPInfoWrapperForObject::~BAPInfoWrapperForObject()
{
    // Looked up again by handle, since the object may have gone while the wrapper lived.
    ObjectInformation* object = plan::object(m_handle);
    if (object && object->isClaimed())
        object->clearClaim();
    deleteWrapped();
}

// The close-range flag is read before the bot is marked as engaged. The bot is held by reference
// and must outlive the wrapper.
BAPInfoWrapper::BAPInfoWrapperForTarget::BAPInfoWrapperForTarget(Bot& bot, int targetHandle, bool flag1, bool flag2,
                                                                 float value1, float value2, BAPStatement* wrapped,
                                                                 int tag)
    : BAPInfoWrapper(wrapped, tag), m_bot(bot), m_target(targetHandle), m_flag1(flag1), m_flag2(flag2),
      m_value1(value1), m_value2(value2), m_closeRange(bot.isCloseRangeFire())
{
    bot.setEngaged(true);
    bot.setTarget(targetHandle);
}

BAPInfoWrapper::BAPInfoWrapperForTarget::~BAPInfoWrapperForTarget()
{
    // Deleted first, unlike in the wrapper for a bot: the statement's destructor still finds the
    // bot engaged, and whatever it sets among these marks is cleared afterwards. The clearing does
    // not check who set the marks, so delete an old wrapper before making a new one for the same
    // bot.
    deleteWrapped();
    m_bot.setEngaged(false);
    m_bot.setReportedTarget(-1);
    m_bot.setArcFireFlag(false);
    m_bot.setTaskObject(-1);
    m_bot.setFiringFlag(false);
    m_bot.setTarget(-1);
}

BAPInfoWrapperDefuseMines::BAPInfoWrapperDefuseMines(Bot& bot, int mineHandle, BAPStatement* wrapped, int tag)
    : BAPInfoWrapper(wrapped, tag), m_bot(bot), m_mine(mineHandle)
{
    bot.setBusy(true);
    bot.setInteractionValue(mineHandle);
}

BAPInfoWrapperDefuseMines::~BAPInfoWrapperDefuseMines()
{
    // The marks go before the wrapped statement, whose destructor therefore sees the bot no longer
    // busy.
    m_bot.setBusy(false);
    m_bot.setInteractionValue(-1);
    deleteWrapped();
}

} // namespace ai

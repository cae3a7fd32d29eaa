/*
 * Gives vehicle scoring its view of squads and of a bot's sensing. It holds no data of its own:
 * squad questions go from the bot to its member and on to the squad, or through the squad manager
 * when a player id is given. A missing link gives null or false, so a bot without a squad can
 * still be scored.
 */
#include "AI/Main/LibraryScoringContext.h"

#include "AI/AIBotActionPlan/VehicleScoring.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"

namespace ai {

namespace {

const BotSquad* squadOf(const BotSquadMember* member)
{
    return member ? member->getSquad() : nullptr;
}

class LibraryScoringContext final : public IVehicleScoringContext {
public:
    const AIStrategicObject* getSquadObjective(const Bot& bot) override
    {
        const BotSquad* squad = squadOf(bot.getSquadMember());
        return squad ? squad->getObjective() : nullptr;
    }

    bool getSquadMemberPosition(const Bot& bot, math::Vec3& position) override
    {
        const BotSquadMember* member = bot.getSquadMember();
        // A member may exist before it has a position; position is then left unwritten.
        if (!member || !member->hasPosition())
            return false;
        position = member->getPosition();
        return true;
    }

    bool findMember(int playerId, int side, const Bot& bot, Member& found) override
    {
        BotSquadManager* manager = BotSquadManager::instance();
        const BotSquadMember* member = manager ? manager->findMember(playerId, side) : nullptr;
        if (!member)
            return false;
        const BotSquad* squad = squadOf(member);
        const BotSquad* botsSquad = squadOf(bot.getSquadMember());
        found.playerId = member->getPlayerId();
        // The null test matters: without it, a member and a bot that both lack a squad would
        // compare equal and count as squad mates.
        found.inBotsSquad = squad && squad == botsSquad;
        found.objective = squad ? squad->getObjective() : nullptr;
        return true;
    }

    // The threat sum the bot's sensing keeps for its own armour type.
    bool hasSensedDanger(const Bot& bot) override { return bot.getSensingValueB() != 0.0f; }

    bool unitKnowledgeQuery(const ObjectInformation& candidate) override
    {
        const UnitInformation* unit = candidate.getUnit();
        // A candidate without unit information counts as not inactive.
        return unit && unit->isInactive();
    }
};

} // namespace

IVehicleScoringContext* libraryScoringContext()
{
    // One instance can be shared by the callers because the class has no state.
    static LibraryScoringContext context;
    return &context;
}

} // namespace ai

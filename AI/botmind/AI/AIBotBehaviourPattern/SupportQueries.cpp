/*
 * Reads facts about a bot, a candidate object and players for the support behaviours, and keeps no
 * state between calls. Missing records, parts and managers become neutral answers such as 0, 1.0,
 * -1, false or null, so results can feed a rating without extra tests. inAssistReach joins the
 * upright test, the extra flag and the range rule into one verdict, while weightedTemperature and
 * weightTableFactor both apply the urgency weight, one per handle and one per behaviour.
 */
#include "AI/AIBotBehaviourPattern/SupportQueries.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/UrgencyState.h"

#include <cmath>

namespace ai::support {

BotAsker::BotAsker(const Bot& bot) : m_handle(plan::ownHandle(bot)), m_side(plan::sideOf(bot)) {}

IAIInformationEnvironment* environment()
{
    return InformationEnvironment::instance();
}

bool carries(const ObjectInformation* record, InformationType type)
{
    return record && (record->getTypes() & informationTypeBit(type)) != 0;
}

float healthOf(const ObjectInformation* record)
{
    const PhysicalInformation* physical = record ? record->getPhysical() : nullptr;
    if (!physical)
        return 0.0f;
    const float share = physical->getHealthShare();
    // A NaN share would fail later comparisons against a limit, so it is turned into 0 like a
    // missing Physical part.
    return std::isfinite(share) ? share : 0.0f;
}

float distanceBetween(const ObjectInformation* a, const ObjectInformation* b)
{
    if (!a || !b)
        return 0.0f;
    const float d = std::sqrt(squaredDistance(a->getPosition(), b->getPosition()));
    return std::isfinite(d) ? d : 0.0f;
}

float urgencyWeight(const Bot& bot)
{
    const UrgencyState* state = bot.getUrgencyState();
    if (!state)
        return 1.0f;
    const float weight = state->valueB;
    // 0 is a legal weight and passes; a negative, infinite or NaN weight becomes 1.0, which leaves
    // a product unchanged.
    return std::isfinite(weight) && weight >= 0.0f ? weight : 1.0f;
}

float weightTableFactor(const Bot& bot, int behaviourIndex)
{
    // An empty id list scales the behaviour as a whole. Once the list holds ids this factor is
    // 1.0, and weightTableLists decides which handles get the weight instead.
    if (bot.isWeightTableBehaviour(behaviourIndex) && bot.isWeightTableEnabled() &&
        bot.getIdList(behaviourIndex).empty())
        return urgencyWeight(bot);
    return 1.0f;
}

bool weightTableLists(const Bot& bot, int behaviourIndex, int handle)
{
    return bot.isWeightTableBehaviour(behaviourIndex) && bot.isWeightTableEnabled() &&
           bot.weightTableListContains(behaviourIndex, handle);
}

IAIPlayer* playerOf(int playerId)
{
    return patterns::playerAt(playerId);
}

bool isUsableSender(int playerId)
{
    IAIPlayer* player = playerOf(playerId);
    return player && !player->isAI() && player->isAlive() && !player->isManDown();
}

bool playerHasBot(int playerId)
{
    if (playerId < 0)
        return false;
    // Ask the manager first; the player's own flag is consulted only when the manager is absent or
    // has no bot for the id.
    BotManager* manager = BotManager::instance();
    if (manager && manager->getBotByPlayerId(playerId) != nullptr)
        return true;
    // A computer player is a bot's, whether or not this manager runs it.
    IAIPlayer* player = playerOf(playerId);
    return player && player->isAI();
}

ObjectInformation* playerRecord(int playerId, int side)
{
    IAIPlayer* player = playerOf(playerId);
    IAIObject* object = player ? player->getVehicleAIObject() : nullptr;
    return object ? plan::object(object->getKnowledgeHandle(side)) : nullptr;
}

int gameSeat(const Bot& bot)
{
    IAIPlayer* player = bot.getPlayer();
    IAIObject* object = player ? player->getVehicleAIObject() : nullptr;
    return object ? object->getKnowledgeHandle(plan::sideOf(bot)) : -1;
}

bool isUpright(const ObjectInformation& record)
{
    auto* terrain = AIInterfaceTable::get<IAITerrain>(AIInterfaceTable::IAITerrain);
    if (!terrain)
        return true;
    const math::Vec3 p = record.getPosition();
    // Straight up is the value the test uses if getNormal writes nothing.
    math::Vec3 normal(0.0f, 1.0f, 0.0f);
    terrain->getNormal(p.x, p.z, normal);
    const math::Vec3 up = record.getTransform().getRow(1);
    const float dot = normal.x * up.x + normal.y * up.y + normal.z * up.z;
    // For unit vectors the dot product is the cosine of the angle between them, and 0.70710677 is
    // the cosine of 45 degrees. A tilt of 30 degrees against the ground gives about 0.87 and
    // passes, 60 degrees gives 0.5 and fails.
    return dot >= 0.70710677f;
}

bool passesRangeRule(const ObjectInformation& own, const ObjectInformation& candidate, float range,
                     float squaredDistanceToCandidate)
{
    // Both sides stay squared, so no root is needed. With range 20 the limit is 400: a candidate
    // 25 away (625) goes on to the later tests, where a path position 21 from the candidate (441)
    // accepts it and one 19 away (361) refuses it.
    const float r2 = range * range;
    if (squaredDistanceToCandidate <= r2)
        return true;
    const MobileInformation* ownMobile = own.getMobile();
    if (!ownMobile)
        return false;
    const UnitInformation* unit = candidate.getUnit();
    if ((unit && unit->getUseNoPathfindingToGetToObject()) || !candidate.getMobile())
        return true;
    const MobilePathRecord& path = ownMobile->getOwnPathState();
    return squaredDistance(candidate.getPosition(), path.position) >= r2;
}

bool hasExtraUnitFlag(const ObjectInformation& record)
{
    const UnitInformation* unit = record.getUnit();
    return unit && unit->getExtraUnitFlag();
}

int unitPlayerId(const ObjectInformation& record)
{
    const UnitInformation* unit = record.getUnit();
    return unit ? unit->getPlayerId() : -1;
}

WeaponInformation* weaponAt(const ObjectInformation* record, int index)
{
    ArmamentInformation* armament = record ? record->getArmament() : nullptr;
    if (!armament || index < 0)
        return nullptr;
    return plan::weapon(armament->getWeaponHandle(index));
}

int currentWeaponIndex(const ObjectInformation* record)
{
    const ArmamentInformation* armament = record ? record->getArmament() : nullptr;
    return armament ? armament->getCurrentWeaponIndex() : -1;
}

void sendRadio(Bot& bot, int kind, int a, int b, double delay, int recipient)
{
    if (BotMessaging* radio = bot.getMessaging())
        radio->send(kind, a, b, delay, recipient);
}

bool hasRequests(const BotMessaging* radio, int kind)
{
    return radio && radio->getInbox(kind) && !radio->getInbox(kind)->empty();
}

float needLimit(const ObjectInformation& own, int itemIndex)
{
    // The -1 test keeps a missing armament from matching an item index of -1, which would raise
    // the limit to 0.99.
    const int current = currentWeaponIndex(&own);
    return current != -1 && current == itemIndex ? 0.99f : 0.6f;
}

bool inAssistReach(const ObjectInformation& own, const ObjectInformation& candidate, bool self, float range,
                   float& distance)
{
    if (!isUpright(candidate) || hasExtraUnitFlag(candidate))
        return false;
    const float d2 = squaredDistance(own.getPosition(), candidate.getPosition());
    // The bot skips the range rule for itself; on any refusal distance is left unwritten, so read
    // it only after true.
    if (!self && !passesRangeRule(own, candidate, range, d2))
        return false;
    distance = self ? 1.0f : std::sqrt(d2);
    return true;
}

float weightedTemperature(const Bot& bot, int behaviourIndex, int handle, const ObjectInformation& candidate)
{
    float temperature = candidate.getTemperature();
    if (weightTableLists(bot, behaviourIndex, handle))
        temperature *= urgencyWeight(bot);
    return temperature;
}

} // namespace ai::support

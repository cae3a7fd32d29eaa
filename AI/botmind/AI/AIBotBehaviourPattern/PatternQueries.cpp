/*
 * Answers the questions the behaviours ask about a bot and its object, turning every missing part
 * or non-finite number into a neutral value, so that callers can calculate without checks of their
 * own. The object queries read the parts of an ObjectInformation record, while extentOf goes to
 * the bot world and the player queries go through the game's player table. The two mesh queries
 * share pathMapOf, which decides whether the bot can use path finding at all. Nothing is cached
 * here, so each call reads the present state.
 */
#include "AI/AIBotBehaviourPattern/PatternQueries.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai::patterns {

float requestFactor(const Bot& bot, int behaviourIndex)
{
    // The factor applies to one behaviour only: with valueA 4 and valueB 2.5, index 4 gets 2.5 and
    // index 3 gets 1. The negative test keeps an index of -1 from matching a valueA of -1.
    const UrgencyState* state = bot.getUrgencyState();
    if (!state || state->valueA != behaviourIndex || behaviourIndex < 0)
        return 1.0f;
    const float factor = state->valueB;
    return std::isfinite(factor) && factor >= 0.0f ? factor : 1.0f;
}

float moveValue(const Bot& bot)
{
    // The squad member record carries the move value; without the squads no
    // bot has one.
    (void)bot;
    return 1.0f;
}

bool reactsToOrders(const Bot& bot)
{
    // The flag lives in the squad member record; without the squads no bot
    // has one.
    (void)bot;
    return false;
}

std::uint64_t driveControls(const ObjectInformation* object)
{
    const ControlInformation* control = object ? object->getControlInfo() : nullptr;
    return control ? control->getDriveControls() : 0;
}

std::uint64_t lookControls(const ObjectInformation* object)
{
    const ControlInformation* control = object ? object->getControlInfo() : nullptr;
    return control ? control->getLookControls() : 0;
}

bool hasSeparateLookControl(const ObjectInformation* object)
{
    const ControlInformation* control = object ? object->getControlInfo() : nullptr;
    return control && control->hasSeparateLookControl();
}

math::Vec3 velocityOf(const ObjectInformation& object)
{
    const MobileInformation* mobile = object.getMobile();
    const math::Vec3 velocity = mobile ? mobile->getVelocity() : math::Vec3();
    // A vector that fails the finite test is dropped as a whole, so no caller goes on with a
    // half-valid velocity.
    return math::isFiniteVector(velocity) ? velocity : math::Vec3();
}

float maxSpeed(const ObjectInformation* object)
{
    const MobileInformation* mobile = object ? object->getMobile() : nullptr;
    if (!mobile)
        return 0.0f;
    const float speed = mobile->getMaxSpeed();
    return std::isfinite(speed) ? speed : 0.0f;
}

float extentOf(int handle)
{
    float extent = 0.0f;
    if (!botWorld().getExtent(handle, extent) || !std::isfinite(extent))
        return 0.0f;
    return extent;
}

IAIPlayer* playerAt(int playerIndex)
{
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    IAIPlayer* const* players = factory ? factory->getAIPlayers() : nullptr;
    // The table carries no length of its own, so the index is checked against the fixed table size
    // before it is read.
    if (!players || playerIndex < 0 || playerIndex >= kAIPlayerTableSize)
        return nullptr;
    return players[playerIndex];
}

const ObjectInformation* playerObject(int playerIndex, int side)
{
    IAIPlayer* player = playerAt(playerIndex);
    IAIObject* object = player ? player->getVehicleAIObject() : nullptr;
    // The handle is asked for per side, because the record returned is the one that side's
    // knowledge holds of the object.
    return object ? plan::object(object->getKnowledgeHandle(side)) : nullptr;
}

float threatValue(const ObjectInformation&)
{
    return 1.0f;
}

namespace {

// The map and vehicle kind the bot's object moves with; false without a
// follower, a Mobile part or a map the path finding knows.
bool pathMapOf(const Bot& bot, int& map, int& kind)
{
    IPathFinding* manager = pathFinding();
    const ObjectInformation* own = plan::ownObject(bot);
    const MobileInformation* mobile = own ? own->getMobile() : nullptr;
    if (!manager || !bot.getPathFollower() || !mobile)
        return false;
    // The object's vehicle number serves as the index of its path-finding map.
    map = mobile->getVehicleNumber();
    if (map < 0 || !manager->isValidMapIndex(map))
        return false;
    // The lookup's result is not checked, so an object of unknown kind still counts as having a
    // map.
    kind = -1;
    botWorld().getEquipmentType(plan::ownHandle(bot), kind);
    return true;
}

} // namespace

bool hasPathMap(const Bot& bot)
{
    int map = -1, kind = -1;
    return pathMapOf(bot, map, kind);
}

bool projectOntoMesh(const Bot& bot, const math::Vec3& point, math::Vec3& projected)
{
    int map = -1, kind = -1;
    if (!math::isFiniteVector(point) || !pathMapOf(bot, map, kind))
        return false;
    float height = 0.0f;
    // The path finding can be used without a null check here because pathMapOf succeeds only when
    // it exists. On failure projected is left untouched.
    if (!pathFinding()->isValidPosition(map, kind, point, false, height))
        return false;
    // The foot on the polygon lies height above (or below) the point.
    projected = point;
    // Only the height changes: a point at y 12 with a height of -1.5 lands at 10.5. A height that
    // is not finite leaves the point as it was, still with success.
    if (std::isfinite(height))
        projected.y += height;
    return true;
}

} // namespace ai::patterns

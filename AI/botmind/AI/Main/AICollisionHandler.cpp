/*
 * Turns the contacts, hits and shots the game reports into calls on the bots they touch. Entry
 * points that name a player resolve the id to an enabled bot; shots and impacts also go through
 * shotAlert, which offers them to each eligible bot, and alertBot then decides by geometry whether
 * that bot gets a path warning, a threat or both. Sightings are stamped on the records of
 * botWorld, and the outcome leaves through botPeers or the bot itself. The handler keeps no state
 * beyond the instance pointer.
 */
#include "AI/Main/AICollisionHandler.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotPeerServices.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

namespace {

// Null stands alike for no manager, no bot with that id and a disabled bot, so callers need a
// single test.
Bot* collisionBotOf(int playerId)
{
    BotManager* manager = BotManager::instance();
    Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
    return bot && bot->isEnabled() ? bot : nullptr;
}

// A value the game hands over as a float, as an int; 0 when it is no number
// an int holds.
int floatAsInt(float value)
{
    // Converting a float that int can't hold is undefined, so the bounds stay inside the int
    // range: 3.7 gives 3, -3.7 gives -3, while 2.5e9 and NaN give 0.
    return std::isfinite(value) && value > -2.0e9f && value < 2.0e9f ? static_cast<int>(value) : 0;
}

// A NaN position has to be turned away before alertBot: its distance would be NaN, the test
// "greater than kShotAlertDistance" would be false, and the shot would count as a near one.
bool finiteVector(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Marks the object's record for the side as seen now; its handle, -1 when
// it has none.
int markSeenBy(IAIObject* object, int side)
{
    if (!object)
        return -1;
    const int handle = object->getKnowledgeHandle(side);
    BotWorld& world = botWorld();
    // The handle is returned even when no record belongs to it, so a caller that needs the record
    // has to look it up, as onPlayerHitObject does.
    if (ObjectInformation* record = world.getRecord(handle))
        record->update(world.getGameTime());
    return handle;
}

} // namespace

AICollisionHandler* AICollisionHandler::s_instance = nullptr;

AICollisionHandler::AICollisionHandler()
{
    // The first handler made stays the instance; a second one does not replace it, and its
    // destructor leaves the pointer alone.
    if (!s_instance)
        s_instance = this;
}

AICollisionHandler::~AICollisionHandler()
{
    if (s_instance == this)
        s_instance = nullptr;
}

// Projects the point on the line and clamps the result to the ends. For a = (0,0,0), b = (10,0,0)
// and the point (3,4,0), t is 30 / 100 = 0.3 and the distance 4; for (13,4,0), t is 1.3, clamped
// to 1, and the distance to b is 5.
float distanceToSegment(const math::Vec3& point, const math::Vec3& a, const math::Vec3& b)
{
    const math::Vec3 ab = b - a;
    const float length = ab.lengthSquared();
    float t = 0.0f;
    // When a and b coincide there is no direction to divide by; t stays 0 and the result is the
    // distance to a.
    if (length > 0.0f) {
        const math::Vec3 ap = point - a;
        t = (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / length;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    return std::sqrt((point - (a + ab * t)).lengthSquared());
}

// The answer is 0 on each path; the effects are all on the bot. Contacts that are not pending are
// skipped before the bot is looked up.
float AICollisionHandler::onContact(const AIContactRecord& contact)
{
    if (!contact.pending)
        return 0.0f;
    Bot* bot = collisionBotOf(contact.playerId);
    if (!bot)
        return 0.0f;
    BotWorld& world = botWorld();
    if (contact.other) {
        bool taken = false;
        bot->takeContact(taken, floatAsInt(contact.first), contact.other->getPosition());
    }
    const int handle = bot->getVehicleHandle();
    BotArmamentItem item;
    const int current = world.getCurrentItem(handle);
    // The order of the tests matters: item holds nothing useful until getItem has succeeded. The
    // bot is stamped only when its current item has a weapon and either ammunition or a loaded
    // round.
    if (current >= 0 && world.getItem(handle, current, item) && item.weaponHandle != -1 &&
        (item.ammunition > 0.0f || item.loaded > 0.0f))
        bot->pushTimeStamp(world.getGameTime());
    if (bot->getSelectedObject() != -1)
        botPeers().lookUpRecord(*bot, bot->getSelectedObject());
    return 0.0f;
}

// Two separate tests, and one call can pass both: the blast test needs a projectile record and an
// armed source, the passing-shot test a source of another side. Without a source neither applies.
void AICollisionHandler::alertBot(Bot& bot, IAIObject* source, const math::Vec3& position,
                                  const AIProjectileRecord* projectile)
{
    BotWorld& world = botWorld();
    const int handle = bot.getVehicleHandle();
    if (!world.hasRecord(handle))
        return;
    const math::Vec3 at = world.getPosition(handle);
    // 1. A blast about to go off near the bot.
    if (projectile && source && source->hasArmament() && projectile->dangerRadius > 0.0f && !projectile->spent) {
        const math::Vec3 away = at - position;
        const float distance = std::sqrt(away.lengthSquared());
        // The lower bound keeps the division by distance below from running on zero.
        if (distance > 0.00001f && distance < projectile->dangerRadius) {
            const math::Vec3 facing = world.getForwardAxis(handle);
            const math::Vec3 toSource = source->getPosition() - at;
            // away runs from the blast to the bot, so a positive share along the facing means the
            // blast lies behind it. With the bot at the origin facing +z, a blast at z = -5 gives
            // 5 / 5 = 1, above 0.4, and warns.
            const float towards = (away.x * facing.x + away.y * facing.y + away.z * facing.z) / distance;
            const float behind = toSource.x * facing.x + toSource.y * facing.y + toSource.z * facing.z;
            if (towards > kNearMissFacing || behind > kNearMissFacing)
                botPeers().warnPathFollower(bot, position, projectile->strength);
        }
    }
    // 2. A shot of another side that passed the bot.
    if (!source || source->getTeam() == bot.getTeam())
        return;
    const math::Vec3 from = source->getPosition();
    // The whole path counts, not just its end: for a shot from x = 0 to x = 100, a bot at x = 50
    // and 6 units aside is alerted although the impact is 50 units away.
    if (distanceToSegment(at, from, position) > kShotAlertDistance)
        return;
    // Marked only after the distance test, so a far shot does not refresh what the bot's side
    // knows of the shooter.
    const int sourceHandle = markSeenBy(source, bot.getTeam());
    botPeers().threatSeen(bot, sourceHandle, from, position, false, kPassedShotWeight);
}

void AICollisionHandler::shotAlert(IAIObject* source, const math::Vec3& position,
                                   const AIProjectileRecord* projectile)
{
    BotManager* manager = BotManager::instance();
    if (!manager || !finiteVector(position))
        return;
    for (int i = 0; i < manager->getBotCount(); ++i) {
        Bot* bot = manager->getBot(i);
        if (!bot || !bot->isEnabled() || bot->isInactive() || bot->getUseGlobalDefaultBehaviour() ||
            bot->isAutoController())
            continue;
        alertBot(*bot, source, position, projectile);
    }
}

void AICollisionHandler::onProjectilePassed(IAIObject* source, const math::Vec3& position)
{
    // Without a projectile record alertBot skips its blast test, which leaves only the
    // passing-shot test.
    shotAlert(source, position, nullptr);
}

void AICollisionHandler::onProjectileImpact(IAIObject* source, const math::Vec3& position,
                                            const AIProjectileRecord* projectile)
{
    shotAlert(source, position, projectile);
}

void AICollisionHandler::onObjectsTouched(IAIObject* object, IAIObject* other)
{
    BotManager* manager = BotManager::instance();
    Bot* bot = manager && object ? manager->findBotByObject(object) : nullptr;
    if (bot && bot->isEnabled() && other)
        botPeers().lookUpRecord(*bot, other->getKnowledgeHandle(bot->getTeam()));
}

void AICollisionHandler::onBotHit(IAIObject* source, int playerId, float value, const math::Vec3& position,
                                  const AIProjectileRecord* projectile)
{
    // Tested here as well as in shotAlert, because recordContact takes the position first.
    if (!finiteVector(position))
        return;
    if (Bot* bot = collisionBotOf(playerId))
        bot->recordContact(floatAsInt(value), position);
    // Runs even when the player that was hit has no bot, so bots nearby still react.
    shotAlert(source, position, projectile);
}

// True only when the player has an enabled bot. For another player the engagement may still be
// reported to the squads, but the answer is false.
bool AICollisionHandler::onPlayerHitObject(int playerId, int, const math::Vec3& position, const AIHitRecord&,
                                           IAIObject* target)
{
    IAIPlayerFactory* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    IAIPlayer* player = factory ? factory->getAIPlayer(playerId) : nullptr;
    if (!player || !target || !finiteVector(position))
        return false;
    const int playerSide = player->getTeam();
    BotWorld& world = botWorld();
    // 1.
    IAIObject* vehicle = player->getVehicleAIObject();
    if (world.hasRecord(target->getKnowledgeHandle(playerSide)) && vehicle && vehicle->getTeam() != target->getTeam() &&
        botPeers().hasSquadManager()) {
        botPeers().reportEngagement(playerId, target);
    }
    // 2.
    Bot* bot = collisionBotOf(playerId);
    if (!bot)
        return false;
    const int handle = markSeenBy(target, bot->getTeam());
    // The target is marked as seen in any case; only a record with a unit also becomes a threat,
    // at weight 1.0 against 0.1 for a passing shot.
    if (ObjectInformation* record = world.getRecord(handle); record && record->getUnit())
        botPeers().threatSeen(*bot, handle, target->getPosition(), position, true, kHitWeight);
    return true;
}

void AICollisionHandler::onBotTouched(int playerId, float first, float second, IAIObject* object, float)
{
    Bot* bot = collisionBotOf(playerId);
    if (!bot || !object)
        return;
    botPeers().lookUpRecord(*bot, object->getKnowledgeHandle(bot->getTeam()));
    bot->noteContact(floatAsInt(first), floatAsInt(second), object->getPosition());
}

void AICollisionHandler::onBotShotAt(int value, int playerId, const math::Vec3& position,
                                     const AIProjectileRecord* projectile)
{
    Bot* bot = collisionBotOf(playerId);
    if (!bot)
        return;
    bot->acknowledgeContact(value);
    IAIPlayer* player = bot->getPlayer();
    // The bot's own vehicle is passed as the source, so alertBot leaves out its team mates and can
    // raise a passing-shot threat for bots of other sides. Without a vehicle the source is null
    // and nobody is alerted.
    shotAlert(player ? player->getVehicleAIObject() : nullptr, position, projectile);
}

} // namespace ai

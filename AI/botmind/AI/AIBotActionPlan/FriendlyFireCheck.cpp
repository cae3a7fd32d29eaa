/*
 * Scans the living players of a bot's side and tests each one's soldier against the line from
 * muzzle to target. isLineBlocked supplies the visitor, forEachFriendlySoldier filters the player
 * table, and blocks does the geometry for one friend. The visitor's answer steers the scan: true
 * goes on to the next soldier, false ends it. The corridor and stop distances are shared globals,
 * so changing them affects every bot.
 */
#include "AI/AIBotActionPlan/FriendlyFireCheck.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai::FriendlyFireCheck {

float g_nearWidth = 0.5f;
float g_farWidth = 1.5f;
float g_stopDistance = 5.0f;

bool blocks(const math::Vec3& muzzle, const math::Vec3& target, const math::Vec3& friendPosition, bool narrow,
            float& along)
{
    math::Vec3 line = target - muzzle;
    const float length = line.length();
    // The negated comparisons here and below also reject NaN. A muzzle practically on the target
    // has no direction, so nothing blocks and along stays unwritten.
    if (!(length > 0.0001f))
        return false;
    line *= 1.0f / length;
    const math::Vec3 toFriend = friendPosition - muzzle;
    along = math::Vec3::dot(toFriend, line);
    if (!(along >= 0.0f && along <= length))
        return false;
    // The factor 0.02 is 1/50. With the default widths the half width is 0.5 at the muzzle, 1.0 at
    // 25 and 1.5 at 50, and it keeps growing beyond that.
    const float width = narrow ? g_nearWidth : g_nearWidth + (g_farWidth - g_nearWidth) * along * 0.02f;
    // Pythagoras gives the squared distance from the line: a friend 25 along and 0.8 aside has
    // 625.64 - 625 = 0.64, below 1.0 squared, and blocks.
    const float offLineSquared = toFriend.lengthSquared() - along * along;
    return offLineSquared < width * width;
}

void forEachFriendlySoldier(Bot& bot, const std::function<bool(const ObjectInformation&, IAIPlayer&)>& visit)
{
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    IAIPlayer* const* players = factory ? factory->getAIPlayers() : nullptr;
    if (!players)
        return;
    const int side = plan::sideOf(bot);
    for (int i = 0; i < kAIPlayerTableSize; ++i) {
        IAIPlayer* player = players[i];
        if (!player || !player->isAlive() || player->getTeam() != side)
            continue;
        IAIObject* body = player->getDefaultAIObject();
        const ObjectInformation* soldier = body ? plan::object(body->getKnowledgeHandle(side)) : nullptr;
        if (!soldier || !(soldier->getTypes() & informationTypeBit(ITSoldier)))
            continue;
        if (!visit(*soldier, *player))
            return;
    }
}

float discoverCloakedDistance(const Bot& bot)
{
    // An auto-controller without a template gets 0 and does not fall back to the AI settings.
    if (bot.isAutoController()) {
        const AutoControllerTemplate* settings = bot.getAutoControllerTemplate();
        return settings ? settings->m_discoverCloakedEnemiesDistance : 0.0f;
    }
    AISettings* settings = AISettings::instance();
    return settings ? settings->getDiscoverCloakedEnemiesDistance() : 0.0f;
}

bool isLineBlocked(Bot& bot, const math::Vec3& muzzle, int targetHandle, bool narrow)
{
    const ObjectInformation* shooter = plan::ownObject(bot);
    const ObjectInformation* target = plan::object(targetHandle);
    if (!shooter || !target)
        return false;
    const math::Vec3 targetPosition = target->getPosition();
    // Line and facing are flattened, so a height difference or a tilted shooter does not affect
    // the facing test.
    math::Vec3 lineFlat(targetPosition.x - muzzle.x, 0.0f, targetPosition.z - muzzle.z);
    lineFlat.normalize();
    math::Vec3 facing = shooter->getForwardAxis();
    facing.y = 0.0f;
    facing.normalize();
    const bool shooterSoldier = (shooter->getTypes() & informationTypeBit(ITSoldier)) != 0;
    const float cloakedReach = discoverCloakedDistance(bot);

    bool blocked = false;
    forEachFriendlySoldier(bot, [&](const ObjectInformation& soldier, IAIPlayer& player) {
        if (&soldier == shooter || &soldier == target)
            return true;
        if (player.isCamouflaged() &&
            math::distanceSquared(soldier.getPosition(), muzzle) > cloakedReach * cloakedReach)
            return true;
        float along = 0.0f;
        if (!blocks(muzzle, targetPosition, soldier.getPosition(), narrow, along))
            return true;
        blocked = true;
        // 0.9 is the cosine of about 26 degrees. A blocking friend that fails this test does not
        // end the scan, because a later one may still be close enough to set the time stamp.
        if (along < g_stopDistance && math::Vec3::dot(facing, lineFlat) > 0.9f) {
            if (shooterSoldier)
                bot.setFriendInFrontTime(plan::now());
            return false;
        }
        return true;
    });
    return blocked;
}

} // namespace ai::FriendlyFireCheck

#include "AI/AIBotActionPlan/FriendlyFireCheck.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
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
    if (!(length > 0.0001f))
        return false;
    line *= 1.0f / length;
    const math::Vec3 toFriend = friendPosition - muzzle;
    along = math::Vec3::dot(toFriend, line);
    if (!(along >= 0.0f && along <= length))
        return false;
    const float width = narrow ? g_nearWidth : g_nearWidth + (g_farWidth - g_nearWidth) * along * 0.02f;
    const float offLineSquared = toFriend.lengthSquared() - along * along;
    return offLineSquared < width * width;
}

bool isLineBlocked(Bot& bot, const math::Vec3& muzzle, int targetHandle, bool narrow)
{
    const ObjectInformation* shooter = plan::ownObject(bot);
    const ObjectInformation* target = plan::object(targetHandle);
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    if (!shooter || !target || !factory)
        return false;
    IAIPlayer* const* players = factory->getAIPlayers();
    if (!players)
        return false;
    const int side = plan::sideOf(bot);
    const math::Vec3 targetPosition = target->getPosition();
    math::Vec3 lineFlat(targetPosition.x - muzzle.x, 0.0f, targetPosition.z - muzzle.z);
    lineFlat.normalize();
    math::Vec3 facing = shooter->getForwardAxis();
    facing.y = 0.0f;
    facing.normalize();
    const bool shooterSoldier = (shooter->getTypes() & informationTypeBit(ITSoldier)) != 0;

    bool blocked = false;
    for (int i = 0; i < kAIPlayerTableSize; ++i) {
        IAIPlayer* player = players[i];
        if (!player || !player->isAlive() || player->getTeam() != side)
            continue;
        IAIObject* body = player->getDefaultAIObject();
        const ObjectInformation* soldier = body ? plan::object(body->getKnowledgeHandle(side)) : nullptr;
        if (!soldier || soldier == shooter || soldier == target ||
            !(soldier->getTypes() & informationTypeBit(ITSoldier)))
            continue;
        float along = 0.0f;
        if (!blocks(muzzle, targetPosition, soldier->getPosition(), narrow, along))
            continue;
        blocked = true;
        if (along < g_stopDistance && math::Vec3::dot(facing, lineFlat) > 0.9f) {
            if (shooterSoldier)
                bot.setFriendInFrontTime(plan::now());
            break;
        }
    }
    return blocked;
}

} // namespace ai::FriendlyFireCheck

/*
 * Answers small questions about strength types, weapons, skill and assigned areas through free
 * functions that keep no state and look everything up anew on each call. Lookups that depend on a
 * manager, the settings or a record which may be absent end in a neutral result: 0, null, full
 * skill or an empty Objective.
 */
#include "AI/AIBotBehaviourPattern/FireQueries.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>

namespace ai::fire {

bool isFireType(int type)
{
    switch (type) {
    case WTFireArm:
    case WTRevive:
    case WTC4:
    case WTCloseCombat:
    case WTSniper:
    case WTFireAndForget:
    case WTTitanWeapon:
        return true;
    default:
        return false;
    }
}

bool kindThreeState(const WeaponInformation& weapon)
{
    return weapon.getDetonatorState() != 0;
}

bool firstMagazineEmpty(const WeaponInformation& weapon)
{
    return weapon.getMagazineAmmo(0) == 0;
}

const float* typeWeights()
{
    AISettings* settings = AISettings::instance();
    return settings ? settings->getFloatTable() : nullptr;
}

int strengthTypeOf(const ObjectInformation& object)
{
    const PhysicalInformation* physical = object.getPhysical();
    const int type = physical ? physical->getStrengthType() : 0;
    // Keeps the result usable as an index below kStrengthTypes: 7 stays 7, while 8 or -1 becomes
    // 0. As 0 is also a real type, a caller cannot tell it from the fallback.
    return type >= 0 && type < kStrengthTypes ? type : 0;
}

float strengthValue(const UnitInformation& unit, int type)
{
    const std::vector<float>& values = unit.getStrengthPerCombatType();
    // The sign is tested before the cast, which would turn -1 into a huge index. The upper bound
    // is the table's real size, which need not be kStrengthTypes.
    if (type < 0 || static_cast<std::size_t>(type) >= values.size())
        return 0.0f;
    return finiteOr(values[static_cast<std::size_t>(type)], 0.0f);
}

const UnitInformation* unitFor(const ObjectInformation& object, int side)
{
    const UnitInformation* unit = object.getUnit();
    if (!unit)
        return nullptr;
    // The linked record wins only if it is found and has a Unit part itself; otherwise the
    // object's own Unit is the answer. The link is read from the own Unit, so an object without
    // one gives null.
    if (const ObjectInformation* linked = plan::object(unit->getLinkedUnitHandleB(side)))
        if (linked->getUnit())
            return linked->getUnit();
    return unit;
}

int playerVehicleStrengthType(const Bot& bot, int side)
{
    IAIPlayer* player = bot.getPlayer();
    IAIObject* vehicle = player ? player->getVehicleAIObject() : nullptr;
    const ObjectInformation* record = vehicle ? plan::object(vehicle->getKnowledgeHandle(side)) : nullptr;
    return record ? strengthTypeOf(*record) : 0;
}

Bot* botOfPlayer(int playerId)
{
    BotManager* manager = BotManager::instance();
    return playerId != -1 && manager ? manager->getBotByPlayerId(playerId) : nullptr;
}

float botSkill()
{
    AISettings* settings = AISettings::instance();
    const float skill = settings ? settings->getBotSkill() : 1.0f;
    // The finite test comes first because std::clamp hands a NaN back unchanged. A skill of 1.4
    // becomes 1, -0.2 becomes 0, and infinity takes the fallback 1.
    return std::isfinite(skill) ? std::clamp(skill, 0.0f, 1.0f) : 1.0f;
}

bool Objective::contains(const math::Vec3& point) const
{
    return area && area->isPointInside(point);
}

Objective assignedObjective(const Bot& bot)
{
    const AIStrategicObjectManager* objects = AIStrategicObjectManager::getInstance();
    AIMain* main = AIMain::instance();
    if (!objects || !main)
        return {};
    const SAI* sai = main->getSAI(bot.getTeam());
    if (!sai)
        return {};
    // -22 without a record, -1 before the bot was placed; an id that names
    // no area counts as none.
    const int id = sai->getHomeArea(bot.getPlayerIndex());
    // Both negative codes fail the test, so getArea is asked only for ids from 0 up.
    return {id >= 0 ? objects->getArea(id) : nullptr};
}

} // namespace ai::fire

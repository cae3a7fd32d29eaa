/*
 * Answers whether a bot may fire and sets up pose and weapon for the shot. The functions keep no
 * state and don't call each other, except that prepareShot takes its precision from precisionFor.
 * The target is resolved from the bot again on each call, and may come back null.
 */
#include "AI/AIBotActionPlan/FireRules.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

namespace ai::fire {

namespace {

// A null object has no type, so an unresolved target or own object can be passed straight in.
bool hasType(const ObjectInformation* object, InformationType type)
{
    return object && (object->getTypes() & informationTypeBit(type)) != 0;
}

bool isNonZero(const PlayerInputRecord* record, int id)
{
    return record && isInputMarked(*record, id) && record->values[id] != 0.0f;
}

// A unit that a player who is not a bot controls.
bool isHumanUnit(const ObjectInformation* object)
{
    const UnitInformation* unit = object ? object->getUnit() : nullptr;
    IAIPlayer* player = object ? object->getPlayer() : nullptr;
    return unit && unit->hasControllingPlayer() && player && !player->isAI();
}

} // namespace

bool isMoving(const Bot& bot)
{
    const PlayerInputRecord* record = bot.getPlayerInput();
    return isNonZero(record, game::PIThrottle) || isNonZero(record, game::PIYaw) || isNonZero(record, game::PISprint);
}

bool isFireButton(int button)
{
    return button == game::PIFire || button == game::PIAltFire;
}

bool isFireAllowed(Bot& bot, const ObjectInformation* own, const WeaponInformation* weapon)
{
    // The rules below can only withdraw the permission, so their order does not matter. Without a
    // weapon only the pose counts.
    bool allowed = !bot.isPoseChanging();
    if (weapon && !weapon->isThrown() && weapon->getWeaponKind() == 0 &&
        (weapon->getWeaponType() == 0 || weapon->getWeaponType() == 8)) {
        const AutoControllerTemplate* settings = bot.getAutoControllerTemplate();
        const bool checksLine = !bot.isAutoController() || (settings && settings->m_checkLineOfFire);
        // A friend seen 0.4 s ago blocks the shot; at exactly 1 s it is allowed again.
        if (plan::now() - bot.getFriendInFrontTime() < 1.0 && checksLine)
            allowed = false;
    }
    const ObjectInformation* target = plan::object(bot.getTarget());
    if (weapon && weapon->getWeaponKind() == 3 && hasType(target, ITSoldier) && hasType(own, ITSoldier) &&
        weapon->isFireInhibited())
        allowed = false;
    return allowed;
}

void requestFiringPose(Bot& bot, const ObjectInformation* own, int pose)
{
    // A missing own object counts as pose 0, so any other pose is still requested.
    const int current = own ? own->getSoldierPose() : 0;
    if (current != 4 && current != pose)
        bot.requestStance(pose, false);
}

float precisionFor(Bot& bot, const ObjectInformation* own, const WeaponInformation& weapon)
{
    if (bot.isAutoController() || weapon.getWeaponKind() != 0)
        return 1.0f;
    AISettings* settings = AISettings::instance();
    // Without settings the skill counts as 1, which gives full precision in every case below. With
    // a skill of 0.5, an explosive weapon gets 0.8 from a soldier and 0.6 otherwise; other weapons
    // get 0.5 against a human's unit and 0.75 against anything else.
    const float s = settings ? settings->getBotSkill() : 1.0f;
    if (weapon.getExplosionRadius() != 0.0f)
        return hasType(own, ITSoldier) ? 1.0f - (1.0f - s) * 0.4f : 1.0f - (1.0f - s) * 0.8f;
    return isHumanUnit(plan::object(bot.getTarget())) ? s : 1.0f - (1.0f - s) * 0.5f;
}

void prepareShot(Bot& bot, const ObjectInformation* own, const WeaponInformation& weapon)
{
    float spread = 1.0f;
    // A shooter in the air skips this block: its spread stays 1 and the weapon is prepared even
    // without a target.
    if (!hasType(own, ITAir)) {
        const ObjectInformation* target = plan::object(bot.getTarget());
        if (!target)
            return;
        // Only a shooter that is neither a vehicle nor naval gets the spread of 3 against an air
        // target.
        if (hasType(target, ITAir))
            spread = (own && own->isVehicle()) || hasType(own, ITNaval) ? 1.0f : 3.0f;
    }
    weapon.prepareShot(precisionFor(bot, own, weapon), bot.getTargetSince(), spread);
}

} // namespace ai::fire

// The infantry fire behaviour's weapon choice: which weapon of the bot's
// armament suits a target at a distance, with the close-combat preference,
// the explosive bonus against soldiers and the range penalties.

#include "AI/AIBotActionPlan/FireRules.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/BBFire.h"
#include "AI/AIBotBehaviourPattern/FireQueries.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

constexpr int kUnlimitedAmmo = 65536;
// Stops the bot from swapping between near equals: an active weapon of strength 10 counts as 10.3,
// so it holds against 10.2 and gives way to 10.4.
constexpr float kActiveWeaponTie = 1.03f;

bool isSoldier(const ObjectInformation& object)
{
    return (object.getTypes() & informationTypeBit(ITSoldier)) != 0;
}

bool isCloseType(int type)
{
    return type == fire::WTCloseCombat || type == fire::WTRevive;
}

// Round the area the side holds most dear among those it has not taken:
// moving is blocked while the bot drives its inputs within 40 m of the
// area's point (its point lying within the area's radius of its centre),
// and inZone tells whether the target stands within the radius of the
// centre (taken at height 0).
void objectiveZone(const Bot& bot, const ObjectInformation& own, const math::Vec3& target, bool& moving,
                   bool& inZone)
{
    moving = false;
    inZone = false;
    const AIStrategicObjectManager* objects = AIStrategicObjectManager::getInstance();
    const int side = plan::sideOf(bot);
    const math::Vec3 at = own.getPosition();
    const StrategicEntity* area = objects ? objects->getMostAttractiveObjectFiltered(at, side, false) : nullptr;
    // Without such an area both flags stay false and put no limit on the explosive bonus.
    if (!area)
        return;
    const MobileInformation* mobile = own.getMobile();
    const math::Vec3 point = area->getOrderPosition(mobile ? mobile->getVehicleNumber() : -1);
    const math::Vec2 c = area->getPosition(side);
    const math::Vec3 centre(c.x, 0.0f, c.y);
    const float radius = area->getHalfDiagonal(side);
    const float dx = point.x - centre.x;
    const float dz = point.z - centre.z;
    // The 1600 is the square of the 40 m, compared with a squared length to spare a root.
    if (dx * dx + dz * dz < radius * radius && (at - point).lengthSquared() < 1600.0f && fire::isMoving(bot))
        moving = true;
    inZone = (target - centre).lengthSquared() < radius * radius;
}

} // namespace

float BBFire::empFactor(const ObjectInformation& object)
{
    // A factor of 0 wipes out the strength the weapon has gathered up to that point in
    // chooseWeapon.
    IAIPlayer* player = patterns::playerAt(object.getPlayerId());
    if (!player || !player->getVehicleAIObject())
        return 0.0f;
    // The game's objects report no EMP count; every object counts none.
    constexpr int kEmpCount = 0;
    return 3.0f - static_cast<float>(kEmpCount);
}

// Each weapon starts from its strength against the target's type, which the steps below multiply
// up or down, and the highest score wins. A close weapon can end the search early: once the target
// proves reachable on foot its index is returned without comparing scores.
int BBFire::chooseWeapon(Bot& bot, int targetHandle, float d)
{
    // 1.
    bot.setCloseRangeFire(false);
    ObjectInformation* own = plan::ownObject(bot);
    ObjectInformation* t = plan::object(targetHandle);
    // The close-range flag has been cleared by now, so a call that fails here still leaves it off.
    if (!own || !t || !t->getPhysical() || !own->getArmament())
        return -1;
    if (!std::isfinite(d))
        return -1;
    const double now = plan::now();
    const bool ownFoot = isSoldier(*own);
    const bool tFoot = isSoldier(*t);
    float bestScore = 0.0f;
    int bestIndex = -1;
    ArmamentInformation* armament = own->getArmament();
    // 2.
    const WeaponInformation* active = plan::activeWeaponOf(*own);
    const bool myCloseActive = active && isCloseType(active->getWeaponType());
    // An active close weapon is never counted as empty here; the preference below covers that case
    // through myCloseActive.
    const bool myEmpty = active && fire::firstMagazineEmpty(*active) && !isCloseType(active->getWeaponType());
    const WeaponInformation* targetActive = plan::activeWeaponOf(*t);
    const bool targetEmpty = targetActive && fire::firstMagazineEmpty(*targetActive);
    // 3.
    Bot* targetBot = fire::botOfPlayer(t->getPlayerId());
    bool engaging = false;
    if (targetBot) {
        const ObjectInformation* selected = plan::object(targetBot->getSelectedObject());
        engaging = selected && selected->getPlayerId() == bot.getPlayerIndex();
    } else if (targetActive) {
        double seen = 0.0;
        engaging = bot.sensingTest(targetHandle, seen) && now - seen < 9995.0;
    }
    bool bothFoot = ownFoot && tFoot;
    const bool targetHuman = targetBot == nullptr;
    const TargetRecord* record = bot.getSensingRecord(targetHandle);
    // Without a record the flags are 0, so only weapons that fire through transparent cover pass
    // step 4.2 and none can earn the explosive bonus.
    const int recordFlags = record ? record->flags : 0;
    const MobileInformation* tMobile = t->getMobile();
    const MobileInformation* ownMobile = own->getMobile();
    const math::Vec3 tPosition = t->getPosition();
    const math::Vec3 ownPosition = own->getPosition();
    const int activeIndex = armament->getCurrentWeaponIndex();
    const math::Vec3 forward = fire::finiteOr(own->getForwardAxis());
    const int targetType = fire::strengthTypeOf(*t);
    const int ownEquipment = own->getUnit() ? own->getUnit()->getEquipmentType() : 0;
    // What the weapon loop reads of the target, once: nothing in the loop
    // moves it.
    MobilePathRecord tPath;
    // The path state stays at its defaults if either side has no mobile information, so the steps
    // that read it test both first.
    if (tMobile && ownMobile)
        tPath = tMobile->getPathState(ownMobile->getVehicleNumber());
    const float m = tMobile ? fire::finiteOr(tMobile->getSpeed(), 0.0f) : 0.0f;
    // 4.
    const std::vector<int>& listed = armament->getWeaponHandles();
    m_choiceHandles.assign(listed.begin(), listed.end());
    const std::vector<int>& handles = m_choiceHandles;
    for (std::size_t index = 0; index < handles.size(); ++index) {
        // The index counts null and skipped weapons too, so the returned value matches the
        // armament's own list.
        const int i = static_cast<int>(index);
        const WeaponInformation* w = plan::weapon(handles[index]);
        if (!w)
            continue;
        // 4.1
        const int type = w->getWeaponType();
        if (!w->isSelectable() || !fire::isFireType(type))
            continue;
        const bool close = isCloseType(type);
        bool preferClose = false;
        const int kind = w->getWeaponKind();
        const float explosion = fire::finiteOr(w->getExplosionRadius(), 0.0f);
        // The case of a shooter that is not a soldier firing an explosive weapon of kind 0 at one.
        // It gets its own range and time limits in step 4.9.
        const bool splash = !ownFoot && tFoot && kind == 0 && explosion != 0.0f;
        // 4.2
        if (!w->firesThroughTransparent() && !(recordFlags & (TFOutOfSight | TFIndirect)))
            continue;
        // 4.3
        if (type == fire::WTC4) {
            if (bot.isTimedActionActive())
                continue;
            // Only the speed along the bot's view counts: a target moving at 6 at 60 degrees to it
            // has 3 in that direction and passes.
            if (tMobile && std::fabs(fire::dot(fire::finiteOr(tMobile->getVelocity()), forward)) > 4.0f)
                continue;
        }
        // 4.4 A target standing off its path, or where the follower sees
        // another object, is out of reach of a knife.
        if (close && ownFoot && tMobile && ownMobile) {
            const PathFollower* follower = bot.getPathFollower();
            if ((tPosition - tPath.position).lengthSquared() > 1.0f ||
                (follower && follower->isNearbyObjectAt(tPosition))) {
                // This lasts for the rest of the loop, so no later weapon in the list can get the
                // close preference either.
                bothFoot = false;
                continue;
            }
        }
        // 4.5
        const bool nearClose = myCloseActive && d < 10.0f;
        // A target standing still never gives the preference; a close weapon then has to meet the
        // 3 m rule in step 4.8. A moving one gives it, for instance, at 15 m when both magazines
        // are empty, both are on foot, no bot controls the target and it engages this bot.
        if (m > 0.5f || (nearClose && m > 0.0f))
            preferClose = close && (targetEmpty || nearClose) && (myEmpty || myCloseActive) && bothFoot &&
                          targetHuman && d < 20.0f && (engaging || myCloseActive);
        // 4.6
        int ammo = w->getAmmoCount();
        if (ammo == -1)
            ammo = kUnlimitedAmmo;
        // A revive weapon and a preferred close weapon may go on without ammunition. Unlimited
        // ammunition passes because its -1 was replaced above.
        if (ammo < 1 && type != fire::WTRevive && !preferClose)
            continue;
        // 4.7
        float s = fire::finiteOr(w->getStrength(targetType), 0.0f);
        if (s == 0.0f)
            continue;
        if (targetBot && targetBot->isAutoController())
            s *= 0.5f;
        if (w->isEmpWeapon())
            s *= empFactor(*t);
        // The active weapon keeps a near tie, as in the target scoring.
        if (i == activeIndex)
            s *= kActiveWeaponTie;
        // 4.8
        if (close) {
            // A close weapon that passes neither test is dropped here and does not reach the range
            // penalties.
            if (!(preferClose || (ownFoot && tFoot && s != 0.0f && d < 3.0f)))
                continue;
            // Reachable on foot: a straight walk from the bot's polygon to
            // the target's.
            IPathFinding* paths = pathFinding();
            if (paths && ownMobile && tMobile && bot.getPathFollower()) {
                math::Vec3 reached;
                int last = -1, material = 0;
                // If the walk fails, or path data is missing, the weapon is not dropped but goes
                // on to the ordinary scoring.
                if (paths->walkFromObject(ownMobile->getOwnPathState(), false, ownMobile->getVehicleNumber(),
                                          tPath.position, reached, last, ownEquipment, -1, 0.0f, -1, material, false))
                    return i;
            }
        }
        // 4.9 The explosive bonus against soldiers.
        bool special = false;
        if ((ownFoot || splash) && tFoot && kind == 0 && explosion != 0.0f) {
            bool blocked = bot.getFireFlagA();
            bool inZone = false;
            if (!splash) {
                bool moving = false;
                objectiveZone(bot, *own, tPosition, moving, inZone);
                blocked = blocked || moving;
            }
            // The splash case ignores both limits; a soldier loses the bonus when blocked or when
            // the target stands in the zone.
            if (!((blocked || inZone) && !splash)) {
                const bool thrown = w->isThrown();
                const float h = tPosition.y - ownPosition.y;
                // A soldier keeps 10 m from the blast, or 5 m when the target stands more than 3 m
                // higher.
                float minR = splash ? fire::finiteOr(w->getMinRange(), 0.0f) : (h > 3.0f ? 5.0f : 10.0f);
                float maxR = fire::finiteOr(w->getMaxRange(), 0.0f);
                // Height stretches the range: a target 8 m up adds 10 m, so 40 becomes 50. Thrown
                // weapons get no such gain.
                if (h > 5.0f && !thrown)
                    maxR += 1.25f * h;
                if (bot.isArcMode()) {
                    minR -= 1.0f;
                    maxR += 1.0f;
                }
                const bool lob = (type != fire::WTSniper && !thrown && h > 30.0f) || splash;
                const double window = splash ? 5.0 : 10.0;
                // Picks which time stamp must be over 10 seconds old: the third for a weapon in
                // mode two that is not thrown, else the first.
                const int n = !thrown && w->isWeaponModeTwo() ? 3 : 1;
                // The huge age for a missing record is sure to fail the time window.
                const double seen = record ? now - record->lastSeenTime : 1e9;
                const double fired = now - bot.getTimeStamp(n - 1);
                const bool recent =
                    splash ? now - bot.getSplashRefusedTime() < 5.0 : now - bot.getArcCheckTime() < 10.0;
                if (minR <= d && d <= maxR && !recent && (recordFlags & TFVisible) &&
                    ((recordFlags & TFOutOfSight) || lob) && seen < window && (fired > 10.0 || splash)) {
                    // The factor lifts the weapon above nearly any other: a strength of 2 becomes
                    // 200. For a soldier level with the target and a maximum range of 40, that
                    // needs a distance from 10 to 40.
                    s *= 100.0f;
                    special = true;
                    bot.setCloseRangeFire(true);
                }
            }
        }
        // 4.10
        const bool magazineEmpty = fire::firstMagazineEmpty(*w);
        // Replaces the score, bonus included, instead of scaling it. The empty-magazine factor
        // below then leaves about 0.033 at a fitting range, enough to be picked when nothing else
        // scores.
        if (magazineEmpty && w->getWeaponValueC() > 1.9f && w->getWeaponStatus() && kind == 0)
            s = 0.1f;
        if (kind == 3 && fire::kindThreeState(*w))
            s *= 10.0f;
        // A weapon with the bonus has already passed its own range window, which may reach past
        // the normal maximum, so the penalties would undo it.
        if (!special) {
            const float minRange = fire::finiteOr(w->getMinRange(), 0.0f);
            const float maxRange = fire::finiteOr(w->getMaxRange(), 0.0f);
            // Too close costs at least nine tenths at once: 2 m short gives 0.1 - 0.09 * 0.4 =
            // 0.064, and from 5 m short it stays at 0.01.
            if (d < minRange)
                s *= 0.1f - 0.09f * std::min(1.0f, (minRange - d) * 0.2f);
            // Too far fades more gently: 2 m beyond gives 1 - 0.9 * 0.4 = 0.64, and from 5 m
            // beyond it stays at 0.1.
            if (d > maxRange)
                s *= 1.0f - 0.9f * std::min(1.0f, (d - maxRange) * 0.2f);
        }
        // 4.11
        float score = s;
        if (magazineEmpty)
            score *= 0.33f;
        // The first of equal scores wins, and a score of 0 never does, so the result stays -1 when
        // no weapon suits.
        if (score > bestScore) {
            bestScore = score;
            bestIndex = i;
        }
    }
    // 5.
    return bestIndex;
}

} // namespace ai

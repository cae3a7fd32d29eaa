// The special behaviours' hooks over the library's mine manager, the
// bots' flight and charge reads and the strategic AI.

#include "SpecialHooks.h"
#include "HookBots.h"

#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/BBFlee.h"
#include "AI/AIBotBehaviourPattern/WorkToolQueries.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/AIStrategicEntity/StrategicGameView.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/WeaponInformation.h"

#include "AI/Interface/IAIMineManager.h"
#include "AI/Main/AIInterfaceTable.h"

#include <cmath>

namespace ai::test {

// Reads three things for the tests: where the mine manager holds a mine, what a bot's urge to flee
// weighs, and what its urge to place or set off charges weighs. Each call looks everything up
// afresh and keeps nothing between calls. The two views go from player id to bot and from there to
// the bot's own object record, and refuse before writing when a step fails. They then reset the
// caller's struct, so a field whose source is absent shows its default and not a value from an
// earlier call.
int mineLocation(int mineId, float* point)
{
    auto* mines = AIInterfaceTable::get<IAIMineManager>(AIInterfaceTable::IAIMineManager);
    if (!mines)
        return -2;
    int area = -1, polygon = -1;
    // The area and polygon come back through the reference arguments; only the area is passed on,
    // as the answer.
    const math::Vec3 at = mines->getMineLocation(mineId, area, polygon);
    if (point) {
        point[0] = at.x;
        point[1] = at.y;
        point[2] = at.z;
    }
    return area;
}

bool fleeView(int playerId, FleeView* out)
{
    Bot* bot = botOf(playerId);
    const ObjectInformation* own = bot ? plan::ownObject(*bot) : nullptr;
    if (!own || !out)
        return false;
    *out = FleeView{};
    out->camouflageItem = bot->hasItemType6();
    // Without a physical record the health share stays 0, the same number a bot with no health
    // left would show.
    if (const PhysicalInformation* physical = own->getPhysical())
        out->health = physical->getHealthShare();
    out->camouflage = BBFlee::getCamouflageAmmoShare(*own);
    out->threat = bot->getSensingValueB();
    if (const auto* events = bot->getThreatEvents())
        out->threatEvents = static_cast<int>(events->size());
    return true;
}

bool chargeView(int playerId, ChargeView* out)
{
    Bot* bot = botOf(playerId);
    const ObjectInformation* own = bot ? plan::ownObject(*bot) : nullptr;
    if (!own || !out)
        return false;
    *out = ChargeView{};
    out->itemType5 = bot->hasItemType5();
    // The index found here also selects the weapon record below. With no weapon of type 5 the
    // lookup yields no record, and the ammunition stays 0 and the status -1.
    out->chargeIndex = patterns::weaponIndexOfType(own, 5);
    if (const WeaponInformation* charge = patterns::weaponAt(own, out->chargeIndex)) {
        out->chargeAmmo = charge->getClipAmmoTotal();
        out->statusB = charge->getDetonatorState();
    }
    if (const ArmamentInformation* armament = own->getArmament())
        out->currentIndex = armament->getCurrentWeaponIndex();
    BotTimedAction action;
    bot->getTimedAction(action);
    out->timedActive = action.active;
    out->timedCode = action.code;
    for (int i = 0; i < 4; ++i)
        out->timedValues[i] = action.values[i];
    const int side = plan::sideOf(*bot);
    const math::Vec3 position = own->getPosition();
    AIMain* main = AIMain::instance();
    SAI* sai = main ? main->getSAI(side) : nullptr;
    out->sai = sai != nullptr;
    if (sai) {
        AIStrategicObject* objective = nullptr;
        if (sai->findChargeObjectiveNear(objective, position) && objective)
            out->nearObjective = objective->getIndex();
        math::Vec3 point;
        // Cleared so that the objective found near the bot cannot be reported again as the one to
        // detonate.
        objective = nullptr;
        if (sai->findChargeObjectiveToDetonate(objective, point) && objective)
            out->detonateObjective = objective->getIndex();
    }
    AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance();
    StrategicEntity* best = areas ? areas->getMostAttractiveObject(position, side) : nullptr;
    // The cast below relies on this check: only an entity of kind 0 is treated as a strategic
    // object. With another kind, or none, the area fields keep their defaults.
    if (best && best->getEntityKind() == 0) {
        auto* area = static_cast<AIStrategicObject*>(best);
        out->area = area->getIndex();
        out->controlPointArea = area->hasObjectTypeFlag(AIStrategicObject::ControlPoint);
        out->status = static_cast<int>(area->getStatus(side));
        out->controlPoint = area->getControlPointId();
        out->losing = area->isLosingControlPoint(side);
        math::Vec3 at;
        float radius = 0.0f;
        bool takeable = false;
        if (out->controlPoint >= 0 && strategic::controlPointInfo(out->controlPoint, at, radius, takeable)) {
            out->radius = radius;
            const math::Vec3 d = position - at;
            // The distance is measured in three dimensions, height included: an offset of (3, 4,
            // 12) gives 13.
            out->distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            out->value = strategic::controlPointValue(out->controlPoint);
        }
    }
    // The timed action's first three values serve as the position here whether or not the action
    // is active, so read this field together with timedActive.
    if (const BotSquadManager* squads = BotSquadManager::instance())
        out->friendNear = squads->isFriendlyNear(math::Vec3(action.values[0], action.values[1], action.values[2]),
                                                 15.0f, side);
    out->pose = own->getSoldierPose();
    out->wantedStance = bot->getRequestedStance();
    out->stanceToggling = bot->isStanceToggleInProgress();
    if (BAPStatement* plan = bot->getCurrentPlan()) {
        out->planTag = plan->getTag();
        out->planRunning = bot->isPlanRunning();
        // A plan may sit inside an info wrapper, which is taken off first; a bare serial is
        // accepted too. Any other plan leaves the cursor at -1.
        const auto* wrapper = dynamic_cast<const BAPInfoWrapper*>(plan);
        if (const auto* serial = dynamic_cast<const BAPSerial*>(wrapper ? wrapper->getWrapped() : plan))
            out->planCursor = static_cast<int>(serial->getCursor());
    }
    return true;
}

} // namespace ai::test

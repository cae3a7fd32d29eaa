// The special behaviours' hooks over the library's mine manager.

#include "SpecialHooks.h"
#include "HookBots.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/BBFlee.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"

#include "AI/Interface/IAIMineManager.h"
#include "AI/Main/AIInterfaceTable.h"

namespace ai::test {

int mineLocation(int mineId, float* point)
{
    auto* mines = AIInterfaceTable::get<IAIMineManager>(AIInterfaceTable::IAIMineManager);
    if (!mines)
        return -2;
    int area = -1, polygon = -1;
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
    if (const PhysicalInformation* physical = own->getPhysical())
        out->health = physical->getHealthShare();
    out->camouflage = BBFlee::getCamouflageAmmoShare(*own);
    out->threat = bot->getSensingValueB();
    if (const auto* events = bot->getThreatEvents())
        out->threatEvents = static_cast<int>(events->size());
    return true;
}

} // namespace ai::test

// The soldier's breath effect: the attached effect object that shows a
// soldier's breath on cold levels, switched on every five seconds while the
// soldier stands or walks slowly in the open, and off otherwise.

#include "Game/Objects/Game/Soldier.h"

#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Scene/Object/IObjectManager.h"

namespace game {

namespace {

constexpr float kBreathPeriod = 5.0f;
constexpr float kBreathTimerSlack = 0.001f;
constexpr float kBreathMaxForward = 0.5f;
constexpr float kBreathClearAbove = 20.0f;
// The effect's switches.
constexpr int kBreathOn = 0;
constexpr int kBreathOff = 1;

} // namespace

void Soldier::setBreathEffect(IObject* effect)
{
    m_breathEffect = effect ? world::ObjectHandlePtr(effect->getHandle()) : world::ObjectHandlePtr();
    m_breathTimer = 0.0f;
    if (effect)
        effect->handleEvent(kBreathOff, 0, 0);
}

bool Soldier::breathMayShow()
{
    ISoldierRules* rules = getSoldierRules();
    if (!rules || !rules->usesColdBreath())
        return false;
    // A worn kit may forbid it (a mask, say); without one nothing does.
    if (KitTemplate* kit = kitTemplateOf(m_kit); kit && kit->getDisableBreathEffect())
        return false;
    if (m_ragdoll || getParent() || m_sprint.isActive() || m_state.smoothedForward > kBreathMaxForward)
        return false;
    if (world::g_objectManager) {
        world::ObjectList above;
        world::g_objectManager->queryLine(getAbsolutePosition(), math::Vec3(0.0f, kBreathClearAbove, 0.0f), above,
                                          nullptr, true, 0, false);
        for (IObject* o : above)
            if (o && m_treeParts.count(o) == 0 && o != this)
                return false;
    }
    return true;
}

void Soldier::updateBreathEffect(float dt)
{
    IObject* effect = m_breathEffect.get();
    if (!effect)
        return;
    // Steps of a thirtieth of a second do not add up to five exactly.
    m_breathTimer -= dt;
    if (m_breathTimer > kBreathTimerSlack)
        return;
    m_breathTimer = kBreathPeriod;
    effect->handleEvent(breathMayShow() ? kBreathOn : kBreathOff, 0, 0);
}

} // namespace game

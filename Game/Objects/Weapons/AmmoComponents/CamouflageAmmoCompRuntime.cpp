#include "Game/Objects/Weapons/AmmoComponents/CamouflageAmmoCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>

namespace game {

namespace {

constexpr float kCamouflageHiddenBelow = 0.2f;

} // namespace

core::IRefCounted* CamouflageAmmoCompRuntime::create(CamouflageAmmoComp* component)
{
    return asCreated(new CamouflageAmmoCompRuntime(component));
}

CamouflageAmmoCompRuntime::CamouflageAmmoCompRuntime(CamouflageAmmoComp* component)
    : AmmoCompRuntime(component, false)
{
}

float CamouflageAmmoCompRuntime::fadeLeft() const
{
    const long long left = static_cast<long long>(m_fadeEndTick) - static_cast<long long>(core::getTick());
    return std::clamp(static_cast<float>(left) / static_cast<float>(kFadeTicks), 0.0f, 1.0f);
}

void CamouflageAmmoCompRuntime::startFade(bool visible)
{
    // The new fade starts where the running one stands.
    const float f = fadeLeft();
    m_visible = visible;
    m_fadeEndTick = core::getTick() + static_cast<unsigned>((1.0f - f) * static_cast<float>(kFadeTicks));
}

bool CamouflageAmmoCompRuntime::onFireInput(bool, bool)
{
    if (isMagazineEmpty())
        return false;
    if (m_visible)
        startFade(false);
    return true;
}

void CamouflageAmmoCompRuntime::onFireInputSelected(bool)
{
    if (!m_visible)
        startFade(true);
}

void CamouflageAmmoCompRuntime::activate()
{
    m_visible = true;
    m_fadeEndTick = 0;
    applyFade();
    AmmoCompRuntime::activate();
}

void CamouflageAmmoCompRuntime::deactivate(bool keepVehicleReload)
{
    m_visible = true;
    m_fadeEndTick = 0;
    applyFade();
    AmmoCompRuntime::deactivate(keepVehicleReload);
}

void CamouflageAmmoCompRuntime::update(float dt, int flags)
{
    applyFade();
    AmmoCompRuntime::update(dt, flags);
}

void CamouflageAmmoCompRuntime::applyFade()
{
    const float f = fadeLeft();
    m_alpha = m_visible ? 1.0f - f : f;
    world::IObject* holder = getHolder();
    world::IObject* soldier = holder ? holder->getParent() : nullptr;
    GenericFireArm* arm = asGenericFireArm(holder);
    if (!soldier || !arm || !arm->getOwner(false))
        return;
    if (m_alpha < kCamouflageHiddenBelow)
        soldier->updateFlags(0, kSeenFlag);
    else
        soldier->updateFlags(kSeenFlag, 0);
}

} // namespace game

/*
 * Fades the soldier who holds the weapon out of sight and back. Fire input starts the fade to
 * hidden, and the select input starts the way back. Both only set a direction and an end tick;
 * applyFade, run at each update, works out the alpha from them and passes it to the soldier and
 * the owning player. Activating and deactivating skip the fade and show the soldier at once.
 */
#include "Game/Objects/Weapons/AmmoComponents/CamouflageAmmoCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>

namespace game {

namespace {

// On the alpha scale of 0 to 1: the soldier counts as unseen in the last fifth of a fade-out and
// is seen again after the first fifth of a fade-in.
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
    // Signed 64-bit values let the difference go negative once the end tick has passed; unsigned
    // subtraction would wrap to a huge number and clamp to 1.
    const long long left = static_cast<long long>(m_fadeEndTick) - static_cast<long long>(core::getTick());
    return std::clamp(static_cast<float>(left) / static_cast<float>(kFadeTicks), 0.0f, 1.0f);
}

// Reversing a fade causes no jump. A quarter into a fade-out, f is 0.75 and so is the alpha; the
// way back ends after 0.25 of the full time, which makes f 0.25 and the alpha 1 - 0.25 = 0.75.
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
    // Further input while hidden must not restart the fade, but it still counts as accepted.
    if (m_visible)
        startFade(false);
    return true;
}

void CamouflageAmmoCompRuntime::onFireInputSelected(bool)
{
    if (m_visible)
        return;
    world::IObject* holder = getHolder();
    if (ISoldier* soldier = asGameSoldier(holder ? holder->getParent() : nullptr))
        soldier->onCamouflageEnded();
    startFade(true);
}

void CamouflageAmmoCompRuntime::activate()
{
    m_visible = true;
    // An end tick of 0 leaves nothing of the fade, so the alpha is 1 at once.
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
    // A raised protection level of the holder's vehicle strengthens the
    // camouflage.
    world::IObject* holder = getHolder();
    if (GenericFireArm* arm = asGenericFireArm(holder)) {
        world::IArmorComponent* armor = armorOfObject(world::getRoot(holder));
        const int level = armor ? armor->getEmpLevel() : 0;
        // EMP level 0 or no armour gives a factor of 1, level 2 gives 3.
        arm->setCamouflageFactor(level != 0 ? 1.0f * static_cast<float>(level + 1) : 1.0f);
    }
    applyFade();
    AmmoCompRuntime::update(dt, flags);
}

void CamouflageAmmoCompRuntime::applyFade()
{
    const float f = fadeLeft();
    m_alpha = m_visible ? 1.0f - f : f;
    world::IObject* holder = getHolder();
    world::IObject* soldier = holder ? holder->getParent() : nullptr;
    if (ISoldier* body = asGameSoldier(soldier))
        body->setTransparency(m_alpha);
    GenericFireArm* arm = asGenericFireArm(holder);
    world::IPlayer* player = arm ? arm->getOwner(false) : nullptr;
    // The transparency above needs only the soldier; the visibility value and the seen flag also
    // need an owning player and change together.
    if (!soldier || !player)
        return;
    if (m_alpha < kCamouflageHiddenBelow) {
        player->setVisibilityValue(0.0f);
        soldier->updateFlags(0, kSeenFlag);
    } else {
        player->setVisibilityValue(1.0f);
        soldier->updateFlags(kSeenFlag, 0);
    }
}

} // namespace game

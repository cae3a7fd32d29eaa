/*
 * Starts a sweep when a shot completes and, on a server, scans for players at that same moment.
 * The scan collects the indexes of living players whose controlled object lies in the cone or
 * sphere and sends them as one squad radar event. The update only moves the sweep from 0 to 1 and
 * never scans again, while activating or deactivating resets it. The list of found players
 * outlives the sweep and stands until the next scan clears it.
 */
#include "Game/Objects/Weapons/AmmoComponents/PulseMeterAmmoCompRuntime.h"

#include "Core/Math/Bounds.h"
#include "Core/Vars.h"
#include "Game/Common/GameEventSupport.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kPulseDegreesToRadians = 0.017453292f;
constexpr float kPulseAspect = 0.75f;
constexpr float kPulseNear = 0.01f;
constexpr float kPulseReach = 0.01f;

} // namespace

core::IRefCounted* PulseMeterAmmoCompRuntime::create(PulseMeterAmmoComp* component)
{
    return asCreated(new PulseMeterAmmoCompRuntime(component));
}

PulseMeterAmmoCompRuntime::PulseMeterAmmoCompRuntime(PulseMeterAmmoComp* component)
    : AmmoCompRuntime(component, false)
{
}

void PulseMeterAmmoCompRuntime::onShotComplete(int tick)
{
    // The progress is not reset here, so a shot completed during a running sweep lets that sweep
    // go on from where it is.
    m_pulseActive = true;
    if (projectileRules().isServer())
        scan();
    AmmoCompRuntime::onShotComplete(tick);
}

void PulseMeterAmmoCompRuntime::scan()
{
    // Cleared before the early returns, so a scan that cannot run leaves an empty list and not the
    // previous result.
    m_revealed.clear();
    world::IObject* holder = getHolder();
    GenericFireArm* arm = asGenericFireArm(holder);
    world::IPlayer* scanner = arm ? arm->getOwner(true) : nullptr;
    // The soldier holding the weapon, else the soldier of its player.
    world::IObject* soldier = holder ? holder->getParent() : nullptr;
    if (!world::isSoldier(soldier))
        soldier = scanner ? scanner->getDefaultVehicle() : nullptr;
    world::IPlayerManager* players = world::g_playerManager;
    if (!world::isSoldier(soldier) || !players)
        return;
    const float fov = pulse()->getFov();
    const float reach = pulse()->getViewDistance() + kPulseReach;
    const math::Mat4 transform = soldier->getAbsoluteTransformation();
    math::Frustum frustum;
    if (fov > 0.0f)
        frustum.setPerspective(fov * kPulseDegreesToRadians, kPulseAspect, kPulseNear, reach, transform);
    const math::Vec3 centre = transform.getTranslation();
    for (world::IPlayer* player : players->getPlayers()) {
        world::IObject* controlled = player && player->isAlive() ? player->getVehicle() : nullptr;
        // A zero or non-finite field of view finds nobody, yet the event is still sent with an
        // empty list.
        if (!controlled || fov == 0.0f || !std::isfinite(fov))
            continue;
        const math::Vec3 at = controlled->getAbsoluteTransformation().getTranslation();
        // Only the object's origin is tested, not its extent. A view distance of 50 gives a sphere
        // of radius 50.01.
        const bool found = fov > 0.0f ? frustum.containsPoint(at) : (at - centre).length() <= reach;
        // Once the event's limit of marks is reached, further players are dropped, so the order of
        // the player list decides who is kept.
        if (found && static_cast<int>(m_revealed.size()) < SquadRadarEvent::kMaxMarks)
            m_revealed.push_back(player->getIndex());
    }
    if (!scanner)
        return;
    SquadRadarRecord record;
    record.kind = 0;
    record.playerIndex = scanner->getIndex();
    record.radarLevel = std::clamp(pulse()->getRevealTime(), 0, SquadRadarEvent::kMaxLevel);
    record.marked = m_revealed;
    auto* event = new SquadRadarEvent(record);
    event->executeFrom(kServerSender);
    event->release();
}

void PulseMeterAmmoCompRuntime::update(float dt, int flags)
{
    AmmoCompRuntime::update(dt, flags);
    if (!m_pulseActive)
        return;
    static const float* stepVar = core::Vars::getFloat("pulse-meter-scan-step", 1.0f);
    const float advance = dt * *stepVar;
    // With a step of 1, a dt of 0.25 takes four updates to finish. A non-finite advance counts as
    // a whole sweep and ends it at once, which keeps NaN out of the progress.
    m_pulseProgress += std::isfinite(advance) ? advance : 1.0f;
    if (m_pulseProgress >= 1.0f) {
        m_pulseProgress = 0.0f;
        m_pulseActive = false;
    }
}

void PulseMeterAmmoCompRuntime::activate()
{
    m_pulseActive = false;
    m_pulseProgress = 0.0f;
    AmmoCompRuntime::activate();
}

void PulseMeterAmmoCompRuntime::deactivate(bool keepVehicleReload)
{
    m_pulseActive = false;
    m_pulseProgress = 0.0f;
    AmmoCompRuntime::deactivate(keepVehicleReload);
}

} // namespace game

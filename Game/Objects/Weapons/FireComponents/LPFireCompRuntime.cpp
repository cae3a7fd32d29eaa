/*
 * Turns a shot into a stored laser line and a delayed radio message instead of a projectile.
 * launch sets the line's two ends and, with the trigger held, arms the message; update sends it
 * once the delay has passed, and onFireInputSelected disarms it and ends the shot.
 */
#include "Game/Objects/Weapons/FireComponents/LPFireCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

namespace game {

namespace {

constexpr int kLaserRadioChannel = 8;

} // namespace

core::IRefCounted* LPFireCompRuntime::create(LPFireComp* component)
{
    return asCreated(new LPFireCompRuntime(component));
}

LPFireCompRuntime::LPFireCompRuntime(LPFireComp* component) : FireCompRuntime(component) {}

bool LPFireCompRuntime::onFireInput(bool, bool)
{
    // Unlike the base version, this one does not consult the ignored fire button.
    if (!canFireAtCurrentTilt())
        return false;
    // Only presses and holds arrive here: the trigger is held.
    setTriggerHeld(true);
    return true;
}

int LPFireCompRuntime::launch(bool, int)
{
    const int now = FireCompRuntime::now();
    if (isTriggerHeld()) {
        m_radioPending = true;
        // Another launch with the trigger held restarts the wait.
        m_radioStartTick = now;
    }
    clearShotObjects();
    const math::Mat4 transform = getFireTransform();
    m_laserStart = transform.getTranslation();
    m_laserEnd = m_laserStart + transform.getRow(2) * kLaserLength;
    setLastFireTick(now);
    // The null entry makes the shot count one object although nothing was launched.
    addShotObject(nullptr);
    setState(FSShooting);
    return 1;
}

void LPFireCompRuntime::update(float, int flags)
{
    // While flag 4 is set the message stays pending, but its delay keeps running.
    if (!m_radioPending || (flags & 4) || now() - m_radioStartTick <= painter()->getRadioMessageDelaySteps())
        return;
    GenericFireArm* arm = getFireArm();
    world::IPlayer* reported = arm ? arm->getOwner(false) : nullptr;
    world::IPlayer* local = world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
    // Only the local player's own laser is announced; a dedicated server
    // has no local player to announce it for.
    if (reported == local && local)
        if (IGameServer* server = findGameServer())
            server->sendRadioMessage(kLaserRadioChannel, "laserpaint", local->getIndex(), 1, true);
    // Cleared even when nothing was sent, so one arming gives at most one attempt.
    m_radioPending = false;
}

void LPFireCompRuntime::onFireInputSelected(bool)
{
    m_radioPending = false;
    markShotFinished(now());
}

} // namespace game

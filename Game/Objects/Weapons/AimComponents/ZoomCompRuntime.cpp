/*
 * Keeps a weapon's zoom in two forms: a level that sets the holder's field of view, and a switch
 * between two cameras. For the level, a press goes through stepLevel to changeZoomLevel, which
 * notes the tick and sets the field of view at once or leaves it to update; isBusy and the delays
 * count from that tick. A zoom-out after firing is not done here: update raises a request that
 * takeZoomToggleRequest hands over once. The camera switch remembers the camera it left so that
 * the next press can return to it.
 */
#include "Game/Objects/Weapons/AimComponents/ZoomCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/EventCounter.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>

namespace game {

namespace {

world::ICamera* zoomCameraOf(world::IObject* object)
{
    return object ? static_cast<world::ICamera*>(object->queryInterface(world::kIdCamera)) : nullptr;
}

} // namespace

bool zoomAllowedFor(const ZoomComp& component, world::IObject* fireArm)
{
    IFireArm* weapon = asFireArm(fireArm);
    world::IPlayer* player = weapon ? weapon->getOwner(false) : nullptr;
    // This rule decides alone: without a player, or in a body that is no soldier, the zoom is
    // refused, and the view mode is not looked at. The rule below it allows the zoom when no
    // player or camera is found.
    if (component.m_onlyZoomWhenProne) {
        world::IObject* body = player ? player->getVehicle() : nullptr;
        ISoldier* soldier = world::isSoldier(body) ? asGameSoldier(body) : nullptr;
        return soldier && soldier->getPose() == 2;
    }
    if (player && component.m_preventZoomWhen3P)
        if (world::ICamera* camera = zoomCameraOf(player->getCamera())) {
            const int mode = camera->getViewMode();
            return mode == world::CVMInside || mode == world::CVMNose;
        }
    return true;
}

// --- default zoom ---------------------------------------------------------------------------------

world::IPlayer* DefaultZoomCompRuntime::player() const
{
    IFireArm* weapon = asFireArm(getHolder());
    return weapon ? weapon->getOwner(false) : nullptr;
}

float DefaultZoomCompRuntime::getZoomFov(int level)
{
    const std::vector<float>& factors = getTemplate()->getZoomFactors();
    if (level == 0)
        return factors.empty() ? -1.0f : factors.front();
    // Fine tuning lowers levels above 0: with factors 1.0, 0.5, 0.2 and an offset of 0.1, level 1
    // gives 0.4 while level 0 stays 1.0.
    if (level > 0 && static_cast<size_t>(level) < factors.size())
        return factors[static_cast<size_t>(level)] - m_fineTuneOffset;
    return -1.0f - m_fineTuneOffset;
}

void DefaultZoomCompRuntime::changeZoomLevel(int level, bool immediate)
{
    world::IPlayer* holder = player();
    if (!holder || level == m_zoomLevel)
        return;
    const DefaultZoomComp* t = getTemplate();
    m_zoomChangeTick = core::getTick();
    // Outside an immediate change, a change delay of -1 sets the field of view now and hands on
    // the zoom delay. With another delay a zoom-out is set now, and a zoom-in waits for update.
    if (immediate)
        holder->setFieldOfView(getZoomFov(level), 0.0f);
    else if (t->getChangeFovDelay() == -1.0f)
        holder->setFieldOfView(getZoomFov(level), t->getZoomDelay());
    else if (level == 0)
        holder->setFieldOfView(getZoomFov(0), 0.0f);
    else
        m_fovChangePending = true;
    // Stored while the change may still be pending; update reads the level then, so a drop to 0 in
    // between ends at level 0.
    m_zoomLevel = level;
    // The weapon model's detail level matters only where a local player
    // looks through it: none on a dedicated server, where a zoomed level
    // keeps no pending detail change.
    if (t->m_zoomLod > 0 && level != 0 && !immediate && t->getZoomDelaySteps() != 0)
        m_lodPending = true;
}

void DefaultZoomCompRuntime::stepLevel()
{
    const DefaultZoomComp* t = getTemplate();
    // Three factors step 0, 1, 2, 0. With fine tuning the third is the end of the tuning range and
    // no level, so the steps are 0, 1, 0.
    int usable = static_cast<int>(t->getZoomFactors().size());
    if (t->m_useZoomFineTuning)
        usable = std::min(usable, 2);
    if (usable < 2)
        return;
    changeZoomLevel(m_zoomLevel + 1 >= usable ? 0 : m_zoomLevel + 1, false);
}

void DefaultZoomCompRuntime::handleZoomAction(int action)
{
    if (action == ECEPressed)
        stepLevel();
    else if (action == kZoomDropEvent && m_zoomLevel > 0)
        changeZoomLevel(0, false);
}

bool DefaultZoomCompRuntime::acceptsZoomInput()
{
    return zoomAllowedFor(*getTemplate(), getHolder());
}

bool DefaultZoomCompRuntime::takeZoomToggleRequest()
{
    const bool request = m_zoomToggleRequest;
    m_zoomToggleRequest = false;
    return request;
}

void DefaultZoomCompRuntime::update(float, int)
{
    const DefaultZoomComp* t = getTemplate();
    // Unsigned subtraction stays right when the tick counter wraps; the max below keeps a negative
    // step count from turning into a huge unsigned delay.
    const unsigned since = core::getTick() - m_zoomChangeTick;
    if (m_lodPending && since >= static_cast<unsigned>(std::max(t->getZoomDelaySteps(), 0)))
        m_lodPending = false;
    if (m_fovChangePending && since >= static_cast<unsigned>(std::max(t->getChangeFovDelaySteps(), 0))) {
        if (world::IPlayer* holder = player())
            holder->setFieldOfView(getZoomFov(m_zoomLevel), 0.0f);
        m_fovChangePending = false;
    }
    // The request waits until the weapon is no longer busy; if the holder is not a firearm of this
    // kind, it is raised at once.
    if (m_zoomOutAfterFirePending) {
        GenericFireArm* weapon = asGenericFireArm(getHolder());
        if (!weapon || !weapon->isBusy(this, false)) {
            m_zoomToggleRequest = true;
            m_zoomOutAfterFirePending = false;
        }
    }
}

void DefaultZoomCompRuntime::onShotComplete(int)
{
    if (getTemplate()->m_zoomOutAfterFire && m_zoomLevel > 0)
        m_zoomOutAfterFirePending = true;
}

void DefaultZoomCompRuntime::onAmmoStateChanged(int)
{
    if (getTemplate()->m_zoomOutOnReload && m_zoomLevel > 0)
        changeZoomLevel(0, false);
}

bool DefaultZoomCompRuntime::isBusy()
{
    if (m_lodPending || m_zoomOutAfterFirePending)
        return true;
    // With a delay of 6 steps and a change at tick 100, the answer is true up to tick 105 and
    // false from 106.
    return core::getTick() - m_zoomChangeTick < static_cast<unsigned>(std::max(getTemplate()->getZoomDelaySteps(), 0));
}

void DefaultZoomCompRuntime::resetShot()
{
    m_lodPending = false;
    world::IPlayer* holder = player();
    if (!holder || m_zoomLevel <= 0)
        return;
    // Sets the level directly instead of calling changeZoomLevel, so the change tick stays and no
    // new busy period starts.
    m_zoomLevel = 0;
    holder->setFieldOfView(getZoomFov(0), getTemplate()->getZoomDelay());
}

void DefaultZoomCompRuntime::handleFineTuneInput(const io::PlayerInputFrame& input)
{
    const DefaultZoomComp* t = getTemplate();
    const std::vector<float>& factors = t->getZoomFactors();
    // The unlock that fine tuning may need is not kept by this server's
    // players: such a weapon does not fine-tune.
    if (!t->m_useZoomFineTuning || factors.size() < 3 || !player() || t->m_zoomFineTuningNeedsUnlock)
        return;
    // No step without a positive step count.
    if (t->m_zoomFineTuneSteps <= 0)
        return;
    // Factors 0.5 and 0.2 with 3 steps give a step of 0.1 and an offset from 0 to 0.3. The second
    // factor must not be below the third, or the range turns negative and the limits below cross.
    const float range = factors[1] - factors[2];
    const float step = range / static_cast<float>(t->m_zoomFineTuneSteps);
    const auto pressed = [&](int action) {
        return ((input.validMask >> action) & 1u) != 0 && input.values[action] > 0.5f;
    };
    if (pressed(io::PIPrevItem))
        m_fineTuneOffset = std::max(m_fineTuneOffset - step, 0.0f);
    if (pressed(io::PINextItem))
        m_fineTuneOffset = std::min(m_fineTuneOffset + step, range);
}

// --- toggle camera --------------------------------------------------------------------------------

world::IPlayerControlObject* ToggleCameraCompRuntime::position() const
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(getHolder(), &control);
    return control;
}

bool ToggleCameraCompRuntime::acceptsZoomInput()
{
    return zoomAllowedFor(*getTemplate(), getHolder());
}

void ToggleCameraCompRuntime::activate()
{
    const ToggleCameraComp* t = getTemplate();
    world::IPlayerControlObject* control = t->m_startCameraId != -1 ? position() : nullptr;
    if (!control)
        return;
    control->setActiveCamera(t->m_startCameraId);
    if (t->getStartCameraViewMode() != -1)
        if (world::ICamera* camera = zoomCameraOf(control->getActiveCamera()))
            camera->setViewMode(t->getStartCameraViewMode(), 0, false);
}

void ToggleCameraCompRuntime::handleZoomAction(int action)
{
    const ToggleCameraComp* t = getTemplate();
    world::IPlayerControlObject* control = t->m_changeCameraId != -1 ? position() : nullptr;
    if (action != ECEPressed || !control)
        return;
    world::ICamera* active = zoomCameraOf(control->getActiveCamera());
    // Second press. With camera 0 active and change id 2, the first press saves 0 and switches to
    // 2; this one restores 0 and clears the saved id.
    if (active && active->getCameraId() == t->m_changeCameraId) {
        control->setActiveCamera(m_savedCameraId);
        if (world::ICamera* back = zoomCameraOf(control->getActiveCamera()))
            back->setViewMode(world::CVMInside, 0, false);
        m_savedCameraId = 0;
        return;
    }
    m_savedCameraId = active ? active->getCameraId() : 0;
    control->setActiveCamera(t->m_changeCameraId);
    if (t->getChangeCameraViewMode() != 0)
        if (world::ICamera* changed = zoomCameraOf(control->getActiveCamera()))
            changed->setViewMode(t->getChangeCameraViewMode(), 0, false);
}

bool ToggleCameraCompRuntime::isAimReady()
{
    const ToggleCameraComp* t = getTemplate();
    // Without a camera to change to, nothing has to be toggled first.
    if (t->m_changeCameraId == -1)
        return true;
    if (world::IPlayerControlObject* control = position()) {
        world::ICamera* active = zoomCameraOf(control->getActiveCamera());
        if (active && active->getCameraId() == t->m_changeCameraId)
            return true;
        IFireArm* weapon = asFireArm(getHolder());
        world::IPlayer* occupant = weapon ? weapon->getOwner(true) : nullptr;
        // An AI occupant counts as ready without toggling.
        if (occupant && (occupant->isAIPlayer() || occupant->isAiPlayer()))
            return true;
    }
    // Reached also when no control object is found; the template then decides.
    return t->m_allowUntoggledFire;
}

} // namespace game

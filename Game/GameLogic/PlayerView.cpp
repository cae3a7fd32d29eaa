// The player's cameras, view and input routing: the free camera it gets at
// construction, the camera it looks through (its control object's, its free
// camera, or a commander's overhead camera), the view distance that follows
// a target, and how one step's input record is filtered and handed to the
// controlled object, the free camera or the commander's overhead object.

#include "Game/GameLogic/Player.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Core/SimulationClock.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/InputRoutines.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/PlayerNetworkable.h"
#include "Game/GameLogic/PlayerWeaponState.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/IItemContainer.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "IO/Input/InputFrame.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"

#include <cmath>
#include <string>

namespace game {

namespace {

constexpr const char* kFreeCameraTemplate = "MultiPlayerFreeCamera";
// Free cameras take the network ids above the players'.
constexpr int kFreeCameraIdBase = 257;
constexpr int kViewDistanceFallback = 500;
constexpr int kFlyingCameraMode = 1;
constexpr int kNoInput = 64;
constexpr int kClassIdFireArmTemplate = 38099;

world::ICamera* playerViewCameraOf(world::IObject* object)
{
    return object ? static_cast<world::ICamera*>(object->queryInterface(world::kIdCamera)) : nullptr;
}

// The camera object a controllable object reports, from the object upward.
world::IObject* playerViewControlCamera(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    return control ? control->getCamera() : nullptr;
}

// Hands the record to the object (or the nearest controllable object above
// it).
void playerViewDeliver(world::IObject* object, world::IPlayer* player, const PlayerInput& input, float dt, int flags)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    if (control)
        control->handlePlayerInput(player, toInputFrame(input), dt, flags);
}

// The firearm in position 0 of the object's controllable part, when that
// weapon is a firearm object (its template of the firearm class).
IFireArm* playerViewLeadFirearm(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    world::IObject* weapon = control ? control->getWeapon(0) : nullptr;
    world::IObjectTemplate* weaponTemplate = weapon ? weapon->getTemplate() : nullptr;
    if (!weaponTemplate || weaponTemplate->getClassId() != kClassIdFireArmTemplate)
        return nullptr;
    return asFireArm(weapon);
}

void playerViewClear(PlayerInput& input, int action)
{
    if (input.isValid(action))
        input.values[action] = 0.0f;
}

} // namespace

// ---------------------------------------------------------------- cameras

world::IObject* Player::getCamera(bool ignoreFreeCamera)
{
    // 1. The commander's overhead camera, for the local commander who looks
    // through it.
    const bool local = world::g_playerManager && world::g_playerManager->getLocalPlayer() == this;
    if (local && m_isCommander && isCommanderViewShown() && m_overheadFlag && g_squadManager) {
        world::IObject* overhead = g_squadManager->getOverheadCamera(m_team);
        if (playerViewCameraOf(overhead))
            return overhead;
        QV_DEBUG_CHECK(core::DLAssert, false) << "overheadCam: ::getCamera() - Commander camera is not ICameraObject";
    }
    // 2. The free camera.
    if (m_freeCameraActive && !ignoreFreeCamera)
        return playerViewControlCamera(m_freeCamera.get());
    // 3. The control object's camera.
    return playerViewControlCamera(getVehicle());
}

bool Player::isLocalFirstPerson()
{
    if (!world::g_playerManager || world::g_playerManager->getLocalPlayer() != this)
        return false;
    world::ICamera* camera = playerViewCameraOf(getCamera(false));
    const int mode = camera ? camera->getViewMode() : -1;
    return mode == 1 || mode == 2;
}

bool Player::createFreeCamera()
{
    if (m_index == -1 || m_freeCamera.get())
        return false;
    world::IObjectTemplate* objectTemplate =
        world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate(kFreeCameraTemplate) : nullptr;
    if (!objectTemplate)
        return false;
    world::IObject* camera = objectTemplate->createObject();
    if (!camera)
        return false;
    camera->initialize();
    camera->setName(m_name + "_Camera");
    m_freeCamera = world::ObjectHandlePtr(camera->getHandle());
    const int networkId = m_index + kFreeCameraIdBase;
    if (g_networkManager && networkId <= 0xffff)
        g_networkManager->registerObject(camera, static_cast<std::uint16_t>(networkId));
    if (IGameServerServices* server = getGameServerServices())
        server->forceObjectUpdate(m_index, networkId);
    // The creation reference stays with the world until the camera is
    // destroyed; the player keeps a handle.
    if (!getVehicle())
        setVehicle(camera, 0, true);
    return true;
}

void Player::destroyFreeCamera()
{
    world::IObject* camera = m_freeCamera.get();
    if (!camera)
        return;
    if (getVehicle() == camera) {
        m_vehicle = world::ObjectHandlePtr();
        m_activeCamera = nullptr;
    }
    m_freeCamera = world::ObjectHandlePtr();
    const int networkId = m_index + kFreeCameraIdBase;
    if (g_networkManager && networkId <= 0xffff &&
        g_networkManager->findObject(static_cast<std::uint16_t>(networkId)) == camera)
        g_networkManager->unregisterObject(static_cast<std::uint16_t>(networkId));
    if (!camera->isObjectDestroyed())
        camera->destroy(true);
}

void Player::setFreeCameraActive(bool on)
{
    if (on && m_commanderScreenActive)
        return;
    m_freeCameraActive = on;
    if (on)
        if (world::ICamera* camera = playerViewCameraOf(playerViewControlCamera(m_freeCamera.get())))
            camera->setViewMode(kFlyingCameraMode, 0, true);
}

void Player::setCommanderScreenActive(bool on)
{
    m_commanderScreenActive = on;
    if (!on)
        m_commanderViewActive = false;
}

void Player::setCommanderViewActive(bool on)
{
    m_overheadFlag = on;
    m_commanderViewActive = on;
}

// ---------------------------------------------------------------- view distance

float Player::getViewDistance()
{
    if (!core::g_settingsRepository)
        return static_cast<float>(kViewDistanceFallback);
    return static_cast<float>(core::g_settingsRepository->getInt("GSViewDistance", kViewDistanceFallback));
}

void Player::setViewDistance(float target, float seconds)
{
    if (!getCamera(false) || !std::isfinite(target) || !std::isfinite(seconds))
        return;
    // Cameras here carry no view distance of their own: their default is
    // the game's.
    if (target == 0.0f)
        target = getViewDistance();
    if (target == m_viewDistanceTarget)
        return;
    m_viewDistanceTarget = target;
    if (seconds != 0.0f) {
        m_viewDistanceRate = std::fabs(m_viewDistance - target) / std::fabs(seconds);
    } else {
        m_viewDistance = target;
        m_viewDistanceRate = 0.0f;
    }
}

void Player::updateViewDistance(float dt)
{
    m_respawnLevel -= 3.0f * dt;
    if (m_respawnLevel <= 0.0001f)
        m_respawnLevel = 0.0f;
    const float step = m_viewDistanceRate * dt;
    if (m_viewDistance < m_viewDistanceTarget)
        m_viewDistance = std::min(m_viewDistance + step, m_viewDistanceTarget);
    else if (m_viewDistance > m_viewDistanceTarget)
        m_viewDistance = std::max(m_viewDistance - step, m_viewDistanceTarget);
}

// ---------------------------------------------------------------- input

void Player::handleInput(PlayerInput& input, float dt, int flags)
{
    // 1. A penalty zeroes the whole record until its tick has passed.
    if (m_penaltyTick != 0) {
        if (core::getTick() <= m_penaltyTick)
            input = PlayerInput{};
        else
            m_penaltyTick = 0;
    }
    // 2. The commander screen takes the record.
    if (m_commanderScreenActive && g_squadManager) {
        if (world::IObject* overhead = g_squadManager->getOverheadCamera(m_team)) {
            playerViewDeliver(overhead, this, input, dt, flags);
            input = PlayerInput{};
        }
    }
    // 3. The free camera, or the vehicle while mouse look is held.
    world::IObject* vehicle = getVehicle();
    if (m_freeCameraActive) {
        if (input.isPressed(PIMouseLook)) {
            if (vehicle)
                playerViewDeliver(vehicle, this, input, dt, flags);
        } else {
            playerViewDeliver(m_freeCamera.get(), this, input, dt, flags);
            if (input.isPressed(PIWeaponSelect8))
                if (GameLogic* logic = getGameLogic())
                    logic->killPlayer(this, true, true);
        }
        return;
    }
    // 4. The vehicle, with look inputs sorted out for a first-person seat.
    if (!vehicle)
        return;
    world::ICamera* camera = playerViewCameraOf(m_activeCamera ? m_activeCamera : getCamera(true));
    if (vehicle != getDefaultVehicle() && camera && camera->getViewMode() == kFlyingCameraMode) {
        PlayerInput copy = input;
        if (copy.isPressed(PIMouseLook)) {
            playerViewClear(copy, PIYaw);
            playerViewClear(copy, PIPitch);
            playerViewClear(copy, PIRoll);
        } else {
            playerViewClear(copy, PIMouseLookX);
            playerViewClear(copy, PIMouseLookY);
        }
        playerViewDeliver(vehicle, this, copy, dt, flags);
    } else {
        playerViewDeliver(vehicle, this, input, dt, flags);
    }
    // The firearm in the lead position takes the record too, through its
    // gun sway.
    forwardToFirearm(input, dt);
}

void Player::forwardToFirearm(PlayerInput& input, float dt)
{
    // The firearm passes the record through its gun sway, which moves the
    // two look axes; nothing changes without one.
    IFireArm* firearm = playerViewLeadFirearm(getVehicle());
    if (!firearm)
        return;
    io::PlayerInputFrame frame = toInputFrame(input);
    firearm->applyGunSway(frame, dt);
    for (int action : {PIMouseLookX, PIMouseLookY})
        if (input.isValid(action) && std::isfinite(frame.values[action]))
            input.values[action] = frame.values[action];
}

bool Player::cycleSelectedItem(IItemContainer* container, bool forward)
{
    if (!container || !container->allowsItemCycling())
        return false;
    const int start = container->getSelectedItemSlot();
    const bool startInRange = start >= 0 && start < kItemContainerCycleSlots;
    // Without a selected slot every slot is tried once, from the first
    // (forward) or the last one.
    int slot = startInRange ? start : (forward ? -1 : kItemContainerCycleSlots);
    const int tries = startInRange ? kItemContainerCycleSlots - 1 : kItemContainerCycleSlots;
    for (int i = 0; i < tries; ++i) {
        slot = (slot + (forward ? 1 : -1) + kItemContainerCycleSlots) % kItemContainerCycleSlots;
        if (container->selectItemSlot(slot))
            return true;
    }
    return false;
}

void Player::filterInput(PlayerInput& input, bool predicted)
{
    world::IObject* holder = playerWeaponHolder(*this);
    if (!predicted && m_forceReload) {
        for (int i = 0; i < 3; ++i) {
            IFireArm* firearm = playerPositionFirearm(holder, i);
            if (firearm && firearm->getAmmoFlag31()) {
                if (input.isValid(PIReload))
                    input.values[PIReload] = 1.0f;
                break;
            }
        }
    }
    // The client's fire block lies with the client's game logic; the server
    // has none.
    if (!getVehicle())
        return;
    bool firing = false;
    for (int action : {PIFire, PIAltFire, PIFlareFire})
        firing = firing || (input.isValid(action) && input.values[action] != 0.0f);
    if (!firing)
        return;
    for (int i = 0; i < 3; ++i) {
        IFireArm* firearm = playerPositionFirearm(holder, i);
        if (!firearm)
            continue;
        const bool blocked = firearm->isOverheated() || firearm->getAmmoFlag50() ||
                             (predicted && firearm->getAmmoFlag52()) || (!predicted && firearm->getFireFlag99());
        if (!blocked)
            continue;
        const int primary = firearm->getPrimaryFireInput();
        if (primary != kNoInput && primary >= 0 && primary < kInputActionCount && firearm->fireNeedsAmmo(0))
            playerViewClear(input, primary);
        const int alternative = firearm->getAltFireInput();
        if (alternative != kNoInput && alternative >= 0 && alternative < kInputActionCount &&
            firearm->fireNeedsAmmo(1))
            playerViewClear(input, alternative);
    }
}

bool Player::getCameraTransform(math::Mat4& transform)
{
    // The view that scoping measures from: the camera the player looks
    // through.
    world::IObject* camera = getCamera(false);
    if (!camera)
        return false;
    transform = camera->getAbsoluteTransformation();
    return true;
}

// ---------------------------------------------------------------- field of view

float Player::resolveFieldOfView(float value)
{
    if (value > 0.0f)
        return value;
    world::ICamera* camera = playerViewCameraOf(getCamera(false));
    const float own = camera ? camera->getFOV() : 0.0f;
    return std::isfinite(own) && own > 0.0f ? own : 0.0f;
}

float Player::getFieldOfView()
{
    return resolveFieldOfView(m_fieldOfView);
}

void Player::setFieldOfView(float fieldOfView, float time)
{
    // A zoom's level asks for a narrower view, 0 for the camera's own; a
    // value that is not a finite, non-negative angle changes nothing.
    if (!std::isfinite(fieldOfView) || fieldOfView < 0.0f || !std::isfinite(time))
        return;
    m_fieldOfViewTarget = fieldOfView;
    if (time > 0.0f) {
        m_fieldOfViewRate = std::fabs(resolveFieldOfView(m_fieldOfView) - resolveFieldOfView(fieldOfView)) / time;
    } else {
        m_fieldOfView = fieldOfView;
        m_fieldOfViewRate = 0.0f;
    }
}

void Player::updateFieldOfView(float dt)
{
    if (m_fieldOfView == m_fieldOfViewTarget)
        return;
    const float current = resolveFieldOfView(m_fieldOfView);
    const float target = resolveFieldOfView(m_fieldOfViewTarget);
    const float step = m_fieldOfViewRate * dt;
    if (!(step > 0.0f) || std::fabs(target - current) <= step) {
        m_fieldOfView = m_fieldOfViewTarget;
        m_fieldOfViewRate = 0.0f;
        return;
    }
    m_fieldOfView = current < target ? current + step : current - step;
}

int Player::getNetworkId()
{
    // The id of its network state (index + 1 once the game server made it).
    return m_networkable ? m_networkable->id : 0;
}

} // namespace game

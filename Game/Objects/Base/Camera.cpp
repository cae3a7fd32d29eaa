/*
 * Turns the current view mode into an eye position and orientation, and decides which modes may be
 * entered. setViewMode is the gate: it checks the template and the view rules, then prepares the
 * state of the mode being entered. The chase, fly-by and trace views carry that state from one
 * getViewTransformation call to the next, so their result depends on earlier calls. update
 * advances m_clock, which times the fly-by points, and for the local player's camera also the
 * effect offsets and the closeness value. Those offsets are kept in members and are not mixed into
 * the returned matrix.
 */
#include "Game/Objects/Base/Camera.h"

#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Game/Objects/Base/CameraTemplate.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/IViewServices.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace world {

namespace {

// Start-up constants of the camera effects.
constexpr float kChaseSizeFactor = 2.0f;
// At 0 the forward speed has no influence in chaseView; a positive value would shorten the chase
// distance while the root moves forwards.
constexpr float kChaseLookAhead = 0.0f;
constexpr float kBobFrequency = 10.0f;
constexpr float kClosenessRadius = 7.0f;
constexpr float kBobAmplitude = 0.3f;
constexpr float kRecoilAmplitudeFactor = 0.6f;
constexpr float kRecoilFrequencyFactor = 1.0f;
constexpr float kShakeDuration = 0.6f;
constexpr float kShakeAmplitudeFactor = 2.0f;
// Full sine waves fitted into kShakeDuration: 7 in 0.6 seconds is about 11.7 waves a second.
constexpr float kShakeCycles = 7.0f;
constexpr float kClosenessInterval = 1.0f;
constexpr float kSpeedShakeAmplitude = 0.5f;
constexpr float kSpeedShakeFrequency = 40.0f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kEventViewChanged = 28;
// Goes out through the event manager on kEngineEventChannel, whereas kEventViewChanged is handed
// directly to the controllable object, so the two numbers are not interchangeable.
constexpr int kCoreEventViewChanged = 31;
constexpr int kEngineEventChannel = 2;

// Null when there is no player manager, so callers must allow for having no local player.
IPlayer* localPlayer()
{
    return g_playerManager ? g_playerManager->getLocalPlayer() : nullptr;
}

bool isAi(IPlayer* player)
{
    return player && player->hasFlags({PFIsAi, 0});
}

// Slerp between two unit directions held in quaternion-shaped records.
math::Vec3 slerpDirection(const math::Vec3& from, const math::Vec3& to, float k)
{
    const float d = math::Vec3::dot(from, to);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN; chaseView stores the result, so the NaN would persist in later calls.
    const float c = d < -1.0f ? -1.0f : d > 1.0f ? 1.0f : d;
    const float angle = std::acos(c);
    const float s = std::sin(angle);
    // For nearly equal directions the sine approaches 0 and the divisions below would blow up; a
    // straight blend is practically the same there.
    if (s < 1e-5f)
        return math::normalised(from * (1.0f - k) + to * k);
    // The weights follow the arc: for directions 90 degrees apart and k = 0.5, both are sin(45) /
    // sin(90), about 0.707, which gives the halfway direction.
    const float a = std::sin((1.0f - k) * angle) / s;
    const float b = std::sin(k * angle) / s;
    return math::normalised(from * a + to * b);
}

// Builds the camera's placement. The eye is written as the translation last, and traceView relies
// on this when it reads the eye back from the result.
math::Mat4 lookFrom(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up)
{
    math::Mat4 view;
    view.setLookAt(eye, target, up);
    view.setTranslation(eye);
    return view;
}

float terrainHeight(float x, float z)
{
    // The huge negative height stands for no terrain, so it loses in every fmax against a real
    // height.
    return physics::g_heightmapCluster ? physics::g_heightmapCluster->getHeight(x, z) : -1e30f;
}

float terrainSecondHeight(float x, float z)
{
    return physics::g_heightmapCluster ? physics::g_heightmapCluster->getSurfaceHeight(x, z) : -1e30f;
}

// The filter of the closeness test.
class ClosenessFilter final : public ObjectFilter {
public:
    ClosenessFilter() : ObjectFilter(OFIsRoot | OFIsDynamic) {}
    bool test(IObject* object) override
    {
        // Objects that fail the flag mask are dropped before the root, physics and interface
        // lookups are made.
        if (!testFlags(object))
            return false;
        IObject* root = getRoot(object);
        physics::IPhysicsNode* node = physics::getPhysicsNode(root);
        // Only mobile bodies with a mass of at least 5000 count, and below they must also be
        // occupied, so light or empty objects never cause the closeness effect.
        if (!node || !node->isMobile() || node->getMass() < 5000.0f)
            return false;
        IPlayerControlObject* control = root ? static_cast<IPlayerControlObject*>(
                                                   root->queryInterface(kIdPlayerControlObject))
                                             : nullptr;
        return control && control->isOccupied(false);
    }
};

} // namespace

void registerCameraVars()
{
    core::Vars::getInt("camera-recoil-type", 0);
}

bool cycleViewMode(ICamera* camera, bool forward)
{
    if (!camera || !camera->canCycleViewModes())
        return false;
    const int start = camera->getViewMode();
    int mode = start;
    for (int step = 0; step < 8; ++step) {
        // Adding 7 modulo 8 steps back by one without going negative: 3 becomes 2 and 0 becomes 7.
        mode = forward ? (mode + 1) % 8 : (mode + 7) % 8;
        if (mode == start)
            break;
        // The call is not forced, so the mode checks decide. The camera may settle on a different
        // number than the one tried, since CVMFirstPerson is stored as CVMInside.
        if (camera->setViewMode(mode, 0, false))
            return true;
    }
    return false;
}

Camera::Camera(CameraTemplate* t)
    : RotationalBundle(t), m_cameraTemplate(t), m_pcoId(t->m_pcoId), m_cameraId(t->m_cameraId)
{
    // chaseView reads x, y and z as a direction, and all three at zero mean none has been chosen
    // yet; w is only carried along.
    m_chaseDirection = math::Quat(0.0f, 0.0f, 0.0f, 1.0f);
}

Camera::~Camera() = default;

void* Camera::queryInterface(int interfaceId)
{
    // The cast selects the ICamera base. With two base classes its address can differ from this,
    // and the void pointer would lose that adjustment.
    if (interfaceId == kIdCamera)
        return static_cast<ICamera*>(this);
    return RotationalBundle::queryInterface(interfaceId);
}

void Camera::initialize()
{
    RotationalBundle::initialize();
    if (getParent()) {
        setContinuous(true);
        updateFlags(0, OFHasUpdate);
    }
}

void Camera::disableCachedObject()
{
    // Forced, because setViewMode otherwise returns early for a camera already inside and would
    // skip the field of view reset and the notifications.
    resetToInside(true);
    RotationalBundle::disableCachedObject();
}

void Camera::reset()
{
    // Zero direction and zero distance mark the chase state as unset, so the next chaseView call
    // jumps straight to its wanted position instead of easing over from an old one.
    m_chaseDirection = math::Quat(0.0f, 0.0f, 0.0f, 0.0f);
    m_chaseDistanceNow = 0.0f;
    m_viewTransformation = getAbsoluteTransformation();
    m_lastEyePosition = m_viewTransformation.getTranslation();
}

// --- view modes ----------------------------------------------------------------------

bool Camera::setViewMode(int mode, int, bool force)
{
    // Choosing the current mode again succeeds without side effects: no events, no field of view
    // reset and no change to the previous mode. Pass force to run them anyway.
    if (mode == m_viewMode && !force)
        return true;
    // External views are restricted only while the local player is alive; with no local player or
    // a dead one they stay open. The chase, front chase and fly-by cases use this value.
    bool external = true;
    IPlayer* local = localPlayer();
    if (local && local->isAlive())
        external = viewAllowsExternalViews();
    const CameraTemplate* t = m_cameraTemplate;
    int newMode = mode;
    switch (mode) {
    case CVMFirstPerson:
        if (!t->m_CVMInside)
            return false;
        // First person is an alias: the camera stores and later reports CVMInside.
        newMode = CVMInside;
        break;
    case CVMInside:
        if (!t->m_CVMInside)
            return false;
        break;
    case CVMNose:
        if (!t->m_CVMNose || !viewAllowsNoseCam())
            return false;
        break;
    case CVMChase:
    case CVMFrontChase:
        if (!(mode == CVMChase ? t->m_CVMChase : t->m_CVMFrontChase) || !external)
            return false;
        // Drops the chase direction and distance of an earlier use, which could belong to a quite
        // different heading.
        reset();
        break;
    case CVMFlyBy:
        if (!t->m_CVMFlyBy || !external)
            return false;
        // Old points would keep the eye at a place chosen during an earlier fly-by.
        m_flyByHistory.clear();
        break;
    case CVMTrace: {
        if (!t->m_CVMTrace)
            return false;
        const math::Vec3 eye = eyePosition();
        IObject* root = getRoot(this);
        // Starts the trace point 20 units ahead of the eye along the root's forward row. The eye
        // is saved with it because traceView shifts the point by the eye's movement since then.
        m_tracePoint = eye + 20.0f * root->getAbsoluteTransformation().getRow(2);
        m_lastEyePosition = eye;
        m_flyByHistory.clear();
        break;
    }
    case CVMExternTrace: {
        if (!t->m_CVMExternTrace)
            return false;
        const math::Vec3 origin = m_externalTransformation.getTranslation();
        // A translation of exactly zero is taken as no external transformation having been set, so
        // a matrix placed at the world origin is refused too.
        if (origin.x == 0.0f && origin.y == 0.0f && origin.z == 0.0f)
            return false;
        m_externalTransformation.transformPoint(20.0f * m_externalTransformation.getRow(2), m_tracePoint);
        break;
    }
    default:
        return false;
    }
    applyCockpitRule(newMode, 0);
    // Reached only once the mode is accepted, so a refused call leaves both mode members as they
    // were. A forced call with the current mode makes the previous mode equal to it.
    m_previousViewMode = m_viewMode;
    m_viewMode = newMode;
    // Restarts the inside view's smoothing from the present orientation; otherwise it would swing
    // over from wherever it was last left.
    m_insideRotation.fromMatrix(getAbsoluteTransformation());

    IPlayerControlObject* control = nullptr;
    IObject* controlObject = findPlayerControlAncestor(this, &control);
    if (control) {
        if (IPlayer* occupant = control->getOccupingPlayer())
            occupant->setFieldOfView(0.0f, 0.0f);
    }
    // Without a controllable ancestor the player a projectile root names gets
    // the reset; projectiles are reached through their own subsystem.
    if (controlObject && local && (local->getVehicle() == controlObject || local->getDefaultVehicle() == controlObject)) {
        // Sent after m_viewMode is updated, so a receiver that asks the camera sees the new mode.
        // Only the local player's current or default vehicle triggers the two events.
        controlObject->handleEvent(kEventViewChanged, local->getIndex(), 0);
        if (core::g_eventManager)
            core::g_eventManager->sendEvent(kEngineEventChannel, kCoreEventViewChanged, static_cast<ICamera*>(this));
    }
    return true;
}

void Camera::restorePreviousViewMode()
{
    // An accepted switch stores the mode being left as the previous one, so calling this twice
    // toggles between two modes. If that mode is now refused, the view stays as it is.
    setViewMode(m_previousViewMode, 0, false);
}

void Camera::resetToInside(bool force)
{
    m_flyByHistory.clear();
    // If the template has no inside view, the next mode that is accepted is taken instead.
    if (!setViewMode(CVMInside, 0, force))
        cycleViewMode(this, true);
    // Must follow setViewMode, which has just stored the mode being left; a later restore then
    // aims at the inside view rather than the old one.
    m_previousViewMode = CVMInside;
    m_spareDirection = math::Vec3(0.0f, 0.0f, -1.0f);
    m_externalTransformation.setIdentity();
    reset();
}

void Camera::resetKeepMode(bool force)
{
    m_flyByHistory.clear();
    if (!setViewMode(m_viewMode, 0, force))
        cycleViewMode(this, true);
    m_spareDirection = math::Vec3(0.0f, 0.0f, -1.0f);
    m_externalTransformation.setIdentity();
    reset();
}

void Camera::applyCockpitRule(int, int)
{
    // The rule sets the level of detail of the vehicle model's geometries;
    // it acts only for the local player's vehicle and only where the object
    // has a geometry extension, which the drawing side attaches. The game
    // server has neither.
    IPlayer* local = localPlayer();
    IPlayerControlObject* control = nullptr;
    IObject* controlObject = findPlayerControlAncestor(this, &control);
    if (!local || !control || control->getOccupingPlayer() != local)
        return;
    if (!ObjectUtils::getGeometry(controlObject) && !ObjectUtils::getGeometry(getRoot(this)))
        return;
}

// --- ICamera values ------------------------------------------------------------------

bool Camera::isMouseLookToggled()
{
    return m_cameraTemplate->m_toggleMouseLook;
}

int Camera::getPcoId()
{
    // -1 means not yet known. The number found on the ancestor is cached, but the 0 given without
    // an ancestor is not, so a camera attached later can still find its number.
    if (m_pcoId != -1)
        return m_pcoId;
    IPlayerControlObject* control = nullptr;
    findPlayerControlAncestor(this, &control);
    if (!control)
        return 0;
    m_pcoId = control->getIdNumber();
    return m_pcoId;
}

void Camera::shake(float amplitude)
{
    // A new shake restarts the timer and replaces the amplitude, even when the running one is
    // stronger. m_strongestShake keeps the maximum separately, and its time changes only with a
    // new maximum.
    m_shakeTimer = kShakeDuration;
    m_shakeAmplitude = amplitude;
    if (m_cameraTemplate->m_cameraShakeSensitivity != 0.0f && amplitude > m_strongestShake) {
        m_strongestShake = amplitude;
        m_shakeTime = core::getGameTime();
    }
}

float Camera::getFOV()
{
    // The nose view counts as a world view here, as do the external ones.
    return m_viewMode == CVMInside ? m_cameraTemplate->m_insideFOV : m_cameraTemplate->m_worldFOV;
}

bool Camera::allowDynamicLights()
{
    return m_viewMode == CVMInside ? m_cameraTemplate->m_allowInsideDynamicLights : true;
}

bool Camera::takeOverInput()
{
    return m_cameraTemplate->m_takeOverInput;
}

bool Camera::useWorldSun()
{
    // The template flag allows a static sun inside, so it is inverted: with the flag set, the
    // inside view does not use the world sun.
    return m_viewMode == CVMInside ? !m_cameraTemplate->m_allowInsideStaticSun : true;
}

math::Vec3 Camera::getSunDirection()
{
    return m_cameraTemplate->m_insideStaticSunDirection;
}

math::Vec3 Camera::getSunColor()
{
    return m_cameraTemplate->m_insideStaticSunColor;
}

math::Vec3 Camera::getSunDamageColor()
{
    return m_cameraTemplate->m_insideStaticSunDamageColor;
}

float Camera::getDamageFrequency()
{
    return m_cameraTemplate->m_insideDamageFrequency;
}

float Camera::getDamageThreshold()
{
    return m_cameraTemplate->m_insideDamageThreshold;
}

math::Vec3 Camera::getAmbientColor()
{
    return m_cameraTemplate->m_insideStaticSunAmbientColor;
}

math::Vec3 Camera::getColorTransform()
{
    return m_cameraTemplate->m_colorTransform;
}

float Camera::getSaturation()
{
    return m_cameraTemplate->m_saturation;
}

bool Camera::useColorTransform()
{
    return m_cameraTemplate->m_useColorTransform;
}

// --- stepping ------------------------------------------------------------------------

void Camera::startRecoil(float frequency, float amplitude)
{
    // Requests in other views are dropped, not queued for a later switch.
    if (m_viewMode != CVMInside && m_viewMode != CVMNose)
        return;
    m_recoilOn = true;
    m_recoilPhase = 0.0f;
    m_recoilFrequency = frequency;
    m_recoilAmplitude = amplitude;
}

void Camera::runOscillators(float dt)
{
    if (m_recoilOn) {
        m_recoilPhase += dt * m_recoilFrequency * kRecoilFrequencyFactor;
        // One recoil is a single sine wave: a frequency of 4 ends it after 0.25 seconds. The
        // offset is zeroed because the last sample rarely lands exactly on 0.
        if (m_recoilPhase > 1.0f) {
            m_recoilOn = false;
            m_recoilOffset = 0.0f;
        } else {
            m_recoilOffset = std::sin(kTwoPi * m_recoilPhase) * m_recoilAmplitude * kRecoilAmplitudeFactor;
        }
    }
    const CameraTemplate* t = m_cameraTemplate;
    physics::IPhysicsNode* node = physics::getPhysicsNode(getRoot(this));
    if (node && t->m_cameraShakeStartSpeed > 0.0f) {
        const float speed = node->getVelocity().length();
        const float start = t->m_cameraShakeStartSpeed;
        if (speed > start) {
            m_speedShakePhase += dt;
            // Strength grows linearly between the two speeds: start 10, maximum 30 and speed 20
            // give 0.5, hence a swing of 0.25. A maximum not above the start gives full strength
            // at once and avoids dividing by zero or a negative range.
            const float m = t->m_cameraShakeMaxSpeed > start
                                ? math::clamp01((speed - start) / (t->m_cameraShakeMaxSpeed - start))
                                : 1.0f;
            m_speedShakeOffset =
                std::sin(std::fmod(m_speedShakePhase * kSpeedShakeFrequency, kTwoPi)) * m * kSpeedShakeAmplitude;
        } else {
            m_speedShakeOffset = 0.0f;
        }
    }
    IObject* parent = getParent();
    IObjectTemplate* parentTemplate = parent ? parent->getTemplate() : nullptr;
    // Bobbing needs a soldier as direct parent and a heavy occupied object nearby. m_closeness
    // comes from the last runClosenessTest, so it can be about a second old.
    if (parentTemplate && parentTemplate->castToClass(kClassIdSoldierTemplate) && m_closeness > 0.0f) {
        m_bobPhase += dt * kBobFrequency;
        // A loop, because a step longer than 0.1 seconds advances the phase by more than one whole
        // cycle.
        while (m_bobPhase > 1.0f)
            m_bobPhase -= 1.0f;
        m_bobOffset = std::sin(kTwoPi * m_bobPhase) * kBobAmplitude * m_closeness;
    } else {
        m_bobPhase = 0.0f;
        m_bobOffset = 0.0f;
    }
    if (m_shakeTimer > 0.0f) {
        m_shakeTimer -= dt;
        // u runs from 0 to 1 over the shake, and 1 - u fades it out. With 0.45 seconds left, u is
        // 0.25, the sine is -1 and the offset is -1.5 times the amplitude.
        const float u = 1.0f - m_shakeTimer / kShakeDuration;
        m_shakeOffset = std::sin(u * kShakeCycles * kTwoPi) * (1.0f - u) * m_shakeAmplitude * kShakeAmplitudeFactor;
    }
}

void Camera::runClosenessTest()
{
    // Cleared before the mode test, so leaving the inside or nose view ends the effect at the next
    // test.
    m_closeness = 0.0f;
    m_nearbyObjects.clear();
    if ((m_viewMode != CVMInside && m_viewMode != CVMNose) || !g_objectManager)
        return;
    const math::Vec3 eye = eyePosition();
    ClosenessFilter filter;
    g_objectManager->querySphere(eye, kClosenessRadius, m_nearbyObjects, &filter, false);
    IObject* ownRoot = getRoot(this);
    for (IObject* o : m_nearbyObjects) {
        if (o == ownRoot)
            continue;
        const float d = math::distance(o->getAbsolutePosition(), eye);
        // The nearest object decides: at distance 3.5 the value is 0.5, at the eye 1. An origin
        // beyond the radius gives a negative value, which fmax discards.
        m_closeness = std::fmax(m_closeness, (kClosenessRadius - d) / kClosenessRadius);
    }
}

void Camera::update(float dt, int flags)
{
    // Steps carrying this flag bypass everything camera-specific, including m_clock and the
    // timers, and reach the base class only for a networkable camera.
    if (flags & 4) {
        if (getNetworkable())
            RotationalBundle::update(dt, flags);
        return;
    }
    IPlayerControlObject* control = nullptr;
    findPlayerControlAncestor(this, &control);
    IPlayer* occupant = control ? control->getOccupingPlayer() : nullptr;
    IPlayer* local = localPlayer();
    const bool forLocal = occupant && occupant == local;
    if (forLocal)
        runOscillators(dt);
    // Advances whether or not the camera is occupied, since the fly-by points are stamped with it.
    m_clock += dt;
    if (forLocal) {
        // Runs the sphere query roughly once a second instead of on each step.
        if (m_closenessTimer > kClosenessInterval) {
            runClosenessTest();
            m_closenessTimer = 0.0f;
        } else {
            m_closenessTimer += dt;
        }
    }
    if (occupant) {
        const bool flyBy = occupant->getFlyByFlag();
        // The remembered mode doubles as the switch state. It is set even if fly-by is refused, so
        // the request is made once per flag change and not repeated on each step.
        if (flyBy && m_rememberedViewMode == kNoCameraViewMode) {
            m_rememberedViewMode = m_viewMode;
            setViewMode(CVMFlyBy, 0, false);
        } else if (!flyBy && m_rememberedViewMode != kNoCameraViewMode) {
            setViewMode(m_rememberedViewMode, 0, false);
            m_rememberedViewMode = kNoCameraViewMode;
        }
    }
    RotationalBundle::update(dt, flags);
}

void Camera::handlePlayerInput(IPlayer* player, const io::PlayerInputFrame& record, float dt, int flags)
{
    if (m_viewMode == CVMTrace)
        return;
    // The value counts only if its bit in the valid mask is set.
    const bool lookHeld = (record.validMask >> io::PIMouseLook & 1u) && record.values[io::PIMouseLook] > 0.5f;
    if (!m_cameraTemplate->m_toggleMouseLook || lookHeld) {
        RotationalBundle::handlePlayerInput(player, record, dt, flags);
        return;
    }
    m_rotationSpeed = math::Vec3();
    m_input = math::Vec3();
    const math::Vec3 before = m_rotation;
    // With toggled mouse look and the key released, the view swings back to centre, keeping three
    // quarters of its turn per call: 40, 30, 22.5. dt is not used, so the pace follows the call
    // rate.
    m_rotation = m_rotation * 0.75f;
    if (m_rotation.x != before.x || m_rotation.y != before.y || m_rotation.z != before.z)
        clampToLimits();
}

void Camera::handleEvent(int event, int a, int b)
{
    IPlayer* player = g_playerManager ? g_playerManager->getPlayer(a) : nullptr;
    if (event == kEventPlayerEnters) {
        // Forgets the mode saved for an earlier occupant, so update does not restore it for the
        // new one.
        m_rememberedViewMode = kNoCameraViewMode;
        if (player && !isAi(player)) {
            // Fly-by is enabled only by a human entering; any player leaving turns it off, after
            // which flyByView repeats the last view.
            m_flyByOn = true;
            m_flyByHistory.clear();
            reset();
        }
        if (player && player == localPlayer())
            applyCockpitRule(-1, 1);
    } else if (event == kEventPlayerLeaves) {
        m_flyByOn = false;
        if (player && player == localPlayer())
            applyCockpitRule(-1, -1);
    }
    RotationalBundle::handleEvent(event, a, b);
}

// --- views ---------------------------------------------------------------------------

math::Mat4 Camera::getViewTransformation(float dt)
{
    const CameraTemplate* t = m_cameraTemplate;
    switch (m_viewMode) {
    case CVMInside: {
        const math::Mat4& absolute = getAbsoluteTransformation();
        m_viewTransformation = absolute;
        // A factor of 1 means no smoothing. Otherwise each call covers that fraction of the
        // remaining turn, independent of dt, while the position follows the object without delay.
        if (t->m_insideViewInterpolate != 1.0f) {
            math::Quat target;
            target.fromMatrix(absolute);
            m_insideRotation.slerp(m_insideRotation, target, t->m_insideViewInterpolate);
            m_insideRotation.normalize();
            m_insideRotation.toMatrix(m_viewTransformation);
            m_viewTransformation.setTranslation(absolute.getTranslation());
        }
        break;
    }
    case CVMNose: {
        m_viewTransformation = getAbsoluteTransformation();
        math::Vec3 offset = t->m_nosePos;
        // The nose offset is given in the parent's axes, so it is turned into world axes before
        // being added.
        if (IObject* parent = getParent())
            parent->getAbsoluteTransformation().rotateVectorInPlace(offset);
        m_viewTransformation.setTranslation(m_viewTransformation.getTranslation() + offset);
        break;
    }
    case CVMChase:
        m_viewTransformation = chaseView(dt, 1.0f);
        break;
    case CVMFrontChase:
        m_viewTransformation = chaseView(dt, -1.0f);
        break;
    case CVMFlyBy:
        m_viewTransformation = flyByView();
        break;
    case CVMTrace:
        m_viewTransformation = traceView();
        break;
    default:
        m_viewTransformation = getAbsoluteTransformation();
        break;
    }
    return m_viewTransformation;
}

math::Mat4 Camera::chaseView(float dt, float s)
{
    const CameraTemplate* t = m_cameraTemplate;
    IObject* root = getRoot(this);
    IObject* target = root;
    // -1 selects the root. Other values climb that many parents from the camera itself, so 0 is
    // the camera, and the climb stops at the top of the tree.
    if (t->m_chaseParentIndex != -1) {
        target = this;
        for (int i = 0; i < t->m_chaseParentIndex && target->getParent(); ++i)
            target = target->getParent();
    }
    const math::Mat4& targetAbs = target->getAbsoluteTransformation();
    math::Vec3 chasePoint;
    if (anyNonZero(t->m_chaseOffset))
        targetAbs.transformPoint(t->m_chaseOffset, chasePoint);
    else
        chasePoint = root->getAbsolutePosition();

    IObject* parent = getParent();
    auto isSoldier = [](IObject* o) {
        return o && o->getTemplate() && o->getTemplate()->castToClass(kClassIdSoldierTemplate);
    };
    // True for a soldier who is part of some larger, non-soldier object; the chase is then sized
    // by that object instead of the template's distance.
    const bool soldierCase = isSoldier(parent) && !isSoldier(root);
    float distance;
    float angle;
    if (t->m_chaseDistance == -1.0f || soldierCase) {
        // A radius of 5 gives a distance of 10, and the lower bound of 2 keeps small objects at 4
        // or more.
        distance = std::fmax(2.0f, root->getPhysicBoundingRadius()) * kChaseSizeFactor;
        angle = soldierCase ? 0.3f : t->m_chaseAngle;
    } else {
        distance = t->m_chaseDistance;
        angle = t->m_chaseAngle;
    }
    const math::Vec3 wanted = math::normalised(-s * targetAbs.getRow(2) + angle * targetAbs.getRow(1));
    // The share of the gap closed in this call: stiffness 5 and a 0.02 second step give 0.1. The
    // clamp stops a long step from overshooting.
    const float k = math::clamp01(t->m_followStiffness * dt);
    math::Vec3 direction(m_chaseDirection.x, m_chaseDirection.y, m_chaseDirection.z);
    if (!anyNonZero(direction))
        direction = wanted;
    else
        direction = slerpDirection(direction, wanted, k);
    m_chaseDirection = math::Quat(direction.x, direction.y, direction.z, m_chaseDirection.w);
    if (m_chaseDistanceNow <= 0.0f) {
        m_chaseDistanceNow = distance;
    } else {
        float lookAhead = 0.0f;
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(root))
            lookAhead = math::Vec3::dot(node->getVelocity(), root->getAbsoluteTransformation().getRow(2)) *
                        kChaseLookAhead;
        // Eases like the direction: from 10 towards 20 with k = 0.1 gives 11.
        m_chaseDistanceNow = (1.0f - k) * m_chaseDistanceNow + k * (distance - lookAhead);
    }
    math::Vec3 eye = chasePoint + m_chaseDistanceNow * direction;
    // Keeps the eye one unit above the higher of the two terrain heights. The stored direction and
    // distance stay untouched, so the eye drops back by itself once the ground falls away.
    const float floor = std::fmax(terrainHeight(eye.x, eye.z), terrainSecondHeight(eye.x, eye.z)) + 1.0f;
    if (physics::g_heightmapCluster && eye.y < floor)
        eye.y = floor;
    return lookFrom(eye, chasePoint, math::Vec3(0.0f, 1.0f, 0.0f));
}

math::Mat4 Camera::flyByView()
{
    // Falls back on the view stored by the last call, which is why getViewTransformation keeps its
    // result in a member.
    if (!getParent() || !m_flyByOn)
        return m_viewTransformation;
    IObject* root = getRoot(this);
    const math::Mat4& rootAbs = root->getAbsoluteTransformation();
    math::Vec3 offset = 1.2f * root->getPhysicBoundingRadius() * rootAbs.getRow(2);
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(root))
        offset += 0.3f * node->getVelocity();
    const math::Vec3 eyeNow = eyePosition();
    // Places the point ahead of the object. With m_flyByScale at 8 the factor is 3.2, so a radius
    // of 10 puts it 38.4 units ahead, plus 0.96 times the velocity.
    math::Vec3 point = eyeNow + m_flyByScale * 0.4f * offset;
    if (physics::g_heightmapCluster)
        point.y = std::fmax(point.y, terrainSecondHeight(point.x, point.z) + 1.0f);
    // The eye holds one point while the object passes it; a further point is added only once the
    // first is 8 * 60 = 480 clock units old.
    if (m_flyByHistory.empty() || m_clock - m_flyByHistory.front().time >= m_flyByScale * 60.0f)
        m_flyByHistory.push_back({point, m_clock});
    // Drops points whose successor already lies in the past, but always leaves one, since front()
    // below needs it.
    while (m_flyByHistory.size() > 1 && m_flyByHistory[1].time < m_clock)
        m_flyByHistory.erase(m_flyByHistory.begin());
    math::Vec3 eye = m_flyByHistory.front().position;
    if (m_flyByHistory.size() > 1) {
        const FlyByPoint& a = m_flyByHistory[0];
        const FlyByPoint& b = m_flyByHistory[1];
        const float span = b.time - a.time;
        // Two points with the same time would divide by zero, so the older one is used.
        const float f = span > 0.0f ? std::fmax(0.0f, (m_clock - a.time) / span) : 0.0f;
        eye = a.position + f * (b.position - a.position);
    }
    if (physics::g_heightmapCluster) {
        const float ground = terrainHeight(eye.x, eye.z) + 0.5f;
        if (ground > eye.y)
            eye.y = ground;
    }
    return lookFrom(eye, eyeNow, math::Vec3(0.0f, 1.0f, 0.0f));
}

math::Mat4 Camera::traceView()
{
    const math::Vec3 eye = eyePosition();
    // Moves the trace point along with the eye, so travelling alone does not turn the view.
    m_tracePoint += eye - m_lastEyePosition;
    IObject* targetObject = nullptr;
    IPlayerControlObject* control = nullptr;
    findPlayerControlAncestor(this, &control);
    IPlayer* occupant = control ? control->getOccupingPlayer() : nullptr;
    if (occupant && g_playerManager)
        if (IPlayer* followed = g_playerManager->getPlayer(occupant->getFollowedPlayerIndex()))
            if (followed->isAlive())
                targetObject = followed->getVehicle();
    IObject* parent = getParent();
    const math::Mat4& parentAbs = parent ? parent->getAbsoluteTransformation() : math::Mat4::identity();
    const math::Vec3 forward = parentAbs.getRow(2);
    // A target within 2 units of the eye gives no steady direction, so it is treated like having
    // none. Otherwise the point closes a fifth of the gap per call.
    if (targetObject && math::distance(targetObject->getAbsolutePosition(), eye) > 2.0f) {
        m_tracePoint = m_tracePoint + 0.2f * (targetObject->getAbsolutePosition() - m_tracePoint);
    } else {
        const math::Vec3 ahead = eye + 20.0f * forward;
        const math::Vec3 toTrace = math::normalised(m_tracePoint - eye);
        // Within about 26 degrees of the forward axis, ahead or behind, the point snaps to 20
        // units ahead; further off it moves a tenth of the way per call.
        if (std::fabs(math::Vec3::dot(toTrace, forward)) > 0.9f)
            m_tracePoint = ahead;
        else
            m_tracePoint = m_tracePoint + 0.1f * (ahead - m_tracePoint);
    }
    // Uses the parent's up row, not the world's, so this view rolls with the parent, unlike the
    // chase and fly-by views.
    const math::Mat4 view = lookFrom(eye, m_tracePoint, parentAbs.getRow(1));
    m_lastEyePosition = view.getTranslation();
    return view;
}

} // namespace world

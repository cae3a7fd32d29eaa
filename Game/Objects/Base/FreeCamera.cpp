/*
 * Runs a camera that flies freely on player input or, in trace mode, looks at a watched object or
 * a living team mate. enter takes an occupant and turns updates on; handlePlayerInput then flies
 * the camera or switches the mode, update moves it along with the spectated player's vehicle, and
 * getViewTransformation yields the view. m_mode picks free flight or trace, and within trace
 * m_spectated picks followView, or deathView when it is -1. Both trace views keep smoothed state
 * from call to call. The camera holds a reference on its occupant and owns the handle of the
 * watched object.
 */
#include "Game/Objects/Base/FreeCamera.h"

#include "Core/Vars.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/IViewServices.h"
#include "Scene/Object/ObjectHandle.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <cmath>

namespace world {

namespace {

constexpr int kNetworkableFreeCamera = 39002;

// Holds pointers to the variables, not copies, so the code that reads them dereferences at each
// use.
struct FreeCameraVars {
    float* slow;
    float* normal;
    float* fast;
    float* stiffness;
    float* interpolateAttachObject;
    float* deathTerrainOffset;
    float* interpolateKeys;
    float* interpolateMouse;
};

const FreeCameraVars& vars()
{
    // The names are looked up once, on the first call; the second argument is the default value.
    static const FreeCameraVars v{
        core::Vars::getFloat("cam-slow", 0.1f),
        core::Vars::getFloat("cam-normal", 1.0f),
        core::Vars::getFloat("cam-fast", 10.0f),
        core::Vars::getFloat("cam-stiffness", 1.5f),
        core::Vars::getFloat("cam-interpolate-attachobject", 1.2f),
        core::Vars::getFloat("deathcam-terrainoffset", 0.8f),
        core::Vars::getFloat("cam-free-interpolate-keys", 1.0f),
        core::Vars::getFloat("cam-free-interpolate-mouse", 1.0f),
    };
    return v;
}

// An action whose bit is not set in the mask reads as 0, whatever its slot in values holds. For
// action 3 the mask 8 shifts to 1 and the value counts; the mask 4 shifts to 0 and it does not.
float inputOf(const io::PlayerInputFrame& record, int action)
{
    return (record.validMask >> action & 1u) ? record.values[action] : 0.0f;
}

// Moves s by a fixed share of the remaining gap at each call, without regard to the frame time.
// From 0 towards 1 with factor 0.25 it gives 0.25, then 0.4375; factor 1 copies the input. The cut
// at 0.001 ends the long tail, so a released control comes to a full stop.
void smooth(float& s, float input, float factor)
{
    s += (input - s) * factor;
    if (std::fabs(s) < 0.001f)
        s = 0.0f;
}

math::Mat4 lookFrom(const math::Vec3& eye, const math::Vec3& target)
{
    math::Mat4 view;
    view.setLookAt(eye, target, math::Vec3(0.0f, 1.0f, 0.0f));
    // The eye goes into the translation, so the result can be used like an object's
    // transformation, placed at the eye.
    view.setTranslation(eye);
    return view;
}

} // namespace

// Forces the lookup now, ahead of the first camera that needs the values.
void registerFreeCameraVars()
{
    vars();
}

// --- template ------------------------------------------------------------------------

FreeCameraTemplate::FreeCameraTemplate()
{
    updateFlags(FreeCameraTemplate::getDefaultFlags(), 0);
}

int FreeCameraTemplate::getClassId()
{
    return kClassIdFreeCameraTemplate;
}

IObjectTemplate* FreeCameraTemplate::castToClass(int classId)
{
    if (classId == kClassIdFreeCameraTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

IObject* FreeCameraTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new FreeCamera(this);
}

bool FreeCameraTemplate::saveConsoleLines(std::ostream& stream)
{
    // The bundle's lines first: they make the template active and keep what
    // the camera shares with every bundle.
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text = "ObjectTemplate.worldFOV ";
    io::appendConsoleFloat(text, m_worldFOV);
    text += "\nObjectTemplate.insideFOV ";
    io::appendConsoleFloat(text, m_insideFOV);
    text += '\n';
    return writeConsoleText(stream, text);
}

// --- object --------------------------------------------------------------------------

FreeCamera::FreeCamera(FreeCameraTemplate* t) : Bundle(t)
{
    // A new camera starts without updates; enter turns them on and exit turns them off again.
    updateFlags(OFIsDynamic, OFHasUpdate);
}

FreeCamera::~FreeCamera()
{
    ObjectHandle::release(m_watched);
    // Balances the addRef in enter when the camera goes while still occupied.
    if (m_occupant)
        m_occupant->release();
}

FreeCameraTemplate* FreeCamera::freeTemplate() const
{
    IObjectTemplate* t = getTemplate();
    return t ? static_cast<FreeCameraTemplate*>(t->castToClass(kClassIdFreeCameraTemplate)) : nullptr;
}

// The class has several interface bases, so each pointer is cast to the requested one before it
// becomes void*.
void* FreeCamera::queryInterface(int interfaceId)
{
    switch (interfaceId) {
    case kIdCamera:
        return static_cast<ICamera*>(this);
    case kIdEntryPoint:
        return static_cast<IEntryPoint*>(this);
    case kIdPlayerControlObject:
        return static_cast<IPlayerControlObject*>(this);
    default:
        return Bundle::queryInterface(interfaceId);
    }
}

void FreeCamera::onInitialize()
{
    FreeCameraTemplate* t = freeTemplate();
    if (t && !t->getNetworkableInfo().empty())
        ObjectUtils::createNetworkable(this, kNetworkableFreeCamera);
}

void FreeCamera::destroy(bool calledDirectly)
{
    if (isObjectDestroyed())
        return;
    // The view services must drop the camera before the bundle is torn down. The check above keeps
    // a second destroy from repeating either step.
    if (IViewServices* services = getViewServices())
        services->removePlayerControlObject(this);
    Bundle::destroy(calledDirectly);
}

int FreeCamera::getTeam()
{
    return m_occupant ? m_occupant->getTeam() : 0;
}

IObject* FreeCamera::getWatchedObject() const
{
    return m_watched ? m_watched->object : nullptr;
}

void FreeCamera::setWatched(IObject* object)
{
    // The new handle is fetched before the old one is released, so setting the same object again
    // does not drop it in between.
    ObjectHandle* handle = object ? object->getHandle() : nullptr;
    ObjectHandle::release(m_watched);
    m_watched = handle;
}

bool FreeCamera::enter(IPlayer* player)
{
    if (!player)
        return false;
    updateFlags(OFHasUpdate, 0);
    // The new reference is taken before the old occupant is released, so a player who enters twice
    // is not freed on the way.
    player->addRef();
    if (m_occupant)
        m_occupant->release();
    m_occupant = player;
    player->setVehicle(this, -1, false);
    return true;
}

void FreeCamera::exit()
{
    if (m_occupant) {
        IPlayer* player = m_occupant;
        // The member is cleared before the player is told, so a call back into the camera finds it
        // empty. The reference is released last and keeps the player alive through setVehicle.
        m_occupant = nullptr;
        player->setVehicle(nullptr, -1, false);
        player->release();
    }
    updateFlags(0, OFHasUpdate);
}

void FreeCamera::exitAndForgetWatched()
{
    setWatched(nullptr);
    exit();
}

// --- modes ---------------------------------------------------------------------------

bool FreeCamera::chooseTeamMate()
{
    if (!g_playerManager || !m_occupant)
        return false;
    const int team = m_occupant->getTeam();
    std::vector<IPlayer*> candidates;
    for (IPlayer* p : g_playerManager->getPlayers())
        if (p && p != m_occupant && p->isAlive() && p->getTeam() == team)
            candidates.push_back(p);
    if (candidates.empty())
        return false;
    // Steps to the candidate after the one now spectated and wraps at the end. With living team
    // mates 4, 7 and 9, a current 7 gives 9, and 9 gives 4; a current player not in the list gives
    // 4. On failure m_spectated keeps its value.
    std::size_t next = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i]->getIndex() == m_spectated)
            next = i + 1 < candidates.size() ? i + 1 : 0;
    m_spectated = candidates[next]->getIndex();
    return true;
}

bool FreeCamera::setViewMode(int mode, int, bool)
{
    return switchViewMode(mode, nullptr);
}

bool FreeCamera::switchViewMode(int mode, IObject* watched)
{
    // Any mode other than trace is treated as the inside view.
    if (mode != CVMTrace) {
        m_mode = CVMInside;
        resetToInside(false);
        return true;
    }
    m_mode = CVMTrace;
    m_spectated = -1;
    // A zero direction tells deathView to start afresh.
    m_deathDirection = math::Quat(0.0f, 0.0f, 0.0f, 0.0f);
    m_followTimer = 0.0f;
    // Null keeps the object set earlier, so trace mode can resume with it.
    if (watched)
        setWatched(watched);
    IObject* object = getWatchedObject();
    if (!object) {
        // Without an object a team mate is followed instead, and without one of those the camera
        // falls back to the inside view. The call reports success in both cases.
        if (!chooseTeamMate())
            m_mode = CVMInside;
        return true;
    }
    // The camera is placed on the object first, because the focus point is then read from the
    // camera's own position.
    setAbsoluteTransformation(object->getAbsoluteTransformation());
    IObject* root = getRoot(object);
    // Three radii of the whole tree, but at least 3: a radius of 0.5 gives 3 and a radius of 4
    // gives 12.
    m_targetDistance = std::fmax(3.0f, 3.0f * (root ? root->getBoundingRadius() : 0.0f));
    m_focusPoint = getAbsolutePosition();
    m_baseDirection = object->getAbsoluteTransformation().getRow(2);
    // With m_spectated at -1 and a zero direction this call seeds the death view. The time step of
    // 0 keeps it from moving any further yet.
    m_viewTransformation = getViewTransformation(0.0f);
    resetToInside(false);
    return true;
}

void FreeCamera::resetToInside(bool force)
{
    if (force && m_occupant)
        m_occupant->setFieldOfView(0.0f, 0.0f);
}

float FreeCamera::getFOV()
{
    // 1.2 is the answer when there is no template. Otherwise the inside value serves free flight
    // and the world value serves trace mode.
    FreeCameraTemplate* t = freeTemplate();
    if (!t)
        return 1.2f;
    return m_mode == CVMInside ? t->m_insideFOV : t->m_worldFOV;
}

// --- input ---------------------------------------------------------------------------

void FreeCamera::handlePlayerInput(IPlayer*, const io::PlayerInputFrame& record, float dt, int)
{
    // A camera attached to a parent takes no input of its own.
    if (getParent())
        return;
    const bool action = inputOf(record, io::PIAction) > 0.5f;
    if (world::isServerGame() && viewAllowsFreeCam() && m_armed && action) {
        // With nothing to look at the mode stays as it is. The button stays armed, so holding it
        // tries again on the next frame.
        if (m_mode == CVMInside && !getWatchedObject() && !chooseTeamMate())
            return;
        // Free flight takes over where the trace view stood. This must come before the mode
        // changes, since in the inside mode the view is just the camera's own transformation.
        if (m_mode == CVMTrace)
            setAbsoluteTransformation(getViewTransformation(0.0f));
        m_armed = false;
        m_mode = m_mode == CVMTrace ? CVMInside : CVMTrace;
        return;
    }
    // A held button switches once; it arms again when released.
    if (!action)
        m_armed = true;
    const bool toggle = inputOf(record, io::PIToggleCameraMode) > 0.5f;
    if (m_mode == CVMTrace && world::isServerGame()) {
        if (toggle && m_toggleArmed && chooseTeamMate())
            m_followTimer = 10.0f;
        // Rearms only on a frame without the button. For frames reading 0, 1, 1, 0, 1 the team
        // mate changes on the second and the fifth.
        m_toggleArmed = !toggle;
    } else if (m_mode == CVMInside) {
        freeFlight(record, dt);
    }
}

void FreeCamera::freeFlight(const io::PlayerInputFrame& record, float dt)
{
    IViewServices* services = getViewServices();
    // One of the three permissions is enough, but the game status must fit as well; status 4
    // counts only on a server.
    const bool allowed = viewAllowsFreeCam() || (services && services->getFreeFlightSwitch()) ||
                         (m_occupant && m_occupant->getIsSpectator());
    const int status = viewGameStatus();
    if (!allowed || !(status == 1 || (status == 4 && world::isServerGame())))
        return;
    const FreeCameraVars& v = vars();
    smooth(m_yawRate, inputOf(record, io::PIMouseLookX), *v.interpolateMouse);
    smooth(m_pitchRate, inputOf(record, io::PIMouseLookY), *v.interpolateMouse);
    smooth(m_strafe, inputOf(record, io::PIYaw), *v.interpolateKeys);
    smooth(m_throttle, inputOf(record, io::PIThrottle), *v.interpolateKeys);
    smooth(m_up, inputOf(record, io::PILie) > 0.5f ? 1.0f : 0.0f, *v.interpolateKeys);
    smooth(m_down, inputOf(record, io::PICrouch) > 0.5f ? 1.0f : 0.0f, *v.interpolateKeys);
    // Slow wins over fast. The second half of the fast test keeps the speed up after its button is
    // released, as long as the previous speed was above the threshold and the throttle is still
    // forward.
    if (inputOf(record, io::PISprint) > 0.5f)
        m_currentSpeed = *v.slow;
    else if (inputOf(record, io::PIAltSprint) > 0.5f || (m_currentSpeed > m_speedThreshold && m_throttle > 0.0f))
        m_currentSpeed = *v.fast;
    else
        m_currentSpeed = *v.normal;
    const float speed = m_currentSpeed;

    IObject* root = getRoot(this);
    math::Mat4 m = root->getAbsoluteTransformation();
    math::Vec3 position = m.getTranslation();
    // Moves along the axes as they were before this frame's turn. With dt 0.05, speed 1 and full
    // throttle the step is 0.05 * 20 = 1 unit.
    position += dt * speed * m_strafe * 20.0f * m.getRow(0);
    position += dt * speed * m_throttle * 20.0f * m.getRow(2);
    // Yaw turns about the world's vertical and comes first, so that the pitch below uses the right
    // axis already turned by it.
    m.makeRotation(math::Vec3(0.0f, 1.0f, 0.0f), dt * m_yawRate * 100.0f);
    m.makeRotation(m.getRow(0), dt * m_pitchRate * 100.0f);
    position.y += (m_up - m_down) * speed * dt * 20.0f;
    // Upright again: the right axis loses its vertical part.
    math::Vec3 right = m.getRow(0);
    right.y = 0.0f;
    // A right axis that pointed straight up or down has no horizontal part left; the normalisation
    // fails and the axes stay as they are. Otherwise roll is removed: with forward (0, 0, 1), a
    // right of (0.8, 0.6, 0) becomes (1, 0, 0), up becomes (0, 1, 0) and forward is kept.
    if (right.normalize() == math::kOk) {
        const math::Vec3 up = math::Vec3::cross(m.getRow(2), right);
        math::Vec3 forward = math::Vec3::cross(right, math::normalised(up));
        m.setRow(0, right);
        m.setRow(1, math::normalised(up));
        m.setRow(2, math::normalised(forward));
    }
    if (m_keepAboveTerrain && physics::g_heightmapCluster)
        position.y = std::fmax(position.y, physics::g_heightmapCluster->getHeight(position.x, position.z) + 0.2f);
    m.setTranslation(position);
    root->setAbsoluteTransformation(m);
}

// --- update and views ----------------------------------------------------------------

void FreeCamera::update(float dt, int flags)
{
    Bundle::update(dt, flags);
    if (!world::isServerGame() || m_mode != CVMTrace)
        return;
    // -1 marks a timer that is not running.
    if (m_followTimer != -1.0f)
        m_followTimer += dt;
    if (m_spectated != -1 && g_playerManager)
        if (IPlayer* player = g_playerManager->getPlayer(m_spectated))
            if (IObject* vehicle = player->getVehicle())
                setAbsolutePosition(vehicle->getAbsolutePosition());
}

// Not a plain getter: in trace mode each call advances the smoothing of the view it picks, so
// extra calls in a frame change the motion.
math::Mat4 FreeCamera::getViewTransformation(float dt)
{
    if (m_mode == CVMTrace)
        m_viewTransformation = m_spectated != -1 ? followView() : deathView(dt);
    else
        m_viewTransformation = getAbsoluteTransformation();
    return m_viewTransformation;
}

math::Mat4 FreeCamera::deathView(float dt)
{
    const FreeCameraVars& v = vars();
    IObject* watched = getWatchedObject();
    // Once the object is destroyed the last known position stays the focus.
    if (watched && !watched->isObjectDestroyed())
        m_focusPoint = watched->getAbsolutePosition();
    // The eye belongs behind the base direction and a little above it; for a level direction of
    // length 1 that is about 17 degrees up.
    const math::Vec3 wanted = math::normalised(-m_baseDirection + math::Vec3(0.0f, 0.3f, 0.0f));
    if (m_occupant && g_playerManager) {
        IPlayer* followed = g_playerManager->getPlayer(m_occupant->getFollowedPlayerIndex());
        IObject* vehicle = followed && followed->isAlive() ? followed->getVehicle() : nullptr;
        // The turn towards the followed player's vehicle waits until the eye has backed off to 80
        // percent of its distance, 2.4 of 3 for example. The wanted direction is already computed
        // above, so a new base direction takes effect from the next call.
        if (vehicle && m_deathDistance > 0.8f * m_targetDistance) {
            math::Vec3 toward = vehicle->getAbsolutePosition() - m_focusPoint;
            toward.y = 0.0f;
            // A vehicle straight above or below leaves no level direction, and the old one stays.
            if (toward.normalize() == math::kOk)
                m_baseDirection = toward;
        }
    }
    const float k = math::clamp01(dt * *v.stiffness);
    math::Vec3 direction(m_deathDirection.x, m_deathDirection.y, m_deathDirection.z);
    if (!anyNonZero(direction)) {
        // The start lies just behind the focus, at 0.5 * 0.1 = 0.05 for a base direction of length
        // 1, and the eye pulls back from there.
        direction = m_baseDirection * -0.1f;
        m_deathDistance = 0.5f;
        m_smoothedFocus = m_focusPoint;
    } else {
        // The directions are stored in quaternions with w 0, so that slerp can swing one towards
        // the other along an arc.
        math::Quat a(direction.x, direction.y, direction.z, 0.0f);
        math::Quat b(wanted.x, wanted.y, wanted.z, 0.0f);
        math::Quat q;
        q.slerp(a, b, k);
        direction = math::normalised(math::Vec3(q.x, q.y, q.z));
    }
    m_deathDirection = math::Quat(direction.x, direction.y, direction.z, m_deathDirection.w);
    // The cap at 1 lets a long frame land on the focus instead of overshooting it.
    m_smoothedFocus += std::fmin(dt * *v.interpolateAttachObject, 1.0f) * (m_focusPoint - m_smoothedFocus);
    // With dt 0.1 and stiffness 1.5, k is 0.15, so a distance of 0.5 with a target of 3 becomes
    // 0.425 + 0.45 = 0.875.
    m_deathDistance = (1.0f - k) * m_deathDistance + k * m_targetDistance;
    math::Vec3 eye = m_smoothedFocus + m_deathDistance * direction;
    if (physics::g_heightmapCluster)
        eye.y = std::fmax(eye.y, physics::g_heightmapCluster->getHeight(eye.x, eye.z) + *v.deathTerrainOffset);
    return lookFrom(eye, m_focusPoint);
}

math::Mat4 FreeCamera::followView()
{
    IPlayer* player = g_playerManager ? g_playerManager->getPlayer(m_spectated) : nullptr;
    IObject* vehicle = player && player->isAlive() ? player->getVehicle() : nullptr;
    IObject* camera = player ? player->getCamera() : nullptr;
    // A dead player, or one without a vehicle or camera, leaves the view at the camera's own
    // place.
    if (!vehicle || !camera)
        return getAbsoluteTransformation();
    const math::Mat4& M = camera->getAbsoluteTransformation();
    math::Vec3 P = M.getTranslation();
    IPlayerControlObject* control = nullptr;
    findPlayerControlAncestor(vehicle, &control);
    if (control) {
        const math::Vec3 a = control->getFollowViewOffset();
        // The control object's offset shifts the pivot: positive z back, positive x against the
        // right axis, positive y up.
        if (std::fabs(a.x) > math::kEpsilon || std::fabs(a.y) > math::kEpsilon || std::fabs(a.z) > math::kEpsilon)
            P = P - a.z * M.getRow(2) - a.x * M.getRow(0) + a.y * M.getRow(1);
    }
    IObject* root = getRoot(vehicle);
    float m = root->getPhysicBoundingRadius();
    if (control)
        m *= control->getFollowViewScale();
    // The wanted offset from the pivot: a size of 10 asks for 10 units back and 3 up. The velocity
    // term below lets the eye trail further, 6 units more at a forward speed of 10.
    math::Vec3 W = m * (0.3f * M.getRow(1) - M.getRow(2));
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(root))
        W -= 0.6f * node->getVelocity();
    // About 0.064 of the gap is closed per call, whatever the frame time.
    const float n = 1.0f - std::exp(-1.0f / 15.0f);
    math::Vec3 eye = P + m_followOffset + n * (W - m_followOffset);
    if (physics::g_heightmapCluster)
        eye.y = std::fmax(eye.y, physics::g_heightmapCluster->getHeight(eye.x, eye.z) + 1.0f);
    // Stored after the terrain limit, so the next call smooths on from the eye that was really
    // used.
    m_followOffset = eye - P;
    return lookFrom(eye, P);
}

} // namespace world

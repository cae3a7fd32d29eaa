/*
 * Takes a firearm through a shot by states and ticks. An accepted press leads to launch, which can
 * first wait out a start delay and a launch delay, then records the last-fire and next-shot ticks
 * and launches the projectile. update ends the shot once the next-shot tick is due and runs the
 * show and hide actions that markActions left pending. m_buttonReleased ties the input calls to
 * the end of the shot for templates that stay busy until release. The distance counter runs beside
 * this from the input frames, and launch hands its setting to the projectile.
 */
#include "Game/Objects/Weapons/FireComponents/SingleFireCompRuntime.h"

#include "Core/Math/Bounds.h"
#include "Core/Math/Vector.h"
#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace game {

namespace {

// The three input numbers index the input frame's value array; a value above 0.5 counts as
// pressed.
constexpr int kSingleFireInputAltFire = 31;
constexpr int kSingleFireInputNextItem = 48;
constexpr int kSingleFireInputPrevItem = 49;
constexpr int kSingleFirePoseProne = 2;
// A projectile told to use the distance setting carries this update flag.
constexpr std::uint32_t kSingleFireDistanceFlag = 0x800;
// The range finder: a terrain hit counts this many times its distance;
// objects in the camera's view cone (60 degrees, 0.75 aspect, out to 50.01)
// whose direction is within the cone of this cosine count as found; the
// point found is pulled this far back towards the camera.
constexpr float kRangeTerrainFactor = 1.3f;
// The cone's 60 degrees scale with the global field-of-view factor, which is
// 1 here; the factor below only turns degrees into radians.
constexpr float kRangeConeFov = 60.0f * math::kDegToRad;
constexpr float kRangeConeAspect = 0.75f;
constexpr float kRangeConeNear = 0.01f;
constexpr float kRangeConeFar = 50.01f;
constexpr float kRangeConeCosine = 0.995f;
constexpr float kRangePullBack = 0.2f;

} // namespace

core::IRefCounted* SingleFireCompRuntime::create(SingleFireComp* component)
{
    return asCreated(new SingleFireCompRuntime(component));
}

SingleFireCompRuntime::SingleFireCompRuntime(SingleFireComp* component) : FireCompRuntime(component) {}

// --- input --------------------------------------------------------------------------

bool SingleFireCompRuntime::onFireInput(bool held, bool alternate)
{
    if (!FireCompRuntime::onFireInput(held, alternate))
        return false;
    if (single()->getOnlyFireWhenProne()) {
        GenericFireArm* arm = getFireArm();
        world::IPlayer* player = arm ? arm->getOwner(false) : nullptr;
        // A player in a vehicle (or none) is not held to the pose.
        if (ISoldier* soldier = player ? asGameSoldier(player->getVehicle()) : nullptr)
            if (soldier->getPose() != kSingleFirePoseProne)
                return false;
    }
    // A press of the main trigger opens a new hold, even when the zoom rule below then refuses the
    // input.
    if (!alternate)
        m_buttonReleased = false;
    return !(single()->getAllowZoomOnROF() && getFireState() > FSStartDelay);
}

// Letting go of either trigger counts as the release that update and allowInputSwitch wait for.
void SingleFireCompRuntime::onFireInputSelected(bool alternate)
{
    FireCompRuntime::onFireInputSelected(alternate);
    m_buttonReleased = true;
}

bool SingleFireCompRuntime::allowInputSwitch(bool)
{
    // The switch is refused only while all four conditions hold: past the launch delay, a next
    // shot tick set, a template that stays busy until release, and the button still down.
    return !(getFireState() > FSLaunchDelay && getNextShotTick() != 0 && single()->getBusyUntilButtonRelease() &&
             !m_buttonReleased);
}

bool SingleFireCompRuntime::isBusy()
{
    // With zoom allowed during the firing interval the component never reports itself busy;
    // onFireInput refuses new shots in that time instead.
    return getFireState() >= FSStartDelayElapsed && !single()->getAllowZoomOnROF();
}

// --- the shot -------------------------------------------------------------------------

int SingleFireCompRuntime::launch(bool, int)
{
    takeRefireRequest();
    takeShotFinished();
    clearShotObjects();
    if (waitsForStartDelay())
        return 0;
    const int now = FireCompRuntime::now();
    const int launchDelay = single()->getFireLaunchDelaySteps();
    // A delayed shot passes through launch twice. The call that starts the delay answers 1 round
    // and the later call that fires answers 0, so the shot uses one round in total; without a
    // delay the firing call answers 1 itself.
    if (beginLaunchDelay(launchDelay)) {
        if (single()->getSurpressEffectOnFireStart() != 1)
            startChildEffects();
        return 1;
    }
    setLastFireTick(now);
    markActions(WVEAfterFiring);
    // update compares against this tick: fired at 200 with 6 steps between shots, the shot is due
    // to end at 206.
    setNextShotTick(now + single()->getStepsBetweenShots());
    setState(FSShooting);
    const bool launched = launchProjectile();
    if (launched && single()->getUseDistanceCounter() && !getShotObjects().empty())
        if (GenericProjectile* projectile = asGenericProjectile(getShotObjects().front())) {
            // The projectile reads the setting through its update flag.
            if (m_distanceOn && m_distance > 0) {
                projectile->setDistance(m_distance);
                projectile->updateFlags(kSingleFireDistanceFlag, 0);
            } else {
                // With the counter off or at 0 the flag is cleared as well, so the projectile is
                // not told to use a distance of 0.
                projectile->setDistance(0);
                projectile->updateFlags(0, kSingleFireDistanceFlag);
            }
        }
    return launchDelay == 0 ? 1 : 0;
}

void SingleFireCompRuntime::update(float, int)
{
    const int now = FireCompRuntime::now();
    if (getFireState() >= FSShooting && isShotDue(now)) {
        GenericFireArm* arm = getFireArm();
        if (single()->getBusyUntilButtonRelease() && !m_buttonReleased) {
            // The shot goes on until the button is let go.
            if (arm)
                arm->extendUseDelay();
        } else if (!arm || !arm->isBusy(this, true)) {
            // The due tick is passed on here because onShotComplete sets the stored one back to 0.
            // Completion waits while the firearm reports itself busy.
            onShotComplete(getNextShotTick());
        }
    }
    // Runs in every state, since a show or hide delay may outlast the shot that started it.
    performDueActions();
}

void SingleFireCompRuntime::onShotComplete(int tick)
{
    FireCompRuntime::onShotComplete(tick);
    cancelLaunchDelay();
    setNextShotTick(0);
    markActions(WVEAfterFiring + 1);
    // A release serves one shot; the next hold needs a release of its own.
    m_buttonReleased = false;
}

void SingleFireCompRuntime::onAmmoStateChanged(int ammoState)
{
    FireCompRuntime::onAmmoStateChanged(ammoState);
    // State 2 starts no reload actions, but the distance counter goes off whatever the state.
    if (ammoState != 2)
        markActions(WVEAfterReload);
    switchDistanceOff();
}

void SingleFireCompRuntime::activate()
{
    if (endDueShot())
        markActions(WVEAfterFiring + 1);
    FireCompRuntime::activate();
    m_buttonReleased = true;
    // Pending actions are dropped before the weapon is shown, so that a hide left from earlier use
    // cannot make it vanish again.
    for (bool& pending : m_actionPending)
        pending = false;
    performAction(WVAShow);
    switchDistanceOff();
}

// --- weapon-model actions ----------------------------------------------------------------

void SingleFireCompRuntime::markActions(int event)
{
    // Only sets flags; performDueActions does the work once the delay is over. The range test
    // keeps a template's action number inside the three-element array.
    for (const SingleFireComp::VisibilityEntry& entry : single()->getVisibilityEntries())
        if (entry.event == event && entry.action >= 0 && entry.action < 3)
            m_actionPending[entry.action] = true;
}

void SingleFireCompRuntime::performDueActions()
{
    const int now = FireCompRuntime::now();
    for (const SingleFireComp::VisibilityEntry& entry : single()->getVisibilityEntries()) {
        if (entry.action < 0 || entry.action >= 3 || !m_actionPending[entry.action])
            continue;
        int since = 0;
        // The delay runs from the tick of the entry's own event. Fired at tick 100 with a delay of
        // 15 steps, the action still waits at 114 and runs at 115.
        if (entry.event == WVEAfterFiring)
            since = getLastFireTick();
        else if (entry.event == WVEAfterReload)
            since = getReloadTick();
        else
            continue;
        if (now - since < entry.delaySteps)
            continue;
        performAction(entry.action);
        m_actionPending[entry.action] = false;
    }
}

void SingleFireCompRuntime::performAction(int action)
{
    world::IObject* fireArm = getHolder();
    if (!fireArm)
        return;
    // A firearm object has no level-of-detail selector on the server, so
    // with hideLod set show and hide leave it alone.
    if (single()->getHideLod() != 0)
        return;
    // The first argument of updateFlags sets bits and the second clears them. An action other than
    // show or hide changes nothing here.
    if (action == WVAShow)
        fireArm->updateFlags(world::OFIsVisible, 0);
    else if (action == WVAHide)
        fireArm->updateFlags(0, world::OFIsVisible);
}

// --- distance counter ------------------------------------------------------------------

void SingleFireCompRuntime::switchDistanceOff()
{
    m_distanceOn = false;
    m_distance = 0;
    // With the latch cleared, the next high alternate-fire value counts as a new press.
    m_distanceLatch = false;
}

// Three searches share nearest and found, each replacing them only with something closer. When
// nothing suitable turns up the distance keeps its old value.
void SingleFireCompRuntime::measureRange()
{
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(false) : nullptr;
    world::IObject* camera = player ? player->getCamera() : nullptr;
    world::IObjectManager* objects = world::g_objectManager;
    // Without a camera the ray has no direction and finds nothing.
    if (!camera || !objects)
        return;
    static float* reachVar = core::Vars::getFloat("coll-name-dist", 1000.0f);
    // A missing or non-finite setting becomes a reach of 0, which the test below turns into no
    // measurement.
    const float reach = reachVar && std::isfinite(*reachVar) ? *reachVar : 0.0f;
    const math::Mat4 view = camera->getAbsoluteTransformation();
    const math::Vec3 from = view.getTranslation();
    math::Vec3 forward = view.getRow(2);
    // Unit length is needed twice: it makes the ray exactly reach long, and it lets the dot
    // product divided by distance serve as a cosine in the cone search.
    forward.normalize();
    const math::Vec3 delta = forward * reach;
    if (!(reach > 0.0f) || !math::isFiniteVector(from) || !math::isFiniteVector(delta))
        return;
    world::IObject* vehicle = player->getVehicle();
    world::ExcludeTreeFilter filter(vehicle ? world::getRoot(vehicle) : nullptr, false, 0);
    // The nearest finding and the point it was found at.
    float nearest = std::numeric_limits<float>::infinity();
    math::Vec3 found;
    world::IObject* hitObject = nullptr;
    math::Vec3 hit, normal;
    if (objects->rayCast(&hitObject, &hit, &normal, nullptr, from, delta, &filter, true, 0, false, 0, false)) {
        nearest = (hit - from).length();
        found = hit;
    }
    // The terrain counts 1.3 times as far as it is.
    hitObject = nullptr;
    if (objects->rayCast(&hitObject, &hit, &normal, nullptr, from, delta, &filter, true, 0, true, 0, false) &&
        !hitObject) {
        // Only the comparison uses the stretched length, while found keeps the real point. Terrain
        // at 50 counts 65, so an object at 60 is preferred to it.
        const float counted = (hit - from).length() * kRangeTerrainFactor;
        if (counted < nearest) {
            nearest = counted;
            found = hit;
        }
    }
    // Objects close to the line of sight that the ray passed by: within
    // the narrow core of the camera's view cone.
    math::Frustum cone;
    if (cone.setPerspective(kRangeConeFov, kRangeConeAspect, kRangeConeNear, kRangeConeFar, view) == 0) {
        world::ObjectList candidates;
        objects->queryFrustum(cone, candidates, &filter, true);
        for (world::IObject* candidate : candidates) {
            if (!candidate || !filter.test(candidate))
                continue;
            const math::Vec3 at = candidate->getAbsolutePosition();
            const math::Vec3 to = at - from;
            const float distance = to.length();
            // The first test also keeps the division from meeting a zero distance. The cosine
            // allows about 5.7 degrees off the line of sight: a candidate 40 ahead and 3 aside
            // gives 0.997 and passes, one 5 aside gives 0.992 and fails.
            if (!(distance > 0.0f) || !(distance < nearest) ||
                math::Vec3::dot(to, forward) / distance < kRangeConeCosine)
                continue;
            nearest = distance;
            found = at;
        }
    }
    // Written as a negated range so that the initial infinity, meaning nothing found, fails too.
    // Terrain is judged by its counted length: at 800 it counts 1040 and gives no distance.
    if (!(nearest >= 1.0f && nearest <= 1000.0f))
        return;
    // The point found, pulled back towards the camera.
    math::Vec3 back = from - found;
    back.normalize();
    setMeasuredDistance((found + back * kRangePullBack - from).length());
}

void SingleFireCompRuntime::setMeasuredDistance(float metres)
{
    // Rounds to whole units, so 29.8 is stored as 30. A value outside the range leaves the stored
    // distance alone.
    if (std::isfinite(metres) && metres >= 1.0f && metres <= 1000.0f)
        m_distance = static_cast<int>(std::lround(metres));
}

void SingleFireCompRuntime::handleInput(const io::PlayerInputFrame& input, int flags)
{
    handleDistanceInput(input.values, static_cast<int>(std::size(input.values)), flags);
}

void SingleFireCompRuntime::handleDistanceInput(const float* values, int count, int flags)
{
    if (!single()->getUseDistanceCounter() || (flags & 4) || !values)
        return;
    // An input number beyond the array reads as not pressed.
    auto value = [values, count](int input) { return input < count ? values[input] : 0.0f; };
    world::IObject* holder = getHolder();
    auto* zoom = holder ? static_cast<IZoomComp*>(holder->getExtension(kIdZoomComp, kIdZoomComp)) : nullptr;
    const bool wasOn = m_distanceOn;
    if (zoom) {
        // With a zoom component the zoom level alone decides, and the alternate fire input is not
        // read.
        m_distanceOn = zoom->getZoomLevel() > 0;
    } else {
        const bool altPressed = value(kSingleFireInputAltFire) > 0.5f;
        // The latch holds the previous call's press, so a button kept down toggles once rather
        // than on every call.
        if (altPressed && !m_distanceLatch)
            m_distanceOn = !m_distanceOn;
        m_distanceLatch = altPressed;
    }
    if (!m_distanceOn) {
        m_distance = 0;
        return;
    }
    // Measured only on the call that turns the counter on; later calls step from that value, so
    // measuring each time would undo the player's steps.
    if (!wasOn)
        measureRange();
    const int step = single()->getDistanceStep();
    if (value(kSingleFireInputPrevItem) > 0.5f)
        m_distance -= step;
    if (value(kSingleFireInputNextItem) > 0.5f)
        m_distance += step;
    // Steps repeat on each call while the input is high. From 50 with a step of 10 and a minimum
    // of 30, three calls of the previous-item input give 40, 30 and again 30. A failed
    // measurement, which leaves 0, is raised to a positive minimum here too.
    m_distance = std::max(m_distance, single()->getMinimumDistance());
}

} // namespace game

/*
 * Turns the settings given to fire components into the values a shot uses, and writes them back as
 * command lines. Where a setting has a derived step count or strength, its setter stores both
 * together, so neither goes stale. Saving runs from base to derived: a derived appendSaveLines
 * calls a base version first and then adds its own lines. Many lines are skipped when the value
 * equals the default in the header, so a changed default must be changed in both places. Each
 * concrete class also creates its matching runtime component, passing itself as the data.
 */
#include "Game/Objects/Weapons/FireComponents.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Weapons/FireComponents/ExplosivesFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/LPFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/MultiFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/SpawnObjectFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/ThrownSpawnPointCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/SingleFireCompRuntime.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace game {

namespace {

// Pulls numbers outside the input range to its nearest end. With PINone at 64, a value of 70
// becomes 64, which means no input, and -3 becomes 0.
io::PlayerInputMap fireCompClampInput(io::PlayerInputMap value)
{
    return static_cast<io::PlayerInputMap>(std::clamp(static_cast<int>(value), 0, static_cast<int>(io::PINone)));
}

// An input by its name; a value without one by its number (which the reader
// takes back).
std::string fireCompInputText(io::PlayerInputMap value)
{
    if (const char* name = io::playerInputActionName(value))
        return name;
    return std::to_string(static_cast<int>(value));
}

// Compares byte by byte through std::tolower, so which letters count as equal outside ASCII
// depends on the C locale.
bool fireCompSameNameNoCase(const std::string& a, const std::string& b)
{
    // The size test must come first: this form of std::equal reads as many characters from b as a
    // has, and would run past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, and a plain char
               // may be negative, hence the casts to unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// --- FireComp ------------------------------------------------------------------

FireComp::FireComp(int classId) : WeaponTemplateComponent(kFamilyIdFireComp, classId)
{
    // Done in the base constructor so that every derived component is found under the general fire
    // class id as well as its own.
    answersClass(kClassIdFireComp);
}

bool FireComp::setRoundsPerMinute(int value)
{
    // Tested before anything is stored, so a refusal leaves the old rate and its step count
    // intact. It also keeps 0 out of the division below.
    if (value < 1)
        return false;
    m_roundsPerMinute = value;
    // Integer division drops the fraction: 600 gives 3 steps, 700 gives 2 (from 2.57) and 1800
    // gives 1. A rate above 1800 gives 0. The real rate can therefore differ from the one set,
    // while getRoundsPerMinute returns the number as given.
    m_stepsBetweenShots = 1800 / value;
    return true;
}

void FireComp::setFireLaunchDelay(float seconds)
{
    m_fireLaunchDelay = seconds;
    // The seconds are kept beside the steps so that reading back and saving give the value that
    // was typed, not one rounded to steps.
    m_fireLaunchDelaySteps = secondsToSteps(seconds);
}

void FireComp::setFireInput(io::PlayerInputMap value)
{
    // Clamping on the way in means that readers of the three inputs need no range check of their
    // own.
    m_fireInput = fireCompClampInput(value);
}

void FireComp::setAltFireInput(io::PlayerInputMap value)
{
    m_altFireInput = fireCompClampInput(value);
}

void FireComp::setIgnoreFireButton(io::PlayerInputMap value)
{
    m_ignoreFireButton = fireCompClampInput(value);
}

// Writes the settings shared by all fire components. The literals compared with here repeat the
// member initialisers in the header: a skipped line means that a fresh component already holds the
// value.
void FireComp::appendSaveLines(WeaponSaveText& text)
{
    text.valueUnless("fire.roundsPerMinute", m_roundsPerMinute, 600);
    // Skipped only for a distribution of type CRD_NONE whose a is 0. A fixed delay, such as
    // CRD_NONE with a at 0.5, is still written.
    if (m_fireStartDelay.type != math::RandomDistribution::CRD_NONE || m_fireStartDelay.a != 0.0f)
        text.raw("fire.fireStartDelay", math::toString(m_fireStartDelay));
    text.valueUnless("fire.fireLaunchDelay", m_fireLaunchDelay, 0.0f);
    if (m_fireInput != io::PIFire)
        text.raw("fire.fireInput", fireCompInputText(m_fireInput));
    if (m_altFireInput != io::PINone)
        text.raw("fire.altFireInput", fireCompInputText(m_altFireInput));
    // One line per mode in list order, repeats included, so that replaying the lines through
    // addFireRate rebuilds the same list.
    for (int rate : m_fireRates)
        text.value("fire.addFireRate", rate);
    text.valueUnless("fire.burstSize", m_burstSize, 3);
    // The machine epsilon of float. A position counts as zero only if all three axes lie within
    // it; one axis beyond it writes the whole vector.
    const float epsilon = 1.1920929e-7f;
    if (std::fabs(m_projectileStartPosition.x) > epsilon || std::fabs(m_projectileStartPosition.y) > epsilon ||
        std::fabs(m_projectileStartPosition.z) > epsilon)
        text.value("fire.projectileStartPosition", m_projectileStartPosition);
    if (m_fireInCameraDof) {
        text.flag("fire.fireInCameraDof");
        // Nested on purpose of the format: the locked flag is written only after the flag it
        // belongs to, so a locked flag set alone does not survive saving.
        text.flagIf("fire.fireInCameraDofLocked", m_fireInCameraDofLocked);
    }
    // Saves the setting as typed, not the capped size: 100 is written as 100 although a shot uses
    // 64.
    text.valueUnless("fire.batchSize", m_batchSize, 1);
    if (m_ignoreFireButton != io::PINone)
        text.raw("fire.ignoreFireButton", fireCompInputText(m_ignoreFireButton));
    text.valueUnless("fire.maxProjectilesInWorld", m_maxProjectilesInWorld, 0);
    text.flagIf("fire.destroyProjectilesOnDestroy", m_destroyProjectilesOnDestroy);
    text.valueUnless("fire.noMovementAfterFireTime", m_noMovementAfterFireTime, 0.0f);
    text.flagIf("fire.firesThroughHudSystem", m_firesThroughHudSystem);
    text.valueUnless("fire.maximumVehicleTiltForFire", m_maximumVehicleTiltForFire, 0.0f);
    text.valueUnless("fire.surpressEffectOnFireStart", m_surpressEffectOnFireStart, 0);
}

// --- SingleFireComp ------------------------------------------------------------

int FireComp::getBatchSizeForShot()
{
    // Settings up to the cap pass through, with negative ones raised to 0: 5 gives 5 and -2 gives
    // 0.
    if (m_batchSize <= kMaxBatchSize)
        return std::max(m_batchSize, 0);
    // The flag is what keeps this method from being const. Nothing clears it, so a second
    // oversized setting on the same component is capped without another message.
    if (!m_batchCapReported) {
        m_batchCapReported = true;
        QV_LOG << "Error: fire.batchSize " << m_batchSize << " is above " << kMaxBatchSize << "; shots launch "
               << kMaxBatchSize;
    }
    return kMaxBatchSize;
}

SingleFireComp::SingleFireComp() : SingleFireComp(kClassIdSingleFireComp, true) {}

core::IRefCounted* SingleFireComp::createRuntimeComponent()
{
    return SingleFireCompRuntime::create(this);
}

SingleFireComp::SingleFireComp(int classId, bool answersSingleFire) : FireComp(classId)
{
    // Answering is optional so that a subclass can reuse this class's data without being reached
    // by the single-fire commands.
    if (answersSingleFire)
        answersClass(kClassIdSingleFireComp);
}

void SingleFireComp::setVisibilityDelay(int action, int event, float seconds)
{
    // Removes by action alone, whatever the event, so the list holds at most one entry per action.
    // If Hide was set after firing at 1.0 and is now set after reload at 2.0, only the second
    // remains and asking for the first gives -1.
    m_visibility.erase(std::remove_if(m_visibility.begin(), m_visibility.end(),
                                      [action](const VisibilityEntry& e) { return e.action == action; }),
                       m_visibility.end());
    m_visibility.push_back({action, event, seconds, secondsToSteps(seconds)});
}

float SingleFireComp::getVisibilityDelay(int action, int event) const
{
    // Both action and event must match: an entry for the same action under another event does not
    // count.
    for (const VisibilityEntry& e : m_visibility)
        if (e.action == action && e.event == event)
            return e.delay;
    return -1.0f;
}

void SingleFireComp::appendSaveLines(WeaponSaveText& text)
{
    FireComp::appendSaveLines(text);
    // Ties each action and event pair to its command name. A new pair needs a row here to be
    // saved.
    const struct {
        int action;
        int event;
        const char* name;
    } kLines[] = {
        {WVADrop, WVEAfterFiring, "fire.dropWeaponAfterFiringDelay"},
        {WVAHide, WVEAfterFiring, "fire.hideWeaponAfterFiringDelay"},
        {WVAShow, WVEAfterReload, "fire.showWeaponAfterReloadDelay"},
        {WVAHide, WVEAfterReload, "fire.hideWeaponAfterReloadDelay"},
        {WVADrop, WVEAfterReload, "fire.dropWeaponAfterReloadDelay"},
    };
    // The table drives the outer loop, so the lines come out in table order no matter in which
    // order the delays were set.
    for (const auto& line : kLines)
        for (const VisibilityEntry& e : m_visibility)
            if (e.action == line.action && e.event == line.event) {
                text.value(line.name, e.delay);
                // Leaves only the inner loop; the next table row is still searched.
                break;
            }
    // Only positive values are written, so 0 and negative ones both come back as the default 0.
    if (m_dropLod > 0)
        text.value("fire.dropLod", m_dropLod);
    if (m_hideLod > 0)
        text.value("fire.hideLod", m_hideLod);
    text.flagIf("fire.busyUntilButtonRelease", m_busyUntilButtonRelease);
    text.flagIf("fire.onlyFireWhenProne", m_onlyFireWhenProne);
    text.flagIf("fire.useDistanceCounter", m_useDistanceCounter);
    text.valueUnless("fire.distanceStep", m_distanceStep, 0);
    text.valueUnless("fire.minimumDistance", m_minimumDistance, 0);
    // The console finds the name without regard to case.
    text.flagIf("fire.allowZoomOnRof", m_allowZoomOnROF);
}

// Passes its own class id and false, so it answers as a general fire component but not as a
// single-fire one.
SpawnObjectFireComp::SpawnObjectFireComp() : SingleFireComp(kClassIdSpawnObjectFireComp, false) {}

void SpawnObjectFireComp::appendSaveLines(WeaponSaveText& text)
{
    // Calls FireComp's version directly and skips SingleFireComp's. The single-fire commands do
    // not reach this class, so their lines would find nothing to set when read back.
    FireComp::appendSaveLines(text);
}

// --- MultiFireComp -------------------------------------------------------------

MultiFireComp::MultiFireComp() : FireComp(kClassIdMultiFireComp) {}

core::IRefCounted* MultiFireComp::createRuntimeComponent()
{
    return MultiFireCompRuntime::create(this);
}

void MultiFireComp::addBarrelName(const std::string& name)
{
    // The first spelling wins: adding "Barrel1" after "barrel1" changes nothing.
    if (!isBarrel(name))
        m_barrelNames.push_back(name);
}

bool MultiFireComp::isBarrel(const std::string& name) const
{
    // A linear scan over the list; an empty list gives false.
    for (const std::string& listed : m_barrelNames)
        if (fireCompSameNameNoCase(listed, name))
            return true;
    return false;
}

void MultiFireComp::appendSaveLines(WeaponSaveText& text)
{
    FireComp::appendSaveLines(text);
    text.flagIf("fire.useDummyProjectiles", m_useDummyProjectiles);
    // Names go out in the order they were added, so reading them back rebuilds the list in that
    // order.
    for (const std::string& name : m_barrelNames)
        text.value("fire.addBarrelName", name);
}

// --- LPFireComp ----------------------------------------------------------------

LPFireComp::LPFireComp() : FireComp(kClassIdLPFireComp) {}

void LPFireComp::setRadioMessageDelay(float seconds)
{
    m_radioMessageDelay = seconds;
    m_radioMessageDelaySteps = secondsToSteps(seconds);
}

void LPFireComp::appendSaveLines(WeaponSaveText& text)
{
    FireComp::appendSaveLines(text);
    // Written even at its default of 0, unlike the delays that go through valueUnless.
    text.value("fire.radioMessageDelay", m_radioMessageDelay);
}

// --- ThrownFireComp ------------------------------------------------------------

ThrownFireComp::ThrownFireComp() : ThrownFireComp(kClassIdThrownFireComp) {}

ThrownFireComp::ThrownFireComp(int classId) : FireComp(classId)
{
    // Answered here rather than in the public constructor, so that ThrownSpawnPointComp gets it
    // too.
    answersClass(kClassIdThrownFireComp);
}

void ThrownFireComp::setFireLaunchDelaySoft(float seconds)
{
    m_fireLaunchDelaySoft = seconds;
    m_fireLaunchDelaySoftSteps = secondsToSteps(seconds);
}

void ThrownFireComp::setPullbackTime(float seconds)
{
    m_pullbackTime = seconds;
    // The default pair in the header, 0.2 seconds and 6 steps, fits 30 steps to the second.
    m_pullbackSteps = secondsToSteps(seconds);
}

void ThrownFireComp::setShowWeaponAfterReloadDelay(float seconds)
{
    m_showWeaponAfterReloadDelay = seconds;
    m_showWeaponAfterReloadSteps = secondsToSteps(seconds);
}

void ThrownFireComp::setTimeToReachMaxStrength(float seconds)
{
    m_timeToReachMaxStrength = seconds;
    // Kept as a float and not rounded to whole steps, so short times still give the right slope:
    // 0.05 seconds is 1.5 steps, or about 0.67 per step.
    const float steps = seconds * 30.0f;
    // Guards the division. Zero, negative, infinite and NaN times all give 0, meaning no gain,
    // while 2 seconds gives 60 steps and 1/60 per step.
    m_strengthPerStep = std::isfinite(steps) && steps > 0.0f ? 1.0f / steps : 0.0f;
}

void ThrownFireComp::appendSaveLines(WeaponSaveText& text)
{
    FireComp::appendSaveLines(text);
    text.valueUnless("fire.fireLaunchDelaySoft", m_fireLaunchDelaySoft, 0.0f);
    text.valueUnless("fire.showWeaponAfterReloadDelay", m_showWeaponAfterReloadDelay, 0.0f);
    text.valueUnless("fire.timeToReachMaxStrengthSlow", m_timeToReachMaxStrength, 1.0f);
    text.valueUnless("fire.pullBackTime", m_pullbackTime, 0.2f);
    // An exact comparison with 0, without the tolerance used for the start position, so even a
    // tiny rotation is written.
    if (m_projectileStartRotation.x != 0.0f || m_projectileStartRotation.y != 0.0f ||
        m_projectileStartRotation.z != 0.0f)
        text.value("fire.projectileStartRotation", m_projectileStartRotation);
    text.valueUnless("fire.randomRotationSpeed", m_randomRotationSpeed, 0.0f);
    if (m_useDoubleClick) {
        text.flag("fire.useDoubleClick");
        // Written as 1 or 0 whenever double click is on, so the line appears even when false. With
        // double click off the setting is not saved at all.
        text.raw("fire.isPodLauncher", m_isPodLauncher ? "1" : "0");
    }
    text.flagIf("fire.hasAlternateOrigin", m_hasAlternateOrigin);
}

ThrownSpawnPointComp::ThrownSpawnPointComp() : ThrownFireComp(kClassIdThrownSpawnPointComp) {}

void ThrownSpawnPointComp::appendSaveLines(WeaponSaveText& text)
{
    // Runs the whole chain: the general fire lines, then the thrown ones, then the two below.
    ThrownFireComp::appendSaveLines(text);
    text.textUnlessEmpty("spawn.spawnVehicle", m_spawnVehicle);
    text.flagIf("spawn.spawnInPod", m_spawnInPod);
}

// --- ExplosivesFireComp --------------------------------------------------------

ExplosivesFireComp::ExplosivesFireComp() : FireComp(kClassIdExplosivesFireComp) {}

void ExplosivesFireComp::setShowWeaponAfterReloadDelay(float seconds)
{
    m_showWeaponAfterReloadDelay = seconds;
    // The step count is derived here and nowhere else, so the field must not be written without
    // it.
    m_showWeaponAfterReloadSteps = secondsToSteps(seconds);
}

void ExplosivesFireComp::appendSaveLines(WeaponSaveText& text)
{
    FireComp::appendSaveLines(text);
    text.valueUnless("fire.toggleWeaponTime", m_toggleWeaponTime, 0.0f);
    text.valueUnless("fire.triggerChargesTime", m_triggerChargesTime, 0.0f);
    // Without a name no line is written, which leaves the default empty name on reading back.
    text.textUnlessEmpty("fire.detonatorObject", m_detonatorObject);
}

// Needed although the base class has one: the inherited version would create a
// SingleFireCompRuntime for this data.
core::IRefCounted* SpawnObjectFireComp::createRuntimeComponent()
{
    return SpawnObjectFireCompRuntime::create(this);
}

core::IRefCounted* LPFireComp::createRuntimeComponent()
{
    return LPFireCompRuntime::create(this);
}

core::IRefCounted* ThrownFireComp::createRuntimeComponent()
{
    return ThrownFireCompRuntime::create(this);
}

// Overrides the thrown version for the same reason, so that a spawn point does not run as an
// ordinary thrown weapon.
core::IRefCounted* ThrownSpawnPointComp::createRuntimeComponent()
{
    return ThrownSpawnPointCompRuntime::create(this);
}

core::IRefCounted* ExplosivesFireComp::createRuntimeComponent()
{
    return ExplosivesFireCompRuntime::create(this);
}

} // namespace game

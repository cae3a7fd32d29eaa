// The deviation, gun sway, zoom, recoil, animation, target and sound
// property commands (console object ObjectTemplate, access mask 2, category
// 16). Each acts on the active template's component of its family when that
// component is of the command's class; with none, the command is not active
// and the console answers that it knows no such command. A name shared by
// two classes (deviation.devModZoom, deviation.minDevModZoom) is registered
// once per class and reaches whichever the template holds.
//
// The list and table commands (zoom.addZoomFactor,
// sound.addReloadTimeSound) refuse a new entry past their bound with an
// error; so does a recoil graph of fewer than one frame.

#include "Game/Objects/Weapons/WeaponHandlingCommands.h"

#include "Game/Objects/Weapons/DeviationComponents.h"
#include "Game/Objects/Weapons/GunSwayComponent.h"
#include "Game/Objects/Weapons/RecoilComponents.h"
#include "Game/Objects/Weapons/TargetComponents.h"
#include "Game/Objects/Weapons/WeaponAnimationComponents.h"
#include "Game/Objects/Weapons/WeaponCommands.h"
#include "Game/Objects/Weapons/WeaponSoundComponents.h"
#include "Game/Objects/Weapons/ZoomComponents.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Base/ViewTemplateProperties.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

namespace {

// The template name that the refusal messages below put in the log. With no active template the
// name is empty, so a message can still be built without a null check at the call.
std::string handlingActiveTemplateName()
{
    world::IObjectTemplate* t = world::getActiveTemplate(world::kClassIdObjectTemplate);
    return t ? t->getName() : std::string();
}

// Setter half of recoil.recoilGraphFrameCount. It wraps the component's own setter because that
// one reports a refusal as false, which has to reach the log. Without a component it does nothing
// and logs nothing.
void handlingSetRecoilGraphFrameCount(int frames)
{
    SoldierBasedRecoilComp* c = activeWeaponComponent<SoldierBasedRecoilComp>();
    // The count is read back after the refused call, so the message shows the value still in
    // force. With 12 frames stored, a request for 0 logs "0 frames refused, at least 1; the count
    // stays 12".
    if (c && !c->setRecoilGraphFrameCount(frames))
        QV_LOG << "Error: ObjectTemplate.recoil.recoilGraphFrameCount: " << handlingActiveTemplateName() << ": "
               << frames << " frames refused, at least 1; the count stays " << c->getRecoilGraphFrameCount();
}

// Appends one factor per call, so a script repeats the command for each zoom step. The component
// keeps the bound and answers false when it refuses; here that answer becomes a log line naming
// the template, the bound and the refused factor.
void handlingAddZoomFactor(float factor)
{
    DefaultZoomComp* c = activeWeaponComponent<DefaultZoomComp>();
    if (c && !c->addZoomFactor(factor))
        QV_LOG << "Error: ObjectTemplate.zoom.addZoomFactor: " << handlingActiveTemplateName() << ": the list holds "
               << DefaultZoomComp::kMaxZoomFactors << " factors; " << factor << " refused";
}

// The camera toggle's two view modes.
template <int (ToggleCameraComp::*Get)() const>
world::CameraViewMode handlingGetViewMode()
{
    ToggleCameraComp* c = activeWeaponComponent<ToggleCameraComp>();
    return static_cast<world::CameraViewMode>(c ? (c->*Get)() : world::CVMNose);
}

// Counterpart of handlingGetViewMode: the enum converts to the int the component's setter takes.
// Nothing is stored when the active template has no ToggleCameraComp.
template <void (ToggleCameraComp::*Set)(int)>
void handlingSetViewMode(world::CameraViewMode mode)
{
    if (ToggleCameraComp* c = activeWeaponComponent<ToggleCameraComp>())
        (c->*Set)(mode);
}

// Presents the component's int as the TargetSystem enum for the console. The value 0 stands in
// when there is no target component, so the function always has something to return.
TargetSystem handlingGetTargetSystem()
{
    TargetComp* c = activeWeaponComponent<TargetComp>();
    return static_cast<TargetSystem>(c ? c->getTargetSystem() : 0);
}

// Stores the enum as the int that handlingGetTargetSystem casts back, so the two conversions have
// to stay in step.
void handlingSetTargetSystem(TargetSystem system)
{
    if (TargetComp* c = activeWeaponComponent<TargetComp>())
        c->setTargetSystem(static_cast<int>(system));
}

// Adds one pair to the countdown table, keyed by time. A time already in the table counts as
// success: its first sound stays and no message appears. False comes back just for a new time when
// the table is full, and that is what gets logged.
void handlingAddReloadTimeSound(int time, int sound)
{
    CountdownSoundComp* c = activeWeaponComponent<CountdownSoundComp>();
    if (c && !c->addReloadTimeSound(time, sound))
        QV_LOG << "Error: ObjectTemplate.sound.addReloadTimeSound: " << handlingActiveTemplateName()
               << ": the table holds " << CountdownSoundComp::kMaxReloadTimeSounds << " entries; " << time
               << " refused";
}

// Registers the deviation commands in groups by component class, each group bound to the class
// that owns the members it names.
void addDeviationCommands(const io::ConsoleCommandBuilder& b)
{
    using D = DeviationComp;
    using Simple = SimpleDeviationComp;
    using Target = TargetDeviationComp;
    using Soldier = SoldierDeviationComp;
    // The builder receives the lookup function, not a component pointer, so nothing is tied to the
    // template that happens to be active during registration. The other groups in these functions
    // are bound the same way.
    auto any = b.on(&activeWeaponComponent<D>);
    // Registered as a method, so it takes arguments and has no getter beside it, unlike the field
    // and property entries.
    any.method("deviation.setFireDev", &D::setFireDev);
    any.field("deviation.minDev", &D::m_minDev);
    any.field("deviation.subProjectileDev", &D::m_subProjectileDev);
    auto simple = b.on(&activeWeaponComponent<Simple>);
    // This name and the next are registered again for SoldierDeviationComp below. Each entry
    // points at a member of its own class, so a change to one leaves the other as it is.
    simple.field("deviation.devModZoom", &Simple::m_devModZoom);
    simple.field("deviation.minDevModZoom", &Simple::m_minDevModZoom);
    b.on(&activeWeaponComponent<Target>).field("deviation.radius", &Target::m_radius);
    auto soldier = b.on(&activeWeaponComponent<Soldier>);
    soldier.method("deviation.setTurnDev", &Soldier::setTurnDev);
    soldier.method("deviation.setSpeedDev", &Soldier::setSpeedDev);
    soldier.method("deviation.setMiscDev", &Soldier::setMiscDev);
    soldier.field("deviation.devModStand", &Soldier::m_devModStand);
    soldier.field("deviation.devModCrouch", &Soldier::m_devModCrouch);
    soldier.field("deviation.devModLie", &Soldier::m_devModLie);
    // Second registration of the two zoom names, this time on the soldier class. Dropping it would
    // leave templates with a soldier deviation component without these commands, as the earlier
    // pair is bound to SimpleDeviationComp.
    soldier.field("deviation.devModZoom", &Soldier::m_devModZoom);
    soldier.field("deviation.minDevModZoom", &Soldier::m_minDevModZoom);
}

// Binds each sway setting straight to a member of DefaultGunSwayComp. No setter runs on
// assignment, so a member that later needs a check or a derived value has to move to a property
// with accessors. The pitch and left-right axes have separate settings, so tuning one does not
// touch the other.
void addGunSwayCommands(const io::ConsoleCommandBuilder& b)
{
    using S = DefaultGunSwayComp;
    auto sway = b.on(&activeWeaponComponent<S>);
    sway.field("sway.gunSwayUseZoom", &S::m_gunSwayUseZoom);
    sway.field("sway.gunSwayZoomModifier", &S::m_gunSwayZoomModifier);
    sway.field("sway.gunSwayPitchSteps", &S::m_gunSwayPitchSteps);
    sway.field("sway.gunSwayPitchFactor", &S::m_gunSwayPitchFactor);
    sway.field("sway.gunSwayPitchMax", &S::m_gunSwayPitchMax);
    sway.field("sway.gunSwayPitchUpdateRate", &S::m_gunSwayPitchUpdateRate);
    sway.field("sway.gunSwayPitchDirModifier", &S::m_gunSwayPitchDirModifier);
    sway.field("sway.gunSwayPitchDirThreshold", &S::m_gunSwayPitchDirThreshold);
    sway.field("sway.gunSwayPitchRandomMin", &S::m_gunSwayPitchRandomMin);
    sway.field("sway.gunSwayPitchRandomMax", &S::m_gunSwayPitchRandomMax);
    sway.field("sway.gunSwayLrDirModifier", &S::m_gunSwayLrDirModifier);
    sway.field("sway.gunSwayLrDirThreshold", &S::m_gunSwayLrDirThreshold);
    sway.field("sway.gunSwayLrSteps", &S::m_gunSwayLrSteps);
    sway.field("sway.gunSwayLrFactor", &S::m_gunSwayLrFactor);
    sway.field("sway.gunSwayLrMax", &S::m_gunSwayLrMax);
    sway.field("sway.gunSwayLrUpdateRate", &S::m_gunSwayLrUpdateRate);
    sway.field("sway.gunSwayLrRandomMin", &S::m_gunSwayLrRandomMin);
    sway.field("sway.gunSwayLrRandomMax", &S::m_gunSwayLrRandomMax);
    sway.field("sway.gunSwayPitchSmoothFactor", &S::m_gunSwayPitchSmoothFactor);
    sway.field("sway.gunSwayPitchSmoothMax", &S::m_gunSwayPitchSmoothMax);
    sway.field("sway.gunSwayPitchSmoothThreshold", &S::m_gunSwayPitchSmoothThreshold);
    sway.field("sway.gunSwayLrSmoothFactor", &S::m_gunSwayLrSmoothFactor);
    sway.field("sway.gunSwayLrSmoothMax", &S::m_gunSwayLrSmoothMax);
    sway.field("sway.gunSwayLrSmoothThreshold", &S::m_gunSwayLrSmoothThreshold);
    // The stability settings are not split by axis as the sway settings above are; one set serves
    // the component.
    sway.field("sway.stabilityRecoverTime", &S::m_stabilityRecoverTime);
    sway.field("sway.stabilityDuration", &S::m_stabilityDuration);
    sway.field("sway.stabilityTime", &S::m_stabilityTime);
    sway.field("sway.stabilityDurationRecoverTime", &S::m_stabilityDurationRecoverTime);
}

// Two component classes share the recoil prefix but no command name: the first group reaches
// SoldierBasedRecoilComp, the second WeaponBasedRecoilComp. A command of one group is therefore
// not active on a template that holds just the other class.
void addRecoilCommands(const io::ConsoleCommandBuilder& b)
{
    using S = SoldierBasedRecoilComp;
    using W = WeaponBasedRecoilComp;
    auto soldier = b.on(&activeWeaponComponent<S>);
    soldier.field("recoil.hasRecoilForce", &S::m_hasRecoilForce);
    soldier.field("recoil.goBackOnRecoil", &S::m_goBackOnRecoil);
    soldier.field("recoil.recoilForceUp", &S::m_recoilForceUp);
    soldier.field("recoil.recoilForceLeftRight", &S::m_recoilForceLeftRight);
    soldier.field("recoil.zoomModifier", &S::m_zoomModifier);
    // Reading goes to the component directly, while writing goes through the wrapper so that a
    // refused count is logged.
    soldier.property("recoil.recoilGraphFrameCount", &S::getRecoilGraphFrameCount, &handlingSetRecoilGraphFrameCount);
    // The upper limit comes from the component's own constant, so the range declared here follows
    // when that constant changes.
    soldier.property("recoil.recoilGraphExponent", &S::getRecoilGraphExponent, &S::setRecoilGraphExponent)
        .range(0.0, S::kMaxGraphExponent);
    soldier.field("recoil.recoilGraphTotalMovement", &S::m_recoilGraphTotalMovement);
    auto weapon = b.on(&activeWeaponComponent<W>);
    weapon.field("recoil.recoilSize", &W::m_recoilSize);
    // The two speeds go through accessors where their neighbours are plain fields. Binding the
    // members directly would bypass whatever the setters do with the value.
    weapon.property("recoil.recoilSpeed", &W::getRecoilSpeed, &W::setRecoilSpeed);
    weapon.property("recoil.recoilSpeedGB", &W::getRecoilSpeedGB, &W::setRecoilSpeedGB);
    weapon.field("recoil.recoilForce", &W::m_recoilForce);
    weapon.field("recoil.cameraRecoilSpeed", &W::m_cameraRecoilSpeed);
    weapon.field("recoil.cameraRecoilSize", &W::m_cameraRecoilSize);
}

// The first group is bound to ZoomComp, the second to DefaultZoomComp and the third to
// ToggleCameraComp, so which commands are active depends on the zoom class the template holds.
void addZoomCommands(const io::ConsoleCommandBuilder& b)
{
    using Z = ZoomComp;
    using D = DefaultZoomComp;
    using T = ToggleCameraComp;
    auto any = b.on(&activeWeaponComponent<Z>);
    any.field("zoom.zoomWhenBusy", &Z::m_zoomWhenBusy);
    any.field("zoom.preventZoomWhen3P", &Z::m_preventZoomWhen3P);
    auto zoom = b.on(&activeWeaponComponent<D>);
    // Adds to a list instead of setting a value, so running it twice is not the same as running it
    // once. It goes through the wrapper to have a full list logged.
    zoom.method("zoom.addZoomFactor", &handlingAddZoomFactor);
    zoom.property("zoom.zoomDelay", &D::getZoomDelay, &D::setZoomDelay);
    zoom.field("zoom.zoomLod", &D::m_zoomLod);
    zoom.property("zoom.changeFovDelay", &D::getChangeFovDelay, &D::setChangeFovDelay);
    zoom.field("zoom.zoomOutAfterFire", &D::m_zoomOutAfterFire);
    zoom.field("zoom.mouseSpeedMod", &D::m_mouseSpeedMod);
    zoom.field("zoom.disableMuzzleWhenZoomed", &D::m_disableMuzzleWhenZoomed);
    zoom.field("zoom.zoomFineTuneSteps", &D::m_zoomFineTuneSteps);
    zoom.field("zoom.useZoomFineTuning", &D::m_useZoomFineTuning);
    zoom.field("zoom.zoomFineTuningNeedsUnlock", &D::m_zoomFineTuningNeedsUnlock);
    zoom.field("zoom.zoomOutOnReload", &D::m_zoomOutOnReload);
    auto toggle = b.on(&activeWeaponComponent<T>);
    toggle.field("zoom.changeCameraId", &T::m_changeCameraId);
    // Getter and setter are separate template instantiations, and nothing but the names ties them
    // together. Both must refer to the same view mode, or the console would read one setting and
    // write the other.
    toggle.property("zoom.changeCameraViewMode", &handlingGetViewMode<&T::getChangeCameraViewMode>,
                    &handlingSetViewMode<&T::setChangeCameraViewMode>);
    toggle.field("zoom.startCameraId", &T::m_startCameraId);
    toggle.property("zoom.startCameraViewMode", &handlingGetViewMode<&T::getStartCameraViewMode>,
                    &handlingSetViewMode<&T::setStartCameraViewMode>);
    toggle.field("zoom.useProjectileCamera", &T::m_useProjectileCamera);
    toggle.field("zoom.allowUntoggledFire", &T::m_allowUntoggledFire);
}

// The shift delay and looping fire use accessor pairs, so their values pass through the
// component's code; the shift switch is a bare member.
void addAnimationCommands(const io::ConsoleCommandBuilder& b)
{
    using A = DefaultAnimationComp;
    auto animation = b.on(&activeWeaponComponent<A>);
    animation.field("animation.useShiftAnimation", &A::m_useShiftAnimation);
    animation.property("animation.shiftDelay", &A::getShiftDelay, &A::setShiftDelay);
    animation.property("animation.loopingFire", &A::getLoopingFireValue, &A::setLoopingFireValue);
}

// The general commands are bound to TargetComp, the locking ones to MultiFireArmTargetComp and the
// guidance ones to LPTargetComp.
void addTargetCommands(const io::ConsoleCommandBuilder& b)
{
    using T = TargetComp;
    using M = MultiFireArmTargetComp;
    using L = LPTargetComp;
    auto any = b.on(&activeWeaponComponent<T>);
    any.method("target.onLockChangeToWeapon", &T::setOnLockChangeToWeapon);
    // Uses the free functions above because the component deals in int while the console property
    // is typed as TargetSystem.
    any.property("target.targetSystem", &handlingGetTargetSystem, &handlingSetTargetSystem);
    any.field("target.maxDistance", &T::m_maxDistance);
    // Despite its set prefix this is an ordinary field that can be bound like the others, not a
    // method that performs an action.
    any.field("target.setTargetAtMaxDistance", &T::m_setTargetAtMaxDistance);
    any.field("target.connectionEffect", &T::m_connectionEffect);
    any.field("target.connectionEffectOnlyWhenZoomed", &T::m_connectionEffectOnlyWhenZoomed);
    any.field("target.useCameraDirectionToTarget", &T::m_useCameraDirectionToTarget);
    auto multi = b.on(&activeWeaponComponent<M>);
    multi.property("target.lockDelay", &M::getLockDelay, &M::setLockDelay);
    multi.property("target.loseLockDelay", &M::getLoseLockDelay, &M::setLoseLockDelay);
    multi.field("target.lockAngle", &M::m_lockAngle);
    multi.field("target.notifyProjectileOnLostTarget", &M::m_notifyProjectileOnLostTarget);
    auto painting = b.on(&activeWeaponComponent<L>);
    // The target template is given and read as a name, through the component's accessors.
    painting.property("target.targetObjectTemplate", &L::getTargetObjectTemplateName,
                      &L::setTargetObjectTemplateName);
    painting.field("target.disableFireWhenActiveMissile", &L::m_disableFireWhenActiveMissile);
    painting.field("target.disableGuidanceOnReload", &L::m_disableGuidanceOnReload);
    painting.field("target.wireGuidedLookAheadDistance", &L::m_wireGuidedLookAheadDistance);
    painting.field("target.dontLooseGuidanceOnObstruction", &L::m_dontLooseGuidanceOnObstruction);
}

// The countdown table exists just in CountdownSoundComp, so its command is bound to that class
// while the two switches are bound to DefaultSoundComp.
void addSoundCommands(const io::ConsoleCommandBuilder& b)
{
    using S = DefaultSoundComp;
    auto sound = b.on(&activeWeaponComponent<S>);
    sound.field("sound.noisy", &S::m_noisy);
    sound.field("sound.muteOnFire", &S::m_muteOnFire);
    b.on(&activeWeaponComponent<CountdownSoundComp>).method("sound.addReloadTimeSound", &handlingAddReloadTimeSound);
}

} // namespace

// Appends the whole block to the caller's list. The add functions share one builder, which carries
// the object name, mask and category to each of them.
void addWeaponHandlingCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    // Has to come before the groups, since they name neither the object nor the access mask nor
    // the category themselves.
    b.object("ObjectTemplate", 2, kFireArmCommandCategory);
    addDeviationCommands(b);
    addGunSwayCommands(b);
    // Zoom is registered ahead of recoil although its function is defined after it. The order of
    // these calls sets the order in the list, so keep it when adding a group.
    addZoomCommands(b);
    addRecoilCommands(b);
    addAnimationCommands(b);
    addTargetCommands(b);
    addSoundCommands(b);
}

} // namespace game

/*
 * Binds console commands to the animation objects that are currently selected. Small accessor
 * functions walk from the global managers to the active system, then to its tables and the active
 * bundle or trigger, giving null as soon as a link is missing. The two registration functions hand
 * these accessors to a command builder together with member functions, fields or lambdas. No
 * object is captured at registration, so the commands follow the selection as it changes.
 * Selecting happens through the "AnimationSystem" commands, and the bundle, trigger and animation
 * commands then act on what was selected.
 */
#include "Animation/BoneAnimation/AnimationCommands.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Animation/BoneAnimation/BoneAnimationManager.h"
#include "Animation/BoneAnimation/Bundle.h"
#include "Animation/BoneAnimation/MovementTriggers.h"
#include "Animation/BoneAnimation/Trigger.h"
#include "Animation/BoneAnimation/ValueHolder.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleTypes.h"

#include <cstdint>
#include <cstring>

// These strings are repeated in registerPointerTypes, which registers console types under them;
// the two lists have to stay alike.
QV_CONSOLE_TYPE_NAME(anim::Bundle*, "anim::Bundle*")
QV_CONSOLE_TYPE_NAME(anim::Trigger*, "anim::Trigger*")
QV_CONSOLE_TYPE_NAME(anim::BoneAnimation*, "anim::BoneAnimation*")

namespace anim {

namespace {

// --- current objects ------------------------------------------------------------

AnimationSystemManager* manager()
{
    return g_animationSystemManager;
}

// Looked up afresh on each call and not to be kept, since another system can become active between
// two commands. Null without a manager or without an active system.
AnimationSystem* activeSystem()
{
    return g_animationSystemManager ? g_animationSystemManager->getActive() : nullptr;
}

// The bundle commands depend on the active system: with none selected there is no table, and so no
// active bundle either.
BundleTable* activeBundles()
{
    AnimationSystem* system = activeSystem();
    return system ? system->getBundleTable() : nullptr;
}

TriggerTable* activeTriggers()
{
    AnimationSystem* system = activeSystem();
    return system ? system->getTriggerTable() : nullptr;
}

BoneAnimationManager* animations()
{
    return g_boneAnimationManager;
}

CameraSpringSettings* activeCameraSpring()
{
    AnimationSystem* system = activeSystem();
    return system ? system->getCameraSpring() : nullptr;
}

ValueHolderManager* valueHolders()
{
    return g_valueHolderManager;
}

// Value holders hang on their own global manager, so they can be selected and edited without an
// active animation system.
ValueHolder* activeValueHolder()
{
    return g_valueHolderManager ? g_valueHolderManager->getActive() : nullptr;
}

BoneAnimation* activeAnimation()
{
    return g_boneAnimationManager ? g_boneAnimationManager->getActiveAnimation() : nullptr;
}

Bundle* activeBundle()
{
    BundleTable* bundles = activeBundles();
    return bundles ? bundles->getActiveBundle() : nullptr;
}

// The table keeps an active trigger per kind, and the result is null when there is no active
// system. The typed accessors below rely on the kind to choose their cast.
Trigger* activeTriggerOfKind(int kind)
{
    TriggerTable* triggers = activeTriggers();
    return triggers ? triggers->getActiveTrigger(kind) : nullptr;
}

Trigger* activeTrigger()
{
    return activeTriggerOfKind(TTPlain);
}

MessageTrigger* activeMessageTrigger()
{
    // The cast isn't checked at run time. It holds only as long as the table gives nothing but a
    // MessageTrigger for TTMessage; the movement, idle and count accessors have the same
    // precondition.
    return static_cast<MessageTrigger*>(activeTriggerOfKind(TTMessage));
}

MovementTrigger* activeMovementTrigger()
{
    return static_cast<MovementTrigger*>(activeTriggerOfKind(TTMovement));
}

IdleTrigger* activeIdleTrigger()
{
    return static_cast<IdleTrigger*>(activeTriggerOfKind(TTIdle));
}

CountTrigger* activeCountTrigger()
{
    return static_cast<CountTrigger*>(activeTriggerOfKind(TTCount));
}

// --- pointer results ---------------------------------------------------------------

bool readNothing(const io::ConsoleType&, std::string_view, void*)
{
    // Refuses any text, so a pointer can be printed as a result but not typed in as an argument.
    return false;
}

// Here value is the address of the pointer, not the pointer itself, so its bits are copied out of
// that place. The digits are appended to out, which keeps what it already held.
void writePointer(const io::ConsoleType&, const void* value, std::string& out)
{
    std::uintptr_t bits = 0;
    static_assert(sizeof(bits) == sizeof(void*));
    std::memcpy(&bits, value, sizeof(bits));
    static const char kDigits[] = "0123456789ABCDEF";
    // Goes from the highest four bits to the lowest and always writes 16 digits, with leading
    // zeros and no prefix: the address 0x7F00A0 becomes 00000000007F00A0.
    for (int shift = 60; shift >= 0; shift -= 4)
        out += kDigits[(bits >> shift) & 0xF];
}

void registerPointerTypes()
{
    // Static, so the addresses handed to the console stay valid after this function returns.
    static io::ConsoleType types[3];
    static const char* const kNames[3] = {"anim::Bundle*", "anim::Trigger*", "anim::BoneAnimation*"};
    for (int i = 0; i < 3; ++i) {
        // A name that is already known is left alone, which makes repeated calls harmless and
        // keeps an existing registration in force.
        if (io::findConsoleType(kNames[i]))
            continue;
        types[i].name = kNames[i];
        types[i].size = sizeof(void*);
        types[i].read = &readNothing;
        types[i].write = &writePointer;
        io::registerConsoleType(&types[i]);
    }
}

} // namespace

// Registers the commands that choose and manage objects: systems, bundles, triggers, animations
// and value holders. The pointer types are registered before any command is added.
void addAnimationSystemCommands(io::ConsoleMethodList& list)
{
    registerPointerTypes();
    io::ConsoleCommandBuilder b(list);
    b.object("AnimationSystem", 2, 0);
    auto m = b.on(&manager);
    // The lambdas are given no object, only the console's arguments. Each one therefore looks up
    // its target again and does nothing when it is null.
    m.method("create", [](const std::string& file) {
        if (g_animationSystemManager)
            g_animationSystemManager->createSystemFile(file);
    });
    m.property("active", &AnimationSystemManager::getActiveName, &AnimationSystemManager::setActiveByName);
    m.method("list", &AnimationSystemManager::listSystems);
    m.property("playbackModifier", &AnimationSystemManager::getPlaybackModifier,
               &AnimationSystemManager::setPlaybackModifier);
    auto s = b.on(&activeSystem);
    // Writes to the system's own file, whereas "save" below takes the file name from the caller.
    s.method("saveActive", []() {
        if (AnimationSystem* system = activeSystem())
            system->saveToOwnFile();
    });
    s.method("save", [](const std::string& file) {
        if (AnimationSystem* system = activeSystem())
            system->save(file);
    });
    s.method("reloadScript", []() {
        if (AnimationSystem* system = activeSystem())
            system->reloadScript();
    });
    auto bundles = b.on(&activeBundles);
    bundles.method("createBundle", &BundleTable::createBundle);
    bundles.method("deleteActiveBundle", &BundleTable::deleteActiveBundle);
    auto triggers = b.on(&activeTriggers);
    triggers.method("createTrigger", &TriggerTable::createTrigger);
    triggers.method("deleteActiveTrigger", &TriggerTable::deleteActiveTrigger);
    // Added to the builder directly instead of through the triggers accessor, so it names no
    // active system as its target.
    b.method("listTriggerTypes", &TriggerTable::listTriggerTypes);
    bundles.property("activeBundle", &BundleTable::getActiveBundleName, &BundleTable::setActiveBundle);
    bundles.method("listBundles", &BundleTable::listBundles);
    triggers.property(
        "activeTrigger",
        []() -> std::string {
            // Reads the active trigger of kind 0 only, and gives an empty string without an active
            // system. Setting goes by name alone, without a kind.
            TriggerTable* t = activeTriggers();
            return t ? t->getName(t->getActiveTrigger(0)) : std::string();
        },
        [](const std::string& name) {
            if (TriggerTable* t = activeTriggers())
                t->setActiveTrigger(name);
        });
    triggers.method("listTriggers", &TriggerTable::listTriggers);
    // The console name differs from the action: "hide" calls deselectAll on the manager.
    m.method("hide", &AnimationSystemManager::deselectAll);
    auto a = b.on(&animations);
    a.method("createAnimation", &BoneAnimationManager::getOrCreateAnimation);
    a.method("listAnimations", &BoneAnimationManager::listAnimations);
    a.property("activeAnimation", &BoneAnimationManager::getActiveAnimationName,
               &BoneAnimationManager::setActiveAnimation);
    auto v = b.on(&valueHolders);
    v.method("createValueHolder", [](const std::string& name) {
        if (g_valueHolderManager)
            g_valueHolderManager->createValueHolder(name);
    });
    v.method("listValueHolders", &ValueHolderManager::listValueHolders);
    v.method("saveValueHolders", []() {
        if (g_valueHolderManager)
            g_valueHolderManager->saveValueHolders();
    });
    v.property("activeValueHolder", &ValueHolderManager::getActiveValueHolderName,
               &ValueHolderManager::setActiveValueHolder);
    // The switch sits on the system while the values below sit on the settings object the system
    // returns. That lets the switch be reached through the system even when there are no settings
    // to edit.
    s.property("cameraSpring.use", &AnimationSystem::hasCameraSpring, &AnimationSystem::setCameraSpringEnabled);
    auto spring = b.on(&activeCameraSpring);
    // Fields are bound by member pointer, so a console write changes the setting directly, without
    // passing through a setter.
    spring.field("cameraSpring.amplitude", &CameraSpringSettings::amplitude);
    spring.field("cameraSpring.zoomDamping", &CameraSpringSettings::zoomDamping);
    spring.field("cameraSpring.stiffness", &CameraSpringSettings::stiffness);
    spring.field("cameraSpring.look", &CameraSpringSettings::look);
    spring.field("cameraSpring.move", &CameraSpringSettings::move);
    spring.field("cameraSpring.hit", &CameraSpringSettings::hit);
    spring.field("cameraSpring.fire", &CameraSpringSettings::fire);

    b.object("AnimationValueHolder", 2, 0);
    // Bound to the manager, unlike the commands after it, which act on the active value holder.
    v.method("getFilename", &ValueHolderManager::getFilename);
    auto h = b.on(&activeValueHolder);
    h.method("values", &ValueHolder::setValues);
    h.field("min", &ValueHolder::min);
    // Goes through a getter and setter, while min and max on either side are plain members. Code
    // that has to run when the normal changes belongs in setNormal; a write to min or max runs no
    // method of the holder.
    h.property("normal", &ValueHolder::getNormal, &ValueHolder::setNormal);
    h.field("max", &ValueHolder::max);
    h.field("clamp", &ValueHolder::clamp);
    h.field("passOnMessage", &ValueHolder::passOnMessage);
    h.field("stopOnMessage", &ValueHolder::stopOnMessage);
}

// Registers the commands that edit the selected animation, bundle and trigger. They take no object
// name: what they change was chosen earlier through activeAnimation, activeBundle or
// activeTrigger.
void addAnimationObjectCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("AnimationManager", 2, 0);
    auto a = b.on(&activeAnimation);
    // Reading uses the member function, but the setter is a lambda that finds the active animation
    // itself and ignores the value when none is selected.
    a.property("length", &BoneAnimation::getLength, [](float length) {
        if (BoneAnimation* animation = activeAnimation())
            animation->setLength(length);
    });
    // Has no setter, so the console can compare a changed length with the original but can't alter
    // the original.
    a.readOnlyProperty("originalLength", &BoneAnimation::getOriginalLength);
    a.property("looping", &BoneAnimation::isLooping, &BoneAnimation::setLooping);
    a.property("fadeInTime", &BoneAnimation::getFadeInTime, &BoneAnimation::setFadeInTime);
    // The value read and written is the mother bone setting, under a different console name.
    a.property("ignoreMotherOrientation", &BoneAnimation::getMotherBone, &BoneAnimation::setMotherBone);
    // The spelling "noice" is part of the command name; changing it would break scripts that use
    // it.
    a.property("noiceFreq", &BoneAnimation::getNoiseFrequency, &BoneAnimation::setNoiseFrequency);
    a.property("noiceAmplitude", &BoneAnimation::getNoiseAmplitude, &BoneAnimation::setNoiseAmplitude);

    b.object("AnimationBundle", 2, 0);
    auto u = b.on(&activeBundle);
    // The plain members are written straight into the bundle. The stop points and speed key points
    // further down go through get and set functions instead, so a change in how they are stored
    // stays behind those functions.
    u.field("length", &Bundle::length);
    u.field("playBackward", &Bundle::playBackward);
    u.field("jumpToLastAnimationAtStop", &Bundle::jumpToLastAnimationAtStop);
    u.field("playForever", &Bundle::playForever);
    u.field("isLooping", &Bundle::isLooping);
    u.field("abruptPlayback", &Bundle::abruptPlayback);
    u.field("useSpeedAsTime", &Bundle::useSpeedAsTime);
    u.field("fadeInTime", &Bundle::fadeInTime);
    u.field("fadeOutTime", &Bundle::fadeOutTime);
    u.field("stickAround", &Bundle::stickAround);
    u.field("useNewSystem", &Bundle::useNewSystem);
    u.field("blockInput", &Bundle::blockInput);
    u.property("forceStopPoints", &Bundle::getForceStopPoints, &Bundle::setForceStopPoints);
    u.property("speedKeyPoints", &Bundle::getSpeedKeyPoints, &Bundle::setSpeedKeyPoints);
    u.property("fadeOutSpeedKeyPoints", &Bundle::getFadeOutSpeedKeyPoints, &Bundle::setFadeOutSpeedKeyPoints);
    u.property("fadeInSpeedKeyPoints", &Bundle::getFadeInSpeedKeyPoints, &Bundle::setFadeInSpeedKeyPoints);
    u.method("listAnimations", &Bundle::listAnimations);
    u.method("addAnimation", &Bundle::addAnimation);
    u.method("removeAnimation", &Bundle::removeAnimation);
    u.method("setAnimationStartTime", &Bundle::setAnimationStartTime);
    u.method("getAnimationStartTime", &Bundle::getAnimationStartTime);
    u.method("setAnimationLength", &Bundle::setAnimationLength);
    u.method("getAnimationLength", &Bundle::getAnimationLength);
    u.method("listEvents", &Bundle::listEvents);
    u.method("addEvent", &Bundle::addEvent);
    u.method("removeEvent", &Bundle::removeEvent);
    u.method("setEventStartTime", &Bundle::setEventStartTime);
    u.method("getEventStartTime", &Bundle::getEventStartTime);

    b.object("AnimationTrigger", 2, 0);
    auto t = b.on(&activeTrigger);
    // The return type is spelled out so that both branches become a std::string; without an active
    // trigger the answer is empty.
    t.method("getTypeName", []() -> std::string {
        Trigger* trigger = activeTrigger();
        return trigger ? trigger->getTypeName() : "";
    });
    t.method("listBundles", &Trigger::listBundles);
    t.property("fadeInTime", &Trigger::getFadeInTime, &Trigger::setFadeInTime);
    // The four child and bundle commands take names, not pointers, and pass them to the trigger as
    // they come. Without an active trigger they are silently ignored, and nothing is returned to
    // the console.
    t.method("addChild", [](const std::string& name) {
        if (Trigger* trigger = activeTrigger())
            trigger->addChild(name);
    });
    t.method("removeChild", [](const std::string& name) {
        if (Trigger* trigger = activeTrigger())
            trigger->removeChild(name);
    });
    t.method("addBundle", [](const std::string& name) {
        if (Trigger* trigger = activeTrigger())
            trigger->addBundle(name);
    });
    t.method("removeBundle", [](const std::string& name) {
        if (Trigger* trigger = activeTrigger())
            trigger->removeBundle(name);
    });
    t.property("overridePrio", &Trigger::getOverridePrio, &Trigger::setOverridePrio);
    // From here on each group asks for the active trigger of its own kind, not the plain one used
    // above. A command such as "message" or "idleTime" therefore has a target only when the table
    // has an active trigger of that kind.
    b.on(&activeMessageTrigger).field("message", &MessageTrigger::message);
    auto mv = b.on(&activeMovementTrigger);
    mv.property("valueHolder", &MovementTrigger::getValueHolderName, &MovementTrigger::setValueHolder);
    mv.property("useDirection", &MovementTrigger::getUseDirection, &MovementTrigger::setUseDirection);
    mv.property("triggerOnAcceleration", &MovementTrigger::getTriggerOnAcceleration,
                &MovementTrigger::setTriggerOnAcceleration);
    mv.method("clearValueHolder", &MovementTrigger::clearValueHolder);
    b.on(&activeIdleTrigger).property("idleTime", &IdleTrigger::getIdleTime, &IdleTrigger::setIdleTime);
    auto c = b.on(&activeCountTrigger);
    // Both count settings are plain members, so writing them runs no code in the trigger.
    c.field("count", &CountTrigger::count);
    c.field("switchId", &CountTrigger::switchId);
}

} // namespace anim

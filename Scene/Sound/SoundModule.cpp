/*
 * Holds the current sound manager and connects the sound code to the class manager, the console
 * and the template manager. The start-up registrations fill the command list and pass the variable
 * defaults; init then hands that list to the console, registers the template type and makes the
 * inert manager, and deinit takes the commands back and destroys the manager. The registrations
 * have to run before init, or the list it hands over is empty.
 */
#include "Scene/Sound/SoundModule.h"

#include "Core/ClassManager.h"
#include "Core/Vars.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Sound/InertSound.h"
#include "Scene/Sound/SoundTemplate.h"

#include <new>

namespace sound {

namespace {

// Owned by the module: whatever manager is stored here when deinit runs gets deleted, so it must
// have come from new.
ISoundManager* g_soundManager = nullptr;
// What the class manager publishes under "Sound": a copy of the manager
// pointer taken when the singletons are registered (before init).
ISoundManager* g_soundSingleton = nullptr;
// Keeps the commands from being appended twice to the one static list.
bool g_registrationsDone = false;

struct FloatVar {
    const char* name;
    float value;
};
struct IntVar {
    const char* name;
    int value;
};

// Each row is a variable name and the default passed with it at start-up.
const FloatVar kFloatVars[] = {
    {"sound-listener-radius", 0.2f},
    {"sound-obstruction-max", 0.8f},
    {"sound-obstruction-max-titan", 0.99f},
    {"sound-obstruction-radius", 2.0f},
    {"sound-obstruction-radius-titan", 500.0f},
    {"sound-obstruction-titan-inner", 8.0f},
    {"sound-obstruction-titan-outer", 55.0f},
};
const IntVar kIntVars[] = {
    {"sound-inside-titan", 0},
    {"sound-obstruction-titan-exp", 2},
    {"sound-obstruction-opt0", 1},
    {"sound-obstruction-opt1", 1},
    {"sound-obstruction-disable", 0},
    {"sound-obstruction-reuse-frames", 0},
    {"sound-obstruction-max-reuse-frames", 15},
};
// Kept apart from the first float table because these are passed after the integer variables.
const FloatVar kLaterFloatVars[] = {
    {"sound-mute-fadein-1p", 0.333f},
    {"sound-mute-fadeout-1p", 0.1667f},
    {"sound-mute-fadein-vo", 0.0667f},
    {"sound-mute-fadeout-vo", 0.0667f},
    {"sound-mute-level-1p", 0.4f},
    {"engine-sound-smooth-time", 0.1f},
    {"rpm-wheel", 0.06f},
    {"rpm-k", 10.0f},
};

// Refuses to be created as part of an outer object. Otherwise a new template is made and asked for
// the wanted interface; the cast picks the base the helper works with.
void* createSoundTemplate(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<world::IObjectTemplate*>(new SoundTemplate()), interfaceId);
}

} // namespace

// Null before init and again after deinit, so callers must test it.
ISoundManager* getSoundManager()
{
    return g_soundManager;
}

// Swaps the pointer without deleting or releasing either manager; the caller becomes responsible
// for the previous one. Null is accepted.
ISoundManager* replaceSoundManager(ISoundManager* manager)
{
    ISoundManager* previous = g_soundManager;
    g_soundManager = manager;
    return previous;
}

// One list, built on first use. Registering and unregistering must see the same object, so it is
// returned by reference.
io::ConsoleMethodList& soundCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void runSoundStartupRegistrations()
{
    if (g_registrationsDone)
        return;
    // Set before the work starts, so a nested call returns at once.
    g_registrationsDone = true;
    // The shared inert objects exist from here on.
    inertSound();
    inertSoundData();
    inertSoundSystem();
    addSoundTemplateCommands(soundCommandList());
    addSoundConsoleCommands(soundCommandList());
    // The returned values are not used here; the calls only present each name with its default.
    for (const FloatVar& v : kFloatVars)
        core::Vars::getFloat(v.name, v.value);
    for (const IntVar& v : kIntVars)
        core::Vars::getInt(v.name, v.value);
    for (const FloatVar& v : kLaterFloatVars)
        core::Vars::getFloat(v.name, v.value);
}

} // namespace sound

namespace world {

SoundModule::SoundModule() = default;
SoundModule::~SoundModule() = default;

void* SoundModule::queryInterface(int interfaceId)
{
    // All three ids lead to the same IModule pointer.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void SoundModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back({sound::kClassIdSoundTemplate, "vosk.zum.world.ObjectTemplate.Sound",
                       &sound::createSoundTemplate});
}

void SoundModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    sound::g_soundSingleton = sound::g_soundManager;
    core::SingletonInfo info;
    info.name = "Sound";
    // The address of the pointer is published, not its value, so g_soundSingleton has to be a
    // variable that outlives this call.
    info.pptr = reinterpret_cast<void**>(&sound::g_soundSingleton);
    info.interfaceId = sound::kIdSoundManager;
    info.classId = sound::kClassIdInertSoundManager;
    info.flags = core::SRFExternal;
    info.holdsObject = true;
    singletons.push_back(info);
}

bool SoundModule::init()
{
    // Fails without touching the registrations when a manager is present, be it from an earlier
    // init or from replaceSoundManager.
    if (sound::g_soundManager)
        return false;
    // Either service may be absent, in which case its registration is skipped.
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(sound::soundCommandList());
    if (g_objectTemplateManager)
        g_objectTemplateManager->registerTemplateType(sound::kClassIdSoundTemplate, "Sound");
    sound::g_soundManager = new (std::nothrow) sound::InertSoundManager();
    return true;
}

bool SoundModule::deinit()
{
    // Deleting null does nothing, so this also works when no manager is left. The pointer is
    // cleared before the commands are removed, so their conditions find no manager in between.
    delete sound::g_soundManager;
    sound::g_soundManager = nullptr;
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(sound::soundCommandList());
    // Clears the published copy so that it cannot point at a destroyed manager.
    sound::g_soundSingleton = nullptr;
    return true;
}

} // namespace world

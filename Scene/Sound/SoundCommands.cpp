// The console object "Sound": 26 commands through which scripts set up the
// sound manager and its sound system. Group M is active while the sound
// manager exists, group S while it also answers a sound system. The methods
// that declare a result (other than getAllSoundTemplates) drop the answer
// and print nothing.

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Sound/ISoundManager.h"
#include "Scene/Sound/SoundModule.h"

namespace sound {

namespace {


// Wraps getSoundManager so that the builder and the free command below share one way to the
// manager.
ISoundManager* manager()
{
    return getSoundManager();
}

// Null when there is no manager or when the manager has no sound system. It looks the manager up
// on each call, so a manager swapped in later is the one used.
ISoundSystem* soundSystem()
{
    ISoundManager* m = getSoundManager();
    return m ? m->getSoundSystem() : nullptr;
}

// Condition for the sound system commands; one test covers both a missing manager and a missing
// system.
bool groupS()
{
    return soundSystem() != nullptr;
}

// Calls through the manager without testing it, so it relies on the activeWhen condition given
// where the command is added.
void addMenuSound(const std::string& name, const std::string& text, float volume, bool a, bool b)
{
    manager()->addMenuSound(name, text, volume, a, b);
}

} // namespace

// Appends to the given list. The start-up registration calls it behind a run-once flag, as a
// second call would add the commands again.
void addSoundConsoleCommands(io::ConsoleMethodList& list)
{
    // A copy of the console's "int" type under another name. It is static because its address is
    // handed to the registry below. The lookup result is dereferenced, so "int" must already be
    // registered.
    static const io::ConsoleType initResult = [] {
        io::ConsoleType t = *io::findConsoleType("int");
        t.name = "SoundInitResult";
        return t;
    }();
    // Registers the type only when its name is still unknown, and before a command below refers to
    // it.
    if (!io::findConsoleType(initResult.name))
        io::registerConsoleType(&initResult);

    io::ConsoleCommandBuilder b(list);
    b.object("Sound", 2, kSoundCommandCategory);
    // Both bindings take the function, not its present result, so no manager has to exist while
    // the commands are being added.
    const auto s = b.on(&soundSystem);
    const auto m = b.on(&manager);
    s.property("masterVolume", &ISoundSystem::getMasterVolume, &ISoundSystem::setMasterVolume).activeWhen(&groupS);
    s.property("listenerReverb", &ISoundSystem::getListenerReverb, &ISoundSystem::setListenerReverb)
        .activeWhen(&groupS);
    s.property("dopplerEffect", &ISoundSystem::getDopplerEffect, &ISoundSystem::setDopplerEffect)
        .activeWhen(&groupS);
    s.method("removeAllTriggers", &ISoundSystem::removeAllTriggers).activeWhen(&groupS);
    s.property("interactiveMode", &ISoundSystem::getInteractiveMode, &ISoundSystem::setInteractiveMode)
        .activeWhen(&groupS);
    // The declared name must match the type registered above.
    m.method("initialize", &ISoundManager::initialize).declaredResult("SoundInitResult");
    m.method("addSound", &ISoundManager::addSound);
    // The three defaults line up with the last three parameters, volume, a and b, so only name and
    // text have to be given. The condition matters because the bound function uses the manager
    // unchecked.
    b.method("addMenuSound", &addMenuSound).optional({"1.0", "0", "0"}).activeWhen([] { return manager() != nullptr; });
    m.method("playSound", &ISoundManager::playSound);
    m.method("stopSound", &ISoundManager::stopSound);
    m.method("tinnitusSetup", &ISoundManager::tinnitusSetup);
    m.method("windSetup", &ISoundManager::windSetup);
    m.method("addTrigger", &ISoundManager::addTrigger);
    m.property("showStats", &ISoundManager::getShowStats, &ISoundManager::setShowStats);
    m.property("showSoundSources", &ISoundManager::getShowSoundSources, &ISoundManager::setShowSoundSources);
    m.method("setProperty", &ISoundManager::setProperty);
    m.method("getProperty", &ISoundManager::getProperty).declaredResult("std::string");
    m.method("setReverb", &ISoundManager::setReverb);
    m.method("getAllSoundTemplates", &ISoundManager::getAllSoundTemplates);
    m.method("tweakTemplate", &ISoundManager::tweakTemplate);
    m.method("loadMusic", &ISoundManager::loadMusic).declaredResult("bool");
    s.method("playMusic", &ISoundSystem::playMusic).declaredResult("bool").activeWhen(&groupS);
    s.method("stopMusic", &ISoundSystem::stopMusic).declaredResult("bool").activeWhen(&groupS);
    m.method("setVolumeForGroup", &ISoundManager::setVolumeForGroup);
    m.method("getVolumeForGroup", &ISoundManager::getVolumeForGroup).declaredResult("float");
    m.method("setMuteLevel", &ISoundManager::setMuteLevel);
}

} // namespace sound

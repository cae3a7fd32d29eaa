#pragma once
// The sound module: the Sound template class, the "Sound" singleton record,
// the current sound manager (the inert one on the dedicated server, made by
// init and destroyed by deinit) and the module's command list (the Sound
// template's property commands and the "Sound" console object).

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace sound {

class ISoundManager;

// The current sound manager, null before the module's init and after its
// deinit. Game code reaches the manager here; the published singleton
// "Sound" stays null while the game runs.
ISoundManager* getSoundManager();
// Installs another manager (tests: a recording double) and answers the one
// it replaces, which the caller then owns. The module destroys whatever
// manager it holds at deinit.
ISoundManager* replaceSoundManager(ISoundManager* manager);

io::ConsoleMethodList& soundCommandList();
// The console category of the module's commands ("Sound").
constexpr int kSoundCommandCategory = 17;

// Builds the command list (template properties, then the "Sound" object)
// and creates the module's tweak variables; once per process, before init.
void runSoundStartupRegistrations();

// The command groups, in the list's order.
void addSoundTemplateCommands(io::ConsoleMethodList& list);
void addSoundConsoleCommands(io::ConsoleMethodList& list);

} // namespace sound

namespace world {

class SoundModule : public core::RefCounted<core::IModule> {
public:
    SoundModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    // False while a manager exists; otherwise registers the command list and
    // the type name "Sound" and makes the inert manager.
    bool init() override;
    bool deinit() override;

protected:
    ~SoundModule() override;
};

} // namespace world

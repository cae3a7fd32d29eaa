#pragma once
// The AI interface module: the program module, made at the first level
// load, that registers the AI connection and loads the AI library through it
// at every level load, and frees it at every level unload. On the first
// successful load it also makes the game AI manager, the module courier and
// the game's server updater, which then live until the module's deinit.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace ai {

class AIInterfaceModule final : public core::IModule {
public:
    AIInterfaceModule();

    int addRef() override { return ++m_refCount; }
    int getRefCount() override { return m_refCount; }
    int release() override;
    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    // Loads the AI library; on success registers the module's console
    // commands (once). Returns the load's result.
    bool init() override;
    // Frees everything (releaseAll) and unregisters the commands.
    bool deinit() override;
    // Level unload: shuts the AI object down and frees the library, keeping
    // the game's named interfaces. Always true.
    bool unloadAILibrary();

    bool areCommandsRegistered() const { return m_commandsRegistered; }

    // The console commands of the game side of the AI, filled by
    // runRegistrations.
    static io::ConsoleMethodList& commandList();
    // Builds the module's commands into commandList, once per process (the
    // module's construction runs it).
    static void runRegistrations();

private:
    ~AIInterfaceModule() override = default;
    bool loadAILibrary();
    bool releaseAll();

    int m_refCount = 1;
    bool m_commandsRegistered = false;
};

} // namespace ai

#pragma once
// The module manager: creates the program's 25 modules in their fixed
// order, registers them with the class manager, initialises them in that
// order and shuts them down in the reverse order. A module whose init fails
// is taken out and the start goes on without it.

#include <vector>

namespace core {
class IModule;
}
namespace ai {
class AIInterfaceModule;
}

namespace game {

class Application;

class ModuleManager {
public:
    // Creates one module object (its first reference belongs to the caller).
    using ModuleFactory = core::IModule* (*)();

    // The program's modules, in creation order.
    static const std::vector<ModuleFactory>& standardModules();

    explicit ModuleManager(Application* application);
    // The same with another set of modules (tests).
    ModuleManager(Application* application, std::vector<ModuleFactory> factories);
    ~ModuleManager();
    ModuleManager(const ModuleManager&) = delete;
    ModuleManager& operator=(const ModuleManager&) = delete;

    // Creates, registers and initialises the modules. Always true.
    bool createModules();
    // Hands the file manager its disk file system and the zip archive
    // handler. Always true.
    bool mountFileSystems();
    // The network manager and the socket factory of the network transport.
    // True when they exist afterwards; true as well while the network
    // transport is not part of the program (there is nothing to create).
    bool createNetworkManager();
    // The AI interface module, made at the first level load and initialised
    // (the AI library loaded) at every one: false when its init failed, and
    // the module is then removed, so that the next load starts afresh.
    bool createAIModule();
    // Level unload: the module frees the AI library and keeps the rest.
    void unloadAIModule();
    // Deletes the application's log, then de-initialises, unregisters and
    // releases the modules, last first. Always true.
    bool shutdown();

    const std::vector<core::IModule*>& getModules() const { return m_modules; }
    bool isAIModuleLoaded() const { return m_aiModuleLoaded; }
    ai::AIInterfaceModule* getAIModule() const { return m_aiModule; }

private:
    // De-initialises, releases and unregisters the AI interface module.
    void releaseAIModule();

    Application* m_application;
    ai::AIInterfaceModule* m_aiModule = nullptr;
    bool m_aiModuleLoaded = false;
    bool m_registered = false; // the modules were registered with the class manager
    std::vector<ModuleFactory> m_factories;
    std::vector<core::IModule*> m_modules;
};

} // namespace game

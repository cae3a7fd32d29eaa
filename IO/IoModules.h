#pragma once
// The IO library's modules and its start-up registrations.
//
//   IoModule       the IO classes and singletons (file manager, consoles,
//                  control maps and input devices, null services, localised
//                  text table), the IO command list and the console
//                  constants
//   IoFileModule   the file classes (file manager, file systems, archives,
//                  streams, asynchronous streamer)
//   NetworkModule  the networkable information module: the networkable
//                  info manager and the commands of the console object
//                  "NetworkableInfo"

#include "Core/IModule.h"

namespace io {

class ConsoleMethodList;

// The IO library's start-up registrations, in order: the IO command list
// (the objects Console, SettingsManager, InputDevices, ControlMap and
// FileManager), the main console (and the command registry beside it, which
// the core module then publishes as "MainConsoleObjects"), the settings
// manager, and the command list of the networkable information module.
// Must run before any module's init; later calls do nothing.
void runIoStartupRegistrations();

// The IO module's socket-factory slot: creates the one socket factory of the
// network transport into net::g_socketFactory and starts the socket layer
// (true when it exists afterwards), and destroys it again (the socket layer's
// clean-up).
bool createSocketFactory();
void destroySocketFactory();

// The command lists the start-up registrations fill.
ConsoleMethodList& ioCommandList();
ConsoleMethodList& networkCommandList();
// The core module's command list: the program puts no command into it; the
// core module hands it to the registry in its init all the same.
ConsoleMethodList& coreCommandList();

class IoModule final : public core::RefCounted<core::IModule> {
public:
    IoModule() = default;
    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    // Makes the IO commands callable, names "std::string" "string" for the
    // console, restarts the program clock and defines the IO constants.
    bool init() override;
    bool deinit() override;
};

class IoFileModule final : public core::RefCounted<core::IModule> {
public:
    IoFileModule() = default;
    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override { return true; }
    bool deinit() override { return true; }
};

class NetworkModule final : public core::RefCounted<core::IModule> {
public:
    NetworkModule() = default;
    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;
};

} // namespace io

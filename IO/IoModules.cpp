/*
 * Wires the IO library into the program. runIoStartupRegistrations collects console commands into
 * lists and creates the console objects; afterwards the three modules supply class and singleton
 * records, and their init and deinit hand the same lists to g_consoleObjects or take them back.
 * The lists must therefore be filled before a module's init runs. Where g_consoleObjects is null,
 * registering and unregistering are skipped without an error.
 */
#include "IO/IoModules.h"

#include "Core/CoreModule.h"
#include "Core/System.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleCommands.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/File/AsyncMultiStreamer.h"
#include "IO/File/FileClasses.h"
#include "IO/File/IArchive.h"
#include "IO/File/IFileChangeManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/Input/InputNames.h"
#include "IO/Input/InputRegistration.h"
#include "IO/Localization/ExcelLexicon.h"
#include "IO/Network/NetworkDescriptor.h"
#include "IO/Network/NetworkableInfo.h"
#include "IO/Network/SocketFactory.h"
#include "IO/NetworkableInfoCommands.h"
#include "IO/NullManagers.h"
#include "IO/SettingsManager.h"

namespace io {

namespace {

// Gives the untyped slot address that singleton records and the registry link carry. Because it
// points at the global itself, a pointer stored later is seen by all code that reads the global.
template <class T>
void** variable(T** pointer)
{
    return reinterpret_cast<void**>(pointer);
}

// The three accepted ids all yield the same IModule address as void*, so a caller must not cast it
// straight to a concrete module class. No reference is added here.
void* answerModule(core::IModule* module, int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return module;
    return nullptr;
}

// --- the commands of the console object "FileManager" -----------------------

bool fileManagerExists()
{
    return g_fileManager != nullptr;
}

// Passes true for the flag, the same value the three-argument form gets from its default text "1".
void mountArchive(const std::string& archivePath, const std::string& mountPoint)
{
    if (g_fileManager)
        g_fileManager->mountArchive(archivePath, mountPoint, true);
}

void mountArchiveWithFlag(const std::string& archivePath, const std::string& mountPoint, bool flag)
{
    if (g_fileManager)
        g_fileManager->mountArchive(archivePath, mountPoint, flag);
}

void addFileManagerCommands(ConsoleMethodList& list)
{
    ConsoleCommandBuilder b(list);
    b.object("FileManager", 2, 0);
    // Both share one key: the registry hands a call to the first, so script
    // lines reach the two-argument form.
    b.method("mountArchive", &mountArchive).activeWhen(&fileManagerExists);
    b.method("mountArchive", &mountArchiveWithFlag).optional({"1"}).activeWhen(&fileManagerExists);
}

// Without this guard a second run would append every command to the lists again.
bool g_ioRegistrationsDone = false;

// Takes no arguments so that it fits the registry link as a plain callback. The registry is read
// when the callback runs, not when the link is made.
void registerCoreCommands()
{
    if (g_consoleObjects)
        g_consoleObjects->registerMethods(coreCommandList());
}

void unregisterCoreCommands()
{
    if (g_consoleObjects)
        g_consoleObjects->unregisterMethods(coreCommandList());
}

} // namespace

// Built on first use, so callers do not depend on the order in which globals are initialised. The
// same object comes back each time, which lets the list be unregistered exactly as it was
// registered.
ConsoleMethodList& coreCommandList()
{
    static ConsoleMethodList list;
    return list;
}

ConsoleMethodList& ioCommandList()
{
    static ConsoleMethodList list;
    return list;
}

ConsoleMethodList& networkCommandList()
{
    static ConsoleMethodList list;
    return list;
}

void runIoStartupRegistrations()
{
    if (g_ioRegistrationsDone)
        return;
    // Set before the work starts, so a nested call made during the registrations returns at once
    // too.
    g_ioRegistrationsDone = true;

    // The commands are only gathered here; IoModule::init makes them callable.
    ConsoleMethodList& list = ioCommandList();
    addConsoleObjectCommands(list);
    addSettingsManagerCommands(list);
    ConsoleCommandBuilder(list).object("InputDevices", 1, 0); // no commands in this program
    addControlMapCommands(list);
    addFileManagerCommands(list);

    createConsoleSingletons();
    // The core module publishes the registry and hands its own list over.
    core::ConsoleRegistryLink link;
    // The address of the global is handed over, so the holder of the link reads whatever registry
    // pointer is current.
    link.registry = reinterpret_cast<void**>(&g_consoleObjects);
    link.registerCoreCommands = &registerCoreCommands;
    link.unregisterCoreCommands = &unregisterCoreCommands;
    core::setConsoleRegistryLink(link);
    // An instance that is already in place is kept.
    if (!g_settingsManager)
        g_settingsManager = new SettingsManager();
    // The list is separate from the IO list because NetworkModule registers and removes it on its
    // own.
    addNetworkableInfoCommands(networkCommandList());
    net::registerNetworkDescriptors();
}

// The global is set only after startup succeeded, so a non-null g_socketFactory means a started
// socket layer. A failed start leaves it null and a later call tries again; a call with a factory
// present returns true without a second startup.
bool createSocketFactory()
{
    if (!net::g_socketFactory) {
        auto* factory = new net::SocketFactory();
        if (!factory->startup()) {
            delete factory;
            return false;
        }
        net::g_socketFactory = factory;
    }
    return true;
}

// Clean-up needs the live object, so it comes before the delete. Resetting the pointer makes a
// repeated call do nothing and lets createSocketFactory start afresh.
void destroySocketFactory()
{
    if (!net::g_socketFactory)
        return;
    net::g_socketFactory->cleanup();
    delete net::g_socketFactory;
    net::g_socketFactory = nullptr;
}

// --- IoModule --------------------------------------------------------------------

void* IoModule::queryInterface(int interfaceId)
{
    return answerModule(this, interfaceId);
}

void IoModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back(controlMapClassInfo());
    classes.push_back(nullInputDeviceManagerClassInfo());
    classes.push_back({kClassIdNullResourceManager, kClassNullResourceManager,
                       &core::createInstance<NullResourceManager>});
    classes.push_back(
        {kClassIdNullCacheManager, kClassNullCacheManager, &core::createInstance<NullCacheManager>});
    classes.push_back(controlMapManagerClassInfo());
    // The text table brings its own factory, which refuses an outer object; the records above go
    // through the generic createInstance.
    classes.push_back({kClassIdExcelLexicon, kClassExcelLexicon, &createExcelLexicon});
}

void IoModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    using core::SRFExternal;
    using core::SRFImmediateCreation;
    using core::SRFLateCreation;
    // This record names the file manager by class id only. Its factory comes from the file classes
    // of IoFileModule, so that module's classes must be known before the singleton is created.
    singletons.push_back({"FileManager", variable(&g_fileManager), kIdFileManager, kClassIdFileManager, SRFLateCreation});
    singletons.push_back({"FileChangeManager", variable(&g_fileChangeManager), kIdFileChangeManager,
                          kClassIdFileChangeManager, SRFLateCreation});
    singletons.push_back({"ResourceManager", variable(&g_resourceManager), kIdResourceManager,
                          kClassIdNullResourceManager, SRFLateCreation});
    singletons.push_back(
        {"CacheManager", variable(&g_cacheManager), kIdCacheManager, kClassIdNullCacheManager, SRFLateCreation});
    singletons.push_back({"AsyncMultiStreamer", variable(&g_asyncMultiStreamer), kIdAsyncMultiStreamer,
                          kClassIdAsyncMultiStreamer, SRFLateCreation});
    // "InputDeviceManager", "InputManager" (no class: stays null) and
    // "ControlMapManager".
    appendInputSingletons(singletons);
    // The ids are 0 because there is no class to create: an external record only publishes a
    // pointer that is set elsewhere.
    singletons.push_back({"MainConsole", variable(&g_mainConsole), 0, 0, SRFExternal});
    singletons.push_back({"ActiveMethodConsole", variable(&g_activeMethodConsole), 0, 0, SRFExternal});
    singletons.push_back(
        {"Lexicon", variable(&g_lexicon), kIdExcelLexicon, kClassIdExcelLexicon, SRFImmediateCreation});
}

// The registry and the system are both optional: a missing one skips its step, the constants are
// defined either way, and the result is true in each case.
bool IoModule::init()
{
    if (g_consoleObjects) {
        g_consoleObjects->registerMethods(ioCommandList());
        g_consoleObjects->addTypeAlias("std::string", "string");
    }
    if (core::g_system)
        core::g_system->init();
    defineInputConsoleConstants();
    return true;
}

// Takes back the command list alone; the type alias and the constants from init are not undone
// here.
bool IoModule::deinit()
{
    if (g_consoleObjects)
        g_consoleObjects->unregisterMethods(ioCommandList());
    return true;
}

// --- IoFileModule ----------------------------------------------------------------

void* IoFileModule::queryInterface(int interfaceId)
{
    return answerModule(this, interfaceId);
}

void IoFileModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    appendFileClasses(classes);
}

// Empty because IoModule holds the singleton records for the file manager and the asynchronous
// streamer.
void IoFileModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

// --- NetworkModule ---------------------------------------------------------------

void* NetworkModule::queryInterface(int interfaceId)
{
    return answerModule(this, interfaceId);
}

void NetworkModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back({net::kClassIdNetworkableInfoManager, net::kClassNetworkableInfoManager,
                       &core::createInstance<net::NetworkableInfoManager>});
}

void NetworkModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    singletons.push_back({"NetworkableInfoManager", variable(&net::g_networkableInfoManager),
                          net::kIdNetworkableInfoManager, net::kClassIdNetworkableInfoManager,
                          core::SRFImmediateCreation});
}

// Relies on the start-up registrations having filled the list; before them it would hand over an
// empty one.
bool NetworkModule::init()
{
    if (g_consoleObjects)
        g_consoleObjects->registerMethods(networkCommandList());
    return true;
}

bool NetworkModule::deinit()
{
    if (g_consoleObjects)
        g_consoleObjects->unregisterMethods(networkCommandList());
    return true;
}

} // namespace io

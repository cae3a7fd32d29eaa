// The real libbotmind.so, loaded with dlopen on a bare class manager that
// holds the engine services the test chooses: its exports, its answer to
// missing services, what it registers and takes back, a second load in one
// process, its AI object driven through the shared interfaces, and its
// console commands across loads.

#include "AI/Interface/IAI.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IAISettingsModifier.h"
#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/IModule.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "EngineServiceStandIns.h"
#include "Platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// QV_BIN_DIR must be defined by the build as a string literal naming the directory that holds the
// library.
const std::string kLibrary = std::string(QV_BIN_DIR) + "/libbotmind.so";

// The services initDll can do without. The others in kEngineServiceNames are required, and the
// test of missing services skips these three.
const std::set<std::string> kOptional = {"LoadStat", "Game", "AIConnection"};

// A class manager that counts what is registered with it.
class CountingClassManager final : public core::ClassManager {
public:
    void registerServer(core::IModule* module) override
    {
        // This count never goes down, so it shows registrations over the manager's whole life,
        // while the module set shows what is registered now.
        ++serverRegistrations;
        modules.insert(module);
        ClassManager::registerServer(module);
    }
    int unregisterServer(core::IModule* module) override
    {
        modules.erase(module);
        return ClassManager::unregisterServer(module);
    }
    bool registerSimpleSingleton(const std::string& name, void* pointer) override
    {
        // Counts every call for a name, so a name registered twice in one load shows up even if
        // the pointer is the same.
        ++registrations[name];
        return ClassManager::registerSimpleSingleton(name, pointer);
    }

    int serverRegistrations = 0;
    std::set<core::IModule*> modules;
    std::map<std::string, int> registrations;
};

// A bare class manager with the engine services the test chooses.
class BareEngine {
public:
    explicit BareEngine(const std::set<std::string>& missing = {})
        : classes(new CountingClassManager()),
          m_services(*classes, &m_settings, &console, missing, static_cast<io::IConsole*>(&mainConsole))
    {
    }
    // The manager is given up through release() and not delete. The body runs before the members
    // are destroyed, so the consoles and services still exist at that moment.
    ~BareEngine() { classes->release(); }
    BareEngine(const BareEngine&) = delete;
    BareEngine& operator=(const BareEngine&) = delete;

    // Members are initialised in the order of their declaration, so the manager must stand before
    // m_services, which is built on it.
    CountingClassManager* classes;
    io::ConsoleObjects console;
    // The program's console over the registry.
    io::OldConsole mainConsole{&console};

private:
    int m_settings = 0;
    // Declared last because its constructor receives the manager, the settings and both consoles,
    // which must exist by then.
    ai::test::EngineServiceStandIns m_services;
};

// One load of the library file.
class Library {
public:
    using Init = bool (*)(core::ClassManager*);
    using Deinit = void (*)();

    // A file that does not open, or an entry that is not found, leaves null pointers behind. Tests
    // must ask loaded() before they call init or deinit.
    Library() : m_handle(platform::openLibrary(kLibrary))
    {
        if (m_handle) {
            init = reinterpret_cast<Init>(platform::librarySymbol(m_handle, "initDll"));
            deinit = reinterpret_cast<Deinit>(platform::librarySymbol(m_handle, "deinitDll"));
        }
    }
    // Closes the file without calling deinitDll, so a test that got true from init has to call
    // deinit itself. Tests declare the Library after the BareEngine, so the library is closed
    // while the engine still stands.
    ~Library()
    {
        if (m_handle)
            platform::closeLibrary(m_handle);
    }
    // A copy would close the same handle a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool loaded() const { return m_handle && init && deinit; }

    Init init = nullptr;
    Deinit deinit = nullptr;

private:
    void* m_handle;
};

std::vector<std::string> exportedSymbols()
{
    std::vector<std::string> symbols;
    // nm lists the dynamic symbols that the library defines, sorted by name. If the pipe cannot be
    // opened the list stays empty, and the comparison in the test fails.
    std::FILE* pipe = popen(("nm -D --defined-only '" + kLibrary + "'").c_str(), "r");
    if (!pipe)
        return symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const std::size_t space = text.rfind(' ');
        // A line holds address, type and name, so the name is what follows the last space:
        // "0000000000001100 T initDll" gives "initDll".
        symbols.push_back(space == std::string::npos ? text : text.substr(space + 1));
    }
    pclose(pipe);
    return symbols;
}

TEST(BotmindBoundary, TheLibraryExportsItsTwoEntriesAlone)
{
    // The expected names stand in nm's alphabetical order, and any further visible symbol breaks
    // the equality.
    EXPECT_EQ(exportedSymbols(), (std::vector<std::string>{"deinitDll", "initDll"}));
}

TEST(BotmindBoundary, EachMissingRequiredServiceGivesFalseAndRegistersNothing)
{
    for (const char* name : ai::test::kEngineServiceNames) {
        if (kOptional.count(name))
            continue;
        SCOPED_TRACE(name);
        // A new engine for each name, with that one service missing and the rest present, so the
        // false answer can only come from it.
        BareEngine engine({name});
        Library library;
        ASSERT_TRUE(library.loaded()) << platform::libraryError();
        EXPECT_FALSE(library.init(engine.classes));
        // As the count never goes down, 0 means that no module was registered even for a moment.
        EXPECT_EQ(engine.classes->serverRegistrations, 0);
        EXPECT_TRUE(engine.classes->registrations.empty());
        EXPECT_TRUE(engine.console.getMethodList().empty());
        // The loader's deinitDll after a false answer finds nothing to undo.
        library.deinit();
        EXPECT_EQ(engine.classes->getSimpleSingleton("AI"), nullptr);
    }
}

TEST(BotmindBoundary, ANullClassManagerGivesFalse)
{
    Library library;
    ASSERT_TRUE(library.loaded());
    EXPECT_FALSE(library.init(nullptr));
    library.deinit();
}

TEST(BotmindBoundary, TheOptionalServicesMayBeMissingAndDeinitTakesAllBack)
{
    BareEngine engine(kOptional);
    Library library;
    ASSERT_TRUE(library.loaded());
    ASSERT_TRUE(library.init(engine.classes));
    EXPECT_EQ(engine.classes->serverRegistrations, 1);
    EXPECT_EQ(engine.classes->modules.size(), 1u);
    auto* ai = static_cast<ai::IAI*>(engine.classes->getSimpleSingleton("AI"));
    ASSERT_NE(ai, nullptr);
    // initDll publishes the AI object but does not initialise it; that takes a separate call to
    // its init.
    EXPECT_FALSE(ai->isInitialized());
    library.deinit();
    EXPECT_TRUE(engine.classes->modules.empty());
    EXPECT_EQ(engine.classes->getSimpleSingleton("AI"), nullptr);
    // A second deinitDll finds an empty module list.
    library.deinit();
}

// The names the library published, read from the registry.
std::set<std::string> publishedNames(core::ClassManager& classes)
{
    // A set, so the order in which the names were registered does not matter to the comparisons.
    std::set<std::string> names;
    for (const char* name : {"AI", "AISingletonServerUpdater", "IAIInformationCourier", "IAIPathfindingCourier",
                             "IAIStrategicEnvironment", "IAISettings", "IAISettingsModifier", "IAIMineManager"})
        if (classes.getSimpleSingleton(name))
            names.insert(name);
    return names;
}

TEST(BotmindBoundary, LoadUnloadLoadStartsAfreshAndRegistersEachNameOnce)
{
    // One engine serves both loads, so anything the first load left behind would show in the
    // second.
    BareEngine engine;
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        Library library;
        ASSERT_TRUE(library.loaded());
        ASSERT_TRUE(library.init(engine.classes));
        // The total grows by one with each load, while the set below stays at one module because
        // the previous load took its own back.
        EXPECT_EQ(engine.classes->serverRegistrations, load);
        EXPECT_EQ(engine.classes->modules.size(), 1u);
        auto* ai = static_cast<ai::IAI*>(engine.classes->getSimpleSingleton("AI"));
        ASSERT_NE(ai, nullptr);
        // A fresh object each load.
        EXPECT_FALSE(ai->isInitialized());
        EXPECT_TRUE(ai->isLimited());
        ASSERT_TRUE(ai->init(false, false));
        EXPECT_EQ(publishedNames(*engine.classes),
                  (std::set<std::string>{"AI", "AISingletonServerUpdater", "IAIInformationCourier", "IAIMineManager",
                                         "IAIPathfindingCourier", "IAIStrategicEnvironment", "IAISettings",
                                         "IAISettingsModifier"}));
        for (const auto& [name, count] : engine.classes->registrations)
            EXPECT_EQ(count, load) << name;
        EXPECT_TRUE(ai->shutdown());
        // Shutdown takes back what init published. "AI" itself came from initDll, so it stays
        // until deinitDll.
        EXPECT_EQ(publishedNames(*engine.classes), std::set<std::string>{"AI"});
        library.deinit();
        EXPECT_TRUE(publishedNames(*engine.classes).empty());
        EXPECT_TRUE(engine.classes->modules.empty());
    }
}

TEST(BotmindBoundary, TheAIObjectAcrossTheBoundary)
{
    BareEngine engine;
    Library library;
    ASSERT_TRUE(library.loaded());
    ASSERT_TRUE(library.init(engine.classes));
    auto* ai = static_cast<ai::IAI*>(engine.classes->getSimpleSingleton("AI"));
    ASSERT_NE(ai, nullptr);
    ASSERT_TRUE(ai->init(true, true));
    // With both flags set the pathfinding courier is not published, unlike after init(false,
    // false) in the test above.
    EXPECT_EQ(engine.classes->getSimpleSingleton("IAIPathfindingCourier"), nullptr);
    // A second init: false, the new flags kept, still initialising.
    EXPECT_FALSE(ai->init(false, false));
    EXPECT_FALSE(ai->isLimited());
    EXPECT_FALSE(ai->isSinglePlayer());
    EXPECT_TRUE(ai->isInitializing());
    EXPECT_TRUE(ai->isInitialized());

    auto* settings = static_cast<ai::IAISettings*>(engine.classes->getSimpleSingleton("IAISettings"));
    auto* modifier = static_cast<ai::IAISettingsModifier*>(engine.classes->getSimpleSingleton("IAISettingsModifier"));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(settings->getViewDistance(), -1.0f);
    // The game has no menu here: the menu's values are those of no menu.
    modifier->setMaxNBots(9);
    ai->applyMenuSettings(false);
    // The 9 set before is overwritten by the value that stands for no menu.
    EXPECT_EQ(settings->getMaxNBots(), 0);
    EXPECT_TRUE(settings->getMaxBotsIncludeHumans());
    EXPECT_EQ(settings->getBotSkill(), 0.8f);
    modifier->setMaxNBots(9);
    modifier->overrideMenuSettings(true);
    ai->applyMenuSettings(true);
    // With the override on, applying the menu leaves the 9 alone.
    EXPECT_EQ(settings->getMaxNBots(), 9);

    EXPECT_TRUE(ai->shutdown());
    // A repeated shutdown also answers true.
    EXPECT_TRUE(ai->shutdown());
    EXPECT_FALSE(ai->isInitialized());
    library.deinit();
}

} // namespace

namespace {

// The registry's commands of one console object, in registration order.
std::vector<std::string> commandsOf(io::ConsoleObjects& registry, const char* object)
{
    std::vector<std::string> names;
    for (const io::IConsoleMethod* method : registry.getMethodList())
        if (std::string(method->getObjectName()) == object)
            names.push_back(method->getName());
    return names;
}

} // namespace

// The library's console commands: registered once at each load, none left
// after the unload, and a value set in one load gone in the next.
TEST(BotmindBoundary, TheConsoleCommandsComeAndGoWithEachLoad)
{
    BareEngine engine;
    io::OldConsole& console = engine.mainConsole;
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        Library library;
        ASSERT_TRUE(library.loaded());
        ASSERT_TRUE(library.init(engine.classes));
        // The commands are in the registry as soon as initDll returns, before the AI object is
        // initialised.
        const std::vector<std::string> commands = commandsOf(engine.console, "autoControllerTemplate");
        ASSERT_EQ(commands.size(), 22u);
        EXPECT_EQ(commands.front(), "create");
        EXPECT_EQ(commands.back(), "simpleFirePlan");
        auto* ai = static_cast<ai::IAI*>(engine.classes->getSimpleSingleton("AI"));
        ASSERT_NE(ai, nullptr);
        std::string answer;
        console.handleCommand("AutoControllerTemplate.create T1", answer, 2);
        // Being registered is not enough: until init has run, the console answers as if the
        // command did not exist.
        EXPECT_EQ(answer, "Unknown object or method!");
        ASSERT_TRUE(ai->init(true, false));
        console.handleCommand("AutoControllerTemplate.create T1", answer, 2);
        EXPECT_EQ(answer, "AutoControllerTemplate 'T1' successfully created");
        // The command names no template, so it works on T1, which was just created. Without an
        // argument it reads the value, and with one it sets it.
        console.handleCommand("AutoControllerTemplate.accuracy", answer, 2);
        // In the second load this must be 0.5 again, although the first load left 0.9.
        EXPECT_EQ(answer, "0.5");
        console.handleCommand("AutoControllerTemplate.accuracy 0.9", answer, 2);
        console.handleCommand("AutoControllerTemplate.accuracy", answer, 2);
        EXPECT_EQ(answer, "0.9");
        EXPECT_TRUE(ai->shutdown());
        library.deinit();
        // The registry belongs to the engine and outlives the library, so a command left in it
        // would point into unloaded code.
        EXPECT_TRUE(commandsOf(engine.console, "autoControllerTemplate").empty());
        EXPECT_TRUE(engine.console.getMethodList().empty());
    }
}

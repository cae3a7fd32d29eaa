// The AI library's own code in the game's process: the test hooks library
// (the library's sources with hooks) loaded through the real loader and
// module manager as "botmind_testhooks.dll", for the conquest and the co-op
// layouts in turn.

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/Interface/IAI.h"
#include "AITestWorld.h"
#include "Game/Common/AISystem.h"
#include "Game/Main/ModuleManager.h"
#include "Platform/DynamicLibrary.h"
#include "TestHooks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using ai::AIInterfaceCache;

// Probe list for libraryNames(): a name left out here would go unnoticed in the set comparisons
// below. The last two entries belong to neither expected set, so the test also requires that they
// stay unregistered in both modes.
const char* const kLibraryNames[] = {
    "AI",
    "AISingletonServerUpdater",
    "IAIInformationCourier",
    "IAIPathfindingCourier",
    "IAIStrategicEnvironment",
    "IAIPlayerCourier",
    "IAIEventCourier",
    "IAICollisionHandler",
    "IAISettings",
    "IAISettingsModifier",
    "IAIMineManager",
    "IAIAutoControllersManager",
    "IInformationFactory",
    "IDPManager",
    "IDPStaticCreator",
    "IDPDynamicCreator",
    "IDPAIObjectCreator",
    "IAIInformationEnvironment",
    "IAIInformationEnvironmentModifiers",
};

// Asks the global class manager for each probe name and keeps those that have an object, so the
// result is a snapshot of the moment of the call.
std::set<std::string> libraryNames()
{
    std::set<std::string> names;
    for (const char* name : kLibraryNames)
        if (core::g_classManager->getSimpleSingleton(name))
            names.insert(name);
    return names;
}

// The hooks of the loaded copy; the extra reference is dropped at once, the
// loader's own keeps the library mapped.
const ai::test::BotmindTestHooks* hooks()
{
    // This has to lead to the same file the module manager loaded; another copy would have its own
    // globals, and the hooks would report on those.
    const std::string path = std::string(QV_BIN_DIR) + "/libbotmind_testhooks.so";
    void* library = platform::openLibrary(path);
    if (!library)
        return nullptr;
    auto function =
        reinterpret_cast<ai::test::BotmindTestHooksFunction>(platform::librarySymbol(library, "botmindTestHooks"));
    platform::closeLibrary(library);
    // The function lives in the library, so call hooks() only between createAIModule() and
    // unloadAIModule().
    return function ? function() : nullptr;
}

// One world and one manager serve both rounds, so the second also proves that the first unload
// left nothing behind that would block or falsify a new load.
TEST(BotmindInProcess, TheGameModePublishesTheLimitedOrTheFullSetAndUnloadWithdrawsAll)
{
    const std::set<std::string> limited = {
        "AI",          "AISingletonServerUpdater", "IAIInformationCourier", "IAISettings",         "IAISettingsModifier",
        "IInformationFactory", "IAIPlayerCourier", "IAIEventCourier",       "IAICollisionHandler", "IDPManager",
        "IDPStaticCreator",    "IDPDynamicCreator", "IDPAIObjectCreator", "IAIAutoControllersManager"};
    std::set<std::string> full = limited;
    full.insert({"IAIPathfindingCourier", "IAIStrategicEnvironment", "IAIMineManager"});
    // Names and services are counted apart: co-op adds three names to the limited 14 but only two
    // services, 7 to 9.
    const struct {
        const char* mode;
        std::set<std::string> names;
        int services;
    } levels[] = {{"gpm_cq", limited, 7}, {"gpm_coop", full, 9}};

    // Declared before the manager, so it is destroyed after it.
    ai::test::AITestWorld world("botmind_testhooks.dll");
    world.publishEngineServices();
    game::ModuleManager manager(nullptr, {});
    for (const auto& level : levels) {
        SCOPED_TRACE(level.mode);
        ASSERT_TRUE(manager.createAIModule());
        ai::IAI* aiObject = game::getAIObject();
        ASSERT_NE(aiObject, nullptr);
        // Loading registers the AI object alone; the other names appear only through init().
        EXPECT_EQ(libraryNames(), std::set<std::string>{"AI"});
        const game::AIInitFlags flags = game::aiInitFlags(level.mode);
        ASSERT_TRUE(aiObject->init(flags.limited, flags.singlePlayer));
        EXPECT_EQ(aiObject->isLimited(), flags.limited);
        EXPECT_EQ(libraryNames(), level.names);

        const ai::test::BotmindTestHooks* h = hooks();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->liveServices(), level.services);
        EXPECT_TRUE(h->handleTablesExist());
        EXPECT_NE(h->randomSeed(), 0u);
        // The library found the game's interfaces, and the game the
        // library's.
        EXPECT_NE(h->interfaceEntry("IQVTimer"), nullptr);
        // The null check before this matters, since two missing interfaces would also compare
        // equal.
        EXPECT_EQ(h->interfaceEntry("IQVTimer"), core::g_classManager->getSimpleSingleton("IQVTimer"));
        EXPECT_EQ(h->interfaceEntry("IQVModuleCourier"),
                  core::g_classManager->getSimpleSingleton("IQVModuleCourier"));
        EXPECT_EQ(h->interfaceEntry("IAISettings"), core::g_classManager->getSimpleSingleton("IAISettings"));
        EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IAISettings),
                  core::g_classManager->getSimpleSingleton("IAISettings"));
        // In the gpm_cq round both sides are null, as the limited set lacks this name; in the
        // gpm_coop round both are the library's object.
        EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IAIPathfindingCourier),
                  core::g_classManager->getSimpleSingleton("IAIPathfindingCourier"));
        // Steps without AIMain do nothing.
        aiObject->update(1.0 / 30.0);

        manager.unloadAIModule();
        EXPECT_TRUE(libraryNames().empty());
        EXPECT_EQ(game::getAIObject(), nullptr);
        // The game's cache must drop its entry too, or it would keep a pointer to an object of the
        // unloaded library.
        EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IAISettings), nullptr);
    }
}

} // namespace

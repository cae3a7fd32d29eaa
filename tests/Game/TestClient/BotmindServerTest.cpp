// The AI library's own code in the whole server, in process: the test hooks
// library (the library's sources with hooks) loaded through the real loader
// with "+botmind botmind_testhooks.dll" on the sample mod's conquest level.

#include "AI/Interface/IAI.h"
#include "Core/ClassManager.h"
#include "Game/Common/AISystem.h"
#include "InProcessApp.h"
#include "Platform/DynamicLibrary.h"
#include "TestHooks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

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

std::set<std::string> libraryNames()
{
    std::set<std::string> names;
    for (const char* name : kLibraryNames)
        if (core::g_classManager->getSimpleSingleton(name))
            names.insert(name);
    return names;
}

class BotmindServerTest : public testclient::InProcessAppTest {
protected:
    BotmindServerTest() : InProcessAppTest("qv_server_botmind_hooks", "+botmind botmind_testhooks.dll") {}
};

TEST_F(BotmindServerTest, TheConquestLevelRunsTheLimitedSetAndTheUnloadWithdrawsIt)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    ai::IAI* aiObject = game::getAIObject();
    EXPECT_TRUE(aiObject->isLimited());
    EXPECT_FALSE(aiObject->isSinglePlayer());
    EXPECT_EQ(libraryNames(), (std::set<std::string>{"AI", "AISingletonServerUpdater", "IAIInformationCourier",
                                                     "IAISettings", "IAISettingsModifier", "IInformationFactory"}));

    const std::string path = std::string(QV_BIN_DIR) + "/libbotmind_testhooks.so";
    void* library = platform::openLibrary(path);
    ASSERT_NE(library, nullptr);
    auto function =
        reinterpret_cast<ai::test::BotmindTestHooksFunction>(platform::librarySymbol(library, "botmindTestHooks"));
    platform::closeLibrary(library);
    ASSERT_NE(function, nullptr);
    const ai::test::BotmindTestHooks* hooks = function();
    EXPECT_EQ(hooks->liveServices(), 7);
    EXPECT_TRUE(hooks->handleTablesExist());
    EXPECT_NE(hooks->randomSeed(), 0u);
    // The library holds the server's own interfaces.
    for (const char* name : {"IQVTimer", "IQVModuleCourier", "IKitTemplateManager"}) {
        EXPECT_NE(hooks->interfaceEntry(name), nullptr) << name;
        EXPECT_EQ(hooks->interfaceEntry(name), core::g_classManager->getSimpleSingleton(name)) << name;
    }
    // A second of play steps the AI without its main loop.
    int frames = 0;
    run([&] { return ++frames > 30; });
    EXPECT_TRUE(aiObject->isInitialized());

    // The end of the program unloads the library: nothing of it stays named.
    app->shutdown();
    app = nullptr;
    EXPECT_TRUE(libraryNames().empty());
    EXPECT_EQ(game::getAIObject(), nullptr);
}

} // namespace

/*
 * Loads test plug-ins by their ".dll" names and checks what they put into a class manager and what
 * is gone after unloading. The fixture installs a fresh manager as the global one before each
 * test, because the load call takes only a name and has no parameter for it. A test then loads,
 * looks up classes and singletons in that manager, and unloads. The last test needs no manager and
 * checks only how names map to shared-library files.
 */
#include "Core/ClassManager.h"
#include "Core/PluginLoader.h"
#include "Platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A class manager the plug-ins are handed.
class PluginLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = core::g_classManager;
        m_classManager = new core::ClassManager();
        core::g_classManager = m_classManager;
    }
    void TearDown() override
    {
        // The global goes back first, so it does not point at a manager that has been released.
        core::g_classManager = m_saved;
        m_classManager->release();
    }

    bool hasClass(const std::string& name)
    {
        int id = 0;
        return m_classManager->getClassId(name, id);
    }

    core::ClassManager* m_saved = nullptr;
    core::ClassManager* m_classManager = nullptr;
};

TEST_F(PluginLoaderTest, APluginIsHandedTheClassManagerAndUnloadedAgain)
{
    void* library = core::loadLibraryModule("qvtest_plugin.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(m_classManager->getSimpleSingleton("qvtest.plugin.classManager"), m_classManager);
    ASSERT_TRUE(hasClass("qvtest.plugin.Thing"));
    auto* thing = static_cast<core::IRefCounted*>(m_classManager->createObject(7701, core::kIdRefCounted));
    ASSERT_NE(thing, nullptr);
    // The object must go before the unload, since its code lives in the library.
    thing->release();

    EXPECT_TRUE(core::unloadLibraryModule(library, "AI"));
    EXPECT_FALSE(hasClass("qvtest.plugin.Thing"));
    EXPECT_EQ(m_classManager->getSimpleSingleton("qvtest.plugin.classManager"), nullptr);
}

TEST_F(PluginLoaderTest, APluginWhoseInitFailsLeavesNothingRegistered)
{
    // A failed load returns no handle, so the test has nothing to unload; the loader itself must
    // have undone the registrations.
    EXPECT_EQ(core::loadLibraryModule("qvtest_failing_plugin.dll"), nullptr);
    EXPECT_FALSE(hasClass("qvtest.failing.Thing"));
    EXPECT_EQ(m_classManager->createObject(7702, core::kIdRefCounted), nullptr);
    EXPECT_EQ(m_classManager->getSimpleSingleton("qvtest.failing.classManager"), nullptr);
    EXPECT_EQ(m_classManager->getSimpleSingleton("qvtest.failing.initCount"), nullptr);
}

TEST_F(PluginLoaderTest, EveryLoadStartsWithFreshLibraryState)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        void* library = core::loadLibraryModule("qvtest_plugin.dll");
        ASSERT_NE(library, nullptr);
        auto* count = static_cast<int*>(m_classManager->getSimpleSingleton("qvtest.plugin.initCount"));
        ASSERT_NE(count, nullptr);
        // A library that stayed mapped between the rounds would count on to 2.
        EXPECT_EQ(*count, 1);
        EXPECT_TRUE(core::unloadLibraryModule(library, "AI"));
    }
}

TEST_F(PluginLoaderTest, OnlyTheFirst128CharactersOfTheNameCount)
{
    // 111 characters of folder steps and the 17 of the name make 128.
    std::string name = "/";
    for (int i = 0; i < 55; ++i)
        name += "./";
    name += "qvtest_plugin.dll";
    ASSERT_EQ(name.size(), 128u);
    // The name is now 200 characters long, and the load succeeds only if the 72 extra ones are
    // ignored.
    name += std::string(72, 'x');
    void* library = core::loadLibraryModule(name.c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(core::unloadLibraryModule(library, "AI"));
}

TEST_F(PluginLoaderTest, LibrariesThatCannotServeAreRefused)
{
    EXPECT_EQ(core::loadLibraryModule("qvtest_absent.dll"), nullptr);
    EXPECT_EQ(core::loadLibraryModule(nullptr), nullptr);
    // Loads, but exports no initDll.
    EXPECT_EQ(core::loadLibraryModule("libmemcore.so"), nullptr);
    // Unloading nothing fails and calls nothing.
    EXPECT_FALSE(core::unloadLibraryModule(nullptr, "AI"));
}

TEST(PluginFileName, DllNamesMapToSharedLibraries)
{
    struct Case {
        const char* name;
        const char* file;
    };
    // The ending matches in either case, and "lib" goes before the last path part, not before the
    // folder. Names without the ending, or with nothing before it, stay as they are.
    const Case cases[] = {
        {"botmind.dll", "libbotmind.so"},
        {"BotMind.DLL", "libBotMind.so"},
        {"ai/botmind.dll", "ai/libbotmind.so"},
        {"libbotmind.so", "libbotmind.so"},
        {"botmind", "botmind"},
        {".dll", ".dll"},
        {"ai/.dll", "ai/.dll"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::pluginFileName(c.name), c.file) << c.name;
}

} // namespace

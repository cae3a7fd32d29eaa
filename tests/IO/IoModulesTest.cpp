// The IO modules: their classes and singletons, the null services, and the
// IO command list that init makes callable and deinit hides again.

#include "IoTestSupport.h"
#include "DiagnosticReports.h"

#include "Core/ClassManager.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "IO/File/AsyncMultiStreamer.h"
#include "IO/File/IFileChangeManager.h"
#include "IO/File/IArchive.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/ZipArchive.h"
#include "IO/IoModules.h"
#include "IO/Localization/ExcelLexicon.h"
#include "IO/NullManagers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace {

// Asks the module for its class list and returns the factory of the first entry with the id, or
// null when none matches. No class manager takes part, so a test can call a factory directly and
// see what it returns on its own.
core::ClassFactory factoryOf(core::IModule& module, int classId)
{
    std::vector<core::ClassInfo> classes;
    module.registerClasses(classes);
    for (const core::ClassInfo& info : classes)
        if (info.classId == classId)
            return info.factory;
    return nullptr;
}

// Counts the methods in the global console object list whose object name is one of the five,
// ignoring case. The five names differ from each other, so a method adds at most one to the count.
// The list is shared by the tests in the process, so a test that registers commands has to take
// them out again.
int ioCommandsRegistered()
{
    int count = 0;
    for (io::IConsoleMethod* method : io::g_consoleObjects->getMethodList()) {
        const std::string object = method->getObjectName();
        for (const char* name : {"Console", "SettingsManager", "FileManager", "ControlMap", "InputDevices"})
            if (io::equalsNoCase(object, name))
                ++count;
    }
    return count;
}

TEST(IoModules, RegistrationPublishesTheIoSingletons)
{
    // Announced before anything is registered, because the singleton of this name stays null
    // throughout the test.
    qvtest::expectDiagnostic("Singleton InputManager is NULL. Not created yet?");
    io::runIoStartupRegistrations();
    core::ClassManager* classes = new core::ClassManager();
    auto* io = new io::IoModule();
    auto* files = new io::IoFileModule();
    classes->registerServer(io);
    classes->registerServer(files);
    // Immediate creation: the text table exists once the module is registered.
    EXPECT_NE(io::g_lexicon, nullptr);
    // The file manager is a late singleton: registering both modules is not enough, it appears
    // only with createLateSingletons.
    EXPECT_EQ(io::g_fileManager, nullptr);
    classes->createLateSingletons();

    EXPECT_NE(io::g_fileManager, nullptr);
    EXPECT_NE(io::g_fileChangeManager, nullptr);
    EXPECT_NE(io::g_asyncMultiStreamer, nullptr);
    ASSERT_NE(io::g_resourceManager, nullptr);
    ASSERT_NE(io::g_cacheManager, nullptr);
    EXPECT_EQ(classes->getSingleton("FileManager"), io::g_fileManager);
    EXPECT_EQ(classes->getSingleton("MainConsole"), io::g_mainConsole);
    // Two singleton names lead to one object, the main console; the global for the active method
    // console points there too.
    EXPECT_EQ(classes->getSingleton("ActiveMethodConsole"), io::g_mainConsole);
    EXPECT_EQ(io::g_activeMethodConsole, io::g_mainConsole);
    EXPECT_NE(io::g_mainConsole, nullptr);
    EXPECT_NE(classes->getSingleton("InputDeviceManager"), nullptr);
    EXPECT_NE(classes->getSingleton("ControlMapManager"), nullptr);
    // No module of the program registers the input manager's class.
    EXPECT_EQ(classes->getSingleton("InputManager"), nullptr);
    // The object answers its own id and the id of its counted base with the same pointer, and
    // gives null for the cache manager's id.
    EXPECT_EQ(io::g_resourceManager->queryInterface(io::kIdResourceManager), io::g_resourceManager);
    EXPECT_EQ(io::g_resourceManager->queryInterface(core::kIdRefCounted), io::g_resourceManager);
    EXPECT_EQ(io::g_resourceManager->queryInterface(io::kIdCacheManager), nullptr);
    EXPECT_EQ(io::g_resourceManager->getBudget(), 50000);

    // The modules leave in the reverse order of their registration. Only then are the globals
    // checked for null, so a module that left its singleton published would show here.
    classes->unregisterServer(files);
    classes->unregisterServer(io);
    EXPECT_EQ(io::g_fileManager, nullptr);
    EXPECT_EQ(io::g_cacheManager, nullptr);
    EXPECT_EQ(io::g_lexicon, nullptr);
    // The consoles belong to the program, not to the class manager.
    EXPECT_NE(io::g_mainConsole, nullptr);
    // The test made these objects with new and holds its own references, so it releases them
    // itself once the class manager has let the modules go.
    files->release();
    io->release();
    classes->release();
}

TEST(IoModules, TheNullServicesAnswerTheirOwnInterfacesOnly)
{
    auto* module = new io::IoModule();
    const core::ClassFactory cache = factoryOf(*module, io::kClassIdNullCacheManager);
    const core::ClassFactory resources = factoryOf(*module, io::kClassIdNullResourceManager);
    // The factories stay usable after the module that listed them is released.
    module->release();
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(resources, nullptr);

    // The factory returns an untyped pointer for the interface id it was asked for, so the cast
    // must name that same interface.
    auto* manager = static_cast<io::ICacheManager*>(cache(io::kIdCacheManager, nullptr));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->queryInterface(core::kIdRefCounted), manager);
    EXPECT_EQ(manager->queryInterface(io::kIdCacheManager), manager);
    EXPECT_EQ(manager->queryInterface(io::kIdResourceManager), nullptr);
    EXPECT_EQ(manager->getEntryCount(), 0);
    EXPECT_FALSE(manager->isEnabled());
    // The factory hands over one reference, and the successful queryInterface calls above have not
    // raised the count. One release therefore balances the creation.
    EXPECT_EQ(manager->getRefCount(), 1);
    manager->release();

    auto* holder = static_cast<io::IResourceManager*>(resources(io::kIdResourceManager, nullptr));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getBudget(), 50000);
    // Although it is a null service, the resource manager stores the budget it is given instead of
    // staying at 50000.
    holder->setBudget(12);
    EXPECT_EQ(holder->getBudget(), 12);

    // An outer object or an interface the object lacks: nothing.
    EXPECT_EQ(cache(io::kIdCacheManager, holder), nullptr);
    // Released only after the call above, which passes it as the outer object.
    holder->release();
    EXPECT_EQ(cache(io::kIdResourceManager, nullptr), nullptr);
    EXPECT_EQ(resources(io::kIdCacheManager, nullptr), nullptr);
}

TEST(IoModules, InitMakesTheIoCommandsCallableAndDeinitHidesThem)
{
    io::runIoStartupRegistrations();
    auto* module = new io::IoModule();
    // The start-up registrations alone add none of these commands, so the count after init comes
    // from init itself.
    EXPECT_EQ(ioCommandsRegistered(), 0);
    EXPECT_EQ(io::g_consoleObjects->findMethod("SettingsManager", "intSet"), nullptr);

    ASSERT_TRUE(module->init());
    // Console 14, SettingsManager 10, ControlMap 12, FileManager 2
    // (InputDevices has none).
    EXPECT_EQ(ioCommandsRegistered(), 38);
    EXPECT_NE(io::g_consoleObjects->findMethod("SettingsManager", "intSet"), nullptr);
    // The object is registered as Console, so finding it in lower case shows that the lookup
    // ignores the case of the object name.
    EXPECT_NE(io::g_consoleObjects->findMethod("console", "getActiveMethods"), nullptr);
    EXPECT_EQ(io::g_consoleObjects->resolveTypeAlias("std::string"), "string");

    ASSERT_TRUE(module->deinit());
    EXPECT_EQ(ioCommandsRegistered(), 0);
    EXPECT_EQ(io::g_consoleObjects->findMethod("SettingsManager", "intSet"), nullptr);
    module->release();
}

TEST(IoModules, MountArchiveLinesReachTheTwoArgumentCommand)
{
    io::test::IoEnvironment env;
    std::string result;
    // The first command under the key takes exactly two arguments.
    EXPECT_NE(env.console->handleCommand("FileManager.mountArchive a.zip Levels/", result, 7), io::CRError)
        << result;
    // One argument more turns the accepted line into an error, with the same caller mask 7.
    EXPECT_EQ(env.console->handleCommand("FileManager.mountArchive a.zip Levels/ 1", result, 7), io::CRError);
    // Typed at the console (mask 1), neither is allowed.
    EXPECT_EQ(env.typed("FileManager.mountArchive a.zip Levels/"), "error: Unauthorised method!");
    // Without a file manager both are inactive.
    io::IFileManager* files = io::g_fileManager;
    // The pointer is cleared for one call and then put back, since the environment still owns this
    // file manager. The checks in between are EXPECT, which does not leave the test, so the
    // restoring line is reached.
    io::g_fileManager = nullptr;
    EXPECT_EQ(env.console->handleCommand("FileManager.mountArchive a.zip Levels/", result, 7), io::CRError);
    EXPECT_EQ(result, "Unknown object or method!");
    io::g_fileManager = files;
}

TEST(IoModules, AnArchiveMountedByAScriptServesItsFilesInAnyLetterCase)
{
    io::test::IoEnvironment env;
    // An archive with a mixed-case folder, made by Python's zipfile.
    const std::string zipPath = env.folder.path() + "/content.zip";
    // The path goes in as an argument in single quotes. The doubled backslash reaches Python as an
    // escape, which makes the line end that the last check expects. The entry is deflated, so
    // reading it back also needs decompression.
    const std::string make = "/usr/bin/python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w',"
                             "zipfile.ZIP_DEFLATED); z.writestr('Levels/Map1/Info.con','rem from the archive\\n');"
                             " z.close()\" '" + zipPath + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto* handler = static_cast<io::IArchiveHandler*>(io::createZipArchiveHandler(io::kIdArchiveHandler, nullptr));
    ASSERT_NE(handler, nullptr);
    // The handler has to be known before the script runs, because mounting the zip file depends on
    // it. The test's own reference is given back straight afterwards.
    io::g_fileManager->addArchiveHandler(handler);
    handler->release();

    env.folder.write("Mount.con", "fileManager.mountArchive content.zip Content/\n");
    std::string result;
    // Outside the start-up's archive script, mounting is not allowed.
    env.console->run("Mount.con", nullptr, 0, result);
    EXPECT_FALSE(io::g_fileManager->exists("content/levels/map1/info.con"));

    // The same script now succeeds, so the switch alone made the difference. It is closed again
    // before the checks: an archive already mounted goes on serving its files.
    io::g_fileManager->setMountingAllowed(true);
    env.console->run("Mount.con", nullptr, 0, result);
    io::g_fileManager->setMountingAllowed(false);
    for (const char* name : {"Content/Levels/Map1/Info.con", "content/levels/map1/info.con", "CONTENT/LEVELS/MAP1/INFO.CON"})
        EXPECT_TRUE(io::g_fileManager->exists(name)) << name;
    char buffer[64] = {};
    std::uint32_t read = 0;
    // One byte less than the buffer is offered, so the last zero stays in place. The text is then
    // built from the reported count, 21 bytes here, which checks the length as well.
    ASSERT_TRUE(io::g_fileManager->readFile("content/levels/MAP1/info.con", buffer, sizeof buffer - 1, read));
    EXPECT_EQ(std::string(buffer, read), "rem from the archive\n");
}

} // namespace

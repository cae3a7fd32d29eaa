// Networkable infos: the manager's naming and numbering, and the console
// object "NetworkableInfo" as content scripts use it through the console.

#include "IoTestSupport.h"

#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "IO/IoModules.h"
#include "IO/Network/NetworkableInfo.h"

#include <gtest/gtest.h>

namespace {

using net::NetworkableInfo;
using net::NetworkableInfoManager;

// The manager is reached through a global pointer, so each test gets a new one and takes it away
// again. The environment is a member: it is built before SetUp and outlives TearDown, which still
// needs the console objects.
class NetworkableInfoCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        io::g_consoleObjects->registerMethods(io::networkCommandList());
        m_manager = new NetworkableInfoManager();
        net::g_networkableInfoManager = m_manager;
    }
    void TearDown() override
    {
        // The global is cleared before the release, so no command can reach the manager through it
        // afterwards.
        net::g_networkableInfoManager = nullptr;
        m_manager->release();
        io::g_consoleObjects->unregisterMethods(io::networkCommandList());
    }
    // Returns what the command printed, or the console's error text when the method is unknown or
    // inactive.
    std::string run(const std::string& line)
    {
        std::string result;
        env.console->handleCommand(line, result, 2);
        return result;
    }

    io::test::IoEnvironment env;
    NetworkableInfoManager* m_manager = nullptr;
};

TEST_F(NetworkableInfoCommands, ScriptDefinesInfosWithTheirValues)
{
    // Each setter acts on the info created last, so the order of the lines decides who gets which
    // value. A priority of 300 is cut to 255 while -1 is kept, and the unknown mode Sideways ends
    // as PMNone.
    env.folder.write("Infos.con", "NetworkableInfo.createNewInfo Jeep\n"
                                  "NetworkableInfo.setBasePriority 300\n"
                                  "NetworkableInfo.setPredictionMode PMCubic\n"
                                  "NetworkableInfo.setIsUnique 1\n"
                                  "NetworkableInfo.createNewInfo Rock\n"
                                  "NetworkableInfo.setBasePriority -1\n"
                                  "NetworkableInfo.setPredictionMode Sideways\n"
                                  "NetworkableInfo.setForceNetworkableId 1\n");
    std::string result;
    env.console->run("Infos.con", nullptr, 0, result);
    NetworkableInfo* jeep = m_manager->findInfoByName("Jeep");
    NetworkableInfo* rock = m_manager->findInfoByName("Rock");
    ASSERT_NE(jeep, nullptr);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(jeep->getId(), 0);
    EXPECT_EQ(rock->getId(), 1);
    EXPECT_EQ(jeep->getBasePriority(), 255.0f);
    EXPECT_EQ(jeep->getPredictionMode(), net::PMCubic);
    EXPECT_TRUE(jeep->getIsUnique());
    EXPECT_FALSE(jeep->getForceNetworkableId());
    EXPECT_EQ(rock->getBasePriority(), -1.0f);
    EXPECT_EQ(rock->getPredictionMode(), net::PMNone);
    EXPECT_TRUE(rock->getForceNetworkableId());
    EXPECT_EQ(m_manager->getInfoFile("Jeep"), "Infos.con");
    // The list of names opens with an empty one, so Jeep with id 0 stands at position 1: ids and
    // positions differ by one.
    EXPECT_EQ(m_manager->getInfoNames(), (std::vector<std::string>{"", "Jeep", "Rock"}));
}

TEST_F(NetworkableInfoCommands, RepeatedNameLeavesTheSettersInactive)
{
    run("NetworkableInfo.createNewInfo A");
    run("NetworkableInfo.createNewInfo B");
    EXPECT_EQ(m_manager->getActiveInfo()->getName(), "B");
    // Creating A again neither selects the existing A nor leaves B active. The setter that follows
    // is refused, so it can't change the wrong info by accident.
    run("NetworkableInfo.createNewInfo A");
    EXPECT_EQ(m_manager->getActiveInfo(), nullptr);
    EXPECT_EQ(run("NetworkableInfo.setBasePriority 3"), "Unknown object or method!");
    EXPECT_EQ(m_manager->findInfoByName("A")->getBasePriority(), 1.0f);
    // A was created by a typed line and not from a script, so there is no file name to remember.
    EXPECT_EQ(m_manager->getInfoFile("A"), "");
    // Without statistics the report commands are inactive too.
    EXPECT_EQ(run("NetworkableInfo.saveStats"), "Unknown object or method!");
}

TEST(NetworkableInfoManagerTest, LookupsMarkInfosUsed)
{
    auto* m = new NetworkableInfoManager();
    m->createNewInfo("A");
    m->createNewInfo("B");
    // Creating an info doesn't mark it used. The two failed lookups below mark nothing either, so
    // the list holds B alone after the lookup of id 1.
    EXPECT_TRUE(m->getUsedInfos().empty());
    EXPECT_EQ(m->findInfoByName(""), nullptr);
    EXPECT_EQ(m->findInfoByName("a"), nullptr); // names keep their letter case
    ASSERT_NE(m->findInfoById(1), nullptr);
    ASSERT_EQ(m->getUsedInfos().size(), 1u);
    EXPECT_EQ(m->getUsedInfos()[0]->getName(), "B");
    EXPECT_EQ(m->findInfoForTemplate("Missing"), nullptr);
    m->removeInfoByName("A");
    EXPECT_EQ(m->getInfoNames(), (std::vector<std::string>{"", "B"}));
    // A mode outside the known values prints as PMNone, and parsing falls back to the same mode.
    // Parsing is case-sensitive: pmcubic isn't PMCubic.
    EXPECT_EQ(net::printPredictionMode(7), "PMNone");
    EXPECT_EQ(net::parsePredictionMode("pmcubic"), net::PMNone);
    m->release();
}

} // namespace

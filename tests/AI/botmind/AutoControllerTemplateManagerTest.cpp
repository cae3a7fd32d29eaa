// The auto-controller template store and the bot placement lists: the
// defaults of a new template, the active template across create and select,
// names without regard to case, the table's limits, and the placements'
// order and refusals.

#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/BotPlacementLists.h"

#include <gtest/gtest.h>

#include <string>

namespace ai {
namespace {

// A successful create also makes the new template the active one, so the record is reached through
// getActiveTemplate() without a select. The values are what a controller gets when its template
// sets nothing more, so a changed default has to be changed here too.
TEST(AutoControllerTemplateManager, ANewTemplateHoldsTheDefaults)
{
    AutoControllerTemplateManager manager;
    // The manager publishes itself when constructed, so a local object is the instance while the
    // test runs.
    EXPECT_EQ(AutoControllerTemplateManager::getInstance(), &manager);
    EXPECT_EQ(manager.create("A"), "AutoControllerTemplate 'A' successfully created");
    const AutoControllerTemplate* t = manager.getActiveTemplate();
    ASSERT_NE(t, nullptr);
    // The lookup in another letter case must give the very same record, hence the comparison of
    // pointers and not of contents.
    EXPECT_EQ(manager.find("a"), t);
    EXPECT_FALSE(t->m_sendFireWarning);
    EXPECT_FALSE(t->m_operatesAlone);
    EXPECT_FLOAT_EQ(t->m_scanningSpeed, 0.03f);
    EXPECT_FLOAT_EQ(t->m_accuracy, 0.5f);
    EXPECT_FLOAT_EQ(t->m_fov, 20.0f);
    EXPECT_FLOAT_EQ(t->m_viewDistance, 30.0f);
    EXPECT_FALSE(t->m_useSiren);
    EXPECT_EQ(t->m_reactionTime, 0.0f);
    EXPECT_EQ(t->m_targetLostTimeout, 0.0f);
    EXPECT_FALSE(t->m_neverAttackDeployer);
    EXPECT_FALSE(t->m_reportEnemiesToTeam);
    EXPECT_FALSE(t->m_allowTakeOver);
    EXPECT_FLOAT_EQ(t->m_maxTrackingInput, 4.0f);
    EXPECT_FALSE(t->m_checkLineOfFire);
    EXPECT_EQ(t->m_discoverCloakedEnemiesDistance, 0.0f);
    EXPECT_EQ(t->m_flipOutAtHealth, 0.0f);
    EXPECT_FLOAT_EQ(t->m_scanningInputScale, 1.0f);
    EXPECT_FALSE(t->m_reloadOnTeamChange);
    EXPECT_FALSE(t->m_onlyAttackNetworkQuarryboundObjects);
    EXPECT_FALSE(t->m_simpleFirePlan);
}

// A refused duplicate is not neutral: it clears the selection, although T2 was active before the
// call. Code that creates and then writes through getActiveTemplate() must therefore expect null.
TEST(AutoControllerTemplateManager, CreatingAnExistingNameLeavesNoneActiveAndKeepsTheRecord)
{
    AutoControllerTemplateManager manager;
    manager.create("T1");
    manager.getActiveTemplate()->m_accuracy = 0.9f;
    manager.create("T2");
    EXPECT_EQ(manager.getActiveName(), "T2");
    // Another letter case is the same name.
    EXPECT_EQ(manager.create("t1"), "Error: Template 't1' already exists");
    EXPECT_EQ(manager.getActiveTemplate(), nullptr);
    EXPECT_EQ(manager.getActiveName(), "");
    manager.setActive("t1");
    // Selecting by "t1" reports "T1": the stored spelling is that of the create, not that of the
    // lookup.
    EXPECT_EQ(manager.getActiveName(), "T1");
    // 0.9 instead of the default 0.5 shows that the refused create did not reset the existing
    // record.
    EXPECT_FLOAT_EQ(manager.getActiveTemplate()->m_accuracy, 0.9f);
    manager.setActive("never");
    EXPECT_EQ(manager.getActiveTemplate(), nullptr);
    // T1 and T2 only; neither the duplicate nor the unknown name added a record.
    EXPECT_EQ(manager.getCount(), 2u);
    EXPECT_TRUE(manager.deleteAll());
    EXPECT_EQ(manager.getCount(), 0u);
    EXPECT_EQ(manager.find("T1"), nullptr);
}

TEST(AutoControllerTemplateManager, NamesAndCountAreCappedAndARefusalChangesNothing)
{
    AutoControllerTemplateManager manager;
    manager.create("keep");
    // 63 bytes is the longest name accepted; the first refused row below is one byte longer.
    const std::string longest(63, 'n');
    EXPECT_EQ(manager.create(longest), "AutoControllerTemplate '" + longest + "' successfully created");
    // Creating the long name made it active, so "keep" is selected again for the refusals to have
    // something to leave unchanged.
    manager.setActive("keep");
    const struct {
        std::string name;
        const char* contains;
    } refused[] = {{std::string(64, 'x'), "longer than 63 bytes"}, {"", "needs a name"}};
    for (const auto& row : refused) {
        const std::string answer = manager.create(row.name);
        // rfind with position 0 can match only at the start, so this tests the prefix of the
        // answer.
        EXPECT_EQ(answer.rfind("Error: AutoControllerTemplate table", 0), 0u) << answer;
        EXPECT_NE(answer.find(row.contains), std::string::npos) << answer;
        EXPECT_EQ(manager.getActiveName(), "keep");
    }
    // Starts at the current count of 2 ("keep" and the long name), so the first name is "t2" and
    // the loop fills the table exactly.
    for (std::size_t i = manager.getCount(); i < AutoControllerTemplateManager::kMaxTemplates; ++i)
        manager.create("t" + std::to_string(i));
    manager.setActive("keep");
    const std::string full = manager.create("one_more");
    EXPECT_NE(full.find("is full"), std::string::npos) << full;
    EXPECT_EQ(manager.getCount(), AutoControllerTemplateManager::kMaxTemplates);
    EXPECT_EQ(manager.find("one_more"), nullptr);
    EXPECT_EQ(manager.getActiveName(), "keep");
    // An existing name still answers its own error when the table is full.
    EXPECT_EQ(manager.create("KEEP"), "Error: Template 'KEEP' already exists");
}

std::string g_named;
// A free function has no object to store into, so the name it receives goes to g_named; its true
// becomes the answer of spawnBot.
bool nameBot(const std::string& name)
{
    g_named = name;
    return true;
}

TEST(BotPlacementLists, SpawnTakesTheFirstPlacementOfTheTeam)
{
    BotPlacementLists lists;
    EXPECT_EQ(BotPlacementLists::getInstance(), &lists);
    EXPECT_FALSE(lists.spawnBot(1));
    EXPECT_TRUE(lists.addPlacement("first", {1, 2, 3}, {0, 0, 0}, "a", 1, "b"));
    EXPECT_TRUE(lists.addPlacement("second", {4, 5, 6}, {0, 0, 0}, "c", 1, "d"));
    EXPECT_TRUE(lists.addPlacement("other", {7, 8, 9}, {0, 0, 0}, "e", 2, "f"));
    // No bot manager yet: the placement goes, the answer is false.
    EXPECT_FALSE(lists.spawnBot(1));
    // The failed spawn still used up "first", so a caller cannot retry it; "second" has moved up
    // to index 0.
    ASSERT_EQ(lists.getCount(1), 1u);
    EXPECT_EQ(lists.getPlacement(1, 0)->m_name, "second");
    lists.setBotNamer(&nameBot);
    g_named.clear();
    EXPECT_TRUE(lists.spawnBot(1));
    EXPECT_EQ(g_named, "FIXME");
    EXPECT_EQ(lists.getCount(1), 0u);
    EXPECT_EQ(lists.getCount(2), 1u);
    // Sides other than 1 and 2 are refused.
    for (int team : {0, 3, -1}) {
        EXPECT_FALSE(lists.addPlacement("x", {}, {}, "", team, "")) << team;
        EXPECT_FALSE(lists.spawnBot(team)) << team;
    }
    // "other" already occupies one place for side 2, so the loop adds one fewer than the maximum
    // and the next add must fail.
    for (std::size_t i = lists.getCount(2); i < BotPlacementLists::kMaxPlacementsPerTeam; ++i)
        EXPECT_TRUE(lists.addPlacement("p", {}, {}, "", 2, ""));
    EXPECT_FALSE(lists.addPlacement("overflow", {}, {}, "", 2, ""));
    EXPECT_EQ(lists.getCount(2), BotPlacementLists::kMaxPlacementsPerTeam);
}

} // namespace
} // namespace ai

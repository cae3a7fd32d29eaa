// The "AI" and "AIBotManager" groups as script lines: AI.init and what
// needs it, the time budget, the bot manager's scheduling values with their
// wrapping weight sums, placements, pause, AI.addBot's refusals, and the
// squads the start makes for the bots.

#include "AI/AIBotActionPlan/VehicleScoring.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/Main/AI.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/BotPlacementLists.h"
#include "AI/Main/LibraryScoringContext.h"
#include "AIConsoleHarness.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ai {
namespace {

using test::AIConsoleHarness;

// Not only for misspelt names: the harness registers the AI commands at once, yet they give this
// text while the object they work on does not exist.
const char* const kNoAICommand = "Unknown object or method!";

// One script line and the exact text it must give. An empty answer also shows that no error came
// back, since errors arrive in the same string.
struct Echo {
    const char* line;
    const char* answer;
};

// Runs the lines in order on one console, so each row sees the state left by the rows above it. A
// mismatch does not stop the run, and one failed write can make later reads fail too.
void expectAnswers(AIConsoleHarness& h, const std::vector<Echo>& echoes)
{
    for (const Echo& e : echoes) {
        // Adds the script line to a failure message, which would otherwise point at the same
        // source line for each row.
        SCOPED_TRACE(e.line);
        EXPECT_EQ(h.line(e.line), e.answer);
    }
}

// Walks through the stages in order: no AI, AI without its central object, central object made, AI
// shut down. The same command changes its answer from stage to stage.
TEST(AICommands, InitMakesTheCentralObjectOnceAndTheBudgetCommandsNeedIt)
{
    // Locals are destroyed in reverse order, so the AI goes first, while the console and the world
    // still exist.
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    EXPECT_EQ(h.line("AI.init 0"), kNoAICommand);
    ASSERT_TRUE(ai.init(true, false));
    // AI.init must stay the last row, because the rows above check the answers without the central
    // object. AI.addBot differs from the others there: it runs and refuses with -1.
    expectAnswers(h, {
                         {"AI.aiSystemQuotient", kNoAICommand},
                         {"AIBotManager.getSensingQuotient", kNoAICommand},
                         {"AI.getBotCount", kNoAICommand},
                         {"AI.addBot Al 1 A NoEquipment", "-1"},
                         {"AI.init 0", ""},
                     });
    AIMain* main = AIMain::instance();
    ASSERT_NE(main, nullptr);
    // A second AI.init gives no error and must keep the existing object, hence the pointer
    // comparison after it.
    EXPECT_EQ(h.line("AI.init 0"), "");
    EXPECT_EQ(AIMain::instance(), main);
    // Setters answer with empty text whether or not they take the value, so only a later read
    // shows the result. 1.5 and -0.1 are ignored and 0.3 stays; -2 is read back as 2. Component
    // weights 3 and 1 become 3/4 and 1/4, while 0 0 and 4294967295 + 1, which wraps to 0 in 32
    // bits, leave those shares alone.
    expectAnswers(h, {
                         // The time budget.
                         {"AI.aiSystemQuotient", "0.15"},
                         {"AI.aiSystemQuotient 0.3", ""},
                         {"AI.aiSystemQuotient 1.5", ""},
                         {"AI.aiSystemQuotient -0.1", ""},
                         {"AI.aiSystemQuotient", "0.3"},
                         {"AI.setAISystemComponentsQuotient 3 1", ""},
                         {"AI.setAISystemComponentsQuotient 0 0", ""},
                         {"AI.setAISystemComponentsQuotient 4294967295 1", ""},
                         {"AI.getBotManagerQuotient", ""},
                         {"AI.getSAIQuotient", ""},
                         {"AI.botStatisticUpdateSpeed", "3"},
                         {"AI.botStatisticUpdateSpeed -2", ""},
                         {"AI.botStatisticUpdateSpeed", "2"},
                         // Bot counts of an empty bot manager.
                         {"AI.getBotCount", "0"},
                         {"AI.getNumberOfActiveBots", "0"},
                         {"AI.getNumberOfDeactivedBots", "0"},
                         {"AI.addUnspawnedBot Al 1 A", "-1"},
                         {"AI.deactivateBot 3", "0"},
                         // addBot's refusals: side, set, kit; the game makes no player.
                         {"AI.addBot Al 3 A NoEquipment", "-1"},
                         {"AI.addBot Al 1 Missing NoEquipment", "-1"},
                         {"AI.addBot Al 1 A sample_kit", "-1"},
                         // Orders to no bot do nothing.
                         {"AI.botMoveTo 5 1/2/3 0", ""},
                         {"AI.botSetWaypoints_Patrol 0 4 2 1/0/1 2/0/2", ""},
                     });
    // The script getters gave empty text, so the shares are read from the object. Exact comparison
    // works because 0.75 and 0.25 have exact binary forms.
    EXPECT_EQ(main->getBotManagerQuotient(), 0.75);
    EXPECT_EQ(main->getSAIQuotient(), 0.25);
    // The refusals must come before the game is asked for a player. Searching backwards from
    // position 0 finds the prefix only at the very start, so a result of 0 means a player call was
    // made.
    for (const std::string& call : world.effector.calls)
        EXPECT_NE(call.rfind("player ", 0), 0u) << call;
    // A typed line is refused.
    EXPECT_EQ(h.line("AI.getBotCount", 1), "Unauthorised method!");
    // Called explicitly, so that the next line can check the commands while the console still has
    // them registered.
    ai.shutdown();
    EXPECT_EQ(h.line("AI.getBotCount"), kNoAICommand);
}

// With bots allowed, AI.init makes the squads and vehicle scoring reads
// them; the shutdown takes both away again.
TEST(AICommands, InitInstallsTheSquadsForVehicleScoringAndShutdownRemovesThem)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    ASSERT_EQ(h.line("AI.init 0"), "");
    ASSERT_NE(BotSquadManager::instance(), nullptr);
    // Compares with the library's own context, so a different non-null context would fail as well.
    EXPECT_EQ(vehicle_scoring::context(), libraryScoringContext());
    ai.shutdown();
    EXPECT_EQ(BotSquadManager::instance(), nullptr);
    EXPECT_EQ(vehicle_scoring::context(), nullptr);
}

// Checks the defaults first, then each setter through the getters that follow it, so the order of
// the rows matters.
TEST(AICommands, TheBotManagersSchedulingValues)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    ASSERT_EQ(h.line("AI.init 0"), "");
    // A threshold of -0.7 is read back as 0.7. Weights become shares of their sum: 1 3 gives 0.25
    // and 0.75, 0 0 5 gives 0, 0 and 1, and 3 4 3 gives 0.3 and 0.4 for the first two. The lines
    // whose sum is 0 stand between a valid write and its reads, so the reads prove that they
    // changed nothing.
    expectAnswers(h, {
                         {"AIBotManager.getPlannedDecisionMakingThresholdFull", "0.5"},
                         {"AIBotManager.getUnplannedDecisionMakingThresholdFull", "0.3"},
                         {"AIBotManager.getPlannedDecisionMakingInterleave", "2"},
                         {"AIBotManager.getUnplannedDecisionMakingInterleave", "2"},
                         {"AIBotManager.getSensingQuotient", "0.5"},
                         {"AIBotManager.getMemoryUpdateQuotient", "0.5"},
                         {"AIBotManager.getSystemDecisionMakingQuotient", "0.3"},
                         {"AIBotManager.getSystemPathfindingQuotient", "0.4"},
                         {"AIBotManager.getSystemSensingQuotient", "0.3"},
                         {"AIBotManager.getLodLevelFullTicks", "6"},
                         {"AIBotManager.setPlannedDecisionMakingThreshold -0.7", ""},
                         {"AIBotManager.getPlannedDecisionMakingThresholdFull", "0.7"},
                         {"AIBotManager.setDecisionMakingInterleave 4 1", ""},
                         {"AIBotManager.getPlannedDecisionMakingInterleave", "4"},
                         {"AIBotManager.getUnplannedDecisionMakingInterleave", "1"},
                         // Weights summed in 32 bits: 0 0 and a wrap to 0 change nothing.
                         {"AIBotManager.setSensingQuotient 1 3", ""},
                         {"AIBotManager.setSensingQuotient 0 0", ""},
                         {"AIBotManager.setSensingQuotient 4294967295 1", ""},
                         {"AIBotManager.getSensingQuotient", "0.25"},
                         {"AIBotManager.getMemoryUpdateQuotient", "0.75"},
                         {"AIBotManager.setSystemQuotient 0 0 5", ""},
                         {"AIBotManager.setSystemQuotient 4294967295 1 0", ""},
                         {"AIBotManager.getSystemDecisionMakingQuotient", "0"},
                         {"AIBotManager.getSystemPathfindingQuotient", "0"},
                         {"AIBotManager.getSystemSensingQuotient", "1"},
                         {"AIBotManager.setSystemQuotient 3 4 3", ""},
                         {"AIBotManager.getSystemDecisionMakingQuotient", "0.3"},
                         {"AIBotManager.getSystemPathfindingQuotient", "0.4"},
                         {"AIBotManager.enableBotScriptDebugger 1", ""},
                     });
    ai.shutdown();
}

// Runs without AI.init: these commands work before the central object is made.
TEST(AICommands, PlacementsAndThePause)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    // Handed to nobody, yet the commands below reach this object, as the count after them shows.
    // It has to exist before the first AI.addPlacement.
    BotPlacementLists* placements = new BotPlacementLists();
    // The number after the a is the side: 1 is accepted and 3 is refused. AI.spawnBot answers 0
    // here for an empty side as well as for side 3.
    expectAnswers(h, {
                         {"AI.spawnBot 1", "0"},
                         {"AI.addPlacement P1 1/2/3 0/90/0 a 1 b", "1"},
                         {"AI.addPlacement P3 1/2/3 0/90/0 a 3 b", "0"},
                         {"AI.spawnBot 3", "0"},
                     });
    // Must stop the test on failure, because the next line dereferences the first placement.
    ASSERT_EQ(placements->getCount(1), 1u);
    // The middle part of 0/90/0 ends up in y.
    EXPECT_EQ(placements->getPlacement(1, 0)->m_rotation.y, 90.0f);
    // No activated auto controller: false, but the placement is taken.
    EXPECT_EQ(h.line("AI.spawnBot 1"), "0");
    // AI.spawnBot also answered 0 when the list was empty, so only the count shows that the
    // placement was used up.
    EXPECT_EQ(placements->getCount(1), 0u);
    // Without an argument AI.pause reads the state, with one it sets it.
    expectAnswers(h, {
                         {"AI.pause", "0"},
                         {"AI.pause 1", ""},
                         {"AI.pause", "1"},
                     });
    // The command must reach the game's timer and not merely change what AI.pause reads back.
    EXPECT_TRUE(world.timer.paused);
    ai.shutdown();
}

} // namespace
} // namespace ai

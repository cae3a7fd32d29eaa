// The strategic-AI and debugging commands of the "AI" group as script
// lines: the values a new AIMain answers, showAll, saiEnable without areas,
// the map dimensions reaching createSAI, addSAIStrategy's silent refusals
// and the camera queries of a game without a local player.

#include "AI/Main/AI.h"
#include "AI/Main/AIMain.h"
#include "AIConsoleHarness.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ai {
namespace {

using test::AIConsoleHarness;

struct StrategicEcho {
    const char* line;
    const char* answer;
};

void expectStrategicAnswers(AIConsoleHarness& h, const std::vector<StrategicEcho>& echoes)
{
    for (const StrategicEcho& e : echoes) {
        SCOPED_TRACE(e.line);
        EXPECT_EQ(h.line(e.line), e.answer);
    }
}

TEST(AIStrategicCommands, ANewAIMainsSwitchesAndTheirCommands)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    // Before AI.init only the camera queries and addSAIStrategy are active.
    expectStrategicAnswers(h, {
                         {"AI.drawBotPlan", "Unknown object or method!"},
                         {"AI.addSAIStrategy 1 Attack", ""},
                         {"AI.getRendCameraPosition", "0/0/0"},
                     });
    ASSERT_EQ(h.line("AI.init 0"), "");
    expectStrategicAnswers(h, {
                         {"AI.drawBotPlan", "1"},
                         {"AI.drawStrategicAreas", "0"},
                         {"AI.drawPathfinding", "1"},
                         {"AI.drawMovement", "1"},
                         {"AI.drawAiming", "1"},
                         {"AI.drawChangeUrgency", "0"},
                         {"AI.executePlan", "1"},
                         {"AI.saiMapXDimension", "64"},
                         {"AI.saiMapYDimension", "64"},
                         {"AI.validateDataStructuresEnabled", "0"},
                         // showAll sets the six draw switches, never executePlan.
                         {"AI.showAll 0", ""},
                         {"AI.drawBotPlan", "0"},
                         {"AI.drawPathfinding", "0"},
                         {"AI.drawMovement", "0"},
                         {"AI.drawAiming", "0"},
                         {"AI.executePlan", "1"},
                         {"AI.showAll 1", ""},
                         {"AI.drawStrategicAreas", "1"},
                         {"AI.drawChangeUrgency", "1"},
                         {"AI.executePlan 0", ""},
                         {"AI.showAll 1", ""},
                         {"AI.executePlan", "0"},
                         // Without strategic areas the strategic AI stays off.
                         {"AI.saiEnable 1", ""},
                         {"AI.saiEnable", "0"},
                         // Writes are not checked.
                         {"AI.saiMapXDimension -5", ""},
                         {"AI.saiMapXDimension", "-5"},
                         {"AI.saiMapYDimension 32", ""},
                         {"AI.saiMapYDimension", "32"},
                         {"AI.createSAI", ""},
                         {"AI.addSAIStrategy 3 Missing", ""},
                         // Names are compared exactly; no bot has this one.
                         {"AI.drawAddBot nobody", ""},
                         {"AI.pauseBot nobody 1", ""},
                         {"AI.drawOnlyClosestBot", ""},
                         {"AI.pauseAllButClosestPrimaryBot", ""},
                         // The game has no local player: no view angles.
                         {"AI.getRendCameraPosition", "0/0/0"},
                         {"AI.getRendCameraRotation", "0/0/0"},
                         {"AI.getCurrentPitchAngle", "-1"},
                         {"AI.getCurrentYawAngle", "-1"},
                     });
    AIMain* main = AIMain::instance();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->getExecutePlan());
    EXPECT_EQ(main->getSAIMapXDimension(), -5);
    // A typed line is refused.
    EXPECT_EQ(h.line("AI.showAll 0", 1), "Unauthorised method!");
    ai.shutdown();
    EXPECT_EQ(h.line("AI.drawBotPlan"), "Unknown object or method!");
}

} // namespace
} // namespace ai

// The console objects Game, Vars, demo and renderer.

#include "DemoTestSupport.h"

#include "Core/Vars.h"
#include "Game/Demo/Demo.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

class ConsoleStandInGame final : public IDemoConsoleGame {
public:
    void sendRadioMessage(int channel, const std::string& text) override { radio.emplace_back(channel, text); }
    int getTimeScale() override { return timeScale; }
    void setTimeScale(int percent) override { timeScale = percent; }
    void sayAll(const std::string& text) override { said.push_back("all:" + text); }
    void sayTeam(int team, const std::string& text) override { said.push_back(std::to_string(team) + ":" + text); }
    bool shutdownDemo() override { return shutdownAnswer; }
    bool hasServerGameLogic() override { return true; }
    IDemoRecordingSource& getRecordingSource() override { return source; }

    PacketSource source;
    int timeScale = 100;
    bool shutdownAnswer = false;
    std::vector<std::pair<int, std::string>> radio;
    std::vector<std::string> said;
};

class DemoConsoleTest : public ::testing::Test {
protected:
    // A line of a script file (full access).
    std::string script(const std::string& line)
    {
        auto* console = static_cast<io::OldConsole*>(io::g_mainConsole);
        // The raised access lasts as long as this object, so it has to be in place before
        // handleCommand runs. Commands such as Vars.set are listed with mask 2.
        io::ConsoleAccessScope access(2, console);
        std::string result;
        const int code = console->handleCommand(line, result, 7);
        // Failure is folded into the text, so one string carries both outcomes: a leading "error:
        // " means CRError, while a property read gives just its value, such as 100.
        return code == io::CRError ? "error: " + result : result;
    }

    DemoEnvironment env;
    StandInApplication app;
    ConsoleStandInGame game;
};

TEST_F(DemoConsoleTest, CommandsAreListedInTheirOrderAndCase)
{
    struct Expected {
        const char* object;
        const char* name;
        int accessMask;
        int kind;
    };
    // The order is part of the check, and so is the case of the object name: radioMessage is
    // listed under Game but simulationRate under game, and the loop below compares exact
    // characters.
    const Expected expected[] = {
        {"Game", "radioMessage", 2, io::CMKMethod},   {"game", "simulationRate", 2, io::CMKProperty},
        {"game", "sayAll", 1, io::CMKMethod},         {"game", "sayTeam", 1, io::CMKMethod},
        {"Game", "crash", 1, io::CMKMethod},          {"game", "lockFps", 1, io::CMKProperty},
        {"Vars", "set", 2, io::CMKMethod},            {"demo", "recordDemo", 1, io::CMKMethod},
        {"demo", "stopRecording", 1, io::CMKMethod},  {"demo", "shutdownDemo", 1, io::CMKMethod},
        {"demo", "adjustDemoFov", 1, io::CMKMethod},  {"demo", "restartDemo", 2, io::CMKMethod},
        {"demo", "togglePlayerDemo", 2, io::CMKMethod}, {"demo", "toggleCameraDemo", 2, io::CMKMethod},
        {"demo", "toggleDemoPauseOrPlay", 2, io::CMKMethod}, {"renderer", "listScreenModes", 2, io::CMKMethod},
        {"renderer", "screenMode", 2, io::CMKProperty},
    };
    const std::vector<io::IConsoleMethod*>& methods = io::g_consoleObjects->getMethodList();
    // A wrong count has to stop the test here, because the loop runs to methods.size() and would
    // read past the end of expected if a command were added.
    ASSERT_EQ(methods.size(), std::size(expected));
    for (std::size_t i = 0; i < methods.size(); ++i) {
        EXPECT_STREQ(methods[i]->getObjectName(), expected[i].object) << i;
        EXPECT_STREQ(methods[i]->getName(), expected[i].name) << i;
        EXPECT_EQ(methods[i]->getAccessMask(), expected[i].accessMask) << i;
        EXPECT_EQ(methods[i]->getKind(), expected[i].kind) << i;
    }
    EXPECT_STREQ(methods[0]->getArgumentType(0), "TargetChannel");
}

TEST_F(DemoConsoleTest, CommandsNeedWhatTheyReach)
{
    // Nothing wired: only the commands that are always active answer.
    for (const char* line : {"game.lockFps", "game.simulationRate", "demo.recordDemo a", "demo.restartDemo",
                             "renderer.screenMode", "renderer.listScreenModes"})
        EXPECT_EQ(script(line).rfind("error: ", 0), 0u) << line;
    // rfind with position 0 looks only at the start of the text, so npos means that the answer
    // does not begin with the error prefix.
    EXPECT_EQ(script("Game.radioMessage 3 hello").rfind("error: ", 0), std::string::npos);

    demoConsoleServices().application = &app;
    demoConsoleServices().game = &game;
    EXPECT_EQ(script("game.simulationRate"), "100");
    // The quotes make three words one argument, and they are gone from the text that reaches the
    // game.
    EXPECT_EQ(script("game.sayTeam 2 \"hold the bridge\""), "");
    EXPECT_EQ(game.said, std::vector<std::string>{"2:hold the bridge"});
    // On the server: the client commands stay inactive, renderer too.
    for (const char* line : {"demo.restartDemo", "demo.toggleCameraDemo", "renderer.screenMode 1"})
        EXPECT_EQ(script(line).rfind("error: ", 0), 0u) << line;

    // The same restartDemo line was refused a moment ago. Setting the client pointer is enough to
    // make it work, so whether a command is active follows the current services.
    StandInClient client;
    demoConsoleServices().client = &client;
    EXPECT_EQ(script("demo.restartDemo"), "");
    EXPECT_EQ(client.restarts, 1);
}

TEST_F(DemoConsoleTest, LockFpsTakesOnlyPositiveRates)
{
    demoConsoleServices().application = &app;
    for (const char* value : {"0", "-5"}) {
        env.typed(std::string("game.lockFps ") + value);
        EXPECT_EQ(app.lockFps, 60) << value;
    }
    // With no argument the property is read instead of set, and the value is the command's result.
    EXPECT_EQ(env.typed("game.lockFps"), "60");
    env.typed("Game.lockFps 30");
    EXPECT_EQ(app.lockFps, 30);
}

TEST_F(DemoConsoleTest, DemoCommandsOnTheServer)
{
    demoConsoleServices().application = &app;
    demoConsoleServices().game = &game;

    // The game decides whether the application stops: with shutdownAnswer false the count stays 0,
    // with true it becomes 1.
    env.typed("demo.shutdownDemo");
    EXPECT_EQ(app.gameStops, 0);
    game.shutdownAnswer = true;
    env.typed("demo.shutdownDemo");
    EXPECT_EQ(app.gameStops, 1);

    env.typed("demo.adjustDemoFov 70");
    EXPECT_NE(env.consoleText().find("This setting can only be set when a demo is active"), std::string::npos);
    // A running recording counts as an active demo, so the same adjustDemoFov line that was
    // refused above now reaches the demo's settings.
    env.typed("demo.recordDemo fov");
    ASSERT_NE(app.controller.getDemo(), nullptr);
    env.typed("demo.adjustDemoFov 70");
    EXPECT_FLOAT_EQ(app.controller.getDemo()->getSettings().m_renderFieldOfView, 70.0f);
    // Ends the recording while its source still exists: members are destroyed in reverse order, so
    // game, which owns the source, goes before app, which holds the controller.
    app.controller.stop();

    script("Vars.set demo-slomo-cam 1");
    EXPECT_FLOAT_EQ(core::Vars::readFloat("demo-slomo-cam"), 1.0f);
    // Vars is read through a static call and is not part of the fixture, so the value is put back
    // for whatever runs next.
    script("Vars.set demo-slomo-cam 0");
}

} // namespace
} // namespace game::test

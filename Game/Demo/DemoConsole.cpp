/*
 * Registers the console commands of Game, Vars, demo and renderer as small free functions. Those
 * that act on the application, the game server or a playback client find it through the shared
 * slots of demoConsoleServices(), looked up anew at each call, so an owner can fill or clear a
 * slot at run time. Predicates over the same slots decide whether a command is active, and the
 * functions check for null again themselves. Recording goes through the application's
 * DemoController, while the restart and toggle commands go straight to the client.
 */
#include "Game/Demo/DemoConsole.h"

#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "Core/Vars.h"
#include "Game/Demo/Demo.h"
#include "Game/Demo/DemoCamera.h"
#include "Game/Demo/DemoController.h"
#include "Game/Demo/DemoHost.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/IConsole.h"

namespace game {

// The value of a "TargetChannel" argument: a 32-bit channel number, read
// and written by the enumeration's own console type.
struct TargetChannelValue {
    int value;
};

} // namespace game

// A type of its own, and not a plain int, lets the console tell this argument from an ordinary
// number such as the team of sayTeam.
QV_CONSOLE_TYPE_NAME(game::TargetChannelValue, "TargetChannel")

namespace game {

namespace {

IDemoConsoleApplication* application()
{
    return demoConsoleServices().application;
}

IDemoConsoleGame* gameServer()
{
    return demoConsoleServices().game;
}

IDemoPlaybackClient* client()
{
    return demoConsoleServices().client;
}

bool hasApplication()
{
    return application() != nullptr;
}

bool hasGameServer()
{
    return gameServer() != nullptr;
}

bool hasClient()
{
    return client() != nullptr;
}

// Keeps the renderer commands registered but inactive, whatever is wired.
bool never()
{
    return false;
}

// --- Game ---------------------------------------------------------------------------

void radioMessage(TargetChannelValue channel, const std::string& text)
{
    if (IDemoConsoleGame* game = gameServer())
        game->sendRadioMessage(channel.value, text);
}

int getSimulationRate()
{
    IDemoConsoleGame* game = gameServer();
    return game ? game->getTimeScale() : 0;
}

void setSimulationRate(int percent)
{
    if (IDemoConsoleGame* game = gameServer())
        game->setTimeScale(percent);
}

void sayAll(const std::string& text)
{
    if (IDemoConsoleGame* game = gameServer())
        game->sayAll(text);
}

void sayTeam(int team, const std::string& text)
{
    if (IDemoConsoleGame* game = gameServer())
        game->sayTeam(team, text);
}

void crash()
{
    core::debugBreak();
}

int getLockFps()
{
    IDemoConsoleApplication* app = application();
    return app ? app->getLockFps() : 0;
}

void setLockFps(int fps)
{
    IDemoConsoleApplication* app = application();
    // Zero and negative rates are dropped without a message, and the former lock stays.
    if (app && fps > 0)
        app->setLockFps(fps);
}

// --- Vars ---------------------------------------------------------------------------

void setVar(const std::string& name, const std::string& value)
{
    // An empty answer means the value was taken; otherwise it holds the reason for the refusal.
    // The log gets at most 64 characters of the typed name.
    const std::string refusal = core::Vars::set(name, value);
    if (!refusal.empty())
        QV_LOG << "Vars.set " << name.substr(0, 64) << ": " << refusal;
}

// --- demo ---------------------------------------------------------------------------

void recordDemo(const std::string& name)
{
    IDemoConsoleApplication* app = application();
    DemoController* controller = app ? app->getDemoController() : nullptr;
    IDemoConsoleGame* game = gameServer();
    if (!controller || !game || !game->hasServerGameLogic()) {
        io::printToMainConsole("can't record demos as a client\n");
        return;
    }
    if (!isPlainDemoName(name)) {
        io::printToMainConsole("Invalid demo name '" + name +
                       "': give a plain file name, without folders, roots or '..'.\n");
        return;
    }
    // Every demo recorded from the console lands in the demos folder; a name
    // without extension gets the folder and the extension from the
    // controller.
    const std::string path = core::getFileExtension(name).empty() ? name : DemoController::kDemoFolder + name;
    // startRecording() completes names without an extension itself, so only the others get the
    // folder above. "match" is passed on unchanged and "match.qv7300demo" as
    // "Demos/match.qv7300demo"; both record into the same file.
    controller->startRecording(game->getRecordingSource(), path);
    // Tests the demo and not the return value: startRecording() also returns false while an
    // earlier demo is open, but then it has printed its own message.
    if (!controller->getDemo())
        io::printToMainConsole("Failed to record demo. Maybe the demo '" + name + "' already exists.");
}

void stopRecording()
{
    IDemoConsoleApplication* app = application();
    DemoController* controller = app ? app->getDemoController() : nullptr;
    IDemoConsoleGame* game = gameServer();
    if (controller && game && game->hasServerGameLogic())
        controller->stopRecording();
}

void shutdownDemo()
{
    IDemoConsoleGame* game = gameServer();
    // The application is stopped only when the game answers true; without a game server nothing
    // happens.
    if (game && game->shutdownDemo()) {
        if (IDemoConsoleApplication* app = application())
            app->stopGame();
    }
}

void adjustDemoFov(float value)
{
    IDemoConsoleApplication* app = application();
    DemoController* controller = app ? app->getDemoController() : nullptr;
    if (controller && controller->getDemo()) {
        // Changes the settings of the open demo only, so the next demo starts with its own value.
        controller->getDemo()->getSettings().m_renderFieldOfView = value;
        return;
    }
    io::printToMainConsole("This setting can only be set when a demo is active\n");
}

void restartDemo()
{
    if (IDemoPlaybackClient* c = client())
        c->restartDemo();
}

void togglePlayerDemo(bool on)
{
    if (IDemoPlaybackClient* c = client())
        c->togglePlayerDemo(on);
}

void toggleCameraDemo()
{
    if (IDemoPlaybackClient* c = client())
        c->toggleCameraDemo();
}

void toggleDemoPauseOrPlay()
{
    if (IDemoPlaybackClient* c = client())
        c->toggleDemoPauseOrPlay();
}

// --- renderer -----------------------------------------------------------------------

void listScreenModes() {}

int getScreenMode()
{
    return 0;
}

void setScreenMode(int) {}

} // namespace

DemoConsoleServices& demoConsoleServices()
{
    // Built on the first call and shared by all later ones. The slots do not own their objects:
    // whoever fills one has to set it back to null before the object goes away, because null is
    // all the commands test for.
    static DemoConsoleServices services;
    return services;
}

bool isPlainDemoName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // ".." is searched for anywhere in the name, so "a..b" is refused too, while the single dot of
    // "match.1" passes.
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

void addGameModuleCommands(io::ConsoleMethodList& list)
{
    declareDemoCameraVars();

    io::ConsoleCommandBuilder b(list);
    b.object("Game", 2, 0);
    // radioMessage has no activeWhen() condition, so its own null check is what covers a missing
    // game server.
    b.method("radioMessage", &radioMessage).objectNameAsPassed();
    b.property("simulationRate", &getSimulationRate, &setSimulationRate).activeWhen(&hasGameServer);

    b.object("Game", 1, 0);
    b.method("sayAll", &sayAll).activeWhen(&hasGameServer);
    b.method("sayTeam", &sayTeam).activeWhen(&hasGameServer);
    b.method("crash", &crash).objectNameAsPassed().stopsProcess();
    b.property("lockFps", &getLockFps, &setLockFps).activeWhen(&hasApplication);

    b.object("Vars", 2, 0);
    b.method("set", &setVar).objectNameAsPassed();

    b.object("demo", 1, 0);
    b.method("recordDemo", &recordDemo).activeWhen(&hasApplication);
    b.method("stopRecording", &stopRecording).activeWhen(&hasApplication);
    b.method("shutdownDemo", &shutdownDemo).activeWhen(&hasApplication);
    b.method("adjustDemoFov", &adjustDemoFov).activeWhen(&hasApplication);

    // Methods belong to the object() call before them, so moving one past the next object() call
    // registers it elsewhere.
    b.object("demo", 2, 0);
    b.method("restartDemo", &restartDemo).activeWhen(&hasClient);
    b.method("togglePlayerDemo", &togglePlayerDemo).activeWhen(&hasClient);
    b.method("toggleCameraDemo", &toggleCameraDemo).activeWhen(&hasClient);
    b.method("toggleDemoPauseOrPlay", &toggleDemoPauseOrPlay).activeWhen(&hasClient);
}

void addRendererCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("renderer", 2, 0);
    b.method("listScreenModes", &listScreenModes).activeWhen(&never);
    b.property("screenMode", &getScreenMode, &setScreenMode).activeWhen(&never);
}

} // namespace game

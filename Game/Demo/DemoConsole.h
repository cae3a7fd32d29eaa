#pragma once
// The console objects Game, Vars, demo and renderer, and what their commands
// reach: the application, the game server and a client game. Each is wired
// by its owner; while a slot is empty, the commands that need it are
// inactive (or, where they are always active, do nothing).

#include <string>

namespace io {
class ConsoleMethodList;
}

namespace game {

class DemoController;
class IDemoPlaybackClient;
class IDemoRecordingSource;

// The application as the commands see it.
class IDemoConsoleApplication {
public:
    virtual ~IDemoConsoleApplication() = default;
    virtual DemoController* getDemoController() = 0;
    // The frame-rate lock in frames per second.
    virtual int getLockFps() = 0;
    virtual void setLockFps(int fps) = 0;
    virtual void stopGame() = 0;
};

// The game server and its game logic as the commands see them.
class IDemoConsoleGame {
public:
    virtual ~IDemoConsoleGame() = default;
    // A radio message on a target channel from the local player (flags 0, 1,
    // 0); the game server ignores it without a local player.
    virtual void sendRadioMessage(int channel, const std::string& text) = 0;
    // The time scale in percent.
    virtual int getTimeScale() = 0;
    virtual void setTimeScale(int percent) = 0;
    virtual void sayAll(const std::string& text) = 0;
    virtual void sayTeam(int team, const std::string& text) = 0;
    // The demo-shutdown operation: true asks the application to stop the
    // game (the server always answers false).
    virtual bool shutdownDemo() = 0;
    // A game logic exists and it is the server's.
    virtual bool hasServerGameLogic() = 0;
    // The game server as the source of a recording.
    virtual IDemoRecordingSource& getRecordingSource() = 0;
};

struct DemoConsoleServices {
    IDemoConsoleApplication* application = nullptr;
    IDemoConsoleGame* game = nullptr;
    IDemoPlaybackClient* client = nullptr; // a client game; none on the server
};

DemoConsoleServices& demoConsoleServices();

// The game module's start-up registrations: the demo camera's tweak
// variables and the commands of Game, Vars and demo, in their order,
// appended to the game module's command list.
void addGameModuleCommands(io::ConsoleMethodList& list);
// The two renderer commands of the statistics module's list: registered,
// never active on the server.
void addRendererCommands(io::ConsoleMethodList& list);

// The check demo.recordDemo makes of a name typed at the console: a plain
// file name (no folder, no root, no "..").
bool isPlainDemoName(const std::string& name);

} // namespace game

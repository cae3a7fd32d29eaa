// A server whose main thread hangs while a round is played: it starts like
// the real program on the sample mod, plays a few frames of a game whose
// status is "playing", then stops advancing. The watchdog must end it
// through the crash path.

#include "Core/System.h"
#include "Game/Main/Application.h"
#include "Game/Common/MainLoopServices.h"
#include "Platform/Clock.h"
#include "Platform/Signals.h"

namespace {

// A game in play that simulates nothing.
struct PlayingGame final : game::IMainLoopGame {
    bool stopRequested() override { return false; }
    bool hasGameLogic() override { return true; }
    bool update(int, float) override { return true; }
    void preUpdateObjects() override {}
    void updateRagdolls(float) override {}
    void updateObjects(float) override {}
    void updatePlayers(float) override {}
    int getTimeScaleValue() override { return 100; }
    bool runsAntiCheat() override { return false; }
    int getGameStatus() override { return 1; }
    bool agreesToEndGame() override { return false; }
};

} // namespace

// Exported (the program is linked with its symbols visible), so the dump's
// backtrace names it.
extern "C" __attribute__((noinline)) void hangMainThread()
{
    for (;;)
        platform::sleepMilliseconds(1000);
}

int main()
{
    platform::installQuitSignals();
    core::g_system = new core::System();
    game::installCrashHandling();
    game::ApplicationShell shell;
    // Its own stand-in game plays; no game server is hosted.
    if (!shell.init("+dedicated 0 +modPath mods/qv7300"))
        return 1;
    PlayingGame game;
    shell.application()->services().game = &game;
    for (int i = 0; i < 5; ++i)
        shell.application()->frame();
    hangMainThread();
    return 0;
}

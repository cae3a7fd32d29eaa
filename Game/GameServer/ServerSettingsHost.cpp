// The game server as the host of the server settings and the map list: the
// settings reach its game logic, its information block and its AI object
// through it. It is linked into every program that links the game server and
// sets itself before main runs, so the settings find it before any script.

#include "AI/Interface/IAI.h"
#include "Core/StringUtils.h"
#include "Game/Common/AISystem.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Game/Common/ServerInfo.h"
#include "Game/ServerSettings/IServerSettingsHost.h"

namespace game {

namespace {

// Turns a difference in the time limit into ticks of the phase end.
constexpr int kTicksPerSecond = 30;

// Null both when there is no game logic and when the one present is not a server, so callers need
// a single check.
IGameLogic* serverGameLogic()
{
    IGameLogic* logic = g_gameLogic;
    return logic && logic->isServer() ? logic : nullptr;
}

// Holds no state and looks up the server, game logic and AI object again whenever it needs them,
// so a setting changed before they exist gets a neutral answer.
class ServerSettingsHost final : public IServerSettingsHost {
public:
    bool isServerRunning() override
    {
        IGameServerServices* services = getGameServerServices();
        return services && services->isInitialized();
    }

    // Weaker than isServerRunning: true as soon as the services exist, even before they are
    // initialized.
    bool hasGameServer() override { return getGameServerServices() != nullptr; }

    std::string getGameModeName() override
    {
        IGameServer* server = findGameServer();
        return server ? std::string(server->getGameModeName()) : std::string();
    }

    // Without an AI object nothing stands against ranked play; with one, it has to be limited.
    bool aiAllowsRanked() override
    {
        ai::IAI* aiObject = getAIObject();
        return !aiObject || aiObject->isLimited();
    }

    // Answers what the game logic holds after the call, so the caller learns of any adjustment.
    // Without a server game logic the value comes back unchanged.
    int applyMaxUnlockLevel(int value) override
    {
        IGameLogic* logic = serverGameLogic();
        if (!logic)
            return value;
        logic->setMaxUnlockLevel(value);
        return logic->getMaxUnlockLevel();
    }

    int applyMinUnlockLevel(int value) override
    {
        IGameLogic* logic = serverGameLogic();
        if (!logic)
            return value;
        logic->setMinUnlockLevel(value);
        return logic->getMinUnlockLevel();
    }

    // Does nothing outside game status 1, so ServerInfo keeps its old number then as well. The
    // round phase and its end tick are sent again as they are, along with the new number.
    void numPlayersNeededToStartChanged(int value) override
    {
        IGameLogic* logic = serverGameLogic();
        if (!logic || logic->getGameStatus() != 1)
            return;
        sendBeginRoundEventToAll(logic->getRoundPhase(), logic->getPhaseEndTick(), false, value);
        ServerInfo::getInstance().setNumPlayersNeededToStart(static_cast<std::int16_t>(value));
    }

    // Moves the phase end by the difference, so time already played still counts. Raising the
    // limit from 600 to 900 with the end at tick 20000 gives 20000 + 300 * 30 = 29000.
    void timeLimitChanged(int previous, int current) override
    {
        IGameLogic* logic = serverGameLogic();
        // Only in the running phase is the phase end the time limit's end.
        if (!logic || logic->getGameStatus() != 1 || logic->getRoundPhase() != 3)
            return;
        const long long end = static_cast<long long>(logic->getPhaseEndTick()) +
                              static_cast<long long>(current - previous) * kTicksPerSecond;
        // The sum is held in 64 bits so it can be clamped to the int range: an end at 10000 with
        // the limit cut by 900 gives -17000, which becomes 0.
        const int tick = end < 0 ? 0 : (end > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(end));
        logic->setPhaseEndTick(tick);
        sendBeginRoundEventToAll(logic->getRoundPhase(), tick, false, -1);
    }

    void setWelcomeMessage(const std::string& value) override { ServerInfo::getInstance().setWelcomeLine(0, value); }

    // The on/off settings treat any non-zero value as on, while the three radio settings take the
    // number itself.
    void setInformation(Information which, int value) override
    {
        ServerInfo& info = ServerInfo::getInstance();
        const bool on = value != 0;
        switch (which) {
        case Information::AllowFreeCam:
            info.setAllowFreeCam(on);
            break;
        case Information::AllowExternalViews:
            info.setAllowExternalViews(on);
            break;
        case Information::AllowNoseCam:
            info.setAllowNoseCam(on);
            break;
        case Information::HitIndicator:
            info.setHitIndicator(on);
            break;
        case Information::TkPunishByDefault:
            info.setTkPunishByDefault(on);
            break;
        case Information::VotingEnabled:
            info.setVotingEnabled(on);
            break;
        case Information::RadioSpamInterval:
            info.setRadioSpamInterval(value);
            break;
        case Information::RadioMaxSpamFlagCount:
            info.setRadioMaxSpamFlagCount(value);
            break;
        case Information::RadioBlockedDurationTime:
            info.setRadioBlockedDurationTime(value);
            break;
        case Information::FriendlyFireWithMines:
            // Returns before markChanged, unlike the other cases.
            info.setFriendlyFireWithMines(on);
            return;
        }
        info.markChanged();
    }
};

ServerSettingsHost g_host;

// Exists only for its initializer, which runs during static initialization. g_host is defined
// above it in the same file and so is initialized first.
const bool g_hostSet = [] {
    g_serverSettingsHost = &g_host;
    return true;
}();

} // namespace

} // namespace game

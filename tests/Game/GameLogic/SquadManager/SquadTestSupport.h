#pragma once
// What the squad manager tests share: players of a team with rank, deaths,
// invitations and an AI mark; a game server that records every event it
// sends (the notices with their ids and payload words); a script host that
// records its GameEvents; an engine event manager on a test clock whose
// commander selection event reaches the squad manager, as the game logic
// passes it on; and the real squad manager published for the test.

#include "Core/EventManager.h"
#include "Game/Common/IPythonHost.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "../../../Scene/Object/NeutralPlayer.h"
#include "../../../Scene/Object/NeutralPlayerManager.h"
#include "../../GameServer/NeutralGameServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace core {
class ClassManager;
}

namespace squadtest {

class SquadPlayer final : public worldtest::NeutralPlayer {
public:
    SquadPlayer(int playerIndex, int playerTeam) : NeutralPlayer("p" + std::to_string(playerIndex), playerIndex, playerTeam)
    {
    }
    bool hasFlags(world::PlayerFlagMasks m) override
    {
        const std::uint32_t f = ai ? world::PFIsAi : 0u;
        return (f & m.first) == m.first && !(f & m.second);
    }
    bool isInvitedToSquad(int s) override { return (invites >> s) & 1u; }
    void setSquadInvites(std::uint32_t mask) override { invites = mask; }
    ScoreKeys getScoreKeys() override
    {
        ScoreKeys k;
        k.rank = rank;
        k.deaths = deaths;
        return k;
    }
    bool isManDown() const override { return manDown; }
    world::IObject* getDefaultVehicle() override { return soldier; }
    double getCommanderBarTime() const override { return barTime; }
    double getCommanderBarMinutes() const override { return barMinutes; }
    void setOverheadViewFlag(bool on) override { overheadFlag = on; }

    bool ai = false;
    bool manDown = false;
    std::uint32_t invites = 0;
    int rank = 0;
    int deaths = 0;
    double barTime = 0.0;
    double barMinutes = 0.0;
    bool overheadFlag = false;
    world::IObject* soldier = nullptr;
};

// One send of the game server: to a player (-1: every client), the event's
// type id and, for a notice, its id and payload as 32-bit words.
struct Sent {
    int to = -1;
    int typeId = 0;
    int notice = -1;
    std::vector<std::int32_t> words;
    double barValue = 0.0; // the double of a squad bar notice
};

class RecordingServer final : public gametest::NeutralGameServer {
public:
    void sendEventToAll(game::NetworkEvent* event) override { record(-1, event); }
    void sendEventToConnectedPlayer(game::NetworkEvent* event, int playerIndex) override { record(playerIndex, event); }

    // The notices of an id, in order.
    std::vector<Sent> notices(int id) const;
    // The events of a type id, in order.
    std::vector<Sent> events(int typeId) const;

    std::vector<Sent> sent;

private:
    void record(int to, game::NetworkEvent* event);
};

class RecordingScripts final : public game::IPythonHost {
public:
    bool isEnabled() override { return true; }
    void dispatchEvent(int id, const game::ScriptArguments& args) override;
    std::vector<std::string> events;
};

// Publishes the stand-ins and a fresh squad manager; takes them down again.
class SquadWorld : public core::IEventHandler {
public:
    explicit SquadWorld(bool ranked = false);
    ~SquadWorld();
    SquadWorld(const SquadWorld&) = delete;
    SquadWorld& operator=(const SquadWorld&) = delete;

    SquadPlayer& add(int index, int team);
    // Advances the engine clock (the delayed commander offer).
    void advance(float seconds);
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    game::SquadManager& squads() { return *m_squads; }
    std::vector<std::int32_t> noticesTo(int player, int id) const;

    RecordingServer server;
    RecordingScripts scripts;
    worldtest::NeutralPlayerManager players;
    std::vector<std::unique_ptr<SquadPlayer>> owned;
    game::ServerSettings settings;
    // Notices posted on this machine: "id word...".
    std::vector<std::string> localNotices;

private:
    core::ClassManager* m_classes = nullptr;
    core::EventManager* m_events = nullptr;
    core::EventManager* m_savedEvents = nullptr;
    core::IRefCounted* m_gamePointer = nullptr;
    game::SquadManager* m_squads = nullptr;
};

} // namespace squadtest

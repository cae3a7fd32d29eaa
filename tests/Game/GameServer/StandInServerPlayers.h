#pragma once
// Stand-ins for the player class as the game server sees it: a player with
// settable team, standing, position and input queue (and, when asked, its
// own network face, so a client's input stream reaches its queue), a roster
// of them, and a server game logic whose game status a test sets.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "../Common/NeutralNetworkPlayer.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/PlayerInputHistory.h"
#include "Game/GameLogic/ServerPlayer.h"

#include "../GameLogic/NeutralGameLogic.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

class StandInRoster;

class StandInPlayer final : public game::IServerPlayer, public NeutralNetworkPlayer {
public:
    StandInPlayer(std::string playerName, int playerIndex) : name(std::move(playerName)), index(playerIndex) {}
    // Both faces.
    int getIndex() override { return index; }
    bool isRemote() override { return remote; }
    int getTeam() override { return team; }
    bool isAlive() override { return alive; }
    bool isCommander() override { return commander; }
    game::PlayerInputHistory* getInputHistory() override { return &history; }

    // The server's face.
    const std::string& getName() override { return name; }
    bool setName(const std::string& n) override;
    void setRemote(bool r) override { remote = r; }
    bool isAI() override { return ai; }
    void setAI(bool a) override { ai = a; }
    int getProfileId() override { return profileId; }
    void setProfileId(int id) override { profileId = id; }
    void setAuthText(const std::string&) override {}
    bool getVoiceOn() override { return voice; }
    void setVoiceOn(bool on) override { voice = on; }
    void setConnected(bool c) override { connected = c; }
    bool isManDown() override { return manDown; }
    int getSquadId() override { return squad; }
    bool isSquadLeader() override { return leader; }
    bool getPosition(math::Vec3& p) override
    {
        p = position;
        return hasPosition;
    }
    world::IObject* getRootVehicle() override { return nullptr; }
    int getVehicleKind() override { return vehicleKind; }
    bool hasMarkedKit() override { return markedKit; }
    game::RadioSpamState& getRadioSpamState() override { return radio; }
    bool isRadioBlocked() override { return radioBlocked; }
    game::IPlayer* getNetworkPlayer() override { return networked ? this : nullptr; }
    void resetFrameCounter() override { frameCounter = 0; }
    world::IObject* getFreeCamera() override { return freeCamera; }
    void flipFreeCameraView() override { freeCameraView = !freeCameraView; }
    const game::PlayerInput* getAIInput() override { return ai ? &aiInput : nullptr; }
    void applyInput(const game::PlayerInput& input, float) override
    {
        lastInput = input;
        ++applied;
        if (order)
            order->push_back(index);
    }

    // The network face (otherwise neutral: no vehicle, nothing of its own
    // in the control update; a camera only when one is given).
    bool getCameraTransform(math::Mat4& view) override
    {
        if (hasCamera)
            view = camera;
        return hasCamera;
    }
    void setViewDelay(int ms) override { viewDelay = ms; }
    void setPing(int ms) override { ping = ms; }

    std::string name;
    int index;
    bool remote = false, ai = false, voice = false, connected = false;
    int profileId = 0;
    int team = 1;
    bool alive = true, manDown = false;
    int squad = -1;
    bool leader = false, commander = false;
    math::Vec3 position;
    bool hasPosition = true;
    int vehicleKind = -1;
    bool markedKit = false;
    game::RadioSpamState radio;
    bool radioBlocked = false;
    game::PlayerInputHistory history;
    int frameCounter = 5;
    bool freeCameraView = false;
    world::IObject* freeCamera = nullptr;
    game::PlayerInput lastInput;
    // The record an AI player's controller writes.
    game::PlayerInput aiInput;
    int applied = 0;
    // Where the indices of updated players are written, in update order.
    std::vector<int>* order = nullptr;
    // Whether the connection gets this player's network face.
    bool networked = false;
    int viewDelay = 0;
    int ping = 0;
    // Where the player looks from, for the scoping of its connection.
    bool hasCamera = false;
    math::Mat4 camera = math::Mat4::identity();
    StandInRoster* roster = nullptr;
};

class StandInRoster final : public game::IPlayerRoster {
public:
    game::IServerPlayer* createPlayer(const std::string& name, int index) override
    {
        if (players.count(index) || findPlayer(name))
            return nullptr;
        auto player = std::make_unique<StandInPlayer>(name, index);
        player->roster = this;
        player->networked = networked;
        StandInPlayer* raw = player.get();
        players[index] = std::move(player);
        if (onCreate)
            onCreate(name, index);
        return raw;
    }
    void removePlayer(game::IServerPlayer* player) override { players.erase(player->getIndex()); }
    game::IServerPlayer* getPlayer(int index) override
    {
        auto it = players.find(index);
        return it == players.end() ? nullptr : it->second.get();
    }
    game::IServerPlayer* findPlayer(const std::string& name) override
    {
        for (auto& entry : players) {
            if (entry.second->name == name)
                return entry.second.get();
        }
        return nullptr;
    }
    void getPlayers(std::vector<game::IServerPlayer*>& out) override
    {
        out.clear();
        for (auto& entry : players)
            out.push_back(entry.second.get());
    }
    int getPlayerCount() override { return static_cast<int>(players.size()); }
    StandInPlayer* at(int index) { return static_cast<StandInPlayer*>(getPlayer(index)); }

    std::map<int, std::unique_ptr<StandInPlayer>> players;
    // Players made from now on hand their connection a network face.
    bool networked = false;
    // Told of each player made (name, index), e.g. to make its world twin.
    std::function<void(const std::string&, int)> onCreate;
};

inline bool StandInPlayer::setName(const std::string& n)
{
    if (roster && roster->findPlayer(n))
        return false;
    name = n;
    return true;
}

class StatusLogic final : public NeutralGameLogic {
public:
    int getGameStatus() override { return status; }
    int status = 1;
};

} // namespace gametest

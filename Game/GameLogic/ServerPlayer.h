#pragma once
// The players as the game server sees them: what it reads and sets on one
// player (its identity, standing, position, input and network side), and the
// roster through which it creates, finds, lists and removes players. The
// game server's own roster is the player manager's (PlayerManagerRoster.h);
// tests publish another with setPlayerRoster. While no player can be made
// (no player class, or one without the server face) every client is
// admitted without one.

#include <string>
#include <vector>

namespace math {
struct Vec3;
}
namespace world {
class IObject;
}

namespace game {

class IPlayer;
class NetworkableBase;
class PlayerInputHistory;
struct PlayerInput;

// The interface through which a player object of the game's player class
// answers as IServerPlayer (queryInterface).
constexpr int kIdServerPlayer = 121012;

// A player's radio spam state: the messages of the current interval and the
// interval's start (below 0: none yet), and the spam flags with the time of
// the first. The player class decides from it when the radio is blocked.
struct RadioSpamState {
    int messageCount = 0;
    double intervalStart = -1.0;
    int spamFlagCount = 0;
    double spamFlagTime = 0.0;
};

class IServerPlayer {
public:
    virtual int getIndex() = 0;
    virtual const std::string& getName() = 0;
    // False when the name is taken by another player (the name stays).
    virtual bool setName(const std::string& name) = 0;
    virtual bool isRemote() = 0;
    virtual void setRemote(bool remote) = 0;
    virtual bool isAI() = 0;
    virtual void setAI(bool ai) = 0;
    virtual int getProfileId() = 0;
    virtual void setProfileId(int id) = 0;
    virtual void setAuthText(const std::string& text) = 0;
    virtual bool getVoiceOn() = 0;
    virtual void setVoiceOn(bool on) = 0;
    virtual void setConnected(bool connected) = 0;

    virtual int getTeam() = 0;
    virtual bool isAlive() = 0;
    virtual bool isManDown() = 0;
    // -1 outside any squad.
    virtual int getSquadId() = 0;
    virtual bool isSquadLeader() = 0;
    virtual bool isCommander() = 0;
    // The position of the controlled object; false without one.
    virtual bool getPosition(math::Vec3& position) = 0;
    // The root of the object the player sits in, or null.
    virtual world::IObject* getRootVehicle() = 0;
    // The second kind value of the vehicle component of the object the
    // player controls when that is not its soldier; -1 otherwise.
    virtual int getVehicleKind() = 0;
    // The player's soldier carries a kit whose marker text is not empty.
    virtual bool hasMarkedKit() = 0;
    virtual RadioSpamState& getRadioSpamState() = 0;
    // The spam limits block the player's radio now.
    virtual bool isRadioBlocked() = 0;

    // The network layer's side of the player (input, ping, scoping).
    virtual IPlayer* getNetworkPlayer() = 0;
    // The player's network state, which the game server registers under
    // the network id index + 1; null for a player that has none.
    virtual NetworkableBase* getStateNetworkable() { return nullptr; }
    virtual PlayerInputHistory* getInputHistory() = 0;
    virtual void resetFrameCounter() = 0;
    // The player's free camera (null without one); the view flag flips
    // between it and the controlled object.
    virtual world::IObject* getFreeCamera() = 0;
    virtual void flipFreeCameraView() = 0;
    // The step's input, applied with the step length.
    virtual void applyInput(const PlayerInput& input, float stepLength) = 0;
    // The input record an AI player's controller writes; null for a human
    // player.
    virtual const PlayerInput* getAIInput() { return nullptr; }

protected:
    ~IServerPlayer() = default;
};

class IPlayerRoster {
public:
    // A new player of the game's player class at the index; null when the
    // index is taken, the name is in use or no player can be made.
    virtual IServerPlayer* createPlayer(const std::string& name, int index) = 0;
    // Removes and deletes the player.
    virtual void removePlayer(IServerPlayer* player) = 0;
    virtual IServerPlayer* getPlayer(int index) = 0;
    virtual IServerPlayer* findPlayer(const std::string& name) = 0;
    // Every player, in the roster's order.
    virtual void getPlayers(std::vector<IServerPlayer*>& out) = 0;
    virtual int getPlayerCount() = 0;

protected:
    ~IPlayerRoster() = default;
};

void setPlayerRoster(IPlayerRoster* roster);
IPlayerRoster* getPlayerRoster();

} // namespace game

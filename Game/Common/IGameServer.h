#pragma once
// The game server as the settings, lists and information block reach it:
// the named singleton "Game" answers IGameServer (120000) and, when it is a
// server, IGameServerServices (120001). Until the game server registers its
// class, no "Game" singleton exists, the lookups below find nothing and the
// callers act as for a stopped server.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <array>
#include <cstdint>
#include <string>

namespace world {
class IObject;
class IObjectTemplate;
class IPlayer;
} // namespace world

namespace game {

class IStatsRequest;
class NetworkEvent;
struct RadioMessage;

// The automatic demo recorder as the game logic drives it: a round that
// begins is recorded (when sv.autoRecord asks for it), a round that ends
// or restarts finishes its file.
class IRoundRecorder {
public:
    virtual void start() = 0;
    virtual void finish() = 0;

protected:
    ~IRoundRecorder() = default;
};

constexpr int kIdGameServer = 120000;
constexpr int kIdGameServerServices = 120001;

// What createObject makes: the template, where (position) and how turned
// (rotation, degrees), whether only ready clients hear of it, and the team
// its player-control object takes.
struct ObjectCreationRecord {
    world::IObjectTemplate* objectTemplate = nullptr;
    math::Vec3 position;
    math::Vec3 rotation;
    bool readyClientsOnly = false;
    int team = 0;
};

class IGameServer : public core::IRefCounted {
public:
    // The game mode of the loaded level ("" before a level is loaded).
    virtual std::string getGameModeName() = 0;
    // Loads the named map of the map list (unloading the level first when
    // one is loaded); false when the load failed.
    virtual bool loadLevel(const std::string& mapName) = 0;
    // Unloads the level; the game logic's unload result.
    virtual bool unloadLevel() = 0;
    // The tick: steps simulation steps of stepLength seconds; 0 steps with
    // -1.0 only serves the connections (used while a level loads).
    virtual bool update(int steps, float stepLength) = 0;
    // Clears every connection's dirty flag and resets its ghosts.
    virtual void resetConnectionFlags() = 0;
    // The map size the level information asks for (the map list entry's).
    virtual int getMapSize() = 0;
    // The size of the layout the level load chose.
    virtual int getLoadedMapSize() = 0;
    virtual void setLoadedMapSize(int size) = 0;
    // The main operation after stopDemoRecording: true on a client that
    // plays a demo back, whose voice events are ignored; the game server
    // answers false.
    virtual bool isPlayingDemo() = 0;
    // The networked object of a network id; null for 0 or an unknown id.
    virtual world::IObject* findObject(int networkId) = 0;
    // A player's radio message by its name in the game logic's message
    // tables (channel, name, player index, value; forced skips the spam
    // limits). An unknown name or player sends nothing; the answer is true.
    virtual bool sendRadioMessage(int channel, const std::string& name, int playerIndex, int value,
                                  bool forced) = 0;
    // A radio message from nobody to the team (channel, name, team, value),
    // without spam counting; true.
    virtual bool postRadioMessage(int channel, const std::string& name, int team, int value) = 0;
    // A player's radio request (51 to 55); a server without radio sends
    // nothing.
    virtual void radioRequest(int, int) {}

    // --- squads as the console object SquadManager reaches them. The local
    // player's operations do nothing without a local player (a dedicated
    // server has none) or without a squad manager.
    virtual void joinSquad(int squadId) = 0;
    virtual void leaveSquad(int squadId) = 0;
    // One line per member of the team's squad: "id:<index> <name>".
    virtual std::string listSquadMembers(int team, int squadId) = 0;
    // One line per squad of the slots 0 to 7 of the team: "id:<id> <name>"
    // and " is private." or " is public."; "" without a squad manager.
    virtual std::string listSquads(int team) = 0;
    // Renames the local player's squad; a refusal posts event 15 of
    // channel 2 here.
    virtual void changeSquadName(const std::string& name) = 0;
    virtual void makeMeCommander() = 0;
    // The squad manager takes the team's next commander applicant.
    virtual void popNextCommanderApplicant(int team) = 0;

    // --- players in objects, and objects made and removed for the game
    // Seats the player in the object (a vehicle seat, its soldier or its
    // free camera), leaving the object it sits in first; with makeDefault
    // the object becomes the player's default vehicle, with quiet the
    // clients are not told. False when refused.
    virtual bool setPlayerControlObject(world::IPlayer* player, world::IObject* object, bool makeDefault,
                                        bool quiet) = 0;
    // Takes the player out of the object it controls back to its default
    // vehicle; sendEvent tells the clients, notifyScripts the scripts.
    virtual bool exitVehicle(world::IPlayer* player, bool sendEvent, bool notifyScripts) = 0;
    // Makes a world object from the record and tells the clients; null
    // without a template or when the object cannot be made.
    virtual world::IObject* createObject(const ObjectCreationRecord& record) = 0;
    // Makes an object of the template once and removes it again, so the
    // template's network side is known before the first real object.
    virtual void registerObject(world::IObjectTemplate* objectTemplate) = 0;
    // Removes the object from the world; false for none.
    virtual bool destroyObject(world::IObject* object) = 0;

protected:
    ~IGameServer() = default;
};

class IGameServerServices : public core::IRefCounted {
public:
    // Set at the end of the game server's init: from then on the settings
    // that must not change during a game refuse changes.
    virtual bool isInitialized() = 0;
    // Sends the event to every connected client (the server keeps no
    // reference of its own beyond the call).
    virtual void sendEventToAll(NetworkEvent* event) = 0;

    // What the game events ask of the game server.
    // Sends the event to the player's connection when it is ready (the
    // server keeps no reference of its own beyond the call).
    virtual void sendEventToReadyPlayer(int playerIndex, NetworkEvent* event) = 0;
    // The connection type of the player's connection (6 is ignored, higher
    // types are clamped to the server's maximum).
    virtual bool setConnectionType(int playerIndex, int type) = 0;
    virtual int applyBandwidthChoke() = 0;
    // False when the player does not exist or already has the name.
    virtual bool changePlayerName(int playerIndex, const std::string& name) = 0;
    virtual void renewPlayerKit(int kitIndex, int playerIndex) = 0;
    // The player's client now knows the object: its state is sent.
    virtual void forceObjectUpdate(int playerIndex, int networkId) = 0;
    // Keeps the record for later posting (the server applies its own limits).
    virtual void queueRadioMessage(const RadioMessage& message) = 0;
    // A weapon's lock on the object or its withdrawal: the 16-byte record
    // reaches the occupants of the controllable object it belongs to.
    virtual void targetWarning(world::IObject* /*object*/, const std::array<std::uint8_t, 16>& /*record*/) {}

    // The sends and services the game events use. The event stays the
    // caller's: each send takes its own references.
    virtual void sendEventToAllConnections(NetworkEvent* event) = 0;
    // Every ready client (connection state 3 or above).
    virtual void sendEventToReadyClients(NetworkEvent* event) = 0;
    virtual void sendEventToConnectedPlayer(NetworkEvent* event, int playerIndex) = 0;
    virtual void sendEventToPlayerAnyState(NetworkEvent* event, int playerIndex) = 0;
    // Stores a player's voice-on value and tells every connected client.
    virtual void setPlayerValue(int playerIndex, bool voiceOn) = 0;
    // Switches the player's free camera from the object it controls.
    virtual void toggleFreeCamera(world::IPlayer* player) = 0;
    // Compares a client's three content digests with the server's.
    virtual void checkClientContent(int playerIndex, const std::uint8_t* first, const std::uint8_t* second,
                                    const std::uint8_t* third) = 0;
    // Queues and starts an unlock query of the online services for a
    // player and a profile id.
    virtual void queueUnlockQuery(int playerIndex, std::uint32_t profileId) = 0;

    // --- players and kicks (the administration and the ban list)
    // The player's connected mark (cleared while it loads a new level).
    virtual bool isPlayerConnected(int playerIndex) = 0;
    // The state of the player's connection (4: playing); 0 without one.
    virtual int getConnectionState(int playerIndex) = 0;
    // The address text of the player's connection without the port (the
    // text up to the first ':'); false when the player has none.
    virtual bool getPlayerAddress(int playerIndex, std::string& out) = 0;
    // Tells the ban list of the kick (BanList::notifyKick), then queues
    // {reason, text} as the player's pending kick when it has a connection.
    virtual void kickPlayer(int playerIndex, int reason, const std::string& text) = 0;
    // Kicks the player named, or numbered by the decimal text
    // (findPlayerByNameOrIndex: an empty text names nobody), with reason 21
    // and an empty text: "" then, else "Player not found.".
    virtual std::string kickPlayerByNameOrIndex(const std::string& text) = 0;
    // One line per player: "Id:%3d - <name>", how it plays, a line feed.
    virtual std::string listPlayers() = 0;

    // --- players the server makes for the AI
    // A player under the name at a free index (an AI player counts down
    // from 254, marked AI and remote); its index, or -1 when none is made.
    virtual int createPlayer(const std::string& name, bool isAI) = 0;
    // A player that drives an object on its own (index 256 + the number of
    // such players), marked AI and remote; its index, or -1.
    virtual int createAutoControllerPlayer() = 0;
    // Takes the player out of the game (its death, seat, squad and command
    // go) and deletes it; null does nothing.
    virtual void destroyPlayer(world::IPlayer* player) = 0;

    // --- the online services' statistics requests
    // Takes the request over until it has completed; false (the caller
    // keeps it) while 256 are pending or for one already queued.
    virtual bool queueStatsRequest(IStatsRequest* request) = 0;
    // Marks a pending request completed (deleted at the next round of the
    // queue); the persistence object is forgotten when it is that one.
    // False when the request is not pending.
    virtual bool completeStatsRequest(IStatsRequest* request) = 0;
    // The statistics download the game logic reads the players' records
    // from (queued as a request; null when none).
    virtual void setPersistenceManager(IStatsRequest* request) = 0;
    virtual IStatsRequest* getPersistenceManager() = 0;

    // The automatic demo recorder; null before init and without a demo
    // controller.
    virtual IRoundRecorder* getAutoRecorder() = 0;

    // --- what the game-mode and administration scripts ask
    // The current map's name ("" before the first level).
    virtual std::string getMapName() = 0;
    // A text record (text, channel, type, receiving player, flag) posted on
    // the network channel.
    virtual bool sendTextMessage(const std::string& text, int channel, int type, int receiver, int flag) = 0;
    // A medal (player, medal, value, extra) and a rank change (player, rank,
    // score) to every ready client.
    virtual void sendMedalEvent(int playerIndex, int medal, int value, int extra) = 0;
    virtual void sendRankEvent(int playerIndex, int rank, int score) = 0;
    // A data block of the kind to every connection.
    virtual void sendDataBlockToAll(int kind, const std::uint8_t* bytes, std::uint32_t length) = 0;
    // The next connection check of the player refuses it (and forgets the
    // mark).
    virtual void setAbortedConnection(int playerIndex) = 0;
    // On a ranked server whose sv.maxRank is 1 or more a player of rank 13
    // or higher is dropped with reason 37; otherwise nothing.
    virtual void handleRankChallenge(int playerIndex, int rank) = 0;

protected:
    ~IGameServerServices() = default;
};

// The kick reason of an administrator's kick or ban, and a vote kick.
constexpr int kKickReasonAdmin = 21;
// The kick reason of a refused rank challenge.
constexpr int kKickReasonRankChallenge = 37;
// The data block kind of the end-of-round data, and of remote console
// feedback.
constexpr int kDataBlockEndOfRound = 8;
constexpr int kDataBlockRemoteConsoleFeedback = 7;
// A remote administrator's line from a client (data block 6), and an "rcon"
// line of the server console (engine event 6/18): both reach the script
// event RemoteCommand with the sender's index (-1: the server console).
constexpr int kDataBlockRemoteCommand = 6;
constexpr int kNetworkEventRemoteConsoleCommand = 18;
constexpr int kScriptEventRemoteCommand = 43;
// Every chat text the server handles: (sender index, text, channel's script
// name, flag value).
constexpr int kScriptEventChatMessage = 44;

// The record of the engine event remote console feedback (channel 6, id
// 19): a text for the player's connection, or for the server console when
// the player index is -1.
constexpr int kNetworkEventRemoteConsoleFeedback = 19;
struct RemoteConsoleFeedback {
    int playerIndex = -1;
    std::string text;
};

// Makes the round event (round phase, phase end tick, apply-now flag,
// players needed or -1) that tells clients of a changed round; set by the
// owner of the game events. While none is set no round event is sent.
using BeginRoundEventMaker = NetworkEvent* (*)(int roundPhase, int phaseEndTick, bool applyNow, int playersNeeded);
extern BeginRoundEventMaker g_makeBeginRoundEvent;
// Sends such an event to every client of the running server; nothing
// without a server or a maker.
void sendBeginRoundEventToAll(int roundPhase, int phaseEndTick, bool applyNow, int playersNeeded);
// Makes the kick or ban notice (player index, ban flag, value) that tells
// clients a player was kicked or banned; set by the owner of the game
// events. While none is set no notice is sent.
using KickBanEventMaker = NetworkEvent* (*)(int playerIndex, bool ban, int value);
extern KickBanEventMaker g_makeKickBanEvent;

// The "Game" singleton's interfaces, or null when no game runs.
IGameServer* findGameServer();
IGameServerServices* getGameServerServices();

} // namespace game

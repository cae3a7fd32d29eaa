/*
 * Implements both game server interfaces in a single class with fixed answers, so code under test
 * can run against a server whose only state is a reference count. Callers come in through a direct
 * interface pointer or through queryInterface, which hands out the base that matches the id asked
 * for. Apart from the reference counting and that lookup, the methods ignore their arguments, so
 * they can be called in any order and none changes the answer of another. The object belongs to
 * whoever created it, because a count that reaches zero deletes nothing.
 */
#pragma once
// The base of the tests' stand-in game servers: one object answering both
// game server interfaces with neutral values (a game mode of "gpm_cq", maps
// of size 16, an initialized server whose players are connected, sends that
// go nowhere and changes that are refused), found through queryInterface
// as the real one is. A stand-in derives from it and overrides only what
// its tests watch, so a new server operation needs one neutral answer here.

#include "Game/Common/IGameServer.h"

#include <cstdint>
#include <string>

namespace gametest {

// The methods are marked override, so a signature changed in either interface fails to compile
// here instead of leaving an unrelated function behind.
class NeutralGameServer : public game::IGameServer, public game::IGameServerServices {
public:
    virtual ~NeutralGameServer() = default;

    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    // Only counts down. From the initial 1, one addRef and two releases return 2, 1 and 0, and the
    // object still exists afterwards, so a test may keep it on the stack or as a member.
    int release() override { return --refs; }
    // The caller must cast the result back to exactly the interface whose id it passed, since a
    // void pointer carries no type. No reference is added for the caller.
    void* queryInterface(int id) override
    {
        // The cast to a named base has to come before the conversion to void*: the two bases are
        // separate parts of the object, and a plain this could be read as the wrong one. The
        // general reference-counted id is answered with the IGameServer side.
        if (id == game::kIdGameServer || id == core::kIdRefCounted)
            return static_cast<game::IGameServer*>(this);
        if (id == game::kIdGameServerServices)
            return static_cast<game::IGameServerServices*>(this);
        return nullptr;
    }

    std::string getGameModeName() override { return "gpm_cq"; }
    bool loadLevel(const std::string&) override { return false; }
    bool unloadLevel() override { return false; }
    bool update(int, float) override { return true; }
    void resetConnectionFlags() override {}
    int getMapSize() override { return 16; }
    int getLoadedMapSize() override { return 16; }
    // The size is dropped and getLoadedMapSize still answers 16, so a test that needs a set size
    // to stick has to override both.
    void setLoadedMapSize(int) override {}
    bool isPlayingDemo() override { return false; }
    world::IObject* findObject(int) override { return nullptr; }
    bool setPlayerControlObject(world::IPlayer*, world::IObject*, bool, bool) override { return false; }
    bool exitVehicle(world::IPlayer*, bool, bool) override { return false; }
    world::IObject* createObject(const game::ObjectCreationRecord&) override { return nullptr; }
    void registerObject(world::IObjectTemplate*) override {}
    bool destroyObject(world::IObject*) override { return false; }
    bool sendRadioMessage(int, const std::string&, int, int, bool) override { return true; }
    bool postRadioMessage(int, const std::string&, int, int) override { return true; }
    void joinSquad(int) override {}
    void leaveSquad(int) override {}
    std::string listSquadMembers(int, int) override { return std::string(); }
    std::string listSquads(int) override { return std::string(); }
    void changeSquadName(const std::string&) override {}
    void makeMeCommander() override {}
    void popNextCommanderApplicant(int) override {}

    bool isInitialized() override { return true; }
    // The event is neither kept, released nor deleted, here and in the other send methods, so its
    // ownership stays as the caller left it.
    void sendEventToAll(game::NetworkEvent*) override {}
    void sendEventToReadyPlayer(int, game::NetworkEvent*) override {}
    bool setConnectionType(int, int) override { return false; }
    int applyBandwidthChoke() override { return 0; }
    bool changePlayerName(int, const std::string&) override { return false; }
    void renewPlayerKit(int, int) override {}
    void forceObjectUpdate(int, int) override {}
    void queueRadioMessage(const game::RadioMessage&) override {}
    void sendEventToAllConnections(game::NetworkEvent*) override {}
    void sendEventToReadyClients(game::NetworkEvent*) override {}
    void sendEventToConnectedPlayer(game::NetworkEvent*, int) override {}
    void sendEventToPlayerAnyState(game::NetworkEvent*, int) override {}
    void setPlayerValue(int, bool) override {}
    void toggleFreeCamera(world::IPlayer*) override {}
    void checkClientContent(int, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*) override {}
    void queueUnlockQuery(int, std::uint32_t) override {}
    bool isPlayerConnected(int) override { return true; }
    int getConnectionState(int) override { return 4; }
    // Returns false without touching the output string, which keeps whatever the caller had in it.
    bool getPlayerAddress(int, std::string&) override { return false; }
    void kickPlayer(int, int, const std::string&) override {}
    std::string kickPlayerByNameOrIndex(const std::string&) override { return "Player not found."; }
    std::string listPlayers() override { return std::string(); }
    int createPlayer(const std::string&, bool) override { return -1; }
    int createAutoControllerPlayer() override { return -1; }
    void destroyPlayer(world::IPlayer*) override {}
    bool queueStatsRequest(game::IStatsRequest*) override { return false; }
    bool completeStatsRequest(game::IStatsRequest*) override { return false; }
    // The request is not stored, so getPersistenceManager answers null even straight after a set.
    void setPersistenceManager(game::IStatsRequest*) override {}
    game::IStatsRequest* getPersistenceManager() override { return nullptr; }
    game::IRoundRecorder* getAutoRecorder() override { return nullptr; }
    std::string getMapName() override { return std::string(); }
    bool sendTextMessage(const std::string&, int, int, int, int) override { return true; }
    void sendMedalEvent(int, int, int, int) override {}
    void sendRankEvent(int, int, int) override {}
    void sendDataBlockToAll(int, const std::uint8_t*, std::uint32_t) override {}
    void setAbortedConnection(int) override {}
    void handleRankChallenge(int, int) override {}

    // Starts at 1 for the creator's own reference, so matched addRef and release calls bring it
    // back to 1.
    int refs = 1;
};

} // namespace gametest

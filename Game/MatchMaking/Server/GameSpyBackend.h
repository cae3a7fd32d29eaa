#pragma once
// The listing back end: drives the query-and-reporting reporter with the
// game's own keys (ids 52 to 81) and answers its callbacks from the
// listing's server snapshot.

#include "External/GameSpy/qr2/Qr2Reporter.h"
#include "Game/MatchMaking/Server/IMatchMakingBackend.h"

#include <string>

namespace game::matchmaking {

class IServerInfo;
class MatchMakingServer;

class GameSpyBackend final : public IMatchMakingBackend {
public:
    // Checks that the listing can be used and, when startReporting is set,
    // starts a reporter (public when the owner is). Not initialised when
    // either fails.
    GameSpyBackend(MatchMakingServer& owner, bool startReporting);
    ~GameSpyBackend() override;
    GameSpyBackend(const GameSpyBackend&) = delete;
    GameSpyBackend& operator=(const GameSpyBackend&) = delete;

    bool isInitialized() override { return m_initialized; }
    std::string getName() override { return "gs_qr2"; }
    void shutdown() override;
    void think() override;

    // Registers the 30 custom keys once per process.
    static void registerCustomKeys();

    // The reporter's callbacks (user data: the back end).
    static void onServerKey(int keyId, qr2::Buffer& buffer, void* self);
    static void onPlayerTeamKey(int keyId, int row, qr2::Buffer& buffer, void* self);
    static void onKeyList(qr2::KeyType type, qr2::KeyBuffer& keys, void* self);
    static int onCount(qr2::KeyType type, void* self);
    static void onAddError(int code, const char* message, void* self);

    qr2::Reporter* getReporter() { return m_reporter; }
    // Where the snapshot comes from (the program's one unless a test says).
    void setServerInfo(IServerInfo* info) { m_info = info; }

private:
    IServerInfo& info();

    bool m_initialized = false;
    MatchMakingServer& m_owner;
    qr2::Reporter* m_reporter = nullptr;
    int m_basePort = 29900;
    std::string m_bindAddress;
    bool m_natNegotiation = false;
    IServerInfo* m_info = nullptr;
};

} // namespace game::matchmaking

#pragma once
// The query-and-reporting reporter: one UDP socket through which the game
// server announces itself to the listing master (heartbeats, keep-alives,
// the answer to the master's challenge) and answers server-browser queries
// with key/value data that the game supplies through callbacks.
//
// Everything runs on the thread that calls think; only init may block (a
// bounded name lookup). Every datagram on the port is treated as hostile:
// short or foreign ones are dropped silently, the master's packet types
// count only from the master's address and port, and the answer bytes are
// budgeted per sender address and in all. A full answer (and a split one)
// goes only to a sender that sent back its query challenge; a query without
// one gets a short answer of server keys that fits kUnprovenAnswerLength,
// since some browsers never ask for a challenge.

#include "External/GameSpy/qr2/Qr2Buffer.h"
#include "External/GameSpy/qr2/Qr2Keys.h"
#include "External/GameSpy/qr2/Qr2QueryChallenge.h"
#include "External/GameSpy/qr2/Qr2SendBudget.h"
#include "Platform/Socket.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qr2 {

using ServerKeyCallback = void (*)(int keyId, Buffer& buffer, void* userData);
using PlayerTeamKeyCallback = void (*)(int keyId, int index, Buffer& buffer, void* userData);
using KeyListCallback = void (*)(KeyType type, KeyBuffer& keys, void* userData);
using CountCallback = int (*)(KeyType type, void* userData);
using AddErrorCallback = void (*)(int code, const char* message, void* userData);
using NatNegotiateCallback = void (*)(std::int32_t cookie, void* userData);
using ClientMessageCallback = void (*)(const std::uint8_t* data, int length, void* userData);
using PublicAddressCallback = void (*)(std::uint32_t ip, std::uint16_t port, void* userData);
// Where the reporter's datagrams go (tests and the fuzzer catch them).
using SendFunction = void (*)(void* context, const platform::SocketAddress& to, const std::uint8_t* data,
                              std::size_t length);

struct Callbacks {
    ServerKeyCallback serverKey = nullptr;
    PlayerTeamKeyCallback playerKey = nullptr;
    PlayerTeamKeyCallback teamKey = nullptr;
    KeyListCallback keyList = nullptr;
    CountCallback count = nullptr;
    AddErrorCallback addError = nullptr;
};

enum InitResult {
    kInitOk = 0,
    kInitSocketError = 1,
    kInitBindError = 2,
    kInitMasterLookupError = 3,
};

// The master's port when its host setting names none.
constexpr std::uint16_t kMasterPort = 27900;
constexpr std::uint32_t kQueryChallengeLifetimeMs = 4000;
// The longest answer to a query that carries no query challenge: room for
// the leading server keys (name, game, version, level, mode, variant and
// the player counts) that browsers without challenges list.
constexpr std::uint32_t kUnprovenAnswerLength = 240;
constexpr int kClientMessageRing = 10;
// The largest datagram read from the port; longer ones are dropped whole.
constexpr std::size_t kMaxReceivedDatagram = 255;
// Datagrams read by one think at most; the rest wait for the next.
constexpr int kMaxDatagramsPerThink = 256;
constexpr std::uint32_t kInitialHeartbeatIntervalMs = 10000;
constexpr std::uint32_t kHeartbeatIntervalMs = 60000;
constexpr std::uint32_t kKeepAliveIntervalMs = 20000;
// Backend option: every query must carry a query challenge.
constexpr std::uint8_t kOptionQueryChallenge = 0x80;

struct InitParameters {
    // Dotted address or host name to bind; empty or 127.0.0.1: all.
    std::string localAddress;
    int basePort = 0;
    std::string gameName;
    std::string gameKey;
    bool isPublic = false;
    bool natNegotiationAllowed = false;
    // "host" or "host:port" of the listing master; needed by a public reporter.
    std::string masterHost;
    // How long the master's name may take to resolve.
    int masterLookupTimeoutMs = 5000;
    Callbacks callbacks;
    void* userData = nullptr;
    // All answers together (the master's aside), bytes per second.
    std::uint32_t answerBytesPerSecond = SendBudget::kDefaultTotalBytesPerSecond;
};

struct Reporter {
    int socket = platform::kNoSocket;
    std::string gameName; // at most 63 characters
    std::string gameKey;  // at most 63 characters; never logged
    std::uint8_t instanceKey[4] = {};
    Callbacks callbacks;
    NatNegotiateCallback natNegotiate = nullptr;
    ClientMessageCallback clientMessage = nullptr;
    PublicAddressCallback publicAddress = nullptr;
    bool hasHeartbeat = false;
    std::uint32_t lastHeartbeat = 0;
    bool hasKeepAlive = false;
    std::uint32_t lastKeepAlive = 0;
    bool stateChangeRequested = false;
    // 1 after init, counting unanswered initial heartbeats while positive;
    // 0 once the master answered; -1 after the master refused the server.
    int listedState = 0;
    bool isPublic = false;
    int queryPort = 0;
    bool ownsSocket = false;
    bool natNegotiationAllowed = false;
    platform::SocketAddress master;
    std::int32_t clientMessageKeys[kClientMessageRing];
    int clientMessagePosition = 0;
    std::uint32_t publicIp = 0; // network order
    std::uint16_t publicPort = 0;
    void* userData = nullptr;
    std::uint8_t backendOptions = 0;
    QueryChallengeSecret challengeSecret;
    SendBudget budget;
    SendFunction send = nullptr;
    void* sendContext = nullptr;
    bool allocated = false;
};

// Opens the socket (base port, then up to 99 ports after it; 0 lets the
// system choose) and starts a reporter. With out null the built-in reporter
// is used; otherwise *out receives a new one (null on failure).
int init(Reporter** out, const InitParameters& parameters);
// Per-frame work: the heartbeat timer of a public reporter, the waiting
// datagrams. Null means the built-in one.
void think(Reporter* reporter);
// A public reporter sends its leaving heartbeat; the socket is closed and a
// reporter made by init freed.
void shutdown(Reporter* reporter);
// Asks for a heartbeat telling the master that the server's state changed.
void sendStateChanged(Reporter* reporter);

void setNatNegotiateCallback(Reporter* reporter, NatNegotiateCallback callback);
void setClientMessageCallback(Reporter* reporter, ClientMessageCallback callback);
void setPublicAddressCallback(Reporter* reporter, PublicAddressCallback callback);
// Routes the reporter's datagrams through the function instead of its socket.
void setSendFunction(Reporter* reporter, SendFunction send, void* context);
// All answers together (the master's aside), bytes per second.
void setAnswerBudget(Reporter* reporter, std::uint32_t bytesPerSecond);

// Handles one received datagram as think does.
void dispatchDatagram(Reporter* reporter, const std::uint8_t* data, std::size_t length,
                      const platform::SocketAddress& from);

// Heartbeat state values.
enum HeartbeatState { kStateNormal = 0, kStateChanged = 1, kStateExiting = 2, kStateInitial = 3 };
void sendHeartbeat(Reporter& reporter, HeartbeatState state);

// The built-in reporter.
Reporter& builtInReporter();

} // namespace qr2

#pragma once
// The game server's link to the voice server, over UDP: which player is in
// which team and squad, who commands and who leads a squad (single changes,
// a reset after each level load and the whole table every 5 seconds), and
// the answer to the voice server's challenge. The voice server is remote
// (sv.voipServerRemote) or embedded in this process; either way the link is
// the same datagrams to its port.

#include "IO/Network/UdpSocket.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace world {
class IPlayer;
}

namespace game {

class EmbeddedVoiceServer;

// What the link takes from the server settings.
struct VoipLinkSettings {
    bool enabled = true;
    bool remote = false;
    int quality = 3;
    std::string remoteAddress;  // dotted address of a remote voice server
    int serverPort = 55125;     // the voice server's port
    int clientPort = 55123;     // the clients' voice port
    int localPort = 55124;      // this end's port
    std::string sharedPassword; // a remote voice server's password
    // The game server's own address text ("" when it has none): where the
    // embedded voice server listens.
    std::string gameAddress;
    // Where the embedded voice server binds (sv.interfaceIP; "" all local
    // addresses).
    std::string bindAddress;
};

class VoipServerConnection {
public:
    static constexpr int kTypeSetPlayer = 100;
    static constexpr int kTypeRemovePlayer = 101;
    static constexpr int kTypeResetRouting = 102;
    static constexpr int kTypeRoutingTable = 103;
    static constexpr int kTypeChallenge = 104;
    static constexpr std::size_t kVersionSize = 24;
    static constexpr std::size_t kSessionSize = 20;
    static constexpr std::size_t kChallengeSize = 10;
    static constexpr int kRoutingEntries = 65;
    static constexpr float kRoutingPeriod = 5.0f;
    // The address value that marks the embedded voice server.
    static constexpr std::uint32_t kEmbeddedAddress = 1;

    static VoipServerConnection& instance();
    // Null until instance() made it.
    static VoipServerConnection* getIfExists();
    static void destroyInstance();

    VoipServerConnection();
    ~VoipServerConnection();
    VoipServerConnection(const VoipServerConnection&) = delete;
    VoipServerConnection& operator=(const VoipServerConnection&) = delete;

    // Takes the settings and opens the link; a disabled link opens nothing.
    // Always true: a port that cannot be opened leaves the link silent.
    bool connect(const VoipLinkSettings& settings);
    // Per frame: the routing table when its period ran out, then the voice
    // server's challenges.
    void update(float elapsedSeconds);
    void sendResetRouting();
    // The player's routing after its squad, commander or leader flag
    // changed: type 100, or type 101 for a player outside every squad.
    void sendPlayerRouting(world::IPlayer& player);

    // One datagram from the link's socket: a challenge from the voice
    // server's address and port sets the session text (true); anything else
    // is ignored.
    bool handleDatagram(const std::uint8_t* bytes, std::size_t length, const net::SocketAddress& sender);
    // Where the voice server is.
    const net::SocketAddress& getPeer() const { return m_peer; }

    bool isEnabled() const { return m_settings.enabled; }
    bool isRemote() const { return m_settings.remote; }
    bool isOpen() const { return m_socket != nullptr; }
    // The voice server's address value (network order folded as the
    // socket layer does), kEmbeddedAddress for the embedded one.
    std::uint32_t getServerAddress() const { return m_serverAddress; }
    const VoipLinkSettings& getSettings() const { return m_settings; }
    const std::string& getSessionText() const { return m_session; }
    const std::string& getVersionText() const { return m_version; }
    // The port this end is bound to (0 while closed).
    int getBoundPort() const;

    // The routing table entry of one player (0 for a player who is routed
    // nowhere), and the table's whole bytes.
    static std::uint32_t routingFlags(world::IPlayer& player);
    std::array<std::uint8_t, kRoutingEntries * 4> buildRoutingTable() const;

    // The voice server running in this process; null when remote, disabled
    // or refused.
    const EmbeddedVoiceServer* getEmbeddedServer() const { return m_embedded.get(); }

    // For tests: the password the embedded voice server was started with is
    // kept only here.
    const std::string& getPasswordForTest() const { return m_password; }

private:
    void sendDatagram(const std::uint8_t* payload, std::size_t length, int type);
    void receiveChallenges();
    void stopEmbedded();

    VoipLinkSettings m_settings;
    std::unique_ptr<net::UdpSocket> m_socket;
    net::SocketAddress m_peer{};
    std::uint32_t m_serverAddress = 0;
    float m_routingCountdown = 0.0f;
    std::string m_version;
    std::string m_session;
    std::string m_password;
    std::vector<std::uint8_t> m_buffer;
    std::unique_ptr<EmbeddedVoiceServer> m_embedded;
};

// The session text that answers a challenge: the first 20 characters of the
// digest of the challenge bytes followed by the password.
std::string voipChallengeAnswer(const std::uint8_t* challenge, std::size_t length, const std::string& password);
// A password for the embedded voice server from the system's random source:
// "v" and 8 to 17 lower-case letters.
std::string makeEmbeddedVoicePassword();
// A voice number no current player has: a draw of the 15-bit generator,
// stepped on by 1 + draw % 500 (in 16 bits) while it is taken.
std::uint16_t pickUniqueVoiceNumber(const std::function<int()>& draw, const std::vector<std::uint16_t>& taken);

} // namespace game

#pragma once
// The anti-cheat adapter: the program's answers to the anti-cheat server
// library. It answers the library's queries (player limit, players, named
// values), carries out its commands (switching anti-cheat, running console
// lines, dropping players), prints its console text, sends its datagrams and
// hands the stub the anti-cheat datagrams the game port received. What it
// needs of the running server comes through PunkBusterHost, so the server's
// absence is just another answer.

#include "Game/Main/PunkBusterLibrary.h"

#include <cstdint>
#include <string>

namespace game {

class PunkBusterStub;

// The server as the adapter sees it.
class PunkBusterHost {
public:
    struct PlayerView {
        std::string name;
        std::string address; // the connection's "a.b.c.d:port", "localhost" for the local player
        int team = 0;
    };

    virtual ~PunkBusterHost() = default;
    virtual bool hasGameServer() = 0;
    // The player limit in force (0 without server settings).
    virtual int getEffectiveMaxPlayers() = 0;
    // A player the library may ask about: the local player or one whose
    // connection is ready. False otherwise.
    virtual bool getQueryablePlayer(int playerIndex, PlayerView& out) = 0;
    // The address text of the player's connection; empty without one.
    virtual std::string getPlayerAddress(int playerIndex) = 0;
    virtual std::string getMapName() = 0;
    // The game port's own address text.
    virtual std::string getServerAddressText() = 0;
    virtual std::string getServerName() = 0;
    virtual std::string getLocalPlayerName() = 0; // empty without a local player
    virtual bool usesAntiCheat() = 0;
    virtual void setPunkBuster(bool on) = 0;
    virtual bool isLibraryLoaded() = 0;
    virtual void kickPlayer(int playerIndex, int reason, const std::string& text) = 0;
    virtual void sendDatagram(const std::string& address, int port, const std::uint8_t* bytes,
                              std::uint32_t length) = 0;
    // Runs one console line (ended by a line break) with the access of a
    // line typed at the server console, process stops refused.
    virtual void runConsoleLine(const std::string& line) = 0;
    virtual void writeConsoleOutput(const std::string& text) = 0;
    virtual std::string getSetting(const char* name, const std::string& defaultValue) = 0;
    virtual std::string getWorkingFolder() = 0;
    // "a.b.c.d:port" of a "host:port" text; empty when it does not resolve.
    virtual std::string resolveHost(const std::string& text) = 0;
};

class PunkBusterAdapter {
public:
    static constexpr int kDropReason = 34;
    static constexpr int kAnswerLength = PBSV_QUERY_BUFFER_SIZE - 2;
    static constexpr std::size_t kMaxConsoleText = 2047;
    // Ethernet payload less the IP and UDP headers.
    static constexpr std::uint32_t kMaxDatagram = 1472;
    static constexpr const char* kQueryFailed = "PB Error: Query Failed";
    static constexpr const char* kConsolePrefix = "PunkBuster Server: ";

    PunkBusterAdapter(PunkBusterHost& host, PunkBusterStub& stub);
    // Stops being the target of the registered callbacks.
    ~PunkBusterAdapter();
    PunkBusterAdapter(const PunkBusterAdapter&) = delete;
    PunkBusterAdapter& operator=(const PunkBusterAdapter&) = delete;

    // Registers the callbacks with the stub; from then on they reach this
    // adapter.
    void install();
    // The callbacks that reach the installed adapter.
    static PbsvCallbacks callbacks();

    // The error text, or null; buffer holds PBSV_QUERY_BUFFER_SIZE bytes.
    const char* query(int id, char* buffer, PbsvPlayerRecord* player);
    int command(const char* name, const char* argument);
    void consolePrint(const char* text);
    void sendToPlayer(int playerIndex, const std::uint8_t* payload, int length);
    void sendDatagram(const char* address, int port, const std::uint8_t* payload, int length);
    // For every out-of-band datagram of the game port while anti-cheat runs.
    void filterPacket(const std::uint8_t* bytes, std::uint32_t length, const std::string& sender);

    // The player index and reason of a "DropClient" argument: false unless
    // it begins with a decimal index of at most 4 digits.
    static bool parseDropClient(const char* argument, int& playerIndex, std::string& reason);
    // Whether a datagram is the library's: over 7 bytes, FF FF FF FF, and
    // an eighth byte other than '1', 'C' and 'J'.
    static bool isAntiCheatPacket(const std::uint8_t* bytes, std::uint32_t length);

private:
    const char* queryPlayer(char* buffer, PbsvPlayerRecord* player);
    std::string queryValue(const std::string& name);
    void runLibraryLine(const char* text);

    PunkBusterHost& m_host;
    PunkBusterStub& m_stub;
    std::string m_workingFolder;
    bool m_haveWorkingFolder = false;
};

} // namespace game

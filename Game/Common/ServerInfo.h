#pragma once
// The server information: what a client must know about the server it plays
// on (name, welcome lines, camera and hit-indicator permissions, team-kill
// default, radio spam limits, voting, players needed to start, mines and
// friendly fire, the content check and the voice server), sent to clients as
// a bit-packed block, with the changed flag that tells the game server to
// send it again.

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class IGameSettings;

class ServerInfo {
public:
    // The block never grows beyond this many bytes.
    static constexpr std::uint32_t kBlockCapacity = 859;
    static constexpr std::size_t kWelcomeLineLength = 256;
    static constexpr int kMaxWelcomeLines = 3;

    ServerInfo();

    // The program's one object (built on first use).
    static ServerInfo& getInstance();

    // Builds the block from the server settings (and the game logic's voice
    // values, when a game logic exists) and returns its bytes, which stay
    // owned by this object until the next build.
    const std::uint8_t* getBlock(bool connecting, std::uint32_t& length);
    // Reads a block into this object and hands the voice values to the game
    // logic. False, with nothing changed, when the block is cut short or a
    // count or length does not fit the bytes left.
    bool readBlock(const std::uint8_t* data, std::uint32_t length);

    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    void markChanged() { m_changed = true; }

    // Ignored unless index is 0, 1 or 2: keeps index + 1 lines and sets line
    // index to the first 256 characters of text. Marks the block changed.
    void setWelcomeLine(int index, const std::string& text);
    // The line, or empty text when there is none.
    std::string getWelcomeLine(int index) const;
    int getWelcomeLineCount() const { return static_cast<int>(m_welcomeLines.size()); }
    // Stores the first 32 characters and marks the block changed.
    void setServerName(const std::string& name);
    const std::string& getServerName() const { return m_serverName; }
    bool isConnecting() const { return m_connecting; }
    void setNumPlayersNeededToStart(std::int16_t count);
    std::int16_t getNumPlayersNeededToStart() const { return m_numPlayersNeededToStart; }
    // Whether the server could read its content digests.
    void setContentCheck(bool on) { m_contentCheck = on; }
    bool getContentCheck() const { return m_contentCheck; }

    // The fields copied from the server settings (their setters store here).
    void setAllowFreeCam(bool v) { m_allowFreeCam = v; }
    void setAllowExternalViews(bool v) { m_allowExternalViews = v; }
    void setAllowNoseCam(bool v) { m_allowNoseCam = v; }
    void setHitIndicator(bool v) { m_hitIndicator = v; }
    void setTkPunishByDefault(bool v) { m_tkPunishByDefault = v; }
    void setVotingEnabled(bool v) { m_votingEnabled = v; }
    void setRadioSpamInterval(std::int32_t v) { m_radioSpamInterval = v; }
    void setRadioMaxSpamFlagCount(std::int32_t v) { m_radioMaxSpamFlagCount = v; }
    void setRadioBlockedDurationTime(std::int32_t v) { m_radioBlockedDurationTime = v; }
    void setFriendlyFireWithMines(bool v) { m_friendlyFireWithMines = v; }

    bool getAllowFreeCam() const { return m_allowFreeCam; }
    bool getAllowExternalViews() const { return m_allowExternalViews; }
    bool getAllowNoseCam() const { return m_allowNoseCam; }
    bool getHitIndicator() const { return m_hitIndicator; }
    bool getTkPunishByDefault() const { return m_tkPunishByDefault; }
    bool getVotingEnabled() const { return m_votingEnabled; }
    std::int32_t getRadioSpamInterval() const { return m_radioSpamInterval; }
    std::int32_t getRadioMaxSpamFlagCount() const { return m_radioMaxSpamFlagCount; }
    std::int32_t getRadioBlockedDurationTime() const { return m_radioBlockedDurationTime; }
    bool getFriendlyFireWithMines() const { return m_friendlyFireWithMines; }
    std::uint16_t getListingPort() const { return m_listingPort; }
    std::uint16_t getGamePort() const { return m_gamePort; }
    bool getVoipEnabled() const { return m_voipEnabled; }
    std::uint32_t getVoipAddress() const { return m_voipAddress; }
    std::uint16_t getVoipPort() const { return m_voipPort; }
    std::uint16_t getVoipClientPort() const { return m_voipClientPort; }
    std::int32_t getVoipQuality() const { return m_voipQuality; }

    // The block's fields from the settings object given (the build uses the
    // program's server settings).
    void copyFromSettings(const IGameSettings& settings);
    // Writes the fields into a fresh block (the server name cut so that the
    // whole block fits its capacity).
    void buildBlock(bool connecting);

private:
    bool m_changed = false;
    std::string m_serverName = "qv7";
    std::vector<std::string> m_welcomeLines{"Welcome to yet another QV7 server"};
    bool m_connecting = false;
    bool m_voipEnabled = false;
    bool m_allowNoseCam = false;
    bool m_hitIndicator = false;
    bool m_tkPunishByDefault = true;
    bool m_allowFreeCam = false;
    bool m_allowExternalViews = false;
    std::uint32_t m_voipAddress = 0;
    std::uint16_t m_voipPort = 0;
    std::uint16_t m_voipClientPort = 0;
    std::int32_t m_voipQuality = 0;
    std::int32_t m_radioSpamInterval = 6;
    std::int32_t m_radioMaxSpamFlagCount = 6;
    std::int32_t m_radioBlockedDurationTime = 30;
    std::uint16_t m_listingPort = 0;
    std::uint16_t m_gamePort = 0;
    bool m_contentCheck = false;
    bool m_votingEnabled = false;
    std::int16_t m_numPlayersNeededToStart = 0;
    bool m_friendlyFireWithMines = true;
    std::vector<std::uint8_t> m_block;
};

} // namespace game

#pragma once
// The content check: the server's own content digest, the digest lists it
// reads (the mod's std_archive.md5 at start-up, each level's archive.md5 at
// level load), and the judgement of a client's three digests against them.
// The game server owns one and acts on the verdict (marks the connection
// verified, or prints the kick line and kicks with reason 27).

#include <cstdint>
#include <map>
#include <string>

namespace game {

// Content key to digest text.
using DigestList = std::map<int, std::string>;

enum class ContentVerdict {
    Ignored, // no check in effect, or the connection has not loaded the level
    Passed,
    Failed,
};

class ContentCheck {
public:
    // Bounds on what a digest file may hold; beyond them the read ends.
    static constexpr std::uint32_t kMaxFileBytes = 1u << 20;
    static constexpr std::size_t kMaxEntries = 4096;
    static constexpr std::size_t kMaxTokenLength = 64;
    static constexpr int kKickReason = 27;

    // Parses a digest file's text: pairs "key digest" (the standard list) or
    // triples "name key digest" (a level list, the name unused), separated
    // by white space. A later key replaces the earlier digest. The first
    // token that does not parse (a key that is not a whole decimal 32-bit
    // number, a token above kMaxTokenLength, an entry past kMaxEntries, an
    // incomplete entry) ends the read with one log line naming the file;
    // the entries before it are kept.
    static DigestList parseDigestList(const std::string& text, bool withNames, const std::string& fileName);
    // Reads the file through the file manager (at most kMaxFileBytes; more
    // ends the read with one log line). False when it cannot be opened.
    static bool readDigestFile(const std::string& path, bool withNames, DigestList& list);

    // Start-up: the server's digest of its archive lists and start-up
    // scripts, and the mod folder's std_archive.md5. The result (the file
    // was read) is the content-check result: false switches the check off.
    bool startUp(const std::string& modDirectory);
    // Level load: the level's archive.md5 (level directory, map name); the
    // result is the level-check flag.
    bool loadLevel(const std::string& levelDirectory, const std::string& mapName);

    // A client's answer for the content key. connectionState is the
    // player's connection state, -1 without a connection.
    ContentVerdict judge(int contentKey, int connectionState, const std::uint8_t digestA[16],
                         const std::uint8_t digestB[16], const std::uint8_t digestC[16]) const;
    // "kicking client <index> (<name>) for using modified data"; the
    // parenthesis only when the player exists.
    static std::string kickLine(int playerIndex, const std::string* playerName);

    bool isEnabled() const { return m_enabled; }
    bool isLevelChecked() const { return m_levelChecked; }
    const std::string& getServerDigest() const { return m_serverDigest; }
    const DigestList& getStandardList() const { return m_standard; }
    const DigestList& getLevelList() const { return m_level; }

    // For tests and callers that computed the values elsewhere.
    void set(const std::string& serverDigest, DigestList standard, bool enabled);
    void setLevel(DigestList level, bool checked);

private:
    std::string m_serverDigest;
    DigestList m_standard;
    DigestList m_level;
    bool m_enabled = false;
    bool m_levelChecked = false;
};

} // namespace game

/*
 * Reads digest lists into maps from content key to digest text and compares a client's three
 * digests with them. startUp computes the server's own digest and loads the standard list,
 * loadLevel loads the list of one level, and judge uses whatever these last stored. A list file
 * that cannot be opened turns its part of the check off: without the standard list judge ignores
 * every client, and without the level list it compares only the first digest. Malformed or
 * oversized files are logged and keep the entries read so far.
 */
#include "Game/GameServer/ContentCheck.h"

#include "Core/DebugMessage.h"
#include "IO/File/ArchiveChecksum.h"
#include "IO/File/Stream.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace game {

namespace {

constexpr const char* kContentCheckSource = "Game/GameServer/ContentCheck";

void contentCheckLog(const std::string& fileName, const std::string& why)
{
    core::DebugMessage(core::DLLog, kContentCheckSource, __LINE__, "").stream()
        << "digest list " << fileName << ": " << why << "; the rest of the file is ignored";
}

bool contentCheckSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A whole decimal 32-bit number with an optional sign.
bool contentCheckParseKey(const std::string& token, int& key)
{
    if (token.empty())
        return false;
    // strtol reports overflow only through errno, which it does not clear itself. The range test
    // matters where long is wider than 32 bits, and the end test refuses "12a".
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(token.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || end == token.c_str() || value < INT32_MIN || value > INT32_MAX)
        return false;
    const char first = token[0];
    if (!(first == '+' || first == '-' || (first >= '0' && first <= '9')))
        return false;
    key = static_cast<int>(value);
    return true;
}

std::string contentCheckHex(const std::uint8_t digest[16])
{
    io::Digest d{};
    for (int i = 0; i < 16; ++i)
        d[static_cast<std::size_t>(i)] = digest[i];
    return io::ArchiveChecksum::formatDigestHex(d);
}

} // namespace

DigestList ContentCheck::parseDigestList(const std::string& text, bool withNames, const std::string& fileName)
{
    DigestList list;
    std::vector<std::string> entry;
    // The key and the digest are the last two words of an entry in both formats: "name 7 abc" and
    // "7 abc" each store abc under 7.
    const std::size_t width = withNames ? 3 : 2;
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && contentCheckSpace(text[at]))
            ++at;
        if (at >= text.size())
            break;
        const std::size_t start = at;
        while (at < text.size() && !contentCheckSpace(text[at]))
            ++at;
        // Checked before the word is copied, so an overlong word is never added to the entry.
        if (at - start > kMaxTokenLength) {
            contentCheckLog(fileName, "a word longer than " + std::to_string(kMaxTokenLength) + " characters");
            return list;
        }
        entry.push_back(text.substr(start, at - start));
        if (entry.size() < width)
            continue;
        int key = 0;
        if (!contentCheckParseKey(entry[width - 2], key)) {
            contentCheckLog(fileName, "\"" + entry[width - 2] + "\" is not a content key");
            return list;
        }
        // A full list still accepts a key it already holds, since that replaces a digest without
        // growing the map.
        if (list.size() >= kMaxEntries && list.find(key) == list.end()) {
            contentCheckLog(fileName, "more than " + std::to_string(kMaxEntries) + " content keys");
            return list;
        }
        list[key] = entry[width - 1];
        entry.clear();
    }
    if (!entry.empty())
        contentCheckLog(fileName, "the last entry is incomplete");
    return list;
}

bool ContentCheck::readDigestFile(const std::string& path, bool withNames, DigestList& list)
{
    // Read in small pieces of our own: no stream buffer is needed.
    io::FileHandle file;
    // On failure the caller's list is left untouched, which is why startUp and loadLevel clear
    // theirs first.
    if (!file.open(path, io::FileOpenMode::OpenExisting, io::FileAccess::Read, io::Unbuffered))
        return false;
    std::string text;
    char buffer[4096];
    bool cut = false;
    for (;;) {
        const std::uint32_t got = file.read(buffer, sizeof buffer);
        if (got == 0)
            break;
        // A file of exactly 1048576 bytes passes; one more byte sets cut. The text never exceeds
        // the cap, so the subtraction below cannot wrap.
        if (text.size() + got > kMaxFileBytes) {
            text.append(buffer, kMaxFileBytes - text.size());
            cut = true;
            break;
        }
        text.append(buffer, got);
    }
    if (cut) {
        // Only whole words before the cap count.
        std::size_t end = text.size();
        // Drops the trailing word, which the cap may have split; a shortened digest or key would
        // otherwise be stored as if it were complete.
        while (end > 0 && !contentCheckSpace(text[end - 1]))
            --end;
        text.resize(end);
        contentCheckLog(path, "larger than " + std::to_string(kMaxFileBytes) + " bytes");
    }
    list = parseDigestList(text, withNames, path);
    return true;
}

bool ContentCheck::startUp(const std::string& modDirectory)
{
    io::ArchiveChecksum checksum;
    checksum.compute(true);
    // Computed even when the list file turns out to be absent, so getServerDigest has a value
    // while the check is off.
    m_serverDigest = io::ArchiveChecksum::formatDigestHex(checksum.getScriptDigest());
    m_standard.clear();
    m_enabled = readDigestFile(modDirectory + "/std_archive.md5", false, m_standard);
    return m_enabled;
}

bool ContentCheck::loadLevel(const std::string& levelDirectory, const std::string& mapName)
{
    // A separator is added only where one is missing: "levels" and "levels/" both lead to
    // "levels/<map>/archive.md5".
    std::string folder = levelDirectory;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    m_level.clear();
    m_levelChecked = readDigestFile(folder + mapName + "/archive.md5", true, m_level);
    return m_levelChecked;
}

ContentVerdict ContentCheck::judge(int contentKey, int connectionState, const std::uint8_t digestA[16],
                                   const std::uint8_t digestB[16], const std::uint8_t digestC[16]) const
{
    // States 0 and 1 are ignored, while -1, which stands for no connection, goes on to be judged
    // like 2 and above.
    if ((connectionState >= 0 && connectionState < 2) || !m_enabled)
        return ContentVerdict::Ignored;
    const auto standard = m_standard.find(contentKey);
    // The key must be in the standard list even when no level is checked. Digests are compared as
    // text, so a list written in a different letter case from formatDigestHex does not match.
    bool passed = standard != m_standard.end() && contentCheckHex(digestA) == m_serverDigest;
    // standard is dereferenced only when passed is true, which means the key was found. Digest B
    // is held against the standard list and digest C against the level's list.
    if (passed && m_levelChecked) {
        const auto level = m_level.find(contentKey);
        passed = level != m_level.end() && contentCheckHex(digestB) == standard->second &&
                 contentCheckHex(digestC) == level->second;
    }
    return passed ? ContentVerdict::Passed : ContentVerdict::Failed;
}

std::string ContentCheck::kickLine(int playerIndex, const std::string* playerName)
{
    std::string line = "kicking client " + std::to_string(playerIndex);
    if (playerName)
        line += " (" + *playerName + ")";
    return line + " for using modified data";
}

void ContentCheck::set(const std::string& serverDigest, DigestList standard, bool enabled)
{
    // Replaces all three start-up values together; enabled is taken as given, even with an empty
    // list.
    m_serverDigest = serverDigest;
    m_standard = std::move(standard);
    m_enabled = enabled;
}

void ContentCheck::setLevel(DigestList level, bool checked)
{
    m_level = std::move(level);
    m_levelChecked = checked;
}

} // namespace game

/*
 * Turns statistics messages into wire and disk bytes and back. Outgoing text is scrambled and then
 * closed with a plain marker; incoming bytes are cut at that marker, unscrambled and then searched
 * by key. The cache puts the same scramble behind an 8-byte header whose checksum covers the plain
 * text, so a reader must unscramble an entry before it can verify it. No function keeps state
 * between calls: the caller owns the receive buffer and passes the scramble key each time.
 */
#include "External/GameSpy/gstats/StatsWire.h"

#include <cstring>

namespace gamespy {

namespace {

// Least significant byte first, whatever the host's order: 0x01020304 is written as 04 03 02 01.
void statsPutWord(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t statsGetWord(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // The inner cast keeps a byte such as 0xFF from being sign-extended over the higher bytes. The
    // caller must ensure that at + 3 is a valid index.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

} // namespace

// XOR undoes itself, so the same call scrambles and unscrambles. The key restarts at its first
// byte on each call, so a message must be passed whole.
void statsScramble(std::string& bytes, const std::string& key)
{
    if (key.empty())
        return;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
}

std::string statsFrame(const std::string& message, const std::string& trafficKey)
{
    std::string framed = message;
    statsScramble(framed, trafficKey);
    // Added after the scramble, so that the reader can find it without the key.
    framed.append(kStatsFinal, kStatsFinalLength);
    return framed;
}

std::vector<std::string> statsTakeMessages(std::string& buffer, const std::string& trafficKey)
{
    std::vector<std::string> messages;
    std::size_t start = 0;
    for (;;) {
        const std::size_t marker = buffer.find(kStatsFinal, start, kStatsFinalLength);
        if (marker == std::string::npos)
            break;
        std::string message = buffer.substr(start, marker - start);
        statsScramble(message, trafficKey);
        messages.push_back(std::move(message));
        start = marker + kStatsFinalLength;
    }
    // Without a marker start is still 0 and nothing is erased; an unfinished tail stays scrambled
    // for the next call.
    buffer.erase(0, start);
    return messages;
}

bool statsValue(const std::string& message, const std::string& key, std::string& value)
{
    // Both backslashes belong to the needle, so the key "id" is not found inside "\lid\5".
    const std::string needle = "\\" + key + "\\";
    const std::size_t at = message.find(needle);
    if (at == std::string::npos)
        return false;
    const std::size_t begin = at + needle.size();
    const std::size_t end = message.find('\\', begin);
    value = message.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return true;
}

std::string statsFirstKey(const std::string& message)
{
    if (message.empty() || message[0] != '\\')
        return std::string();
    const std::size_t end = message.find('\\', 1);
    return message.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

bool statsIntValue(const std::string& message, const std::string& key, std::int32_t& value)
{
    std::string text;
    // The longest 32-bit text, "-2147483648", has 11 characters; the limit also keeps the 64-bit
    // sum below from overflowing. On every failure value keeps what it held.
    if (!statsValue(message, key, text) || text.empty() || text.size() > 11)
        return false;
    std::size_t at = 0;
    const bool negative = text[0] == '-';
    if (negative)
        at = 1;
    if (at == text.size())
        return false;
    std::int64_t result = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        result = result * 10 + (text[at] - '0');
    }
    if (negative)
        result = -result;
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(result);
    return true;
}

std::uint32_t statsChecksum(const std::string& message)
{
    std::uint32_t hash = 0;
    for (unsigned char c : message)
        hash = hash * kStatsChecksumMultiplier + c;
    return hash;
}

std::string statsCacheEntry(const std::string& message, const std::string& cacheKey)
{
    std::string entry;
    statsPutWord(entry, statsChecksum(message));
    statsPutWord(entry, static_cast<std::uint32_t>(message.size()) ^ kStatsLengthMask);
    std::string body = message;
    statsScramble(body, cacheKey);
    entry += body;
    return entry;
}

std::vector<std::string> statsReadCache(const std::string& bytes, const std::string& cacheKey, std::size_t* skipped)
{
    std::vector<std::string> messages;
    if (skipped)
        *skipped = 0;
    std::size_t at = 0;
    while (bytes.size() - at >= 8) {
        const std::uint32_t checksum = statsGetWord(bytes, at);
        const std::uint32_t length = statsGetWord(bytes, at + 4) ^ kStatsLengthMask;
        // Compared with the bytes left, so a huge stored length cannot wrap a sum. It also keeps
        // at within bytes.size(), on which the subtraction in the loop condition depends.
        if (length > bytes.size() - at - 8)
            break;
        std::string message = bytes.substr(at + 8, length);
        statsScramble(message, cacheKey);
        // Moves on before the checksum test, so that a damaged entry is stepped over and not read
        // again.
        at += 8 + length;
        if (statsChecksum(message) != checksum) {
            if (skipped)
                ++*skipped;
            continue;
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

std::string statsGameIdText(std::uint32_t value)
{
    // The hexadecimal form of the masked value, its digits moved through a
    // fixed alphabet and read from the last.
    static const char kAlphabet[] = "kqm3xv7bt9wzr5fh";
    // For value 0 this is 0x3F1B27C5: the first character is kAlphabet[5], 'v', and the last is
    // kAlphabet[3], '3'.
    const std::uint32_t masked = value ^ kStatsGameIdMask;
    std::string text(8, ' ');
    for (int i = 0; i < 8; ++i)
        text[static_cast<std::size_t>(i)] = kAlphabet[(masked >> (4 * i)) & 0xF];
    return text;
}

} // namespace gamespy

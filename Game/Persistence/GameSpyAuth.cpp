/*
 * Builds the enciphered tokens and the server GUID that identify this server to the statistics
 * back-end. Both kinds of token start with tokenTime, the local clock shifted by the offset from
 * setServerTime, so that call should come before tokens are made if the clocks differ. The record
 * then passes through encryptAndEncode, which reads the key settings anew, enciphers in place and
 * returns text. Any failure on that path yields an empty string, so callers must check for one.
 */
#include "Game/Persistence/GameSpyAuth.h"

#include "Core/Math/Random.h"
#include "Core/SettingsRepository.h"
#include "Platform/Clock.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace game {

GameSpyAuth* g_gameSpyAuth = nullptr;

namespace {

GameSpyPortSource g_gameSpyPortSource = nullptr;

// The C library's rand() sequence range (0 to 32767) from a generator of
// our own, seeded once, for the GUID digits.
math::CLibraryRandom g_gameSpyAuthRandom(1);

int gameSpyAuthRand()
{
    return g_gameSpyAuthRandom.next();
}

// Stores the low byte first whatever the host's byte order, so 115 becomes the bytes 73 00 00 00
// in hex.
void gameSpyAuthPut32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A missing settings repository, a missing setting and malformed hex all give the same answer,
// false.
bool gameSpyAuthSetting(const char* name, std::uint8_t out[16])
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s && parseTokenKeyHex(s->getString(name, ""), out);
}

} // namespace

std::uint16_t crc16(const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Each byte enters at the top of the register and is shifted out bit by bit. For the
        // single byte 0x01 the register is 0x0100, reaches 0x8000 after seven shifts, and the
        // eighth drops the top bit and leaves 0x1021.
        crc ^= static_cast<std::uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

std::string encodeTokenBase64(const std::uint8_t* data, std::size_t length)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789[]";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (std::size_t at = 0; at < length; at += 3) {
        // The last group may hold only one or two bytes; the absent ones count as zero bits and
        // their characters become pads. The single byte 0xFF gives indexes 63 and 48, hence
        // "]w__". A 16-byte record makes 24 characters.
        const std::size_t n = length - at < 3 ? length - at : 3;
        std::uint32_t group = static_cast<std::uint32_t>(data[at]) << 16;
        if (n > 1)
            group |= static_cast<std::uint32_t>(data[at + 1]) << 8;
        if (n > 2)
            group |= data[at + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '_';
        out += n > 2 ? kAlphabet[group & 63] : '_';
    }
    return out;
}

bool parseTokenKeyHex(const std::string& text, std::uint8_t out[16])
{
    if (text.size() != 32)
        return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Two digits make one byte, high digit first: "4f" is 4 * 16 + 15 = 79. A bad digit stops the
    // loop with the earlier bytes already written, so out is only meaningful when the result is
    // true.
    for (int i = 0; i < 16; ++i) {
        const int hi = digit(text[2 * i]);
        const int lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

void setGameSpyPortSource(GameSpyPortSource source)
{
    g_gameSpyPortSource = source;
}

GameSpyAuth::GameSpyAuth() = default;
GameSpyAuth::~GameSpyAuth() = default;

void* GameSpyAuth::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdGameSpyAuth)
        return static_cast<GameSpyAuth*>(this);
    return nullptr;
}

std::uint32_t GameSpyAuth::tokenTime() const
{
    return static_cast<std::uint32_t>(platform::wallClockSeconds() + m_timeOffset);
}

void GameSpyAuth::setServerTime(std::int32_t backendTime)
{
    // With a back-end time of 1060 and a local time of 1000 the offset is 60, and a token made at
    // local time 1010 carries 1070. Until this is called the offset is 0 and tokens carry plain
    // local time.
    m_timeOffset = static_cast<std::int32_t>(backendTime - static_cast<std::int32_t>(platform::wallClockSeconds()));
}

// Overwrites the caller's bytes with the cipher text. No padding is added here, so the length must
// already be a multiple of 16, which both callers ensure.
std::string GameSpyAuth::encryptAndEncode(std::uint8_t* bytes, std::size_t length)
{
    std::uint8_t key[16];
    std::uint8_t chain[16];
    // A fresh key setting for every token: each starts from the same
    // chaining block.
    if (!gameSpyAuthSetting(kTokenKeySetting, key) || !gameSpyAuthSetting(kTokenChainBlockSetting, chain) ||
        m_cipher.makeKey(key, chain, 16, 16) != Rijndael::Ok)
        return std::string();
    std::memset(key, 0, sizeof key);
    if (m_cipher.encrypt(bytes, bytes, length, Rijndael::CBC) != Rijndael::Ok)
        return std::string();
    return encodeTokenBase64(bytes, length);
}

const std::string& GameSpyAuth::getToken(std::int32_t profileId, bool flag)
{
    std::uint8_t record[16];
    gameSpyAuthPut32(record, tokenTime());
    gameSpyAuthPut32(record + 4, kAuthTokenValue);
    gameSpyAuthPut32(record + 8, static_cast<std::uint32_t>(profileId));
    record[12] = flag ? 1 : 0;
    record[13] = 0;
    // The checksum covers the 14 bytes before it, so it must be computed after they are all set.
    // It is stored low byte first, like the 32-bit fields.
    const std::uint16_t crc = crc16(record, 14);
    record[14] = static_cast<std::uint8_t>(crc);
    record[15] = static_cast<std::uint8_t>(crc >> 8);
    // The returned reference points into the map. It survives tokens made for other keys, but the
    // next call with the same profile and flag replaces its text, with an empty one if enciphering
    // fails.
    std::string& stored = m_tokens[{profileId, static_cast<std::uint8_t>(flag ? 1 : 0)}];
    stored = encryptAndEncode(record, sizeof record);
    return stored;
}

std::string GameSpyAuth::makeDataToken(std::int32_t value, const std::string& text1, const std::string& text2,
                                       const std::string& text3, const std::string& text4,
                                       const std::string& text5)
{
    std::vector<std::uint8_t> record(8);
    gameSpyAuthPut32(record.data(), tokenTime());
    gameSpyAuthPut32(record.data() + 4, static_cast<std::uint32_t>(value));
    for (const std::string* text : {&text1, &text2, &text3, &text4, &text5}) {
        // The length goes into a single byte, so a longer text can't be represented and the whole
        // token is refused.
        if (text->size() > 255)
            return std::string();
        record.push_back(static_cast<std::uint8_t>(text->size()));
        record.insert(record.end(), text->begin(), text->end());
    }
    // Rounds up to whole cipher blocks: five empty texts give 8 + 5 = 13 bytes, padded to 16,
    // while 17 bytes would become 32.
    record.resize((record.size() + 15) / 16 * 16, 0);
    if (record.size() >= 4096)
        return std::string();
    return encryptAndEncode(record.data(), record.size());
}

const std::string& GameSpyAuth::getServerGUID(bool regenerate)
{
    if (!regenerate && !m_guid.empty())
        return m_guid;
    // The port is read only when a GUID is made, so a later change of port shows only after a call
    // with regenerate set. Port 29900 prints as "74cc".
    const int port = g_gameSpyPortSource ? g_gameSpyPortSource() : 29900;
    // The draws are separate statements because the order in which function arguments are
    // evaluated is unspecified. They are printed last to first, after the port in hex and the time
    // in decimal.
    const int first = gameSpyAuthRand() % 65536;
    const int second = gameSpyAuthRand() % 65536;
    const int third = gameSpyAuthRand() % 65536;
    const int fourth = gameSpyAuthRand() % 65536;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%04x%ld%04x%04x%04x%04x", static_cast<unsigned>(port),
                  static_cast<long>(platform::wallClockSeconds()), static_cast<unsigned>(fourth),
                  static_cast<unsigned>(third), static_cast<unsigned>(second), static_cast<unsigned>(first));
    m_guid = buffer;
    return m_guid;
}

} // namespace game

#pragma once
// The server's identity towards the statistics web back-end: a GUID made
// once per process and short-lived auth tokens for the "auth" parameter of
// every back-end request. A token is a 16-byte record (back-end time, 115,
// profile id, flag, CRC-16/XMODEM of the first 14 bytes), enciphered with
// AES-128 in CBC mode under the token key and chaining block, and written in
// base64 with "[" for "+", "]" for "/" and "_" as the pad.
//
// The token key and the chaining block are start-up settings (32 hex
// digits each), never built in and never logged. Without them no token can
// be made: getToken answers an empty text.
//
// Class "vosk.zum.GameSpyAuth" (121078), answering interfaces 1 and 121077,
// published as the named singleton "GameSpyAuth".

#include "Core/IRefCounted.h"
#include "Game/Persistence/Rijndael.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace game {

constexpr int kClassIdGameSpyAuth = 121078;
constexpr int kIdGameSpyAuth = 121077;
constexpr const char* kClassGameSpyAuth = "vosk.zum.GameSpyAuth";
constexpr const char* kTokenKeySetting = "GSTokenKey";
constexpr const char* kTokenChainBlockSetting = "GSTokenChainBlock";
constexpr std::uint32_t kAuthTokenValue = 115;

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
std::uint16_t crc16(const std::uint8_t* data, std::size_t length);
// Base64 over A-Z a-z 0-9 "[" "]" with "_" as the pad: 4 x ceil(n / 3)
// characters.
std::string encodeTokenBase64(const std::uint8_t* data, std::size_t length);
// 16 bytes from 32 hex digits; false for anything else.
bool parseTokenKeyHex(const std::string& text, std::uint8_t out[16]);

// Where the GUID takes the server's listing port from (the game server's
// sv.gameSpyPort); 29900 while none is set.
using GameSpyPortSource = int (*)();
void setGameSpyPortSource(GameSpyPortSource source);

class GameSpyAuth : public core::RefCounted<core::IRefCounted> {
public:
    GameSpyAuth();

    void* queryInterface(int interfaceId) override;

    // Time offset = back-end time minus the local time.
    virtual void setServerTime(std::int32_t backendTime);
    // A fresh token, kept under (profile id, flag) until the next token of
    // that key. Empty when no valid key and chaining block are set.
    virtual const std::string& getToken(std::int32_t profileId, bool flag);
    // Time, value, then each text as a length byte and its bytes, zero
    // padded to 16. Empty when a text is longer than 255 bytes.
    virtual std::string makeDataToken(std::int32_t value, const std::string& text1, const std::string& text2,
                                      const std::string& text3, const std::string& text4,
                                      const std::string& text5);
    virtual const std::string& getServerGUID(bool regenerate);

    std::int32_t getTimeOffset() const { return m_timeOffset; }

protected:
    ~GameSpyAuth() override;

private:
    std::string encryptAndEncode(std::uint8_t* bytes, std::size_t length);
    std::uint32_t tokenTime() const;

    std::map<std::pair<std::int32_t, std::uint8_t>, std::string> m_tokens;
    Rijndael m_cipher;
    std::int32_t m_timeOffset = 0;
    std::string m_guid;
};

extern GameSpyAuth* g_gameSpyAuth;

} // namespace game

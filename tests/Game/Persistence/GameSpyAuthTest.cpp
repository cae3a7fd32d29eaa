// The server identity: the CRC, the token alphabet, tokens read back with
// libcrypto on their own, data tokens, the GUID and the block cipher's
// results and modes.

#include "Core/SettingsRepository.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/Rijndael.h"
#include "Platform/Clock.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace game::test {
namespace {

// Test values only; the program has no built-in key.
constexpr const char* kTestKey = "00112233445566778899aabbccddeeff";
// The chaining block has the same form as the key, 32 hex digits for 16 bytes. The fixture stores
// both in the settings and authTestDecrypt uses both directly, so a token can only be read back
// while the two places share these constants.
constexpr const char* kTestChain = "0f0e0d0c0b0a09080706050403020100";

// Takes text for one 16-byte block, used here for keys, chaining blocks and expected cipher text.
// A failed parse marks the test as failed but does not stop it.
std::vector<std::uint8_t> authTestHex(const char* text)
{
    std::uint8_t bytes[16];
    EXPECT_TRUE(parseTokenKeyHex(text, bytes));
    return {bytes, bytes + 16};
}

// "[]_" back to "+/=", standard base64 decoding, then AES-128-CBC without
// padding: all with libcrypto, none of the code under test.
std::vector<std::uint8_t> authTestDecrypt(std::string token)
{
    // Undoes the token alphabet on the by-value copy, so the caller's string stays as it was. For
    // example "[w__" becomes "+w==".
    for (char& c : token)
        c = c == '[' ? '+' : c == ']' ? '/' : c == '_' ? '=' : c;
    std::vector<std::uint8_t> raw(token.size());
    int n = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(token.data()),
                            static_cast<int>(token.size()));
    EXPECT_GT(n, 0);
    // EVP_DecodeBlock counts padding characters as zero bytes. A 24-character token decodes to 18,
    // and its two "=" bring that down to 16, one cipher block.
    n -= static_cast<int>(std::count(token.begin(), token.end(), '='));
    raw.resize(static_cast<std::size_t>(n));
    const auto key = authTestHex(kTestKey);
    const auto iv = authTestHex(kTestChain);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data());
    // The records are filled up with zeros, not with the padding libcrypto expects. With padding
    // left on, the final call would check and strip bytes that were never padding, and fail.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<std::uint8_t> plain(raw.size() + 16);
    int len = 0, tail = 0;
    EVP_DecryptUpdate(ctx, plain.data(), &len, raw.data(), static_cast<int>(raw.size()));
    EVP_DecryptFinal_ex(ctx, plain.data() + len, &tail);
    EVP_CIPHER_CTX_free(ctx);
    plain.resize(static_cast<std::size_t>(len + tail));
    return plain;
}

// Reads four bytes, lowest first: 92 10 00 00 gives 0x1092, which is 4242. The top byte is cast
// before the shift because a byte of 0x80 or more, promoted to int, would run into the sign bit.
// The index is not checked, so the vector must hold at least four bytes from "at".
std::uint32_t authTestGet32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Gives each test its own settings repository with a valid key and chaining block, and a clock
// that stands still, so the time in a token is a known number. Tests may change the settings
// afterwards, since getToken looks at them on each call.
class GameSpyAuthTest : public ::testing::Test {
protected:
    GameSpyAuthTest()
    {
        // Remembered before the new repository is created, so that the destructor can put the
        // global pointer back for the tests that follow.
        previous = core::g_settingsRepository;
        settings = core::createSettingsRepository();
        settings->setString(kTokenKeySetting, kTestKey);
        settings->setString(kTokenChainBlockSetting, kTestChain);
        clock.setWallClockSeconds(1'700'000'000);
    }
    ~GameSpyAuthTest() override
    {
        // The port source is global like the repository pointer. Clearing it keeps the port set by
        // one test out of the next one.
        auth->release();
        settings->release();
        core::g_settingsRepository = previous;
        setGameSpyPortSource(nullptr);
    }

    platform::ManualClock clock;
    core::SettingsRepository* previous = nullptr;
    core::SettingsRepository* settings = nullptr;
    // Members are built in the order of their declaration and before the constructor body, so this
    // object exists after the clock but before the repository and its key settings.
    GameSpyAuth* auth = new GameSpyAuth();
};

TEST(GameSpyAuthCoding, CrcAndAlphabet)
{
    // The nine digits are summed without the terminating zero. 0x31C3 belongs to polynomial 0x1021
    // with a start value of 0; starting from 0xFFFF would give 0x29B1 instead.
    const char* check = "123456789";
    EXPECT_EQ(crc16(reinterpret_cast<const std::uint8_t*>(check), 9), 0x31C3);
    // FB FF BF splits into the six-bit values 62, 63, 62, 63, which covers both replaced
    // characters twice. The shorter lengths check the padding: FB alone gives 62 and 48, so "[w"
    // and two "_".
    const std::uint8_t bytes[] = {0xFB, 0xFF, 0xBF, 0x4D, 0x61};
    EXPECT_EQ(encodeTokenBase64(bytes, 3), "[][]");
    EXPECT_EQ(encodeTokenBase64(bytes, 1), "[w__");
    EXPECT_EQ(encodeTokenBase64(bytes, 2), "[]8_");
    EXPECT_EQ(encodeTokenBase64(bytes + 3, 2), "TWE_");
    std::uint8_t key[16];
    // One text is too short, the other has the right length but starts with letters that are not
    // hex digits.
    EXPECT_FALSE(parseTokenKeyHex("0011", key));
    EXPECT_FALSE(parseTokenKeyHex("zz112233445566778899aabbccddeeff", key));
}

TEST_F(GameSpyAuthTest, TokenReadsBackWithLibcrypto)
{
    // A record of 16 bytes makes five full groups of three and one byte over, hence 24 characters
    // ending in "__". It holds the time, 115, the number passed in, the flag as two bytes, and a
    // CRC over the 14 bytes before it.
    const std::string token = auth->getToken(4242, true);
    ASSERT_EQ(token.size(), 24u);
    EXPECT_EQ(token.substr(22), "__");
    const auto record = authTestDecrypt(token);
    ASSERT_EQ(record.size(), 16u);
    EXPECT_EQ(authTestGet32(record, 0), 1'700'000'000u);
    EXPECT_EQ(authTestGet32(record, 4), 115u);
    EXPECT_EQ(authTestGet32(record, 8), 4242u);
    EXPECT_EQ(record[12] | record[13] << 8, 1);
    EXPECT_EQ(record[14] | record[15] << 8, crc16(record.data(), 14));

    // Same key, same second: the same text; another key stays apart.
    EXPECT_EQ(auth->getToken(4242, true), token);
    EXPECT_NE(auth->getToken(4242, false), token);
    // The back-end's clock 60 s ahead.
    auth->setServerTime(1'700'000'060);
    // The offset is the server's time minus the local clock, and later tokens carry the local time
    // plus this offset.
    EXPECT_EQ(auth->getTimeOffset(), 60);
    EXPECT_EQ(authTestGet32(authTestDecrypt(auth->getToken(4242, true)), 0), 1'700'000'060u);
}

TEST_F(GameSpyAuthTest, NoTokenWithoutAValidKey)
{
    settings->setString(kTokenKeySetting, "");
    EXPECT_EQ(auth->getToken(1, false), "");
    // The good key is put back first, so the second refusal can only come from the chaining block.
    settings->setString(kTokenKeySetting, kTestKey);
    settings->setString(kTokenChainBlockSetting, "not hex");
    EXPECT_EQ(auth->getToken(1, false), "");
}

TEST_F(GameSpyAuthTest, DataTokens)
{
    // Eight bytes of time and number are followed by a length byte for each of the five texts.
    // That makes 13 bytes, filled with zeros to 16, so everything from byte 8 on is zero.
    const std::string empty = auth->makeDataToken(7, "", "", "", "", "");
    ASSERT_EQ(empty.size(), 24u);
    const auto record = authTestDecrypt(empty);
    ASSERT_EQ(record.size(), 16u);
    EXPECT_EQ(authTestGet32(record, 4), 7u);
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 8, record.end()), std::vector<std::uint8_t>(8, 0));

    // Each text is its length byte and then its characters, and an empty one is a single 0. The
    // texts take 9 bytes here, 17 with the eight in front.
    const auto texts = authTestDecrypt(auth->makeDataToken(1, "ab", "", "c", "", "d"));
    std::vector<std::uint8_t> expected = {2, 'a', 'b', 0, 1, 'c', 0, 1, 'd'};
    expected.resize(24, 0); // 17 bytes padded to 32
    ASSERT_EQ(texts.size(), 32u);
    EXPECT_EQ(std::vector<std::uint8_t>(texts.begin() + 8, texts.end()), expected);

    // A length of 256 does not fit the single length byte, so no token is made. With 255 the sum
    // is 8 + 256 + 4 = 268, and the 272 padded bytes need 91 groups of four characters.
    EXPECT_EQ(auth->makeDataToken(1, std::string(256, 'x'), "", "", "", ""), "");
    EXPECT_EQ(auth->makeDataToken(1, std::string(255, 'x'), "", "", "", "").size(), 364u) << "268 bytes padded to 272";
}

TEST_F(GameSpyAuthTest, ServerGuid)
{
    // 29900 is 74cc in hex, and the ten digits after it are the clock's seconds. The result is
    // kept until true asks for a new one; clock and port have not moved, so the last 16 characters
    // must make the difference.
    setGameSpyPortSource([] { return 29900; });
    const std::string guid = auth->getServerGUID(false);
    EXPECT_EQ(guid.substr(0, 14), "74cc1700000000");
    EXPECT_EQ(guid.size(), 4u + 10u + 16u);
    EXPECT_EQ(auth->getServerGUID(false), guid);
    EXPECT_NE(auth->getServerGUID(true), guid);
}

TEST(RijndaelCipher, ResultsAndModes)
{
    Rijndael r;
    std::uint8_t in[32] = {};
    std::uint8_t out[32] = {};
    EXPECT_EQ(r.encrypt(in, out, 16, Rijndael::ECB), Rijndael::NoKeySet);
    const auto key = authTestHex("000102030405060708090a0b0c0d0e0f");
    // Sizes are in bytes. A null chaining block is accepted, as the later calls show, but a null
    // key is not.
    EXPECT_EQ(r.makeKey(nullptr, nullptr, 16, 16), Rijndael::NoKeyGiven);
    EXPECT_EQ(r.makeKey(key.data(), nullptr, 20, 16), Rijndael::BadKeySize);
    EXPECT_EQ(r.makeKey(key.data(), nullptr, 16, 8), Rijndael::BadBlockSize);
    std::uint8_t key32[32] = {};
    EXPECT_EQ(r.makeKey(key32, nullptr, 32, 16), Rijndael::Ok);
    EXPECT_EQ(r.rounds(), 14);
    EXPECT_EQ(r.makeKey(key.data(), nullptr, 16, 16), Rijndael::Ok);
    EXPECT_EQ(r.rounds(), 10);

    // The published AES-128 example block.
    const auto plain = authTestHex("00112233445566778899aabbccddeeff");
    ASSERT_EQ(r.encrypt(plain.data(), out, 16, Rijndael::ECB), Rijndael::Ok);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 16), authTestHex("69c4e0d86a7b0430d8cdb78070b4c55a"));

    // 20 bytes: refused, nothing written.
    std::uint8_t untouched[32];
    // The fill value makes a single written byte visible in the count below. The length has to be
    // a multiple of the block size and not zero.
    std::memset(untouched, 0xAA, sizeof untouched);
    EXPECT_EQ(r.encrypt(in, untouched, 20, Rijndael::CBC), Rijndael::BadDataLength);
    EXPECT_EQ(r.encrypt(in, untouched, 0, Rijndael::CBC), Rijndael::BadDataLength);
    EXPECT_EQ(std::count(untouched, untouched + 32, 0xAA), 32);

    // CBC and CFB carry the chaining block across calls and read back.
    for (int mode : {Rijndael::CBC, Rijndael::CFB}) {
        std::uint8_t data[32];
        for (int i = 0; i < 32; ++i)
            data[i] = static_cast<std::uint8_t>(i * 7);
        const auto chain = authTestHex(kTestChain);
        std::uint8_t whole[32], split[32], back[32];
        // Setting the key again also restores the starting chain. Without this the split run would
        // begin from the last block of the whole run and could not match it.
        r.makeKey(key.data(), chain.data(), 16, 16);
        r.encrypt(data, whole, 32, mode);
        r.makeKey(key.data(), chain.data(), 16, 16);
        r.encrypt(data, split, 16, mode);
        r.encrypt(data + 16, split + 16, 16, mode);
        EXPECT_EQ(std::memcmp(whole, split, 32), 0) << mode;
        // Encrypting left the chain at the last cipher block, while decrypting the first block
        // needs the one given to makeKey.
        r.resetChain();
        r.decrypt(whole, back, 32, mode);
        EXPECT_EQ(std::memcmp(back, data, 32), 0) << mode;
    }
    EXPECT_EQ(r.encrypt(in, out, 16, 3), Rijndael::BadMode);
}

} // namespace
} // namespace game::test

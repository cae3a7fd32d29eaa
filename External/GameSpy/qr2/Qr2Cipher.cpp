/*
 * Computes the reply text for a challenge: a copy of its bytes is enciphered and then spelled in
 * Base64 characters. The permutation is rebuilt on each call, so the same challenge and key give
 * the same answer.
 */
#include "External/GameSpy/qr2/Qr2Cipher.h"

#include <utility>
#include <vector>

namespace qr2 {

void challengeCipher(std::uint8_t* data, std::size_t length, const std::string& key)
{
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<std::uint8_t>(i);
    // The guard also prevents a remainder by zero in the key index.
    if (!key.empty()) {
        unsigned j = 0;
        for (unsigned i = 0; i < 256; ++i) {
            j = (j + s[i] + static_cast<std::uint8_t>(key[i % key.size()])) & 0xFF;
            std::swap(s[i], s[j]);
        }
    }
    unsigned x = 0;
    unsigned y = 0;
    for (std::size_t n = 0; n < length; ++n) {
        // The position advances by the plain byte plus one.
        x = (x + data[n] + 1) & 0xFF;
        y = (y + s[x]) & 0xFF;
        std::swap(s[x], s[y]);
        // Must come after the position step, which reads the plain byte this overwrites. As the
        // position depends on plain bytes, a second pass does not in general restore the text,
        // unlike a simple XOR.
        data[n] = static_cast<std::uint8_t>(data[n] ^ s[(s[x] + s[y]) & 0xFF]);
    }
}

std::string encodeBase64NoPadding(const std::uint8_t* data, std::size_t length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3) {
        const std::uint32_t b0 = data[i];
        // Missing bytes count as zero: the single byte 0x41 gives the group 0x410000 and the text
        // "QQAA".
        const std::uint32_t b1 = i + 1 < length ? data[i + 1] : 0;
        const std::uint32_t b2 = i + 2 < length ? data[i + 2] : 0;
        const std::uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        out += alphabet[group & 63];
    }
    return out;
}

std::string challengeAnswer(const std::uint8_t* challenge, std::size_t length, const std::string& key)
{
    std::vector<std::uint8_t> bytes(challenge, challenge + length);
    challengeCipher(bytes.data(), bytes.size(), key);
    return encodeBase64NoPadding(bytes.data(), bytes.size());
}

} // namespace qr2

/*
 * Hashes the bytes in one OpenSSL call and spells the digest in hexadecimal, or returns an empty
 * string when that call fails.
 */
#include "External/GameSpy/common/Md5Hex.h"

#include <openssl/evp.h>

namespace gamespy {

std::string md5Hex(const void* bytes, std::size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(bytes, length, digest, &size, EVP_md5(), nullptr))
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // High half first, so the byte 0x3f becomes "3f".
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0xF]);
    }
    return text;
}

} // namespace gamespy

/*
 * Encrypts and decrypts whole 16-byte blocks with AES, using OpenSSL for the single block and
 * doing the ECB, CBC and CFB chaining here. makeKey must succeed first; it keys one context for
 * each direction and stores the starting chain block. m_chain is shared by encrypt and decrypt and
 * carries over from call to call, so a message can be processed in pieces. resetChain must be
 * called before an unrelated message or a change of direction.
 */
#include "Game/Persistence/Rijndael.h"

#include <openssl/evp.h>

#include <cstring>

namespace game {

namespace {

const EVP_CIPHER* rijndaelEcbCipher(int keySize)
{
    switch (keySize) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    // Stands for 32 bytes, as makeKey lets only 16, 24 and 32 through.
    default: return EVP_aes_256_ecb();
    }
}

// One block through a keyed ECB context (encrypting or decrypting); in and
// out may be the same buffer. Nothing without a context.
void rijndaelOneBlock(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::uint8_t* out)
{
    if (!ctx)
        return;
    // The result goes to a local block first, so a failed call leaves out unchanged.
    std::uint8_t block[16];
    int written = 0;
    if (EVP_CipherUpdate(ctx, block, &written, in, 16) == 1 && written == 16)
        std::memcpy(out, block, 16);
}

} // namespace

Rijndael::Rijndael() : m_encrypt(EVP_CIPHER_CTX_new()), m_decrypt(EVP_CIPHER_CTX_new()) {}

Rijndael::~Rijndael()
{
    // OpenSSL accepts null here, so a context that could not be allocated needs no check.
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
}

int Rijndael::makeKey(const std::uint8_t* key, const std::uint8_t* chain, int keySize, int blockSize)
{
    if (!key)
        return NoKeyGiven;
    if (keySize != 16 && keySize != 24 && keySize != 32)
        return BadKeySize;
    if (blockSize != kBlock)
        return BadBlockSize;
    // The argument checks above leave an earlier key usable; from here on a failure leaves the
    // object without a key.
    m_keySet = false;
    if (!m_encrypt || !m_decrypt)
        return NoKeySet;
    const EVP_CIPHER* cipher = rijndaelEcbCipher(keySize);
    if (EVP_EncryptInit_ex(m_encrypt, cipher, nullptr, key, nullptr) != 1 ||
        EVP_DecryptInit_ex(m_decrypt, cipher, nullptr, key, nullptr) != 1)
        return NoKeySet;
    // With padding on, OpenSSL holds back the last block when decrypting, and a 16-byte update
    // would not return its 16 bytes.
    EVP_CIPHER_CTX_set_padding(m_encrypt, 0);
    EVP_CIPHER_CTX_set_padding(m_decrypt, 0);
    m_keySize = keySize;
    // The key sizes 16, 24 and 32 give 10, 12 and 14 rounds.
    m_rounds = keySize / 4 + 6;
    if (chain)
        std::memcpy(m_initialChain, chain, kBlock);
    else
        std::memset(m_initialChain, 0, kBlock);
    resetChain();
    m_keySet = true;
    return Ok;
}

void Rijndael::resetChain()
{
    std::memcpy(m_chain, m_initialChain, kBlock);
}

void Rijndael::encryptBlock(const std::uint8_t* in, std::uint8_t* out)
{
    rijndaelOneBlock(m_keySet ? m_encrypt : nullptr, in, out);
}

void Rijndael::decryptBlock(const std::uint8_t* in, std::uint8_t* out)
{
    rijndaelOneBlock(m_keySet ? m_decrypt : nullptr, in, out);
}

int Rijndael::checkCall(std::size_t byteCount, int mode) const
{
    // The result is tested as a condition by encrypt and decrypt, where any nonzero value ends the
    // call before data is touched. A length of 0 is refused like a partial block: 32 bytes pass,
    // 20 do not.
    if (!m_keySet)
        return NoKeySet;
    if (byteCount == 0 || byteCount % kBlock != 0)
        return BadDataLength;
    if (mode < ECB || mode > CFB)
        return BadMode;
    return Ok;
}

int Rijndael::encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t byteCount, int mode)
{
    if (const int refused = checkCall(byteCount, mode))
        return refused;
    for (std::size_t at = 0; at < byteCount; at += kBlock) {
        std::uint8_t block[kBlock];
        if (mode == ECB) {
            encryptBlock(in + at, out + at);
        } else if (mode == CBC) {
            // CBC mixes the previous cipher block into the plain text before encrypting; the
            // result is both the output and the next chain block.
            for (int i = 0; i < kBlock; ++i)
                block[i] = in[at + i] ^ m_chain[i];
            encryptBlock(block, m_chain);
            std::memcpy(out + at, m_chain, kBlock);
        } else {
            // CFB encrypts the chain block and mixes the result with the plain text. Feedback is a
            // full block, so byteCount must be a multiple of 16 here too.
            encryptBlock(m_chain, block);
            for (int i = 0; i < kBlock; ++i)
                m_chain[i] = block[i] ^ in[at + i];
            std::memcpy(out + at, m_chain, kBlock);
        }
    }
    return Ok;
}

int Rijndael::decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t byteCount, int mode)
{
    if (const int refused = checkCall(byteCount, mode))
        return refused;
    for (std::size_t at = 0; at < byteCount; at += kBlock) {
        std::uint8_t cipherBlock[kBlock];
        std::uint8_t block[kBlock];
        // Copied because in and out may be the same buffer, and the chain still needs the cipher
        // text after out is written.
        std::memcpy(cipherBlock, in + at, kBlock);
        if (mode == ECB) {
            decryptBlock(cipherBlock, out + at);
        } else if (mode == CBC) {
            decryptBlock(cipherBlock, block);
            // The chain block must be used before the line below replaces it with the current
            // cipher block.
            for (int i = 0; i < kBlock; ++i)
                out[at + i] = block[i] ^ m_chain[i];
            std::memcpy(m_chain, cipherBlock, kBlock);
        } else {
            // CFB uses the encrypting direction here as well, since decryption has to reproduce
            // the same block that was mixed into the plain text.
            encryptBlock(m_chain, block);
            for (int i = 0; i < kBlock; ++i)
                out[at + i] = block[i] ^ cipherBlock[i];
            std::memcpy(m_chain, cipherBlock, kBlock);
        }
    }
    return Ok;
}

} // namespace game

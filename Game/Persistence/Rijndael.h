#pragma once
// The block cipher of the auth tokens: AES (Rijndael with 16-byte blocks)
// through libcrypto, in ECB, CBC or CFB mode, with the chaining block
// carried from block to block and across calls. No padding is added.

#include <cstddef>
#include <cstdint>

struct evp_cipher_ctx_st;

namespace game {

class Rijndael {
public:
    enum Mode { ECB = 0, CBC = 1, CFB = 2 };
    enum Result {
        Ok = 0,
        NoKeySet = 1,
        BadDataLength = 2,
        NoKeyGiven = 3,
        BadKeySize = 4,
        BadBlockSize = 5,
        BadMode = 6,
    };

    Rijndael();
    ~Rijndael();
    Rijndael(const Rijndael&) = delete;
    Rijndael& operator=(const Rijndael&) = delete;

    // Sets the key schedule; the chaining block (block-size bytes, zeros
    // when null) becomes the initial and the current chaining block. Key
    // sizes 16, 24 and 32; the block size is 16 (24 and 32, which AES does
    // not have, give BadBlockSize like any other size).
    int makeKey(const std::uint8_t* key, const std::uint8_t* chain, int keySize, int blockSize);
    // byteCount must be a non-zero multiple of the block size.
    int encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t byteCount, int mode);
    int decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t byteCount, int mode);
    // One block; in and out may be the same buffer. Nothing without a key.
    void encryptBlock(const std::uint8_t* in, std::uint8_t* out);
    void decryptBlock(const std::uint8_t* in, std::uint8_t* out);
    // Back to the initial chaining block.
    void resetChain();

    bool hasKey() const { return m_keySet; }
    int rounds() const { return m_rounds; }
    int blockSize() const { return kBlock; }

private:
    static constexpr int kBlock = 16;
    // Ok, or why an encrypt or decrypt call is refused.
    int checkCall(std::size_t byteCount, int mode) const;
    evp_cipher_ctx_st* m_encrypt = nullptr;
    evp_cipher_ctx_st* m_decrypt = nullptr;
    bool m_keySet = false;
    int m_keySize = 0;
    int m_rounds = 0;
    std::uint8_t m_initialChain[kBlock] = {};
    std::uint8_t m_chain[kBlock] = {};
};

} // namespace game

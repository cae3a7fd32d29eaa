// Auth tokens: a whole token (record, CRC, a fresh key setting, one
// AES-128-CBC block, the token alphabet) beside libcrypto enciphering one
// 16-byte block with a fresh key setting, its floor.

#include "Core/SettingsRepository.h"
#include "Game/Persistence/GameSpyAuth.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

namespace {

void BM_AuthToken(benchmark::State& state)
{
    core::SettingsRepository* settings = core::createSettingsRepository();
    settings->setString(game::kTokenKeySetting, "00112233445566778899aabbccddeeff");
    settings->setString(game::kTokenChainBlockSetting, "0f0e0d0c0b0a09080706050403020100");
    auto* auth = new game::GameSpyAuth();
    int profile = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(auth->getToken(profile++ & 1023, true).size());
    state.SetItemsProcessed(state.iterations());
    auth->release();
    settings->release();
    core::g_settingsRepository = nullptr;
}
BENCHMARK(BM_AuthToken);

void BM_LibcryptoOneBlock(benchmark::State& state)
{
    const unsigned char key[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const unsigned char iv[16] = {};
    unsigned char in[16] = {}, out[32];
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_EncryptUpdate(ctx, out, &n, in, 16);
        benchmark::DoNotOptimize(out[0]);
        ++in[0];
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibcryptoOneBlock);

} // namespace

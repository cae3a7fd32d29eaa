#include "AI/Main/AIRandomGenerator.h"

#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"

#include <chrono>

namespace ai {

namespace {

AIRandomGenerator* g_random = nullptr;

constexpr std::int32_t kModulus = 0x7FFFFFFF;

// a * x modulo 2^31 - 1 for a below 2^16 and x below 2^31: the product's
// halves added with the part above bit 31 folded back (2^31 is 1 modulo
// 2^31 - 1).
std::uint32_t multiplyModulo(std::uint32_t a, std::uint32_t x)
{
    std::uint32_t low = a * (x & 0xFFFFu);
    const std::uint32_t high = a * (x >> 16);
    low += (high & 0x7FFFu) << 16;
    low += high >> 15;
    // low is below 2^32 - 1 here; fold bit 31 once more.
    low = (low & 0x7FFFFFFFu) + (low >> 31);
    std::int32_t result = static_cast<std::int32_t>(low) - kModulus;
    if (result < 0)
        result += kModulus;
    return static_cast<std::uint32_t>(result);
}

double systemSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::uint32_t seedFrom(double seconds)
{
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds * 1000000.0));
}

// A seed whose low 31 bits are 0 or 2^31 - 1 (both 0 modulo 2^31 - 1) would
// fill the state with zeros, and every word drawn would be 0.
bool degenerate(std::uint32_t seed)
{
    const std::uint32_t x = seed & 0x7FFFFFFFu;
    return x == 0 || x == 0x7FFFFFFFu;
}

} // namespace

AIRandomGenerator::AIRandomGenerator()
{
    if (!g_random)
        g_random = this;
}

AIRandomGenerator::~AIRandomGenerator()
{
    if (g_random == this)
        g_random = nullptr;
}

std::uint32_t AIRandomGenerator::lehmerStep(std::uint32_t x)
{
    return multiplyModulo(26143u, multiplyModulo(24112u, x));
}

void AIRandomGenerator::seedFromTimer()
{
    if (m_seed == 0) {
        // The game's clock; a clock that answers nothing usable (no timer, or
        // a time whose seed fills no state) gives way to the system's.
        auto* timer = AIInterfaceTable::timer();
        m_seed = timer ? seedFrom(timer->getRealTime()) : 0;
        if (degenerate(m_seed))
            m_seed = seedFrom(systemSeconds());
        if (degenerate(m_seed))
            m_seed += 1;
    }
    std::uint32_t x = m_seed & 0x7FFFFFFFu;
    for (unsigned i = 0; i < kStateSize; ++i) {
        x = lehmerStep(x);
        m_state[i] = x;
    }
    m_index = kStateSize;
}

void AIRandomGenerator::regenerate()
{
    m_index = 0;
    for (unsigned i = 0; i < kStateSize; ++i) {
        const std::uint32_t y = (m_state[i] & 0x80000000u) | (m_state[(i + 1) % kStateSize] & 0x7FFFFFFFu);
        m_state[i] = m_state[(i + 397) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
}

std::uint32_t AIRandomGenerator::nextUInt()
{
    if (m_index >= kStateSize)
        regenerate();
    std::uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y & 0x56B64Au) << 7;
    y ^= (y & 0xFFFFB716u) << 15;
    y ^= y >> 18;
    return y;
}

float AIRandomGenerator::nextFloat()
{
    return static_cast<float>(static_cast<double>(nextUInt()) * (1.0 / 4294967296.0));
}

float AIRandomGenerator::nextFloatInRange(float a, float b)
{
    return a + static_cast<float>(static_cast<double>(nextUInt()) * static_cast<double>(b - a) * (1.0 / 4294967296.0));
}

AIRandomGenerator* aiRandom()
{
    return g_random;
}

} // namespace ai

#pragma once
// The AI's random generator: every random choice of the AI draws from it. A
// Mersenne-Twister generator (the MT19937 state and twist) with a tempering
// step of its own, whose state a Lehmer generator fills from a seed taken
// from the clock when the AI is initialised, so each level load draws a
// different sequence. The first generator made is the library's.

#include <cstdint>

namespace ai {

class AIRandomGenerator {
public:
    static constexpr unsigned kStateSize = 624;

    AIRandomGenerator();
    ~AIRandomGenerator();
    AIRandomGenerator(const AIRandomGenerator&) = delete;
    AIRandomGenerator& operator=(const AIRandomGenerator&) = delete;

    // Takes a seed from the game's clock (the system's when the game's gives
    // none that fills a state) when none is set, then fills the state from
    // it.
    void seedFromTimer();
    std::uint32_t nextUInt();
    // In [0, 1).
    float nextFloat();
    // a + (b - a) times a number in [0, 1); a when a equals b.
    float nextFloatInRange(float a, float b);
    // The twist: a fresh state, handed out from its first word.
    void regenerate();

    // The seed word. Writing it after seeding leaves the sequence as it is.
    std::uint32_t getSeed() const { return m_seed; }
    void setSeed(std::uint32_t seed) { m_seed = seed; }

    std::uint32_t stateWord(unsigned i) const { return i < kStateSize ? m_state[i] : 0; }
    unsigned getIndex() const { return m_index; }

    // x * 630360016 modulo 2^31 - 1, as two multiplications (by 24112, then
    // 26143) in 32-bit arithmetic.
    static std::uint32_t lehmerStep(std::uint32_t x);

private:
    std::uint32_t m_seed = 0;
    std::uint32_t m_state[kStateSize] = {};
    unsigned m_index = 0;
};

// The library's generator; null while the AI is not initialised.
AIRandomGenerator* aiRandom();

} // namespace ai

#pragma once

// Small per-object random generators and console-settable distributions.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace math {

// Park-Miller minimal standard generator (multiplier 630360016, modulus
// 2^31 - 1). The owner seeds it with a state in 1 .. 2^31 - 2; a state of 0
// stays 0.
class RandomGenerator {
public:
    explicit RandomGenerator(std::int32_t state = 1) : m_state(state) {}

    std::int32_t getState() const { return m_state; }
    void setState(std::int32_t state) { m_state = state; }

    // Advances the state and returns it.
    std::int32_t next();
    // A value in (0, 1] with 2^23 steps.
    float unit();

    float uniform(float min, float max);
    float exponential(float mean);
    // Standard normal value (polar method). Values come in pairs; the second
    // of a pair is kept program-wide and handed out by the next call on any
    // generator.
    float normal();

private:
    std::int32_t m_state;
};

// The game's shared generator (state 1 at start): every user that draws
// from it moves the sequence the others see. Main thread only.
RandomGenerator& sharedRandom();

// The C library's generator as the program keeps it on every platform: a
// linear congruential generator whose draws run from 0 to 32767.
class CLibraryRandom {
public:
    explicit CLibraryRandom(std::uint32_t seed = 1) : m_state(seed) {}

    void seed(std::uint32_t seed) { m_state = seed; }
    // The next draw, 0..32767.
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7fff);
    }

private:
    std::uint32_t m_state;
};

// A random quantity described by a type and two parameters, with an optional
// random sign.
struct RandomDistribution {
    enum Type { CRD_NONE = 0, CRD_UNIFORM = 1, CRD_EXPONENTIAL = 2, CRD_NORMAL = 3 };

    int type = CRD_NONE;
    float a = 0.0f;
    float b = 0.0f;
    bool randomSign = false;

    static float sampleUnsigned(RandomGenerator& generator, int type, float a, float b);
    float sample(RandomGenerator& generator) const;
};

// Text form: type name, a, b and the sign flag (0 or 1) separated by '/',
// for example CRD_UNIFORM/1/2.5/0. An unknown type name reads as CRD_NONE.
// A reader that fails leaves the value unchanged.
const char* randomDistributionTypeName(int type);
void writeRandomDistribution(std::ostream& out, const RandomDistribution& d);
bool readRandomDistribution(std::istream& in, RandomDistribution& d);
std::string toString(const RandomDistribution& d);
bool parseRandomDistribution(std::string_view text, RandomDistribution& d);

} // namespace math

/*
 * Produces repeatable pseudo-random numbers, shapes them into distributions and converts
 * distributions to and from text. Each draw advances the generator's state through next(), and
 * unit() maps it to (0, 1], on which the shaped draws build. The number and order of draws are
 * part of the result: changing either shifts every later value of that generator. Text has the
 * form name/a/b/sign, and both readers fill the target only after the whole text has been
 * accepted.
 */
#include "Core/Math/Random.h"

#include "Core/Math/NumberText.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>

namespace math {

namespace {

// The partner value of the last polar-method pair, shared by all generators
// (main thread only).
bool g_normalCached = false;
float g_normalValue = 0.0f;

// One Park-Miller factor step (Carta's method): state * m mod 2^31 - 1 with
// 32-bit intermediate values. The final sum wraps modulo 2^32 as 32-bit
// arithmetic does, computed unsigned so the wrap is defined.
std::int32_t multiplyModulo(std::int32_t state, std::int32_t m)
{
    // m must not exceed 32768, or this product can pass the 32-bit range; that is why next()
    // applies its multiplier as two factors.
    const std::int32_t lo = (state & 0xFFFF) * m;
    const std::int32_t hi = (state >> 16) * m + (lo >> 16);
    // 2^31 leaves remainder 1 modulo 2^31 - 1, so the product's bits from 31 up are simply added
    // to its low 31 bits.
    const std::uint32_t sum = (static_cast<std::uint32_t>(hi & 0x7FFF) << 16) +
                              static_cast<std::uint32_t>(hi >> 15) + static_cast<std::uint32_t>(lo & 0xFFFF) -
                              0x7FFFFFFFu;
    std::int32_t r = static_cast<std::int32_t>(sum);
    if (r < 0)
        r += 0x7FFFFFFF;
    return r;
}

// Indexed by the type number for writing and reading alike, so the order must match the CRD_
// constants. A changed spelling makes older text read as CRD_NONE.
constexpr const char* kTypeNames[4] = {"CRD_NONE", "CRD_UNIFORM", "CRD_EXPONENTIAL", "CRD_NORMAL"};

} // namespace

// ---------------------------------------------------------------- generator

std::int32_t RandomGenerator::next()
{
    // 24112 * 26143 = 630360016
    m_state = multiplyModulo(multiplyModulo(m_state, 24112), 26143);
    // State 1 becomes 630360016. State 0 would stay 0 for good.
    return m_state;
}

float RandomGenerator::unit()
{
    const std::int32_t n = next();
    // The lowest result is 2 / 2^24 and the highest 1. Never reaching 0 keeps the logarithms in
    // exponential() and normal() finite.
    return static_cast<float>((n >> 8) * 2 + 2) * (1.0f / 16777216.0f);
}

RandomGenerator& sharedRandom()
{
    static RandomGenerator generator(1);
    return generator;
}

float RandomGenerator::uniform(float min, float max) { return min + unit() * (max - min); }

float RandomGenerator::exponential(float mean) { return -std::log(unit()) * mean; }

float RandomGenerator::normal()
{
    // A cached value answers without a draw, so this generator's state stays put, even if another
    // generator made the pair.
    if (g_normalCached) {
        g_normalCached = false;
        return g_normalValue;
    }
    float x, y, s;
    // Points outside the unit circle are redrawn, so the number of draws per pair varies.
    do {
        x = 2.0f * unit() - 1.0f;
        y = 2.0f * unit() - 1.0f;
        // s is never 0: no state yields two draws of exactly 1/2 in a row.
        s = x * x + y * y;
    } while (s > 1.0f);
    const float f = std::sqrt(-2.0f * std::log(s) / s);
    g_normalValue = y * f;
    g_normalCached = true;
    return x * f;
}

// ---------------------------------------------------------------- distribution

float RandomDistribution::sampleUnsigned(RandomGenerator& generator, int type, float a, float b)
{
    switch (type) {
    case CRD_NONE:
        return a;
    case CRD_UNIFORM:
        return generator.uniform(a, b);
    case CRD_EXPONENTIAL:
        return generator.exponential(a);
    case CRD_NORMAL:
        // a is the mean and b the spread; the exponential case above uses a alone.
        return a + b * generator.normal();
    default:
        return 0.0f;
    }
}

float RandomDistribution::sample(RandomGenerator& generator) const
{
    if (!randomSign)
        return sampleUnsigned(generator, type, a, b);
    // The sign is drawn before the value, so turning randomSign on shifts the draws the value
    // gets.
    const float u = generator.unit();
    const float value = sampleUnsigned(generator, type, a, b);
    return u > 0.5f ? value : -value;
}

const char* randomDistributionTypeName(int type)
{
    if (type < 0 || type > 3)
        return kTypeNames[0];
    return kTypeNames[type];
}

void writeRandomDistribution(std::ostream& out, const RandomDistribution& d)
{
    // A uniform distribution with a = 1, b = 5 and no random sign gives "CRD_UNIFORM/1/5/0" under
    // default stream settings.
    out << randomDistributionTypeName(d.type) << '/';
    text::writeFloat(out, d.a);
    out << '/';
    text::writeFloat(out, d.b);
    out << '/' << (d.randomSign ? '1' : '0');
}

bool readRandomDistribution(std::istream& in, RandomDistribution& d)
{
    // The type name: the text up to the first '/', at most 63 characters.
    std::string name;
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::failbit);
            return false;
        }
        if (c == '/')
            break;
        if (name.size() == 63) {
            in.setstate(std::ios::failbit);
            return false;
        }
        name.push_back(static_cast<char>(c));
    }
    // An unknown name is no error and leaves the type at CRD_NONE.
    int type = RandomDistribution::CRD_NONE;
    for (int i = 0; i < 4; ++i)
        if (name == kTypeNames[i])
            type = i;

    float a = 0.0f, b = 0.0f, flag = 0.0f;
    if (!text::readFloat(in, a) || !text::readSeparator(in) || !text::readFloat(in, b) ||
        !text::readSeparator(in) || !text::readFloat(in, flag) || (flag != 0.0f && flag != 1.0f)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    // d is written only here, so a failed read leaves it as it was.
    d.type = type;
    d.a = a;
    d.b = b;
    d.randomSign = flag == 1.0f;
    return true;
}

std::string toString(const RandomDistribution& d)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    writeRandomDistribution(out, d);
    return out.str();
}

bool parseRandomDistribution(std::string_view text, RandomDistribution& d)
{
    // The type name: the text up to the first '/', at most 63 characters.
    const std::size_t slash = text.find('/');
    // A slash at index 63 follows a name of 63 characters, the same limit as in the stream reader.
    if (slash == std::string_view::npos || slash > 63)
        return false;
    const std::string_view name = text.substr(0, slash);
    int type = RandomDistribution::CRD_NONE;
    for (int i = 0; i < 4; ++i)
        if (name == kTypeNames[i])
            type = i;
    std::size_t i = slash + 1;
    float a = 0.0f, b = 0.0f, flag = 0.0f;
    // The flag is read as a number, so "1.0" passes as 1 and "2" fails. Text after it is not
    // looked at.
    if (!text::readFloat(text, i, a) || !text::readSeparator(text, i) || !text::readFloat(text, i, b) ||
        !text::readSeparator(text, i) || !text::readFloat(text, i, flag) || (flag != 0.0f && flag != 1.0f))
        return false;
    d.type = type;
    d.a = a;
    d.b = b;
    d.randomSign = flag == 1.0f;
    return true;
}

} // namespace math

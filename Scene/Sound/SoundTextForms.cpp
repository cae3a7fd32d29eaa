/*
 * Converts a sound's file-name list and its envelope between text and values. An envelope is read
 * through one EnvelopeReader, whose position and failure flags are shared by its read calls, so
 * those calls must follow the order of the text: four floats, flag, count, points.
 * readSoundEnvelope fills a local envelope and moves it to the caller's only when the result is
 * Applied.
 */
#include "Scene/Sound/SoundTextForms.h"

#include "IO/Console/ConsoleTypes.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace sound {

std::vector<std::string> splitSoundFileNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            names.push_back(text.substr(start));
            break;
        }
        names.push_back(text.substr(start, comma - start));
        start = comma + 1;
        // A comma that ends the text starts no further name: "a,b," gives a and b, while "a,,b"
        // keeps the empty name in the middle.
        if (start == text.size())
            break;
    }
    return names;
}

std::string joinSoundFileNames(const char* const* names, int count)
{
    std::string text;
    if (!names)
        return text;
    for (int i = 0; i < count; ++i) {
        // A null entry keeps its place in the list: "a", null, "b" becomes "a,,b", which splits
        // back into three names.
        if (names[i])
            text += names[i];
        if (i + 1 < count)
            text += ',';
    }
    return text;
}

namespace {

// Reads values the way a text stream does, each followed by one character
// that is skipped; the first failure sticks.
class EnvelopeReader {
public:
    // Holds a reference, so the text must outlive the reader.
    explicit EnvelopeReader(const std::string& text) : m_text(text) {}

    bool good() const { return m_good; }
    bool finite() const { return m_finite; }

    float readFloat()
    {
        double value = 0.0;
        if (!number(true, value))
            return 0.0f;
        const float f = static_cast<float>(value);
        // Tested after the narrowing, since a value such as 1e39 is finite as a double but beyond
        // float. It also catches "inf" and "nan", which from_chars accepts.
        if (!std::isfinite(f)) {
            m_finite = false;
            m_good = false;
            return 0.0f;
        }
        return f;
    }
    bool readFlag()
    {
        double value = 0.0;
        if (!number(false, value))
            return false;
        if (value != 0.0 && value != 1.0)
            m_good = false;
        return value != 0.0;
    }
    unsigned readCount()
    {
        double value = 0.0;
        if (!number(false, value))
            return 0;
        // The range check must precede the cast, because converting a double outside the range of
        // unsigned is undefined.
        if (value < 0.0 || value > 4294967295.0) {
            m_good = false;
            return 0;
        }
        return static_cast<unsigned>(value);
    }

private:
    bool number(bool isFloat, double& value)
    {
        if (!m_good)
            return false;
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' ||
                                        m_text[m_at] == '\r' || m_text[m_at] == '\v' || m_text[m_at] == '\f'))
            ++m_at;
        bool negative = false;
        if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-')) {
            negative = m_text[m_at] == '-';
            ++m_at;
        }
        const char* begin = m_text.data() + m_at;
        const char* end = m_text.data() + m_text.size();
        std::from_chars_result r{};
        if (isFloat) {
            // One sign was already consumed above, and from_chars would take a minus of its own,
            // so "+-5" has to be refused here.
            if (begin != end && (*begin == '+' || *begin == '-')) {
                m_good = false;
                return false;
            }
            r = std::from_chars(begin, end, value, std::chars_format::general);
        } else {
            std::uint64_t whole = 0;
            r = std::from_chars(begin, end, whole);
            value = static_cast<double>(whole);
        }
        // Only a float reports NotFinite. An integer too long for 64 bits falls through to the
        // next test and just ends the reading.
        if (r.ec == std::errc::result_out_of_range && isFloat) {
            m_finite = false;
            m_good = false;
            return false;
        }
        if (r.ec != std::errc() || r.ptr == begin) {
            m_good = false;
            return false;
        }
        if (negative)
            value = -value;
        m_at = static_cast<std::size_t>(r.ptr - m_text.data());
        // The separator after the value.
        if (m_at >= m_text.size()) {
            // The value itself is still delivered, but later reads fail: "1/2/3/4" yields d = 4,
            // then flag false and count 0.
            m_good = false;
            return true;
        }
        ++m_at;
        return true;
    }

    const std::string& m_text;
    std::size_t m_at = 0;
    bool m_good = true;
    bool m_finite = true;
};

} // namespace

EnvelopeRead readSoundEnvelope(const std::string& text, SoundEnvelope& out)
{
    EnvelopeReader in(text);
    SoundEnvelope e;
    e.a = in.readFloat();
    e.b = in.readFloat();
    e.c = in.readFloat();
    e.d = in.readFloat();
    e.flag = in.readFlag();
    const unsigned count = in.readCount();
    if (!in.finite())
        return EnvelopeRead::NotFinite;
    // Comes before the good() test, so a text that broke off at or before the count is applied
    // with what was read.
    if (count == 0) {
        out = std::move(e);
        return EnvelopeRead::Applied;
    }
    // A huge declared count costs nothing, as both loops stop at the first failed read.
    for (unsigned i = 0; i < count && in.good(); ++i)
        for (int k = 0; k < 3 && in.good(); ++k) {
            const float f = in.readFloat();
            // Kept only once its separator was read.
            if (in.good())
                e.points.push_back(f);
        }
    if (!in.finite())
        return EnvelopeRead::NotFinite;
    if (!in.good())
        return EnvelopeRead::Incomplete;
    out = std::move(e);
    return EnvelopeRead::Applied;
}

std::string writeSoundEnvelope(float a, float b, float c, float d, bool flag, unsigned count, const float* points)
{
    std::string text;
    for (float f : {a, b, c, d}) {
        io::appendConsoleFloat(text, f);
        text += '/';
    }
    text += flag ? "1/" : "0/";
    io::appendConsoleU32(text, count);
    text += '/';
    if (points)
        for (std::size_t i = 0; i < std::size_t{count} * 3; ++i) {
            io::appendConsoleFloat(text, points[i]);
            text += '/';
        }
    return text;
}

} // namespace sound

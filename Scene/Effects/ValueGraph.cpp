/*
 * Keeps a curve as 102 stored points, some of them keys and the rest filled in from the keys, so
 * that reading it takes a lookup and at most one blend. setKey and readText both mark their keys
 * first and then call interpolate, which rewrites the points between. The text form carries the
 * keys alone; readText rebuilds the other points from them and the default value.
 */
#include "Scene/Effects/ValueGraph.h"

#include "IO/Console/ConsoleTypes.h"

#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

namespace world {

void ValueGraph::reset(float defaultValue)
{
    m_defaultValue = defaultValue;
    for (float& v : m_values)
        v = defaultValue;
    m_keys.reset();
}

bool ValueGraph::setKey(int index, float value)
{
    if (index < 0 || index > kLastIndex)
        return false;
    m_values[index] = value;
    m_keys.set(index);
    interpolate();
    return true;
}

void ValueGraph::interpolate()
{
    int j = 0;
    while (j < kLastIndex - 1) {
        int i = j + 1;
        while (i <= kLastIndex && !m_keys.test(i))
            ++i;
        // No key is left ahead: the last point takes the current value, so the segment below comes
        // out flat.
        if (i > kLastIndex) {
            i = kLastIndex;
            m_values[kLastIndex] = m_values[j];
        }
        // The ends keep their values exactly; the points between run
        // linearly from one to the other.
        const float from = m_values[j];
        const float to = m_values[i];
        const float span = static_cast<float>(i - j);
        // With a default of 0 and the keys 10/2 and 20/4, point 5 becomes (5 * 2 + 5 * 0) / 10 =
        // 1, point 15 becomes 3, and the points after 20 stay at 4.
        for (int k = j + 1; k < i; ++k)
            m_values[k] = (static_cast<float>(k - j) * to + static_cast<float>(i - k) * from) / span;
        j = i;
    }
}

float ValueGraph::sample(float x) const
{
    // Written as a negation so that NaN, which fails the test, ends at 0 as well.
    if (!(x > 0.0f))
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    const float scaled = x * 100.0f;
    // x = 0.125 gives 12.5, so points 12 and 13 count half each. x = 1 gives point 100 exactly as
    // stored.
    const int i = static_cast<int>(scaled);
    const float f = scaled - static_cast<float>(i);
    return f == 0.0f ? m_values[i] : (1.0f - f) * m_values[i] + f * m_values[i + 1];
}

void ValueGraph::appendText(std::string& out) const
{
    bool first = true;
    for (int k = 0; k < kPointCount; ++k) {
        if (!m_keys.test(k))
            continue;
        if (!first)
            out += '|';
        first = false;
        io::appendConsoleInt(out, k);
        out += '/';
        io::appendConsoleFloat(out, m_values[k]);
    }
}

std::string ValueGraph::text() const
{
    std::string out;
    appendText(out);
    return out;
}

void ValueGraph::write(std::ostream& out) const
{
    const std::string t = text();
    out.write(t.data(), static_cast<std::streamsize>(t.size()));
}

bool ValueGraph::readText(std::string_view text, std::string& error)
{
    // Pairs gather here first, so a bad one late in the text leaves the graph untouched.
    std::vector<std::pair<int, float>> keys;
    std::size_t at = 0;
    while (true) {
        std::size_t end = text.find('|', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view pair = text.substr(at, end - at);
        const std::size_t slash = pair.find('/');
        int index = 0;
        float value = 0.0f;
        if (slash == std::string_view::npos || !io::readConsoleInt(pair.substr(0, slash), index) ||
            pair.substr(0, slash).find_first_not_of("0123456789") != std::string_view::npos) {
            error = "\"" + std::string(pair) + "\" is no index/value pair";
            return false;
        }
        if (index < 0 || index > kLastIndex) {
            error = "the index " + std::string(pair.substr(0, slash)) + " is outside 0 to 101";
            return false;
        }
        const std::string_view valueText = pair.substr(slash + 1);
        if (valueText.empty() || !io::readConsoleFloat(valueText, value) || !std::isfinite(value) ||
            valueText.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
            error = "the value \"" + std::string(valueText) + "\" is no finite number";
            return false;
        }
        keys.emplace_back(index, value);
        if (end == text.size())
            break;
        // After a trailing bar the next pair is empty and is refused; an empty text fails the same
        // way.
        at = end + 1;
    }
    // Drops the former keys and puts point 0 back to the default, from which the first segment
    // starts unless index 0 is given.
    reset(m_defaultValue);
    // Taken in text order, so the last pair wins for a repeated index.
    for (const auto& key : keys) {
        m_values[key.first] = key.second;
        m_keys.set(key.first);
    }
    interpolate();
    return true;
}

bool ValueGraph::operator==(const ValueGraph& other) const
{
    if (m_defaultValue != other.m_defaultValue || m_keys != other.m_keys)
        return false;
    for (int k = 0; k < kPointCount; ++k)
        if (m_values[k] != other.m_values[k])
            return false;
    return true;
}

} // namespace world

#pragma once
// A value over the indexes 0 to 101 (point k stands for the fraction k / 100;
// point 101 is the guard read at the fraction 1), given by key points and
// interpolated linearly between them: from point 0 up to the first key,
// between consecutive keys, and flat after the last key. The emitter's
// intensity over time, the particle's four curves and the engine's torque
// and gear ratio curves are value graphs. Its text form lists the keys in
// ascending index as "index/value" joined by "|".

#include <bitset>
#include <iosfwd>
#include <string>
#include <string_view>

namespace world {

class ValueGraph {
public:
    static constexpr int kPointCount = 102;
    static constexpr int kLastIndex = 101;

    explicit ValueGraph(float defaultValue = 0.0f) { reset(defaultValue); }

    // Every point takes the default value; no key is left.
    void reset(float defaultValue);
    float getDefaultValue() const { return m_defaultValue; }
    // Stores the value at index (0..101) as a key and interpolates. An index
    // outside changes nothing and answers false.
    bool setKey(int index, float value);
    bool isKey(int index) const { return index >= 0 && index < kPointCount && m_keys.test(index); }
    bool hasKey() const { return m_keys.any(); }
    float getValue(int index) const { return index >= 0 && index < kPointCount ? m_values[index] : 0.0f; }
    // Recomputes the points between keys: each segment from one key (or
    // point 0) to the next runs linearly; after the last key the points keep
    // its value; a last key at 100 leaves point 101 as it was.
    void interpolate();
    // The graph at the fraction x, linear between points; x is clamped into
    // 0..1 (a non-finite x reads 0).
    float sample(float x) const;

    // The text form ("10/2|20/4"); nothing for a graph without keys.
    void write(std::ostream& out) const;
    void appendText(std::string& out) const;
    std::string text() const;
    // Reads a text form: "index/value" pairs joined by "|", indexes 0 to 101,
    // finite values. On success the graph is reset to its default and takes
    // exactly those keys; otherwise it is kept and error says why.
    bool readText(std::string_view text, std::string& error);

    bool operator==(const ValueGraph& other) const;

private:
    float m_defaultValue = 0.0f;
    float m_values[kPointCount] = {};
    std::bitset<kPointCount> m_keys;
};

} // namespace world

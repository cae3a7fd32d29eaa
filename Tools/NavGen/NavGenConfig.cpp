// Parsing the export's config.dat and CombatArea.dat.

#include "Tools/NavGen/NavGenConfig.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace navgen {

namespace {

// A list may hold at most this many entries (far above any level).
constexpr long kMaxListEntries = 1000000;

// Hands out lines one at a time and counts them, so number() is the line last returned, counted
// from 1, and 0 before the first. It refers to the text, which must outlive it.
class Lines {
public:
    explicit Lines(const std::string& text) : m_text(text) {}

    // The next line without its end ("\n" or "\r\n"); false at the end.
    bool next(std::string& line)
    {
        if (m_pos >= m_text.size())
            return false;
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string::npos)
            end = m_text.size();
        line.assign(m_text, m_pos, end - m_pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // For a last line without "\n" this lands one past the size, which is why the test above
        // uses >=. A text that ends in "\n" yields no extra empty line.
        m_pos = end + 1;
        ++m_number;
        return true;
    }
    int number() const { return m_number; }

private:
    const std::string& m_text;
    std::size_t m_pos = 0;
    int m_number = 0;
};

// Accepts a number only if it fills the whole text apart from blanks around it: " +2.5 " gives
// 2.5, while "2.5m" and an empty text fail.
bool parseNumber(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    // from_chars takes a leading minus but no plus.
    if (begin < end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    // "inf" and "nan" parse without error, so finiteness needs its own test.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Splits at single blanks (runs of blanks count as one).
std::vector<std::string> tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        std::size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        // Blanks at the end of the line leave an empty stretch here, which must not become a
        // token.
        if (end > pos)
            out.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// A mesh file stem: 1 to 63 letters, digits or "_".
bool isPlainStem(const std::string& name)
{
    if (name.empty() || name.size() > 63)
        return false;
    // Plain character ranges keep the result independent of the locale, and rule out dots, slashes
    // and blanks.
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Reads the items in the order its methods are called, each taking its lines from the shared
// m_lines. A method that returns false has already set the error text, so callers just stop and
// pass the false on.
class Parser {
public:
    Parser(const std::string& text, std::string& error) : m_lines(text), m_error(error) {}

    // Blames the line last read, and returns false so that a caller can report and leave in one
    // statement.
    bool fail(const std::string& message)
    {
        m_error = "line " + std::to_string(m_lines.number()) + ": " + message;
        return false;
    }

    bool labelled(const char* label, std::string& rest)
    {
        std::string line;
        if (!m_lines.next(line)) {
            // No line was read, so number() still gives the last one; the missing line would be
            // the next.
            m_error = "line " + std::to_string(m_lines.number() + 1) + ": \"" + label + "\" missing";
            return false;
        }
        // The colon is part of the comparison, so a longer label that merely begins with this one
        // does not match. The label must start the line, without blanks before it.
        const std::string prefix = std::string(label) + ":";
        if (line.compare(0, prefix.size(), prefix) != 0)
            return fail(std::string("expected \"") + label + ":\"");
        rest = line.substr(prefix.size());
        return true;
    }

    bool number(const char* label, double& value, double lo, double hi)
    {
        std::string rest;
        if (!labelled(label, rest))
            return false;
        if (!parseNumber(rest, value))
            return fail(std::string("\"") + label + "\" is not a finite number");
        // Both limits are allowed values.
        if (value < lo || value > hi)
            return fail(std::string("\"") + label + "\" " + std::to_string(value) + " is outside " +
                        std::to_string(lo) + " to " + std::to_string(hi));
        return true;
    }

    // The limits are applied before the cast, so the value fits a long. "3.0" counts as 3, while
    // "2.5" is refused.
    bool count(const char* label, long& n)
    {
        double value = 0.0;
        if (!number(label, value, 0.0, static_cast<double>(kMaxListEntries)))
            return false;
        if (value != std::floor(value))
            return fail(std::string("\"") + label + "\" is not a whole number");
        n = static_cast<long>(value);
        return true;
    }

    bool keyPoints(const char* label, std::vector<std::array<double, 3>>& out)
    {
        long n = 0;
        if (!count(label, n))
            return false;
        // The list grows with the lines found and is not sized from the declared count. Entries
        // are numbered from 0 in the message below.
        for (long i = 0; i < n; ++i) {
            std::string line;
            if (!m_lines.next(line)) {
                m_error = "line " + std::to_string(m_lines.number() + 1) + ": key point " + std::to_string(i) +
                          " of " + std::to_string(n) + " missing";
                return false;
            }
            const std::vector<std::string> parts = tokens(line);
            std::array<double, 3> p{};
            // A blank line inside the list is taken as an entry and fails here, having no tokens.
            if (parts.size() != 3 || !parseNumber(parts[0], p[0]) || !parseNumber(parts[1], p[1]) ||
                !parseNumber(parts[2], p[2]))
                return fail("a key point is not three finite numbers");
            out.push_back(p);
        }
        return true;
    }

    // n lines whose first token is a mesh stem; `second` requires a second
    // token ("IW"/"INW" when `destructible`).
    bool meshList(const char* label, std::vector<std::string>& out, bool second, bool destructible)
    {
        // Only the stem is stored. The second token is checked but dropped, and further tokens are
        // ignored.
        long n = 0;
        if (!count(label, n))
            return false;
        for (long i = 0; i < n; ++i) {
            std::string line;
            if (!m_lines.next(line)) {
                m_error = "line " + std::to_string(m_lines.number() + 1) + ": mesh " + std::to_string(i) + " of " +
                          std::to_string(n) + " under \"" + label + "\" missing";
                return false;
            }
            const std::vector<std::string> parts = tokens(line);
            if (parts.empty() || !isPlainStem(parts[0]))
                return fail("a mesh name is not 1 to 63 letters, digits or \"_\"");
            if (second && parts.size() < 2)
                return fail("mesh \"" + parts[0] + "\" has no second item");
            // Reads parts[1] without a size check of its own, so destructible may be set only
            // together with second, which has just made sure of two tokens.
            if (destructible && parts[1] != "IW" && parts[1] != "INW")
                return fail("mesh \"" + parts[0] + "\" is neither \"IW\" nor \"INW\"");
            out.push_back(parts[0]);
        }
        return true;
    }

    // Reads one of the four values of a mover, with the label made from the value's name and the
    // kind: part 1 with "Vehicle" expects "RadiusVehicle:".
    bool mover(MoverParameters& m, const char* kind, int part)
    {
        const std::string k = kind;
        switch (part) {
        case 0:
            // The joined label is a temporary that lives until the call returns, long enough for
            // number() to use its characters.
            return number(("MaxSlope" + k).c_str(), m.maxSlope, 0.0, 1.5707963267948966);
        case 1:
            return number(("Radius" + k).c_str(), m.radius, 0.0, 100.0);
        case 2:
            return number(("HeadClearance" + k).c_str(), m.headClearance, 0.0, 1000.0);
        default:
            return number(("AllowedThresholdHeight" + k).c_str(), m.stepHeight, 0.0, 1000.0);
        }
    }

    // Allows blank lines after the last item and fails on the first line holding anything else.
    bool end()
    {
        std::string line;
        while (m_lines.next(line))
            if (line.find_first_not_of(" \t") != std::string::npos)
                return fail("text after the last item");
        return true;
    }

    // Open to parseCombatArea, which reads its lines directly because that text has no labels.
    Lines m_lines;
    std::string& m_error;
};

} // namespace

// Parses into a local config and moves it to out at the end, so a failure leaves the caller's
// config as it was.
bool parseNavGenConfig(const std::string& text, NavGenConfig& out, std::string& error)
{
    NavGenConfig config;
    Parser p(text, error);
    // The text alternates between the two movers value by value: MaxSlopeInfantry,
    // MaxSlopeVehicle, RadiusInfantry, RadiusVehicle and so on.
    for (int part = 0; part < 4; ++part)
        if (!p.mover(config.infantry, "Infantry", part) || !p.mover(config.vehicle, "Vehicle", part))
            return false;
    // The order of these calls is the order of the items in the text, and the chain stops at the
    // first failure, so its message is the one reported. Moving a call changes the accepted
    // format.
    if (!p.number("MaxWaterDepth", config.maxWaterDepth, 0.0, 1000.0) ||
        !p.number("WaterLevel", config.waterLevel, -1.0e6, 1.0e6) ||
        !p.keyPoints("Infantry_NumberOfKeyPoints", config.infantryKeyPoints) ||
        !p.keyPoints("Vehicle_NumberOfKeyPoints", config.vehicleKeyPoints) ||
        !p.meshList("NumberOfMeshes", config.meshes, true, false) ||
        !p.meshList("NumberOfDestructableMeshes", config.destructibleMeshes, true, true) ||
        !p.meshList("NumberOfWaterMeshes", config.waterMeshes, false, false) ||
        !p.meshList("NumberOfLadders", config.ladders, true, false) || !p.end())
        return false;
    out = std::move(config);
    return true;
}

// Expects a bare count on the first line, then one line of two numbers per point. As with the
// config, out changes only on success.
bool parseCombatArea(const std::string& text, std::vector<std::array<double, 2>>& out, std::string& error)
{
    Parser p(text, error);
    std::string line;
    double n = 0.0;
    // The range is tested before n is cast to long in the loop below; a fraction is refused by
    // comparing with its floor.
    if (!p.m_lines.next(line) || !parseNumber(line, n) || n < 0 || n > kMaxListEntries || n != std::floor(n))
        return p.fail("the point count is not a whole number from 0 to 1000000");
    std::vector<std::array<double, 2>> points;
    for (long i = 0; i < static_cast<long>(n); ++i) {
        if (!p.m_lines.next(line)) {
            error = "line " + std::to_string(p.m_lines.number() + 1) + ": point " + std::to_string(i) + " of " +
                    std::to_string(static_cast<long>(n)) + " missing";
            return false;
        }
        const std::vector<std::string> parts = tokens(line);
        std::array<double, 2> xz{};
        if (parts.size() != 2 || !parseNumber(parts[0], xz[0]) || !parseNumber(parts[1], xz[1]))
            return p.fail("a point is not two finite numbers");
        points.push_back(xz);
    }
    // Points beyond the declared count are an error, not ignored.
    if (!p.end())
        return false;
    out = std::move(points);
    return true;
}

} // namespace navgen

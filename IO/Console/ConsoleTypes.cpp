/*
 * Converts console values between text and raw bytes, by way of a table that leads from a type
 * name to the functions for that type. A lookup yields a description; its reader parses the text
 * into a local value and copies the bytes into the caller's cell, and its writer copies them out
 * and appends text. The table is shared by the whole process, starts with the built-in types and
 * holds plain pointers, so a description must stay alive while it is listed. The integer and bool
 * readers share one digit scanner, and the vector forms repeat the float reader and writer.
 */
#include "IO/Console/ConsoleTypes.h"

#include "IO/Console/ConsoleNames.h"

#include "Core/Math/NumberText.h"
#include "Core/Math/Random.h"
#include "Core/Math/Vector.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace io {

namespace {


std::size_t skipSpace(std::string_view text, std::size_t i)
{
    while (i < text.size() && isConsoleSpace(text[i]))
        ++i;
    return i;
}

// Reads the digits of an integer (after an optional sign) as an unsigned
// 64-bit magnitude, saturating. i is advanced past what was read.
bool readMagnitude(std::string_view text, std::size_t& i, bool& negative, std::uint64_t& magnitude)
{
    // Only one sign is taken and a digit must follow it directly: "-5" reads, "- 5" and "--5" do
    // not.
    i = skipSpace(text, i);
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    magnitude = 0;
    bool digits = false;
    while (i < text.size() && isConsoleDigit(text[i])) {
        const unsigned d = static_cast<unsigned>(text[i] - '0');
        // Tests before multiplying, since the product itself could wrap. With magnitude
        // 1844674407370955161 a digit 5 still fits and gives exactly UINT64_MAX, while a 6
        // saturates. Once saturated it stays there, so the callers' range checks see any overlong
        // number as too large.
        if (magnitude > (UINT64_MAX - d) / 10)
            magnitude = UINT64_MAX;
        else
            magnitude = magnitude * 10 + d;
        digits = true;
        ++i;
    }
    // False when no digit was seen, as for empty text or a lone sign.
    return digits;
}

// A decimal number (sign, digits, point, exponent) as the math library's
// number reader takes it: parsed as double, then narrowed to float.
bool readFloatAt(std::string_view text, std::size_t& i, float& value)
{
    return math::text::readFloat(text, i, value);
}

// Cells are untyped bytes, so values go in and out by memcpy, which asks nothing of the pointer's
// alignment. T must be trivially copyable.
template <class T>
T loadValue(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <class T>
void storeValue(void* p, const T& v)
{
    std::memcpy(p, &v, sizeof(T));
}

// --- built-in types --------------------------------------------------------

bool readInt(const ConsoleType&, std::string_view text, void* cell)
{
    int v = 0;
    const bool ok = readConsoleInt(text, v);
    // Stored on failure too: "99999999999" leaves INT_MAX in the cell, the limit readConsoleInt
    // chose.
    storeValue(cell, v);
    return ok;
}
void writeInt(const ConsoleType&, const void* value, std::string& out) { appendConsoleInt(out, loadValue<int>(value)); }
int compareInt(const void* a, const void* b)
{
    const int x = loadValue<int>(a), y = loadValue<int>(b);
    // Compared rather than subtracted, because a difference such as INT_MIN - 1 would overflow.
    return x < y ? -1 : (x > y ? 1 : 0);
}
// The cast drops the fraction toward zero: 2.9 is stored as 2 and -2.9 as -2.
void intFromDouble(double value, void* cell) { storeValue(cell, static_cast<int>(value)); }

bool readU32(const ConsoleType&, std::string_view text, void* cell)
{
    std::uint32_t v = 0;
    const bool ok = readConsoleU32(text, v);
    storeValue(cell, v);
    return ok;
}
void writeU32(const ConsoleType&, const void* value, std::string& out)
{
    appendConsoleU32(out, loadValue<std::uint32_t>(value));
}
int compareU32(const void* a, const void* b)
{
    const std::uint32_t x = loadValue<std::uint32_t>(a), y = loadValue<std::uint32_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
void u32FromDouble(double value, void* cell) { storeValue(cell, static_cast<std::uint32_t>(value)); }

bool readFloat(const ConsoleType&, std::string_view text, void* cell)
{
    float v = 0.0f;
    const bool ok = readConsoleFloat(text, v);
    storeValue(cell, v);
    return ok;
}
void writeFloat(const ConsoleType&, const void* value, std::string& out)
{
    appendConsoleFloat(out, loadValue<float>(value));
}
int compareFloat(const void* a, const void* b)
{
    const float x = loadValue<float>(a), y = loadValue<float>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
void floatFromDouble(double value, void* cell) { storeValue(cell, static_cast<float>(value)); }

bool readBool(const ConsoleType&, std::string_view text, void* cell)
{
    bool v = false;
    const bool ok = readConsoleBool(text, v);
    storeValue(cell, v);
    return ok;
}
void writeBool(const ConsoleType&, const void* value, std::string& out) { out += loadValue<bool>(value) ? '1' : '0'; }

// The bytes are handled as N consecutive floats, so V must have just that layout. Unlike the
// scalar readers, a failure leaves the cell untouched, with the zero bytes it held on entry.
template <class V, int N>
bool readVector(const ConsoleType&, std::string_view text, void* cell)
{
    float values[N] = {};
    const bool ok = readConsoleFloats(text, values, N);
    if (ok)
        std::memcpy(cell, values, sizeof(values));
    return ok;
}
template <class V, int N>
void writeVector(const ConsoleType&, const void* value, std::string& out)
{
    float values[N];
    std::memcpy(values, value, sizeof(values));
    appendConsoleFloats(out, values, N);
}

bool readDistribution(const ConsoleType&, std::string_view text, void* cell)
{
    math::RandomDistribution d;
    const bool ok = math::parseRandomDistribution(consoleWord(text), d);
    storeValue(cell, d);
    return ok;
}
void writeDistribution(const ConsoleType&, const void* value, std::string& out)
{
    out += math::toString(loadValue<math::RandomDistribution>(value));
}

// Works only for descriptions whose context points to a ConsoleEnumInfo, as makeConsoleEnumType
// sets it. The value is stored even for an unknown word, so that the cell receives the "none"
// value parse answers.
bool readEnum(const ConsoleType& type, std::string_view text, void* cell)
{
    const auto* info = static_cast<const ConsoleEnumInfo*>(type.context);
    int v = 0;
    const bool ok = info->parse(consoleWord(text), v);
    storeValue(cell, v);
    return ok;
}
void writeEnum(const ConsoleType& type, const void* value, std::string& out)
{
    static_cast<const ConsoleEnumInfo*>(type.context)->print(loadValue<int>(value), out);
}

// Readers copy whole values into a cell without checking its size, so the larger built-in types
// are checked here at compile time.
static_assert(sizeof(math::Vec4) <= kConsoleCellSize);
static_assert(sizeof(math::RandomDistribution) <= kConsoleCellSize);

// Entries follow the field order of ConsoleType: name, size, read, write, compare, fromDouble,
// context. The types without compare and fromDouble cannot have a range, and "std::string" has no
// functions at all, so its pointers must not be called.
const ConsoleType kBuiltins[] = {
    {"int", sizeof(int), &readInt, &writeInt, &compareInt, &intFromDouble, nullptr},
    {"U32", sizeof(std::uint32_t), &readU32, &writeU32, &compareU32, &u32FromDouble, nullptr},
    {"float", sizeof(float), &readFloat, &writeFloat, &compareFloat, &floatFromDouble, nullptr},
    {"bool", sizeof(bool), &readBool, &writeBool, nullptr, nullptr, nullptr},
    {"std::string", 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Vec2", sizeof(math::Vec2), &readVector<math::Vec2, 2>, &writeVector<math::Vec2, 2>, nullptr, nullptr, nullptr},
    {"Vec3", sizeof(math::Vec3), &readVector<math::Vec3, 3>, &writeVector<math::Vec3, 3>, nullptr, nullptr, nullptr},
    {"Vec4", sizeof(math::Vec4), &readVector<math::Vec4, 4>, &writeVector<math::Vec4, 4>, nullptr, nullptr, nullptr},
    {"RandomDistribution", sizeof(math::RandomDistribution), &readDistribution, &writeDistribution, nullptr, nullptr,
     nullptr},
};

// The type table: a handful of names, searched linearly (a lookup happens
// when a command is built, never per call).
std::vector<const ConsoleType*>& typeTable()
{
    // Built on the first call, so a registration made during static initialisation already finds
    // the built-in types in place.
    static std::vector<const ConsoleType*> table = [] {
        std::vector<const ConsoleType*> t;
        for (const ConsoleType& type : kBuiltins)
            t.push_back(&type);
        return t;
    }();
    return table;
}

} // namespace

bool registerConsoleType(const ConsoleType* type)
{
    // The first description of a name wins; replaceConsoleType is the way to override one.
    if (!type || !type->name || findConsoleType(type->name))
        return false;
    typeTable().push_back(type);
    return true;
}

bool unregisterConsoleType(const ConsoleType* type)
{
    std::vector<const ConsoleType*>& table = typeTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        // Matched by address, not by name: another description with the same name stays. The
        // return right after erase matters, since erase invalidates the iterator.
        if (*it == type) {
            table.erase(it);
            return true;
        }
    }
    return false;
}

const ConsoleType* replaceConsoleType(const ConsoleType* type)
{
    if (!type || !type->name)
        return nullptr;
    // entry refers to the table slot itself, so the assignment swaps the description in place. If
    // B replaces A, the call answers A, and passing A later answers B and restores the first
    // state. Null means either that the type was added or that the argument was refused.
    for (const ConsoleType*& entry : typeTable()) {
        if (std::strcmp(entry->name, type->name) == 0) {
            const ConsoleType* old = entry;
            entry = type;
            return old;
        }
    }
    typeTable().push_back(type);
    return nullptr;
}

const ConsoleType* findConsoleType(std::string_view name)
{
    // The comparison needs a non-null name, which is why both ways into the table refuse a
    // description without one. Case matters here.
    for (const ConsoleType* type : typeTable())
        if (name == type->name)
            return type;
    return nullptr;
}

void makeConsoleEnumType(ConsoleType& type, const char* name, const ConsoleEnumInfo& info)
{
    type.name = name;
    type.size = sizeof(int);
    type.read = &readEnum;
    type.write = &writeEnum;
    type.compare = nullptr;
    type.fromDouble = nullptr;
    // Only the address is kept, so info must live as long as the type is used.
    type.context = &info;
}

// The result is a view into text and is valid only as long as that text. "  red blue" gives "red";
// empty or all-white text gives an empty view.
std::string_view consoleWord(std::string_view text)
{
    std::size_t i = skipSpace(text, 0);
    std::size_t end = i;
    while (end < text.size() && !isConsoleSpace(text[end]))
        ++end;
    return text.substr(i, end - i);
}

bool readConsoleInt(std::string_view text, int& value)
{
    std::size_t i = 0;
    bool negative = false;
    std::uint64_t m = 0;
    if (!readMagnitude(text, i, negative, m)) {
        value = 0;
        return false;
    }
    // Out of range: the nearest limit, as a stream reader stores it.
    if (negative) {
        // The negative side reaches one further, to 2147483648, so "-2147483648" is accepted. The
        // negation is done in 64 bits because that magnitude does not fit an int.
        if (m > static_cast<std::uint64_t>(INT_MAX) + 1) {
            value = INT_MIN;
            return false;
        }
        value = static_cast<int>(-static_cast<std::int64_t>(m));
    } else {
        if (m > static_cast<std::uint64_t>(INT_MAX)) {
            value = INT_MAX;
            return false;
        }
        value = static_cast<int>(m);
    }
    return true;
}

bool readConsoleU32(std::string_view text, std::uint32_t& value)
{
    std::size_t i = 0;
    bool negative = false;
    std::uint64_t m = 0;
    if (!readMagnitude(text, i, negative, m)) {
        value = 0;
        return false;
    }
    // The range check looks at the magnitude before the sign is applied: "-1" passes and wraps to
    // 4294967295, but "-4294967296" fails and gives UINT32_MAX.
    if (m > UINT32_MAX) {
        value = UINT32_MAX;
        return false;
    }
    // A minus sign wraps around, as the C library's unsigned readers do.
    value = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(m)) : static_cast<std::uint32_t>(m);
    return true;
}

bool readConsoleFloat(std::string_view text, float& value)
{
    std::size_t i = 0;
    float v = 0.0f;
    if (!readFloatAt(text, i, v)) {
        value = 0.0f;
        return false;
    }
    value = v;
    return true;
}

bool readConsoleBool(std::string_view text, bool& value)
{
    // A stream reads a number: 0 is false, 1 true; any other number is true
    // and a failure; no number at all is false and a failure.
    std::size_t i = 0;
    // Going through the magnitude makes "-0" a valid false, "2" and "-1" true with a failure, and
    // the word "true" a false with a failure.
    bool negative = false;
    std::uint64_t m = 0;
    if (!readMagnitude(text, i, negative, m)) {
        value = false;
        return false;
    }
    if (m == 0) {
        value = false;
        return true;
    }
    value = true;
    return m == 1 && !negative;
}

bool readConsoleFloats(std::string_view text, float* values, int count)
{
    // Numbers collect here first so that values stays unchanged when a later one fails. The array
    // limits count to 4.
    float read[4] = {};
    std::size_t i = 0;
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            // One separator character of any kind after optional white space.
            i = skipSpace(text, i);
            if (i >= text.size())
                return false;
            // White space alone does not separate: "1/2" and "1 , 2" read as two numbers, but in
            // "1 2" the 2 is itself taken as the separator and no number is left.
            ++i;
        }
        if (!readFloatAt(text, i, read[k]))
            return false;
    }
    for (int k = 0; k < count; ++k)
        values[k] = read[k];
    return true;
}

void appendConsoleInt(std::string& out, int value)
{
    // The longest int, "-2147483648", takes 11 characters. to_chars writes no terminating zero, so
    // the length comes from r.ptr.
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, r.ptr);
}

void appendConsoleU32(std::string& out, std::uint32_t value)
{
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, r.ptr);
}

void appendConsoleFloat(std::string& out, float value)
{
    // The "%g" form with six significant digits, independent of the locale.
    char buffer[32];
    // Digits beyond the sixth are lost: 1234567 becomes "1.23457e+06", so reading the text back
    // may give a slightly different value.
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    out.append(buffer, r.ptr);
}

void appendConsoleFloats(std::string& out, const float* values, int count)
{
    for (int k = 0; k < count; ++k) {
        // The '/' is one of the separators readConsoleFloats skips, so the text can be read back:
        // 1, 2.5 and 0 give "1/2.5/0".
        if (k > 0)
            out += '/';
        appendConsoleFloat(out, values[k]);
    }
}

} // namespace io

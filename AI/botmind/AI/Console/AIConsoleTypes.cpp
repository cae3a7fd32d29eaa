/*
 * Teaches the console to read, write and compare the AI's value types: doubles, unsigned numbers,
 * vectors, material ids and enumerations. Each type is a table entry whose functions work on an
 * untyped memory cell; the cell readers pass the text to a parser such as readAIDouble or
 * readAIVector and store what it yields. Registration adds the entries to the console and puts the
 * AI's Vec2 and Vec3 in place of the ones already there, remembering those. Withdrawal takes the
 * entries out and puts the remembered ones back. Both share one static record whose flag makes a
 * repeated call harmless.
 */
#include "AI/Console/AIConsoleTypes.h"

#include "AI/Console/AIEnumerationTexts.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/ConsoleTypes.h"

#include "Core/Math/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ai {

namespace {

using namespace texts;

// Cells arrive as void pointers with no promise of type or alignment, so load and store copy bytes
// instead of casting. T must be trivially copyable.
template <class T>
T load(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <class T>
void store(void* p, const T& v)
{
    std::memcpy(p, &v, sizeof(T));
}

// The cell is written even when reading fails, and then holds 0, because readAIDouble clears its
// result first. The caller learns of the failure only from the return value.
bool readDoubleCell(const io::ConsoleType&, std::string_view text, void* cell)
{
    double v = 0.0;
    const bool ok = readAIDouble(text, v);
    store(cell, v);
    return ok;
}
// %g keeps six significant digits, so 1234567 is written as 1.23457e+06 and does not read back
// exactly.
void writeDoubleCell(const io::ConsoleType&, const void* value, std::string& out)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", load<double>(value));
    out += buffer;
}
int compareDouble(const void* a, const void* b)
{
    const double x = load<double>(a), y = load<double>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
void doubleFromDouble(double value, void* cell) { store(cell, value); }

bool readU32Cell(const io::ConsoleType&, std::string_view text, void* cell)
{
    std::uint32_t v = 0;
    const bool ok = readAIU32(text, v);
    store(cell, v);
    return ok;
}
void writeU32Cell(const io::ConsoleType&, const void* value, std::string& out)
{
    io::appendConsoleU32(out, load<std::uint32_t>(value));
}
// Compares instead of subtracting, since an unsigned difference wraps: 1 - 2 would come out as a
// huge positive number.
int compareU32(const void* a, const void* b)
{
    const std::uint32_t x = load<std::uint32_t>(a), y = load<std::uint32_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
// Clamps before the cast, because converting an out-of-range double to an unsigned integer is
// undefined. -3 gives 0, 5000000000 gives 4294967295 and 2.9 is cut to 2.
void u32FromDouble(double value, void* cell)
{
    store(cell, static_cast<std::uint32_t>(value < 0.0 ? 0.0 : (value > 4294967295.0 ? 4294967295.0 : value)));
}

// N floats are always copied into the cell, also after a failure, so the cell must be at least N *
// sizeof(float) bytes: 8 for two, 12 for three.
template <int N>
bool readVectorCell(const io::ConsoleType&, std::string_view text, void* cell)
{
    float values[N] = {};
    const bool ok = readAIVector(text, values, N);
    std::memcpy(cell, values, sizeof(values));
    return ok;
}
template <int N>
void writeVectorCell(const io::ConsoleType&, const void* value, std::string& out)
{
    float values[N];
    std::memcpy(values, value, sizeof(values));
    io::appendConsoleFloats(out, values, N);
}

bool readMaterialCell(const io::ConsoleType&, std::string_view text, void* cell)
{
    // Starts from the cell's present value rather than 0, so whatever readMaterialId leaves
    // unchanged is stored back as it was.
    std::uint8_t v = load<std::uint8_t>(cell);
    const bool ok = readMaterialId(text, v);
    store(cell, v);
    return ok;
}
void writeMaterialCell(const io::ConsoleType&, const void* value, std::string& out)
{
    io::appendConsoleU32(out, load<std::uint8_t>(value));
}

// These entries are registered by address and withdrawn by the same address, so they need static
// storage. The stated size must match what the cell functions copy. A nullptr marks an operation
// the type lacks: vectors and materials have no comparison and no conversion from double.
constexpr io::ConsoleType kDouble{"double", sizeof(double), &readDoubleCell, &writeDoubleCell, &compareDouble,
                                  &doubleFromDouble, nullptr};
constexpr io::ConsoleType kU32{"u32", 4, &readU32Cell, &writeU32Cell, &compareU32, &u32FromDouble, nullptr};
constexpr io::ConsoleType kZumUint{"zum::uint", 4, &readU32Cell, &writeU32Cell, &compareU32, &u32FromDouble,
                                   nullptr};
constexpr io::ConsoleType kVec2{"Vec2", 8, &readVectorCell<2>, &writeVectorCell<2>, nullptr, nullptr, nullptr};
constexpr io::ConsoleType kZumVec2{"zum::Vec2", 8, &readVectorCell<2>, &writeVectorCell<2>, nullptr, nullptr,
                                   nullptr};
constexpr io::ConsoleType kVec3{"Vec3", 12, &readVectorCell<3>, &writeVectorCell<3>, nullptr, nullptr, nullptr};
constexpr io::ConsoleType kZumVec3{"zum::Vec3", 12, &readVectorCell<3>, &writeVectorCell<3>, nullptr, nullptr,
                                   nullptr};
constexpr io::ConsoleType kMaterial{"materialId", 1, &readMaterialCell, &writeMaterialCell, nullptr, nullptr,
                                    nullptr};

struct EnumRow {
    const char* name;
    io::ConsoleEnumInfo info;
};

// The row index ties a name to its slot in Registration::enums. A new row enlarges kEnumCount, and
// with it that array, the name list and the loops.
const EnumRow kEnums[] = {
    {"BAPStatementType", {&readStatementType, &writeStatementType}},
    {"CombatStrengthType", {&readCombatStrengthType, &writeCombatStrengthType}},
    {"TemperatureTreeNode", {&readTemperatureTreeNode, &writeTemperatureTreeNode}},
    {"LandingZoneDirection", {&readLandingZoneDirection, &writeLandingZoneDirection}},
    {"StatusMap::Status", {&readStatus, &writeStatus}},
    {"AIStrategicObject::StrategicObjectType", {&readStrategicObjectType, &writeStrategicObjectType}},
    {"StrategyCondition::Conditional", {&readConditional, &writeConditional}},
    {"StrategyCondition::ConditionSide", {&readConditionSide, &writeConditionSide}},
    {"StrategyCondition::Compare", {&readCompare, &writeCompare}},
    {"StrategyCondition::CompareType", {&readCompareType, &writeCompareType}},
    {"StrategyCondition::ConditionStrength", {&readConditionStrength, &writeConditionStrength}},
    {"StrategyCondition::Kind", {&readConditionKind, &writeConditionKind}},
    {"InformationType", {&readInformationType, &writeInformationType}},
    {"PlayerInputMap", {&readPlayerInputMap, &writePlayerInputMap}},
    {"KitType", {&readKitType, &writeKitType}},
    {"EntityKind", {&readEntityKind, &writeEntityKind}},
};
constexpr int kEnumCount = static_cast<int>(sizeof(kEnums) / sizeof(kEnums[0]));

// The plain types, then the enumerations; the two vectors under built-in
// names are handled apart.
const io::ConsoleType* const kPlainTypes[] = {&kDouble, &kZumUint, &kU32, &kZumVec2, &kZumVec3, &kMaterial};

// Enumeration entries are built at run time, so they need storage that outlives their
// registration. The two replaced pointers keep what replaceConsoleType returned; withdrawal takes
// null to mean nothing was replaced.
struct Registration {
    io::ConsoleType enums[kEnumCount];
    const io::ConsoleType* replacedVec2 = nullptr;
    const io::ConsoleType* replacedVec3 = nullptr;
    bool registered = false;
};

Registration& registration()
{
    static Registration r;
    return r;
}

} // namespace

// Filled on the first call, with a null first slot meaning not yet filled. The 6 is the length of
// kPlainTypes and must change with it, here and in the count below. With 16 enumerations the total
// is 24: "double" at index 0, "Vec2" at 6, the first enumeration at 8.
const char* const* aiConsoleTypeNames(int& count)
{
    static const char* names[2 + 6 + kEnumCount] = {};
    if (!names[0]) {
        int i = 0;
        for (const io::ConsoleType* type : kPlainTypes)
            names[i++] = type->name;
        names[i++] = "Vec2";
        names[i++] = "Vec3";
        for (const EnumRow& row : kEnums)
            names[i++] = row.name;
    }
    count = 2 + 6 + kEnumCount;
    return names;
}

void registerAIConsoleTypes()
{
    Registration& r = registration();
    if (r.registered)
        return;
    r.registered = true;
    for (const io::ConsoleType* type : kPlainTypes)
        io::registerConsoleType(type);
    r.replacedVec2 = io::replaceConsoleType(&kVec2);
    r.replacedVec3 = io::replaceConsoleType(&kVec3);
    for (int i = 0; i < kEnumCount; ++i) {
        // The slot has to be filled in before its address goes to the console.
        io::makeConsoleEnumType(r.enums[i], kEnums[i].name, kEnums[i].info);
        io::registerConsoleType(&r.enums[i]);
    }
}

void withdrawAIConsoleTypes()
{
    Registration& r = registration();
    if (!r.registered)
        return;
    r.registered = false;
    for (const io::ConsoleType* type : kPlainTypes)
        io::unregisterConsoleType(type);
    for (int i = 0; i < kEnumCount; ++i)
        io::unregisterConsoleType(&r.enums[i]);
    // A remembered entry goes back under its name; with none, the AI's own is simply removed.
    // Either way the console no longer points at kVec2.
    if (r.replacedVec2)
        io::replaceConsoleType(r.replacedVec2);
    else
        io::unregisterConsoleType(&kVec2);
    if (r.replacedVec3)
        io::replaceConsoleType(r.replacedVec3);
    else
        io::unregisterConsoleType(&kVec3);
    r.replacedVec2 = r.replacedVec3 = nullptr;
}

// Too few components are accepted, text that is no number is not. For three components, "5" gives
// 5/5/5 and "1/2" gives 1/2/2, both true, while "1/x/3" gives 1/1/1 and false. Text after the last
// component is ignored.
bool readAIVector(std::string_view text, float* values, int count)
{
    std::size_t i = 0;
    for (int k = 0; k < count; ++k)
        values[k] = 0.0f;
    if (!math::text::readFloat(text, i, values[0]))
        return false;
    for (int k = 1; k < count; ++k) {
        // One separator character of any kind after optional blanks; a
        // component that is missing repeats the one before, and so do all
        // after it.
        std::size_t j = i;
        while (j < text.size() && io::isConsoleSpace(text[j]))
            ++j;
        float v = 0.0f;
        if (j >= text.size()) {
            for (; k < count; ++k)
                values[k] = values[k - 1];
            return true;
        }
        ++j;
        if (!math::text::readFloat(text, j, v)) {
            // Text that is not a number: the rest repeats, and the reader
            // reports it.
            for (; k < count; ++k)
                values[k] = values[k - 1];
            return false;
        }
        values[k] = v;
        i = j;
    }
    return true;
}

bool readAIU32(std::string_view text, std::uint32_t& value)
{
    // The console's unsigned reader, without its wrap-around of a minus
    // sign; a failure stores 0.
    const std::string_view word = io::consoleWord(text);
    // The word is taken only to look at its first character, so "-1" fails with 0 instead of
    // becoming 4294967295.
    if (!word.empty() && word[0] == '-') {
        value = 0;
        return false;
    }
    if (!io::readConsoleU32(text, value)) {
        value = 0;
        return false;
    }
    return true;
}

bool readAIDouble(std::string_view text, double& value)
{
    value = 0.0;
    std::size_t i = 0;
    while (i < text.size() && io::isConsoleSpace(text[i]))
        ++i;
    // from_chars accepts no leading plus, so it is skipped by hand. "+-5" keeps its plus and fails
    // below for want of digits, instead of reading as -5.
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-')
        ++i;
    // The numeric prefix: sign, digits, point, digits, exponent.
    std::size_t end = i;
    if (end < text.size() && text[end] == '-')
        ++end;
    bool digits = false;
    while (end < text.size() && io::isConsoleDigit(text[end])) {
        ++end;
        digits = true;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && io::isConsoleDigit(text[end])) {
            ++end;
            digits = true;
        }
    }
    if (!digits)
        return false;
    // The exponent counts only when a digit follows: "2e3" gives 2000, but "2e" stops before the e
    // and gives 2.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e < text.size() && io::isConsoleDigit(text[e])) {
            while (e < text.size() && io::isConsoleDigit(text[e]))
                ++e;
            end = e;
        }
    }
    double v = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + end, v);
    // A number too large for a double, such as 1e999, fails here and leaves the 0 set at the
    // start.
    if (result.ec != std::errc() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace ai

#pragma once
// Console value types: the type names commands declare for their arguments
// and results, each with a text reader and a text writer.
//
// A type is described once (ConsoleType) and found by its name. Commands keep
// their parsed arguments in small cells of kConsoleCellSize bytes; a reader
// fills a cell that holds the type's default (all bytes zero) and a writer
// appends the text form of a value. "std::string" is the one type that is
// never parsed: its values are the argument texts themselves.
//
// The numeric readers take a numeric prefix as the stream readers do ("12abc"
// reads 12, a leading '+' is accepted) and always use the "C" locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace io {

constexpr unsigned kConsoleCellSize = 16;

struct ConsoleType {
    const char* name = nullptr;
    // Bytes of a value; 0 for "std::string", which has no cell.
    unsigned size = 0;
    // Reads one value from text into cell (which holds zero bytes on entry).
    // False when the text does not parse; the cell then holds what the
    // reader left there (the type's default for every type of this library).
    bool (*read)(const ConsoleType& type, std::string_view text, void* cell) = nullptr;
    // Appends the text form of the value.
    void (*write)(const ConsoleType& type, const void* value, std::string& out) = nullptr;
    // Order of two values (negative, 0, positive); null for unordered types,
    // which cannot have a range.
    int (*compare)(const void* a, const void* b) = nullptr;
    // Stores a number as a value of the type (range bounds); null with compare.
    void (*fromDouble)(double value, void* cell) = nullptr;
    // Free for the type's own use (the enumeration types keep their tables).
    const void* context = nullptr;
};

// Adds a type to the table. The table keeps the pointer, so the description
// must live as long as the program. False (and no change) when a type of
// that name exists already.
bool registerConsoleType(const ConsoleType* type);
// Takes a registered type out of the table again (a library withdrawing its
// types when it stops). False when the table does not hold that description.
bool unregisterConsoleType(const ConsoleType* type);
// Puts type in the place of the type of the same name (a module whose
// commands read a built-in name in their own way) and answers the one it
// replaced; registers it and answers null when no type has the name. The
// replaced description is put back with another replaceConsoleType.
const ConsoleType* replaceConsoleType(const ConsoleType* type);
// The type of that exact name, or null. The built-in types ("int", "U32",
// "float", "bool", "std::string", "Vec2", "Vec3", "Vec4",
// "RandomDistribution") are always there.
const ConsoleType* findConsoleType(std::string_view name);

// An enumeration type: values are ints (4 bytes); the reader maps an unknown
// word to the enumeration's "none" value and reports the failure.
struct ConsoleEnumInfo {
    // Reads one word; false for an unknown word (value holds "none" then).
    bool (*parse)(std::string_view word, int& value) = nullptr;
    // Appends the name of the value (what the enumeration writes for a value
    // without a name).
    void (*print)(int value, std::string& out) = nullptr;
};
// Fills type as an enumeration type of that name; register it afterwards.
void makeConsoleEnumType(ConsoleType& type, const char* name, const ConsoleEnumInfo& info);

// The word a stream reader would take: leading white space skipped, up to
// the next white space.
std::string_view consoleWord(std::string_view text);

// Text readers of the built-in types (see the top of this file). On failure
// the value is the reader's default (0, false, the zero vector).
bool readConsoleInt(std::string_view text, int& value);
bool readConsoleU32(std::string_view text, std::uint32_t& value);
bool readConsoleFloat(std::string_view text, float& value);
bool readConsoleBool(std::string_view text, bool& value);
// count numbers (2 to 4) with one separator character of any kind between
// them; all or nothing.
bool readConsoleFloats(std::string_view text, float* values, int count);

// Text writers: integers in decimal, floats as a stream writes them by
// default (six significant digits, "%g"), bools as 1 or 0, vectors as their
// components separated by '/'.
void appendConsoleInt(std::string& out, int value);
void appendConsoleU32(std::string& out, std::uint32_t value);
void appendConsoleFloat(std::string& out, float value);
void appendConsoleFloats(std::string& out, const float* values, int count);

} // namespace io

#pragma once
// Tweak variables: program-wide named values (int, float, Vec3 or text) that
// code declares where it uses them and scripts or the command line change by
// name from text. A user asks once for the address of the value
// (get-or-create) and reads it from then on; the int, float and Vec3 addresses stay valid for the
// whole run. Names ignore case. Main thread (and start-up) only.

#include "Core/Math/Vector.h"

#include <cstddef>
#include <string>

namespace core {

class Vars {
public:
    // Entry types.
    static constexpr int kTypeInt = 0;
    static constexpr int kTypeFloat = 1;
    static constexpr int kTypeVec3 = 2;
    static constexpr int kTypeText = 3; // declared by text, no type yet

    // Get-or-create. An entry keeps the type it was first declared with;
    // asking it for another type converts its value (it never reinterprets
    // the stored bits) and returns a slot holding that conversion.
    static int* getInt(const char* name, int defaultValue);
    static float* getFloat(const char* name, float defaultValue);
    static math::Vec3* getVec3(const char* name, const math::Vec3& defaultValue);
    // The entry's text form; an absent name with a default creates a
    // text-only entry, with a null default returns "" and creates nothing.
    // The text stays valid only until the variable changes or is read as
    // text again: copy it to keep it.
    static const char* getString(const char* name, const char* defaultValue);
    // Creates a text-only entry with empty text when absent.
    static std::string getString(const std::string& name);

    // Readers that never create (0, the zero vector or "" when absent).
    static int readInt(const char* name);
    static float readFloat(const char* name);
    static math::Vec3 readVec3(const char* name);
    static std::string readString(const char* name);

    // Sets the entry from text; an absent name gets a text-only entry and
    // the call returns false. A Vec3 text that is not three numbers returns
    // false too (the numbers read are stored). Text from scripts cannot grow
    // the table without bound: a value longer than 1 MiB, text passing the
    // table's total (64 MiB, names included) or a text-made entry past the
    // 65,536th is refused: nothing changes, the call returns false and
    // refusal (when given) says why.
    static bool assign(const char* name, const char* text, std::string* refusal = nullptr);
    // assign; the refusal, or "" when the text was taken.
    static std::string set(const std::string& name, const std::string& text);
    // The characters of all names and texts held.
    static std::size_t storedText();
    // For tests: lower limits.
    static void setLimitsForTests(std::size_t maxValue, std::size_t maxTotal, std::size_t maxEntries);

    // "name text\n" for every entry whose name begins with prefix (ignoring
    // case), sorted by name.
    static std::string list(const std::string& prefix);
    static int count();
};

} // namespace core

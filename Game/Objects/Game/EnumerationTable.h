#pragma once
// Enumerations read and written as text by a table of names.
//
// Each row gives a value, its name and up to two further spellings the
// reader accepts (a spelling without the prefix, a one-word alias). Readers
// of this kind compare the whole word, case-sensitively, against the rows in
// order and store the first match; a word that matches nothing stores the
// enumeration's default. Writers print the name; a value without a row (or
// whose row is only read) prints the fallback text (empty for most).

#include <string>
#include <string_view>

namespace game {

struct EnumerationRow {
    int value;
    const char* name;
    const char* bare;            // null when the enumeration has no such spelling
    const char* alias = nullptr; // null when the row has no alias
    bool parseOnly = false;      // read, but printed as a value without a row
};

struct EnumerationTable {
    const EnumerationRow* rows;
    int rowCount;
    int defaultValue;     // stored for a word that names nothing
    const char* fallback; // printed for a value without a row ("" mostly)
};

template <int N>
constexpr EnumerationTable makeEnumerationTable(const EnumerationRow (&rows)[N], int defaultValue,
                                                const char* fallback = "")
{
    return EnumerationTable{rows, N, defaultValue, fallback};
}

// The row whose name is exactly word, or null.
const EnumerationRow* findEnumerationName(const EnumerationTable& table, std::string_view word);
// Exact reading: true when the word matched a row; else value is the default.
bool readExactEnumeration(const EnumerationTable& table, std::string_view word, int& value);
// Appends the name of the value (or the table's fallback).
void printEnumeration(const EnumerationTable& table, int value, std::string& out);

} // namespace game

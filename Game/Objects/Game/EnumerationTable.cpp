/*
 * Finds words and values in an enumeration's rows by scanning from the top, so the earliest
 * matching row wins.
 */
#include "Game/Objects/Game/EnumerationTable.h"

namespace game {

const EnumerationRow* findEnumerationName(const EnumerationTable& table, std::string_view word)
{
    for (int i = 0; i < table.rowCount; ++i)
        if (word == table.rows[i].name)
            return &table.rows[i];
    return nullptr;
}

bool readExactEnumeration(const EnumerationTable& table, std::string_view word, int& value)
{
    for (int i = 0; i < table.rowCount; ++i) {
        const EnumerationRow& row = table.rows[i];
        // A missing spelling is null, and comparing a string_view with a null pointer is
        // undefined, so each optional spelling is tested first.
        if (word == row.name || (row.bare && word == row.bare) || (row.alias && word == row.alias)) {
            value = row.value;
            return true;
        }
    }
    value = table.defaultValue;
    return false;
}

void printEnumeration(const EnumerationTable& table, int value, std::string& out)
{
    for (int i = 0; i < table.rowCount; ++i) {
        const EnumerationRow& row = table.rows[i];
        // The scan stops at the first row with this value, even a parseOnly one.
        if (row.value == value) {
            out += row.parseOnly ? table.fallback : row.name;
            return;
        }
    }
    out += table.fallback;
}

} // namespace game

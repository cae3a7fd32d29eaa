// The launcher's settings description table: the input is a whole table
// file as the reader takes it (little-endian UTF-16). What a user sees:
// every description and key is UTF-8 text (or the no-conversion text), a
// header the column is missing from leaves no description at all, parsing
// twice gives the same table, a name without an entry answers itself, and
// no description holds a line end or a tab.

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsDescTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using launcher::CSettingsDescTable;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Well-formed UTF-8 without surrogates or values past U+10FFFF.
bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0))
            return false;
        std::uint32_t value = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (n & 0x3F);
        }
        const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (value < least[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

bool convertible(std::string_view text)
{
    return text == CSettingsDescTable::kNoConversion || isUtf8(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4 * CSettingsDescTable::kReadPiece)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* column : {"English", "name", "X"}) {
        CSettingsDescTable table;
        check(!table.selectColumn(column));
        table.setBuffer(bytes);
        const bool found = table.selectColumn(column);
        if (!found)
            check(table.size() == 0);
        for (const auto& [key, text] : table.descriptions()) {
            check(convertible(key));
            const std::string shown = table.getDescription(key);
            check(convertible(shown));
            check(shown == CSettingsDescTable::wideToNarrow(text));
            // A description never holds a line end or a tab: those split.
            check(text.find(u'\n') == std::u16string::npos && text.find(u'\r') == std::u16string::npos &&
                  text.find(u'\t') == std::u16string::npos);
        }
        CSettingsDescTable again;
        again.setBuffer(bytes);
        check(again.selectColumn(column) == found);
        check(again.descriptions() == table.descriptions());
        if (table.descriptions().find("sv.absent\x01") == table.descriptions().end())
            check(table.getDescription("sv.absent\x01") == "sv.absent\x01");
    }
    // Text conversion: UTF-8 goes to UTF-16 and back unchanged.
    if (isUtf8(bytes))
        check(CSettingsDescTable::wideToNarrow(CSettingsDescTable::narrowToWide(bytes)) == bytes);
    check(convertible(CSettingsDescTable::wideToNarrow(CSettingsDescTable::narrowToWide(bytes))));
    return 0;
}

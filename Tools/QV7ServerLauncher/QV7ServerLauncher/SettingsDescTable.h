#pragma once
// The settings description table: the mod's file of one row per console
// command and one column per language, little-endian UTF-16 with tab
// separated fields. The launcher reads it once, keeps one column as a map
// from command name to text and answers the settings tree's look-ups; a
// name without an entry answers itself.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace launcher {

class CSettingsDescTable {
public:
    // Where the launcher finds the table, relative to the working folder.
    static constexpr const char* kDefaultPath = "mods\\qv7300\\Settings\\ServerSettingsDesc.csv";
    // The file is read in pieces of at most this many bytes.
    static constexpr std::uint32_t kReadPiece = 1024 * 1024;
    // A text that holds what narrow text cannot carry (an unpaired surrogate).
    static constexpr const char* kNoConversion = "no_conversion_exists";

    // Frees a previous text; reads the whole file through the file manager.
    // False when it cannot be opened.
    bool load(const std::string& path);
    // Takes the file's bytes as load would have read them.
    void setBuffer(std::string_view bytes);
    // Rebuilds the descriptions from the column of that name (compared
    // without regard to case; the first column, the keys, does not count).
    // False when nothing was loaded or the header lacks the column.
    bool selectColumn(const std::string& columnName);
    // The description stored under exactly that name, else the name.
    std::string getDescription(const std::string& name) const;

    bool isLoaded() const { return m_loaded; }
    std::size_t size() const { return m_descriptions.size(); }
    const std::map<std::string, std::u16string>& descriptions() const { return m_descriptions; }

    // UTF-16 to UTF-8 (surrogate pairs joined); kNoConversion for a text
    // with an unpaired surrogate.
    static std::string wideToNarrow(std::u16string_view text);
    // UTF-8 to UTF-16 (a malformed byte becomes U+FFFD).
    static std::u16string narrowToWide(std::string_view text);

private:
    std::u16string m_buffer;
    std::uint32_t m_length = 0;
    bool m_loaded = false;
    std::map<std::string, std::u16string> m_descriptions;
};

} // namespace launcher

#pragma once
// Reading and writing settings files of sections and "key=value" lines
// (private-profile semantics): section and key names compared without
// regard to letter case, white space around names and values dropped, a
// value in matching quotes read without them, values cut to 255 characters.
// The first section and key of a name win. Files are UTF-8; a file larger
// than 64 KiB is not read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace VivarUzuzedid {

class ProfileFile {
public:
    static constexpr std::size_t MaxFileSize = 64 * 1024;
    static constexpr std::size_t MaxValueLength = 255;

    // Replaces the contents with the text's lines.
    void parse(std::string_view text);
    // False (and empty contents) when the file is missing, unreadable or
    // larger than MaxFileSize.
    bool load(const std::string& path);
    // Writes the whole file through a temporary beside it; false on failure.
    bool save(const std::string& path) const;
    std::string text() const;

    std::string getString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Replaces the key's value in place, or adds the key at the end of its
    // section, or the section at the end of the file. Line breaks in names
    // and values would start new lines and are refused (false).
    bool setString(std::string_view section, std::string_view key, std::string_view value);

private:
    // The line index of the section's header, or -1.
    int findSection(std::string_view section) const;
    // The line index of the key inside the section starting after header, or -1.
    int findKey(int header, std::string_view key) const;
    int sectionEnd(int header) const;

    std::vector<std::string> m_lines;
};

// One-call forms on a file path, as the controls and the launcher use them.
std::string readProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback);
bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

} // namespace VivarUzuzedid

// The launcher's settings files and the colour scheme: the input is a whole
// file as the reader takes it. Every colour read from it stays a 24-bit
// value; values are at most 255 bytes; the file written back reads the same;
// a key written leaves every other key as it was; a refused write changes
// nothing. The input as one value text goes through the colour reader too.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/ProfileFile.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace VivarUzuzedid;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Names the launcher and the scheme read, and a few the input may hold.
std::vector<std::pair<std::string, std::string>> probes()
{
    std::vector<std::pair<std::string, std::string>> names;
    for (int i = 0; i < SuperColors::NamedCount; ++i)
        names.emplace_back(SuperColors::Section, SuperColors::keyOf(i));
    for (const char* key : {"a", "k", "x", "LastConfig", "Window"})
        for (const char* section : {"s", "A", "Settings", ""})
            names.emplace_back(section, key);
    return names;
}

std::vector<std::string> readAll(const ProfileFile& file, const std::vector<std::pair<std::string, std::string>>& names)
{
    std::vector<std::string> values;
    for (const auto& [section, key] : names)
        values.push_back(file.getString(section, key, "255/255/255"));
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > ProfileFile::MaxFileSize)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const auto names = probes();

    ProfileFile file;
    file.parse(text);
    const std::vector<std::string> values = readAll(file, names);
    for (std::size_t i = 0; i < values.size(); ++i) {
        check(values[i].size() <= ProfileFile::MaxValueLength);
        const ColorRef color = parseColor(values[i]);
        check((color >> 24) == 0);
    }

    // Written out and read back: the same values.
    ProfileFile again;
    again.parse(file.text());
    check(readAll(again, names) == values);

    // A write of one key: read back as written (plain values), nothing
    // else moves; a refused write changes nothing.
    const std::size_t cut = text.find('\n');
    const std::string value(text.substr(0, cut == std::string_view::npos ? text.size() : cut).substr(0, 200));
    const std::string before = file.text();
    const bool written = file.setString("Settings", "FuzzWritten", value);
    if (!written) {
        check(file.text() == before);
    } else {
        std::vector<std::string> after = readAll(file, names);
        check(after == values);
        const std::string stored = file.getString("Settings", "FuzzWritten", "");
        const bool plain = !value.empty() && value.front() > ' ' && value.back() > ' ' && value.front() != '"'
                           && value.front() != '\'';
        if (plain)
            check(stored == value);
    }

    // The input as one colour text.
    const ColorRef color = parseColor(text);
    check((color >> 24) == 0);
    check(parseColor(formatColor(color)) == color);
    return 0;
}

#pragma once
// Whether the ranked server's medal scripts are installed: both files can
// be read whole through the file manager.

#include <cstdint>
#include <string>

namespace launcher {

constexpr const char* kMedalScript = "python\\qv7\\stats\\medals.py";
constexpr const char* kMedalDataScript = "python\\qv7\\stats\\medal_data.py";

// Reads a whole file through the file manager (at most maxBytes); false
// when it is missing, unreadable, larger or arrives short.
bool readTextFile(const std::string& path, std::string& text, std::uint32_t maxBytes = 16u * 1024 * 1024);

bool medalScriptsPresent();

} // namespace launcher

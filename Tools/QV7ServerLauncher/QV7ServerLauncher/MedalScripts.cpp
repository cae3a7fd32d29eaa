/*
 * Reads whole files through the global file manager and uses that to check that both medal scripts
 * are readable; without a file manager the answer is false.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MedalScripts.h"

#include "IO/File/IFileSystem.h"

namespace launcher {

bool readTextFile(const std::string& path, std::string& text, std::uint32_t maxBytes)
{
    text.clear();
    if (!io::g_fileManager)
        return false;
    io::FileInfo info;
    // The size is checked before the buffer is allocated.
    if (!io::g_fileManager->getFileInfo(path, info) || info.size > maxBytes)
        return false;
    text.resize(info.size);
    std::uint32_t read = 0;
    if (!io::g_fileManager->readFile(path, text.data(), static_cast<std::uint32_t>(info.size), read) ||
        read != info.size) {
        // A partial read is discarded, so a failure never leaves half a file in text.
        text.clear();
        return false;
    }
    return true;
}

bool medalScriptsPresent()
{
    std::string text;
    return readTextFile(kMedalScript, text) && readTextFile(kMedalDataScript, text);
}

} // namespace launcher

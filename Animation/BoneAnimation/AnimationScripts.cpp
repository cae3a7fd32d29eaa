/*
 * Runs definition scripts without console echo and writes script files, logging each refused or
 * failed write under the caller's label.
 */
#include "Animation/BoneAnimation/AnimationScripts.h"

#include "Core/DebugMessage.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"

#include <limits>
#include <locale>
#include <ostream>

namespace anim {

bool runScriptQuietly(const std::string& file)
{
    io::IConsole* console = io::g_mainConsole;
    if (!console)
        return false;
    // The echo setting belongs to the shared console, so it is put back whether or not the script
    // ran.
    const bool echo = console->getPrintEchoes();
    console->setPrintEchoes(false);
    std::string result;
    const bool ran = console->run(file, nullptr, 0, result);
    console->setPrintEchoes(echo);
    return ran;
}

bool writeScriptFile(const std::string& file, const std::string& text, bool plainOnly, const char* what)
{
    if (plainOnly && !io::isPlainWritePath(file)) {
        QV_LOG << "Error: " << what << ": refused to write " << file << ": not a plain relative path";
        return false;
    }
    // writeFile is given a 32-bit size. Without this check a text of 4294967297 bytes would be
    // cast to a size of 1.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        QV_LOG << "Error: " << what << ": " << file << " is too large to write";
        return false;
    }
    io::IFileManager* files = io::g_fileManager;
    if (!files || !files->writeFile(file, text.data(), static_cast<std::uint32_t>(text.size()), true)) {
        QV_LOG << "Error: " << what << ": could not write " << file;
        return false;
    }
    return true;
}

void prepareScriptStream(std::ostream& out)
{
    // Under another global locale 0.5 could be written as 0,5; the classic locale fixes the
    // decimal point and adds no digit grouping.
    out.imbue(std::locale::classic());
}

} // namespace anim

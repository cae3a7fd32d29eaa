// Creating and writing the voice logs' files.

#include "External/QV7VoipServer/VoipLogFile.h"

namespace QV7VoipServer {

bool VoipLogFile::open(const std::string& stem, std::string& failure)
{
    close();
    // The search below starts at index 2 to skip the slash of "./"; the trailing slash makes the
    // last folder a level too.
    const std::string folder = kVoipLogFolder;
    // Each level of the folder, so a fresh working folder gets its logs.
    for (std::size_t at = folder.find('/', 2); at != std::string::npos; at = folder.find('/', at + 1))
        platform::makeDirectory(folder.substr(0, at));
    std::string path = folder + stem + ".log";
    // CreateNew refuses a name already taken, and the next pass tries a numbered one: stem.log,
    // stem_2.log, stem_3.log.
    for (int copy = 2; copy < 1000; ++copy) {
        platform::clearLastError();
        if (m_file.open(path, false, true, platform::OpenDisposition::CreateNew)) {
            m_path = path;
            return true;
        }
        platform::FileStatus status;
        // If nothing exists under the name, the failure had another cause and another number would
        // not help.
        if (!platform::getFileStatus(path, status))
            break;
        path = folder + stem + "_" + std::to_string(copy) + ".log";
    }
    std::string reason = platform::lastErrorText();
    failure = "Voice log " + path + " could not be opened: " + (reason.empty() ? std::string("unknown") : reason);
    return false;
}

void VoipLogFile::write(const std::string& text)
{
    if (m_file.isOpen())
        m_file.write(text.data(), text.size());
}

void VoipLogFile::close()
{
    if (m_file.isOpen())
        m_file.close();
    // path() is empty once the file is closed.
    m_path.clear();
}

} // namespace QV7VoipServer

#pragma once
// One text file of the voice logs under "./mods/qv7300/Logs/Voip/": the
// folder is made when missing, a name already taken gets "_2", "_3" ...
// before its ending, and the file is always new (never through a link).

#include "Platform/File.h"

#include <string>

namespace QV7VoipServer {

constexpr const char* kVoipLogFolder = "./mods/qv7300/Logs/Voip/";

class VoipLogFile {
public:
    // Creates "<folder><stem>.log". False with the reason,
    // "Voice log <path> could not be opened: <reason>", when it cannot.
    bool open(const std::string& stem, std::string& failure);
    bool isOpen() const { return m_file.isOpen(); }
    void write(const std::string& text);
    void close();
    const std::string& path() const { return m_path; }

private:
    platform::File m_file;
    std::string m_path;
};

} // namespace QV7VoipServer

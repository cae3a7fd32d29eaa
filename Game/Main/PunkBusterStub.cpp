#include "Game/Main/PunkBusterStub.h"

#include "Core/DebugMessage.h"
#include "Game/Main/Application.h"
#include "Platform/DynamicLibrary.h"
#include "Platform/File.h"

namespace game {

namespace {

constexpr const char* kStubSource = "Game/Main/PunkBusterStub";

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Two letters and an underscore at text[at]: letters without case.
bool hasPrefixAt(const char* text, int at, const char* prefix)
{
    return upper(text[at]) == prefix[0] && upper(text[at + 1]) == prefix[1] && text[at + 2] == '_';
}

void logStubLine(const std::string& text)
{
    core::DebugMessage(core::DLLog, kStubSource, __LINE__, "").stream() << text;
}

} // namespace

PunkBusterStub::~PunkBusterStub()
{
    unload();
}

bool PunkBusterStub::init(const std::string& folder)
{
    unload();
    const std::string path = folder + platform::pluginFileName(kLibraryName);
    platform::FileStatus status;
    if (!platform::getFileStatus(path, status) || !status.isRegular) {
        logStubLine("PunkBuster: no server library at " + path + "; anti-cheat is off");
        return false;
    }
    m_library = platform::openLibrary(path);
    if (!m_library) {
        logStubLine("PunkBuster: the server library " + path + " cannot be loaded (" + platform::libraryError() +
                "); anti-cheat is off");
        return false;
    }
    m_command = reinterpret_cast<void (*)(const char*)>(platform::librarySymbol(m_library, kCommandEntry));
    m_frame = reinterpret_cast<void (*)()>(platform::librarySymbol(m_library, kFrameEntry));
    if (!m_command || !m_frame) {
        logStubLine("PunkBuster: the server library " + path + " lacks its entry points; anti-cheat is off");
        unload();
        return false;
    }
    logStubLine("PunkBuster: server library " + path + " loaded");
    return true;
}

void PunkBusterStub::unload()
{
    if (m_library)
        platform::closeLibrary(m_library);
    m_library = nullptr;
    m_command = nullptr;
    m_frame = nullptr;
}

void PunkBusterStub::serverCommand(const std::string& text)
{
    if (m_command)
        m_command(text.c_str());
}

void PunkBusterStub::serverFrame()
{
    if (m_frame)
        m_frame();
}

PunkBusterText classifyPunkBusterText(const char* text, int length)
{
    if (!text || length < 3 || !hasPrefixAt(text, 0, "PB"))
        return PunkBusterText::None;
    if (length > 5 && hasPrefixAt(text, 3, "SV"))
        return PunkBusterText::Server;
    return PunkBusterText::Command;
}

bool punkBusterCommandHook(const char* text, int length)
{
    const PunkBusterText kind = classifyPunkBusterText(text, length);
    if (kind == PunkBusterText::Server && g_application)
        g_application->getPunkBuster().serverCommand(std::string(text, static_cast<std::size_t>(length)));
    return kind != PunkBusterText::None;
}

} // namespace game

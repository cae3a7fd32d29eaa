/*
 * Loads the anti-cheat library, binds its four entry points and forwards commands, frames and
 * packets to them. The entry points are bound all together or not at all, and unload nulls them,
 * so the forwarding methods need only a null test to do nothing without a library. Console text
 * reaches the library through punkBusterCommandHook, which classifies it and passes server
 * commands to the application's stub. Callbacks may be set before or after init, since both paths
 * register them.
 */
#include "Game/Main/PunkBusterStub.h"

#include "Core/DebugMessage.h"
#include "Game/Main/Application.h"
#include "Platform/DynamicLibrary.h"
#include "Platform/File.h"

namespace game {

namespace {

constexpr const char* kStubSource = "Game/Main/PunkBusterStub";

// Maps ASCII letters only, independent of the locale; 'b' (98) becomes 98 - 97 + 65 = 66, 'B'.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Two letters and an underscore at text[at]: letters without case.
bool hasPrefixAt(const char* text, int at, const char* prefix)
{
    // Reads three characters from at, so the caller checks the length first. Only the text is
    // upper-cased, so prefix must be given in capitals.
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
    // Releases an earlier library first; otherwise a second init would overwrite its handle and
    // leave it open.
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
    m_register = reinterpret_cast<void (*)(const PbsvCallbacks*)>(platform::librarySymbol(m_library, kRegisterEntry));
    m_packet = reinterpret_cast<void (*)(int, int, const char*, int)>(platform::librarySymbol(m_library, kPacketEntry));
    if (!m_command || !m_frame || !m_register || !m_packet) {
        logStubLine("PunkBuster: the server library " + path + " lacks its entry points; anti-cheat is off");
        // Drops the handle too, so isLoaded does not report a library that lacks an entry point.
        unload();
        return false;
    }
    logStubLine("PunkBuster: server library " + path + " loaded");
    if (m_hasCallbacks)
        m_register(&m_callbacks);
    return true;
}

// Harmless when nothing is loaded, which lets init and the destructor call it freely. The function
// pointers and the capture buffer are cleared because they must not be used once the library is
// gone. The callbacks stay, so the next init can register them again.
void PunkBusterStub::unload()
{
    if (m_library)
        platform::closeLibrary(m_library);
    m_library = nullptr;
    m_command = nullptr;
    m_frame = nullptr;
    m_register = nullptr;
    m_packet = nullptr;
    m_captureBuffer = nullptr;
    m_captureLength = 0;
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

void PunkBusterStub::handPacket(int kind, int playerIndex, const std::uint8_t* bytes, int length)
{
    // A length of 0 is passed on; null bytes or a negative length drop the packet.
    if (m_packet && bytes && length >= 0)
        m_packet(kind, playerIndex, reinterpret_cast<const char*>(bytes), length);
}

void PunkBusterStub::setCallbacks(const PbsvCallbacks& callbacks)
{
    m_callbacks = callbacks;
    m_hasCallbacks = true;
    // Hands over the address of the member copy, which lives as long as the stub, where the
    // caller's argument may be a temporary.
    if (m_register)
        m_register(&m_callbacks);
}

PunkBusterText classifyPunkBusterText(const char* text, int length)
{
    if (!text || length < 3 || !hasPrefixAt(text, 0, "PB"))
        return PunkBusterText::None;
    // "PB_SV_" takes six characters, so "pb_sv_x" is Server, while "PB_SV" with length 5 is still
    // Command.
    if (length > 5 && hasPrefixAt(text, 3, "SV"))
        return PunkBusterText::Server;
    return PunkBusterText::Command;
}

bool punkBusterCommandHook(const char* text, int length)
{
    const PunkBusterText kind = classifyPunkBusterText(text, length);
    // The text is copied by length because serverCommand needs a terminated string. Without an
    // application the command is lost but still counts as consumed.
    if (kind == PunkBusterText::Server && g_application)
        g_application->getPunkBuster().serverCommand(std::string(text, static_cast<std::size_t>(length)));
    return kind != PunkBusterText::None;
}

} // namespace game

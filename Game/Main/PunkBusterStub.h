#pragma once
// The PunkBuster stub: the program's side of the anti-cheat server library.
// At start-up it loads the library from its folder when one is installed
// there; it hands the library the console's "PB_SV_" commands and runs the
// library's server frame. Without the library, anti-cheat is off (the log
// says so once) and both do nothing.
//
// The library is the plug-in file name of "pbsv.dll" (libpbsv.so) in the
// folder "pb" beside the program, or in the folder +pbPath names; its entry
// points and the functions it calls back are in PunkBusterLibrary.h. The
// callbacks handed to setCallbacks are registered with every library loaded.

#include "Game/Main/PunkBusterLibrary.h"

#include <cstdint>
#include <string>

namespace game {

class PunkBusterStub {
public:
    static constexpr const char* kLibraryFolder = "pb/";
    static constexpr const char* kLibraryName = "pbsv.dll";
    static constexpr const char* kCommandEntry = "pbsv_command";
    static constexpr const char* kFrameEntry = "pbsv_frame";
    static constexpr const char* kRegisterEntry = "pbsv_register";
    static constexpr const char* kPacketEntry = "pbsv_packet";

    PunkBusterStub() = default;
    // Unloads the library.
    ~PunkBusterStub();
    PunkBusterStub(const PunkBusterStub&) = delete;
    PunkBusterStub& operator=(const PunkBusterStub&) = delete;

    // Loads the library from the folder (with its trailing '/'). False, and
    // one log line, when there is none or it lacks the entry points.
    bool init(const std::string& folder);
    bool isLoaded() const { return m_library != nullptr; }

    // Hands a "PB_SV_" command to the library.
    void serverCommand(const std::string& text);
    // The library's server frame.
    void serverFrame();
    // Lets the library process at once (its frame, outside the main loop's).
    void processNow() { serverFrame(); }
    // Hands the library a packet: its kind, the sender's player index and
    // the bytes.
    void handPacket(int kind, int playerIndex, const std::uint8_t* bytes, int length);

    // The program's functions the library may call; registered at once with
    // a loaded library and with each one loaded later.
    void setCallbacks(const PbsvCallbacks& callbacks);

    // The library's console capture buffer, kept for it.
    void setCaptureBuffer(char* buffer) { m_captureBuffer = buffer; }
    void setCaptureLength(int length) { m_captureLength = length; }
    char* getCaptureBuffer() const { return m_captureBuffer; }
    int getCaptureLength() const { return m_captureLength; }

private:
    void unload();

    void* m_library = nullptr;
    void (*m_command)(const char*) = nullptr;
    void (*m_frame)() = nullptr;
    void (*m_register)(const PbsvCallbacks*) = nullptr;
    void (*m_packet)(int, int, const char*, int) = nullptr;
    PbsvCallbacks m_callbacks{};
    bool m_hasCallbacks = false;
    char* m_captureBuffer = nullptr;
    int m_captureLength = 0;
};

// What a console text is to PunkBuster.
enum class PunkBusterText {
    None,    // not a PunkBuster command
    Command, // begins "PB_": consumed
    Server,  // begins "PB_SV_": consumed and handed to the server library
};
// "PB_" and "SV_" compare letters without case and the underscores exactly.
PunkBusterText classifyPunkBusterText(const char* text, int length);

// The console's command hook: true (consumed) for every text that begins
// "PB_"; a "PB_SV_" text goes to the application's PunkBuster stub.
bool punkBusterCommandHook(const char* text, int length);

} // namespace game

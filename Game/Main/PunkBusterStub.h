#pragma once
// The PunkBuster stub: the program's side of the anti-cheat server library.
// At start-up it loads the library from its folder when one is installed
// there; it hands the library the console's "PB_SV_" commands and runs the
// library's server frame. Without the library, anti-cheat is off (the log
// says so once) and both do nothing.
//
// The library is the plug-in file name of "pbsv.dll" (libpbsv.so) in the
// folder "pb" beside the program, or in the folder +pbPath names, and exports
//   extern "C" void pbsv_command(const char* text);  // a "PB_SV_" command
//   extern "C" void pbsv_frame();                     // once per server frame

#include <string>

namespace game {

class PunkBusterStub {
public:
    static constexpr const char* kLibraryFolder = "pb/";
    static constexpr const char* kLibraryName = "pbsv.dll";
    static constexpr const char* kCommandEntry = "pbsv_command";
    static constexpr const char* kFrameEntry = "pbsv_frame";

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

private:
    void unload();

    void* m_library = nullptr;
    void (*m_command)(const char*) = nullptr;
    void (*m_frame)() = nullptr;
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

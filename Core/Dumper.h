#pragma once
// The crash-dump writer's part of the engine: the lines and the text every
// dump quotes, and the file names of dumps and machine-named files.
//
// The crash guard writes the dump file (signal, address, backtrace); the
// note the dumper adds to it is the comment block:
//   Quarrybound7300 MiniDump. Address: <address> (In Windbg type: .ecxr)
//   <info text>ASSERT INFORMATION:
//   [...]
//   <the four most recent kept log lines, oldest first>[EOF]

#include <string>

namespace platform {
struct LocalTime;
}

namespace core {

class Dumper {
public:
    // Keeps the line (the log hands in its Assert, DxAssert and Error lines);
    // the four most recent are quoted by a dump. A line is kept up to
    // kMaxLineLength bytes.
    static void addLogLine(const std::string& line);
    // A program-wide text every dump carries (empty unless set); kept up to
    // kMaxInfoLength bytes.
    static void setInfoText(const char* text);

    // Registers the comment block as the crash guard's note.
    static void installCrashNote();

    // The comment block for a failure at the address.
    static std::string commentText(const void* address);

    static constexpr unsigned kKeptLines = 4;
    static constexpr unsigned kMaxLineLength = 2047;
    static constexpr unsigned kMaxInfoLength = 4095;
};

// baseName with "_" and the local time ("%Y-%m-%d_%H.%M.%S") inserted before
// its extension: qv7300_v1.dmp -> qv7300_v1_2007-03-04_05.06.07.dmp. The
// result lives in one program-wide buffer until the next call.
const char* makeCrashDumpFileName(const char* baseName);
const char* makeCrashDumpFileName(const char* baseName, const platform::LocalTime& time);

// A file name after the machine: prefix + "25_" + computer name + "_" +
// local time text, + ".bin" when asked; every character other than a letter,
// a digit, '.', '/', '\' or '_' becomes '_'.
std::string makeMachineFileName(const std::string& prefix, bool binExtension);

} // namespace core

#pragma once
// The server log: one text file per run under "Logs/" of the overlay folder.
// It takes the debug messages of the program: log-level messages and every
// assertion and error report go to the file, informational messages and
// warnings to the console, and assertion and error lines to the crash-dump
// writer. When a game starts, the file is moved to a name that carries the
// game's role.

#include <cstdint>
#include <string>

namespace io {
class FileHandle;
}

namespace game {

class LogFile {
public:
    // The source the log's own messages carry.
    static constexpr const char* kSource = "Game/Main/QV7Log";
    // The highest suffix tried for a name that is taken.
    static constexpr int kMaxNameSuffix = 1000;
    // What one process writes to its log at most. When the next line would
    // pass it, one line says so and nothing more is written to the file.
    static constexpr std::uint64_t kMaxLogBytes = std::uint64_t(256) << 20;

    // Installs the allocator library's error callback.
    LogFile();
    // Closes the file and removes every callback it installed.
    virtual ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Installs the debug-message callbacks of the levels 0, 2, 3, 5, 1, 6 and
    // 8. Always true.
    virtual bool registerCallbacks();

    // Names the file after the computer and the local time and creates it as
    // prefix + "Logs/" + base name + ".log"; when that name is taken (another
    // server started in the same second) the base name gets the suffix _2,
    // _3 ... A file that cannot be created is reported with its path and the
    // reason and leaves the log closed. Always true.
    bool open(const std::string& prefix);
    // Moves the file to prefix + "Logs/" + base name + "_" + suffix + ".log",
    // replacing a file of that name, and goes on writing there; when the move
    // fails the log stays closed.
    void startGameLog(const std::string& prefix, const std::string& suffix);
    // The suffix of the dedicated server's game log.
    static constexpr const char* kGameLogSuffix = "server";

    bool isOpen() const;
    // For tests: a lower cap.
    void setSizeCap(std::uint64_t bytes) { m_sizeCap = bytes; }
    const std::string& getBaseName() const { return m_baseName; }

    // "QvLog_" + computer name + "_" + time, every character other than an
    // ASCII letter or digit, '.', '/', '\' or '_' replaced by '_'.
    static std::string makeBaseName(const std::string& computerName, const std::string& time);

    // The callbacks.
    static void onDebugMessage(int level, const std::string& module, const std::string& fileName, int line,
                               const std::string& expression, const std::string& text, const std::string& path,
                               void* data);
    static void onAllocatorError(bool continueFlag, const char* text);

private:
    void write(const std::string& text, bool flush);
    // Tells stderr, once per file, that bytes did not reach the log file.
    void reportWriteFailure();

    std::string m_computerName;
    std::string m_path;
    bool m_failureReported = false;
    std::uint64_t m_written = 0;
    std::uint64_t m_sizeCap = kMaxLogBytes;
    bool m_capReached = false;
    std::string m_baseName;
    io::FileHandle* m_file;
};

} // namespace game

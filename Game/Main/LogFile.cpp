/*
 * Routes the program's debug messages to the log file, the console and the crash dumper, and
 * manages the log file's name and life. registerCallbacks passes this object to the message
 * system, which hands it back to the static onDebugMessage; that formats the text by level and
 * calls write. open sends its first lines as debug messages too, so the callbacks have to be
 * installed before it for them to reach the file. While the file is closed, write drops its text
 * silently. startGameLog closes, moves and reopens the file, and the size count runs on across the
 * move.
 */
#include "Game/Main/LogFile.h"

#include "Core/DebugMessage.h"
#include "Core/Dumper.h"
#include "Core/SystemInfo.h"
#include "Game/Main/Version.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"
#include "IO/FileProblems.h"
#include "Platform/File.h"
#include "Platform/Process.h"
#include "memcore/memcore.h"

#include <cstdio>

namespace game {

namespace {

// The levels the log takes, in the order their callbacks are installed.
constexpr int kLogLevels[] = {core::DLDebug, core::DLWarning, core::DLAssert, core::DLDxAssert,
                              core::DLInfo,  core::DLError,   core::DLLog};

// "year-month-day hour:minute" of the program file's last write; empty when
// it cannot be read.
const std::string& buildDateText()
{
    // Worked out once, on first use, and an empty result is kept as well. The numbers are not
    // padded: five past nine on 7 March 2024 reads "2024-3-7 9:5".
    static const std::string text = [] {
        platform::FileStatus status;
        platform::LocalTime t{};
        const std::string program = platform::executablePath();
        if (program.empty() || !platform::getFileStatus(program, status) ||
            !platform::localTimeOf(status.modifiedNs / 1000000000, t))
            return std::string();
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%u-%u-%u %u:%u", static_cast<unsigned>(t.year),
                      static_cast<unsigned>(t.month), static_cast<unsigned>(t.day), static_cast<unsigned>(t.hour),
                      static_cast<unsigned>(t.minute));
        return std::string(buffer);
    }();
    return text;
}

std::string currentConfile()
{
    return io::g_mainConsole ? io::g_mainConsole->getCurrentFileAndLine() : std::string();
}

} // namespace

LogFile::LogFile() : m_file(new io::FileHandle)
{
    vosk::zum::memory::register_err_callback(&LogFile::onAllocatorError);
}

LogFile::~LogFile()
{
    // Nothing may write through the file while it goes.
    vosk::zum::memory::register_err_callback(nullptr);
    // The callbacks carry this object as their data, so they have to go before m_file is deleted.
    for (int level : kLogLevels)
        core::setDebugCallback(level, nullptr, nullptr);
    if (!m_file->close())
        reportWriteFailure();
    delete m_file;
    m_file = nullptr;
}

bool LogFile::registerCallbacks()
{
    for (int level : kLogLevels)
        core::setDebugCallback(level, &LogFile::onDebugMessage, this);
    return true;
}

// For the computer "SRV-1" and the time "10:05 x" the result is "QvLog_SRV_1_10_05_x".
std::string LogFile::makeBaseName(const std::string& computerName, const std::string& time)
{
    std::string name = "QvLog_" + computerName + "_" + time;
    for (char& c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '/' || c == '\\' || c == '_';
        if (!keep)
            c = '_';
    }
    return name;
}

bool LogFile::open(const std::string& prefix)
{
    core::SystemInfo& info = core::SystemInfo::getInstance();
    const std::string time = info.getTimeString();
    m_computerName = info.getComputerName();
    m_baseName = makeBaseName(m_computerName, time);
    // The file is created only when no file of its name exists, so a second
    // server started in the same second on the same mod never shares it: a
    // name that is taken gets the next suffix.
    // A name whose game log exists is taken too: a server of the same second
    // that already moved its log to the game's name still owns it.
    const std::string base = m_baseName;
    // n is the number the next attempt gets: the first pass tries the plain name and, if that is
    // taken, sets up "_2". The number is added to base, not to the last name tried, so "_3"
    // follows "_2" instead of piling up as "_2_3".
    for (int n = 2; n <= kMaxNameSuffix; ++n) {
        const std::string path = prefix + "Logs/" + m_baseName + ".log";
        const std::string gameLog = prefix + "Logs/" + m_baseName + "_" + kGameLogSuffix + ".log";
        if (io::g_fileManager && io::g_fileManager->exists(gameLog)) {
            m_baseName = base + "_" + std::to_string(n);
            continue;
        }
        // Clears any older error, so that the reason read after a failed open belongs to this
        // attempt.
        platform::clearLastError();
        if (m_file->open(path, io::FileOpenMode::CreateNew, io::FileAccess::Write))
            break;
        const std::string reason = platform::lastErrorText();
        // A failed creation means a taken name only if the file now exists. Otherwise, or when no
        // file manager can tell, the problem is reported and the loop ends with the log closed.
        if (!io::g_fileManager || !io::g_fileManager->exists(path)) {
            std::string shown;
            if (io::g_fileManager)
                io::g_fileManager->getWritePath(path, shown);
            io::reportFileProblem("The log file could not be created:", shown.empty() ? path : shown, reason);
            break;
        }
        m_baseName = base + "_" + std::to_string(n);
    }
    m_path = prefix + "Logs/" + m_baseName + ".log";
    m_failureReported = false;
    core::DebugMessage(core::DLLog, kSource, __LINE__, "").stream() << "Log created " << time;
    core::DebugMessage(core::DLLog, kSource, __LINE__, "").stream() << "--------------------------\n";
    return true;
}

void LogFile::startGameLog(const std::string& prefix, const std::string& suffix)
{
    if (!m_file->isOpen())
        return;
    // Closed before the move, since some systems refuse to rename an open file.
    if (!m_file->close())
        reportWriteFailure();
    const std::string source = prefix + "Logs/" + m_baseName + ".log";
    if (!io::g_fileManager)
        return;
    // The move never replaces a file: a game log of the name belongs to a
    // server of the same second that took it first (between this server's
    // look at the name and the creation of its own log), so this log takes
    // the next free name instead.
    std::string base = m_baseName;
    std::string target = prefix + "Logs/" + base + "_" + suffix + ".log";
    bool moved = io::g_fileManager->moveFile(source, target);
    // Goes on only while the target exists; a move that failed for another reason is not retried
    // under other names. With base "A" and suffix "server", "A_server.log" is followed by
    // "A_2_server.log".
    for (int n = 2; !moved && n <= kMaxNameSuffix && io::g_fileManager->exists(target); ++n) {
        base = m_baseName + "_" + std::to_string(n);
        target = prefix + "Logs/" + base + "_" + suffix + ".log";
        // A plain log of the numbered name rules that name out too, because the server owning it
        // would move it to this same target.
        moved = !io::g_fileManager->exists(prefix + "Logs/" + base + ".log") &&
                io::g_fileManager->moveFile(source, target);
    }
    // The log carries on under its old name. Seeking to the end keeps new lines from overwriting
    // those already there.
    if (!moved) {
        m_file->open(source, io::FileOpenMode::OpenExisting, io::FileAccess::Write);
        m_file->seek(io::SeekEnd, 0);
        return;
    }
    // The base name now includes the suffix, and getBaseName returns it in that form.
    m_baseName = base + "_" + suffix;
    m_path = target;
    // The new file may report a write failure of its own; m_written and m_capReached stay, since
    // the cap covers the whole process.
    m_failureReported = false;
    if (m_file->open(target, io::FileOpenMode::OpenExisting, io::FileAccess::Write))
        m_file->seek(io::SeekEnd, 0);
}

bool LogFile::isOpen() const
{
    return m_file && m_file->isOpen();
}

void LogFile::write(const std::string& text, bool flush)
{
    if (!isOpen() || m_capReached)
        return;
    const auto size = static_cast<std::uint32_t>(text.size());
    // Text that exactly fills the cap still fits: at 90 of 100 bytes, 10 more are written and 11
    // are not. The text that would pass it is dropped whole, and from then on even shorter ones
    // are. The closing notice itself may go past the cap.
    if (m_written + size > m_sizeCap) {
        // Nothing outside input does can fill the disk through the log.
        m_capReached = true;
        const std::string line = "The log reached its size cap of " + std::to_string(m_sizeCap) +
                                 " bytes; further messages are not written to it.\n";
        m_file->write(line.data(), static_cast<std::uint32_t>(line.size()));
        if (m_file->get())
            m_file->get()->flush();
        std::fprintf(stderr, "%s", line.c_str());
        return;
    }
    // Counted before the outcome is known, so a failed write uses up part of the cap too.
    m_written += size;
    bool ok = m_file->write(text.data(), size) == size;
    // flush stands before ok in the condition, so it runs even after a short write.
    if (flush && m_file->get())
        ok = m_file->get()->flush() && ok;
    if (!ok)
        reportWriteFailure();
}

void LogFile::reportWriteFailure()
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    // Goes straight to stderr; an error-level debug message from here would come back through
    // onDebugMessage into write.
    std::fprintf(stderr, "Writing the log file %s failed; log lines are lost\n", m_path.c_str());
    std::fflush(stderr);
}

void LogFile::onDebugMessage(int level, const std::string& module, const std::string&, int line,
                             const std::string& expression, const std::string& text, const std::string& path,
                             void* data)
{
    auto* log = static_cast<LogFile*>(data);
    if (!log)
        return;
    const std::string levelName = core::debugLevelName(level);
    const std::string lineNumber = std::to_string(line);

    // This one-line form goes to the crash dumper; the file gets the longer report built below.
    std::string entry = path + "(" + lineNumber + "): " + levelName + ": " + module + ": ";
    if (level == core::DLAssert)
        entry += "(" + expression + ") ";
    entry += text + "\n";

    switch (level) {
    case core::DLLog:
        // Written through at once, so that a crash loses no line.
        log->write(text + "\n", true);
        break;
    case core::DLInfo:
        io::printToMainConsole(text + "\n");
        break;
    case core::DLWarning:
        io::printToMainConsole(levelName + "[" + module + "] : " + text + "\n");
        break;
    case core::DLAssert:
    case core::DLError: {
        // Handed to the dumper first and regardless of the log's state, so the line is passed on
        // even when the file is closed or at its cap.
        core::Dumper::addLogLine(entry);
        std::string report = "Debug assertion failed!\n";
        report += "Version: " + std::string(getVersionString()) + " Build date:" + buildDateText() + "\n";
        report += "Module: " + module + "\n";
        report += "File: " + path + "\n";
        report += "Line: " + lineNumber + "\n";
        if (!expression.empty())
            report += "Expression: " + expression + "\n";
        if (!text.empty())
            report += "Text: " + text + "\n";
        report += "Current confile:" + currentConfile() + "\n\n";
        // The report goes out as a single write, so the size cap takes or drops it as a whole.
        log->write(report, true);
        break;
    }
    case core::DLDxAssert: {
        core::Dumper::addLogLine(entry);
        std::string report = "Debug assertion failed!\n\n";
        report += "Module: " + module + "\n";
        report += "File: " + path + "\n";
        report += "Line: " + lineNumber + "\n\n";
        if (!text.empty())
            report += "Text: " + text + "\n";
        // At this level the expression can hold two parts split by a line break: "A\nB" gives
        // "Hres: A" and "ErrorString: B". Without a break, or with nothing behind it, the second
        // line is left out.
        if (!expression.empty()) {
            const std::size_t end = expression.find('\n');
            report += "Hres: " + expression.substr(0, end) + "\n";
            if (end != std::string::npos && end + 1 < expression.size())
                report += "ErrorString: " + expression.substr(end + 1) + "\n";
        }
        report += "\n";
        log->write(report, true);
        break;
    }
    default:
        break; // Debug: nothing
    }
}

void LogFile::onAllocatorError(bool continueFlag, const char*)
{
    // An error flagged as one to continue from is passed over without a log entry; any other
    // breaks into the debugger.
    if (!continueFlag)
        core::debugBreak();
}

} // namespace game

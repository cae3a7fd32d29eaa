#pragma once
// The engine's one diagnostic channel.
//
// A DebugMessage is a record of level, source path, line and (for assertions)
// the failed expression; the text is streamed into it and the record is
// emitted when it is destroyed at the end of the statement. Emission filters
// by level and by module (the folder the source file lives in), then hands
// the message to the level's callback or, without one, to showDebugMessage.
// Levels 4 and 7 are emitted as 3 and 6 and then stop the program (SIGTRAP,
// which the crash guard turns into a dump and exit code 42), unless the
// filter drops them. The default output stops at levels 3 and 6 too. A run
// of equal messages is emitted once and then counted (see
// flushRepeatedDebugMessages), so that no flood fills a log.
//
// Messages may be emitted on any thread: emission, the level tables and the
// dumper's kept lines share one lock, and callbacks run under it (a callback
// may emit again on its own thread).
//
// Use the macros below. QV_DIAGNOSTICS (0 unless the build defines it)
// decides whether the Debug, Warning, Assert and Error reports are built in;
// the server is built without them. Stopping assertions, fatal errors, Info
// and Log reports are always built in.
//
//   QV_INFO << "Loading " << name;
//   QV_ASSERT_STOP(pointer != nullptr) << "no object";

#include <ostream>
#include <string>

#ifndef QV_DIAGNOSTICS
#define QV_DIAGNOSTICS 0
#endif

namespace core {

class StringHashTable;

enum DebugLevel {
    DLDebug = 0,
    DLInfo = 1,
    DLWarning = 2,
    DLAssert = 3,
    DLAssertStop = 4, // emitted as DLAssert, then stops
    DLDxAssert = 5,
    DLError = 6,
    DLErrorStop = 7, // emitted as DLError, then stops
    DLLog = 8,
};

constexpr int kDebugLevelCount = 9;

// (level, module, fileName, line, expression, text, path, data)
using DebugCallback = void (*)(int level, const std::string& module, const std::string& fileName, int line,
                               const std::string& expression, const std::string& text, const std::string& path,
                               void* data);

class DebugMessage {
public:
    DebugMessage(int level, const std::string& file, int line, const std::string& expression);
    ~DebugMessage();
    DebugMessage(const DebugMessage&) = delete;
    DebugMessage& operator=(const DebugMessage&) = delete;

    // The text of the message.
    std::ostream& stream();

private:
    int m_level;
    std::string m_file;
    std::string m_expression;
    int m_line;
    std::ostream* m_stream = nullptr;
};

// The level's name in output: "Debug", "Info", ..., "(unknown)" for a level
// outside 0..8 (4 and 7 print as "Assert" and "Error").
const char* debugLevelName(int level);

// Installs (or with null removes) the callback of one level. A count of
// repeats still pending is emitted first.
void setDebugCallback(int level, DebugCallback callback, void* data);

// A message equal to the one emitted just before it (same level, source
// line, expression and text) is not emitted but counted. The count is
// emitted as one message of that level and source, "Last message repeated
// N more times", before the next different message, or at once by this call.
void flushRepeatedDebugMessages();

// What one run of outside input (a script the program runs, a typed or
// forwarded line, with everything it sets off) may write: on the thread that
// began the run, the first kMaxRunMessages messages that do not stop the
// program are emitted, later ones are counted, and when the outermost run
// ends the count follows as one Log message, "N further errors in the run
// of NAME". Runs nest; the outermost one counts.
constexpr long long kMaxRunMessages = 1000;
void beginDebugMessageRun();
void endDebugMessageRun(const std::string& name);
// For tests: the number of messages a run emits before it counts.
void setDebugMessageRunLimit(long long messages);

// Module filters. enable/disableDebugLevel let every module / no module
// report at the level; enable/disableDebugModule make one module an
// exception to (or the reverse of) the level's switch.
void enableDebugLevel(int level);
void disableDebugLevel(int level);
void enableDebugModule(int level, const std::string& module);
void disableDebugModule(int level, const std::string& module);

// The default output, used for a level without a callback.
void showDebugMessage(int level, const std::string& module, const std::string& fileName, int line,
                      const std::string& expression, const std::string& text, const std::string& path, void* data);

// The text a message box would show for an assertion or error report.
std::string debugMessageBoxText(const std::string& module, const std::string& path, int line,
                                const std::string& expression, const std::string& text);

// Splits a source path at its last separator ('/' or '\'): the file name
// after it and the module, the folder name just before it.
void splitDebugPath(const std::string& path, std::string& module, std::string& fileName);

// The level tables, published by name through the class manager so that a
// plug-in library points its own copies of these variables at the program's
// tables. Nine entries each (levels 0 to 8).
extern bool* g_debugOn;                 // "DebugOn": one switch per level, all on at start
extern StringHashTable* g_debugModules; // "DebugModules": per level, the modules that are exceptions
extern DebugCallback* g_debugCallbacks; // "QvGlobal_callback"
extern void** g_debugCallbackData;      // "QvGlobal_callbackData"

// Ends the program through the crash path (raises SIGTRAP). Never returns.
[[noreturn]] void debugBreak();

} // namespace core

// --- macros ---------------------------------------------------------------------

namespace core {
// Turns a streamed message into a void expression, so that a conditional
// report is one expression (no dangling else).
struct DebugVoidify {
    void operator&(std::ostream&) {}
};
} // namespace core

#define QV_DEBUG_MESSAGE(level, expression) ::core::DebugMessage((level), __FILE__, __LINE__, (expression)).stream()

// Reports when the condition is false.
#define QV_DEBUG_CHECK(level, condition)                                                                      \
    (condition) ? (void)0 : ::core::DebugVoidify() & QV_DEBUG_MESSAGE((level), #condition)

// Compiled but never built, emitted or evaluated.
#define QV_DEBUG_DISABLED(level) true ? (void)0 : ::core::DebugVoidify() & QV_DEBUG_MESSAGE((level), "")
#define QV_DEBUG_CHECK_DISABLED(level, condition)                                                             \
    (true || (condition)) ? (void)0 : ::core::DebugVoidify() & QV_DEBUG_MESSAGE((level), #condition)

// Always built in.
#define QV_INFO QV_DEBUG_MESSAGE(::core::DLInfo, "")
#define QV_LOG QV_DEBUG_MESSAGE(::core::DLLog, "")
#define QV_ERROR_STOP QV_DEBUG_MESSAGE(::core::DLErrorStop, "")
#define QV_ASSERT_STOP(condition) QV_DEBUG_CHECK(::core::DLAssertStop, condition)

#if QV_DIAGNOSTICS
#define QV_DEBUG QV_DEBUG_MESSAGE(::core::DLDebug, "")
#define QV_WARNING QV_DEBUG_MESSAGE(::core::DLWarning, "")
#define QV_ERROR QV_DEBUG_MESSAGE(::core::DLError, "")
#define QV_ASSERT(condition) QV_DEBUG_CHECK(::core::DLAssert, condition)
#else
#define QV_DEBUG QV_DEBUG_DISABLED(::core::DLDebug)
#define QV_WARNING QV_DEBUG_DISABLED(::core::DLWarning)
#define QV_ERROR QV_DEBUG_DISABLED(::core::DLError)
#define QV_ASSERT(condition) QV_DEBUG_CHECK_DISABLED(::core::DLAssert, condition)
#endif

#include "Core/DebugMessage.h"

#include "Core/DebugMessageTables.h"
#include "Core/HashTable.h"
#include "Platform/Thread.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>

namespace core {

namespace {

bool s_debugOn[kDebugLevelCount] = {true, true, true, true, true, true, true, true, true};
DebugCallback s_callbacks[kDebugLevelCount] = {};
void* s_callbackData[kDebugLevelCount] = {};

// The module sets are built on first use and never destroyed: messages may be
// emitted while static objects of other files are torn down.
StringHashTable* moduleSets()
{
    alignas(StringHashTable) static unsigned char storage[sizeof(StringHashTable) * kDebugLevelCount];
    static StringHashTable* sets = [] {
        auto* first = reinterpret_cast<StringHashTable*>(storage);
        for (int i = 0; i < kDebugLevelCount; ++i)
            new (first + i) StringHashTable();
        return first;
    }();
    return sets;
}

bool validLevel(int level) { return level >= 0 && level < kDebugLevelCount; }

// The last message emitted, and how many equal ones came after it without
// being emitted. Never destroyed, like the module sets.
struct LastMessage {
    int level = -1;
    int line = 0;
    std::string path;
    std::string expression;
    std::string text;
    long long repeats = 0;
};

LastMessage& lastMessage()
{
    alignas(LastMessage) static unsigned char storage[sizeof(LastMessage)];
    static LastMessage* last = new (storage) LastMessage();
    return *last;
}

void emit(int level, const std::string& module, const std::string& fileName, int line,
          const std::string& expression, const std::string& text, const std::string& path)
{
    DebugCallback callback = validLevel(level) ? g_debugCallbacks[level] : nullptr;
    void* data = validLevel(level) ? g_debugCallbackData[level] : nullptr;
    if (callback)
        callback(level, module, fileName, line, expression, text, path, data);
    else
        showDebugMessage(level, module, fileName, line, expression, text, path, data);
}

// Emits the count of the repeats of the last message, if any; the next
// message is then emitted whatever it is. Called under the lock.
void flushRepeats()
{
    LastMessage& last = lastMessage();
    const long long repeats = last.repeats;
    last.repeats = 0;
    const int level = last.level;
    last.level = -1;
    if (repeats == 0)
        return;
    // Reports of these levels stop the program without a callback.
    if ((level == DLAssert || level == DLError) && !g_debugCallbacks[level])
        return;
    std::string module;
    std::string fileName;
    splitDebugPath(last.path, module, fileName);
    emit(level, module, fileName, last.line, last.expression,
         "Last message repeated " + std::to_string(repeats) + " more times", last.path);
}

// The messages of the current run (see beginDebugMessageRun). Guarded by
// the lock.
struct RunMessages {
    int depth = 0;
    std::uint32_t thread = 0;
    long long emitted = 0;
    long long counted = 0;
    long long limit = kMaxRunMessages;
};

RunMessages& runMessages()
{
    static RunMessages run;
    return run;
}

// Whether a message of the level is counted instead of emitted: past the
// run's limit, on the run's thread, and not a report that stops the program.
bool countedInRun(int level)
{
    RunMessages& run = runMessages();
    if (run.depth == 0 || run.thread != platform::currentThreadId())
        return false;
    if (level == DLAssert || level == DLError) {
        if (!g_debugCallbacks[level])
            return false;
    } else if (!validLevel(level)) {
        return false;
    }
    if (run.emitted < run.limit) {
        ++run.emitted;
        return false;
    }
    ++run.counted;
    return true;
}

// Current table of module sets: the program's own unless a plug-in pointed
// g_debugModules elsewhere.
StringHashTable* modules()
{
    if (!g_debugModules)
        g_debugModules = moduleSets();
    return g_debugModules;
}

} // namespace

bool* g_debugOn = s_debugOn;
StringHashTable* g_debugModules = moduleSets();
DebugCallback* g_debugCallbacks = s_callbacks;
void** g_debugCallbackData = s_callbackData;

platform::RecursiveMutex& debugMessageLock()
{
    alignas(platform::RecursiveMutex) static unsigned char storage[sizeof(platform::RecursiveMutex)];
    static platform::RecursiveMutex* lock = new (storage) platform::RecursiveMutex();
    return *lock;
}

DebugMessageLock::DebugMessageLock() { debugMessageLock().lock(); }
DebugMessageLock::~DebugMessageLock() { debugMessageLock().unlock(); }

const char* debugLevelName(int level)
{
    switch (level) {
    case DLDebug: return "Debug";
    case DLInfo: return "Info";
    case DLWarning: return "Warning";
    case DLAssert:
    case DLAssertStop: return "Assert";
    case DLDxAssert: return "DxAssert";
    case DLError:
    case DLErrorStop: return "Error";
    case DLLog: return "Log";
    default: return "(unknown)";
    }
}

void splitDebugPath(const std::string& path, std::string& module, std::string& fileName)
{
    const std::size_t last = path.find_last_of("/\\");
    if (last == std::string::npos) {
        module.clear();
        fileName = path;
        return;
    }
    fileName = path.substr(last + 1);
    const std::size_t before = last == 0 ? std::string::npos : path.find_last_of("/\\", last - 1);
    const std::size_t begin = before == std::string::npos ? 0 : before + 1;
    module = path.substr(begin, last - begin);
}

void setDebugCallback(int level, DebugCallback callback, void* data)
{
    if (!validLevel(level))
        return;
    DebugMessageLock guard;
    // A count still pending goes where its message went.
    flushRepeats();
    g_debugCallbacks[level] = callback;
    g_debugCallbackData[level] = callback ? data : nullptr;
}

void enableDebugLevel(int level)
{
    if (!validLevel(level))
        return;
    DebugMessageLock guard;
    g_debugOn[level] = true;
    modules()[level].clear();
}

void disableDebugLevel(int level)
{
    if (!validLevel(level))
        return;
    DebugMessageLock guard;
    g_debugOn[level] = false;
    modules()[level].clear();
}

void enableDebugModule(int level, const std::string& module)
{
    if (!validLevel(level))
        return;
    DebugMessageLock guard;
    if (g_debugOn[level])
        modules()[level].remove(module);
    else
        modules()[level].insert(module);
}

void disableDebugModule(int level, const std::string& module)
{
    if (!validLevel(level))
        return;
    DebugMessageLock guard;
    if (g_debugOn[level])
        modules()[level].insert(module);
    else
        modules()[level].remove(module);
}

std::string debugMessageBoxText(const std::string& module, const std::string& path, int line,
                                const std::string& expression, const std::string& text)
{
    std::string box = "Debug assertion failed!\n\nModule: " + module + "\nFile: " + path +
                      "\nLine: " + std::to_string(line) + "\n\n";
    if (!expression.empty())
        box += "Expression: " + expression + "\n";
    if (!text.empty())
        box += "Text: " + text + "\n";
    box += "\n";
    return box;
}

void showDebugMessage(int level, const std::string& module, const std::string& fileName, int line,
                      const std::string& expression, const std::string& text, const std::string& path, void*)
{
#if QV_DIAGNOSTICS
    // The debugger output of a diagnostics build.
    std::string out = path + "(" + std::to_string(line) + "): " + debugLevelName(level) + ": " + module + ": ";
    if (level == DLAssert)
        out += "(" + expression + ") ";
    out += text + "\n";
    std::fputs(out.c_str(), stderr);
#endif
    if (level != DLAssert && level != DLError)
        return;

    // No message box on a server: the box goes to stderr and to the log
    // (the level-8 callback, when one is installed); then the program stops.
    const std::string box = debugMessageBoxText(module, path, line, expression, text);
    std::fputs("QV7300 Error\n", stderr);
    std::fputs(box.c_str(), stderr);
    std::fflush(stderr);
    {
        DebugMessageLock guard;
        if (DebugCallback log = g_debugCallbacks[DLLog])
            log(DLLog, module, fileName, line, expression, box, path, g_debugCallbackData[DLLog]);
    }
    debugBreak();
}

void flushRepeatedDebugMessages()
{
    DebugMessageLock guard;
    flushRepeats();
}

void beginDebugMessageRun()
{
    DebugMessageLock guard;
    RunMessages& run = runMessages();
    if (run.depth++ == 0) {
        run.thread = platform::currentThreadId();
        run.emitted = 0;
        run.counted = 0;
    }
}

void endDebugMessageRun(const std::string& name)
{
    DebugMessageLock guard;
    RunMessages& run = runMessages();
    if (run.depth == 0 || --run.depth > 0 || run.counted == 0)
        return;
    const long long counted = run.counted;
    run.counted = 0;
    flushRepeats();
    std::string module;
    std::string fileName;
    const std::string path = "Core/DebugMessage.cpp";
    splitDebugPath(path, module, fileName);
    emit(DLLog, module, fileName, 0, "", std::to_string(counted) + " further errors in the run of " + name, path);
}

void setDebugMessageRunLimit(long long messages)
{
    DebugMessageLock guard;
    runMessages().limit = messages;
}

void debugBreak()
{
    std::raise(SIGTRAP);
    // Only reached when something ignores the breakpoint: never go on.
    std::abort();
}

DebugMessage::DebugMessage(int level, const std::string& file, int line, const std::string& expression)
    : m_level(level), m_file(file), m_expression(expression), m_line(line)
{
}

std::ostream& DebugMessage::stream()
{
    if (!m_stream)
        m_stream = new std::ostringstream();
    return *m_stream;
}

DebugMessage::~DebugMessage()
{
    std::string text;
    if (m_stream) {
        text = static_cast<std::ostringstream*>(m_stream)->str();
        delete m_stream;
    }

    int level = m_level;
    bool stop = false;
    if (level == DLErrorStop) {
        level = DLError;
        stop = true;
    } else if (level == DLAssertStop) {
        level = DLAssert;
        stop = true;
    }

    std::string module;
    std::string fileName;
    splitDebugPath(m_file, module, fileName);

    {
        DebugMessageLock guard;
        if (validLevel(level)) {
            const bool listed = modules()[level].has(module);
            const bool pass = g_debugOn[level] ? !listed : listed;
            if (!pass)
                return;
        }
        // A run of equal messages is emitted once, then counted; the count
        // follows as one message when another message comes.
        LastMessage& last = lastMessage();
        if (!stop && last.level == level && last.line == m_line && last.text == text && last.path == m_file &&
            last.expression == m_expression) {
            ++last.repeats;
            return;
        }
        if (!stop && countedInRun(level)) {
            // A counted message ends a run of equal ones.
            flushRepeats();
            return;
        }
        flushRepeats();
        last.level = level;
        last.line = m_line;
        last.path = m_file;
        last.expression = m_expression;
        last.text = text;
        emit(level, module, fileName, m_line, m_expression, text, m_file);
    }
    if (stop)
        debugBreak();
}

} // namespace core

/*
 * Interprets console lines and script files. Text enters through execute, which splits it at line
 * feeds, charges the run's budget and passes a line on to handleCommand; that splits off a
 * redirection, tracks comment, no-execution and if blocks in the current frame, resolves
 * arguments, and calls a registered method or runScript. runScript reads a file, sets its argument
 * variables and calls execute again, so the two recurse. Frames are slots of m_scopes, with
 * m_depth and m_currentScope naming the innermost. m_callerLimit narrows the access of what a line
 * starts, and m_runStopped ends the nested loops of a whole run.
 */
#include "IO/Console/OldConsole.h"

#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleExpression.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"
#include "Platform/Signals.h"

#include <algorithm>

namespace io {

namespace {

constexpr int kRconEventCategory = 6;
constexpr int kRconEventId = 18;

// The console whose command is being invoked (for argument warnings).
OldConsole* g_invokingConsole = nullptr;

// Installed as a plain function by the constructor, so it has no console of its own;
// g_invokingConsole supplies the one that can add the script's name and line to the warning.
void argumentWarning(const IConsoleMethod& method, int position, const std::string& text)
{
    const std::string warning = consoleArgumentWarningText(method, position, text);
    if (g_invokingConsole)
        g_invokingConsole->noteArgumentWarning(warning);
    else
        QV_LOG << warning;
}

// Gives the text after the last dot, without the dot, or an empty string when the file name has
// none.
std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder: "a.b/file" has no extension, while
    // "a.b/file.con" gives "con".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

// Files the program runs as scripts.
bool isScriptFile(const std::string& path)
{
    const std::string extension = extensionOf(path);
    for (const char* script : {"con", "inc", "tweak", "py"})
        if (equalsNoCase(extension, script))
            return true;
    return false;
}

// Saves a value and puts it back when the scope ends.
template <class T>
class Restore {
public:
    // m_saved is initialised before the body assigns the new value, so the old one is kept.
    // Passing the slot's own value just saves it, for code that changes the slot later in the
    // scope.
    Restore(T& slot, T value) : m_slot(slot), m_saved(slot) { slot = value; }
    ~Restore() { m_slot = m_saved; }
    // A copy would put the old value back a second time, possibly over a newer one.
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_slot;
    T m_saved;
};

} // namespace

namespace {

// The keywords of the language.
enum class Keyword {
    None,
    Rem,
    BeginRem,
    EndRem,
    BeginNoExecution,
    EndNoExecution,
    If,
    ElseIf,
    Else,
    EndIf,
    Return,
    Quit,
    Exit,
    Var,
    Const,
    Echo,
    Run,
    Include,
};

// Sorts by length first, so a word is compared with four keywords at most and ordinary command
// names mostly with none. Case is ignored. A new keyword must go under the case of its own length
// or it is not found.
Keyword classify(std::string_view w)
{
    using K = Keyword;
    switch (w.size()) {
    case 2:
        return equalsNoCase(w, "if") ? K::If : K::None;
    case 3:
        if (equalsNoCase(w, "rem"))
            return K::Rem;
        if (equalsNoCase(w, "var"))
            return K::Var;
        if (equalsNoCase(w, "run"))
            return K::Run;
        return K::None;
    case 4:
        if (equalsNoCase(w, "else"))
            return K::Else;
        if (equalsNoCase(w, "echo"))
            return K::Echo;
        if (equalsNoCase(w, "quit"))
            return K::Quit;
        if (equalsNoCase(w, "exit"))
            return K::Exit;
        return K::None;
    case 5:
        if (equalsNoCase(w, "endIf"))
            return K::EndIf;
        if (equalsNoCase(w, "const"))
            return K::Const;
        return K::None;
    case 6:
        if (equalsNoCase(w, "elseIf"))
            return K::ElseIf;
        if (equalsNoCase(w, "endRem"))
            return K::EndRem;
        if (equalsNoCase(w, "return"))
            return K::Return;
        return K::None;
    case 7:
        return equalsNoCase(w, "include") ? K::Include : K::None;
    case 8:
        return equalsNoCase(w, "beginRem") ? K::BeginRem : K::None;
    case 14:
        return equalsNoCase(w, "endNoExecution") ? K::EndNoExecution : K::None;
    case 16:
        return equalsNoCase(w, "beginNoExecution") ? K::BeginNoExecution : K::None;
    default:
        return K::None;
    }
}

} // namespace

// Names that differ only in case are one key: v_Count and V_COUNT reach the same variable.
bool ConsoleNameLess::operator()(std::string_view a, std::string_view b) const { return compareNoCase(a, b) < 0; }

// The frames are slots that get used again, so a reset has to cover the block state as well as the
// names. A flag left set here would make the next script or if block in this slot skip lines.
void ConsoleScope::clear()
{
    m_variables.clear();
    m_constants.clear();
    m_remDepth = 0;
    m_noExecutionDepth = 0;
    m_skippedIfDepth = 0;
    m_refusedIfDepth = 0;
    m_branchTaken = false;
    m_anyBranchTaken = false;
    m_inIf = false;
    m_elseSeen = false;
    m_returning = false;
    // Must go to zero together with the two tables, since storedText adds up this figure and does
    // not walk the entries.
    m_textSize = 0;
}

// Sums up the skip tests of handleCommand for lines that do not pass through it; execute asks this
// before it forwards an "rcon " line. A new kind of skipped block has to be added in both places.
bool ConsoleScope::skipsLines() const
{
    return m_returning || m_remDepth > 0 || m_noExecutionDepth > 0 || m_refusedIfDepth > 0 ||
           (m_inIf && !m_branchTaken);
}

// The words of one line, kept per nesting level so that their storage is
// reused from line to line.
struct OldConsole::LineBuffers {
    // An argument as written is kept apart only when it names a variable or
    // constant; rawOf points at the written text either way.
    std::string raw[kMaxArguments];
    std::string resolved[kMaxArguments];
    // The pointers lead into raw or resolved of this same object and hold until the next line is
    // split at the same nesting level.
    const std::string* rawOf[kMaxArguments] = {};
    std::string filterText;
    std::string redirectFile;
};

OldConsole::OldConsole(ConsoleObjects* objects) : m_objects(objects), m_currentScope(&m_scopes[0])
{
    setConsoleArgumentWarningHandler(&argumentWarning);
}

OldConsole::~OldConsole()
{
    // Keeps a later argument warning from reaching a console that is gone.
    if (g_invokingConsole == this)
        g_invokingConsole = nullptr;
}

OldConsole::LineBuffers& OldConsole::buffersAt(int level)
{
    // The vector holds pointers, so growing it for a deeper line leaves the buffers in place, and
    // the references held by outer handleCommand calls stay valid.
    while (static_cast<int>(m_lineBuffers.size()) <= level)
        m_lineBuffers.push_back(std::make_unique<LineBuffers>());
    return *m_lineBuffers[static_cast<std::size_t>(level)];
}

// --- frames and names ------------------------------------------------------------

bool OldConsole::pushScope()
{
    // Depths run from 0 to kScopeCount - 1. With none free the caller decides: "if" reports an
    // error and skips its block, a script runs in the current frame.
    if (m_depth + 1 >= kScopeCount)
        return false;
    ++m_depth;
    m_scopes[m_depth].clear();
    m_currentScope = &m_scopes[m_depth];
    return true;
}

bool OldConsole::popScope()
{
    // The outermost frame stays; m_currentScope therefore points at a valid frame at any time.
    if (m_depth == 0)
        return false;
    // Drops the names defined in this frame, which also takes their text out of the stored total.
    m_scopes[m_depth].clear();
    --m_depth;
    m_currentScope = &m_scopes[m_depth];
    return true;
}

// Works on the current frame alone, even when an outer frame has the same name, and so can shadow
// it. The result tells whether the name is new; an existing one gets the new value all the same.
bool OldConsole::setVariable(const std::string& name, const std::string& value)
{
    ConsoleScope& scope = *m_currentScope;
    auto it = scope.m_variables.find(std::string_view(name));
    if (it != scope.m_variables.end()) {
        // The old value is part of m_textSize, so subtracting first can not go below zero. With
        // v_a holding "abc" the size is 6; storing "hello" gives 6 - 3 + 5 = 8.
        scope.m_textSize = scope.m_textSize - it->second.size() + value.size();
        it->second = value;
        return false;
    }
    scope.m_variables.emplace(name, value);
    scope.m_textSize += name.size() + value.size();
    return true;
}

bool OldConsole::defineConstant(const std::string& name, const std::string& value)
{
    ConsoleScope& scope = *m_currentScope;
    // emplace leaves an existing entry untouched, so a constant keeps its first value within its
    // frame.
    if (!scope.m_constants.emplace(name, value).second)
        return false;
    scope.m_textSize += name.size() + value.size();
    return true;
}

// Unlike setVariable it creates nothing: it changes the innermost variable of that name, in
// whatever frame it lives, and returns false when there is none.
bool OldConsole::assignVariable(std::string_view name, const std::string& value)
{
    for (int d = m_depth; d >= 0; --d) {
        ConsoleScope& scope = m_scopes[d];
        auto it = scope.m_variables.find(name);
        if (it != scope.m_variables.end()) {
            scope.m_textSize = scope.m_textSize - it->second.size() + value.size();
            it->second = value;
            return true;
        }
    }
    return false;
}

// Counts the text of variables and constants in the frames now open, names included.
std::size_t OldConsole::storedText() const
{
    std::size_t total = 0;
    for (int d = 0; d <= m_depth; ++d)
        total += m_scopes[d].m_textSize;
    return total;
}

// To be asked before storing, as the store methods check no limits themselves. old is the value
// about to be replaced, or null for a new entry; error is set on refusal.
bool OldConsole::mayStore(std::string_view name, const std::string& value, const std::string* old,
                          std::string& error) const
{
    if (value.size() > m_maxValueLength) {
        error = "Value too long, the max no of characters is " + std::to_string(m_maxValueLength) + "!";
        return false;
    }
    // A new entry also stores its name.
    const std::size_t before = old ? old->size() : 0;
    // Replacing "abc" by "hello" takes 3 off and adds 5. A new v_a with "abc" adds 6, three for
    // the name and three for the value.
    const std::size_t added = value.size() + (old ? 0 : name.size());
    // old lies in an open frame, so its size is contained in the total and the unsigned
    // subtraction can not wrap.
    if (storedText() - before + added > m_maxStoredText) {
        error = "Too much text in variables, the max no of characters is " + std::to_string(m_maxStoredText) + "!";
        return false;
    }
    return true;
}

// Searches from the innermost frame outwards, so an inner variable hides an outer one. The pointer
// leads to the stored text itself: an assignment changes what it shows, and popping the frame ends
// it.
const std::string* OldConsole::findVariable(std::string_view name) const
{
    for (int d = m_depth; d >= 0; --d) {
        const auto& variables = m_scopes[d].m_variables;
        auto it = variables.find(name);
        if (it != variables.end())
            return &it->second;
    }
    return nullptr;
}

const std::string* OldConsole::findConstant(std::string_view name) const
{
    // Constants of outer frames are visible too, and the innermost definition wins.
    for (int d = m_depth; d >= 0; --d) {
        const auto& constants = m_scopes[d].m_constants;
        auto it = constants.find(name);
        if (it != constants.end())
            return &it->second;
    }
    return nullptr;
}

namespace {

// Lists the outermost frame first and includes names hidden by an inner frame. Entries of inner
// frames carry their depth, so a variable v_i with value 3 in frame 2 appears as "v_i 3 (2)".
std::string listEntries(const ConsoleScope* scopes, int depth, const std::string& prefix, bool constants)
{
    std::string out;
    for (int d = 0; d <= depth; ++d) {
        const auto& entries = constants ? scopes[d].m_constants : scopes[d].m_variables;
        for (const auto& [name, value] : entries) {
            if (!startsWithNoCase(name, prefix))
                continue;
            out += name;
            out += ' ';
            out += value;
            if (d > 0) {
                out += " (";
                appendConsoleInt(out, d);
                out += ')';
            }
            out += '\n';
        }
    }
    return out;
}

} // namespace

std::string OldConsole::listVariables(const std::string& prefix) { return listEntries(m_scopes, m_depth, prefix, false); }

std::string OldConsole::listConstants(const std::string& prefix) { return listEntries(m_scopes, m_depth, prefix, true); }

// m_currentLine counts the lines finished so far. The number is thus right once execute has
// counted the line; while the line still runs, one has to be added.
std::string OldConsole::getCurrentFileAndLine()
{
    std::string out = m_currentFile;
    out += '(';
    appendConsoleInt(out, m_currentLine);
    out += ')';
    return out;
}

void OldConsole::setQuitCallback(ConsoleQuitCallback callback, void* context)
{
    m_quitCallback = callback;
    m_quitContext = context;
}

// Replaces one level only: a variable whose value is "v_b" yields the text "v_b", not the value of
// that variable. Other text is copied as it is. On failure value keeps what it had.
bool OldConsole::resolveValue(const std::string& token, std::string& value, std::string& error) const
{
    if (startsWithNoCase(token, "v_")) {
        const std::string* v = findVariable(token);
        if (!v) {
            error = "Unknown variable " + token + "!";
            return false;
        }
        value = *v;
        return true;
    }
    if (startsWithNoCase(token, "c_")) {
        const std::string* c = findConstant(token);
        if (!c) {
            error = "Unknown constant " + token + "!";
            return false;
        }
        value = *c;
        return true;
    }
    value = token;
    return true;
}

namespace {

// A variable ("v_") or constant ("c_") name, letters in either case.
inline bool namesStoredValue(const std::string& token)
{
    if (token.size() < 2 || token[1] != '_')
        return false;
    // Setting bit 0x20 turns 'V' (0x56) into 'v' (0x76) and leaves lower case letters alone, which
    // saves a table lookup for each argument.
    const char c = static_cast<char>(token[0] | 0x20);
    return c == 'v' || c == 'c';
}

} // namespace

// Splits text into buffers.resolved and points buffers.rawOf at the words as written. Returns
// their number, or -1 with error set. The first unresolvedCount arguments are names to be defined,
// so they are neither looked up nor allowed to contain quotes. Splitting stops after kMaxArguments
// words.
int OldConsole::tokenizeArguments(std::string_view text, LineBuffers& buffers, std::string& error,
                                  int unresolvedCount)
{
    int count = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (count < kMaxArguments) {
        while (i < n && isConsoleSpace(text[i]))
            ++i;
        if (i >= n)
            break;
        // The written text goes straight into the resolved slot; only a
        // variable or constant name moves to the raw slot to be replaced.
        std::string& word = buffers.resolved[count];
        bool quoted = false;
        // Characters up to a blank, a tab or a quote; a quote opens a quoted
        // part, and its closing quote ends the argument at once.
        std::size_t end = i;
        while (end < n && !isConsoleWordStop(text[end]))
            ++end;
        // (clear and append: the text never overlaps the slot, so the
        // overlap checks of assign are not needed)
        word.clear();
        word.append(text.data() + i, end - i);
        i = end;
        // A quoted part may follow plain characters and joins them: ab"c d"e gives the two
        // arguments "abc d" and "e".
        if (i < n && text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) {
                error = "no closing '\"'!";
                return -1;
            }
            word.append(text.data() + i + 1, close - i - 1);
            i = close + 1;
            quoted = true;
        }
        // An empty pair of quotes is a real, empty argument. An empty word without quotes means
        // the scan stands on a stop character it can not pass, and going on would yield empty
        // words without progress.
        if (!quoted && word.empty())
            break;
        buffers.rawOf[count] = &word;
        if (count < unresolvedCount) {
            if (quoted) {
                error = "'\"' not allowed in arg ";
                appendConsoleInt(error, count);
                error += '!';
                return -1;
            }
        } else if (namesStoredValue(word)) {
            std::string& raw = buffers.raw[count];
            // The swap moves the name out and hands its old buffer back for the value, so neither
            // string gives up its storage. It also keeps the name and the output of resolveValue
            // in separate strings.
            raw.swap(word);
            buffers.rawOf[count] = &raw;
            if (!resolveValue(raw, word, error))
                return -1;
        }
        // Charged after variables are replaced, so a short line that expands to long text costs
        // its full length. execute compares the sum with the budget before the next line.
        m_runText += static_cast<long long>(word.size());
        ++count;
    }
    return count;
}

// --- lines -------------------------------------------------------------------------

int OldConsole::callerMaskFor(bool scriptMode) const
{
    // Script lines start from all three bits, others from bit 1 unless m_accessMask has bit 2. The
    // limit set by the line that led here then narrows this: a script line under limit 1 gets 7 &
    // 1 = 1.
    const int mask = (scriptMode || (m_accessMask & 2)) ? 7 : 1;
    return mask & m_callerLimit;
}

// Called by argumentWarning while a method is being invoked on this console.
void OldConsole::noteArgumentWarning(const std::string& text) { warnLine(text); }

void OldConsole::warnLine(const std::string& text)
{
    if (m_inScriptLine) {
        // The line being run is line m_currentLine + 1 of the script.
        QV_LOG << m_currentFile << "(" << (m_currentLine + 1) << "): " << text;
    } else {
        QV_LOG << text;
    }
}

void OldConsole::logFailedLine(std::string_view line, const std::string& message)
{
    // Only the line's first word: its arguments may be secrets (passwords).
    std::size_t p = 0;
    // Leading white space is passed over first; otherwise an indented line would be logged with an
    // empty word.
    while (p < line.size() && isConsoleSpace(line[p]))
        ++p;
    std::size_t e = p;
    while (e < line.size() && !isConsoleSpace(line[e]))
        ++e;
    QV_LOG << getCurrentFileAndLine() << ": " << message << " [" << line.substr(p, e - p) << "]";
}

// Returns the reason for refusing the redirection as an error text, or an empty string when it may
// go ahead. execute calls it before the file is opened, since opening for overwriting would
// already destroy the old content.
std::string OldConsole::redirectRefusal(int callerMask) const
{
    // A line with script access writes what it likes below the write folder.
    if (callerMask & 2)
        return {};
    // Without it, a line may neither plant a script that the program would
    // run with full access, nor replace a file the program reads. Both tests
    // look at the name the file manager opens ("Init.con/." is "Init.con").
    const std::string name = plainWriteName(m_redirectFile);
    // writeRedirect repeats this conversion and reports the failure there.
    if (name.empty())
        return {}; // refused when it is opened
    if (isScriptFile(name))
        return "Unauthorised redirection to " + m_redirectFile + ", a script file!";
    // Appending leaves the present content in place, so existence matters for overwriting only.
    if (!m_redirectAppend && g_fileManager) {
        bool exists = g_fileManager->exists(name);
        if (!exists) {
            // The name as looked up for reading and the path a write would go to can be different
            // files; finding either one is enough to refuse.
            std::string writePath;
            g_fileManager->getWritePath(name, writePath);
            IFileSystem* files = g_fileManager->getFileSystem();
            exists = files && !writePath.empty() && files->exists(writePath);
        }
        if (exists)
            return "Unauthorised redirection to " + m_redirectFile + ", the file exists!";
    }
    return {};
}

void OldConsole::writeRedirect(const std::string& text)
{
    // The name that was checked is the name opened.
    const std::string name = plainWriteName(m_redirectFile);
    FileHandle file;
    if (name.empty() || !file.open(name, m_redirectAppend ? FileOpenMode::OpenAlways : FileOpenMode::CreateAlways,
                                   FileAccess::Write)) {
        print("Failed to open file for writing: " + m_redirectFile);
        return;
    }
    // An existing file is opened with the position at its start, so without the seek the new text
    // would go over the old.
    if (m_redirectAppend)
        file.seek(SeekEnd, 0);
    const bool written = file.write(text.data(), static_cast<std::uint32_t>(text.size())) == text.size();
    // close comes first in the condition, so it is called after a short write too, and its own
    // failure is reported as well.
    if (!file.close() || !written)
        QV_LOG << "Could not write all of " << m_redirectFile;
}

// Marks a call from outside the console: the outermost one starts a new run.
class OldConsole::RunEntry {
public:
    // Both execute and runScript hold one of these. Nested ones just raise m_entryDepth, so
    // scripts started by scripts share one budget and one stop flag instead of getting fresh ones.
    explicit RunEntry(OldConsole& console) : m_console(console)
    {
        if (console.m_entryDepth++ == 0) {
            console.m_runLines = 0;
            console.m_runText = 0;
            console.m_runStopped = false;
            console.m_runScript.clear();
            console.m_stopMessage.clear();
        }
        // What the run writes to the log is bounded.
        core::beginDebugMessageRun();
    }
    ~RunEntry()
    {
        // The stop flag and message are left standing; the next outermost entry clears them.
        --m_console.m_entryDepth;
        core::endDebugMessageRun(m_console.m_runScript.empty() ? std::string("a console line")
                                                                : m_console.m_runScript);
    }
    // A copy would lower m_entryDepth twice, and a later nested call would then count as a new run
    // and reset the budget.
    RunEntry(const RunEntry&) = delete;
    RunEntry& operator=(const RunEntry&) = delete;

private:
    OldConsole& m_console;
};

// Lines are counted by execute, with kLinesPerScript more for a script start; text counts resolved
// arguments and results. Both are compared with the budget before each line, so a change also
// affects a run in progress.
void OldConsole::setRunBudget(long long lines, long long text)
{
    m_lineBudget = lines;
    m_textBudget = text;
}

// Applies to values stored from now on; what is already held is not cut down.
void OldConsole::setValueLimits(std::size_t valueLength, std::size_t storedText)
{
    m_maxValueLength = valueLength;
    m_maxStoredText = storedText;
}

void OldConsole::stopRun(const std::string& message)
{
    // The first reason stands. While the nested calls unwind, further stops would otherwise add
    // misleading messages to the log.
    if (m_runStopped)
        return;
    m_runStopped = true;
    m_stopMessage = message;
    // Named by the line that was not run, and the script the run began with.
    std::string text;
    if (!m_currentFile.empty())
        text = m_currentFile + "(" + std::to_string(m_currentLine + 1) + "): ";
    text += message;
    if (!m_runScript.empty())
        text += " Stopped the run of " + m_runScript + ".";
    QV_LOG << text;
}

// Runs the lines of text in order and appends their results to output. scriptMode turns on line
// counting, full starting access, the quit check and logging of failed lines. Errors do not end
// the loop; the next line still runs, and just a stopped run or the end of the text finishes it.
void OldConsole::execute(const std::string& text, std::string& output, bool echoInput, bool printOutput,
                         bool addToHistory, bool silentEcho, bool scriptMode)
{
    RunEntry entry(*this);
    // Lines that run lines (a command forwarding text it was given) recurse
    // without end as easily as scripts do.
    if (m_lineLevel >= kMaxLineNesting) {
        stopRun("Lines nested too deep, the max depth is " + std::to_string(kMaxLineNesting) + "!");
        return;
    }
    std::string result;
    // Saves the flag without changing it. The loop sets it per line, and the outer line that led
    // here needs its own value back for its later warnings.
    Restore<bool> inScript(m_inScriptLine, m_inScriptLine);
    std::size_t pos = 0;
    while (!m_runStopped) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            break; // text after the last line end is not executed
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        // Accepts line ends of two characters; a line that held just the carriage return becomes
        // empty.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        // The run's budget, and a quit request, are honoured between lines.
        if (++m_runLines > m_lineBudget) {
            stopRun("Script run too long, the max no of lines is " + std::to_string(m_lineBudget) + "!");
            break;
        }
        if (m_runText > m_textBudget) {
            stopRun("Script run too long, the max no of characters handled is " + std::to_string(m_textBudget) + "!");
            break;
        }
        if (scriptMode && platform::quitSignalled()) {
            stopRun("Script stopped, the program quits!");
            break;
        }

        if (addToHistory)
            this->addToHistory(std::string(line));
        if (echoInput)
            print(m_prompt + std::string(line));

        // Matches lower case at the very start of the line, blank included. The line does not go
        // through handleCommand, so the block state has to be asked for separately.
        if (line.size() > 4 && line.substr(0, 5) == "rcon ") {
            // Forwarded as it is to the administration side (a zero-terminated
            // text), unless the line is one that is not executed.
            if (!m_currentScope->skipsLines()) {
                // The copy supplies the terminating zero that a view into the middle of the text
                // does not have.
                const std::string forwarded(line.substr(5));
                if (core::g_eventManager)
                    core::g_eventManager->sendEvent(kRconEventCategory, kRconEventId,
                                                    const_cast<char*>(forwarded.c_str()));
            }
            // Compared by address: runScript passes m_discardedOutput, and gathering text nobody
            // reads would let it grow with the length of the script.
            if (&output != &m_discardedOutput)
                output += '\n';
            if (scriptMode)
                ++m_currentLine;
            continue;
        }
        // Skipped, but still counted so that line numbers in messages match the file.
        if (line.empty()) {
            if (scriptMode)
                ++m_currentLine;
            continue;
        }

        m_inScriptLine = scriptMode;
        result.clear();
        const int callerMask = callerMaskFor(scriptMode);
        int code;
        if (line.size() > static_cast<std::size_t>(kMaxLineLength)) {
            result = "Line too long, the max no of characters is 1023!";
            code = CRError;
            // handleCommand, which otherwise sets the redirection members, is not called for this
            // line.
            m_hasRedirect = false;
            m_redirectFile.clear();
        } else {
            code = handleCommand(line, result, callerMask);
        }
        // The command has already run at this point. A refusal withholds its output from the file
        // and turns the line into an error, but does not undo what the command did.
        if (code == CRExecuted && m_hasRedirect) {
            std::string refusal = redirectRefusal(callerMask);
            if (!refusal.empty()) {
                result = std::move(refusal);
                code = CRError;
            }
        }
        m_runText += static_cast<long long>(result.size());

        switch (code) {
        case CRError: {
            std::size_t w = 0;
            while (w < line.size() && isConsoleSpace(line[w]))
                ++w;
            // A failed "run" line prints no error here; in a script it is still logged below. The
            // length test comes before line[w + 3], so a bare "run" does not read past the end.
            const bool isRun = line.substr(w, 3) == "run" && (w + 3 == line.size() || isConsoleSpace(line[w + 3]));
            if (!isRun && printOutput)
                print("Error: " + result);
            break;
        }
        case CREcho:
            // Echo text is shown when echoes are switched on and this call is not silent, or
            // whenever the caller wants output printed.
            if ((!silentEcho && m_printEchoes) || printOutput)
                print("Echo: " + result);
            break;
        case CRExecuted:
            if (m_hasRedirect)
                writeRedirect(result);
            else if (printOutput)
                print(result);
            break;
        // CRNothing prints nothing, yet result may hold text: assigning a variable leaves the
        // previous value there, and it still reaches output below.
        default:
            break;
        }
        m_redirectFile.clear();
        m_hasRedirect = false;
        if (scriptMode) {
            // Counted before logging, because logFailedLine prints m_currentLine as it stands. For
            // the first line of a script it goes from 0 to 1 and the message says (1).
            ++m_currentLine;
            // A stopped run was logged once, where it stopped.
            if (code == CRError && !m_runStopped)
                logFailedLine(line, result);
        }
        if (&output != &m_discardedOutput)
            output += result;
    }
}

void OldConsole::executeLines(const std::vector<std::string>& lines, std::vector<std::string>& results,
                              bool echoInput, bool printOutput, bool addToHistory)
{
    for (const std::string& line : lines) {
        std::string result;
        // The line feed is needed, as execute ignores text without one. From outside the console
        // each call is a run of its own with a fresh budget.
        execute(line + "\n", result, echoInput, printOutput, addToHistory, false, false);
        results.push_back(std::move(result));
    }
}

// Handles one line and returns a CR code, with the value or the error text in result. The order of
// the steps is part of the language: block words must be seen before the tests that skip lines, or
// a block could not be closed again.
int OldConsole::handleCommand(std::string_view line, std::string& result, int callerMask)
{
    // Lines run by this line's command use the next level's buffers. The arguments handed to a
    // method or script therefore stay intact until it returns.
    LineBuffers& buffers = buffersAt(m_lineLevel);
    Restore<int> level(m_lineLevel, m_lineLevel + 1);

    // 1. The command filter sees the line first.
    if (m_commandFilter) {
        // The filter takes a pointer and a length; the copy also gives it a terminating zero. A
        // nonzero answer means the filter has dealt with the line.
        buffers.filterText.assign(line);
        if (m_commandFilter(buffers.filterText.c_str(), static_cast<int>(buffers.filterText.size())))
            return CRNothing;
    }

    // 2. Redirection: a '>' at the start or after white space; only the first
    // '>' of the line is considered. It takes effect when the line is done,
    // so lines run meanwhile (a script, a command's own lines) keep theirs.
    bool hasRedirect = false;
    bool append = false;
    buffers.redirectFile.clear();
    std::string_view command = line;
    // For "a.b 1 >> out.txt" the first '>' follows a blank, the second makes it an append, the
    // file is "out.txt" and the command "a.b 1 ". In "a.b -> v_r" the '>' follows '-', so no
    // redirection starts.
    const std::size_t gt = line.find('>');
    if (gt != std::string_view::npos && (gt == 0 || isConsoleSpace(line[gt - 1]))) {
        hasRedirect = true;
        std::size_t i = gt + 1;
        if (i < line.size() && line[i] == '>') {
            append = true;
            ++i;
        }
        while (i < line.size() && isConsoleBlank(line[i]))
            ++i;
        std::size_t e = i;
        while (e < line.size() && !isConsoleBlank(line[e]))
            ++e;
        buffers.redirectFile.assign(line.substr(i, e - i));
        command = line.substr(0, gt);
    }
    // Its destructor fills the members on whichever return is taken below, after nested lines have
    // used and cleared them. It refers to the locals above and so has to be declared after them.
    struct Publish {
        OldConsole& console;
        const bool& has;
        const bool& append;
        const std::string& file;
        ~Publish()
        {
            console.m_hasRedirect = has;
            console.m_redirectAppend = append;
            console.m_redirectFile = file;
        }
    } publish{*this, hasRedirect, append, buffers.redirectFile};

    // 3. The first word.
    std::size_t p = 0;
    while (p < command.size() && isConsoleSpace(command[p]))
        ++p;
    if (p == command.size())
        return CRNothing;
    std::size_t we = p;
    while (we < command.size() && !isConsoleSpace(command[we]))
        ++we;
    const std::string_view first = command.substr(p, we - p);
    const std::string_view rest = command.substr(we);
    const Keyword kw = classify(first);
    // Stays bound to the frame the line started in. After "if" has pushed a new frame, scope still
    // means the outer one and m_currentScope the new one.
    ConsoleScope& scope = *m_currentScope;

    auto fail = [&result](std::string message) {
        result = std::move(message);
        return CRError;
    };

    // 4.-5.
    if (kw == Keyword::Rem)
        return CRNothing;
    // From here on nothing in this frame is looked at, not even endIf.
    if (scope.m_returning)
        return CRNothing;

    // 6. Comment blocks.
    if (kw == Keyword::BeginRem) {
        // The outermost frame is not cleared when a script ends, so a block left open there would
        // go on swallowing typed lines.
        if (m_depth == 0)
            return fail("\"beginRem\" not allowed on the highest level!");
        if (scope.m_remDepth >= kMaxBlockDepth)
            return fail("\"beginRem\" max depth has been reached!");
        ++scope.m_remDepth;
        return CRNothing;
    }
    // Stands before the test for an open comment; after it, the closing word would be skipped like
    // other text. Nested blocks are counted, so two "beginRem" need two "endRem".
    if (kw == Keyword::EndRem) {
        if (scope.m_remDepth == 0)
            return fail("Can not have a \"endRem\" without a \"beginRem\"!");
        --scope.m_remDepth;
        return CRNothing;
    }
    if (scope.m_remDepth > 0)
        return CRNothing;

    // A blank and '>' on a condition line start a redirection, which an author
    // may well have meant as a comparison.
    if (hasRedirect && (kw == Keyword::If || kw == Keyword::ElseIf))
        warnLine(std::string("Warning: the \">\" of this \"") + (kw == Keyword::If ? "if" : "elseIf") +
                 "\" line starts a redirection, it does not compare; use greaterThan or greaterOrEqualThan");

    // 7. No-execution blocks.
    if (kw == Keyword::BeginNoExecution) {
        if (m_depth == 0)
            return fail("\"beginNoExecution\" not allowed on the highest level!");
        if (scope.m_noExecutionDepth >= kMaxBlockDepth)
            return fail("\"beginNoExecution\" max depth has been reached!");
        // Only the depth is kept here. Lines in the block still go through parsing and checking;
        // commands, run, include and echo return just before they would act, so mistakes in them
        // are reported.
        ++scope.m_noExecutionDepth;
        return CRNothing;
    }
    if (kw == Keyword::EndNoExecution) {
        if (scope.m_noExecutionDepth == 0)
            return fail("Can not have a \"endNoExecution\" without a \"beginNoExecution\"!");
        --scope.m_noExecutionDepth;
        return CRNothing;
    }

    // An if block that found no free frame is skipped whole.
    if (scope.m_refusedIfDepth > 0) {
        // Inner blocks are counted to find the endIf that matches the refused "if". The refusal
        // sets the depth to 1, an inner "if" makes it 2, its endIf 1, and the matching endIf 0,
        // after which lines run again.
        if (kw == Keyword::If)
            ++scope.m_refusedIfDepth;
        else if (kw == Keyword::EndIf)
            --scope.m_refusedIfDepth;
        return CRNothing;
    }

    // 8. A branch that is not taken.
    if (scope.m_inIf && !scope.m_branchTaken) {
        if (kw == Keyword::If) {
            // An "if" in a skipped branch gets no frame and its condition is not evaluated. The
            // count lets the else and endIf words that belong to it be told from those of the
            // surrounding block.
            ++scope.m_skippedIfDepth;
            return CRNothing;
        }
        const bool blockWord = kw == Keyword::ElseIf || kw == Keyword::Else || kw == Keyword::EndIf;
        if (!blockWord)
            return CRNothing;
        if (scope.m_skippedIfDepth > 0) {
            if (kw == Keyword::EndIf)
                --scope.m_skippedIfDepth;
            // With no skipped "if" open, the word belongs to this block and goes on to step 16,
            // which can take another branch or end the block.
            return CRNothing;
        }
    }

    // 9. return
    if (kw == Keyword::Return) {
        if (m_depth == 0)
            return fail("\"return\" not allowed on the highest level!");
        // The flag goes into the current frame, which may be that of an "if" block. Its endIf is
        // then skipped too, so the frame and the flag last until runScript pops back to the depth
        // it started from.
        scope.m_returning = true;
        return CRNothing;
    }

    // 10. quit, exit
    if (kw == Keyword::Quit || kw == Keyword::Exit) {
        // The same counter also refuses registered methods that report stopsProcess, in step 22.
        if (m_processStopRefusals > 0)
            return fail("Unauthorised method!");
        if (m_quitCallback)
            m_quitCallback(m_quitContext);
        result = "*** Game will exit! ***";
        return CRExecuted;
    }

    // 11. The arguments.
    std::string error;
    // The name being defined must stay a name. Looking it up would fail as unknown for a new
    // variable, or put the old value in its place.
    const int unresolved = (kw == Keyword::Var || kw == Keyword::Const) ? 1 : 0;
    const int argc = tokenizeArguments(rest, buffers, error, unresolved);
    if (argc < 0)
        return fail(std::move(error));
    const std::string* const* raw = buffers.rawOf;
    const std::string* args = buffers.resolved;
    static const std::string kEmpty;

    // 13. var
    if (kw == Keyword::Var) {
        // "var v_n = 5" arrives as raw[0] "v_n", args[1] "=" and args[2] "5". The equals sign has
        // to be a word of its own to be recognised.
        if (argc == 1 || (argc == 3 && args[1] == "=")) {
            if (!startsWithNoCase(*raw[0], "v_"))
                return fail("The variable name must begin with \"v_\"!");
            // Looks in the current frame only, because that is where setVariable will store; a
            // variable of the same name further out is hidden, not replaced.
            const auto old = m_currentScope->m_variables.find(std::string_view(*raw[0]));
            if (!mayStore(*raw[0], argc == 3 ? args[2] : kEmpty,
                          old == m_currentScope->m_variables.end() ? nullptr : &old->second, error))
                return fail(std::move(error));
            if (!setVariable(*raw[0], argc == 3 ? args[2] : kEmpty))
                return fail("Variable redefinition \"" + *raw[0] + "\"!");
            return CRNothing;
        }
        return fail("\"var\" syntax: (variableName [= initValue])!");
    }

    // 14. const
    if (kw == Keyword::Const) {
        if (argc != 3 || args[1] != "=")
            return fail("\"const\" syntax: (constName = value)!");
        if (!startsWithNoCase(*raw[0], "c_"))
            return fail("The constant name must begin with \"c_\"!");
        const bool defined = m_currentScope->m_constants.count(std::string_view(*raw[0])) > 0;
        // A name that exists already needs no room; defineConstant refuses it below with the
        // fitting message.
        if (!defined && !mayStore(*raw[0], args[2], nullptr, error))
            return fail(std::move(error));
        if (!defineConstant(*raw[0], args[2]))
            return fail("Constant redefinition \"" + *raw[0] + "\"!");
        return CRNothing;
    }

    // 15. if
    if (kw == Keyword::If) {
        if (m_depth == 0)
            return fail("\"if\" not allowed on the highest level!");
        if (argc == 0)
            return fail("\"if\" requires a expression!");
        if (argc > 3)
            return fail("Syntax error in boolean expression!");
        bool value = false;
        if (!evaluateCondition(args[0], argc > 1 ? args[1] : kEmpty, argc > 2 ? args[2] : kEmpty, value, error))
            return fail(std::move(error));
        // The block gets its own frame, so variables it defines disappear at endIf, while
        // assignments to outer variables last.
        if (!pushScope()) {
            // Noted in the frame that stays current, so that the body of this block is skipped
            // instead of being run without its condition.
            ++scope.m_refusedIfDepth;
            return fail("\"if\" max depth has been reached!");
        }
        m_currentScope->m_inIf = true;
        m_currentScope->m_branchTaken = value;
        m_currentScope->m_anyBranchTaken = value;
        return CRNothing;
    }

    // 16. endIf, else, elseIf
    if (kw == Keyword::EndIf) {
        if (argc > 0)
            return fail("\"endIf\" takes no arguments!");
        // Without this test a stray endIf would pop the frame of the running script and lose its
        // variables.
        if (!scope.m_inIf)
            return fail("Can not have an \"endIf\" without an \"if\"!");
        popScope();
        return CRNothing;
    }
    if (kw == Keyword::Else) {
        if (argc > 0)
            return fail("\"else\" takes no arguments!");
        if (!scope.m_inIf)
            return fail("Can not have an \"else\" without an \"if\"!");
        if (scope.m_elseSeen)
            return fail("Can not have an \"else\" after an \"else\"!");
        // Runs when no earlier branch did. After a true "if", m_anyBranchTaken is set and the else
        // part is skipped even though an elseIf in between had cleared m_branchTaken.
        scope.m_branchTaken = !scope.m_anyBranchTaken;
        scope.m_elseSeen = true;
        return CRNothing;
    }
    if (kw == Keyword::ElseIf) {
        if (!scope.m_inIf)
            return fail("Can not have an \"elseIf\" without an \"if\"!");
        if (scope.m_elseSeen)
            return fail("Can not have an \"elseIf\" after an \"else\"!");
        if (argc == 0)
            return fail("\"elseIf\" requires a expression!");
        if (argc > 3)
            return fail("Syntax error in boolean expression!");
        // One branch has run already, so the condition is not evaluated and this branch is
        // skipped.
        if (scope.m_anyBranchTaken) {
            scope.m_branchTaken = false;
        } else {
            bool value = false;
            if (!evaluateCondition(args[0], argc > 1 ? args[1] : kEmpty, argc > 2 ? args[2] : kEmpty, value,
                                   error))
                return fail(std::move(error));
            scope.m_branchTaken = value;
            scope.m_anyBranchTaken = value;
        }
        return CRNothing;
    }

    // 17. A variable: shown or assigned.
    const bool storedName = first.size() >= 2 && first[1] == '_';
    if (storedName && startsWithNoCase(first, "v_")) {
        const std::string* v = findVariable(first);
        if (!v)
            return fail("Unknown variable " + std::string(first) + "!");
        if (argc == 0) {
            result = *v;
            return CRExecuted;
        }
        if (argc == 2 && args[0] == "=") {
            if (!mayStore(first, args[1], v, error))
                return fail(std::move(error));
            // v points at the stored text, which the assignment overwrites, so the old value is
            // copied first.
            std::string previous = *v;
            assignVariable(first, args[1]);
            result = std::move(previous);
            return CRNothing;
        }
        return fail("Wrong syntax!");
    }

    // 18. A constant: shown.
    if (storedName && startsWithNoCase(first, "c_")) {
        if (argc > 0)
            return fail("Wrong syntax!");
        const std::string* c = findConstant(first);
        if (!c)
            return fail("Unknown constant " + std::string(first) + "!");
        result = *c;
        return CRExecuted;
    }

    // 19. A command, run, include or echo.
    const std::size_t dot = first.find('.');
    if (kw == Keyword::Run) {
        // A line without bit 2 gets no error for "run"; it simply does nothing.
        if (!(callerMask & 2))
            return CRNothing;
    } else if (kw != Keyword::Include && kw != Keyword::Echo && dot == std::string_view::npos) {
        return fail("Wrong syntax!");
    }

    // 20. Result capture.
    int count = argc;
    const std::string* capture = nullptr;
    for (int i = 0; i < argc; ++i) {
        // Looks at the text as written, so a variable whose value happens to be "->" stays an
        // ordinary argument. For "a.b 1 -> v_r" the method receives count = 1 and the result goes
        // to v_r.
        if (raw[i]->size() == 2 && (*raw[i])[0] == '-' && (*raw[i])[1] == '>') {
            count = i;
            const int after = argc - i - 1;
            if (after < 1)
                return fail("A variable is required after \"->\"!");
            if (after > 1)
                return fail("There can only be one variable after \"->\"!");
            if (!startsWithNoCase(*raw[i + 1], "v_"))
                return fail("The variable after \"->\" must have a name that begins with \"v_\"!");
            // Takes the name, not the present value. The tokenizer has looked that value up, so
            // the variable has to exist before the line starts.
            capture = raw[i + 1];
            break;
        }
    }

    if (kw == Keyword::Run || kw == Keyword::Include || kw == Keyword::Echo) {
        // 21.
        if (scope.m_noExecutionDepth > 0)
            return CRNothing;
        if (kw == Keyword::Echo) {
            result.clear();
            // Arguments are joined without blanks: echo a b gives "ab", echo "a b" keeps the
            // space.
            for (int i = 0; i < count; ++i)
                result += args[i];
        } else {
            if (count == 0)
                return fail("\"run/include\" requires atleast 1 argument (filename [arg1 arg2 arg3 arg4])!");
            // The first argument is the file name; the rest become v_arg1 and so on, cut off at
            // kMaxScriptArguments.
            const int scriptArgs = std::min(count - 1, kMaxScriptArguments);
            // The file this line names runs with no more access than the line.
            Restore<int> limit(m_callerLimit, callerMask);
            if (!runScript(args[0], args + 1, scriptArgs, result, kw == Keyword::Include))
                return CRError;
        }
    } else {
        // 22. The command.
        ConsoleObjects* objects = m_objects ? m_objects : g_consoleObjects;
        // Split at the first dot, so "a.b.c" asks object "a" for method "b.c".
        IConsoleMethod* method =
            objects ? objects->findMethod(first.substr(0, dot), first.substr(dot + 1)) : nullptr;
        if (!method)
            return fail("Unknown object or method!");
        const int mask = method->getAccessMask();
        // A method with bit 4 needs the archive flag and a line with bit 2, whatever its other
        // bits say. For others one common bit is enough: method mask 3 admits caller mask 1,
        // method mask 2 does not.
        const bool allowed = (mask & 4) ? (m_scriptFromArchive && (callerMask & 2)) : (mask & callerMask) != 0;
        if (!allowed || (m_processStopRefusals > 0 && method->stopsProcess()))
            return fail("Unauthorised method!");
        const int kind = method->getKind();
        // A property is read with no argument and set with exactly one; the count excludes "->"
        // and its variable.
        if (kind == CMKReadOnlyProperty && count > 0)
            return fail("Property is only readable!");
        if (kind == CMKWriteOnlyProperty && count == 0)
            return fail("Property is only setable!");
        if ((kind == CMKProperty || kind == CMKWriteOnlyProperty) && count > 1)
            return fail("Properties only takes one argument!");
        if (count < method->getMinArguments()) {
            result = "Too few arguments, the min no of arguments is ";
            appendConsoleInt(result, method->getMinArguments());
            result += '!';
            return CRError;
        }
        if (count > method->getMaxArguments()) {
            result = "Too many arguments, the max no of arguments is ";
            appendConsoleInt(result, method->getMaxArguments());
            result += '!';
            return CRError;
        }
        if (scope.m_noExecutionDepth > 0)
            return CRNothing;
        g_activeMethodConsole = this;
        // If the command runs further lines that invoke methods, this puts the pointer back
        // afterwards, so later warnings still reach the right console.
        Restore<OldConsole*> invoking(g_invokingConsole, this);
        // Lines the command runs get no more access than this line.
        Restore<int> limit(m_callerLimit, callerMask);
        method->invoke(result, args, count);
    }

    // 23. Completion.
    if (capture) {
        // An oversized result is not stored: the variable keeps its value.
        if (!mayStore(*capture, result, findVariable(*capture), error))
            return fail(std::move(error));
        if (!assignVariable(*capture, result))
            setVariable(*capture, result);
        // A captured echo ends as CRExecuted, so it is not printed as an echo.
        return CRExecuted;
    }
    return kw == Keyword::Echo ? CREcho : CRExecuted;
}

// --- scripts ---------------------------------------------------------------------

// The program runs these scripts by names of its own: their lines have full
// script access, whatever line led to the call. A file that a line names
// goes through the keywords, which keep that line's access.
bool OldConsole::run(const std::string& file, const std::string* arguments, int argumentCount, std::string& result)
{
    Restore<int> limit(m_callerLimit, 7);
    return runScript(file, arguments, argumentCount, result, false);
}

bool OldConsole::runNested(const std::string& file, const std::string* arguments, int argumentCount,
                           std::string& result)
{
    Restore<int> limit(m_callerLimit, 7);
    // Stays set for scripts started further down as well, and makes runScript leave m_accessMask
    // as it is.
    Restore<bool> nested(m_nestedRun, true);
    return runScript(file, arguments, argumentCount, result, false);
}

bool OldConsole::include(const std::string& file, const std::string* arguments, int argumentCount,
                         std::string& result)
{
    Restore<int> limit(m_callerLimit, 7);
    return runScript(file, arguments, argumentCount, result, true);
}

// Returns false with the reason in result, or true. After the script has run, result is the value
// of its v_result; a missing optional include or an empty file returns true and leaves result as
// it was.
bool OldConsole::runScript(const std::string& file, const std::string* arguments, int argumentCount,
                           std::string& result, bool isInclude)
{
    // 1. The name.
    std::string name = file;
    // "run init" opens init.con and "include init" opens init.inc; a name that contains a dot is
    // used as given.
    if (name.find('.') == std::string::npos)
        name += isInclude ? ".inc" : ".con";
    if (m_useRelativePaths) {
        // A path below a folder the operator named (the overlay folder) is
        // kept whole; any other leading separator is dropped.
        if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
            if (!(g_fileManager && g_fileManager->isOperatorPath(name)))
                name.erase(0, 1);
        } else {
            // A plain name is taken relative to the folder of the script now running: with working
            // path "maps/" the name "init.con" becomes "maps/init.con".
            name = m_workingPath + name;
        }
    }
    std::replace(name.begin(), name.end(), '\\', '/');

    // Must come before the stop test. If this is an outermost call it clears the flag of the
    // previous run; if nested, a stopped run refuses to start another script.
    RunEntry entry(*this);
    if (m_runStopped) {
        result = m_stopMessage;
        return false;
    }
    if (m_runScript.empty())
        m_runScript = name;
    // Charged before the file is opened, so missing and empty scripts use up budget too, and a
    // loop that does nothing but start them comes to an end.
    m_runLines += kLinesPerScript;
    // Scripts that run each other this deep recurse without end: the whole
    // run stops (a wide recursion would otherwise go on until the budget).
    if (m_scriptNesting >= kMaxScriptNesting) {
        stopRun("Scripts nested too deep, the max depth is 64!");
        result = m_stopMessage;
        return false;
    }

    // 2. Open.
    FileHandle handle;
    if (!handle.open(name, FileOpenMode::OpenExisting, FileAccess::Read)) {
        // A missing .tweak include is not an error; a missing file of another kind is.
        if (isInclude && equalsNoCase(extensionOf(name), "tweak"))
            return true;
        result = "Could not open file: " + name + "!";
        return false;
    }
    if (!isInclude)
        m_scriptFromArchive = g_fileManager && g_fileManager->wasLastOpenFromArchive();

    // 3. The access mask of the script (an include keeps the includer's).
    const int savedMask = m_accessMask;
    // Lines in script mode get their starting bits from callerMaskFor regardless of this mask. It
    // lowers the access of lines executed without script mode while this script runs.
    if (!isInclude && !m_nestedRun && !m_scriptFromArchive && g_fileManager && g_fileManager->hasMounts())
        m_accessMask = 1;
    // Every return after this point has to go through it, or the lowered mask would outlast the
    // script.
    auto restoreMask = [&] {
        if (!isInclude)
            m_accessMask = savedMask;
    };

    // 4. Read it whole, to its real end: the size a stream declares (an
    // archive entry's) is not trusted for the allocation.
    const std::uint32_t size = handle.getSize();
    if (size == 0) {
        restoreMask();
        return true;
    }
    std::string text;
    while (size <= kMaxScriptSize && text.size() < size) {
        const std::size_t have = text.size();
        // Grows by one chunk at a time, so memory follows the data that really arrives.
        text.resize(have + std::min<std::size_t>(kScriptReadChunk, size - have));
        const std::uint32_t got =
            handle.read(text.data() + have, static_cast<std::uint32_t>(text.size() - have));
        // Cut back to what was read, so the size always equals the number of real characters and
        // the next read goes on right behind them.
        text.resize(have + got);
        if (got == 0)
            break;
    }
    // Catches two cases: a stream that ended early, and a file above the limit, for which the loop
    // was not entered and text is still empty.
    if (text.size() != size) {
        restoreMask();
        if (size > kMaxScriptSize)
            QV_LOG << "Script " << name << " is larger than " << kMaxScriptSize / (1024 * 1024)
                   << " MB; it is not run";
        result = "Could not read file: " + name + "!";
        return false;
    }
    handle.close();
    // The last line of a file may have no line end, and execute would then leave it out.
    text += '\n';

    // 5. A frame of its own (run), and the script's name and line.
    const int savedDepth = m_depth;
    if (!isInclude)
        pushScope(); // with no frame free the script runs in the current one
    const int savedLine = m_currentLine;
    std::string savedPath = m_workingPath;
    std::string savedFile = m_currentFile;
    m_currentLine = 0;
    if (m_useRelativePaths) {
        const std::size_t slash = name.find_last_of("/\\");
        // Files named inside the script are looked for beside it: "maps/init.con" gives "maps/", a
        // name without a folder gives an empty path.
        m_workingPath = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    }
    m_currentFile = name;

    // 6. The argument variables.
    static const std::string kEmpty;
    int noArg = 0;
    for (int i = 0; i < argumentCount && i < kMaxScriptArguments; ++i)
        if (!arguments[i].empty())
            noArg = i + 1;
    std::string count;
    appendConsoleInt(count, noArg);
    // Stored in the current frame, which is the script's own for run and the includer's for
    // include.
    setVariable("v_noArg", count);
    static const char* const kArgNames[kMaxScriptArguments] = {"v_arg1", "v_arg2", "v_arg3", "v_arg4",
                                                               "v_arg5", "v_arg6", "v_arg7", "v_arg8"};
    for (int i = 0; i < kMaxScriptArguments; ++i)
        setVariable(kArgNames[i], i < argumentCount ? arguments[i] : kEmpty);
    setVariable("v_result", kEmpty);

    // 7. Run it.
    ++m_scriptNesting;
    execute(text, m_discardedOutput, false, false, false, false, true);
    --m_scriptNesting;

    // 8. The result, and everything back as it was.
    const std::string* value = findVariable("v_result");
    result = value ? *value : std::string();
    m_currentLine = savedLine;
    m_workingPath = std::move(savedPath);
    m_currentFile = std::move(savedFile);
    while (m_depth > savedDepth)
        popScope();
    restoreMask();
    if (m_runStopped) {
        // Replaces v_result, so callers further out learn why the run ended and not a
        // half-finished value.
        result = m_stopMessage;
        return false;
    }
    return true;
}

// --- IConsole conveniences and shared functions ----------------------------------------

bool IConsole::run(const std::string& file)
{
    // The null pointer goes with a count of 0; runScript reads an argument only below that count.
    // The script's result, or the error text, is dropped here, leaving the caller the bool.
    std::string result;
    return run(file, nullptr, 0, result);
}

bool IConsole::run(const std::string& file, std::string& result) { return run(file, nullptr, 0, result); }

bool IConsole::runNested(const std::string& file)
{
    std::string result;
    return runNested(file, nullptr, 0, result);
}

bool IConsole::include(const std::string& file)
{
    std::string result;
    return include(file, nullptr, 0, result);
}

bool IConsole::include(const std::string& file, std::string& result) { return include(file, nullptr, 0, result); }

} // namespace io

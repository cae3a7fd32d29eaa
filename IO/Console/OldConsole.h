#pragma once
// The console of the program: interpreter of the console script language and
// model of the interactive text console. Include IConsole.h to use a
// console; this header is for the code that creates one.

#include "Core/TextStoreBudget.h"
#include "IO/Console/IConsole.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace io {

class ConsoleObjects;
class IConsoleMethod;

// Orders names without regard to case (A-Z folded); accepts string views.
struct ConsoleNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// One frame of variables and block state.
struct ConsoleScope {
    std::map<std::string, std::string, ConsoleNameLess> m_variables;
    std::map<std::string, std::string, ConsoleNameLess> m_constants;
    int m_remDepth = 0;
    int m_noExecutionDepth = 0;
    int m_skippedIfDepth = 0;
    // if blocks met while no frame was free: skipped whole.
    int m_refusedIfDepth = 0;
    bool m_branchTaken = false;
    bool m_anyBranchTaken = false;
    bool m_inIf = false;
    bool m_elseSeen = false;
    bool m_returning = false;
    // Characters of the names and values held in the two maps.
    std::size_t m_textSize = 0;

    void clear();
    // Whether the lines met now are skipped (comment block, no-execution
    // block, a branch not taken, after return).
    bool skipsLines() const;
};

class OldConsole : public IConsole {
public:
    static constexpr int kScopeCount = 10;
    static constexpr int kMaxBlockDepth = 10;
    static constexpr int kMaxLineLength = 1023;
    static constexpr int kMaxArguments = 13;
    // Scripts running inside each other at most (run and include together).
    static constexpr int kMaxScriptNesting = 64;
    // A script file larger than this is not run (level scripts run to a few
    // MB); scripts are read in chunks of kScriptReadChunk bytes.
    static constexpr std::uint32_t kMaxScriptSize = 32u * 1024 * 1024;
    static constexpr std::uint32_t kScriptReadChunk = 1024 * 1024;
    // Lines running inside each other at most (scripts, and lines that
    // commands run).
    static constexpr int kMaxLineNesting = 2 * kMaxScriptNesting;
    static constexpr int kInputCapacity = 132;
    static constexpr int kMaxLineWidth = 128;
    static constexpr int kFunctionKeys = 12;
    // A line stores at most this many characters in one variable or
    // constant, and all variables and constants together hold at most
    // kMaxStoredText characters (names included).
    static constexpr std::size_t kMaxValueLength = core::kMaxStoredValueLength;
    static constexpr std::size_t kMaxStoredText = core::kMaxStoredTextTotal;
    // What one run may do: a run is everything one call from outside the
    // console (a typed line, a script the program runs) sets off. Its lines
    // are counted, and the characters of their argument values and results.
    static constexpr long long kDefaultLineBudget = 10000000;
    // A script that a run starts counts as this many lines: finding, opening
    // and reading it costs about as much as that.
    static constexpr long long kLinesPerScript = 100;
    static constexpr long long kDefaultTextBudget = 4LL << 30;

    // objects: the registry commands are looked up in (the process's
    // registry when null).
    explicit OldConsole(ConsoleObjects* objects = nullptr);
    ~OldConsole() override;
    OldConsole(const OldConsole&) = delete;
    OldConsole& operator=(const OldConsole&) = delete;

    using IConsole::include;
    using IConsole::run;
    using IConsole::runNested;

    void setScriptRecorder(IScriptRecorder* recorder) override { m_scriptRecorder = recorder; }
    void execute(const std::string& text, std::string& output, bool echoInput, bool printOutput, bool addToHistory,
                 bool silentEcho, bool scriptMode) override;
    void executeLines(const std::vector<std::string>& lines, std::vector<std::string>& results, bool echoInput,
                      bool printOutput, bool addToHistory) override;
    void print(const std::string& text) override;
    bool handleKey(int key) override;
    void handleInput(const GameInputFrame& frame) override;
    void getVisibleLines(int count, std::vector<std::string>& lines) override;
    bool run(const std::string& file, const std::string* arguments, int argumentCount, std::string& result) override;
    bool runNested(const std::string& file, const std::string* arguments, int argumentCount,
                   std::string& result) override;
    bool include(const std::string& file, const std::string* arguments, int argumentCount,
                 std::string& result) override;
    bool setFunctionKeyCommand(int number, const std::string& text) override;
    void setQuitCallback(ConsoleQuitCallback callback, void* context) override;
    void handleChar(int character, std::string& inputText, std::vector<std::string>& lines) override;
    bool setVariable(const std::string& name, const std::string& value) override;
    bool defineConstant(const std::string& name, const std::string& value) override;
    std::string listVariables(const std::string& prefix) override;
    std::string listConstants(const std::string& prefix) override;
    void setAuxFlag(bool value) override { m_auxFlag = value; }
    bool getAuxFlag() override { return m_auxFlag; }
    void setPrintEchoes(bool value) override { m_printEchoes = value; }
    bool getPrintEchoes() override { return m_printEchoes; }
    void setLineWidth(int width) override;
    int getLineWidth() override { return m_lineWidth; }
    void setOutputBufferSize(int lines) override;
    int getOutputBufferSize() override { return m_outputCapacity; }
    void setHistorySize(int entries) override;
    int getHistorySize() override { return m_historyCapacity; }
    void setUseRelativePaths(bool value) override { m_useRelativePaths = value; }
    bool getUseRelativePaths() override { return m_useRelativePaths; }
    void setAllowMultipleFileLoad(bool value) override { m_allowMultipleFileLoad = value; }
    bool getAllowMultipleFileLoad() override { return m_allowMultipleFileLoad; }
    std::string getWorkingPath() override { return m_workingPath; }
    void setWorkingPath(const std::string& path) override { m_workingPath = path; }
    std::string getCurrentFile() override { return m_currentFile; }
    std::string getCurrentFileAndLine() override;
    void setAccessMask(int mask) override { m_accessMask = mask; }
    int getAccessMask() override { return m_accessMask; }
    void setTypedLineAccessMask(int mask) override { m_typedLineMask = mask; }
    int getTypedLineAccessMask() override { return m_typedLineMask; }
    void setInputLine(const std::string& text) override;
    void setVisible(bool visible) override { m_visible = visible; }
    bool isVisible() override { return m_visible; }
    void loadHistory(const std::string&) override {}
    void saveHistory(const std::string&) override {}
    void onTemplateCreated(const std::string&) override {}
    void onTemplateDeleted(const std::string&) override {}
    void setCommandFilter(ConsoleCommandFilter filter) override { m_commandFilter = filter; }
    void refuseProcessStops(bool on) override { m_processStopRefusals += on ? 1 : (m_processStopRefusals > 0 ? -1 : 0); }

    // Interprets one line (the line's text without its line end).
    int handleCommand(std::string_view line, std::string& result, int callerMask);
    // The current frame (0 is the outermost).
    int getDepth() const { return m_depth; }
    // The function key command stored for number 1 to 12 ("" otherwise).
    std::string getFunctionKeyCommand(int number) const;
    // The input line being typed.
    std::string getInputLine() const { return std::string(m_inputLine, static_cast<std::size_t>(m_inputLength)); }

    // An argument of the command being run did not parse (see
    // ConsoleBinding.h); reported with the script's file and line.
    void noteArgumentWarning(const std::string& text);

    // The budget of one run, and the sizes of stored values (tests and
    // fuzzing lower them).
    void setRunBudget(long long lines, long long text);
    void setValueLimits(std::size_t valueLength, std::size_t storedText);

private:
    struct LineBuffers;

    bool pushScope();
    bool popScope();
    bool assignVariable(std::string_view name, const std::string& value);
    const std::string* findVariable(std::string_view name) const;
    const std::string* findConstant(std::string_view name) const;
    bool resolveValue(const std::string& token, std::string& value, std::string& error) const;
    int tokenizeArguments(std::string_view text, LineBuffers& buffers, std::string& error, int unresolvedCount);
    bool runScript(const std::string& file, const std::string* arguments, int argumentCount, std::string& result,
                   bool isInclude);
    // Whether a line may store the value under the name of a variable or
    // constant whose present value (null for a new one) is old; the error
    // otherwise.
    bool mayStore(std::string_view name, const std::string& value, const std::string* old, std::string& error) const;
    std::size_t storedText() const;
    // Stops the run in progress: logged once, every enclosing script ends.
    void stopRun(const std::string& message);
    // Why a redirection of a line with this caller mask may not write its
    // file; empty when it may.
    std::string redirectRefusal(int callerMask) const;
    void warnLine(const std::string& text);
    int callerMaskFor(bool scriptMode) const;
    void writeRedirect(const std::string& text);
    class RunEntry;
    void logFailedLine(std::string_view line, const std::string& message);
    LineBuffers& buffersAt(int level);

    void storeOutputLine(const std::string& line);
    void addToHistory(const std::string& line);
    void autoCompletion();

    ConsoleObjects* m_objects;
    IScriptRecorder* m_scriptRecorder = nullptr;

    // --- the language ---
    ConsoleScope m_scopes[kScopeCount];
    int m_depth = 0;
    ConsoleScope* m_currentScope;
    int m_accessMask = 2;
    int m_typedLineMask = 1;
    bool m_scriptFromArchive = false;
    bool m_nestedRun = false;
    std::string m_workingPath;
    std::string m_currentFile;
    int m_currentLine = 0;
    bool m_useRelativePaths = false;
    bool m_allowMultipleFileLoad = true;
    ConsoleQuitCallback m_quitCallback = nullptr;
    void* m_quitContext = nullptr;
    ConsoleCommandFilter m_commandFilter = nullptr;
    int m_processStopRefusals = 0;
    std::string m_redirectFile;
    bool m_redirectAppend = false;
    bool m_hasRedirect = false;
    bool m_printEchoes = true;
    bool m_auxFlag = true;

    // The caller mask of the line on whose behalf lines run now: a script or
    // line started by a caller runs with no more access than that caller.
    int m_callerLimit = 7;
    int m_scriptNesting = 0;
    // Nesting of execute; each level has its own line buffers.
    int m_lineLevel = 0;
    std::vector<std::unique_ptr<LineBuffers>> m_lineBuffers;
    // Set while a line of a script is being interpreted.
    bool m_inScriptLine = false;

    // The run in progress (see kDefaultLineBudget): calls from outside under
    // way, what its lines did, and why it stopped.
    int m_entryDepth = 0;
    long long m_lineBudget = kDefaultLineBudget;
    long long m_textBudget = kDefaultTextBudget;
    std::size_t m_maxValueLength = kMaxValueLength;
    std::size_t m_maxStoredText = kMaxStoredText;
    long long m_runLines = 0;
    long long m_runText = 0;
    bool m_runStopped = false;
    std::string m_runScript;
    std::string m_stopMessage;
    // Output of script lines, which nobody reads: never filled.
    std::string m_discardedOutput;

    // --- the interactive console ---
    std::deque<std::string> m_outputLines;
    int m_outputCapacity = 1024;
    int m_newLineCount = 0;
    std::deque<std::string> m_history;
    int m_historyCapacity = 30;
    char m_inputLine[kInputCapacity] = {};
    int m_lineWidth = 128;
    int m_inputLength = 0;
    std::string m_prompt = "> ";
    int m_pageSize = 8;
    int m_page = 0;
    int m_historyIndex = 0;
    std::string m_functionKeyCommands[kFunctionKeys];
    bool m_visible = false;
    int m_completionLength = 0;
    bool m_completingObjects = false;
    int m_completionPresses = 0;
    bool m_extendedKeyPending = false;
};

} // namespace io

#pragma once
// The console: the interpreter of console scripts and command lines, and the
// model of a text console (output lines, input line, history, completion).
//
// One console is the named singleton "MainConsole"; every subsystem runs its
// scripts and single lines through it. While a command runs, the console that
// runs it is "ActiveMethodConsole".

#include <string>
#include <vector>

namespace io {

struct GameInputFrame;
class IScriptRecorder;

// Called by the keywords quit and exit with the context given.
using ConsoleQuitCallback = void (*)(void* context);
// Sees every line first; true means the line was consumed.
using ConsoleCommandFilter = bool (*)(const char* text, int length);

// Result codes of one interpreted line.
enum ConsoleResultCode {
    CRExecuted = 0, // the result text holds the command's result
    CRNothing = 1,  // nothing to report
    CRError = 2,    // the result text holds the message
    CREcho = 3,     // the result text holds the echo text
};

// Key codes of handleKey.
enum ConsoleKey {
    CKNone = 0,
    CKPageUp = 2,
    CKPageDown = 6,
    CKBackspace = 8,
    CKTab = 9,
    CKEnter = 13,
    CKHistoryDown = 14,
    CKHistoryUp = 16,
    CKDeleteLine = 127,
};

// A script takes at most this many arguments (v_arg1 ... v_arg8).
constexpr int kMaxScriptArguments = 8;

class IConsole {
public:
    virtual ~IConsole() = default;

    // Stored only: nothing in this system records scripts.
    virtual void setScriptRecorder(IScriptRecorder* recorder) = 0;
    // Runs every line of text (each ended by a line end) and appends each
    // line's result text to output.
    virtual void execute(const std::string& text, std::string& output, bool echoInput, bool printOutput,
                         bool addToHistory, bool silentEcho, bool scriptMode) = 0;
    // Executes each line on its own and appends its result text to results.
    virtual void executeLines(const std::vector<std::string>& lines, std::vector<std::string>& results,
                              bool echoInput, bool printOutput, bool addToHistory) = 0;
    virtual void print(const std::string& text) = 0;
    // True for the two page keys.
    virtual bool handleKey(int key) = 0;
    virtual void handleInput(const GameInputFrame& frame) = 0;
    // The rows of a view of count rows, the prompt line last.
    virtual void getVisibleLines(int count, std::vector<std::string>& lines) = 0;
    // Run a script file with up to 8 arguments; result receives the error
    // message on failure and the script's v_result on success. These are the
    // program's calls for files it names itself: the script's lines have
    // full script access whatever line led here. A file that a console line
    // names runs through the keywords run and include, which keep that
    // line's access. A run that passes its budget (see OldConsole) or the
    // nesting limit, or meets a quit request, stops: false and the message.
    virtual bool run(const std::string& file, const std::string* arguments, int argumentCount,
                     std::string& result) = 0;
    virtual bool runNested(const std::string& file, const std::string* arguments, int argumentCount,
                           std::string& result) = 0;
    virtual bool include(const std::string& file, const std::string* arguments, int argumentCount,
                         std::string& result) = 0;
    virtual bool setFunctionKeyCommand(int number, const std::string& text) = 0;
    virtual void setQuitCallback(ConsoleQuitCallback callback, void* context) = 0;
    // Feeds one typed character; inputText receives the input line and the
    // lines printed since the last call are appended to lines.
    virtual void handleChar(int character, std::string& inputText, std::vector<std::string>& lines) = 0;
    // Defines a variable in the current frame; false when it existed there
    // (its value is replaced).
    virtual bool setVariable(const std::string& name, const std::string& value) = 0;
    // Defines a constant in the current frame; false (and no change) when it
    // existed there.
    virtual bool defineConstant(const std::string& name, const std::string& value) = 0;
    virtual std::string listVariables(const std::string& prefix) = 0;
    virtual std::string listConstants(const std::string& prefix) = 0;
    virtual void setAuxFlag(bool value) = 0;
    virtual bool getAuxFlag() = 0;
    virtual void setPrintEchoes(bool value) = 0;
    virtual bool getPrintEchoes() = 0;
    virtual void setLineWidth(int width) = 0;
    virtual int getLineWidth() = 0;
    virtual void setOutputBufferSize(int lines) = 0;
    virtual int getOutputBufferSize() = 0;
    virtual void setHistorySize(int entries) = 0;
    virtual int getHistorySize() = 0;
    virtual void setUseRelativePaths(bool value) = 0;
    virtual bool getUseRelativePaths() = 0;
    virtual void setAllowMultipleFileLoad(bool value) = 0;
    virtual bool getAllowMultipleFileLoad() = 0;
    virtual std::string getWorkingPath() = 0;
    virtual void setWorkingPath(const std::string& path) = 0;
    virtual std::string getCurrentFile() = 0;
    // "file(line)" of the innermost running script.
    virtual std::string getCurrentFileAndLine() = 0;
    virtual void setAccessMask(int mask) = 0;
    virtual int getAccessMask() = 0;
    // The access mask of the console while a typed line runs (Enter, and the
    // lines the console window reads without a terminal): 1 by default, the
    // access of an end user. A program whose console only its operator
    // reaches may give its own mask (2), so typed lines run with full access.
    virtual void setTypedLineAccessMask(int mask) = 0;
    virtual int getTypedLineAccessMask() = 0;
    virtual void setInputLine(const std::string& text) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() = 0;
    // This console keeps no history file: both do nothing.
    virtual void loadHistory(const std::string& path) = 0;
    virtual void saveHistory(const std::string& path) = 0;
    // Called by the object template manager; nothing to do here.
    virtual void onTemplateCreated(const std::string& name) = 0;
    virtual void onTemplateDeleted(const std::string& name) = 0;
    virtual void setCommandFilter(ConsoleCommandFilter filter) = 0;
    // While on (calls nest: each on needs its off), every line run refuses
    // the commands that end the process (quit, exit and the commands built
    // as process-stopping) with "Unauthorised method!", whatever runs them.
    virtual void refuseProcessStops(bool on) = 0;

    // Conveniences over the three script runners (no arguments, a result
    // that nobody reads unless given).
    bool run(const std::string& file);
    bool run(const std::string& file, std::string& result);
    bool runNested(const std::string& file);
    bool include(const std::string& file);
    bool include(const std::string& file, std::string& result);
};

// Sets the access mask of a console (the main console by default) for its
// lifetime and restores the old one.
class ConsoleAccessScope {
public:
    explicit ConsoleAccessScope(int mask, IConsole* console = nullptr);
    ~ConsoleAccessScope();
    ConsoleAccessScope(const ConsoleAccessScope&) = delete;
    ConsoleAccessScope& operator=(const ConsoleAccessScope&) = delete;

private:
    IConsole* m_console;
    int m_saved = 0;
};

// The named singletons "MainConsole" and "ActiveMethodConsole" (null until
// the console is created).
extern IConsole* g_mainConsole;
extern IConsole* g_activeMethodConsole;

// Prints the text on the main console; nothing while there is none.
void printToMainConsole(const std::string& text);

// Constants that modules define at start-up, in frame 0 of the main console.
// defineConsoleConstant refuses names that do not begin with "c_" (any case).
bool defineConsoleConstant(const std::string& name, const std::string& value);
bool registerConsoleConstant(const std::string& name, int value);
bool defineConsoleIntConstant(const std::string& name, unsigned int value);
bool defineConsoleFloatConstant(const std::string& name, float value);

// Creates the registry ("MainConsoleObjects"), the reflection registry and
// the main console, and points the singleton variables at them; the
// destroyer undoes it. Called once by the program's start-up.
void createConsoleSingletons();
void destroyConsoleSingletons();

} // namespace io

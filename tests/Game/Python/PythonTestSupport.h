#pragma once
// What the script host's tests share: a folder served by the file manager
// that is also the working folder (the script search path is relative to
// it), the pythonHost console commands, the host's log lines, and a way to
// read values back out of the running interpreter.

#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonHost.h"
#include "IoTestSupport.h"
#include "IO/Console/ConsoleMethod.h"

#include <string>
#include <vector>

namespace pythontest {

// The scripts every test starts with: qv7 with a player conversion function
// that records its calls, the game mode gpm_cq, and the module `record`
// that the scripts of a test append to.
class ScriptHostEnvironment {
public:
    ScriptHostEnvironment();
    ~ScriptHostEnvironment();
    ScriptHostEnvironment(const ScriptHostEnvironment&) = delete;
    ScriptHostEnvironment& operator=(const ScriptHostEnvironment&) = delete;

    // Writes a script below the working folder.
    void write(const std::string& name, const std::string& text) { io.folder.write(name, text); }
    // Starts the interpreter; false when it did not start.
    bool start();
    // The repr of a Python expression evaluated in the module `record` ("<error>"
    // when it raised).
    std::string eval(const std::string& expression);
    // Runs statements in the module `record`; false when they raised.
    bool run(const std::string& statements);
    // Log lines of the host since the last call.
    std::vector<std::string> takeLog();
    // A line typed at the server console (caller mask 1).
    std::string typed(const std::string& line) { return io.typed(line); }
    // A line of the operator's own scripts (every access bit).
    std::string operatorLine(const std::string& line);

    io::test::IoEnvironment io;
    game::PythonHost& host;
    io::ConsoleMethodList commands;

private:
    std::string m_savedFolder;
};

} // namespace pythontest

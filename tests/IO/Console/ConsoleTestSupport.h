#pragma once
// A console with a set of test commands, a plain-folder file manager over the
// console fixtures and a temporary write folder, and a transcript of
// everything the console printed and logged.

#include "FolderFileManager.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"

#include <string>
#include <vector>

namespace io::test {

// What the test commands act on.
struct TestState {
    int value = 0;
    std::string name;
    int ranged = 0;
    int level = 0;
    int input = 64;
    int writeOnly = 0;
    bool flag = false;
    float x = 0, y = 0, z = 0;
};
TestState& testState();

// The target of the commands of the object "Obj".
struct TestObject {
    float mass = 1.0f;
    int armor = 0;
    float getMass() const { return mass; }
    void setMass(float m) { mass = m; }
    std::string describe() const;
};
extern TestObject* g_testObject;

// Builds the test commands:
//   Test (mask 2): value, vec, name, ranged, input, flag (properties),
//     readOnly, writeOnly, concat, add, say, opt, inactive
//   User (mask 1): ping, forward (runs a line), greet (name [times]), level
//     (0 to 10)        Admin (mask 2): secret
//   Archive (mask 4): only     Obj (mask 2, on g_testObject): mass, armor, describe
void addTestCommands(ConsoleMethodList& list);

// Records every printed text as lines.
class RecordingConsole : public OldConsole {
public:
    using OldConsole::OldConsole;
    void print(const std::string& text) override;
    std::vector<std::string>* transcript = nullptr;
};

class ConsoleHarness {
public:
    ConsoleHarness();
    ~ConsoleHarness();
    ConsoleHarness(const ConsoleHarness&) = delete;
    ConsoleHarness& operator=(const ConsoleHarness&) = delete;

    // Runs a script of the fixture folder as the program runs its scripts.
    bool runScript(const std::string& name, std::string* result = nullptr);
    // Types a line at the console and presses enter.
    void type(const std::string& line);
    // Runs one line as a script line (caller mask 7, nothing printed).
    int line(const std::string& text, std::string& result);

    std::string writeFolder() const { return m_writeFolder; }
    std::string readWritten(const std::string& name) const;

    ConsoleObjects objects;
    ConsoleMethodList commands;
    RecordingConsole console{&objects};
    FolderFileManager* files = nullptr;
    // Printed lines, and "log: " followed by each logged message.
    std::vector<std::string> transcript;
    std::vector<std::string> logs;

private:
    std::string m_writeFolder;
};

// The console fixture folder.
std::string consoleFixtureFolder();
std::string readTextFile(const std::string& path);
// Writes the file as it is, making its folders.
void writeFile(const std::string& path, const std::string& text);

} // namespace io::test

/*
 * Gives console tests a working console with commands whose effects can be read back. Building a
 * harness makes a temporary write folder, resets the shared test state, registers the commands and
 * points the program's globals at its own members; destroying it undoes the globals and removes
 * the folder. Commands act on one static state or on the object the test selects, while printed
 * text and log messages meet in one transcript in the order they occur. As the globals name a
 * single harness, two must not be alive at once.
 */
#include "ConsoleTestSupport.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Vector.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleCommands.h"
#include "IO/Console/ReflectionRegistry.h"
#include "IO/Input/InputConsoleTypes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace io::test {

TestState& testState()
{
    // Plain function commands receive no object, so they share this one instance. It outlives each
    // harness, which is why the constructor resets it.
    static TestState state;
    return state;
}

// Null until a test points it at an object the test owns; the harness destructor only clears it.
TestObject* g_testObject = nullptr;

std::string TestObject::describe() const { return "mass " + std::to_string(static_cast<int>(mass)) + " armor " + std::to_string(armor); }

namespace {

TestObject* currentObject() { return g_testObject; }

int getValue() { return testState().value; }
void setValue(int v) { testState().value = v; }
math::Vec3 getVec() { return math::Vec3(testState().x, testState().y, testState().z); }
void setVec(const math::Vec3& v)
{
    testState().x = v.x;
    testState().y = v.y;
    testState().z = v.z;
}
const std::string& getName() { return testState().name; }
void setName(const std::string& n) { testState().name = n; }
int getRanged() { return testState().ranged; }
void setRanged(int v) { testState().ranged = v; }
PlayerInputMap getInput() { return static_cast<PlayerInputMap>(testState().input); }
void setInput(PlayerInputMap v) { testState().input = v; }
bool getFlag() { return testState().flag; }
void setFlag(bool v) { testState().flag = v; }
int getReadOnly() { return 42; }
void setWriteOnly(int v) { testState().writeOnly = v; }

std::string concat(const std::string& a, const std::string& b) { return a + "|" + b; }
int add(int a, int b) { return a + b; }
void say(const std::string& text)
{
    if (g_activeMethodConsole)
        g_activeMethodConsole->print("said: " + text);
}
// Packs both arguments into one number, so a test sees which value each got: 3 with the default 7
// gives 307, 3 and 4 give 304.
int opt(int a, int b) { return a * 100 + b; }
std::string greet(const std::string& name, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += "hi " + name + ";";
    return out;
}
int getLevel() { return testState().level; }
void setLevel(int v) { testState().level = v; }
void inactive() {}
bool never() { return false; }
// Runs a line through the console that runs this command, as a command that
// executes console text does.
std::string forward(const std::string& line)
{
    // Captured apart from the caller's output and handed back as this command's own result.
    std::string out;
    if (g_activeMethodConsole)
        g_activeMethodConsole->execute(line + "\n", out, false, false, false, false, false);
    return out;
}

} // namespace

void addTestCommands(ConsoleMethodList& list)
{
    registerInputConsoleTypes();
    ConsoleCommandBuilder b(list);
    b.object("Test", 2);
    b.property("value", &getValue, &setValue);
    b.property("vec", &getVec, &setVec);
    b.property("name", &getName, &setName);
    b.property("ranged", &getRanged, &setRanged).range(0, 64).delta("1");
    b.property("input", &getInput, &setInput);
    b.property("flag", &getFlag, &setFlag);
    b.readOnlyProperty("readOnly", &getReadOnly);
    b.writeOnlyProperty("writeOnly", &setWriteOnly);
    b.method("concat", &concat);
    b.method("add", &add);
    b.method("say", &say);
    b.method("opt", &opt).optional({"7"});
    b.method("inactive", &inactive).activeWhen(&never);

    b.object("User", 1);
    // The unary plus turns the lambda into a plain function pointer, the same kind of argument as
    // &forward below.
    b.method("ping", +[]() -> std::string { return "pong"; });
    b.method("forward", &forward);
    b.method("greet", &greet).optional({"1"});
    b.property("level", &getLevel, &setLevel).range(0, 10);
    b.object("Admin", 2);
    b.method("secret", +[]() -> std::string { return "secret"; });
    b.object("Archive", 4);
    b.method("only", +[]() -> std::string { return "archive"; });

    // Takes the function rather than the pointer's present value, as tests set g_testObject after
    // the commands are built.
    auto obj = b.object("Obj", 2, 23).on(&currentObject);
    obj.property("mass", &TestObject::getMass, &TestObject::setMass);
    obj.field("armor", &TestObject::armor);
    obj.method("describe", &TestObject::describe);
}

void RecordingConsole::print(const std::string& text)
{
    OldConsole::print(text);
    if (!transcript)
        return;
    std::size_t start = 0;
    // The bound includes size() so that text ending in a newline finishes cleanly: for "a\n" the
    // second pass starts at 2, gets an empty piece, skips it and breaks. Blank lines are dropped,
    // so "a\n\nb" records "a" and "b".
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            transcript->push_back(piece);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

namespace {

void captureLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                const std::string&, void* data)
{
    auto* harness = static_cast<ConsoleHarness*>(data);
    harness->logs.push_back(text);
    harness->transcript.push_back("log: " + text);
}

void recordQuit(void* data) { static_cast<ConsoleHarness*>(data)->transcript.push_back("quit callback"); }

} // namespace

ConsoleHarness::ConsoleHarness()
{
    // mkdtemp overwrites the X characters in place, so it needs this writable string. If it fails,
    // m_writeFolder stays empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-console-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data()))
        m_writeFolder = made;
    files = new FolderFileManager({consoleFixtureFolder()}, m_writeFolder);
    g_fileManager = files;

    testState() = TestState();
    addTestCommands(commands);
    addConsoleObjectCommands(commands);
    objects.registerMethods(commands);
    objects.addTypeAlias("std::string", "string");
    g_consoleObjects = &objects;
    g_mainConsole = &console;
    g_activeMethodConsole = &console;
    console.transcript = &transcript;
    console.setQuitCallback(&recordQuit, this);
    core::setDebugCallback(core::DLLog, &captureLog, this);
}

ConsoleHarness::~ConsoleHarness()
{
    // Unhooked first, since the callback holds a pointer to this harness and would write into
    // destroyed vectors. The globals are likewise cleared before the file manager is deleted.
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    g_consoleObjects = nullptr;
    g_mainConsole = nullptr;
    g_activeMethodConsole = nullptr;
    g_fileManager = nullptr;
    g_testObject = nullptr;
    delete files;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ec;
    if (!m_writeFolder.empty())
        std::filesystem::remove_all(m_writeFolder, ec);
}

bool ConsoleHarness::runScript(const std::string& name, std::string* result)
{
    std::string scratch;
    return console.run(name, nullptr, 0, result ? *result : scratch);
}

void ConsoleHarness::type(const std::string& text)
{
    console.setInputLine(text);
    console.handleKey(CKEnter);
}

int ConsoleHarness::line(const std::string& text, std::string& result)
{
    result.clear();
    // Mask 7 is 1 | 2 | 4, which covers the masks of all the test objects, Archive included.
    return console.handleCommand(text, result, 7);
}

std::string ConsoleHarness::readWritten(const std::string& name) const
{
    return readTextFile(m_writeFolder + "/" + name);
}

std::string consoleFixtureFolder() { return std::string(QV_TEST_FIXTURES) + "/console"; }

std::string readTextFile(const std::string& path)
{
    // A file that can't be opened reads as an empty string, so a test that must tell missing from
    // empty has to check existence itself.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on file before a
    // script is run from it. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace io::test

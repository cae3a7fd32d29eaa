// The AI scripts' share of a level load: the whole server in process (the
// real libbotmind.so loaded as the server loads it) on a copy of the sample
// mod whose level AI settings hold 32 bots loads the sample level's co-op
// layout again and again, and a console in front of the program's own
// times each script the load runs. Measured
// (manual time) is the game server's load of the level; in the same run the
// counters give the time of the AI scripts (.ai: the mod's defaults,
// behaviours and radio messages, the layout's areas, AI settings and
// strategies) and their share of the load, of the three the bots' settings
// come from (AIDefault.ai with the AI templates it runs, AIBehaviours.ai,
// the level's AI/AI.ai), and beside them of the object scripts (the
// template scripts under Objects/) and of the level's objects
// (StaticObjects.con, GamePlayObjects.con). The same shares are given in
// processor time (std::clock, the whole process): most of the load's real
// time is the 100 ms the load progress holds its final state. The unload
// before each load is not timed.

#include "AppTestSupport.h"

#include "Core/System.h"
#include "Game/Common/IGameServer.h"
#include "Game/Main/Application.h"
#include "Game/Main/StatusMonitor.h"
#include "IO/Console/IConsole.h"
#include "AI/Interface/IAI.h"
#include "Game/Common/AISystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Where a script the level load runs belongs.
enum ScriptKind { SKAI, SKObjects, SKLevelObjects, SKOther, SKKinds };

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

ScriptKind kindOf(const std::string& file)
{
    if (endsWith(file, ".ai"))
        return SKAI;
    if (file.rfind("Objects/", 0) == 0)
        return SKObjects;
    if (endsWith(file, "StaticObjects.con") || endsWith(file, "GamePlayObjects.con"))
        return SKLevelObjects;
    return SKOther;
}

bool isSettingsScript(const std::string& file)
{
    return file == "AI/AIDefault.ai" || file == "AI/AIBehaviours.ai" || endsWith(file, "/AI/AI.ai");
}

// The program's console with the time of each outermost script run added
// up by kind; everything else is passed on unchanged.
class TimingConsole final : public io::IConsole {
public:
    explicit TimingConsole(io::IConsole& inner) : m_inner(inner) {}

    double seconds[SKKinds] = {};
    double cpuSeconds[SKKinds] = {};
    double settingsSeconds = 0.0;
    int runs = 0;
    void clear()
    {
        for (int k = 0; k < SKKinds; ++k)
            seconds[k] = cpuSeconds[k] = 0.0;
        settingsSeconds = 0.0;
        runs = 0;
    }

    bool run(const std::string& file, const std::string* arguments, int argumentCount, std::string& result) override
    {
        if (m_depth > 0)
            return m_inner.run(file, arguments, argumentCount, result);
        ++m_depth;
        const Clock::time_point start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        const bool ok = m_inner.run(file, arguments, argumentCount, result);
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        --m_depth;
        seconds[kindOf(file)] += took;
        cpuSeconds[kindOf(file)] += cpu;
        if (isSettingsScript(file))
            settingsSeconds += took;
        ++runs;
        return ok;
    }

    void setScriptRecorder(io::IScriptRecorder* recorder) override { m_inner.setScriptRecorder(recorder); }
    void execute(const std::string& text, std::string& output, bool echoInput, bool printOutput, bool addToHistory,
                 bool silentEcho, bool scriptMode) override
    {
        m_inner.execute(text, output, echoInput, printOutput, addToHistory, silentEcho, scriptMode);
    }
    void executeLines(const std::vector<std::string>& lines, std::vector<std::string>& results, bool echoInput,
                      bool printOutput, bool addToHistory) override
    {
        m_inner.executeLines(lines, results, echoInput, printOutput, addToHistory);
    }
    void print(const std::string& text) override { m_inner.print(text); }
    bool handleKey(int key) override { return m_inner.handleKey(key); }
    void handleInput(const io::GameInputFrame& frame) override { m_inner.handleInput(frame); }
    void getVisibleLines(int count, std::vector<std::string>& lines) override { m_inner.getVisibleLines(count, lines); }
    bool runNested(const std::string& file, const std::string* arguments, int argumentCount,
                   std::string& result) override
    {
        return m_inner.runNested(file, arguments, argumentCount, result);
    }
    bool include(const std::string& file, const std::string* arguments, int argumentCount,
                 std::string& result) override
    {
        return m_inner.include(file, arguments, argumentCount, result);
    }
    bool setFunctionKeyCommand(int number, const std::string& text) override
    {
        return m_inner.setFunctionKeyCommand(number, text);
    }
    void setQuitCallback(io::ConsoleQuitCallback callback, void* context) override
    {
        m_inner.setQuitCallback(callback, context);
    }
    void handleChar(int character, std::string& inputText, std::vector<std::string>& lines) override
    {
        m_inner.handleChar(character, inputText, lines);
    }
    bool setVariable(const std::string& name, const std::string& value) override
    {
        return m_inner.setVariable(name, value);
    }
    bool defineConstant(const std::string& name, const std::string& value) override
    {
        return m_inner.defineConstant(name, value);
    }
    std::string listVariables(const std::string& prefix) override { return m_inner.listVariables(prefix); }
    std::string listConstants(const std::string& prefix) override { return m_inner.listConstants(prefix); }
    void setAuxFlag(bool value) override { m_inner.setAuxFlag(value); }
    bool getAuxFlag() override { return m_inner.getAuxFlag(); }
    void setPrintEchoes(bool value) override { m_inner.setPrintEchoes(value); }
    bool getPrintEchoes() override { return m_inner.getPrintEchoes(); }
    void setLineWidth(int width) override { m_inner.setLineWidth(width); }
    int getLineWidth() override { return m_inner.getLineWidth(); }
    void setOutputBufferSize(int lines) override { m_inner.setOutputBufferSize(lines); }
    int getOutputBufferSize() override { return m_inner.getOutputBufferSize(); }
    void setHistorySize(int entries) override { m_inner.setHistorySize(entries); }
    int getHistorySize() override { return m_inner.getHistorySize(); }
    void setUseRelativePaths(bool value) override { m_inner.setUseRelativePaths(value); }
    bool getUseRelativePaths() override { return m_inner.getUseRelativePaths(); }
    void setAllowMultipleFileLoad(bool value) override { m_inner.setAllowMultipleFileLoad(value); }
    bool getAllowMultipleFileLoad() override { return m_inner.getAllowMultipleFileLoad(); }
    std::string getWorkingPath() override { return m_inner.getWorkingPath(); }
    void setWorkingPath(const std::string& path) override { m_inner.setWorkingPath(path); }
    std::string getCurrentFile() override { return m_inner.getCurrentFile(); }
    std::string getCurrentFileAndLine() override { return m_inner.getCurrentFileAndLine(); }
    void setAccessMask(int mask) override { m_inner.setAccessMask(mask); }
    int getAccessMask() override { return m_inner.getAccessMask(); }
    void setTypedLineAccessMask(int mask) override { m_inner.setTypedLineAccessMask(mask); }
    int getTypedLineAccessMask() override { return m_inner.getTypedLineAccessMask(); }
    void setInputLine(const std::string& text) override { m_inner.setInputLine(text); }
    void setVisible(bool visible) override { m_inner.setVisible(visible); }
    bool isVisible() override { return m_inner.isVisible(); }
    void loadHistory(const std::string& path) override { m_inner.loadHistory(path); }
    void saveHistory(const std::string& path) override { m_inner.saveHistory(path); }
    void onTemplateCreated(const std::string& name) override { m_inner.onTemplateCreated(name); }
    void onTemplateDeleted(const std::string& name) override { m_inner.onTemplateDeleted(name); }
    void setCommandFilter(io::ConsoleCommandFilter filter) override { m_inner.setCommandFilter(filter); }
    void refuseProcessStops(bool on) override { m_inner.refuseProcessStops(on); }

private:
    io::IConsole& m_inner;
    int m_depth = 0;
};

// The server in process on the co-op layout, the timing console in place
// of the program's own while it lives.
// The sample level's AI settings hold four patrol bots; a co-op layout
// played for real holds many more. The copy's settings make room for 32
// and add 28 more of the same patrol bots, so the load runs 32 AI.addBot
// lines. False when the file is not as expected.
bool holdThirtyTwoBots(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    const std::string limit = "aiSettings.setMaxNBots 4\n";
    const std::size_t at = script.find(limit);
    if (!in || at == std::string::npos)
        return false;
    script.replace(at, limit.size(), "aiSettings.setMaxNBots 32\n");
    const char* const patrols[2] = {"40/0/10 20/0/25 40/0/30", "-20/0/-40 -20/0/-10 -35/0/-25"};
    for (int bot = 5; bot <= 32; ++bot) {
        script += "AI.addBot Patrol" + std::to_string(bot) + " 2 Careful NoEquipment -> v_bot\n";
        script += std::string("AI.botSetWaypoints_Patrol v_bot 4 3 ") + patrols[(bot - 1) / 2 % 2] + "\n";
    }
    std::ofstream out(file, std::ios::trunc);
    out << script;
    return static_cast<bool>(out);
}

struct CoopServer {
    std::unique_ptr<game::test::WorkingFolder> folder;
    game::ApplicationShell shell;
    game::Application* app = nullptr;
    std::unique_ptr<TimingConsole> timing;
    io::IConsole* programConsole = nullptr;
    bool ready = false;
    std::string why;

    CoopServer()
    {
        folder = std::make_unique<game::test::WorkingFolder>("qv_ai_script_load_bench");
        std::filesystem::create_directories("mods");
        game::test::copySampleMod("mods/qv7300");
        if (!holdThirtyTwoBots("mods/qv7300/Levels/sample_flats/AI/AI.ai")) {
            why = "the copy's level AI settings could not be given 32 bots";
            return;
        }
        game::setTextConsoleFactory(&game::test::noScreen);
        core::g_system = new core::System();
        game::Application::lastFrameTime = 0.0;
        if (!shell.init("+dedicated 1 +modPath mods/qv7300 +port 0")) {
            why = "the server did not start";
            return;
        }
        app = shell.application();
        if (!frames([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }, 20.0)) {
            why = "the AI library did not start";
            return;
        }
        std::string output;
        io::g_mainConsole->execute("admin.runLevel sample_flats gpm_coop 16\n", output, false, false, false, false,
                                   false);
        if (!frames([] { return game::getAIObject() && !game::getAIObject()->isLimited(); }, 60.0)) {
            why = "the co-op layout did not start the AI in full";
            return;
        }
        programConsole = io::g_mainConsole;
        timing = std::make_unique<TimingConsole>(*programConsole);
        io::g_mainConsole = timing.get();
        ready = true;
    }
    ~CoopServer()
    {
        if (programConsole)
            io::g_mainConsole = programConsole;
        if (app)
            app->shutdown();
        shell.destroyApplication();
        core::g_system->release();
        core::g_system = nullptr;
        game::setTextConsoleFactory(nullptr);
        folder.reset();
    }

    template <class Done>
    bool frames(Done done, double seconds)
    {
        const Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (!done() && Clock::now() < deadline)
            if (!app->frame())
                return done();
        return done();
    }
};

CoopServer* g_server = nullptr;

void BM_CoopLayoutLoadWithItsAIScripts(benchmark::State& state)
{
    if (!g_server || !g_server->ready) {
        state.SkipWithError(g_server ? g_server->why.c_str() : "no server");
        return;
    }
    game::IGameServer* server = game::findGameServer();
    if (!server) {
        state.SkipWithError("no game server");
        return;
    }
    TimingConsole& timing = *g_server->timing;
    double load = 0.0;
    double loadCpu = 0.0;
    double sums[SKKinds] = {};
    double cpuSums[SKKinds] = {};
    double settings = 0.0;
    for (auto _ : state) {
        server->unloadLevel();
        timing.clear();
        const Clock::time_point start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        const bool loaded = server->loadLevel("sample_flats");
        loadCpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (!loaded || timing.seconds[SKAI] <= 0.0) {
            state.SkipWithError("the level did not load with its AI scripts");
            return;
        }
        state.SetIterationTime(took);
        load += took;
        for (int k = 0; k < SKKinds; ++k) {
            sums[k] += timing.seconds[k];
            cpuSums[k] += timing.cpuSeconds[k];
        }
        settings += timing.settingsSeconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / n * 1e3;
    state.counters["ai_scripts_ms"] = sums[SKAI] / n * 1e3;
    state.counters["ai_share"] = sums[SKAI] / load;
    state.counters["ai_settings_scripts_ms"] = settings / n * 1e3;
    state.counters["object_scripts_ms"] = sums[SKObjects] / n * 1e3;
    state.counters["object_share"] = sums[SKObjects] / load;
    state.counters["level_objects_ms"] = sums[SKLevelObjects] / n * 1e3;
    state.counters["other_scripts_ms"] = sums[SKOther] / n * 1e3;
    state.counters["load_cpu_ms"] = loadCpu / n * 1e3;
    state.counters["ai_scripts_cpu_ms"] = cpuSums[SKAI] / n * 1e3;
    state.counters["ai_cpu_share"] = loadCpu > 0.0 ? cpuSums[SKAI] / loadCpu : 0.0;
    state.counters["object_cpu_share"] = loadCpu > 0.0 ? cpuSums[SKObjects] / loadCpu : 0.0;
}

BENCHMARK(BM_CoopLayoutLoadWithItsAIScripts)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        CoopServer server;
        if (!server.ready)
            std::fprintf(stderr, "%s\n", server.why.c_str());
        g_server = &server;
        benchmark::RunSpecifiedBenchmarks();
        g_server = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}

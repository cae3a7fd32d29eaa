/*
 * Registers the console commands of three objects: Memory, Profiler and debugCounterManager. Each
 * handler is a small function that passes its arguments on to the memory library, the profiler or
 * the counter manager, or just keeps a switch in this file. The profiler and the manager are
 * reached through global pointers that may be null, in which case commands do nothing and queries
 * give false, zero or an empty text. The memory report, dump and histogram commands get their path
 * from memoryFilePath.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/EngineDebugConsoleObjects.h"

#include "Core/CoreModule.h"
#include "Core/DebugCounter.h"
#include "Core/Profiler.h"
#include "IO/Console/ConsoleBinding.h"
#include "Platform/Paths.h"
#include "memcore/memcore.h"

#include <cstdio>
#include <string>

namespace launcher {

namespace {

using namespace vosk::zum::memory;

// Handlers cannot capture anything, so their switches live here. The first is read through
// memoryStatusOverlayOn; the other two are only stored and answered back.
bool g_drawStatus = false;
bool g_calibration = false;
bool g_vtune = false;

// The global is read anew on each call, so commands can be registered before the profiler exists
// and follow it if it is replaced.
core::Profiler* P()
{
    return core::g_profiler;
}

core::DebugCounterManager* D()
{
    return core::g_debugCounterManager;
}

} // namespace

// Accepts a bare file name and puts it in the per-user folder. A name with either kind of slash,
// such as "logs/a.txt", is refused rather than shortened; the empty result tells the caller to
// write nothing.
std::string memoryFilePath(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos) {
        std::fprintf(stderr, "Memory: \"%s\" is not a plain file name; files go to the per-user folder\n",
                     name.c_str());
        return std::string();
    }
    return platform::userDataFolder() + "/" + name;
}

bool memoryStatusOverlayOn()
{
    return g_drawStatus;
}

void addEngineDebugConsoleObjects(io::ConsoleMethodList& list)
{
    // Entries belong to the object named last, so moving one past an object line changes the
    // command it answers to.
    io::ConsoleCommandBuilder b(list);

    b.object("Memory", 2);
    // "Memory" keeps its capital.
    auto memory = [&b](const char* name, auto function) { b.method(name, function).objectNameAsPassed(); };
    // The plus sign turns the lambda into a plain function pointer, from which the argument and
    // result types can be read. It compiles only for lambdas that capture nothing.
    memory("statusDumpToFile", +[](std::string name) { return std::string(getStatus(name.c_str())); });
    memory("status", +[] { return std::string(getStatus(nullptr)); });
    memory("drawStatus", +[](bool on) { g_drawStatus = on; });
    memory("allocations.report", +[] { return std::string(memoryTraceReport()); });
    memory("allocations.reportToFile", +[](std::string name) {
        const std::string path = memoryFilePath(name);
        // An empty path means the name was refused; memoryFilePath has already printed the reason,
        // so the command just ends.
        if (!path.empty())
            memoryTraceReportToFile(path.c_str());
    });
    memory("allocations.dumpAllToFile", +[](std::string name) {
        const std::string path = memoryFilePath(name);
        if (!path.empty())
            dump_allocations_to_file(path.c_str(), -1);
    });
    memory("allocations.dumpAllActiveToFile", +[](std::string name) {
        const std::string path = memoryFilePath(name);
        if (!path.empty())
            dump_active_allocations_to_file(path.c_str());
    });
    memory("histogram.dumpToFile", +[](std::string name) {
        const std::string path = memoryFilePath(name);
        if (!path.empty())
            histogramDumpToFile(path.c_str());
    });

    b.object("Profiler", 1);
    // Without a profiler the test stops at the null pointer and the property reads false, while
    // setting it has no effect.
    b.property("enable", +[] { return P() && P()->isEnabled(); }, +[](bool on) {
        if (P())
            P()->setEnabled(on);
    });
    b.property("enableCalibration", +[] { return g_calibration; }, +[](bool on) { g_calibration = on; });
    b.property("enablePageFaultsDetection", +[] { return P() && P()->getTrackPageFaults(); }, +[](bool on) {
        if (P())
            P()->setTrackPageFaults(on);
    });
    b.method("reportGuards", +[] { return std::string("The guard report is currently disabled."); });
    // One command for both forms: an optional file name, then threshold,
    // depth and the XML switch. The launcher's profiler writes nothing.
    b.method("reportFile", +[](std::string, float, int, bool) { return true; })
        .optional({"", "0.0", "32", "1"});
    // Accepted as a command, but does nothing.
    b.method("reportFileGuards", +[] {});
    b.method("reset", +[] {
        if (P())
            P()->reset();
    });
    b.property("enableVTune", +[] { return g_vtune; }, +[](bool on) { g_vtune = on; });
    b.method("enableAllTimers", +[] {
        if (P())
            P()->enableAllTimers();
    });
    b.method("disableAllTimers", +[] {
        if (P())
            P()->disableAllTimers();
    });
    b.method("enableTimer", +[](int id) {
        if (P())
            P()->enableTimer(id);
    });
    b.method("disableTimer", +[](int id) {
        if (P())
            P()->disableTimer(id);
    });
    // With a time it sets the guard time; without one it answers it.
    b.method("guardTimeForTimer", +[](int id, std::string time) {
        // Zero is also the answer when there is no profiler, so it does not prove that a guard
        // time of zero is set.
        if (!P())
            return 0.0f;
        // The optional time defaults to an empty text, which means "read". "guardTimeForTimer 3
        // 1.5" stores 1.5 for timer 3 and answers 0, not the new time; "guardTimeForTimer 3"
        // answers the stored one. Text that is not a number is stored as 0, which is what strtof
        // gives for it.
        if (!time.empty()) {
            P()->setGuardTime(id, std::strtof(time.c_str(), nullptr));
            return 0.0f;
        }
        return P()->getGuardTime(id);
    }).optional({""});
    b.method("enableVTuneForTimer", +[](int id) {
        if (P())
            P()->setTimerVTune(id);
    });
    b.method("disableVTuneForTimer", +[](int id) {
        if (P())
            P()->clearTimerVTune(id);
    });
    // Both graph commands take their arguments and ignore them, so scripts that use them still
    // find the names.
    b.method("enableGraphForTimer", +[](int, float, float, float, float) {});
    b.method("disableGraphForTimer", +[](int) {});
    b.method("enableTimerFromName", +[](std::string name) {
        if (P())
            P()->enableTimerByName(name);
    });
    b.method("disableTimerFromName", +[](std::string name) {
        if (P())
            P()->disableTimerByName(name);
    });
    b.method("enableVTuneForTimerFromName", +[](std::string name) {
        if (P())
            P()->setTimerVTuneByName(name);
    });
    b.method("disableVTuneForTimerFromName", +[](std::string name) {
        if (P())
            P()->clearTimerVTuneByName(name);
    });
    // The conditional needs one type on both sides, hence the explicit empty string when there is
    // no profiler.
    b.method("listTimers", +[] { return P() ? P()->listTimers() : std::string(); });
    b.method("reportPerTimer", +[] { return P() ? P()->getTimerReport() : std::string(); });

    b.object("debugCounterManager", 2);
    b.method("enable", +[](bool on) {
        if (D())
            D()->setEnabled(on);
    });
    b.method("setColor", +[](math::Vec3 rgb) {
        if (D())
            D()->setColor(rgb);
    });
    b.method("reset", +[] {
        if (D())
            D()->resetAll();
    });
    // Positions and sizes are whole numbers on the console and become floats only here, for the
    // manager.
    b.method("setPosition", +[](int x, int y) {
        if (D())
            D()->setPosition(static_cast<float>(x), static_cast<float>(y));
    });
    b.method("setYSpacing", +[](int spacing) {
        if (D())
            D()->setYSpacing(spacing);
    });
    // Makes the same call as setGraphFunction below: naming a function is how a graph is chosen,
    // and graphDisable takes no name.
    b.method("graphEnable", +[](std::string name) {
        if (D())
            D()->setGraphFunction(name);
    });
    b.method("graphDisable", +[] {
        if (D())
            D()->graphDisable();
    });
    b.method("setGraphFunction", +[](std::string function) {
        if (D())
            D()->setGraphFunction(function);
    });
    b.method("getGraphFunction", +[] { return D() ? D()->getGraphFunction() : std::string(); });
    b.method("graphPos", +[](int x, int y) {
        if (D())
            D()->graphPos(static_cast<float>(x), static_cast<float>(y));
    });
    b.method("graphSize", +[](int width, int height) {
        if (D())
            D()->graphSize(static_cast<float>(width), static_cast<float>(height));
    });
    // The limits are whole numbers too, so a graph range such as 0 to 0.5 cannot be given through
    // this command.
    b.method("graphMinMax", +[](int minValue, int maxValue) {
        if (D())
            D()->graphMinMax(static_cast<float>(minValue), static_cast<float>(maxValue));
    });
}

} // namespace launcher

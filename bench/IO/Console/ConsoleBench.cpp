// Interpreting a content-like script: template creation and property lines
// against registered commands. Reports lines per second and allocations per
// line (counted by the counting allocator this program links, which forwards
// to memcore like every deliverable's).

#include "Core/Math/Vector.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A template of the kind content scripts fill.
struct Template {
    std::string type;
    std::string name;
    float mass = 0;
    int armor = 0;
    math::Vec3 position;
    std::string geometry;
    bool physical = false;
    void setMass(float m) { mass = m; }
    float getMass() const { return mass; }
    void setPosition(const math::Vec3& p) { position = p; }
    math::Vec3 getPosition() const { return position; }
    void setGeometry(const std::string& g) { geometry = g; }
    const std::string& getGeometry() const { return geometry; }
};

// A fixed pool, reused, so the commands themselves do not allocate once
// their texts have grown.
std::vector<Template> g_pool(1024);
// The template that property commands act on. create and activeSafe set it; it is null until one
// of them runs, and BM_FindMethod points it at a local for the length of its run.
Template* g_active = nullptr;
Template* activeTemplate() { return g_active; }

// Hashes the name in base 31 and takes the remainder by the pool size: "ab" gives 97 * 31 + 98 =
// 3105, which is slot 33 of 1024. Different names may share a slot, which then holds the last
// one's values. The cast keeps characters above 127 from going negative, and the pool must not be
// resized while g_active points into it.
Template& slotFor(const std::string& name)
{
    std::size_t h = 0;
    for (char c : name)
        h = h * 31 + static_cast<unsigned char>(c);
    return g_pool[h % g_pool.size()];
}

// Only type and name are overwritten; mass, armor and the other fields keep what the slot's last
// user left. Assigning into the existing strings lets them reuse their capacity.
void create(const std::string& type, const std::string& name)
{
    Template& t = slotFor(name);
    t.type = type;
    t.name = name;
    g_active = &t;
}

// Ignores the type and does not check that the template was ever created; it just makes the name's
// slot the active one.
void activeSafe(const std::string&, const std::string& name) { g_active = &slotFor(name); }

void addTemplateCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, 1);
    b.method("create", &create);
    b.method("activeSafe", &activeSafe);
    // The commands are bound to the getter rather than to an object, since g_active can still be
    // null at registration and changes as the script runs.
    auto t = b.on(&activeTemplate);
    // The script's masses stay inside this range: its number stops at 4999, so the largest is
    // 4999.5.
    t.property("mass", &Template::getMass, &Template::setMass).range(0, 100000);
    t.field("armor", &Template::armor);
    t.property("position", &Template::getPosition, &Template::setPosition);
    t.property("geometry", &Template::getGeometry, &Template::setGeometry);
    t.field("physical", &Template::physical);
    // Other objects, so lookups search a registry of realistic size.
    for (int o = 0; o < 60; ++o) {
        static std::vector<std::string> names;
        names.push_back("Object" + std::to_string(o));
        b.object(names.back().c_str(), 2);
        // Thirty commands on each of 60 objects add 1800 entries that the script never calls.
        for (int c = 0; c < 30; ++c) {
            static std::vector<std::string> commands;
            commands.push_back("command" + std::to_string(c));
            b.method(commands.back().c_str(), +[](int) {});
        }
    }
}

// Cycles through ten line forms until exactly the requested number is written. 100000 lines make
// 10000 rounds, and since the number wraps at 5000, each rock name comes up in two of them.
std::string contentScript(int lines)
{
    std::string text;
    char buffer[160];
    int n = 0;
    for (int i = 0; n < lines; ++i) {
        const char* forms[] = {
            "rem ---- template %d\n",
            "ObjectTemplate.create SimpleObject rock_%d\n",
            "ObjectTemplate.activeSafe SimpleObject rock_%d\n",
            "ObjectTemplate.mass %d.5\n",
            "ObjectTemplate.armor %d\n",
            "ObjectTemplate.position 1.25/%d/-3.5\n",
            "ObjectTemplate.geometry objects/rocks/rock_%d\n",
            "ObjectTemplate.physical 1\n",
            "\n",
            "ObjectTemplate.setMass %d\n",
        };
        for (const char* form : forms) {
            // Ends a round early when the count is no multiple of ten; the outer condition then
            // stops as well.
            if (n == lines)
                break;
            // Every form gets the number; those without a %d ignore the surplus argument, which
            // printf formatting allows.
            std::snprintf(buffer, sizeof(buffer), form, i % 5000);
            text += buffer;
            ++n;
        }
    }
    return text;
}

void BM_ContentScript(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    io::ConsoleMethodList list;
    addTemplateCommands(list);
    io::ConsoleObjects objects;
    objects.registerMethods(list);
    io::OldConsole console(&objects);
    const std::string script = contentScript(lines);
    std::string output;
    // Warm up once: the pool's texts and the interpreter's buffers grow here.
    // Every line succeeds and returns no text.
    console.execute(script, output, false, false, false, false, true);
    // Any output means that a line failed, and the field checks show that the property lines
    // really reached a pool slot. Without them a script that fails early would pass as a very fast
    // one.
    if (!output.empty() || !g_active || g_active->physical != true || g_active->geometry.empty()) {
        state.SkipWithError(("the script did not run as written: " + output.substr(0, 200)).c_str());
        return;
    }

    long long allocations = 0;
    for (auto _ : state) {
        output.clear();
        // The counter is read right around execute, so only the difference made by interpreting
        // the script is added up.
        const long long before = benchsupport::countedAllocations();
        console.execute(script, output, false, false, false, false, true);
        allocations += benchsupport::countedAllocations() - before;
        benchmark::DoNotOptimize(output.data());
    }
    const double total = static_cast<double>(lines) * static_cast<double>(state.iterations());
    state.counters["lines/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["allocs/line"] = static_cast<double>(allocations) / total;
}
BENCHMARK(BM_ContentScript)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FindMethod(benchmark::State& state)
{
    io::ConsoleMethodList list;
    addTemplateCommands(list);
    io::ConsoleObjects objects;
    objects.registerMethods(list);
    Template t;
    g_active = &t;
    const std::string object = "objecttemplate";
    // Both names differ in letter case from the registered "ObjectTemplate" and "position", so a
    // hit needs a lookup that ignores case.
    const std::string name = "Position";
    for (auto _ : state)
        benchmark::DoNotOptimize(objects.findMethod(object, name));
    // The template is a local of this function, so the global must let go of it before it is
    // destroyed.
    g_active = nullptr;
}
BENCHMARK(BM_FindMethod);

} // namespace

// Debug drawing, line graphs and gravity for the AI: with stand-ins
// registered under the engine's names, the calls reach them with the
// arguments converted as the drawers take them; without them every call
// does nothing and a graph is still made.

#include "AI/AIInterface/AIDebugLineGraph.h"
#include "AI/AIInterface/AIDebugRenderer.h"
#include "AI/AIInterface/AIGraphCreator.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AIPhysics.h"
#include "AI/AIInterface/DebugDrawers.h"
#include "Core/ClassManager.h"
#include "Core/IModule.h"
#include "Physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using math::Vec3;

// Writes each call as one line of text, so a test can compare order and arguments in a single
// vector comparison.
struct Lines final : ai::DebugLineDrawer {
    std::vector<std::string> calls;
    void drawLine(const Vec3& from, const Vec3& to, std::uint32_t colour, int width) override
    {
        // std::to_string prints a float with six decimals, so 1 becomes "1.000000". One coordinate
        // from each end is enough to notice swapped points.
        calls.push_back("line " + std::to_string(from.x) + " " + std::to_string(to.z) + " " + std::to_string(colour) +
                        " " + std::to_string(width));
    }
    void drawBox(const Vec3&, const Vec3&, std::uint32_t colour) override
    {
        calls.push_back("box " + std::to_string(colour));
    }
    void drawArrow(const Vec3&, const Vec3&, std::uint32_t colour) override
    {
        calls.push_back("arrow " + std::to_string(colour));
    }
};

struct Circles final : ai::DebugCircleDrawer {
    int calls = 0;
    float radius = 0.0f;
    void drawCircle(const Vec3&, float r, std::uint32_t) override
    {
        ++calls;
        radius = r;
    }
};

// Screen and world text go into the same list, so indexes run on across both kinds of call.
struct Texts final : ai::DebugTextWriter {
    struct Call {
        int x = 0, y = 0;
        float scale = 0.0f;
        std::string text;
        std::uint32_t colour = 0;
        bool centred = false, shadowed = false;
    };
    std::vector<Call> calls;
    void writeScreenText(int x, int y, float scale, const char* text, std::uint32_t colour, bool centred,
                         bool shadowed) override
    {
        calls.push_back({x, y, scale, text, colour, centred, shadowed});
    }
    void writeWorldText(const Vec3& p, float scale, const char* text, std::uint32_t colour, bool centred,
                        bool shadowed) override
    {
        // World positions reuse the integer fields: x holds p.x and y holds p.z, while p.y is not
        // recorded.
        calls.push_back({static_cast<int>(p.x), static_cast<int>(p.z), scale, text, colour, centred, shadowed});
    }
};

// Gives each test an empty class manager of its own in place of the global one, so that only what
// the test publishes can be found.
class DebugInterfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = core::g_classManager;
        classes = new core::ClassManager();
        core::g_classManager = classes;
    }
    void TearDown() override
    {
        // The cache is emptied while the test's class manager is still in place. The global is
        // restored before the release, so it never points at a released manager.
        ai::AIInterfaceCache::clear();
        core::g_classManager = saved;
        classes->release();
        // Fetched again from the restored manager, because the drawer table would otherwise keep
        // pointers to the fixture's members after they are destroyed.
        ai::fetchDebugDrawers();
    }
    // The manager receives the address of the variable, not the object, so the variable must live
    // as long as the registration.
    void publish(const char* name, void*& variable) { classes->registerSingleton({name, &variable, 0, 0, core::SRFExternal}); }
    void publishDrawers()
    {
        // Converted to the interface before it becomes a void pointer. Whoever reads it back takes
        // it for that interface, and the address of the derived object need not be the same.
        linesVariable = static_cast<ai::DebugLineDrawer*>(&lines);
        circlesVariable = static_cast<ai::DebugCircleDrawer*>(&circles);
        textsVariable = static_cast<ai::DebugTextWriter*>(&texts);
        publish("DebugLineDrawer", linesVariable);
        publish("DebugCircleDrawer", circlesVariable);
        publish("DebugTextWriter", textsVariable);
    }

    core::ClassManager* saved = nullptr;
    core::ClassManager* classes = nullptr;
    Lines lines;
    Circles circles;
    Texts texts;
    void* linesVariable = nullptr;
    void* circlesVariable = nullptr;
    void* textsVariable = nullptr;
};

TEST_F(DebugInterfaces, DrawingReachesTheDrawersWithPixelsCutTowardZeroAndFlagsAsGiven)
{
    publishDrawers();
    // Publishing alone is not enough: the renderer draws through the table, which changes only on
    // a fetch.
    ai::fetchDebugDrawers();
    ai::AIDebugRenderer renderer;
    // Chosen to tell cutting from other roundings: -1.7 must give -1, where rounding down gives
    // -2, and 2.9 must give 2, where rounding to nearest gives 3.
    const float position[2] = {-1.7f, 2.9f};
    struct Case {
        int centred, shadowed;
        bool wantCentred, wantShadowed;
    };
    // centred counts only when it is exactly 1; any shadowed but 0 counts.
    const Case cases[] = {{1, 1, true, true}, {2, 0, false, false}, {0, -3, false, true}, {1, 0, true, false}};
    for (const Case& c : cases)
        renderer.drawScreenText(position, "hello", 0xff00ff00u, 1.5f, c.centred, c.shadowed);
    // Stops the test if a call is missing, since the loop below indexes the list.
    ASSERT_EQ(texts.calls.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts.calls[i].x, -1);
        EXPECT_EQ(texts.calls[i].y, 2);
        EXPECT_EQ(texts.calls[i].scale, 1.5f);
        EXPECT_EQ(texts.calls[i].text, "hello");
        EXPECT_EQ(texts.calls[i].colour, 0xff00ff00u);
        EXPECT_EQ(texts.calls[i].centred, cases[i].wantCentred);
        EXPECT_EQ(texts.calls[i].shadowed, cases[i].wantShadowed);
    }
    // World text follows the same flag rules: centred 3 is not 1 and reads false, shadowed 2 is
    // not 0 and reads true.
    renderer.drawWorldText(Vec3(3, 4, 5), "w", 7u, 2.0f, 3, 2);
    ASSERT_EQ(texts.calls.size(), 5u);
    EXPECT_EQ(texts.calls[4].scale, 2.0f);
    EXPECT_FALSE(texts.calls[4].centred);
    EXPECT_TRUE(texts.calls[4].shadowed);

    renderer.drawLine(Vec3(1, 0, 0), Vec3(0, 0, 2), 9u);
    renderer.drawBox(Vec3(), Vec3(1, 1, 1), 10u);
    renderer.drawArrow(Vec3(), Vec3(1, 1, 1), 11u);
    renderer.drawCircle(Vec3(), 4.5f, 12u);
    // The last 1 of the line entry is the width, which the caller does not pass; the renderer
    // supplies it.
    const std::vector<std::string> expected = {"line 1.000000 2.000000 9 1", "box 10", "arrow 11"};
    EXPECT_EQ(lines.calls, expected);
    EXPECT_EQ(circles.calls, 1);
    EXPECT_EQ(circles.radius, 4.5f);
}

TEST_F(DebugInterfaces, WithoutDrawersEveryDrawingDoesNothing)
{
    publishDrawers();
    ai::fetchDebugDrawers();
    // Shows that the table was filled first, so the nulls expected later come from the second
    // fetch and not from a table that was empty all along.
    ASSERT_NE(ai::debugDrawers().textWriter, nullptr);
    classes->unregisterSingleton("DebugLineDrawer");
    classes->unregisterSingleton("DebugCircleDrawer");
    classes->unregisterSingleton("DebugTextWriter");
    // The table keeps what the last fetch found.
    ai::fetchDebugDrawers();
    const ai::DebugDrawerTable& table = ai::debugDrawers();
    EXPECT_EQ(table.lineDrawer, nullptr);
    EXPECT_EQ(table.circleDrawer, nullptr);
    EXPECT_EQ(table.textWriter, nullptr);
    // No test here publishes an engine renderer, so this entry is null with or without the
    // drawers.
    EXPECT_EQ(table.engineRenderer, nullptr);
    ai::AIDebugRenderer renderer;
    const float position[2] = {1, 1};
    renderer.drawScreenText(position, "x", 0, 1, 1, 1);
    renderer.drawWorldText(Vec3(), "x", 0, 1, 1, 1);
    renderer.drawLine(Vec3(), Vec3(), 0);
    renderer.drawCircle(Vec3(), 1, 0);
    renderer.drawBox(Vec3(), Vec3(), 0);
    renderer.drawArrow(Vec3(), Vec3(), 0);
    // The drawers still exist as objects, so a pointer left over in the table would show up here
    // as a recorded call.
    EXPECT_TRUE(texts.calls.empty());
    EXPECT_TRUE(lines.calls.empty());
    EXPECT_EQ(circles.calls, 0);
}

// The engine's line graph and its renderer, as a build with debug drawing
// would provide them.
std::vector<std::string>* g_graphLog = nullptr;

// Logs the calls it receives. It must be made with new, because release deletes it, and g_graphLog
// must be set for as long as it lives.
class GraphDouble final : public ai::EngineLineGraph {
public:
    // The entry is written before the delete, and no member is touched after it. Zero reports that
    // no reference is left.
    int release() override
    {
        g_graphLog->push_back("release");
        delete this;
        return 0;
    }
    void setEnabled(bool on) override { g_graphLog->push_back(std::string("enabled ") + (on ? "1" : "0")); }
    void clear() override { g_graphLog->push_back("clear"); }
    void setRectangle(const ai::EngineGraphRectangle* r) override
    {
        g_graphLog->push_back("rectangle " + std::to_string(int(r->x)) + " " + std::to_string(int(r->y)) + " " +
                              std::to_string(int(r->width)) + " " + std::to_string(int(r->height)));
    }
    void setTitle(const char* title) override { g_graphLog->push_back(std::string("title ") + title); }
    void setRange(float a, float b) override
    {
        g_graphLog->push_back("range " + std::to_string(int(a)) + " " + std::to_string(int(b)));
    }
    void setScrolling(bool on) override { g_graphLog->push_back(std::string("scrolling ") + (on ? "1" : "0")); }
    void addCurve(int curve, std::uint32_t) override { g_graphLog->push_back("curve " + std::to_string(curve)); }
    void addValue(int curve, float) override { g_graphLog->push_back("value " + std::to_string(curve)); }
    void setCurveName(int, const char* name) override { g_graphLog->push_back(std::string("name ") + name); }
    void setBackground(std::uint32_t) override { g_graphLog->push_back("background"); }
};

// The factory the class manager calls for the registered class. It answers only the line graph
// interface id and returns null for another id, converting to the interface before the pointer
// loses its type.
void* createGraphDouble(int interfaceId, core::IRefCounted*)
{
    return interfaceId == ai::kIdEngineLineGraph ? static_cast<ai::EngineLineGraph*>(new GraphDouble()) : nullptr;
}

// A minimal server module whose one purpose is to offer the graph class; it registers no
// singletons.
class GraphModule : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override { return id == core::kIdRefCounted ? this : nullptr; }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        // Ties the engine's class id to the factory above, which is how the graph creator obtains
        // a GraphDouble without knowing the type.
        classes.push_back({ai::kClassIdEngineLineGraph, "vosk.zum.test.LineGraph", &createGraphDouble});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

// Logs when a graph is added or removed, so its entries fall in sequence with those of the graph
// itself.
struct GraphRenderer final : ai::DebugLineGraphRenderer {
    void addGraph(ai::EngineLineGraph*) override { g_graphLog->push_back("shown"); }
    void removeGraph(ai::EngineLineGraph*) override { g_graphLog->push_back("hidden"); }
};

TEST_F(DebugInterfaces, GraphsForwardToTheEngineGraphAndLeaveTheRendererWhenDestroyed)
{
    std::vector<std::string> log;
    // Points the doubles at the local log before one can be created. It is set back to null at the
    // end, as the vector dies with the test.
    g_graphLog = &log;
    auto* module = new GraphModule();
    classes->registerServer(module);
    GraphRenderer renderer;
    void* rendererVariable = static_cast<ai::DebugLineGraphRenderer*>(&renderer);
    // Must come before createGraph, which enables the new graph and shows it in the renderer at
    // once.
    publish("DebugLineGraphRenderer", rendererVariable);

    ai::AIGraphCreator creator;
    ai::AILineGraph* graph = creator.createGraph();
    ASSERT_NE(graph, nullptr);
    graph->setRectangle(1, 2, 30, 40);
    graph->setRange(-5, 5);
    graph->setTitle("speed");
    graph->addCurve(2, 0xffu);
    graph->addValue(2, 0.5f);
    graph->setCurveName(2, "v");
    graph->setBackground(0u);
    graph->clear();
    creator.destroyGraph(graph);
    // Destroying null is allowed and adds no entry to the log.
    creator.destroyGraph(nullptr);
    // "enabled 1" and "shown" come from the creation, and "scrolling 1" appears after the range
    // without a call from the test. At the end "hidden" must precede "release", or the renderer
    // would hold a deleted graph.
    const std::vector<std::string> expected = {"enabled 1",  "shown",   "rectangle 1 2 30 40", "range -5 5",
                                               "scrolling 1", "title speed", "curve 2",         "value 2",
                                               "name v",     "background", "clear",            "hidden",
                                               "release"};
    EXPECT_EQ(log, expected);
    // Unregistered first, then the test gives up its own reference from the new above.
    classes->unregisterServer(module);
    module->release();
    g_graphLog = nullptr;
}

TEST_F(DebugInterfaces, WithoutTheEngineGraphClassAGraphIsStillMadeAndDoesNothing)
{
    ai::AIGraphCreator creator;
    ai::AILineGraph* graph = creator.createGraph();
    ASSERT_NE(graph, nullptr);
    // The cast relies on the creator making AIDebugLineGraph objects. The null inside shows that
    // the calls below have nothing to forward to.
    EXPECT_EQ(static_cast<ai::AIDebugLineGraph*>(graph)->getEngineGraph(), nullptr);
    graph->setRectangle(0, 0, 1, 1);
    graph->setRange(0, 1);
    graph->addValue(0, 1.0f);
    creator.destroyGraph(graph);
}

TEST_F(DebugInterfaces, GravityIsThePhysicsSystemsAndItsDefaultWithoutOne)
{
    ai::AIPhysics physics;
    // Asked before a physics system is registered, so this value is the fallback.
    EXPECT_FLOAT_EQ(physics.getGravity(), -14.73f);
    auto* system = new physics::PhysicsSystem();
    void* variable = system;
    publish("BasicPhysicsSystem", variable);
    // A new system starts with the same value as the fallback, so this line alone cannot tell them
    // apart; the change to -9.81 does. The same AIPhysics object sees it, so the system is not
    // fixed at construction.
    EXPECT_FLOAT_EQ(physics.getGravity(), -14.73f);
    system->setGravity(-9.81f);
    EXPECT_FLOAT_EQ(physics.getGravity(), -9.81f);
    // Removed before the release, so the class manager does not offer a freed system in between.
    classes->unregisterSingleton("BasicPhysicsSystem");
    system->release();
}

} // namespace

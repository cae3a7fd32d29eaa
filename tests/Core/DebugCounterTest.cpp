/*
 * Exercises the debug counter registry, which is reached through free functions, and the manager
 * that draws the counters as a text table and a graph. TestCounter logs the calls made on it in
 * g_counterEvents, while FakeWriter and FakeGraph record what is drawn. The fixture swaps in its
 * own class manager and event manager, because the counter manager works through those globals.
 * Drawing services are absent until a test calls publishDrawing, so both situations can be
 * checked.
 */
#include "Core/DebugCounter.h"

#include "Core/ClassManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace core;

// Global because counters are deleted by the code under test, and their destructors still have to
// leave an entry that the test can read.
std::vector<std::string> g_counterEvents;

class TestCounter : public DebugCounter {
public:
    TestCounter(std::string name, std::vector<float> values) : m_name(std::move(name)), m_values(std::move(values)) {}
    ~TestCounter() override { g_counterEvents.push_back("delete " + m_name); }
    const char* getName() override { return m_name.c_str(); }
    void resetAverage() override { g_counterEvents.push_back("resetAverage " + m_name); }
    void resetValues() override { g_counterEvents.push_back("resetValues " + m_name); }
    void update() override { g_counterEvents.push_back("update " + m_name); }
    // Pads the name to 30 columns, the width of the Tag column in the table header; snprintf cuts
    // longer output to the buffer size.
    void format(char* buffer, std::size_t size) override { std::snprintf(buffer, size, "%-30s", m_name.c_str()); }
    // at() throws for an index out of range, so a caller that skips its own range check fails the
    // test.
    float getValue(int index) override { return m_values.at(static_cast<std::size_t>(index)); }
    int getValueCount() override { return static_cast<int>(m_values.size()); }

private:
    std::string m_name;
    std::vector<float> m_values;
};

struct TextLine {
    float x, y;
    std::string text;
};

class FakeWriter : public IDebugTextWriter {
public:
    void drawText(float x, float y, const char* text, int) override { lines.push_back({x, y, text}); }
    std::vector<TextLine> lines;
};

// Keeps the latest of each setting but appends the values, so a test can see how many were added.
class FakeGraph : public IDebugLineGraph {
public:
    void setColor(std::uint32_t argb) override { color = argb; }
    void setPosition(float x, float y) override { position = {x, y}; }
    void setSize(float w, float h) override { size = {w, h}; }
    void setRange(float lo, float hi) override { range = {lo, hi}; }
    void setLineCount(int lines) override { lineCount = lines; }
    void addValue(float value) override { values.push_back(value); }
    std::uint32_t color = 0;
    std::pair<float, float> position, size, range;
    int lineCount = 0;
    std::vector<float> values;
};

// The class manager is given the address of a pointer variable, not the object, so each fake needs
// a variable that outlives the registration.
FakeWriter* g_writerVariable = nullptr;
FakeGraph* g_graphVariable = nullptr;

class DebugCounterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_counterEvents.clear();
        savedManager = g_classManager;
        savedEvents = g_eventManager;
        g_classManager = new ClassManager();
        // Comes before the counter manager, whose creation names the draw event in g_eventManager.
        g_eventManager = new EventManager();
        manager = new DebugCounterManager();
    }
    void TearDown() override
    {
        // Released while the fixture's event and class managers are still the current globals; the
        // saved ones come back after that.
        manager->release();
        g_eventManager->release();
        g_classManager->release();
        g_classManager = savedManager;
        g_eventManager = savedEvents;
        // The fakes are members of the fixture and die with it, so no pointer to them may stay
        // behind.
        g_writerVariable = nullptr;
        g_graphVariable = nullptr;
    }

    void publishDrawing()
    {
        g_writerVariable = &writer;
        g_graphVariable = &graph;
        // SRFExternal marks the object as owned elsewhere; the fakes are plain members and must
        // not be released by the class manager.
        g_classManager->registerSingleton(
            {"DebugTextWriterFixed", reinterpret_cast<void**>(&g_writerVariable), 0, 0, SRFExternal});
        g_classManager->registerSingleton(
            {"DebugLineGraphRenderer", reinterpret_cast<void**>(&g_graphVariable), 0, 0, SRFExternal});
    }

    ClassManager* savedManager = nullptr;
    EventManager* savedEvents = nullptr;
    DebugCounterManager* manager = nullptr;
    FakeWriter writer;
    FakeGraph graph;
};

TEST_F(DebugCounterTest, NamesDifferingInCaseKeepTheFirstCounter)
{
    auto* first = new TestCounter("Frames", {1});
    EXPECT_EQ(addDebugCounter(first), first);
    // The registry owns what it is given. A counter whose name is already taken is deleted at once
    // and the existing one is returned, so the caller must go on with the returned pointer.
    EXPECT_EQ(addDebugCounter(new TestCounter("FRAMES", {2})), first);
    EXPECT_EQ(g_counterEvents, (std::vector<std::string>{"delete FRAMES"}));
    EXPECT_EQ(findDebugCounter("frames"), first);

    auto* second = new TestCounter("Bytes", {1});
    addDebugCounter(second);
    EXPECT_TRUE(removeDebugCounter("frames"));
    EXPECT_FALSE(removeDebugCounter("frames"));
    // Removal empties slot 0 without moving "Bytes" down from slot 1, so the indexes of other
    // counters stay valid.
    EXPECT_EQ(getDebugCounter(0), nullptr);
    // The empty place is reused.
    auto* third = new TestCounter("Packets", {1});
    addDebugCounter(third);
    EXPECT_EQ(getDebugCounter(0), third);
    // Two slots, not three, because "Packets" went into the empty one.
    EXPECT_EQ(getDebugCounterSlotCount(), 2);
    EXPECT_EQ(getDebugCounter(5), nullptr);
}

TEST_F(DebugCounterTest, GraphValueSelectsAComponentOrTheMagnitude)
{
    // The magnitude of (3, 4) is the square root of 9 + 16, which is 5. A number picks a
    // component, so 1 gives 4, and index 7 is past the two values and gives 0. The counter name
    // matches in any case.
    addDebugCounter(new TestCounter("Speed", {3, 4}));
    const std::pair<const char*, float> cases[] = {
        {"Speed magnitude", 5.0f}, {"speed 1", 4.0f}, {"Speed 0", 3.0f}, {"Speed 7", 0.0f},
        {"Speed other", 0.0f},    {"Missing 0", 0.0f}, {"", 0.0f},
    };
    for (const auto& [function, value] : cases) {
        manager->setGraphFunction(function);
        EXPECT_EQ(manager->getGraphValue(), value) << function;
    }
}

TEST_F(DebugCounterTest, WithoutDrawingServicesOnlyTheSettingsChange)
{
    addDebugCounter(new TestCounter("A", {1}));
    manager->setEnabled(true);
    manager->setColor(math::Vec3(255, 128, 1));
    // One byte for each component: 255, 128 and 1 become FF, 80 and 01.
    EXPECT_EQ(manager->getColor(), 0xFF8001u);
    manager->setGraphFunction("A 0");
    manager->graphSize(10, 20);
    g_counterEvents.clear();
    manager->draw();
    EXPECT_TRUE(g_counterEvents.empty()); // nothing updated or formatted
    manager->graphDisable();
    EXPECT_EQ(manager->getGraphFunction(), "");
}

TEST_F(DebugCounterTest, DrawsTheTableWhenEnabledAndAWriterExists)
{
    publishDrawing();
    addDebugCounter(new TestCounter("Speed", {3, 4}));
    manager->setPosition(5, 50);
    manager->setYSpacing(10);
    manager->draw();
    EXPECT_TRUE(writer.lines.empty()); // not enabled yet

    manager->setEnabled(true);
    manager->setColor(math::Vec3(1, 2, 3));
    manager->setGraphFunction("Speed magnitude");
    // The graph gets the colour with FF in the top byte, and already has it before anything is
    // drawn.
    EXPECT_EQ(graph.color, 0xFF010203u);
    // No size or range was set in this test, so these are the values the manager starts with.
    EXPECT_EQ(graph.size, (std::pair<float, float>{400, 200}));
    EXPECT_EQ(graph.range, (std::pair<float, float>{-100, 100}));
    g_counterEvents.clear();
    // Drawing is triggered through the event this time, which shows that the manager listens for
    // it. One event gives one update and one graph value.
    g_eventManager->sendEvent(kEventCategoryCore, ECCoreCEDrawDebugCounters, nullptr);

    ASSERT_EQ(writer.lines.size(), 2u);
    char header[128];
    std::snprintf(header, sizeof(header), "%-30s %10s %10s", "Tag", "This frame", "Average");
    EXPECT_EQ(writer.lines[0].text, header);
    EXPECT_EQ(writer.lines[0].y, 50.0f);
    EXPECT_EQ(writer.lines[1].x, 5.0f);
    // The first row lies one spacing below the header: 50 + 10.
    EXPECT_EQ(writer.lines[1].y, 60.0f);
    EXPECT_EQ(writer.lines[1].text.substr(0, 5), "Speed");
    EXPECT_EQ(g_counterEvents, (std::vector<std::string>{"update Speed"}));
    EXPECT_EQ(graph.values, (std::vector<float>{5.0f}));
}

TEST_F(DebugCounterTest, AveragingPeriodAndReset)
{
    addDebugCounter(new TestCounter("A", {1}));
    setDebugCounterAveragePeriod(2);
    manager->nextFrame();
    manager->nextFrame();
    manager->draw();
    // Two frames do not exceed the period of 2, so draw resets nothing. The third frame does, and
    // that draw resets the averages and sets the frame count back to 0. The manager is not
    // enabled, so no update is logged either.
    EXPECT_TRUE(g_counterEvents.empty());
    manager->nextFrame();
    manager->draw();
    EXPECT_EQ(g_counterEvents, (std::vector<std::string>{"resetAverage A"}));
    EXPECT_EQ(getDebugCounterFrameCount(), 0);

    g_counterEvents.clear();
    manager->nextFrame();
    manager->resetAll();
    EXPECT_EQ(getDebugCounterFrameCount(), 0);
    // resetAll does not wait for the period, and it clears the values as well as the averages.
    EXPECT_EQ(g_counterEvents, (std::vector<std::string>{"resetAverage A", "resetValues A"}));
    // The period is set through a free function, not on the fixture's manager, so it is put back
    // here to keep 2 from reaching later tests.
    setDebugCounterAveragePeriod(30);
}

TEST_F(DebugCounterTest, DestructionFreesCountersAndLeavesTheEventManagerClean)
{
    EXPECT_EQ(g_eventManager->getEventName(5, 6), "ECCoreCEDrawDebugCounters");
    addDebugCounter(new TestCounter("Left", {1}));
    manager->release();
    manager = new DebugCounterManager(); // TearDown releases this one
    // The old manager deleted the counter it was left with, exactly once, and the new one starts
    // without slots.
    EXPECT_EQ(g_counterEvents, (std::vector<std::string>{"delete Left"}));
    EXPECT_EQ(getDebugCounterSlotCount(), 0);
}

} // namespace

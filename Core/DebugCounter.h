#pragma once
// Debug counters: a program-wide list of named counters, each holding one or
// more values per frame, and the manager that draws them as a table (and one
// chosen value as a line graph) when the program has drawing services.

#include "Core/EventManager.h"
#include "Core/Math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

constexpr int kIdDebugCounterManager = 840000;
constexpr int kClassIdDebugCounterManager = 841000;

// A counter, defined by whoever counts. The list owns the counters added to
// it.
class DebugCounter {
public:
    virtual ~DebugCounter() = default;
    virtual const char* getName() = 0;
    // Starts a new averaging period.
    virtual void resetAverage() = 0;
    // Clears the values.
    virtual void resetValues() = 0;
    // Called before format.
    virtual void update() = 0;
    // One table line: this frame's and the average values.
    virtual void format(char* buffer, std::size_t size) = 0;
    virtual float getValue(int index) = 0;
    virtual int getValueCount() = 0;
};

// The counter list. add keeps a present counter of the same name (ignoring
// case) and deletes the new one; it returns the counter kept.
DebugCounter* addDebugCounter(DebugCounter* counter);
// Deletes the counter and empties its place (reused by later additions).
bool removeDebugCounter(const std::string& name);
DebugCounter* findDebugCounter(const std::string& name);
// Places, including empty ones (null).
int getDebugCounterSlotCount();
DebugCounter* getDebugCounter(int index);
// Deletes every counter.
void clearDebugCounters();
int getDebugCounterFrameCount();
void setDebugCounterAveragePeriod(int frames);
int getDebugCounterAveragePeriod();

// Drawing services of programs with a screen, published as the singletons
// "DebugTextWriterFixed" and "DebugLineGraphRenderer". The dedicated server
// registers neither.
class IDebugTextWriter {
public:
    virtual void drawText(float x, float y, const char* text, int flags) = 0;

protected:
    ~IDebugTextWriter() = default;
};

class IDebugLineGraph {
public:
    virtual void setColor(std::uint32_t argb) = 0;
    virtual void setPosition(float x, float y) = 0;
    virtual void setSize(float width, float height) = 0;
    virtual void setRange(float minValue, float maxValue) = 0;
    virtual void setLineCount(int lines) = 0;
    virtual void addValue(float value) = 0;

protected:
    ~IDebugLineGraph() = default;
};

class DebugCounterManager : public RefCounted<IRefCounted>, public IEventHandler {
public:
    DebugCounterManager();

    void* queryInterface(int interfaceId) override;

    // The frame count becomes 0 and every counter is reset.
    virtual void resetAll();
    virtual void nextFrame();
    // Also run on ECCoreCEDrawDebugCounters.
    virtual void draw();

    void handleEvent(int category, int eventId, Event* event, void* data) override;

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    // Components 0-255.
    void setColor(const math::Vec3& rgb);
    std::uint32_t getColor() const { return m_color; }
    void setPosition(float x, float y);
    void setYSpacing(int spacing);
    void graphPos(float x, float y);
    void graphSize(float width, float height);
    void graphMinMax(float minValue, float maxValue);
    // "<counter name> <component>": the component is "magnitude" or an index.
    void setGraphFunction(const std::string& function);
    const std::string& getGraphFunction() const { return m_graphFunction; }
    void graphDisable();
    // The value the graph function selects now (0 when it selects nothing).
    float getGraphValue() const;

protected:
    ~DebugCounterManager() override;

private:
    void findGraph();
    void configureGraph();

    bool m_enabled = false;
    float m_x = 10.0f;
    float m_y = 10.0f;
    int m_ySpacing = 12;
    std::string m_graphFunction;
    IDebugLineGraph* m_graph = nullptr;
    std::uint32_t m_color = 0xFFFFFF;
    float m_graphX = 0.0f;
    float m_graphY = 0.0f;
    float m_graphWidth = 400.0f;
    float m_graphHeight = 200.0f;
    float m_graphMin = -100.0f;
    float m_graphMax = 100.0f;
    int m_graphLines = 0;
    EventManager* m_eventManager = nullptr;
    char* m_buffer = nullptr;
};

} // namespace core

/*
 * Keeps one process-wide list of named counters and draws it as a text table, feeding one chosen
 * value to a line graph. The free functions and the manager work on the same list, which also
 * holds the frame count and averaging period; the manager itself holds only layout and graph
 * settings. Drawing starts from an event or a direct call, and compares the count advanced by
 * nextFrame with the period to decide when averages restart. Destroying the manager also deletes
 * the counters.
 */
#include "Core/DebugCounter.h"

#include "Core/ClassManager.h"
#include "Core/StringUtils.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace core {

namespace {

constexpr std::size_t kTextBufferSize = 1024;

struct CounterList {
    std::vector<DebugCounter*> counters;
    int frameCount = 0;
    int averagePeriod = 30;
};

CounterList& counterList()
{
    // Allocated on first use and never deleted, so the list stays usable while static objects are
    // torn down.
    static CounterList* list = new CounterList();
    return *list;
}

} // namespace

DebugCounter* addDebugCounter(DebugCounter* counter)
{
    if (!counter)
        return nullptr;
    CounterList& list = counterList();
    // Names match without regard to case, so "FPS" and "fps" clash. Adding the same pointer twice
    // must not delete it. Callers should go on with the returned pointer, since their own may be
    // gone.
    if (DebugCounter* present = findDebugCounter(counter->getName())) {
        if (present != counter)
            delete counter;
        return present;
    }
    // Filling the first empty place keeps other indexes stable: with A, null, C, a new counter
    // gets index 1 and the slot count stays 3.
    for (DebugCounter*& slot : list.counters) {
        if (!slot) {
            slot = counter;
            return counter;
        }
    }
    list.counters.push_back(counter);
    return counter;
}

bool removeDebugCounter(const std::string& name)
{
    for (DebugCounter*& slot : counterList().counters) {
        if (slot && compareNoCase(slot->getName(), name.c_str()) == 0) {
            delete slot;
            slot = nullptr;
            return true;
        }
    }
    return false;
}

DebugCounter* findDebugCounter(const std::string& name)
{
    for (DebugCounter* counter : counterList().counters) {
        if (counter && compareNoCase(counter->getName(), name.c_str()) == 0)
            return counter;
    }
    return nullptr;
}

int getDebugCounterSlotCount()
{
    return static_cast<int>(counterList().counters.size());
}

DebugCounter* getDebugCounter(int index)
{
    const auto& counters = counterList().counters;
    // Null means either an index out of range or an empty place, so callers looping over the slot
    // count must check each result.
    if (index < 0 || static_cast<std::size_t>(index) >= counters.size())
        return nullptr;
    return counters[static_cast<std::size_t>(index)];
}

void clearDebugCounters()
{
    for (DebugCounter*& slot : counterList().counters) {
        delete slot;
        slot = nullptr;
    }
    // Unlike a single removal, this drops the places too, so the slot count returns to 0.
    counterList().counters.clear();
}

int getDebugCounterFrameCount()
{
    return counterList().frameCount;
}

void setDebugCounterAveragePeriod(int frames)
{
    counterList().averagePeriod = frames;
}

int getDebugCounterAveragePeriod()
{
    return counterList().averagePeriod;
}

DebugCounterManager::DebugCounterManager()
{
    m_buffer = new char[kTextBufferSize]();
    m_eventManager = g_eventManager;
    // Without an event manager, draw runs only when called directly. The reference taken here is
    // held until the destructor has unregistered.
    if (m_eventManager) {
        m_eventManager->addRef();
        m_eventManager->registerEvent(kEventCategoryCore, ECCoreCEDrawDebugCounters, "ECCoreCEDrawDebugCounters");
        m_eventManager->registerEventHandler(kEventCategoryCore, this, 0);
    }
}

DebugCounterManager::~DebugCounterManager()
{
    if (m_eventManager) {
        m_eventManager->unregisterEventHandler(kEventCategoryCore, this);
        m_eventManager->unregisterEvent(kEventCategoryCore, ECCoreCEDrawDebugCounters);
        m_eventManager->release();
    }
    m_graph = nullptr;
    delete[] m_buffer;
    clearDebugCounters();
}

void* DebugCounterManager::queryInterface(int interfaceId)
{
    // The caller gets a void pointer and must cast it back to exactly the type asked for, because
    // the base class may sit at a different address. No reference is added.
    if (interfaceId == kIdRefCounted)
        return static_cast<IRefCounted*>(this);
    if (interfaceId == kIdDebugCounterManager)
        return this;
    return nullptr;
}

void DebugCounterManager::handleEvent(int category, int eventId, Event* /*event*/, void* /*data*/)
{
    if (category == kEventCategoryCore && eventId == ECCoreCEDrawDebugCounters)
        draw();
}

void DebugCounterManager::resetAll()
{
    counterList().frameCount = 0;
    for (DebugCounter* counter : counterList().counters) {
        if (counter) {
            counter->resetAverage();
            counter->resetValues();
        }
    }
}

void DebugCounterManager::nextFrame()
{
    ++counterList().frameCount;
}

void DebugCounterManager::draw()
{
    CounterList& list = counterList();
    // Looked up on every draw; a null result skips the table and the graph, but not the averaging
    // check at the end.
    auto* writer = g_classManager ? static_cast<IDebugTextWriter*>(g_classManager->getSingleton("DebugTextWriterFixed"))
                                  : nullptr;
    if (m_enabled && writer) {
        float y = m_y;
        std::snprintf(m_buffer, kTextBufferSize, "%-30s %10s %10s", "Tag", "This frame", "Average");
        writer->drawText(m_x, y, m_buffer, 0);
        int lines = 1;
        for (DebugCounter* counter : list.counters) {
            if (!counter)
                continue;
            // With the default start of 10 and spacing of 12, the header is at 10 and the counters
            // at 22, 34 and so on; empty places take no row.
            y += static_cast<float>(m_ySpacing);
            counter->update();
            // Emptied first so that a counter that writes nothing does not repeat the previous
            // row; the last byte is forced to zero afterwards in case format fills the buffer
            // without ending it.
            m_buffer[0] = '\0';
            counter->format(m_buffer, kTextBufferSize);
            m_buffer[kTextBufferSize - 1] = '\0';
            writer->drawText(m_x, y, m_buffer, 0);
            ++lines;
        }
        if (!m_graphFunction.empty() && m_graph) {
            m_graph->addValue(getGraphValue());
            // The count includes the header, so three counters give 4. It is at least 1 and the
            // stored value starts at 0, so the first pass always sends it.
            if (lines != m_graphLines) {
                m_graphLines = lines;
                m_graph->setLineCount(lines);
            }
        }
    }
    // Strictly greater: a period of 30 restarts the averages once the count reaches 31. This comes
    // after the table, so the finished averages are still shown.
    if (list.frameCount > list.averagePeriod) {
        for (DebugCounter* counter : list.counters) {
            if (counter)
                counter->resetAverage();
        }
        list.frameCount = 0;
    }
}

float DebugCounterManager::getGraphValue() const
{
    std::istringstream in(m_graphFunction);
    std::string name;
    std::string component;
    in >> name >> component;
    DebugCounter* counter = name.empty() ? nullptr : findDebugCounter(name);
    if (!counter)
        return 0.0f;
    // Square root of the sum of squares over all values: 3 and 4 give 5, and no values give 0.
    if (component == "magnitude") {
        double sum = 0.0;
        for (int i = 0; i < counter->getValueCount(); ++i) {
            const double v = counter->getValue(i);
            sum += v * v;
        }
        return static_cast<float>(std::sqrt(sum));
    }
    if (!component.empty() && component[0] >= '0' && component[0] <= '9') {
        // The digit is a zero-based index, so "2" picks the third value; an index past the last
        // value gives 0.
        const int index = component[0] - '0';
        return index < counter->getValueCount() ? counter->getValue(index) : 0.0f;
    }
    return 0.0f;
}

void DebugCounterManager::setColor(const math::Vec3& rgb)
{
    auto channel = [](float c) -> std::uint32_t {
        // Written as a negation so that NaN also becomes 0; converting it to an integer would be
        // undefined. The cap at 255 keeps a channel from spilling into its neighbour.
        if (!(c > 0.0f))
            return 0;
        return c >= 255.0f ? 255u : static_cast<std::uint32_t>(c);
    };
    // Red 255, green 128, blue 0 gives 0xFF8000; the opaque alpha is added only for the graph.
    m_color = (channel(rgb.x) << 16) | (channel(rgb.y) << 8) | channel(rgb.z);
    if (m_graph)
        m_graph->setColor(0xFF000000u | m_color);
}

void DebugCounterManager::setPosition(float x, float y)
{
    m_x = x;
    m_y = y;
}

void DebugCounterManager::setYSpacing(int spacing)
{
    m_ySpacing = spacing;
}

void DebugCounterManager::graphPos(float x, float y)
{
    m_graphX = x;
    m_graphY = y;
    if (m_graph)
        m_graph->setPosition(x, y);
}

void DebugCounterManager::graphSize(float width, float height)
{
    m_graphWidth = width;
    m_graphHeight = height;
    if (m_graph)
        m_graph->setSize(width, height);
}

void DebugCounterManager::graphMinMax(float minValue, float maxValue)
{
    m_graphMin = minValue;
    m_graphMax = maxValue;
    if (m_graph)
        m_graph->setRange(minValue, maxValue);
}

void DebugCounterManager::findGraph()
{
    if (!m_graph && g_classManager)
        m_graph = static_cast<IDebugLineGraph*>(g_classManager->getSingleton("DebugLineGraphRenderer"));
}

void DebugCounterManager::configureGraph()
{
    if (!m_graph)
        return;
    // Passes on everything stored so far, since the setters may have run before a graph was found.
    m_graph->setColor(0xFF000000u | m_color);
    m_graph->setSize(m_graphWidth, m_graphHeight);
    m_graph->setPosition(m_graphX, m_graphY);
    m_graph->setRange(m_graphMin, m_graphMax);
}

void DebugCounterManager::setGraphFunction(const std::string& function)
{
    m_graphFunction = function;
    findGraph();
    configureGraph();
}

void DebugCounterManager::graphDisable()
{
    // An empty function stops draw from adding values; the graph and its settings are kept for the
    // next function.
    m_graphFunction.clear();
}

} // namespace core

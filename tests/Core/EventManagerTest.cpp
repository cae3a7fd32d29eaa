/*
 * Drives an event manager through registration, immediate sends, delayed and queued events,
 * cancelling and shutdown. Recorders registered as handlers append each delivery to one shared
 * log, so a test compares that log with the expected order. Events that carry their own object are
 * counted while alive, which shows whether the manager released them. The fixture unregisters its
 * handlers before it releases the manager, and then expects the live count to be back at 0. In
 * diagnostics builds a further test compares the messages the manager reports.
 */
#include "Core/EventManager.h"
#include "DiagnosticReports.h"

#include "Core/DebugMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace core;

// Records every delivery as "<name>:<eventId>" and runs an optional action.
class Recorder final : public IEventHandler {
public:
    Recorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}

    void handleEvent(int category, int eventId, Event* event, void* data) override
    {
        // The entry is written before the action runs, so deliveries caused by the action come
        // after it in the log.
        m_log.push_back(m_name + ":" + std::to_string(eventId));
        lastCategory = category;
        lastEvent = event;
        lastData = data;
        if (action)
            action(eventId);
    }

    // Empty by default; a test sets it to call back into the manager from inside a delivery.
    std::function<void(int)> action;
    int lastCategory = -1;
    Event* lastEvent = nullptr;
    void* lastData = nullptr;

private:
    // Held by reference, so the log must outlive the recorder.
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Goes up in each CountedEvent constructor and down in the destructor, so a value above 0 means
// the manager still holds events.
int g_liveEvents = 0;

// A game-style event with its own id and payload.
class CountedEvent : public Event {
public:
    explicit CountedEvent(int id) : m_id(id) { ++g_liveEvents; }
    ~CountedEvent() override { --g_liveEvents; }
    int getEventId() override { return m_id; }

private:
    int m_id;
};

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { g_liveEvents = 0; }
    void TearDown() override
    {
        // Handlers go first so that the manager has none of them left when it shuts down. The live
        // count is read only after release(), because events still queued are freed there.
        for (auto& [category, handler] : registered)
            manager->unregisterEventHandler(category, handler);
        manager->release();
        EXPECT_EQ(g_liveEvents, 0);
    }

    // Creates a recorder, registers it and notes the pair for TearDown. Tests that register a
    // handler directly must unregister it or add it to the list themselves.
    Recorder& add(int category, const std::string& name, int order)
    {
        handlers.push_back(std::make_unique<Recorder>(log, name));
        EXPECT_TRUE(manager->registerEventHandler(category, handlers.back().get(), order));
        registered.emplace_back(category, handlers.back().get());
        return *handlers.back();
    }

    EventManager* manager = new EventManager();
    std::vector<std::string> log;
    // The recorders are held by pointer so that references returned by add() stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<Recorder>> handlers;
    std::vector<std::pair<int, Recorder*>> registered;
};

TEST_F(EventManagerTest, HandlersRunInPriorityOrderLastRegisteredFirstAmongEquals)
{
    add(1, "A", 0);
    add(1, "B", 0);
    add(1, "C", -1);
    add(1, "D", 5);
    add(2, "other", 0);
    int payload = 0;
    EXPECT_EQ(manager->sendEvent(1, 7, &payload), 0);
    // C has the lowest order, -1, and runs first. A and B share order 0, so B, registered later,
    // precedes A, and D with 5 comes last. The handler in category 2 is not called.
    EXPECT_EQ(log, (std::vector<std::string>{"C:7", "B:7", "A:7", "D:7"}));
    EXPECT_EQ(handlers[0]->lastData, &payload);
    EXPECT_EQ(handlers[0]->lastCategory, 1);
}

TEST_F(EventManagerTest, HandlerRegistrationChecksItsArguments)
{
    Recorder recorder(log, "r");
    // Both 12 and -1 lie outside the valid categories, and a null handler is refused even in a
    // valid one.
    EXPECT_FALSE(manager->registerEventHandler(12, &recorder, 0));
    EXPECT_FALSE(manager->registerEventHandler(-1, &recorder, 0));
    EXPECT_FALSE(manager->registerEventHandler(0, nullptr, 0));
    EXPECT_FALSE(manager->unregisterEventHandler(0, &recorder));
    EXPECT_FALSE(manager->unregisterEventHandler(12, &recorder));
    // The same handler twice is called twice; removal takes one node.
    ASSERT_TRUE(manager->registerEventHandler(0, &recorder, 0));
    ASSERT_TRUE(manager->registerEventHandler(0, &recorder, 0));
    manager->sendEvent(0, 1, nullptr);
    EXPECT_EQ(log.size(), 2u);
    // Two deliveries plus the one after this removal make 3 log entries. The recorder is a local
    // that TearDown doesn't know, so both of its registrations have to be removed here.
    EXPECT_TRUE(manager->unregisterEventHandler(0, &recorder));
    manager->sendEvent(0, 1, nullptr);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_TRUE(manager->unregisterEventHandler(0, &recorder));
    EXPECT_FALSE(manager->unregisterEventHandler(0, &recorder));
}

TEST_F(EventManagerTest, SendWithoutHandlersReachesNobody)
{
    EXPECT_EQ(manager->sendEvent(3, 1, nullptr), 0);
    EXPECT_EQ(manager->sendEvent(3, new CountedEvent(9), 0.0f), 0);
    // With nobody registered in the category, even a delayed event gets id 0 and is released at
    // once. The live count of 0 below covers all three event objects.
    EXPECT_EQ(manager->sendEvent(3, new CountedEvent(9), 2.0f), 0); // not queued
    EXPECT_EQ(manager->queueEvent(3, new CountedEvent(9)), 0);
    EXPECT_EQ(g_liveEvents, 0);
    EXPECT_EQ(manager->sendEvent(3, nullptr, 0.0f), 0);
    EXPECT_EQ(manager->queueEvent(3, nullptr), 0);
    // A category out of range reaches nobody and crashes nothing.
    EXPECT_EQ(manager->sendEvent(40, 1, nullptr), 0);
    EXPECT_EQ(manager->queueEvent(-3, 1, nullptr), 0);
}

TEST_F(EventManagerTest, NestedSendIsDeliveredBeforeTheSenderReturns)
{
    Recorder& outer = add(0, "outer", 0);
    add(0, "inner", 1);
    outer.action = [&](int eventId) {
        // The nested send reaches this same handler again with id 2; without the check on the id
        // it would recurse without end.
        if (eventId == 1) {
            manager->sendEvent(0, 2, nullptr);
            log.push_back("outer-returns");
        }
    };
    manager->sendEvent(0, 1, nullptr);
    // The inner handler sees event 2 before event 1, because the nested send finishes while the
    // outer one is still at its first handler.
    EXPECT_EQ(log, (std::vector<std::string>{"outer:1", "outer:2", "inner:2", "outer-returns", "inner:1"}));
}

TEST_F(EventManagerTest, SubclassEventsPassThemselvesAsData)
{
    Recorder& r = add(1, "r", 0);
    auto* event = new CountedEvent(33);
    manager->sendEvent(1, event, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"r:33"}));
    // The event has been released by now, so only the address is compared; it must not be
    // followed.
    EXPECT_EQ(r.lastData, static_cast<void*>(event));
    EXPECT_EQ(g_liveEvents, 0); // released after delivery
}

TEST_F(EventManagerTest, DelayedEventsFireOnTheRightUpdate)
{
    add(5, "r", 0);
    // A delayed send returns its queue id, counted from 1, while an immediate send returns 0.
    EXPECT_EQ(manager->sendEvent(5, 1, nullptr, 0.12f), 1);
    EXPECT_EQ(manager->sendEvent(5, 2, nullptr, 0.25f), 2);
    EXPECT_EQ(manager->queueEvent(5, 3, nullptr), 3);
    EXPECT_TRUE(log.empty());

    const float step = 1.0f / 30.0f;
    // Step time 0.0333: the queued one; 0.12 passes on the 4th update
    // (0.1333), 0.25 on the 8th (0.2667).
    std::vector<std::pair<int, std::vector<std::string>>> expected = {
        {1, {"r:3"}}, {2, {}}, {3, {}}, {4, {"r:1"}}, {5, {}}, {6, {}}, {7, {}}, {8, {"r:2"}},
    };
    for (const auto& [update, events] : expected) {
        log.clear();
        EXPECT_TRUE(manager->update(step));
        EXPECT_EQ(log, events) << "update " << update;
    }
    // The frame number goes up by one per update, whether or not an event was due.
    EXPECT_EQ(manager->getFrame(), 8);
}

TEST_F(EventManagerTest, EqualDueTimesKeepQueueOrder)
{
    add(0, "r", 0);
    manager->sendEvent(0, 1, nullptr, 0.5f);
    manager->queueEvent(0, 2, nullptr);
    manager->sendEvent(0, 3, nullptr, 0.5f);
    manager->sendEvent(0, 4, nullptr, 0.2f);
    manager->update(1.0f);
    // One update covers every due time. Event 2 has no delay and 4 is due at 0.2; 1 and 3 are both
    // due at 0.5 and keep the order in which they were queued.
    EXPECT_EQ(log, (std::vector<std::string>{"r:2", "r:4", "r:1", "r:3"}));
}

TEST_F(EventManagerTest, EventsQueuedDuringUpdateWaitForTheNextOne)
{
    Recorder& r = add(0, "r", 0);
    r.action = [&](int eventId) {
        if (eventId == 1) {
            manager->queueEvent(0, 2, nullptr);
            // The delay of 0.001 is far shorter than the 0.1 step, yet the event still waits for
            // the next update. A handler that queues a new event on each delivery therefore can't
            // keep one update running forever.
            manager->sendEvent(0, 3, nullptr, 0.001f);
        }
    };
    manager->queueEvent(0, 1, nullptr);
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"r:1"}));
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"r:1", "r:2", "r:3"}));
}

TEST_F(EventManagerTest, CancelByQueueId)
{
    add(0, "r", 0);
    const int first = manager->queueEvent(0, 1, nullptr);
    manager->queueEvent(0, 2, nullptr);
    const int third = manager->queueEvent(0, new CountedEvent(3));
    EXPECT_EQ(g_liveEvents, 1);
    // 0 is the result for "not queued", so it never names an event that could be cancelled.
    EXPECT_FALSE(manager->cancelEvent(0));
    EXPECT_TRUE(manager->cancelEvent(first));
    EXPECT_FALSE(manager->cancelEvent(first));
    EXPECT_FALSE(manager->cancelEvent(999));
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"r:2", "r:3"}));
    EXPECT_FALSE(manager->cancelEvent(third)); // delivered already
    EXPECT_EQ(g_liveEvents, 0);

    // Cancelling the middle one keeps the others in order.
    log.clear();
    manager->queueEvent(0, 4, nullptr);
    const int middle = manager->queueEvent(0, new CountedEvent(5));
    manager->queueEvent(0, 6, nullptr);
    EXPECT_TRUE(manager->cancelEvent(middle));
    // Cancelling releases the event object right away, without waiting for an update.
    EXPECT_EQ(g_liveEvents, 0);
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"r:4", "r:6"}));
}

TEST_F(EventManagerTest, QueueIdsCountQueuedEventsOnly)
{
    add(0, "r", 0);
    EXPECT_EQ(manager->queueEvent(0, 1, nullptr), 1);
    manager->sendEvent(0, 1, nullptr); // immediate: takes no id
    EXPECT_EQ(manager->sendEvent(0, 1, nullptr, 1.0f), 2);
    EXPECT_EQ(manager->queueEvent(0, 1, nullptr), 3);
    manager->clearQueue();
    // The step of 5 seconds is well past the 1 second delay, so an event that had survived
    // clearQueue() would show up in the log.
    manager->update(5.0f);
    EXPECT_EQ(log.size(), 1u); // only the immediate one
}

TEST_F(EventManagerTest, HandlersChangingTheListDuringDispatch)
{
    Recorder late(log, "late");
    Recorder& first = add(0, "first", 0);
    Recorder& self = add(0, "self", 1);
    // The new handler has order 2 and lands behind the one now running, so the walk still reaches
    // it during this same dispatch.
    first.action = [&](int) { manager->registerEventHandler(0, &late, 2); };
    // Removing itself (or cancelling the event being delivered) while
    // dispatching must not break the walk.
    self.action = [&](int) {
        manager->unregisterEventHandler(0, &self);
        // Id 1 is the event being delivered. It has already left the queue, so there is nothing to
        // cancel.
        EXPECT_FALSE(manager->cancelEvent(1));
    };
    manager->queueEvent(0, 1, nullptr);
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "self:1", "late:1"}));
    // Entry 1 is self, which has unregistered itself, and late was registered without add(). The
    // list is corrected by hand so that TearDown unregisters exactly what is still there.
    registered.erase(registered.begin() + 1);
    registered.emplace_back(0, &late);

    log.clear();
    // With the action left in place, the next send would register late a second time.
    first.action = nullptr;
    manager->sendEvent(0, 2, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first:2", "late:2"}));
}

TEST_F(EventManagerTest, EventNamesPerCategory)
{
    // Both messages are announced before the calls that cause them: the second registration of id
    // 2 and the second removal.
    qvtest::expectDiagnostic("Event 2 in cat 5 already registed as ECCoreCEPreLoad");
    qvtest::expectDiagnostic("Trying to unregister unregistred event");
    EXPECT_TRUE(manager->registerEvent(5, 2, "ECCoreCEPreLoad"));
    EXPECT_FALSE(manager->registerEvent(5, 2, "Other"));
    EXPECT_EQ(manager->getEventName(5, 2), "ECCoreCEPreLoad");
    EXPECT_TRUE(manager->registerEvent(6, 2, "ECNetworkNEOther"));
    EXPECT_TRUE(manager->unregisterEvent(5, 2));
    EXPECT_FALSE(manager->unregisterEvent(5, 2));
    EXPECT_EQ(manager->getEventName(5, 2), "");
    // Names are kept per category, so removing id 2 from category 5 leaves id 2 of category 6
    // alone.
    EXPECT_EQ(manager->getEventName(6, 2), "ECNetworkNEOther");
    EXPECT_FALSE(manager->registerEvent(12, 1, "x"));
}

TEST_F(EventManagerTest, ChangedSettingEventNameOnTheStepManager)
{
    EventManager* saved = g_eventManager;
    // The two setting functions take no manager and work on the global one, so the fixture's
    // manager stands in for it until the old pointer is put back.
    g_eventManager = manager;
    registerChangedSettingEvent();
    EXPECT_EQ(manager->getEventName(5, 1), "ECCoreCEChangedSetting");
    unregisterChangedSettingEvent();
    EXPECT_EQ(manager->getEventName(5, 1), "");
    g_eventManager = saved;
}

TEST_F(EventManagerTest, DestructionReleasesQueuedEvents)
{
    add(0, "r", 0);
    manager->queueEvent(0, new CountedEvent(1));
    manager->sendEvent(0, new CountedEvent(2), 3.0f);
    // One event is due on the next update and one after 3 seconds; no update runs, so both are
    // still queued at shutdown.
    EXPECT_EQ(g_liveEvents, 2);
    // TearDown releases the manager and checks that both are gone.
}

#if QV_DIAGNOSTICS
std::vector<std::string> g_diagnostics;

void collectDiagnostic(int level, const std::string& module, const std::string&, int, const std::string&,
                       const std::string& text, const std::string&, void*)
{
    // Keeps level, module and text only. The source position that the test cares about is part of
    // the message text itself.
    g_diagnostics.push_back(std::string(debugLevelName(level)) + " " + module + ": " + text);
}

// The diagnostics build says what the event manager was asked and which
// handlers were left registered at its end, with where they were registered.
TEST(EventManagerDiagnostics, ReportsRegistrationsAndHandlersLeftBehind)
{
    for (int level : {DLDebug, DLWarning, DLError})
        setDebugCallback(level, collectDiagnostic, nullptr);
    g_diagnostics.clear();
    std::vector<std::string> log;
    Recorder a(log, "a");
    Recorder b(log, "b");
    auto* manager = new EventManager();
    // The expected messages contain the source lines of the registrations. The first must stay
    // directly below this statement and the one in category 7 two lines after it, so don't insert
    // lines among them.
    const int line = __LINE__ + 1;
    manager->registerEventHandler(3, &a, 0);
    manager->registerEventHandler(3, &b, 5);
    manager->registerEventHandler(7, &a, -2);
    manager->unregisterEventHandler(3, &b);
    manager->registerEvent(3, 4, "First");
    manager->registerEvent(3, 4, "Second");
    manager->unregisterEvent(3, 9);
    manager->release();
    // The callbacks are removed before the comparison, so nothing reported later can reach the
    // collected list.
    for (int level : {DLDebug, DLWarning, DLError})
        setDebugCallback(level, nullptr, nullptr);

    const std::string file = "tests/Core/EventManagerTest.cpp@";
    EXPECT_EQ(g_diagnostics,
              (std::vector<std::string>{
                  "Debug Core: Register EventHandler in category 3 ordering: 0",
                  "Debug Core: Register EventHandler in category 3 ordering: 5",
                  "Debug Core: Register EventHandler in category 7 ordering: -2",
                  "Debug Core: UnRegister EventHandler in category 3 ordering: 5",
                  "Error Core: Event 4 in cat 3 already registed as First",
                  "Error Core: Trying to unregister unregistred event",
                  "Debug Core: Shutdown eventmanager",
                  "Warning Core: Event listener registered at " + file + std::to_string(line) + " was not unregistered",
                  "Warning Core: 1 Event listener(s) to category 3 not unregistered before eventManager shutdown",
                  "Warning Core: Event listener registered at " + file + std::to_string(line + 2) +
                      " was not unregistered",
                  "Warning Core: 1 Event listener(s) to category 7 not unregistered before eventManager shutdown",
                  "Error Core: EventManager leaked, event listeners not unregistered by their systems. Must fix this "
                  "or game/level restarts fails",
              }));
}
#endif

} // namespace

#pragma once
// The event manager: events of twelve categories sent at once or queued with
// a delay, delivered to the handlers of their category in ascending order of
// priority. The program has two: the step event manager (clock advanced once
// per simulation step) and the frame event manager (once per frame).

#include "Core/IRefCounted.h"

#include <string>

namespace core {

constexpr int kIdEventManager = 40010;
constexpr int kClassIdEventManager = 40053;
constexpr int kEventCategoryCount = 12;

// Categories with registered event names.
constexpr int kEventCategoryGameLogic = 0;
constexpr int kEventCategoryGame = 1;
constexpr int kEventCategoryAI = 3;
constexpr int kEventCategoryCore = 5;
constexpr int kEventCategoryNetwork = 6;
constexpr int kEventCategoryPhysics = 9;

// Core events (category 5).
enum CoreEvent {
    ECCoreCEChangedSetting = 1,
    ECCoreCEPreLoad = 2,
    ECCoreCEPostLoad = 3,
    ECCoreCEUpdateLoadStats = 4,
    ECCoreCEPingZOOnline = 5,
    ECCoreCEDrawDebugCounters = 6,
    ECCoreCEShutdownGame = 7,
    ECCoreCEResourcesLoaded = 8,
    ECCoreCEDebugTextHook = 9,
    ECCoreCECollectSystemInfo = 10,
    ECCoreCEStartPerformanceTest = 11,
    ECCoreCEStopPerformanceTest = 12,
    ECCoreCEReportPerformanceInfo = 13,
    ECCoreCEUnloadLevel = 14,
    ECCoreCEAbortLoadLevel = 15,
    ECCoreCEActivateApp = 16,
    ECCoreCEPeakWinMessages = 17,
};

// An event. A plain event carries eventId and data; subclasses (the game's
// events) carry their own payload and answer getEventId with their own id.
class Event {
public:
    Event() = default;
    Event(int id, void* payload) : eventId(id), data(payload) {}
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Destroys the event.
    virtual void release();
    // -1 for a plain event.
    virtual int getEventId();

    int category = 0;
    double dueTime = 0.0; // seconds of the manager's clock
    int frame = 0;        // the manager's update count when queued
    int queueId = 0;
    Event* next = nullptr;
    int eventId = 0;
    void* data = nullptr;
};

class IEventHandler {
public:
    // For a plain event eventId and data are its fields; for a subclass event
    // eventId is its getEventId and data is the event itself.
    virtual void handleEvent(int category, int eventId, Event* event, void* data) = 0;

protected:
    ~IEventHandler() = default;
};

class EventManager : public RefCounted<IRefCounted> {
public:
    EventManager();

    void* queryInterface(int interfaceId) override;

    // Delay <= 0: delivered at once (returns 0); otherwise queued (returns
    // the queue id).
    virtual int sendEvent(int category, int eventId, void* data, float delay = 0.0f);
    // The manager owns the event from the call on.
    virtual int sendEvent(int category, Event* event, float delay);
    // Delivered by the next update; returns the queue id (0 when nobody
    // listens on the category).
    virtual int queueEvent(int category, int eventId, void* data);
    virtual int queueEvent(int category, Event* event);
    // Advances the clock by dt and delivers the queued events that are due.
    virtual bool update(float dt);
    // Drops every queued event undelivered.
    virtual void clearQueue();
    virtual bool cancelEvent(int queueId);
    // Lower orders are called first; among equal orders the handler
    // registered last comes first. The caller's source file and line are
    // kept with the registration, for the report of handlers left behind.
    virtual bool registerEventHandler(int category, IEventHandler* handler, int order,
                                      const char* file = __builtin_FILE(), int line = __builtin_LINE());
    virtual bool unregisterEventHandler(int category, IEventHandler* handler);
    // False when the id already has a name in the category.
    virtual bool registerEvent(int category, int eventId, const std::string& name);
    virtual bool unregisterEvent(int category, int eventId);

    // The registered name of an event; empty when none.
    std::string getEventName(int category, int eventId) const;
    double getClock() const { return m_clock; }
    int getFrame() const { return m_frame; }

protected:
    ~EventManager() override;

private:
    struct HandlerNode {
        IEventHandler* handler; // null once removed during a dispatch
        HandlerNode* next;
        int order;
        const char* file; // where it was registered
        int line;
    };

    void dispatch(Event* event);
    int enqueue(Event* event, float delay);
    bool hasHandlers(int category) const;
    void purgeRemovedHandlers();

    int m_frame = 0;
    int m_dispatchDepth = 0;
    Event* m_queue = nullptr;
    Event* m_queueTail = nullptr;
    double m_clock = 0.0;
    HandlerNode* m_handlers[kEventCategoryCount] = {};
    Event m_immediate;
    int m_nextQueueId = 1;
    bool m_handlersRemoved = false;
    struct NameTables;
    NameTables* m_names; // per category: event id -> name
};

// The step and frame event managers (singletons "EventManager" and
// "FrameEventManager", created when the core module is registered).
extern EventManager* g_eventManager;
extern EventManager* g_frameEventManager;

// Register / remove the name of ECCoreCEChangedSetting on the step manager.
void registerChangedSettingEvent();
void unregisterChangedSettingEvent();

} // namespace core

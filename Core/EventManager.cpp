/*
 * Routes events from senders to the handlers registered for a category, either inside the send
 * call or later, when update drains a queue. Both routes end in dispatch, which walks the
 * category's handler list. Handlers may register, unregister or send again during that walk, so
 * m_dispatchDepth counts the dispatches in progress and a removal only blanks its node until the
 * count is back at zero. The queue is a list sorted by due time and linked through the events' own
 * next fields, so an event can be in it only once. Event names are kept apart and play no part in
 * delivery.
 */
#include "Core/EventManager.h"

#include "Core/DebugMessage.h"

#include <map>

namespace core {

EventManager* g_eventManager = nullptr;
EventManager* g_frameEventManager = nullptr;

// The manager calls this once it is done with an event, so an event passed in by pointer must come
// from new unless its class overrides release. The manager's own m_immediate is never released.
void Event::release()
{
    delete this;
}

// A subclass that answers -1 is delivered like a plain event: its handlers get the eventId and
// data fields instead of the event itself.
int Event::getEventId()
{
    return -1;
}

struct EventManager::NameTables {
    std::map<int, std::string> byCategory[kEventCategoryCount];
};

EventManager::EventManager() : m_names(new NameTables()) {}

// Frees the registrations but not the handlers, which the manager does not own. Queued events are
// released undelivered.
EventManager::~EventManager()
{
    QV_DEBUG << "Shutdown eventmanager";
    clearQueue();
    bool leaked = false;
    for (int category = 0; category < kEventCategoryCount; ++category) {
        int count = 0;
        HandlerNode* node = m_handlers[category];
        while (node) {
            HandlerNode* next = node->next;
            // A node blanked by an unregister call has no handler left to report, but still has to
            // be freed.
            if (node->handler) {
                ++count;
                QV_WARNING << "Event listener registered at " << node->file << "@" << node->line
                           << " was not unregistered";
            }
            delete node;
            node = next;
        }
        m_handlers[category] = nullptr;
        if (count > 0) {
            leaked = true;
            QV_WARNING << count << " Event listener(s) to category " << category
                       << " not unregistered before eventManager shutdown";
        }
    }
    if (leaked) {
        QV_ERROR << "EventManager leaked, event listeners not unregistered by their systems. Must fix this or "
                    "game/level restarts fails";
    }
    delete m_names;
}

// The cast fixes which base address goes into the void pointer, so the caller must cast the result
// back to exactly the interface it asked for.
void* EventManager::queryInterface(int interfaceId)
{
    if (interfaceId == kIdRefCounted)
        return static_cast<IRefCounted*>(this);
    if (interfaceId == kIdEventManager)
        return this;
    return nullptr;
}

// Blanked nodes do not count: once the last handler has unregistered, even in the middle of a
// dispatch, further events for the category are dropped.
bool EventManager::hasHandlers(int category) const
{
    if (category < 0 || category >= kEventCategoryCount)
        return false;
    for (const HandlerNode* node = m_handlers[category]; node; node = node->next) {
        if (node->handler)
            return true;
    }
    return false;
}

// Calls the category's handlers but leaves the event's release to the caller. An event with a
// category out of range reaches nobody.
void EventManager::dispatch(Event* event)
{
    ++m_dispatchDepth;
    const int id = event->getEventId();
    const int eventId = id == -1 ? event->eventId : id;
    void* data = id == -1 ? event->data : static_cast<void*>(event);
    // Handlers see the actual delivery time here, not the time the event was scheduled for.
    event->dueTime = m_clock;
    const int category = event->category;
    if (category >= 0 && category < kEventCategoryCount) {
        // Walks the live list: a handler inserted behind the running one is
        // called in this dispatch; one removed meanwhile is skipped.
        for (HandlerNode* node = m_handlers[category]; node; node = node->next) {
            // A handler registered during this call with the running one's order is linked ahead
            // of it, so it first hears the next event.
            if (node->handler)
                node->handler->handleEvent(category, eventId, event, data);
        }
    }
    --m_dispatchDepth;
    // Only the outermost dispatch may free nodes, because an outer walk can still be standing on a
    // node that a nested dispatch saw removed.
    if (m_dispatchDepth == 0 && m_handlersRemoved)
        purgeRemovedHandlers();
}

// Keeps the queue sorted by due time, with events due at the same time in the order they were
// queued. With events due at 1, 2, 2 and 3, a new one due at 2 goes between the second 2 and the
// 3.
int EventManager::enqueue(Event* event, float delay)
{
    // The update count lets update tell events queued by its own handlers from those that were
    // already waiting.
    event->frame = m_frame;
    event->dueTime = m_clock + static_cast<double>(delay);
    event->queueId = m_nextQueueId++;
    // Most events are due no earlier than the last queued one: append.
    if (!m_queue || m_queueTail->dueTime <= event->dueTime) {
        event->next = nullptr;
        if (m_queue)
            m_queueTail->next = event;
        else
            m_queue = event;
        m_queueTail = event;
        return event->queueId;
    }
    Event** link = &m_queue;
    while (*link && (*link)->dueTime <= event->dueTime)
        link = &(*link)->next;
    // The tail is due later than this event, so the walk stops at the tail or before it and
    // m_queueTail stays correct.
    event->next = *link;
    *link = event;
    return event->queueId;
}

int EventManager::sendEvent(int category, int eventId, void* data, float delay)
{
    if (delay > 0.0f)
        return sendEvent(category, new Event(eventId, data), delay);
    // With no dispatch running, the member event is free to be reused and saves an allocation. A
    // send from inside a handler needs its own event, since m_immediate may be the one being
    // delivered and its fields must not change.
    if (m_dispatchDepth == 0) {
        m_immediate.category = category;
        m_immediate.eventId = eventId;
        m_immediate.data = data;
        m_immediate.next = nullptr;
        dispatch(&m_immediate);
        return 0;
    }
    return sendEvent(category, new Event(eventId, data), 0.0f);
}

int EventManager::sendEvent(int category, Event* event, float delay)
{
    if (!event)
        return 0;
    // Checked at send time, also for delayed events: one sent while nobody listens is gone even if
    // a handler registers before it would be due.
    if (!hasHandlers(category)) {
        event->release();
        return 0;
    }
    event->category = category;
    if (delay > 0.0f)
        return enqueue(event, delay);
    dispatch(event);
    event->release();
    return 0;
}

int EventManager::queueEvent(int category, int eventId, void* data)
{
    return queueEvent(category, new Event(eventId, data));
}

int EventManager::queueEvent(int category, Event* event)
{
    if (!event)
        return 0;
    if (!hasHandlers(category)) {
        event->release();
        return 0;
    }
    event->category = category;
    return enqueue(event, 0.0f);
}

// An event sent with a delay of 0.5 at clock 2.0 is due at 2.5; with a dt of 0.25 the second
// update delivers it.
bool EventManager::update(float dt)
{
    ++m_frame;
    m_clock += static_cast<double>(dt);
    // Events queued by handlers during this update carry the current m_frame and wait for the next
    // one. Without that test, a handler that requeues its event with no delay would keep the loop
    // running forever.
    while (m_queue && m_queue->dueTime <= m_clock && m_queue->frame != m_frame) {
        // Off the queue before delivery: a handler that cancels the event
        // being delivered finds nothing to cancel.
        Event* event = m_queue;
        m_queue = event->next;
        if (!m_queue)
            m_queueTail = nullptr;
        event->next = nullptr;
        dispatch(event);
        event->release();
    }
    return true;
}

void EventManager::clearQueue()
{
    while (m_queue) {
        Event* event = m_queue;
        // The head moves on first, because release may destroy the event along with its next
        // pointer.
        m_queue = event->next;
        event->release();
    }
    m_queueTail = nullptr;
}

// Releases the event undelivered. Id 0 is what the send calls return when nothing was queued, and
// real ids start at 1, so 0 is turned away at once.
bool EventManager::cancelEvent(int queueId)
{
    if (queueId == 0)
        return false;
    Event* previous = nullptr;
    for (Event** link = &m_queue; *link; link = &(*link)->next) {
        Event* event = *link;
        if (event->queueId == queueId) {
            *link = event->next;
            // Cancelling the last event moves the tail back to the one before it, or to null when
            // the queue is now empty; enqueue appends through this pointer.
            if (m_queueTail == event)
                m_queueTail = previous;
            event->release();
            return true;
        }
        previous = event;
    }
    return false;
}

// Inserts before the first node whose order is not lower: with orders 0, 5 and 5, a new 5 goes
// right behind the 0. The file pointer is stored without copying the text, so it must stay valid
// as long as the registration. The same handler can be registered more than once.
bool EventManager::registerEventHandler(int category, IEventHandler* handler, int order, const char* file, int line)
{
    if (!handler || category < 0 || category >= kEventCategoryCount)
        return false;
    QV_DEBUG << "Register EventHandler in category " << category << " ordering: " << order;
    HandlerNode** link = &m_handlers[category];
    while (*link && (*link)->order < order)
        link = &(*link)->next;
    *link = new HandlerNode{handler, *link, order, file ? file : "", line};
    return true;
}

// Removes one registration per call, the first in list order, so a handler registered twice needs
// two calls. Blanked nodes never match, as a null handler is refused above.
bool EventManager::unregisterEventHandler(int category, IEventHandler* handler)
{
    if (!handler || category < 0 || category >= kEventCategoryCount)
        return false;
    for (HandlerNode** link = &m_handlers[category]; *link; link = &(*link)->next) {
        HandlerNode* node = *link;
        if (node->handler != handler)
            continue;
        QV_DEBUG << "UnRegister EventHandler in category " << category << " ordering: " << node->order;
        if (m_dispatchDepth > 0) {
            // A dispatch may be walking this node: unlink it once the
            // outermost dispatch has ended.
            node->handler = nullptr;
            m_handlersRemoved = true;
        } else {
            *link = node->next;
            delete node;
        }
        return true;
    }
    return false;
}

// Must run only when no dispatch is walking a list. It covers all categories because the flag does
// not say where a removal took place.
void EventManager::purgeRemovedHandlers()
{
    for (HandlerNode*& head : m_handlers) {
        HandlerNode** link = &head;
        while (*link) {
            HandlerNode* node = *link;
            if (!node->handler) {
                *link = node->next;
                delete node;
            } else {
                // The link advances only past a node that stays; after a removal it already points
                // at the next candidate, so neighbouring blanked nodes are all caught.
                link = &node->next;
            }
        }
    }
    m_handlersRemoved = false;
}

bool EventManager::registerEvent(int category, int eventId, const std::string& name)
{
    if (category < 0 || category >= kEventCategoryCount)
        return false;
    // emplace leaves an existing entry alone, so the first name registered for an id is kept and
    // can be quoted in the error.
    const auto inserted = m_names->byCategory[category].emplace(eventId, name);
    if (!inserted.second) {
        QV_ERROR << "Event " << eventId << " in cat " << category << " already registed as "
                 << inserted.first->second;
        return false;
    }
    return true;
}

bool EventManager::unregisterEvent(int category, int eventId)
{
    // The range test comes first and short-circuits, so the table is never indexed with a bad
    // category.
    if (category < 0 || category >= kEventCategoryCount || m_names->byCategory[category].erase(eventId) == 0) {
        QV_ERROR << "Trying to unregister unregistred event";
        return false;
    }
    return true;
}

std::string EventManager::getEventName(int category, int eventId) const
{
    if (category < 0 || category >= kEventCategoryCount)
        return std::string();
    const auto it = m_names->byCategory[category].find(eventId);
    return it == m_names->byCategory[category].end() ? std::string() : it->second;
}

// Does nothing while the step manager does not exist, so the name is missing if this is called too
// early.
void registerChangedSettingEvent()
{
    if (g_eventManager)
        g_eventManager->registerEvent(kEventCategoryCore, ECCoreCEChangedSetting, "ECCoreCEChangedSetting");
}

void unregisterChangedSettingEvent()
{
    if (g_eventManager)
        g_eventManager->unregisterEvent(kEventCategoryCore, ECCoreCEChangedSetting);
}

} // namespace core

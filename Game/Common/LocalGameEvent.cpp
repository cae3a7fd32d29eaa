/*
 * Carries a network event through the event manager's queue. The wrapper adds a reference when
 * built and gives it back when destroyed, so the caller keeps its own and must still release it.
 */
#include "Game/Common/LocalGameEvent.h"

#include "Game/Common/GameEventSupport.h"
#include "Game/Common/NetworkEvent.h"

namespace game {

LocalGameEvent::LocalGameEvent(NetworkEvent* event) : m_event(event)
{
    if (m_event)
        m_event->addRef();
}

LocalGameEvent::~LocalGameEvent()
{
    if (m_event)
        m_event->release();
}

bool queueLocalGameEvent(NetworkEvent* event)
{
    core::EventManager* events = core::g_eventManager;
    if (!event || !events)
        return false;
    return events->queueEvent(core::kEventCategoryGameLogic, new LocalGameEvent(event)) != 0;
}

bool executeLocalGameEvent(core::Event* event)
{
    // A null event, another kind of event or an empty wrapper ends in false.
    auto* local = dynamic_cast<LocalGameEvent*>(event);
    NetworkEvent* carried = local ? local->getNetworkEvent() : nullptr;
    return carried && carried->executeFrom(kServerSender);
}

} // namespace game

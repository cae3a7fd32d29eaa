#pragma once
// A game event that the server executes itself on the next update of the
// event manager: queued on the game logic's channel as event 15
// ("ECGameLogicGLGameEventLocal"), it holds a reference to the event and
// the game server executes it as sent by the server (sender 255). A queue
// cleared before delivery releases it unexecuted.

#include "Core/EventManager.h"

namespace game {

class NetworkEvent;

constexpr int kGameLogicEventGameEventLocal = 15;

class LocalGameEvent final : public core::Event {
public:
    // Takes its own reference.
    explicit LocalGameEvent(NetworkEvent* event);
    ~LocalGameEvent() override;

    int getEventId() override { return kGameLogicEventGameEventLocal; }
    NetworkEvent* getNetworkEvent() const { return m_event; }

private:
    NetworkEvent* m_event;
};

// Queues the event on the game logic's channel; false (nothing kept) when
// no event manager or no listener is there.
bool queueLocalGameEvent(NetworkEvent* event);
// What the game server does with it: the event executed with sender 255.
bool executeLocalGameEvent(core::Event* event);

} // namespace game

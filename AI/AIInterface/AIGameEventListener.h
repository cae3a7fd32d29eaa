#pragma once
// The game's one event handler for the AI. It turns the game's events into
// calls of the AI library's event courier: level loading and shutdown (core
// channel), round status, resets and team changes (game logic channel),
// players created, destroyed and spawned (game channel), and the AI
// channel's records, which the game's subsystems post for the AI alone
// (AI/Interface/AIEventRecords.h). For some it first adjusts the AI objects
// involved or the knowledge records. It keeps the game's loading flag true
// while a level loads, makes and destroys the AI players of the game's
// players, and names the AI channel's ids. Channel 2 is heard and ignored.
// The game AI manager makes and starts it with the game's interfaces and
// deletes it with them.

#include "Core/EventManager.h"

namespace ai {

class AIGameEventListener final : public core::IEventHandler {
public:
    AIGameEventListener() = default;
    // Undoes what start did.
    ~AIGameEventListener();
    AIGameEventListener(const AIGameEventListener&) = delete;
    AIGameEventListener& operator=(const AIGameEventListener&) = delete;

    // Registers on channels 2, 3, 1, 0 and 5 of the step event manager and
    // names ids 0 to 23 of channel 3. Once; later calls do nothing.
    void start();
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    bool isShuttingDown() const { return m_shuttingDown; }

    // The channels in the order they are registered.
    static constexpr int kChannels[] = {2, core::kEventCategoryAI, core::kEventCategoryGame,
                                        core::kEventCategoryGameLogic, core::kEventCategoryCore};

private:
    void handleCore(int eventId);
    // The knowledge of AI objects initialised during the level load.
    void createWaitingKnowledge();
    void handleGameLogic(int eventId, void* data);
    void handleGame(int eventId, void* data);

    bool m_shuttingDown = false;
    // The event manager registered with; null until started.
    core::EventManager* m_events = nullptr;
};

} // namespace ai

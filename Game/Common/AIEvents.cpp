/*
 * Gives game code one place to reach the AI, so callers need not test for it themselves. Posting
 * goes through the global event manager on the AI category, and lookups go through the class
 * manager by name; a missing piece yields false or null.
 */
#include "Game/Common/AIEvents.h"

#include "AI/Interface/IAIEventCourier.h"
#include "AI/Interface/IAIObject.h"
#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Common/AISystem.h"
#include "Scene/Object/IObject.h"

namespace game {

bool postAIEvent(ai::AIEventId id, void* record)
{
    if (!isAIRunning() || !core::g_eventManager)
        return false;
    core::g_eventManager->sendEvent(core::kEventCategoryAI, id, record);
    return true;
}

// Needs only the registration, so it also posts while the AI is limited or not yet initialised,
// when postAIEvent returns false.
bool postAIEventWhileRegistered(ai::AIEventId id, void* record)
{
    core::ClassManager* classes = core::g_classManager;
    if (!classes || !classes->getSimpleSingleton("AI") || !core::g_eventManager)
        return false;
    core::g_eventManager->sendEvent(core::kEventCategoryAI, id, record);
    return true;
}

ai::IAIEventCourier* runningAIEventCourier()
{
    core::ClassManager* classes = core::g_classManager;
    if (!isAIRunning() || !classes)
        return nullptr;
    return static_cast<ai::IAIEventCourier*>(classes->getSimpleSingleton("IAIEventCourier"));
}

ai::IAIObject* aiObjectOf(world::IObject* object)
{
    if (!object)
        return nullptr;
    return static_cast<ai::IAIObject*>(object->getExtension(ai::kIdAIObject, ai::kIdAIObject));
}

} // namespace game

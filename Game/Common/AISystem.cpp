/*
 * Holds the global pointers through which game code and world objects reach the AI. Registering a
 * system also installs a forwarding object as the world's view of the AI, and removing the system
 * takes that view away. The forwarder looks up the AI object and the attacher on each call, so
 * either can be set or removed later without registering again. None of the pointers is owned
 * here.
 */
#include "Game/Common/AISystem.h"

#include "AI/Interface/IAI.h"
#include "Scene/Object/WorldQueryServices.h"

namespace game {

namespace {
IAISystem* g_aiSystem = nullptr;
ai::IAI* g_aiObject = nullptr;
IAIObjectAttacher* g_attacher = nullptr;

// The AI as the world's objects reach it.
class WorldAI final : public world::IWorldAI {
public:
    ai::IAI* getAIObject() override { return game::getAIObject(); }
    bool isAIRunning() override { return game::isAIRunning(); }
    void attachAIObject(world::IObject* object, const std::string& aiTemplate) override
    {
        if (g_attacher)
            g_attacher->attachAIObject(object, aiTemplate);
    }
    core::IRefCounted* createAIWeaponInformation(const std::string& aiTemplate) override
    {
        // Without an attacher the result is null, so callers must be ready for that.
        return g_attacher ? g_attacher->createAIWeaponInformation(aiTemplate) : nullptr;
    }
    void completeAIObjectTree(world::IObject* root) override
    {
        if (g_attacher)
            g_attacher->completeAIObjectTree(root);
    }
    void onObjectMoved(world::IObject* object, void* aiExtension) override
    {
        if (g_attacher)
            g_attacher->onObjectMoved(object, aiExtension);
    }
};

WorldAI g_worldAI;
} // namespace

void setAISystem(IAISystem* system)
{
    g_aiSystem = system;
    world::setWorldAI(system ? &g_worldAI : nullptr);
}

void setAIObjectAttacher(IAIObjectAttacher* attacher)
{
    g_attacher = attacher;
}

IAIObjectAttacher* getAIObjectAttacher()
{
    return g_attacher;
}

IAISystem* getAISystem()
{
    return g_aiSystem;
}

ai::IAI* getAIObject()
{
    return g_aiObject;
}

void setAIObject(ai::IAI* object)
{
    g_aiObject = object;
}

bool isAIRunning()
{
    return g_aiObject && g_aiObject->isInitialized() && !g_aiObject->isLimited();
}

AIInitFlags aiInitFlags(const std::string& gameMode)
{
    // "sp1" gives limited false and single player true, "gpm_coop" gives false for both, and an
    // unlisted mode gives limited true and single player false.
    const bool singlePlayer = gameMode == "sp1" || gameMode == "gpm_sp";
    return {!singlePlayer && gameMode != "gpm_coop", singlePlayer};
}

} // namespace game

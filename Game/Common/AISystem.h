#pragma once
// The AI system as the game server and the game logic reach it: the AI
// library's object "AI" as last fetched (null: the level runs without bots;
// every caller tests it first), and the program's hooks that load the AI
// interface module at level load and unload the AI library at level unload.
// The application registers the hooks; without them nothing is loaded.

#include <string>

namespace ai {
class IAI;
}
namespace core {
class IRefCounted;
}
namespace world {
class IObject;
}

namespace game {

class IAISystem {
public:
    // Creates the AI interface module when there is none and initialises
    // it (which loads the AI library). False: the level runs without bots.
    virtual bool loadAIModule() = 0;
    // Unloads the AI library (the module stays).
    virtual void unloadAI() = 0;

protected:
    ~IAISystem() = default;
};

// Also registers (null: removes) the world's view of the AI
// (world::getWorldAI), which answers getAIObject and isAIRunning.
void setAISystem(IAISystem* system);
IAISystem* getAISystem();

// The AI objects of world objects, as the AI interface module serves them
// while it exists: the world's view of the AI forwards to it.
class IAIObjectAttacher {
public:
    // See world::IWorldAI::attachAIObject.
    virtual void attachAIObject(world::IObject* object, const std::string& aiTemplate) = 0;
    // The object moved; aiExtension is its extension 9990001.
    virtual void onObjectMoved(world::IObject* object, void* aiExtension) = 0;
    // See world::IWorldAI::createAIWeaponInformation.
    virtual core::IRefCounted* createAIWeaponInformation(const std::string& aiTemplate) = 0;
    // See world::IWorldAI::completeAIObjectTree.
    virtual void completeAIObjectTree(world::IObject* /*root*/) {}

protected:
    ~IAIObjectAttacher() = default;
};

// Null removes. The registrant keeps ownership.
void setAIObjectAttacher(IAIObjectAttacher* attacher);
IAIObjectAttacher* getAIObjectAttacher();

ai::IAI* getAIObject();
void setAIObject(ai::IAI* object);
// The "AI" object exists, is initialised and is not limited.
bool isAIRunning();

// The AI object's init flags for a game mode: limited (no strategic AI)
// for every mode but "sp1", "gpm_sp" and "gpm_coop"; single player for
// "sp1" and "gpm_sp".
struct AIInitFlags {
    bool limited;
    bool singlePlayer;
};
AIInitFlags aiInitFlags(const std::string& gameMode);

} // namespace game

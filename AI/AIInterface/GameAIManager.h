#pragma once
// The game AI manager: creates, prepares, resets and destroys the game's
// named interface objects of the AI (at the AI library's request, through
// the module courier), and keeps the radio message tables that bots use.
// One instance, from the first successful AI library load to the AI
// interface module's end; it survives level unloads.

#include "AI/Interface/IQVModuleCourier.h"
#include "Game/Common/AISystem.h"

#include <functional>
#include <map>
#include <string>

namespace ai {

class AITimer;
class GameEffector;
class AICommander;
class AISquad;
class AIRadioComm;
class AIGame;
class AIGameEventListener;
class AIPlayerFactory;
class AICollisionForwarder;
class AITemplateManager;
class AITemplatePlugInManager;
class WeaponTemplateManager;
class KitTemplateManager;
class AIObjectEnvironment;
class AITerrain;
class AIDebugRenderer;
class AIPhysics;
class AIGraphCreator;

class GameAIManager final : public game::IAIObjectAttacher {
public:
    // The game radio message id of a message name (-1 when it names no
    // radio message); the game logic's message manager answers it unless
    // another lookup is set.
    using RadioMessageLookup = std::function<int(const std::string& name)>;

    // Becomes the global instance when there is none.
    GameAIManager();
    // Clears the global instance when it is this one; destroys what it
    // still owns.
    ~GameAIManager();
    GameAIManager(const GameAIManager&) = delete;
    GameAIManager& operator=(const GameAIManager&) = delete;

    static GameAIManager* get();

    // The game's interfaces, once until they are destroyed without the keep
    // flag; then the caches of both sides are refreshed.
    void createGameInterfaces();
    // With the keep flag set: only the per-level objects go, and the flag
    // clears. Otherwise every game interface goes.
    void destroyGameInterfaces();
    // The per-level objects (collision handler) unless cached; then every
    // AI template marked as having a wreck gets its wreck template.
    void prepareLevel();
    // Takes every AI object from its world object (one log line with their
    // number), then replaces the AI template, plug-in, weapon template and
    // kit template managers by empty ones.
    void resetTemplates();

    // While the AI library's "AI" object is initialised: the world object's
    // AI object from the AI template of the name, kept as its extension
    // 9990001 and initialised.
    void attachAIObject(world::IObject* object, const std::string& aiTemplate) override;
    // A bundle starts its AI counterpart before it makes its parts, so the
    // counterpart's scan for children finds none; once the tree is
    // complete, a primary counterpart without children whose tree holds
    // counterparts of parts (not primary) is initialised again and takes
    // them as its children.
    void completeAIObjectTree(world::IObject* root) override;
    // The AI object follows its world object's move.
    void onObjectMoved(world::IObject* object, void* aiExtension) override;
    core::IRefCounted* createAIWeaponInformation(const std::string& aiTemplate) override;

    void setKeepInterfaces(bool keep) { m_keepInterfaces = keep; }
    bool getKeepInterfaces() const { return m_keepInterfaces; }
    bool areInterfacesCreated() const { return m_interfacesCreated; }

    // Binds a game radio message to its AI radio code; an existing binding
    // of the same game id or code stays. A name of no AI radio code is
    // ignored.
    void addAIRadioMessage(const std::string& name, float first, float second, float third);
    bool getRadioMessageInfo(unsigned char gameMessageId, RadioMessageInfo& out) const;
    bool getGameRadioMessageId(int aiRadioCode, int& out) const;
    void setRadioMessageLookup(RadioMessageLookup lookup) { m_radioLookup = std::move(lookup); }
    // The AI radio code of a message name, -1 for none.
    int getRadioCode(const std::string& name) const;

    AITimer* getTimer() const { return m_timer; }
    GameEffector* getEffector() const { return m_effector; }
    AIPlayerFactory* getPlayerFactory() const { return m_playerFactory; }
    AICollisionForwarder* getCollisionForwarder() const { return m_collision; }
    AIObjectEnvironment* getObjectEnvironment() const { return m_objectEnvironment; }
    AITerrain* getTerrain() const { return m_terrain; }
    AIGame* getGame() const { return m_game; }
    AIGameEventListener* getEventListener() const { return m_listener; }

private:
    bool m_keepInterfaces = false;
    bool m_interfacesCreated = false;
    // The four template managers, destroyed and made in this order.
    void destroyTemplateManagers();
    void createTemplateManagers();

    AITimer* m_timer = nullptr;
    GameEffector* m_effector = nullptr;
    AICommander* m_commander = nullptr;
    AISquad* m_squad = nullptr;
    AIRadioComm* m_radio = nullptr;
    AIPlayerFactory* m_playerFactory = nullptr;
    AITemplateManager* m_aiTemplates = nullptr;
    AITemplatePlugInManager* m_plugIns = nullptr;
    WeaponTemplateManager* m_weaponTemplates = nullptr;
    KitTemplateManager* m_kitTemplates = nullptr;
    AICollisionForwarder* m_collision = nullptr;
    // The world, debug drawing and physics interfaces; the terrain is made
    // per level.
    void destroyWorldInterfaces();
    AIObjectEnvironment* m_objectEnvironment = nullptr;
    AIDebugRenderer* m_debugRenderer = nullptr;
    AIPhysics* m_physics = nullptr;
    AIGraphCreator* m_graphCreator = nullptr;
    AITerrain* m_terrain = nullptr;
    AIGame* m_game = nullptr;
    // Per level: made with the interfaces, gone at each destroy.
    AIGameEventListener* m_listener = nullptr;
    std::map<std::string, int> m_radioCodes;
    std::map<unsigned char, RadioMessageInfo> m_radioSettings;
    std::map<int, unsigned char> m_gameIdByCode;
    RadioMessageLookup m_radioLookup;
};

} // namespace ai

/*
 * Owns the game-side objects the AI works through and decides when they are made and destroyed.
 * createGameInterfaces builds the lasting set and the event listener, prepareLevel adds the
 * collision handler and the terrain, and destroyGameInterfaces removes the per-level objects, plus
 * the lasting set unless the keep flag is set. The template managers outlive that cycle and go
 * only in resetTemplates or the destructor, after the AI objects made from them are detached.
 * Separate tables link radio message names, AI radio codes and game message ids.
 */
#include "AI/AIInterface/GameAIManager.h"

#include "AI/AIInterface/AICollisionForwarder.h"
#include "AI/AIInterface/AICommander.h"
#include "AI/AIInterface/AIRadioComm.h"
#include "AI/AIInterface/AISquad.h"
#include "AI/AIInterface/GameEffector.h"
#include "AI/AIInterface/AIDebugRenderer.h"
#include "AI/AIInterface/AIGraphCreator.h"
#include "AI/AIInterface/AIObjectEnvironment.h"
#include "AI/AIInterface/AIPhysics.h"
#include "AI/AIInterface/AITerrain.h"
#include "AI/AIInterface/DebugDrawers.h"
#include "AI/AIInterface/AIGame.h"
#include "AI/AIInterface/AIGameEventListener.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/AITemplatePlugInManager.h"
#include "AI/AIInterface/AITimer.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "AI/AIInterface/QVKnowledge/AIPlayerFactory.h"
#include "AI/AIInterface/QVKnowledge/AIWeaponInformation.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "AI/Interface/IAI.h"
#include "Core/DebugMessage.h"
#include "Game/GameLogic/IMessageManager.h"
#include "AI/AIInterface/KitTemplate.h"
#include "AI/AIInterface/WeaponTemplate.h"

namespace ai {

namespace {

GameAIManager* g_gameAIManager = nullptr;

// The loading flag as the templates read it: the game interface's.
bool gameLoadingFlag()
{
    // Looked up at each call instead of being stored, because the game interface can be deleted
    // and made anew; while there is none the flag reads false.
    auto* game = AIInterfaceCache::get<IAIGame>(AIInterfaceCache::IAIGame);
    return game && game->getFlag();
}

// A row of the table that the constructor copies into m_radioCodes, where getRadioCode finds it by
// name.
struct RadioName {
    const char* name;
    int code;
};

// In insertion order. Code 5 has no name.
const RadioName kRadioNames[] = {
    {"req_new_order", 14},
    {"defend", 15},
    {"attack_position", 16},
    {"move", 17},
    {"bail_out", 0},
    {"get_in", 1},
    {"req_pickup", 2},
    {"medic", 3},
    {"need_repair", 4},
    {"roger_that", 6},
    {"negative", 7},
    {"PLAYER_CONFIRM_thankyou", 8},
    {"PLAYER_CONFIRM_sorry", 9},
    {"need_ammo", 10},
    {"PLAYER_TACTICS_gogogo", 11},
    {"PLAYER_TACTICS_followme", 12},
    {"laserpaint", 13},
    {"COMMSL_COMRADIO_commend", 18},
    {"COMMSL_COMRADIO_rebuke", 19},
    {"COMMSL_COMRADIO_followorders", 20},
    {"COMMSL_COMRADIO_divide", 21},
};

// The id of a message in the game logic's message tables; -1 while there
// are none or they hold no message of the name.
int gameRadioMessageId(const std::string& name)
{
    game::IMessageManager* messages = game::getMessageManager();
    // The lookup fills three results, of which only the message id is used.
    int message = -1, voice = -1, filter = -1;
    if (!messages || !messages->lookup(name, "", "", message, voice, filter))
        return -1;
    return message;
}

} // namespace

GameAIManager::GameAIManager() : m_radioLookup(gameRadioMessageId)
{
    for (const RadioName& row : kRadioNames)
        m_radioCodes.emplace(row.name, row.code);
    if (!g_gameAIManager) {
        g_gameAIManager = this;
        game::setAIObjectAttacher(this);
    }
}

GameAIManager::~GameAIManager()
{
    // Only the registered manager undoes the registration, and it clears the attacher only while
    // that is still itself, so an attacher set by someone else in the meantime stays.
    if (g_gameAIManager == this) {
        g_gameAIManager = nullptr;
        if (game::getAIObjectAttacher() == this)
            game::setAIObjectAttacher(nullptr);
    }
    // No AI object outlives its template.
    AIObject::detachAll();
    delete m_listener;
    m_listener = nullptr;
    delete m_collision;
    m_collision = nullptr;
    delete m_terrain;
    m_terrain = nullptr;
    destroyWorldInterfaces();
    delete m_game;
    m_game = nullptr;
    delete m_effector;
    m_effector = nullptr;
    delete m_timer;
    m_timer = nullptr;
    delete m_playerFactory;
    m_playerFactory = nullptr;
    delete m_commander;
    m_commander = nullptr;
    delete m_squad;
    m_squad = nullptr;
    delete m_radio;
    m_radio = nullptr;
    destroyTemplateManagers();
}

GameAIManager* GameAIManager::get()
{
    return g_gameAIManager;
}

void GameAIManager::createGameInterfaces()
{
    // 1. The services of the game whose owners are part of the program; the
    // others are found by name once they are.
    if (!m_interfacesCreated) {
        m_timer = new AITimer();
        m_effector = new GameEffector();
        m_playerFactory = new AIPlayerFactory();
        m_objectEnvironment = new AIObjectEnvironment();
        m_debugRenderer = new AIDebugRenderer();
        m_physics = new AIPhysics();
        m_commander = new AICommander();
        m_squad = new AISquad();
        m_radio = new AIRadioComm();
        m_graphCreator = new AIGraphCreator();
        m_game = new AIGame();
        setAIGameFlagSource(&gameLoadingFlag);
        // The template managers of an earlier run stay (only a template
        // reset replaces them).
        if (!m_aiTemplates)
            createTemplateManagers();
        m_interfacesCreated = true;
    }
    // AI players kept over a level unload drop the players who left and
    // every player gets one; the new level's aircraft are counted afresh.
    if (m_playerFactory)
        m_playerFactory->followPlayerManager();
    AIPlayer::forgetLevel();
    // Tested apart from m_interfacesCreated because destroyGameInterfaces deletes the listener
    // even when the other interfaces are kept.
    if (!m_listener) {
        m_listener = new AIGameEventListener();
        m_listener->start();
    }
    // 3.
    fetchAIObject();
    AIInterfaceCache::refreshBothSides();
    fetchDebugDrawers();
}

void GameAIManager::destroyGameInterfaces()
{
    // The keep flag covers a single call: a second destroy without setting it again removes the
    // whole set.
    if (m_keepInterfaces) {
        m_keepInterfaces = false;
    } else {
        delete m_game;
        m_game = nullptr;
        delete m_effector;
        m_effector = nullptr;
        delete m_timer;
        m_timer = nullptr;
        delete m_playerFactory;
        m_playerFactory = nullptr;
        destroyWorldInterfaces();
        delete m_commander;
        m_commander = nullptr;
        delete m_squad;
        m_squad = nullptr;
        delete m_radio;
        m_radio = nullptr;
        // Lets the next createGameInterfaces build a new set. The template managers are left alone
        // here, which is why that method tests m_aiTemplates before making them.
        m_interfacesCreated = false;
    }
    // The per-level objects go at every call.
    delete m_listener;
    m_listener = nullptr;
    delete m_collision;
    m_collision = nullptr;
    delete m_terrain;
    m_terrain = nullptr;
    // Done after the last delete, so that the caches are filled from what is left.
    AIInterfaceCache::refreshBothSides();
    fetchAIObject();
    fetchDebugDrawers();
}

// Shared by destroyGameInterfaces and the destructor. Each pointer is set to null after its
// delete, so running both in turn is harmless: deleting null does nothing.
void GameAIManager::destroyWorldInterfaces()
{
    delete m_objectEnvironment;
    m_objectEnvironment = nullptr;
    delete m_debugRenderer;
    m_debugRenderer = nullptr;
    delete m_physics;
    m_physics = nullptr;
    delete m_graphCreator;
    m_graphCreator = nullptr;
}

void GameAIManager::prepareLevel()
{
    AIPlayer::forgetLevel();
    if (!m_collision && !AIInterfaceCache::get(AIInterfaceCache::IQVCollisionHandler))
        m_collision = new AICollisionForwarder();
    // A terrain interface already in the cache, whoever owns it, stops a second one from being
    // made; m_terrain then stays null and getTerrain returns null.
    if (!m_terrain && !AIInterfaceCache::get(AIInterfaceCache::IAITerrain))
        m_terrain = new AITerrain();
    fetchAIObject();
    if (m_aiTemplates)
        m_aiTemplates->createWreckTemplates();
}

void GameAIManager::resetTemplates()
{
    // No AI object outlives its template.
    const int taken = AIObject::detachAll();
    if (taken > 0)
        QV_LOG << "AI template reset: took the AI objects of " << taken << " world objects";
    if (m_collision)
        m_collision->resetTrackers();
    destroyTemplateManagers();
    createTemplateManagers();
    // This is the flag that gameLoadingFlag reports to the templates, raised once the new, empty
    // managers are in place.
    if (m_game)
        m_game->setFlag(true);
}

// The AI objects must be detached before this runs; resetTemplates and the destructor both call
// AIObject::detachAll first.
void GameAIManager::destroyTemplateManagers()
{
    delete m_aiTemplates;
    m_aiTemplates = nullptr;
    delete m_plugIns;
    m_plugIns = nullptr;
    delete m_weaponTemplates;
    m_weaponTemplates = nullptr;
    delete m_kitTemplates;
    m_kitTemplates = nullptr;
}

void GameAIManager::createTemplateManagers()
{
    m_aiTemplates = new AITemplateManager();
    m_plugIns = new AITemplatePlugInManager();
    m_weaponTemplates = new WeaponTemplateManager(CSTNumberOfTypes);
    AIWeaponInformation::registerStrengthLookup();
    m_kitTemplates = new KitTemplateManager();
}

void GameAIManager::attachAIObject(world::IObject* object, const std::string& aiTemplate)
{
    ai::IAI* library = game::getAIObject();
    // Without a world object, an initialised library or the template manager the object simply
    // gets no AI counterpart, and no message is logged; an unknown template name below ends the
    // same way.
    if (!object || !library || !library->isInitialized() || !m_aiTemplates)
        return;
    AITemplate* found = m_aiTemplates->findTemplate(aiTemplate);
    if (!found)
        return;
    IAIObject* created = found->createAIObject(0, object);
    // The world object keeps the one reference.
    object->setExtension(kIdAIObject, created);
    // This must come after setExtension: until the world object holds its reference, the one from
    // creation is what keeps the AI object alive. The initialize call that follows relies on the
    // world object's reference.
    created->release();
    created->initialize();
}

namespace {

IAIObject* aiCounterpartOf(world::IObject* object)
{
    return object ? static_cast<IAIObject*>(object->getExtension(kIdAIObject, kIdAIObject)) : nullptr;
}

// Whether the child scan of a primary would take an object of the list
// (and of the lists below it): one with a counterpart that is no primary,
// met before a primary one ends the list.
bool holdsPartCounterparts(world::IObject* first)
{
    // Walks the siblings in order and looks below those without a counterpart. For siblings A (no
    // counterpart, no children), B (primary) and C (a part), A is passed over, B ends the scan
    // with false and C is never reached. A primary met in a nested list ends only that list, and
    // the scan goes on with the next sibling here.
    for (world::IObject* o = first; o; o = o->getNextSibling()) {
        IAIObject* found = aiCounterpartOf(o);
        if (found && found->isPrimary())
            return false;
        if (found || holdsPartCounterparts(o->getFirstChild()))
            return true;
    }
    return false;
}

} // namespace

void GameAIManager::completeAIObjectTree(world::IObject* root)
{
    // A null root gives a null counterpart, so the test below returns before root is used.
    IAIObject* counterpart = aiCounterpartOf(root);
    // Checking for existing children keeps a repeated call from initialising a counterpart that
    // already has its parts. The tree scan stands last because it is the costly test.
    if (!counterpart || !counterpart->isPrimary() || counterpart->hasChildren() ||
        !holdsPartCounterparts(root->getFirstChild()))
        return;
    counterpart->initialize();
}

core::IRefCounted* GameAIManager::createAIWeaponInformation(const std::string& aiTemplate)
{
    ai::IAI* library = game::getAIObject();
    if (!library || !library->isInitialized() || !m_weaponTemplates)
        return nullptr;
    return AIWeaponInformation::create(m_weaponTemplates->findTemplate(aiTemplate));
}

void GameAIManager::onObjectMoved(world::IObject*, void* aiExtension)
{
    // Objects without an AI counterpart are ignored. The cast from void is unchecked, so the
    // pointer must be the IAIObject that attachAIObject stored as the extension.
    if (aiExtension)
        static_cast<IAIObject*>(aiExtension)->updatePosition(0.0f);
}

int GameAIManager::getRadioCode(const std::string& name) const
{
    auto it = m_radioCodes.find(name);
    // The codes in the table start at 0, so -1 is free to mean an unknown name; addAIRadioMessage
    // relies on that when it tests for a negative code.
    return it == m_radioCodes.end() ? -1 : it->second;
}

void GameAIManager::addAIRadioMessage(const std::string& name, float first, float second, float third)
{
    const int code = getRadioCode(name);
    if (code < 0)
        return;
    // The low eight bits of the game's id; a name that is no radio message
    // of the game gives -1, that is 255.
    const int lookedUp = m_radioLookup ? m_radioLookup(name) : -1;
    const auto gameId = static_cast<unsigned char>(lookedUp & 0xff);
    // emplace keeps the first entry of a key, and the two tables decide separately. If two names
    // with different codes both end up as id 255, m_radioSettings holds only the first one's
    // settings, while m_gameIdByCode gets an entry for each code, both giving 255.
    m_radioSettings.emplace(gameId, RadioMessageInfo{code, first, second, third});
    m_gameIdByCode.emplace(code, gameId);
}

bool GameAIManager::getRadioMessageInfo(unsigned char gameMessageId, RadioMessageInfo& out) const
{
    auto it = m_radioSettings.find(gameMessageId);
    if (it == m_radioSettings.end())
        return false;
    // The result is written only when the id is known; on false the caller's value is unchanged.
    out = it->second;
    return true;
}

bool GameAIManager::getGameRadioMessageId(int aiRadioCode, int& out) const
{
    auto it = m_gameIdByCode.find(aiRadioCode);
    if (it == m_gameIdByCode.end())
        return false;
    // Widened from an unsigned char, so the id handed out lies between 0 and 255 and is never
    // negative, even for a name whose lookup gave -1.
    out = it->second;
    return true;
}

} // namespace ai

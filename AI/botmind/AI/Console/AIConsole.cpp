/*
 * Carries out the console operations that need more than one AI object: starting AIMain, adding
 * and ordering bots, keeping named sets of behaviour weights and configuring vehicle types. Most
 * operations first resolve names and indices to objects, return quietly if one is missing, and
 * change something only after that. Modifier sets live in a map of shared vectors, with an
 * iterator marking the active set that the modifier getters and setters work on. A script
 * therefore creates or activates a set, fills it, and then names it when adding bots or
 * configuring vehicles.
 */
#include "AI/Console/AIConsole.h"

#include "AI/Main/LibrarySquadWorld.h"

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIBotBehaviourPattern/PatrolOrder.h"
#include "AI/AIBotBehaviourPattern/RouteOrder.h"
#include "AI/AIBotActionPlan/LookMode.h"
#include "AI/AIBotActionPlan/StatementInterpreter.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/SensingAgent.h"
#include "Core/DebugMessage.h"

#include <algorithm>
#include <cstdio>

namespace ai {

// Set by the first constructor to run and reset by the destructor of that same object.
AIConsole* AIConsole::s_instance = nullptr;

namespace {

// A set's value at a behaviour index; 0.0 beyond the set's length.
float valueAt(const std::vector<float>& set, int index)
{
    // The lower bound matters as much as the upper one: an unknown behaviour name arrives here as
    // a negative index.
    return index >= 0 && index < static_cast<int>(set.size()) ? set[index] : 0.0f;
}

bool checkSetName(const std::string& name)
{
    // The length is counted in bytes, not characters: 63 bytes pass, 64 are refused and logged.
    if (!name.empty() && name.size() <= static_cast<std::size_t>(AIConsole::kMaxNameLength))
        return true;
    QV_LOG << "Error: aiSettings: modifier set name must be 1 to " << AIConsole::kMaxNameLength << " bytes long";
    return false;
}

} // namespace

// Takes end() from m_modifierSets, which works because the map is declared before m_activeSet and
// so is constructed first. Swapping the two members in the class would read a map that does not
// exist yet.
AIConsole::AIConsole() : m_activeSet(m_modifierSets.end())
{
    // A second console made while one is published does not replace it.
    if (!s_instance)
        s_instance = this;
    fillRegistry();
}

AIConsole::~AIConsole()
{
    // The call is virtual, but inside a destructor it runs this class's version, not an override
    // from a derived class.
    clear();
    // A console that was never published must not withdraw the one that is.
    if (s_instance == this)
        s_instance = nullptr;
    m_interpreters.clear();
    m_patterns.clear();
}

AIMain* AIConsole::getAIMain()
{
    return AIMain::instance();
}

bool AIConsole::clear()
{
    // The iterator is moved to end() because clearing the map invalidates iterators to its
    // elements, while end() stays valid. Left as it was, it would dangle and the next modifier
    // call would follow it.
    m_activeSet = m_modifierSets.end();
    m_modifierSets.clear();
    return true;
}

Bot* AIConsole::findBot(int botIndex)
{
    BotManager* manager = BotManager::instance();
    return manager ? manager->getBotChecked(botIndex) : nullptr;
}

// Gives -1 when there are no settings as well, so callers need to test only for that value. Any
// other answer implies that AISettings exists.
int AIConsole::vehicleId(const std::string& vehicleType)
{
    AISettings* settings = AISettings::instance();
    return settings ? settings->getVehicleTypeIndex(vehicleType) : -1;
}

// --- central AI object and bots ---------------------------------------------

void AIConsole::init(int)
{
    // A repeated AI.init does nothing, and the number given to the command is not used.
    if (AIMain::instance())
        return;
    m_aiMain = new AIMain();
    m_aiMain->init();
    // Bots play in squads; a game without bots needs none.
    AISettings* settings = AISettings::instance();
    // Only a maximum of exactly 0 skips the squads; -1 counts as non-zero and still creates them.
    // This comes after AIMain's own initialisation.
    if (settings && settings->getMaxNBots() != 0)
        createLibrarySquads();
}

void AIConsole::updateBot(int botIndex)
{
    if (!AIMain::instance())
        return;
    if (Bot* bot = findBot(botIndex))
        bot->bindBehavioursForVehicle();
}

// Works in two stages: first everything the script named is checked, then the game makes a player
// and the bot is registered for it, either waiting to spawn or with its kit.
int AIConsole::addBot(const std::string& name, int team, const std::string& modifierSet, const std::string& equipment)
{
    AIMain* main = AIMain::instance();
    if (!main)
        return -1;
    // Accepts sides 0, 1 and 2.
    if (team < 0 || team > 2)
        return -1;
    IAIObject* kit = nullptr;
    // This exact word leaves kit null on purpose. Any other name must resolve to an object, so a
    // misspelt kit is refused instead of being taken for no kit.
    if (equipment != "NoEquipment") {
        auto* environment = AIInterfaceTable::get<IAIObjectEnvironment>(AIInterfaceTable::IAIObjectEnvironment);
        kit = environment ? environment->getAIObjectByName(equipment) : nullptr;
        if (!kit)
            return -1;
    }
    // The set is looked up before the game makes a player, so a refusal
    // leaves no player behind.
    const ModifierSet set = findModifierSet(modifierSet);
    if (!set)
        return -1;
    auto* game = AIInterfaceTable::get<IAIGameEffector>(AIInterfaceTable::IAIGameEffector);
    // createPlayer reports the new id through this reference. The starting -1 means that a missing
    // game interface and a player that was not made end in the same refusal below.
    int playerId = -1;
    if (game)
        game->createPlayer(playerId, name);
    if (playerId == -1)
        return -1;
    // A bot made by a script line without a kit has no soldier yet: the
    // game spawns a player only after it was made. It joins as a bot
    // waiting to spawn, on its side, and its side's strategic AI chooses
    // where it spawns, as for the bots the game fills up itself.
    auto* players = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    IAIPlayer* player = players ? players->getAIPlayer(playerId) : nullptr;
    // All three conditions are needed for the waiting path. A bot with a kit, or a player who
    // already has an object in the world, is added as a regular bot.
    if (!kit && player && !player->getVehicleAIObject()) {
        if (!main->addUnspawnedBot(playerId, team, set)) {
            // The game has already made the player at this point, so it is removed again when the
            // bot is refused.
            if (game)
                game->removePlayerByIndex(playerId);
            return -1;
        }
        // The bot is looked up by player id because its index is not known here.
        if (Bot* bot = main->getBotManager().getBotByPlayerId(playerId))
            bot->setTeam(team);
    } else if (!main->addBot(playerId, team, set, kit)) {
        return -1;
    }
    // Relies on a new bot being placed last: if there were 5 bots before, the count is now 6 and
    // the answer is 5.
    return main->getBotManager().getBotCount() - 1;
}

// Picks the order type by what the bot is in: aircraft get a direct move order, everything else a
// route with a single waypoint.
void AIConsole::botMoveTo(float radius, const math::Vec3& position, int botIndex)
{
    Bot* bot = findBot(botIndex);
    if (!bot)
        return;
    BotWorld& world = botWorld();
    const int handle = bot->getVehicleHandle();
    // hasRecord() is tested first, so getTypes() is asked only about a handle the world knows. A
    // bot without a record falls through to the route order.
    if (world.hasRecord(handle) && (world.getTypes(handle) & informationTypeBit(ITAir)))
        bot->setWaypointOrder(new MoveToOrder(radius, radius, radius, 1, {position}));
    else
        bot->setWaypointOrder(new RouteOrder(radius, 60.0f, 1, {RouteWaypoint{position, -1}}, -1));
}

void AIConsole::botGiveOrder(int botIndex, const std::string& behaviour, const std::string& setName)
{
    Bot* bot = findBot(botIndex);
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    AISettings* settings = AISettings::instance();
    if (!bot || !registry || !settings)
        return;
    // Both names are resolved before the order is allocated, so an unknown behaviour or set leaves
    // the bot's current order as it is.
    const int index = registry->getBehaviourIndex(behaviour);
    const ModifierSet set = findModifierSet(setName);
    if (index < 0 || !set)
        return;
    // The order holds its own copy of the weights, unlike the receivers that share a set. Later
    // setBehaviourModifier calls therefore do not alter an order already given.
    auto order = std::make_unique<BehaviourOrder>();
    // The copy has one weight a behaviour; a set shorter than that reads 0
    // beyond its end.
    order->weights.assign(static_cast<std::size_t>(std::max(0, settings->getMaxNumberOfBehaviours())), 0.0f);
    // Copies the shorter of the two lengths. With 5 behaviours, a set of 3 fills the first three
    // weights and leaves two at 0; a set of 8 gives only its first five.
    std::copy_n(set->begin(), std::min(set->size(), order->weights.size()), order->weights.begin());
    order->behaviour = static_cast<std::uint8_t>(index);
    bot->giveOrder(std::move(order));
}

void AIConsole::botFlyTo(int botIndex, float a, float b, float c, const math::Vec3& position)
{
    Bot* bot = findBot(botIndex);
    if (!bot)
        return;
    BotWorld& world = botWorld();
    const int handle = bot->getVehicleHandle();
    // Bots that are not in aircraft get no order at all here, whereas botMoveTo falls back to a
    // route.
    if (world.hasRecord(handle) && (world.getTypes(handle) & informationTypeBit(ITAir)))
        bot->setWaypointOrder(new MoveToOrder(a, b, c, 1, {position}));
}

namespace {

// Returns at most three points whatever the count: 2 gives p1 and p2, 5 gives p1, p2 and p3, and 0
// or less gives an empty list. Callers rule out the empty case with patrolCountAccepted().
std::vector<math::Vec3> patrolPoints(int count, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3)
{
    std::vector<math::Vec3> points;
    if (count >= 1)
        points.push_back(p1);
    if (count >= 2)
        points.push_back(p2);
    if (count >= 3)
        points.push_back(p3);
    return points;
}

bool patrolCountAccepted(int count)
{
    if (count > 0)
        return true;
    QV_LOG << "Error: AI: a patrol needs at least one point (count " << count << ")";
    return false;
}

} // namespace

void AIConsole::botSetWaypointsPatrol(int botIndex, float radius, int count, const math::Vec3& p1,
                                      const math::Vec3& p2, const math::Vec3& p3)
{
    Bot* bot = findBot(botIndex);
    // The bot is tested first, so a line naming an unknown bot stays silent even if its count is
    // bad too.
    if (!bot || !patrolCountAccepted(count))
        return;
    const std::vector<math::Vec3> points = patrolPoints(count, p1, p2, p3);
    // The number passed is derived from the points collected, not from count: a count of 2 passes
    // 3, and a count of 5 passes 4 because only three points exist.
    bot->setWaypointOrder(new PatrolOrder(radius, static_cast<int>(points.size()) + 1, points));
}

void AIConsole::botSetWaypointsPatrol3d(int botIndex, float radius, int count, const math::Vec3& p1,
                                        const math::Vec3& p2, const math::Vec3& p3)
{
    Bot* bot = findBot(botIndex);
    if (!bot || !patrolCountAccepted(count))
        return;
    const std::vector<math::Vec3> points = patrolPoints(count, p1, p2, p3);
    // The 10.0 and 100.0 are fixed here; the script can set only the radius and the points.
    bot->setWaypointOrder(new PatrolOrder3d(radius, 10.0f, 100.0f, static_cast<int>(points.size()) + 1, points));
}

// --- behaviours and modifier sets --------------------------------------------

void AIConsole::setBehaviour(int index, const std::string& name)
{
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    // Requires the settings to exist although they are not used in the call; getBehaviour applies
    // the same condition.
    if (AISettings::instance() && registry)
        registry->setBehaviour(index, name);
}

std::string AIConsole::getBehaviour(int index) const
{
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    if (!AISettings::instance() || !registry)
        return std::string();
    return registry->getBehaviourName(index);
}

void AIConsole::createBehaviourModifiers(const std::string& setName)
{
    // Creating a set that already exists keeps its values and does not make it active. This test
    // comes first, so such a repeat is not logged either.
    if (m_modifierSets.count(setName) || !checkSetName(setName))
        return;
    // The set that would be number 1025 is refused, and the active set stays the previous one.
    if (static_cast<int>(m_modifierSets.size()) >= kMaxModifierSets) {
        QV_LOG << "Error: aiSettings: the behaviour modifier sets are full (" << kMaxModifierSets << ")";
        return;
    }
    AISettings* settings = AISettings::instance();
    // The length is fixed at creation and does not follow later changes of the setting. A set made
    // without settings has length 0, so it reads 0.0 everywhere and ignores writes.
    const int count = settings ? settings->getMaxNumberOfBehaviours() : 0;
    // The new set becomes active at once, so the modifier lines that follow in a script fill it.
    // The stored iterator remains valid when more sets are added, because inserting into a
    // std::map does not invalidate iterators.
    m_activeSet =
        m_modifierSets.emplace(setName, std::make_shared<std::vector<float>>(static_cast<std::size_t>(count), 0.0f))
            .first;
}

std::string AIConsole::getActiveBehaviourModifiers() const
{
    return m_activeSet != m_modifierSets.end() ? m_activeSet->first : std::string();
}

void AIConsole::setActiveBehaviourModifiers(const std::string& setName)
{
    const auto found = m_modifierSets.find(setName);
    // An unknown name leaves the previous set active, so later modifier writes go to that one.
    if (found != m_modifierSets.end())
        m_activeSet = found;
}

float AIConsole::getBehaviourModifier(const std::string& behaviourName) const
{
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    if (m_activeSet == m_modifierSets.end() || !registry)
        return 0.0f;
    // The 0.0 for an unknown behaviour cannot be told apart from a stored weight of 0.0.
    return valueAt(*m_activeSet->second, registry->getBehaviourIndex(behaviourName));
}

void AIConsole::setBehaviourModifier(const std::string& behaviourName, float value)
{
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    if (m_activeSet == m_modifierSets.end() || !registry)
        return;
    // Writes into the shared vector itself, so whoever holds this set sees the new value without
    // being told.
    std::vector<float>& set = *m_activeSet->second;
    const int index = registry->getBehaviourIndex(behaviourName);
    if (index >= 0 && index < static_cast<int>(set.size()))
        set[index] = value;
}

std::string AIConsole::listBehaviourModifiers() const
{
    AISettings* settings = AISettings::instance();
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    if (m_activeSet == m_modifierSets.end() || !settings || !registry)
        return std::string();
    std::string text;
    const int count = settings->getMaxNumberOfBehaviours();
    // Runs over the configured number of behaviours, not the set's length; a shorter set lists
    // 0.000000 for the rest.
    for (int i = 0; i < count; ++i) {
        const std::string name = registry->getBehaviourName(i);
        // Large enough for the longest float: 39 digits before the point, the point, 6 decimals, a
        // sign, the newline and the terminator come to 49 bytes.
        char value[64];
        // "%f" does not depend on the locale's decimal point here: the
        // server runs in the "C" locale.
        std::snprintf(value, sizeof(value), "%f\n", static_cast<double>(getBehaviourModifier(name)));
        // The line break is already part of value. A weight of 0.5 gives the behaviour's name
        // followed by " = 0.500000".
        text += name + " = " + value;
    }
    return text;
}

// The caller receives a share of the set, so the vector stays alive even if clear() drops the map
// entry meanwhile.
AIConsole::ModifierSet AIConsole::findModifierSet(const std::string& setName) const
{
    const auto found = m_modifierSets.find(setName);
    return found != m_modifierSets.end() ? found->second : nullptr;
}

// --- vehicle configuration ----------------------------------------------------

void AIConsole::setBasicBotWeights(const std::string& setName)
{
    AISettings* settings = AISettings::instance();
    if (ModifierSet set = findModifierSet(setName); set && settings)
        settings->setSharedFloatTable(set);
}

// The answer is false for an unknown set or missing settings, and otherwise whatever the settings
// report.
bool AIConsole::setStandardPersonality(const std::string& setName, int index)
{
    AISettings* settings = AISettings::instance();
    const ModifierSet set = findModifierSet(setName);
    if (!set || !settings)
        return false;
    return settings->setStandardPersonality(set, index);
}

void AIConsole::setVehicleMods(const std::string& vehicleType, const std::string& setName)
{
    AISettings* settings = AISettings::instance();
    const int vehicle = vehicleId(vehicleType);
    const ModifierSet set = findModifierSet(setName);
    if (settings && vehicle != -1 && set)
        settings->setVehicleMods(vehicle, set);
}

void AIConsole::setVehicleBehaviour(const std::string& vehicleType, const std::string& behaviour,
                                    const std::string& builder, const std::string& patternType,
                                    int evaluationLevel, const std::string& curve, const std::string& setName)
{
    AISettings* settings = AISettings::instance();
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    // Only -1 blocks the configuration; a maximum of 0 bots lets it through.
    if (!settings || !registry || settings->getMaxNBots() == -1)
        return;
    const int vehicle = vehicleId(vehicleType);
    const ModifierSet set = findModifierSet(setName);
    if (vehicle == -1 || !set)
        return;
    const int index = registry->getBehaviourIndex(behaviour);
    if (index == -1)
        return;
    std::unique_ptr<Behaviour> generator;
    // The behaviour "NULL" stores an empty entry for the vehicle, which showAISettings then
    // reports as HasGenerator=FALSE. The name must still be known to the registry, as the index
    // test above applies to it too.
    if (behaviour != "NULL") {
        std::string error;
        generator.reset(registry->constructBehaviour(behaviour, builder, patternType, evaluationLevel, curve, set,
                                                     error));
        // The registry has said what was wrong in the log.
        if (!generator)
            return;
    }
    // Ownership of the generator passes to the settings.
    settings->setVehicleBehaviour(vehicle, index, std::move(generator));
}

void AIConsole::setVehicleDefaultBehaviour(const std::string& vehicleType, const std::string& behaviour)
{
    AISettings* settings = AISettings::instance();
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    if (!settings || !registry || settings->getMaxNBots() == -1)
        return;
    const int vehicle = vehicleId(vehicleType);
    const int index = registry->getBehaviourIndex(behaviour);
    if (vehicle != -1 && index != -1)
        settings->setDefaultBehaviour(vehicle, index);
}

void AIConsole::setSensingAgentPatternName(const std::string& name)
{
    if (AISettings* settings = AISettings::instance())
        settings->setSensingAgentPatternName(name);
}

// Switches on debugging for the sensing agents of the bots present, then for the settings, and
// finally has AIMain show everything.
void AIConsole::sensingAgentDebug()
{
    AIMain* main = AIMain::instance();
    BotManager* manager = BotManager::instance();
    if (!main || !manager)
        return;
    int found = 0;
    // found is both the index being asked for and the number of bots seen. The loop ends at the
    // first index without a bot, so it relies on the indices having no gaps.
    for (Bot* bot; (bot = manager->getBotChecked(found)) != nullptr; ++found) {
        if (SensingAgent* agent = bot->getSensingAgent())
            agent->setDebug(true);
    }
    // Without bots the settings' debug switch is left as it was.
    if (found == 0)
        return;
    if (AISettings* settings = AISettings::instance())
        settings->setDebugSwitch(true);
    main->showAll();
}

std::string AIConsole::showAISettings() const
{
    AISettings* settings = AISettings::instance();
    if (!settings)
        return std::string();
    // The registry and the terrain are optional: without them the report is still made, with empty
    // behaviour names and a world size of 0 by 0.
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    auto* terrain = AIInterfaceTable::get<IAITerrain>(AIInterfaceTable::IAITerrain);
    const int vehicles = settings->getNumberOfVehicleTypes();
    const int behaviours = settings->getMaxNumberOfBehaviours();
    std::string text = "Number of vehicle types: " + std::to_string(vehicles) + "\n";
    text += "Maximum number of bots: " + std::to_string(settings->getMaxNBots()) + "\n";
    text += "Number of behaviours: " + std::to_string(behaviours) + "\n";
    text += "World size (x,z): (" + std::to_string(terrain ? terrain->getWidth() : 0) + ", " +
            std::to_string(terrain ? terrain->getDepth() : 0) + ")\n";
    for (int v = 0; v < vehicles; ++v) {
        text += "Vehicle '" + settings->getVehicle(v) + "'\n{\n";
        // Writes one line for each pair of vehicle and behaviour, so 3 vehicles and 20 behaviours
        // give 60 lines.
        for (int b = 0; b < behaviours; ++b) {
            text += "  " + (registry ? registry->getBehaviourName(b) : std::string()) + ", ";
            text += settings->getBehaviourEntry(v, b) ? "HasGenerator=TRUE\n" : "HasGenerator=FALSE\n";
        }
    }
    return text;
}

// --- unit masks of the active strategic area -------------------------------------

namespace {

// Null both without a manager and when no area is active; the unit commands below then do nothing.
AIStrategicObject* activeArea()
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    return manager ? manager->getActiveArea() : nullptr;
}

} // namespace

void AIConsole::addAllowedUnit(const std::string& vehicleType)
{
    AIStrategicObject* area = activeArea();
    const int vehicle = vehicleId(vehicleType);
    // The settings can be dereferenced untested because vehicleId() answers -1 without them. The
    // area receives the vehicle's group, so naming one type allows the whole group it belongs to.
    if (area && vehicle != -1)
        area->addAllowedVehicleGroup(AISettings::instance()->getVehicleGroup(vehicle));
}

void AIConsole::addExpelledUnit(const std::string& vehicleType)
{
    AIStrategicObject* area = activeArea();
    const int vehicle = vehicleId(vehicleType);
    // Takes the single vehicle type, not its group as addAllowedUnit does.
    if (area && vehicle != -1)
        area->addExpelledUnit(vehicle);
}

void AIConsole::addLandingZoneUnit(const std::string& vehicleType)
{
    AIStrategicObject* area = activeArea();
    const int vehicle = vehicleId(vehicleType);
    // Also works on the type index, so each type wanted in the landing zone needs its own command.
    if (area && vehicle != -1)
        area->addLandingZoneUnit(vehicle);
}

} // namespace ai

/*
 * Stores the AI's tunable values and per-vehicle-type tables; the write side checks what it is
 * given and the read side answers an unknown name or index with a neutral value such as null, -1,
 * 0 or an empty string. setVehicle hands out the type index that ties names, cluster mappings and
 * cost tables together, while the other per-type tables grow on demand and can be shorter or
 * longer, so a getter checks the length of the table it reads. Order matters when filling: the
 * maximum number of behaviours comes before any slot is set, vehicles before their mappings and
 * costs, and groups before vehicles join them. Two file-level values, the behaviour count and the
 * shared modifiers, live beside the first settings object made.
 */
#include "AI/Main/AISettings.h"

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Main/AIDebugDrawer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/InterpreterTable.h"
#include "AI/Main/MaterialCostTable.h"
#include "Core/DebugMessage.h"

#include <cmath>

namespace ai {

namespace {

// Mirrors m_maxBehaviours in one byte; setMaxNumberOfBehaviours and reset write both together, so
// the two agree.
unsigned char g_behaviourCount = 0;
std::shared_ptr<const std::vector<float>> g_globalModifiers;

// Refuses NaN and both infinities with an error line naming the value; the float setters call it
// before they store, so a refused value leaves the old one in place.
bool finite(float value, const char* what)
{
    if (std::isfinite(value))
        return true;
    QV_LOG << "Error: aiSettings: " << what << " must be a finite number";
    return false;
}

// Both ends belong to the range. With high below low, as in 0 to -1 when no behaviour slots exist,
// every value is refused.
bool inRange(int value, int low, int high, const char* what)
{
    if (value >= low && value <= high)
        return true;
    QV_LOG << "Error: aiSettings: " << what << " " << value << " lies outside " << low << " to " << high;
    return false;
}

} // namespace

unsigned char behaviourCount()
{
    return g_behaviourCount;
}

// The raw pointer is borrowed: it holds only while the shared table stays set, so a caller must
// not keep it across setSharedFloatTable or the end of the settings.
const std::vector<float>* globalBehaviourModifiers()
{
    return g_globalModifiers.get();
}

AISettings* AISettings::s_instance = nullptr;

// The first object made becomes the library's instance; a later one leaves the pointer and the
// library-wide values alone.
AISettings::AISettings()
{
    if (!s_instance) {
        s_instance = this;
        // The library-wide values start with the settings they belong to.
        g_behaviourCount = 0;
        g_globalModifiers.reset();
    }
}

// Defined here because the unique_ptr members need their complete types for deletion, and the
// header only declares some of them.
AISettings::~AISettings()
{
    // An object that is not the library's instance must not clear what belongs to the one that is.
    if (s_instance == this) {
        s_instance = nullptr;
        g_behaviourCount = 0;
        g_globalModifiers.reset();
    }
}

// Counts bytes, not characters: 63 bytes pass and 64 are refused, as is an empty name. An empty
// string can therefore stand for "no name" elsewhere in the settings.
bool AISettings::checkName(const std::string& name, const char* what)
{
    if (!name.empty() && name.size() <= static_cast<std::size_t>(kMaxNameLength))
        return true;
    QV_LOG << "Error: aiSettings: " << what << " name must be 1 to " << kMaxNameLength << " bytes long";
    return false;
}

// --- read side ---------------------------------------------------------------

BehaviourWeights AISettings::getVehicleMods(int vehicleType)
{
    // The weights table reaches only as far as the highest type given weights, so a registered
    // type can lie beyond its end and gets null too.
    if (vehicleType < 0 || vehicleType >= static_cast<int>(m_vehicleMods.size()))
        return nullptr;
    return m_vehicleMods[vehicleType];
}

Behaviour* AISettings::getBehaviourEntry(int vehicleType, int slot)
{
    if (vehicleType < 0 || vehicleType >= static_cast<int>(m_behaviourTables.size()))
        return nullptr;
    const std::vector<Behaviour*>& row = m_behaviourTables[vehicleType];
    return slot >= 0 && slot < static_cast<int>(row.size()) ? row[slot] : nullptr;
}

// Follows the slot chosen by setDefaultBehaviour. A type without a choice holds -1, which
// getBehaviourEntry turns into null.
Behaviour* AISettings::getCurrentBehaviourEntry(int vehicleType)
{
    if (vehicleType < 0 || vehicleType >= static_cast<int>(m_defaultBehaviours.size()))
        return nullptr;
    return getBehaviourEntry(vehicleType, m_defaultBehaviours[vehicleType]);
}

InterpreterTable* AISettings::getInterpreterTable(int vehicleType)
{
    if (vehicleType < 0 || vehicleType >= static_cast<int>(m_interpreterTables.size()))
        return nullptr;
    return m_interpreterTables[vehicleType].get();
}

// Reads the integers written by setBehaviourInteger, not the slot written by setDefaultBehaviour;
// that slot is reached through getCurrentBehaviourEntry. A result of 0 can mean a stored 0, an
// unset slot or an index out of range.
int AISettings::getDefaultBehaviour(int vehicleType, int slot)
{
    if (vehicleType < 0 || vehicleType >= static_cast<int>(m_behaviourIntegers.size()))
        return 0;
    const std::vector<int>& row = m_behaviourIntegers[vehicleType];
    return slot >= 0 && slot < static_cast<int>(row.size()) ? row[slot] : 0;
}

// The game's value wins whenever its interface is there, so the local copy may differ from what
// this returns.
float AISettings::getBotSkill()
{
    if (auto* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame))
        return game->getBotSkill();
    return m_botSkill;
}

void AISettings::setBotSkill(float skill)
{
    if (!finite(skill, "bot skill"))
        return;
    // The copy is kept even when the game can take the value, so there is an answer once the
    // game's interface is gone.
    m_botSkill = skill;
    if (auto* effector = AIInterfaceTable::get<IAIGameEffector>(AIInterfaceTable::IAIGameEffector))
        effector->setBotSkill(skill);
}

// Returns the distance now in force: after a refused value that is the old one.
float AISettings::setDiscoverCloakedEnemiesDistance(float distance)
{
    if (finite(distance, "discover-cloaked-enemies distance"))
        m_discoverCloakedDistance = distance;
    return m_discoverCloakedDistance;
}

int AISettings::getVehicleTypeIndex(const std::string& name)
{
    const auto found = m_vehicleIndex.find(name);
    return found != m_vehicleIndex.end() ? found->second : -1;
}

// Switching on only sets the flag. Switching off also empties the debug drawer, if the AI's main
// object and its drawer exist.
void AISettings::setDebugSwitch(bool on)
{
    m_debugSwitch = on;
    if (on)
        return;
    if (AIMain* main = AIMain::instance())
        if (AIDebugDrawer* drawer = main->getDebugDrawer())
            drawer->clear();
}

std::string AISettings::getVehicle(int index)
{
    return index >= 0 && index < static_cast<int>(m_vehicleNames.size()) ? m_vehicleNames[index] : std::string();
}

// Chains three lookups that pass a failure along: an unknown name gives type -1, which gives
// mapping -1, which gives an empty string. A vehicle with no mapping ends the same way.
std::string AISettings::getVehicleClusterMapping(const std::string& vehicleName)
{
    return getVehicle(getClusterMappingIndex(getVehicleTypeIndex(vehicleName)));
}

int AISettings::getClusterMappingIndex(int vehicleType)
{
    if (vehicleType < 0 || vehicleType >= static_cast<int>(m_clusterMappings.size()))
        return -1;
    return m_clusterMappings[vehicleType];
}

int AISettings::getVehicleGroupIndex(const std::string& name)
{
    const auto found = m_groupIndex.find(name);
    return found != m_groupIndex.end() ? found->second : -1;
}

// Table growth fills in group 0, so a type that was not put in a group reports 0, the same as a
// member of the first group. Only a type beyond the table gives -1.
int AISettings::getVehicleGroup(int vehicleType)
{
    if (vehicleType < 0 || vehicleType >= static_cast<int>(m_vehicleGroups.size()))
        return -1;
    return m_vehicleGroups[vehicleType];
}

std::string AISettings::getVehicleGroupName(int index)
{
    return index >= 0 && index < static_cast<int>(m_groupNames.size()) ? m_groupNames[index] : std::string();
}

BehaviourWeights AISettings::getStandardPersonality(int side)
{
    return side >= 0 && side < kPersonalityCount ? m_personalitiesBySide[side] : nullptr;
}

int AISettings::getSideValue(int side)
{
    return side >= 0 && side < kSideCount ? m_sideValues[side] : 0;
}

// Looks up by address alone and does not read the object. An object without an entry gives 0, the
// same as one stored with 0.
int AISettings::getPersonality(const void* object)
{
    const auto found = m_personalities.find(object);
    return found != m_personalities.end() ? found->second : 0;
}

float AISettings::getFloat(int index)
{
    return index >= 0 && index < kFloatTableSize ? m_floatTable[index] : 0.0f;
}

bool AISettings::reset()
{
    // The vehicle table goes whole (names, index, mappings, costs and the
    // per-type rows), so the indexes the scripts register next start at 0
    // again; the interpreter tables and the groups stay.
    m_vehicleNames.clear();
    m_vehicleIndex.clear();
    m_clusterMappings.clear();
    // Destroys the cost tables, so pointers obtained from getMaterialCostTable end here.
    m_costTables.clear();
    m_vehicleGroups.clear();
    m_vehicleMods.clear();
    // Drops only the pointers. Behaviours handed over through setVehicleBehaviour remain in
    // m_ownedBehaviours and stay alive for bots that still use them.
    m_behaviourTables.clear();
    m_defaultBehaviours.clear();
    m_behaviourIntegers.clear();
    m_interpreterEntries.clear();
    m_lookModes.clear();
    m_defaultLookMode = nullptr;
    m_personalities.clear();
    m_manDownEquipment.clear();
    m_maxBots = -1;
    m_maxAutoControllers = 0;
    m_maxBehaviours = 0;
    // Must go to 0 together with m_maxBehaviours, since behaviour code reads this copy through
    // behaviourCount.
    g_behaviourCount = 0;
    // These are reset's own starting values, not the header's initial ones: the view distance, for
    // example, starts at -1 in a new object but is 600 after a reset.
    m_viewDistance = 600.0f;
    m_statsViewDistance = 512.0f;
    m_gridDimension = 32;
    m_saiUpdateFrequency = 2.0f;
    m_sides = 0;
    m_respawnAllowed = true;
    m_debugSwitch = false;
    m_autoSpawnBots = false;
    for (int& value : m_sideValues)
        value = 0;
    return true;
}

bool AISettings::isMaterialPassable(int vehicleType, int material)
{
    const MaterialCostTable* table = getMaterialCostTable(vehicleType);
    return table && table->isPassable(material);
}

// A type without a cost table gives -1, so a caller must tell that apart from a real cost.
float AISettings::getMaterialCostOfType(int vehicleType, int material)
{
    const MaterialCostTable* table = getMaterialCostTable(vehicleType);
    return table ? table->getCost(material) : -1.0f;
}

float AISettings::getMaterialCost(const std::string& vehicleName, int material)
{
    return getMaterialCostOfType(getVehicleTypeIndex(vehicleName), material);
}

MaterialCostTable* AISettings::getMaterialCostTable(int vehicleType)
{
    if (vehicleType < 0 || vehicleType >= static_cast<int>(m_costTables.size()))
        return nullptr;
    return m_costTables[vehicleType].get();
}

std::string AISettings::getNextBotName()
{
    if (m_botNames.empty())
        return std::string();
    // Moves the first name to the end by relinking its node, then returns it from there. The names
    // go round in turn: A, B, C becomes B, C, A and A is returned, and after C comes A again.
    m_botNames.splice(m_botNames.end(), m_botNames, m_botNames.begin());
    return m_botNames.back().second;
}

// --- write side --------------------------------------------------------------

bool AISettings::setMaxNBots(int count)
{
    if (!inRange(count, -1, 254, "maximum number of bots"))
        return false;
    m_maxBots = count;
    return true;
}

bool AISettings::setMaxNAutoControllers(int count)
{
    if (!inRange(count, 0, 254, "maximum number of auto controllers"))
        return false;
    m_maxAutoControllers = count;
    return true;
}

bool AISettings::setIgnoreCommanderDistance(float distance)
{
    if (!finite(distance, "ignore-commander distance"))
        return false;
    m_ignoreCommanderDistance = distance;
    return true;
}

// The limit of 255 is what lets the count fit the byte in g_behaviourCount without loss. Lowering
// the maximum does not shorten rows already grown, so their higher slots can still be read but no
// longer written.
bool AISettings::setMaxNumberOfBehaviours(int count)
{
    if (!inRange(count, 0, 255, "maximum number of behaviours"))
        return false;
    m_maxBehaviours = count;
    g_behaviourCount = static_cast<unsigned char>(count);
    return true;
}

// Tables grow but do not shrink here: type 5 makes each at least 6 long. The type need not be
// registered with setVehicle. New entries mean group 0, no default behaviour (-1) and empty rows,
// which reachSlot fills out later.
bool AISettings::growTypeTables(int vehicleType, const char* what)
{
    if (!inRange(vehicleType, 0, kMaxVehicleTypes - 1, what))
        return false;
    const std::size_t size = static_cast<std::size_t>(vehicleType) + 1;
    if (m_behaviourTables.size() < size)
        m_behaviourTables.resize(size);
    if (m_vehicleGroups.size() < size)
        m_vehicleGroups.resize(size, 0);
    if (m_defaultBehaviours.size() < size)
        m_defaultBehaviours.resize(size, -1);
    if (m_behaviourIntegers.size() < size)
        m_behaviourIntegers.resize(size);
    return true;
}

// Needs growTypeTables to have succeeded for this type, as it indexes the rows unchecked. A row
// grows straight to the maximum: with a maximum of 10, slot 3 makes an empty row 10 long, not 4.
// Slot 12 grows it to 10 as well and is then refused.
bool AISettings::reachSlot(int vehicleType, int slot, const char* what)
{
    std::vector<Behaviour*>& row = m_behaviourTables[vehicleType];
    std::vector<int>& integers = m_behaviourIntegers[vehicleType];
    if (slot >= static_cast<int>(row.size()) && row.size() < static_cast<std::size_t>(m_maxBehaviours))
        row.resize(static_cast<std::size_t>(m_maxBehaviours), nullptr);
    if (slot >= static_cast<int>(integers.size()) && integers.size() < static_cast<std::size_t>(m_maxBehaviours))
        integers.resize(static_cast<std::size_t>(m_maxBehaviours), 0);
    return inRange(slot, 0, m_maxBehaviours - 1, what);
}

// Unlike the behaviour setters, this takes registered types only, and refuses others without an
// error line.
bool AISettings::setVehicleMods(int vehicleType, BehaviourWeights weights)
{
    if (vehicleType < 0 || vehicleType >= getNumberOfVehicleTypes())
        return false;
    if (m_vehicleMods.size() <= static_cast<std::size_t>(vehicleType))
        m_vehicleMods.resize(static_cast<std::size_t>(vehicleType) + 1);
    m_vehicleMods[vehicleType] = std::move(weights);
    return true;
}

bool AISettings::setBehaviourEntry(int vehicleType, int slot, Behaviour* behaviour)
{
    // The order counts: reachSlot uses the rows that growTypeTables makes, and is skipped when the
    // type is refused.
    if (!growTypeTables(vehicleType, "vehicle type") || !reachSlot(vehicleType, slot, "behaviour slot"))
        return false;
    // Stores a plain pointer without taking ownership; the behaviour must outlive its place in the
    // table unless setVehicleBehaviour hands it over.
    m_behaviourTables[vehicleType][slot] = behaviour;
    return true;
}

bool AISettings::setVehicleBehaviour(int vehicleType, int slot, std::unique_ptr<Behaviour> behaviour)
{
    // The slot is set while the parameter still owns the behaviour, so on a refusal it is deleted
    // on return and no table points to it.
    if (!setBehaviourEntry(vehicleType, slot, behaviour.get()))
        return false;
    if (behaviour)
        m_ownedBehaviours.push_back(std::move(behaviour));
    return true;
}

bool AISettings::setDefaultBehaviour(int vehicleType, int slot)
{
    if (!growTypeTables(vehicleType, "vehicle type"))
        return false;
    // -1 means no default and skips the slot check, so a choice can be withdrawn even while the
    // maximum number of behaviours is 0.
    if (slot != -1 && !reachSlot(vehicleType, slot, "behaviour slot"))
        return false;
    m_defaultBehaviours[vehicleType] = slot;
    return true;
}

bool AISettings::setBehaviourInteger(int vehicleType, int slot, int value)
{
    if (!growTypeTables(vehicleType, "vehicle type") || !reachSlot(vehicleType, slot, "behaviour slot"))
        return false;
    m_behaviourIntegers[vehicleType][slot] = value;
    return true;
}

// Makes the missing tables up to the type, so asking about type 3 first creates tables 0 to 3.
// Each table is its own allocation, so pointers handed out earlier stay valid when the vector
// grows.
InterpreterTable* AISettings::growInterpreterTables(int vehicleType)
{
    if (!inRange(vehicleType, 0, kMaxVehicleTypes - 1, "vehicle type"))
        return nullptr;
    while (m_interpreterTables.size() <= static_cast<std::size_t>(vehicleType))
        m_interpreterTables.push_back(std::make_unique<InterpreterTable>());
    if (m_vehicleGroups.size() < m_interpreterTables.size())
        m_vehicleGroups.resize(m_interpreterTables.size(), 0);
    return m_interpreterTables[vehicleType].get();
}

bool AISettings::addInterpreter(int vehicleType, StatementInterpreter* interpreter)
{
    InterpreterTable* table = growInterpreterTables(vehicleType);
    return table && table->add(interpreter);
}

bool AISettings::removeInterpreter(int vehicleType, StatementInterpreter* interpreter)
{
    InterpreterTable* table = growInterpreterTables(vehicleType);
    return table && table->remove(interpreter);
}

// Goes through the growing lookup, so even this query creates the type's table; false also covers
// a type out of range.
bool AISettings::isInterpreterFree(int vehicleType, int statementType)
{
    InterpreterTable* table = growInterpreterTables(vehicleType);
    return table && table->isFree(statementType);
}

// Replaces the modifiers for the whole library, not for one object; null removes them. The old
// table is freed when its last holder lets go.
void AISettings::setSharedFloatTable(std::shared_ptr<const std::vector<float>> table)
{
    g_globalModifiers = std::move(table);
}

bool AISettings::setViewDistance(float distance)
{
    if (!finite(distance, "view distance"))
        return false;
    m_viewDistance = distance;
    return true;
}

bool AISettings::setStatsViewDistance(float distance)
{
    if (!finite(distance, "statistics view distance"))
        return false;
    m_statsViewDistance = distance;
    return true;
}

bool AISettings::setInformationGridDimension(int dimension)
{
    if (!inRange(dimension, 1, 256, "information grid dimension"))
        return false;
    m_gridDimension = dimension;
    return true;
}

bool AISettings::setNSides(int sides)
{
    if (!inRange(sides, 0, 2, "number of sides"))
        return false;
    m_sides = sides;
    return true;
}

bool AISettings::setSAIUpdateFrequency(float frequency)
{
    if (!finite(frequency, "SAI update frequency"))
        return false;
    m_saiUpdateFrequency = frequency;
    return true;
}

bool AISettings::setStandardPersonality(BehaviourWeights weights, int side)
{
    if (!inRange(side, 0, kPersonalityCount - 1, "personality side"))
        return false;
    m_personalitiesBySide[side] = std::move(weights);
    return true;
}

bool AISettings::setSideValue(int value, int side)
{
    if (!inRange(side, 0, kSideCount - 1, "side"))
        return false;
    m_sideValues[side] = value;
    return true;
}

int AISettings::setVehicle(const std::string& name)
{
    if (!checkName(name, "vehicle"))
        return -1;
    if (m_vehicleIndex.count(name)) {
        QV_LOG << "Error: aiSettings: vehicle '" << name << "' is already registered";
        return -1;
    }
    if (getNumberOfVehicleTypes() >= kMaxVehicleTypes) {
        QV_LOG << "Error: aiSettings: the vehicle types are full (" << kMaxVehicleTypes << ")";
        return -1;
    }
    // The index is taken before the name is added, so the first vehicle gets 0 and the last
    // possible one 255. Names, mappings and cost tables each gain one entry below, which keeps
    // them the same length.
    const int index = getNumberOfVehicleTypes();
    m_vehicleNames.push_back(name);
    m_vehicleIndex[name] = index;
    m_clusterMappings.push_back(-1);
    m_costTables.push_back(std::make_unique<MaterialCostTable>());
    // The groups may already be longer, because a per-type setter can run before the vehicle is
    // registered. Growing only when shorter keeps the groups assigned by then.
    if (m_vehicleGroups.size() < m_vehicleNames.size())
        m_vehicleGroups.resize(m_vehicleNames.size(), 0);
    return index;
}

bool AISettings::setVehicleClusterMapping(const std::string& vehicleName, const std::string& mappedName)
{
    const int vehicle = getVehicleTypeIndex(vehicleName);
    const int mapped = getVehicleTypeIndex(mappedName);
    if (vehicle < 0 || mapped < 0) {
        // When both names are unknown, the line names only the first.
        QV_LOG << "Error: aiSettings: vehicle '" << (vehicle < 0 ? vehicleName : mappedName) << "' is not registered";
        return false;
    }
    m_clusterMappings[vehicle] = mapped;
    return true;
}

// Groups outlive reset, so creating the same name again after a reset gives -1;
// getVehicleGroupIndex still finds its number.
int AISettings::createVehicleGroup(const std::string& name)
{
    if (!checkName(name, "vehicle group"))
        return -1;
    if (m_groupIndex.count(name)) {
        QV_LOG << "Error: aiSettings: vehicle group '" << name << "' is already registered";
        return -1;
    }
    if (getNumberOfVehicleGroups() >= kMaxVehicleGroups) {
        QV_LOG << "Error: aiSettings: the vehicle groups are full (" << kMaxVehicleGroups << ")";
        return -1;
    }
    const int index = getNumberOfVehicleGroups();
    m_groupNames.push_back(name);
    m_groupIndex[name] = index;
    return index;
}

int AISettings::addVehicleToVehicleGroup(const std::string& vehicleName, const std::string& groupName)
{
    const int vehicle = getVehicleTypeIndex(vehicleName);
    const int group = getVehicleGroupIndex(groupName);
    if (vehicle < 0 || group < 0)
        return -1;
    // Needs no growth, since setVehicle has already made the group table cover each registered
    // type.
    m_vehicleGroups[vehicle] = group;
    return group;
}

int AISettings::setVehicleGroupByIndex(int vehicleType, const std::string& groupName)
{
    const int group = getVehicleGroupIndex(groupName);
    // The group is looked up first, so an unknown group name leaves the tables as they were. The
    // type itself may be one not yet registered.
    if (group < 0 || !growTypeTables(vehicleType, "vehicle type"))
        return -1;
    m_vehicleGroups[vehicleType] = group;
    return group;
}

void AISettings::autoSpawnBots(bool spawn)
{
    // AIMain fills up the bots when the game asks (its fillUpBots).
    m_autoSpawnBots = spawn;
}

// Asking again for a known name returns its number, so repeated calls are harmless. New numbers
// are the count so far (0, 1, 2), unique because entries are removed only all at once, by reset.
int AISettings::addInterpreterEntry(const std::string& name)
{
    const auto found = m_interpreterEntries.find(name);
    if (found != m_interpreterEntries.end())
        return found->second;
    if (!checkName(name, "interpreter entry"))
        return -1;
    const int index = static_cast<int>(m_interpreterEntries.size());
    m_interpreterEntries[name] = index;
    return index;
}

int AISettings::getInterpreterEntry(const std::string& name) const
{
    const auto found = m_interpreterEntries.find(name);
    return found != m_interpreterEntries.end() ? found->second : -1;
}

void AISettings::setPersonality(const void* object, int value)
{
    // A full map refuses new objects only; the value of an object already in it can still be
    // changed.
    if (!m_personalities.count(object) && static_cast<int>(m_personalities.size()) >= kMaxPersonalityEntries) {
        QV_LOG << "Error: aiSettings: the personality map is full (" << kMaxPersonalityEntries << ")";
        return;
    }
    m_personalities[object] = value;
}

// An empty name clears the equipment. The name need not be registered yet, because
// getManDownVehicleType looks it up each time and gives -1 until it is.
bool AISettings::setManDownEquipment(const std::string& vehicleName)
{
    if (!vehicleName.empty() && !checkName(vehicleName, "man-down equipment"))
        return false;
    m_manDownEquipment = vehicleName;
    return true;
}

bool AISettings::setVehicleMaterialCost(const std::string& vehicleName, int material, float cost)
{
    MaterialCostTable* table = getMaterialCostTable(getVehicleTypeIndex(vehicleName));
    if (!table) {
        QV_LOG << "Error: aiSettings: vehicle '" << vehicleName << "' is not registered";
        return false;
    }
    if (!table->setCost(material, cost)) {
        QV_LOG << "Error: aiSettings: material " << material << " or its cost is not valid";
        return false;
    }
    return true;
}

// Files the name at a random place by its key, so names come out shuffled. The length limit
// applies to both parts and the space together.
bool AISettings::addBotName(const std::string& first, const std::string& second)
{
    const std::string name = first + " " + second;
    if (!checkName(name, "bot"))
        return false;
    if (static_cast<int>(m_botNames.size()) >= kMaxBotNames) {
        QV_LOG << "Error: aiSettings: the bot names are full (" << kMaxBotNames << ")";
        return false;
    }
    AIRandomGenerator* random = aiRandom();
    // Multiplying by 1/2^32 maps the 32-bit draw to 0 up to but not including 1. Without a
    // generator the key is 0 for each name.
    const double draw = random ? static_cast<double>(random->nextUInt()) * (1.0 / 4294967296.0) : 0.0;
    // The size is taken before the insertion, so the first six names get keys below about 0.4 and
    // later ones spread over the whole range. A draw of 0.75 gives 0.3 with 3 names in the list,
    // but 0.75 with 6.
    const float key = static_cast<float>(m_botNames.size() > 5 ? draw : draw / 2.5);
    auto place = m_botNames.begin();
    // Stops at the first key not smaller than the new one, so an equal key goes in front: with
    // keys of 0, adding A, B, C gives C, B, A.
    while (place != m_botNames.end() && place->first < key)
        ++place;
    m_botNames.insert(place, {key, name});
    return true;
}

bool AISettings::setSensingAgentPatternName(const std::string& name)
{
    if (!checkName(name, "sensing pattern"))
        return false;
    // Checked before the limit, so a name already filed succeeds even when the table is full.
    if (m_patternNames.count(name))
        return true;
    if (static_cast<int>(m_patternNames.size()) >= kMaxPatternNames) {
        QV_LOG << "Error: aiSettings: the sensing pattern names are full (" << kMaxPatternNames << ")";
        return false;
    }
    const int number = static_cast<int>(m_patternNames.size());
    m_patternNames[name] = number;
    return true;
}

bool AISettings::setSensingAgentPattern(int vehicleType, LookMode* mode)
{
    if (!mode || vehicleType < 0 || vehicleType >= kMaxVehicleTypes)
        return false;
    // emplace leaves an existing entry untouched and reports false, which is how the first mode
    // stays. After reset has emptied the map, a type can be given a mode again. The mode is only
    // pointed to, not owned.
    return m_lookModes.emplace(vehicleType, mode).second;
}

LookMode* AISettings::getSensingAgentPattern(int vehicleType) const
{
    auto it = m_lookModes.find(vehicleType);
    return it == m_lookModes.end() ? nullptr : it->second;
}

} // namespace ai

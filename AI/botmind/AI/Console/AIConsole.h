#pragma once
// The AI console object: the one object behind the console groups "AI",
// "aiSettings" and "AIBotManager" and behind the unit-mask commands of the
// strategic areas. The command objects only read their arguments; what is
// more than a plain call into another AI object is done here: making the
// central AI object, adding bots and giving them orders, the named sets of
// behaviour modifiers, configuring vehicle types in the AI settings, the
// reports showAISettings and listBehaviourModifiers, the strategic areas
// file (AIConsoleStrategicAreasFile.cpp), and the interpreter
// registry (AIConsoleRegistry.cpp), which owns one interpreter of every kind
// and the four look/aim modes under their names.
//
// AI::init makes one at every initialisation and AI::shutdown deletes it;
// the commands are usable while it exists (instance()).
//
// Refusals are silent unless a table cap or a name check refuses: a name
// that names no set, vehicle, behaviour, interpreter or mode makes the
// operation do nothing, or answer -1, 0.0, false or an empty text.
// Modifier sets are shared with whoever receives them (bots, the settings,
// behaviours), so later writes to a set reach them and no set outlives its
// storage; every read or write at a behaviour index stays within the set's
// own length (a value beyond it reads 0.0, a write beyond it is ignored).

#include "Core/Math/Vector.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ai {

class AIMain;
class Bot;
class LookMode;
class StatementInterpreter;

class AIConsole {
public:
    // Caps of what console lines grow.
    static constexpr int kMaxModifierSets = 1024;
    static constexpr int kMaxNameLength = 63;

    using ModifierSet = std::shared_ptr<std::vector<float>>;

    // Publishes itself and fills the interpreter registry.
    AIConsole();
    virtual ~AIConsole();
    AIConsole(const AIConsole&) = delete;
    AIConsole& operator=(const AIConsole&) = delete;

    // The AI's console object; null outside AI::init ... AI::shutdown.
    static AIConsole* instance() { return s_instance; }
    // The central AI object (null before AI.init).
    static AIMain* getAIMain();

    // Drops every modifier set (the receivers keep their shares); true.
    virtual bool clear();

    // ---- Central AI object and bots.
    // Makes AIMain and runs its initialisation when none exists.
    void init(int unused);
    void debug() {}
    // The bot binds its behaviours again from the current settings.
    void updateBot(int botIndex);
    // The new bot's index; -1 when refused. Side, kit and set are checked
    // before the game makes the player.
    int addBot(const std::string& name, int team, const std::string& modifierSet, const std::string& equipment);
    int addUnspawnedBot(const std::string&, const std::string&) { return -1; }
    // Orders given to the bot of the index; nothing for no such bot.
    void botMoveTo(float radius, const math::Vec3& position, int botIndex);
    // Gives the bot a behaviour order with a copy of the set's weights when
    // the bot, the behaviour and the set exist.
    void botGiveOrder(int botIndex, const std::string& behaviour, const std::string& setName);
    void botFlyTo(int botIndex, float a, float b, float c, const math::Vec3& position);
    void botSetWaypointsPatrol(int botIndex, float radius, int count, const math::Vec3& p1, const math::Vec3& p2,
                               const math::Vec3& p3);
    void botSetWaypointsPatrol3d(int botIndex, float radius, int count, const math::Vec3& p1, const math::Vec3& p2,
                                 const math::Vec3& p3);
    math::Vec3 getRendCameraPosition() const { return math::Vec3(); }
    math::Vec3 getRendCameraRotation() const { return math::Vec3(); }

    // ---- Behaviours and modifier sets.
    void setBehaviour(int index, const std::string& name);
    std::string getBehaviour(int index) const;
    void createBehaviourModifiers(const std::string& setName);
    std::string getActiveBehaviourModifiers() const;
    void setActiveBehaviourModifiers(const std::string& setName);
    float getBehaviourModifier(const std::string& behaviourName) const;
    void setBehaviourModifier(const std::string& behaviourName, float value);
    std::string listBehaviourModifiers() const;
    // The set of that name; null for none.
    ModifierSet findModifierSet(const std::string& setName) const;
    int getNumberOfModifierSets() const { return static_cast<int>(m_modifierSets.size()); }

    // ---- Vehicle configuration.
    void setBasicBotWeights(const std::string& setName);
    bool setStandardPersonality(const std::string& setName, int index);
    void setVehicleMods(const std::string& vehicleType, const std::string& setName);
    void setVehicleBehaviour(const std::string& vehicleType, const std::string& behaviour, const std::string& builder,
                             const std::string& patternType, int evaluationLevel, const std::string& curve,
                             const std::string& setName);
    void setVehicleDefaultBehaviour(const std::string& vehicleType, const std::string& behaviour);
    void setSensingAgentPatternName(const std::string& name);
    void sensingAgentDebug();
    std::string showAISettings() const;

    // ---- Interpreter registry (AIConsoleRegistry.cpp).
    void addInterpreterEntry(const std::string& vehicleType, const std::string& interpreter);
    void removeInterpreterEntry(const std::string& vehicleType, const std::string& interpreter);
    void activateDefaultInterpreter(const std::string& vehicleType, int statementType);
    void addSensingAgentPattern(const std::string& vehicleType, const std::string& pattern);
    void setSensingAgentNullPattern(const std::string& pattern);
    // Null for a name the registry does not hold.
    StatementInterpreter* findInterpreter(const std::string& name) const;
    LookMode* findPattern(const std::string& name) const;
    // The names in name order.
    std::vector<std::string> getInterpreterNames() const;
    std::vector<std::string> getPatternNames() const;

    // ---- Unit masks of the active strategic area.
    void addAllowedUnit(const std::string& vehicleType);
    void addExpelledUnit(const std::string& vehicleType);
    void addLandingZoneUnit(const std::string& vehicleType);

    // ---- The strategic areas file (AIConsoleStrategicAreasFile.cpp).
    // Writes <levelFolder>/AI/StrategicAreas.ai, a script of console lines
    // that rebuilds the vehicle groups, categories, the areas the layer
    // filter selects with their settings and landing zones, and the routes
    // whose first area it selects. levelFolder is the level's game-mode
    // folder, relative and below the mod without "..". The file is replaced
    // safely; false (and the old file kept) when the folder is refused, the
    // write fails, or there is no strategic object or path-finding manager.
    bool saveAll(const std::string& levelFolder, const std::string& layerFilter);
    // An empty filter selects every layer; else the filter's pieces between
    // "|" (empty ones skipped) are compared exactly with the layer number in
    // decimal.
    static bool isLayerSelected(const std::string& filter, int layer);

    void setThresholdSpeed(float) {}
    float getThresholdSpeed() const { return -1.0f; }
    void drawDebug() {}
    void traceDebugRay() {}

private:
    void fillRegistry();
    // The bot of the index; null without a bot manager or such a bot.
    static Bot* findBot(int botIndex);
    static int vehicleId(const std::string& vehicleType);

    static AIConsole* s_instance;

    std::map<std::string, ModifierSet> m_modifierSets;
    // The active set's entry; end() for none.
    std::map<std::string, ModifierSet>::const_iterator m_activeSet;
    std::map<std::string, std::unique_ptr<StatementInterpreter>> m_interpreters;
    std::map<std::string, std::unique_ptr<LookMode>> m_patterns;
    AIMain* m_aiMain = nullptr;
};

} // namespace ai

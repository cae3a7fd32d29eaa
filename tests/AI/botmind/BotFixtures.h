/*
 * Stands in for the engine under the bot so that a test sets every answer the bot reads and can
 * inspect what the bot wrote. The world double installs itself as the global bot world and answers
 * from a map of vehicles keyed by handle, while the player double exposes its input record
 * directly. Scripted behaviours return urgencies the test assigns, and their patterns build
 * statements whose results are plain fields. The fixture at the end ties these together: construct
 * it, add behaviours, then make the bot, which receives raw pointers to the fixture's player,
 * selector and slot table.
 */
#pragma once
// A scripted world for bot tests: vehicles by information handle with their
// components and items, clocks the test moves, a game player with its input
// record, and behaviours, patterns and statements whose urgencies and
// results the test scripts.

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/UrgencyCurve.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BehaviourSelector.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "ScriptedAIObject.h"
#include "ScriptedWorld.h"

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ai::test {

// One entry of the scripted world. The defaults describe a bare object: no equipment type, no
// velocity, no health or extent, no items and side 1, so a test switches on just what it needs.
struct ScriptedVehicle {
    std::uint32_t types = 0;
    math::Vec3 position;
    math::Vec3 forward{0.0f, 0.0f, 1.0f};
    int pose = 0;
    bool isStatic = false;
    // -1: no Unit.
    int equipment = -1;
    // Gates getVelocity: while false the query fails, whatever velocity holds.
    bool mobile = false;
    math::Vec3 velocity;
    // Gates both getHealthShare and getExtent, so health and extent are unseen until this is set.
    bool physical = false;
    float health = 1.0f;
    float extent = 0.0f;
    std::vector<BotArmamentItem> items;
    // An index into items, not a weapon handle; -1 means nothing is in hand. It is not checked
    // against the size of items.
    int currentItem = -1;
    int side = 1;
    int playerIndex = -1;
};

class ScriptedBotWorld final : public BotWorld {
public:
    // Installs itself as the one global bot world, and the destructor uninstalls whichever is set.
    // With two alive, the newer one answers, and the first to be destroyed leaves none installed.
    ScriptedBotWorld() { setBotWorld(this); }
    ~ScriptedBotWorld() override { setBotWorld(nullptr); }

    double getGameTime() override { return gameTime; }
    // Each reading moves the clock on by realStep (or reads clock when set).
    double getRealTime() override
    {
        // A set clock takes over entirely: realTime and realStep are then neither read nor
        // advanced.
        if (clock)
            return clock();
        // The old value is returned and the step is added afterwards. With realTime 0 and realStep
        // 0.5, three readings give 0.0, 0.5 and 1.0, which lets a test use up a time budget by the
        // number of readings.
        const double now = realTime;
        realTime += realStep;
        return now;
    }
    // Thirty ticks to the second, so a six-second period takes 180 calls.
    double getTickLength() override { return 1.0 / 30.0; }
    bool hasRecord(int handle) override { return find(handle) != nullptr; }
    // Null even for handles that hasRecord confirms, so code under test must get its data through
    // the handle queries.
    ObjectInformation* getRecord(int) override { return nullptr; }
    int getGameObjectId(int) override { return 0; }
    // An unknown handle answers -1, which differs from the default side 1 of a scripted vehicle.
    int getSide(int handle) override { return find(handle) ? find(handle)->side : -1; }
    int getPlayerIndex(int handle) override { return find(handle) ? find(handle)->playerIndex : -1; }
    std::uint32_t getTypes(int handle) override { return find(handle) ? find(handle)->types : 0; }
    math::Vec3 getPosition(int handle) override { return find(handle) ? find(handle)->position : math::Vec3(); }
    math::Vec3 getForwardAxis(int handle) override
    {
        return find(handle) ? find(handle)->forward : math::Vec3(0.0f, 0.0f, 1.0f);
    }
    int getSoldierPose(int handle) override { return find(handle) ? find(handle)->pose : 0; }
    bool isStatic(int handle) override { return find(handle) && find(handle)->isStatic; }
    void scaleClaim(int handle, float factor) override { claims.emplace_back(handle, factor); }
    bool getEquipmentType(int handle, int& type) override
    {
        const ScriptedVehicle* v = find(handle);
        // On failure the caller's type keeps its old value; the output is written only together
        // with a true result. The other queries with an output reference follow the same rule.
        if (!v || v->equipment < 0)
            return false;
        type = v->equipment;
        return true;
    }
    void updateUnit(int, double) override { ++unitUpdates; }
    bool getVelocity(int handle, math::Vec3& velocity) override
    {
        const ScriptedVehicle* v = find(handle);
        if (!v || !v->mobile)
            return false;
        velocity = v->velocity;
        return true;
    }
    bool getHealthShare(int handle, float& share) override
    {
        const ScriptedVehicle* v = find(handle);
        if (!v || !v->physical)
            return false;
        share = v->health;
        return true;
    }
    bool getExtent(int handle, float& extent) override
    {
        const ScriptedVehicle* v = find(handle);
        if (!v || !v->physical)
            return false;
        extent = v->extent;
        return true;
    }
    int getItemCount(int handle) override { return find(handle) ? static_cast<int>(find(handle)->items.size()) : 0; }
    bool getItem(int handle, int index, BotArmamentItem& item) override
    {
        const ScriptedVehicle* v = find(handle);
        // The index is checked for being negative before it is used on the vector, because -1 is
        // the ordinary "no item" index here.
        if (!v || index < 0 || index >= static_cast<int>(v->items.size()))
            return false;
        item = v->items[index];
        return true;
    }
    int getCurrentItem(int handle) override { return find(handle) ? find(handle)->currentItem : -1; }
    void useItem(int handle, int weaponHandle, float value, int side, bool flag) override
    {
        // Uses are recorded in call order without checking that the handle or weapon exists, so a
        // test sees exactly what was asked.
        uses.push_back({handle, weaponHandle, value, side, flag});
    }
    void refreshItem(int, int) override { ++itemRefreshes; }
    bool hasCollisionReport(int) override { return false; }
    bool getCollisionReport(int, BotCollisionReport&) override { return false; }
    void acknowledgeCollisionReport(int) override {}
    bool getStrategicObject(int id, int, const math::Vec3&, BotStrategicObject& object) override
    {
        auto it = strategic.find(id);
        if (it == strategic.end())
            return false;
        object = it->second;
        return true;
    }
    bool randomPointInArea(int id, int, float, math::Vec3& point) override
    {
        if (!strategic.count(id))
            return false;
        // The point is the same for each known id and is not random, which keeps results
        // repeatable.
        point = areaPoint;
        return true;
    }

    // Returns a pointer into the map, or null for an unknown handle. Map nodes do not move, so the
    // pointer survives adding other vehicles but not erasing this one.
    ScriptedVehicle* find(int handle)
    {
        auto it = vehicles.find(handle);
        return it == vehicles.end() ? nullptr : &it->second;
    }

    struct Use {
        int handle, weapon;
        float value;
        int side;
        bool flag;
    };
    std::map<int, ScriptedVehicle> vehicles;
    std::map<int, BotStrategicObject> strategic;
    math::Vec3 areaPoint;
    // Starts well above zero, so a test can tell a recorded game time from a zero default. It
    // moves only when a test changes it.
    double gameTime = 100.0;
    double realTime = 0.0;
    double realStep = 0.0;
    double (*clock)() = nullptr;
    std::vector<Use> uses;
    std::vector<std::pair<int, float>> claims;
    int unitUpdates = 0;
    int itemRefreshes = 0;
};

// A game player: its input record, life, team and the AI object it controls.
class TestPlayer : public IAIPlayer {
public:
    world::IPlayer* getPlayer() override { return nullptr; }
    void setPlayer(world::IPlayer*) override {}
    void setPlayerByIndex(int) override {}
    std::string getName() override { return name; }
    int getIndex() override { return index; }
    bool isAlive() override { return alive; }
    void setAlive(bool a) override { alive = a; }
    bool isManDown() override { return false; }
    bool isOnLadder() override { return onLadder; }
    bool isInParachute() override { return false; }
    void setKitIndex(int) override {}
    int getSpawnGroup() override { return 0; }
    int getKitIndex() override { return 0; }
    // The three vehicle accessors share one pointer, so this player is never seen as having left
    // its default object for another vehicle.
    IAIObject* getDefaultVehicleAIObject() override { return vehicle; }
    IAIObject* getDefaultAIObject() override { return vehicle; }
    IAIObject* getVehicleAIObject() override { return vehicle; }
    float getFieldOfView() override { return 1.2f; }
    float getZoomFactor() override { return 1.0f; }
    float getDefaultFieldOfView() override { return 1.2f; }
    float getViewDistance() override { return 100.0f; }
    // Kept apart from what getViewDistance answers.
    void setViewDistance(float d) override { viewDistanceSet = d; }
    int getTeam() override { return team; }
    void setTeam(int t) override { team = t; }
    void setName(const std::string& n) override { name = n; }
    bool isAI() override { return isAIPlayer; }
    const math::Mat4& getCameraTransform() override { return camera; }
    math::Vec3 getPosition() override { return {}; }
    // Hands out the address of the member, so what the bot writes can be read straight from input.
    // Clearing hasInput simulates a player without a record.
    PlayerInputRecord* getAIInput() override { return hasInput ? &input : nullptr; }
    // Operations the bot does not use answer as a player without them.
    int getSeat() override { return 0; }
    void setSpawnGroup(int) override {}
    int getVehicleControlValue() override { return 0; }
    void killPlayer() override { alive = false; }
    int getScore() override { return score; }
    // Ignored; a test changes isAIPlayer directly.
    void setIsAI(bool) override {}
    bool isCamouflaged() override { return camouflaged; }
    int getKitItemSelection(int, int, int) override { return 0; }
    world::IObjectTemplate* getKitItemTemplate(int, int, int, int, bool& matchesKitSlot, bool& isAntiAir) override
    {
        matchesKitSlot = false;
        isAntiAir = false;
        return nullptr;
    }
    void chooseKitItems(int, int, int, int, int) override {}
    std::string getKitName() override { return {}; }
    void fireAutoController() override {}

    PlayerInputRecord input;
    bool hasInput = true;
    bool alive = true;
    bool camouflaged = false;
    int score = 0;
    bool onLadder = false;
    bool isAIPlayer = true;
    int index = 7;
    int team = 1;
    // The last view distance the library set; NaN before any.
    float viewDistanceSet = std::numeric_limits<float>::quiet_NaN();
    std::string name = "Bot";
    // Not owned; the object must outlive the player's use of it.
    IAIObject* vehicle = nullptr;
    math::Mat4 camera;
};

// A statement that executes itself with scripted results and counts its
// executions and the statements alive.
class ScriptedStatement final : public BAPStatement {
public:
    // The count is static and shared by all tests in the program, so it returns to its earlier
    // value only when each statement made has been destroyed.
    explicit ScriptedStatement(int tag) : BAPStatement(tag) { ++alive; }
    ~ScriptedStatement() override { --alive; }
    // The result repeats ok, so a scripted failure is reported both ways, while finished is
    // independent of it. With the defaults a statement succeeds and stays unfinished however often
    // it runs.
    bool execute(Bot&, bool& ok, bool& finished) override
    {
        ++executions;
        ok = okResult;
        finished = finishedResult;
        return ok;
    }
    int getType() const override { return type; }
    bool executesItself() const override { return self; }

    static inline int alive = 0;
    bool okResult = true;
    bool finishedResult = false;
    bool self = true;
    int type = 12;
    int executions = 0;
};

// Builds a statement tagged with its behaviour's index, or hands back the
// bot's running plan when that carries the tag.
class ScriptedPattern final : public BehaviourPattern {
public:
    ScriptedPattern(int index, int slots) : BehaviourPattern(slots), m_index(index) {}
    BAPStatement* buildPlan(Bot& bot) override
    {
        // Counts requests, including those answered with the running plan, so it can exceed the
        // number of statements made.
        ++builds;
        BAPStatement* current = bot.getCurrentPlan();
        // The tag is what links a plan to its behaviour: a plan with another behaviour's index is
        // replaced, one with this index continues untouched.
        if (current && current->getTag() == m_index)
            return current;
        delete current;
        // The bot must drop its pointer here, as the statement it refers to has just been
        // destroyed; the new one is handed to the caller and not set on the bot.
        bot.setCurrentPlan(nullptr);
        return new ScriptedStatement(m_index);
    }
    std::string getName() const override { return name; }
    int builds = 0;
    // Read by the behaviour when the pattern is set.
    std::string name = "Scripted";

private:
    int m_index;
};

// A behaviour whose raw urgency the test sets; a full evaluation stores it
// times the scale and (de)activates the pattern.
class ScriptedBehaviour final : public Behaviour {
public:
    ScriptedBehaviour(int index, int level, int slots, BehaviourWeights modifiers = nullptr,
                      UrgencyCurve* curve = nullptr)
        : Behaviour(std::move(modifiers), curve, slots)
    {
        // The same index goes to the behaviour and to its pattern, so statements built by the
        // pattern carry the behaviour's index as their tag.
        setIdentity(index, level, new ScriptedPattern(index, slots));
    }
    float evaluateUrgency(Bot& bot, bool full, float scale) override
    {
        // Done on the cheap path as well, so either kind of evaluation uses up a pending replan
        // request.
        setReplan(bot, false);
        // The cheap path returns the stored urgency and leaves the pattern alone. A changed raw
        // value therefore shows only after the next full evaluation.
        if (!full) {
            ++cheap;
            return getUrgency(bot);
        }
        ++fullEvaluations;
        lastScale = scale;
        // With raw 2.0 and scale 0.5 the stored urgency is 1.0 and the pattern is activated; a raw
        // value or scale of zero gives 0.0 and deactivates it.
        const float urgency = raw * scale;
        setUrgency(bot, urgency);
        if (urgency > 0.0f)
            getPattern()->activateFor(bot);
        else
            getPattern()->deactivateFor(bot);
        return urgency;
    }
    bool isAllowedFor(ObjectInformation*, Bot&) override { return allowed; }
    // The cast holds because the constructor installs a ScriptedPattern; putting in another
    // pattern type would break it.
    ScriptedPattern& pattern() { return *static_cast<ScriptedPattern*>(getPattern()); }

    float raw = 0.0f;
    bool allowed = true;
    int fullEvaluations = 0;
    int cheap = 0;
    float lastScale = 0.0f;
};

// Evaluates a * x + b without clamping: a 2, b 1 and x 3 give 7.
class LinearCurve final : public UrgencyCurve {
public:
    LinearCurve(float a, float b) : m_a(a), m_b(b) {}
    float evaluate(float x) const override { return m_a * x + m_b; }

private:
    float m_a, m_b;
};

// Settings with one vehicle kind ("Infantery") and a soldier the player
// controls under handle 101; behaviours made per test.
class BotWorldFixture {
public:
    static constexpr int kSoldier = 101;
    static constexpr int kSlots = 8;

    explicit BotWorldFixture(int behaviourSlots = 6)
    {
        settings.setMaxNumberOfBehaviours(behaviourSlots);
        kind = settings.setVehicle("Infantery");
        ScriptedVehicle soldier;
        soldier.types = informationTypeBit(ITSoldier);
        soldier.equipment = kind;
        soldier.pose = BSStand;
        soldier.mobile = true;
        soldier.physical = true;
        world.vehicles[kSoldier] = soldier;
        // Only entry 1 is filled, matching the player's default team 1. A test that moves the
        // player to another team must fill that entry as well.
        soldierObject.handles[1] = kSoldier;
        player.vehicle = &soldierObject;
        slots.assign(behaviourCount(), nullptr);
        // The selector gets the raw address of the slot table, and makeBot passes the same address
        // to the bot. Resizing slots after this point would leave both with a stale pointer.
        selector = std::make_unique<BehaviourSelector>(static_cast<int>(slots.size()), nullptr, slots.data());
    }
    ~BotWorldFixture()
    {
        // The bot goes first because it was given raw pointers to the rest; the behaviours follow
        // while the settings and the world still exist.
        bot.reset();
        behaviours.clear();
    }

    ScriptedBehaviour& addBehaviour(int index, int level, float raw, BehaviourWeights modifiers = nullptr,
                                    UrgencyCurve* curve = nullptr)
    {
        // Each behaviour is held through its own pointer, so references returned earlier stay
        // valid when the vector grows.
        behaviours.push_back(std::make_unique<ScriptedBehaviour>(index, level, kSlots, std::move(modifiers), curve));
        behaviours.back()->raw = raw;
        settings.setBehaviourEntry(kind, index, behaviours.back().get());
        return *behaviours.back();
    }

    Bot& makeBot(bool autoController = false)
    {
        // A second call constructs the new bot before the old one is destroyed, so both exist for
        // a moment, and references to the old bot end here.
        bot = std::make_unique<Bot>(&player, 0, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), nullptr, 1,
                                    selector.get(), slots.data(), autoController);
        return *bot;
    }

    ScriptedVehicle& soldier() { return world.vehicles[kSoldier]; }

    // Declared first and so destroyed last, after the settings, world and bot that follow it.
    ScriptedWorld engine;
    AISettings settings;
    ScriptedBotWorld world;
    int kind = -1;
    TestPlayer player;
    ScriptedAIObject soldierObject;
    std::vector<std::unique_ptr<ScriptedBehaviour>> behaviours;
    std::vector<Behaviour*> slots;
    std::unique_ptr<BehaviourSelector> selector;
    std::unique_ptr<Bot> bot;
};

} // namespace ai::test

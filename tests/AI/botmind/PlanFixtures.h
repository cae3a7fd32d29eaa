#pragma once
// A bot stepping action plans over the library's own records: the scripted
// game with a clock the test moves and a player table, the AI initialised
// (records and weapon records through its factory), the library's bot
// world, an interpreter table, and a bot whose object the test names.
// Beside it, statements and conditions whose results the test scripts and
// whose steps and evaluations are traced.

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/AIBotActionPlan/StatementInterpreter.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AI.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationComponent.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/InterpreterTable.h"
#include "AI/Main/LibraryBotWorld.h"
#include "AI/Main/ObjectInformation.h"
#include "BotFixtures.h"
#include "Core/ClassManager.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace ai::test {

// The game's table of AI players, filled by the test.
class TablePlayerFactory final : public IAIPlayerFactory {
public:
    TablePlayerFactory() { lendTable(entries); }
    IAIPlayer* createAIPlayer(world::IPlayer*) override { return nullptr; }
    IAIPlayer* createAIPlayerByName(const std::string&) override { return nullptr; }
    IAIPlayer* createAIPlayerByIndex(int) override { return nullptr; }
    IAIPlayer* createDetachedAIPlayer() override { return nullptr; }
    int destroyAIPlayer(IAIPlayer*) override { return 0; }
    int getPlayerIndexByName(const std::string&) override { return -1; }
    void registerAIPlayer(IAIPlayer*) override {}
    void unregisterAIPlayer(IAIPlayer*) override {}
    IAIPlayer* const* getAIPlayers() override { return entries; }
    int countAIPlayersOfTeam(int) override { return 0; }
    IAIPlayer* getLocalAIPlayer() override { return nullptr; }

    IAIPlayer* entries[kAIPlayerTableSize] = {};
};

// Executes itself (or, with self false, waits for an interpreter) with the
// results scripted per step; after the script runs out it keeps answering
// the last entry (running by default). Each step appends its name to the
// trace.
class TraceStatement final : public BAPStatement {
public:
    TraceStatement(char name, std::string* trace, int tag = 0) : BAPStatement(tag), m_name(name), m_trace(trace)
    {
        ++alive;
    }
    ~TraceStatement() override { --alive; }
    bool execute(Bot&, bool& ok, bool& finished) override
    {
        ++steps;
        if (m_trace)
            *m_trace += m_name;
        if (silent)
            return true;
        if (!script.empty()) {
            last = script.front();
            script.pop_front();
        }
        ok = last.first;
        finished = last.second;
        return ok;
    }
    int getType() const override { return type; }
    bool executesItself() const override { return self; }
    void setMask(std::uint64_t mask) { setInputMask(mask); }

    static inline int alive = 0;
    // (ok, finished) per step.
    std::deque<std::pair<bool, bool>> script;
    std::pair<bool, bool> last{true, false};
    // Writes neither flag.
    bool silent = false;
    bool self = true;
    int type = 12;
    int steps = 0;

private:
    char m_name;
    std::string* m_trace;
};

// Answers value; counts its evaluations.
class ValueCondition final : public BAPCondition {
public:
    explicit ValueCondition(bool v = true) : value(v) { ++alive; }
    ~ValueCondition() override { --alive; }
    bool evaluate(Bot&) override
    {
        ++evaluations;
        return value;
    }
    int getType() const override { return BAPCTGeneric1Arg; }

    static inline int alive = 0;
    bool value;
    int evaluations = 0;
};

// Runs statements of one type: finished after `steps` steps.
class CountingInterpreter final : public StatementInterpreter {
public:
    explicit CountingInterpreter(int type) : m_type(type) {}
    bool execute(BAPStatement&, Bot&, bool& ok, bool& finished) override
    {
        ++executions;
        ok = true;
        finished = false;
        return ok;
    }
    int getStatementType() const override { return m_type; }
    int executions = 0;

private:
    int m_type;
};

class PlanFixture {
public:
    PlanFixture()
    {
        world.classes().registerSimpleSingleton("IAIPlayerFactory", static_cast<IAIPlayerFactory*>(&players));
        AIInterfaceTable::fetch();
        initialised = ai.init(true, false);
        setBotWorld(&botWorld);
        world.timer.gameTime = 100.0;
        factory = InformationFactory::instance();
        bot = std::make_unique<Bot>(&player, 0, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), &table,
                                    1, nullptr, nullptr, false);
    }
    ~PlanFixture()
    {
        bot.reset();
        setBotWorld(nullptr);
    }
    PlanFixture(const PlanFixture&) = delete;
    PlanFixture& operator=(const PlanFixture&) = delete;

    // A live record of the object for the side, with the parts named
    // (PITUnit, PITMobile, ...); the object's handle for that side.
    int record(ScriptedAIObject& object, std::uint32_t types, int side = 1, std::initializer_list<int> parts = {})
    {
        object.team = side;
        const int h = factory->createDirectObjectInformation(-1, &object, types, 20.0f, world.timer.gameTime, 0.5f);
        object.handles[side] = h;
        for (int part : parts)
            factory->createComponent(h, part, true);
        return h;
    }
    // Makes the record the bot's own object.
    void own(int handle) { bot->setVehicleHandle(handle); }
    ObjectInformation* at(int handle) { return objectInformationOf(handle); }

    // One step of the statement as the bot steps it; (ok, finished).
    std::pair<bool, bool> step(BAPStatement& statement)
    {
        bool ok = false;
        bool finished = true;
        table.interpret(&statement, *bot, ok, finished);
        return {ok, finished};
    }

    ScriptedWorld world;
    TablePlayerFactory players;
    AI ai;
    bool initialised = false;
    LibraryBotWorld botWorld;
    InformationFactory* factory = nullptr;
    InterpreterTable table;
    TestPlayer player;
    std::unique_ptr<Bot> bot;
};

} // namespace ai::test

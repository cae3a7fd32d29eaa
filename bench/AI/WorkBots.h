#pragma once
// Bots of test behaviours for the benchmarks that run the bot manager:
// four behaviours whose plan step does a fixed amount of arithmetic and
// whose urgencies differ by bot, and a level of auto-controller bots bound
// to them on the steady clock, every bot having decided once.

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "BotManagerFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ai::bench {

inline double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A plan step that does a fixed amount of arithmetic.
class WorkStatement final : public ai::BAPStatement {
public:
    WorkStatement(int tag, int work) : ai::BAPStatement(tag), m_work(work) {}
    bool execute(ai::Bot&, bool& ok, bool& finished) override
    {
        float x = 1.0f;
        for (int i = 0; i < m_work; ++i)
            x = std::sqrt(x * 1.0001f + static_cast<float>(i));
        benchmark::DoNotOptimize(x);
        ok = true;
        finished = false;
        return true;
    }
    int getType() const override { return 12; }
    bool executesItself() const override { return true; }

private:
    int m_work;
};

class WorkPattern final : public ai::BehaviourPattern {
public:
    WorkPattern(int index, int slots, int work) : ai::BehaviourPattern(slots), m_index(index), m_work(work) {}
    ai::BAPStatement* buildPlan(ai::Bot& bot) override
    {
        ai::BAPStatement* current = bot.getCurrentPlan();
        if (current && current->getTag() == m_index)
            return current;
        delete current;
        bot.setCurrentPlan(nullptr);
        return new WorkStatement(m_index, m_work);
    }
    std::string getName() const override { return "Work"; }

private:
    int m_index;
    int m_work;
};

// An urgency from the bot's index and its own, so that the bots choose
// different behaviours.
class WorkBehaviour final : public ai::Behaviour {
public:
    WorkBehaviour(int index, int slots, int work) : ai::Behaviour(nullptr, nullptr, slots)
    {
        setIdentity(index, index % 2, new WorkPattern(index, slots, work));
    }
    float evaluateUrgency(ai::Bot& bot, bool full, float scale) override
    {
        setReplan(bot, false);
        if (!full)
            return getUrgency(bot);
        float u = 0.0f;
        for (int i = 0; i < 64; ++i)
            u += std::sin(static_cast<float>(bot.getBotIndex() * 7 + getIndex() * 13 + i));
        const float urgency = (1.0f + std::fabs(u)) * scale;
        setUrgency(bot, urgency);
        getPattern()->activateFor(bot);
        return urgency;
    }
    bool isAllowedFor(ai::ObjectInformation*, ai::Bot&) override { return true; }
};

// The bots, each of whose plan steps does the given work.
struct WorkBotsLevel {
    static constexpr int kBehaviours = 4;

    WorkBotsLevel(int bots, int work) : level(bots)
    {
        level.settings.setMaxNumberOfBehaviours(kBehaviours);
        level.settings.setMaxNAutoControllers(bots);
        const int kind = level.settings.getVehicleTypeIndex("Infantery");
        for (int i = 0; i < kBehaviours; ++i) {
            behaviours.push_back(std::make_unique<WorkBehaviour>(i, bots, work));
            level.settings.setBehaviourEntry(kind, i, behaviours.back().get());
        }
        // The kind's interpreter table (the plans here execute themselves).
        level.settings.isInterpreterFree(kind, 0);
        level.world.clock = &steadySeconds;
        for (int id = 0; id < bots; ++id) {
            level.addPlayer(id, 1 + id % 2, static_cast<float>(id), 0.0f);
            level.world.vehicles[100 + id].equipment = kind;
            manager.activateAutoController(id, 1 + id % 2, nullptr);
            ai::Bot& bot = *manager.getBot(id);
            bot.handleVehicleChange(nullptr);
            bot.bindBehavioursForVehicle();
            bot.decide(1.0);
        }
    }
    ~WorkBotsLevel() { manager.reset(); }

    ai::test::BotLevel level;
    std::vector<std::unique_ptr<WorkBehaviour>> behaviours;
    ai::BotManager manager;
};

} // namespace ai::bench

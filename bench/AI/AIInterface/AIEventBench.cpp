// The game's events reaching the AI: the AI event listener's dispatch of
// 10,000 mixed events (the AI channel's records with AI objects, players
// spawning, rounds and core events) against the test AI library, beside the
// same events to an empty handler on the same event manager; and the
// nearest of 100 known mines beside a bare nearest-point loop over the same
// positions (kept in an array, and read from the mines themselves).

#include "AIObjectWorld.h"
#include "EventTestObjects.h"
#include "NeutralPlayer.h"
#include "NeutralPlayerManager.h"

#include "AI/AIInterface/AIGame.h"
#include "AI/AIInterface/AIGameEventListener.h"
#include "AI/AIInterface/QVKnowledge/AIPlayerFactory.h"
#include "AI/Interface/AIEventRecords.h"
#include "Core/EventManager.h"
#include "Game/GameLogic/GameLogic.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace {

// Replays a fixed list of events through the event manager and searches a fixed set of mines, all
// in one world that the first benchmark to run builds and the others reuse. That world holds the
// event manager, the AI side, one player who knows the mines, and the records the events point to.
// Because the world is shared, a benchmark that changes it must put it back before it returns, as
// the empty-handler run does with the listener. Both dispatch runs send the same list, and the
// three searches measure from the same point, so their times compare directly.
constexpr int kEvents = 10000;

class MinePlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    // Appends to what the caller already has in the vector and leaves clearing it to the caller.
    void getKnownMines(std::vector<world::IObject*>& out) override
    {
        out.insert(out.end(), mines.begin(), mines.end());
    }
    std::vector<world::IObject*> mines;
};

class EmptyHandler final : public core::IEventHandler {
public:
    // Counting gives the handler one cheap effect that can be read after the loop.
    void handleEvent(int, int, core::Event*, void*) override { ++heard; }
    long heard = 0;
};

// One sendEvent call kept for replay. The data pointer is not owned, and what it points to must
// outlive the list; some entries carry null.
struct Dispatched {
    int channel;
    int id;
    void* data;
};

struct EventBenchWorld {
    EventBenchWorld()
    {
        // Both globals are set before the AI world is made, so whatever reads them during its
        // construction finds these objects. The AI world is held by pointer for that reason: a
        // plain member would be built before this constructor body runs.
        events = new core::EventManager();
        core::g_eventManager = events;
        world::g_playerManager = &players;
        aiWorld = std::make_unique<ai::test::AIObjectWorld>();
        // Kept call lines would add recording time to each event and grow with the number of
        // iterations.
        aiWorld->library.keepCalls = false;
        aiWorld->library.keepCourierCalls = false;
        player = std::make_unique<MinePlayer>("sapper", 3, 1);
        players.players.push_back(player.get());
        aiPlayer = aiWorld->manager.getPlayerFactory()->createAIPlayer(player.get());
        for (int i = 0; i < 100; ++i) {
            world::IObject* mine = aiWorld->object("mine");
            math::Mat4 transform;
            // 101 is prime, so the 100 x values all differ and jump about while z rises by one:
            // mine 1 is at x 37, mine 2 at 74, mine 3 at 10 (111 - 101). The nearest mine is
            // therefore not simply found at the start or end of the list.
            transform.setTranslation(math::Vec3(static_cast<float>((i * 37) % 101), 0.0f, static_cast<float>(i)));
            mine->setAbsoluteTransformation(transform);
            player->mines.push_back(mine);
            // Same order as the player's mines, so index i means the same mine in both lists.
            positions.push_back(transform.getTranslation());
        }
        tank = std::make_unique<ai::test::EventTestObject>("tank", changes);
        soldier = std::make_unique<ai::test::EventTestObject>("soldier", changes);
        for (ai::test::EventTestObject* o : {tank.get(), soldier.get()}) {
            o->recordChanges = false;
            o->physical.record = false;
        }
        killed = {1, 3, tank.get()};
        took = {tank.get(), soldier.get(), 1, 3, 0};
        left = {soldier.get(), tank.get(), 1, 3, 0, 1};
        order = {3, 5};
        hit = {3};
        status = 1;
        // The table is local, but its entries point at members of this world and at the objects it
        // owns. The copies in the mixed list stay valid only while the world stays at its address.
        const Dispatched kinds[] = {
            {core::kEventCategoryAI, ai::AIEPlayerKilled, &killed},
            {core::kEventCategoryAI, ai::AIEPlayerTookControl, &took},
            {core::kEventCategoryAI, ai::AIEPlayerLeftObject, &left},
            {core::kEventCategoryAI, ai::AIECommanderOrder, &order},
            {core::kEventCategoryAI, ai::AIEKitSetUp, soldier.get()},
            {core::kEventCategoryAI, ai::AIEBotHit, &hit},
            {core::kEventCategoryGame, 6, player.get()},
            {core::kEventCategoryGameLogic, game::ECGameLogicGLGameStatus, &status},
            {core::kEventCategoryCore, core::ECCoreCEChangedSetting, nullptr},
            {2, 3, nullptr},
        };
        // 7 shares no factor with the ten kinds, so the index runs 0, 7, 4, 1, 8, 5, 2, 9, 6, 3
        // and repeats: each kind is sent 1,000 times, never twice in a row.
        for (int i = 0; i < kEvents; ++i)
            mixed.push_back(kinds[(i * 7) % (sizeof kinds / sizeof kinds[0])]);
    }

    core::EventManager* events;
    worldtest::NeutralPlayerManager players;
    std::unique_ptr<ai::test::AIObjectWorld> aiWorld;
    std::unique_ptr<MinePlayer> player;
    ai::IAIPlayer* aiPlayer = nullptr;
    std::vector<math::Vec3> positions;
    // Declared before the two test objects that are given it, so it is built before them and would
    // be destroyed after them.
    std::vector<std::string> changes;
    std::unique_ptr<ai::test::EventTestObject> tank;
    std::unique_ptr<ai::test::EventTestObject> soldier;
    ai::AIPlayerKilledRecord killed;
    ai::AIPlayerTookControlRecord took;
    ai::AIPlayerLeftObjectRecord left;
    ai::AIOrderRecord order;
    ai::AIBotHitRecord hit;
    int status = 1;
    std::vector<Dispatched> mixed;
};

EventBenchWorld& benchWorld()
{
    // Built at the first call and never deleted, so the global event and player managers stay
    // valid for every later benchmark. Callers fetch it before their timed loop, which keeps the
    // building out of the figures.
    static EventBenchWorld* world = new EventBenchWorld();
    return *world;
}

void dispatchAll(EventBenchWorld& w)
{
    for (const Dispatched& d : w.mixed)
        w.events->sendEvent(d.channel, d.id, d.data);
    // Emptied after each pass so that nothing gathers in it from one iteration to the next.
    w.changes.clear();
}

void BM_ListenerDispatchOf10000MixedEvents(benchmark::State& state)
{
    EventBenchWorld& w = benchWorld();
    for (auto _ : state)
        dispatchAll(w);
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_ListenerDispatchOf10000MixedEvents);

void BM_EmptyHandlerDispatchOf10000MixedEvents(benchmark::State& state)
{
    EventBenchWorld& w = benchWorld();
    // The same event manager with the listener's channels heard by an empty
    // handler alone.
    ai::AIGameEventListener* listener = w.aiWorld->manager.getEventListener();
    for (int channel : ai::AIGameEventListener::kChannels)
        w.events->unregisterEventHandler(channel, listener);
    // Lives on the stack, so it has to be unregistered before this function returns.
    EmptyHandler empty;
    for (int channel : ai::AIGameEventListener::kChannels)
        w.events->registerEventHandler(channel, &empty, 0);
    for (auto _ : state)
        dispatchAll(w);
    // Puts the listener back on each channel, since the benchmark library may call this function
    // several times and other benchmarks share the event manager.
    for (int channel : ai::AIGameEventListener::kChannels) {
        w.events->unregisterEventHandler(channel, &empty);
        w.events->registerEventHandler(channel, listener, 0);
    }
    benchmark::DoNotOptimize(empty.heard);
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_EmptyHandlerDispatchOf10000MixedEvents);

void BM_FindNearestKnownExplosiveOf100(benchmark::State& state)
{
    EventBenchWorld& w = benchWorld();
    ai::AIGame& game = *w.aiWorld->manager.getGame();
    // Empty, so no mine is left out of the search.
    const std::vector<int> excluded;
    bool personnel = false;
    math::Vec3 position, axis;
    int id = -1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            game.findNearestKnownExplosive(w.aiPlayer, 50.0f, 0.0f, 50.0f, personnel, position, axis, id, excluded));
        benchmark::DoNotOptimize(id);
    }
    // Counted per mine, as in the two bare loops, to make the rates comparable.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FindNearestKnownExplosiveOf100);

void BM_BareNearestPointLoopOf100(benchmark::State& state)
{
    EventBenchWorld& w = benchWorld();
    for (auto _ : state) {
        float best = FLT_MAX;
        int found = -1;
        for (std::size_t i = 0; i < w.positions.size(); ++i) {
            const math::Vec3& p = w.positions[i];
            const float dx = p.x - 50.0f, dy = p.y, dz = p.z - 50.0f;
            // Squared distances order the points as true distances would, without a square root.
            // From (50, 0, 50) the winner is mine 45 at (49, 0, 45), with 1 + 25 = 26; mine 56 at
            // (52, 0, 56) gives 40.
            const float d = dx * dx + dy * dy + dz * dz;
            if (d < best) {
                best = d;
                found = static_cast<int>(i);
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_BareNearestPointLoopOf100);

// The same loop reading the mines' own world positions.
void BM_BareNearestMineLoopOf100(benchmark::State& state)
{
    EventBenchWorld& w = benchWorld();
    const std::vector<world::IObject*>& mines = w.player->mines;
    for (auto _ : state) {
        float best = FLT_MAX;
        world::IObject* found = nullptr;
        for (world::IObject* mine : mines) {
            // Fetches the transformation through the object on each step, the cost that the array
            // loop avoids.
            const math::Vec3 p = mine->getAbsoluteTransformation().getTranslation();
            const float dx = p.x - 50.0f, dy = p.y, dz = p.z - 50.0f;
            const float d = dx * dx + dy * dy + dz * dz;
            if (d < best) {
                best = d;
                found = mine;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_BareNearestMineLoopOf100);

} // namespace

// The bot stepper's frame with every bot moving beside the same bots idle:
// the whole server in process (the AI library's test-hooks build loaded
// through the real loader) on the sample level's co-op layout with its
// navigation data, 64 bots made and spawned by the game's effector: 32
// soldiers on foot and eight each seated at the wheel of a carrier, a tank,
// a walker and a helicopter placed on the layout.
//
// Measured (manual time) is one frame of the bot stepper for all 64 bots as
// the bot manager runs a bot with no deadline: its path follower's upkeep,
// update, decision, sensing and path-follower step. BM_BotFrameIdle: the
// bots' vehicle kinds hold no behaviour, so no bot has a plan.
// BM_BotFrameMoving: every bot has a plan of one movement statement
// (MoveToFinding on the ground, a plain MoveTo for the helicopters) to a
// point 60 m from where it stood, back to its start once half the bots
// have ended theirs, and the kinds' interpreters write the inputs the
// server's frame acts on. The server's frame and the path searches'
// slice run between the measured frames and are not timed. The moving
// benchmark's counters: its median frame over the idle median of the same
// run (goal at most 2) and its 99th-percentile frame in milliseconds (goal
// below 5); beside them how far a bot went in the repetition and how many
// bots had lost their vehicle (still stepped, given no plan).

#include "BotDriver.h"

#include "AI/Interface/IAIObject.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSoldiers = 32;
constexpr int kPerVehicle = 8;
const char* const kVehicles[] = {"sample_carrier", "sample_tank", "sample_walker", "sample_helicopter"};
constexpr float kTrip = 60.0f;

struct MovingBot {
    int playerId = -1;
    world::IObject* moved = nullptr;
    math::Vec3 start;
    math::Vec3 goal;
    bool flies = false;
};

// The whole server in process, set up once for both benchmarks.
class BotFrameServer final : public ai::test::BotDriverTest {
public:
    BotFrameServer() : BotDriverTest("qv_bench_bot_frame") {}
    void TestBody() override {}

    // Room for the 64 bots: the sample settings allow 16 players.
    void addToMod() override
    {
        const char* path = "mods/qv7300/Settings/serversettings.con";
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::string settings = text.str();
        const std::string line = "sv.maxPlayers 16";
        const auto at = settings.find(line);
        if (at != std::string::npos)
            settings.replace(at, line.size(), "sv.maxPlayers 64");
        std::ofstream(path) << settings;
    }

    bool start(std::string& why)
    {
        SetUp();
        if (!app) {
            why = "the server did not start";
            return false;
        }
        if (!startCoopLayout(64)) {
            why = "the co-op layout did not start";
            return false;
        }
        h = hooks();
        if (!h || h->startPathFinding() < 1) {
            why = "no navigation data";
            return false;
        }
        for (int side : {1, 2})
            h->saiSetDisabled(side, true);

        auto* logic = dynamic_cast<game::ServerGameLogic*>(game::getServerGameLogic());
        if (!logic || !run([&] { return logic->isRoundOpen(); }, 20.0)) {
            why = "the round did not open";
            return false;
        }
        // The layout holds no tank: its script runs as a level placing one
        // would run it.
        runVehicleScript("sample_tank");
        // The soldiers in four rows of eight on the west half, 4 m apart,
        // south of the level's objects.
        for (int i = 0; i < kSoldiers; ++i) {
            const math::Vec3 at(-70.0f + 4.0f * static_cast<float>(i % 8), 0.0f,
                                -85.0f + 5.0f * static_cast<float>(i / 8));
            MovingBot bot;
            if (!spawn(at, bot, why))
                return false;
            bot.moved = world::g_playerManager->getPlayer(bot.playerId)->getVehicle();
            bot.start = bot.moved->getAbsolutePosition();
            bot.goal = bot.start + math::Vec3(kTrip, 0.0f, 0.0f);
            bots.push_back(bot);
        }
        // The vehicles in one row north of the level's objects, each kind's
        // eight 5 m apart, each going north in its own lane, all within the
        // level's combat area (100 m each way of the middle). (Their AI
        // records are made over the frames after they are placed.)
        std::vector<world::IObject*> vehicles;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < kPerVehicle; ++i) {
                const math::Vec3 at(-85.0f + 44.0f * static_cast<float>(k) + 5.0f * static_cast<float>(i), 1.0f,
                                    25.0f);
                world::IObject* vehicle = place(kVehicles[k], at, why);
                if (!vehicle)
                    return false;
                vehicles.push_back(vehicle);
            }
        run([] { return false; }, 3.0);
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < kPerVehicle; ++i) {
                world::IObject* vehicle = vehicles[static_cast<std::size_t>(k * kPerVehicle + i)];
                MovingBot bot;
                if (!spawn(vehicle->getAbsolutePosition() + math::Vec3(0.0f, 0.0f, 6.0f), bot, why) ||
                    !seat(bot, vehicle, why))
                    return false;
                bot.moved = vehicle;
                bot.flies = k == 3;
                bot.start = vehicle->getAbsolutePosition();
                bot.goal = bot.start + math::Vec3(0.0f, bot.flies ? 20.0f : 0.0f, kTrip);
                bots.push_back(bot);
            }
        }
        // Every bot drives its kind's interpreters once the vehicles have
        // settled.
        run([] { return false; }, 2.0);
        ids.clear();
        for (const MovingBot& bot : bots) {
            ai::test::BotDriverView view;
            if (!h->driverView(bot.playerId, &view) || view.vehicleKind < 0 || view.interpreters == 0) {
                why = "bot " + std::to_string(ids.size()) + " has no vehicle kind with interpreters";
                return false;
            }
            ids.push_back(bot.playerId);
        }
        h->chooseSteppedBots(ids.data(), static_cast<int>(ids.size()));
        return true;
    }

    void stop()
    {
        if (h)
            h->chooseSteppedBots(nullptr, 0);
        TearDown();
    }

    // Every kind of the bots holds no behaviour: the bots stand idle.
    bool makeIdle()
    {
        for (std::size_t i = 0; i < bots.size(); ++i)
            if (h->scriptedKindOnly(bots[i].playerId) < 0) {
                ai::test::BotDriverView view;
                h->driverView(bots[i].playerId, &view);
                std::fprintf(stderr, "bench_bot_frame: bot %zu (player %d, handle %d, kind %d) has no vehicle kind\n",
                             i, bots[i].playerId, view.vehicleHandle, view.vehicleKind);
                return false;
            }
        return true;
    }

    // Every bot gets its plan to its goal (there) or back to its start.
    // A bot whose vehicle was wrecked on the way (carriers driving side by
    // side can run into each other) has no vehicle kind left to move with:
    // it is still stepped, but given no plan, and counted in lost.
    bool giveTrips(bool there)
    {
        std::vector<float> orders;
        std::vector<int> given;
        lost = 0;
        for (const MovingBot& bot : bots) {
            ai::test::BotDriverView view;
            if (!h->driverView(bot.playerId, &view) || view.vehicleKind < 0) {
                ++lost;
                continue;
            }
            given.push_back(bot.playerId);
            const math::Vec3 to = there ? bot.goal : bot.start + math::Vec3(0.0f, bot.flies ? 20.0f : 0.0f, 0.0f);
            if (bot.flies)
                orders.insert(orders.end(), {1.0f, to.x, to.y, to.z, 20.0f, 20.0f});
            else
                orders.insert(orders.end(), {0.0f, to.x, to.y, to.z, 4.0f, 0.0f});
        }
        return !given.empty() &&
               h->giveMovePlans(given.data(), orders.data(), static_cast<int>(given.size())) ==
                   static_cast<int>(given.size());
    }

    int running() const
    {
        int count = 0;
        for (const MovingBot& bot : bots)
            count += h->movePlansRunning(bot.playerId) == 1 ? 1 : 0;
        return count;
    }

    // One server frame with the path searches' slice, then the measured
    // bot frame; its seconds.
    double frame()
    {
        int frames = 0;
        run([&] { return frames++ > 0; }, 5.0);
        h->updatePathFinding(1.0 / 30.0 * 0.2);
        const Clock::time_point begin = Clock::now();
        for (int id : ids)
            h->botFollowerUpkeep(id);
        benchmark::DoNotOptimize(h->stepBots());
        return std::chrono::duration<double>(Clock::now() - begin).count();
    }

    // Frames without measuring, so that the bots settle after a change.
    void settle(double seconds)
    {
        run([&] {
            h->updatePathFinding(1.0 / 30.0 * 0.2);
            for (int id : ids)
                h->botFollowerUpkeep(id);
            h->stepBots();
            return false;
        }, seconds);
    }

    const ai::test::BotmindTestHooks* h = nullptr;
    std::vector<MovingBot> bots;
    int lost = 0;
    std::vector<int> ids;

private:
    bool spawn(const math::Vec3& at, MovingBot& bot, std::string& why)
    {
        const int id = h->createSideBotPlayer(1, at.x, at.y, at.z);
        if (id < 0) {
            why = "the effector made no player (" + std::to_string(id) + ") for bot " + std::to_string(bots.size());
            return false;
        }
        world::IPlayer* player = nullptr;
        if (!run([&] {
                player = world::g_playerManager->getPlayer(id);
                return player && player->isAlive() && player->getDefaultVehicle();
            }, 30.0)) {
            why = "bot " + std::to_string(bots.size()) + " did not spawn";
            return false;
        }
        if (!h->addBot(id, 1)) {
            why = "AIMain refused bot " + std::to_string(bots.size());
            return false;
        }
        if (auto* gamePlayer = dynamic_cast<game::Player*>(player))
            gamePlayer->setFreeCameraActive(false);
        bot.playerId = id;
        return true;
    }

    world::IObject* place(const char* name, const math::Vec3& at, std::string& why)
    {
        game::ObjectCreationRecord made;
        made.objectTemplate = world::g_objectTemplateManager->findTemplate(name);
        made.position = at;
        game::IGameServer* server = game::findGameServer();
        if (!made.objectTemplate || !server || !server->createObject(made)) {
            why = std::string("could not place a ") + name;
            return nullptr;
        }
        run([] { return false; }, 0.5);
        world::IObject* placed = findVehicle(name, at);
        if (!placed || (placed->getAbsolutePosition() - at).length() > 6.0f) {
            why = std::string("no free ") + name + " where it was placed";
            return nullptr;
        }
        return placed;
    }

    // The effector seats the bot at the vehicle's wheel, which keeps the
    // vehicle's own kind.
    bool seat(const MovingBot& bot, world::IObject* vehicle, std::string& why)
    {
        world::IObject* seatObject = seatOf(vehicle, 0);
        ai::IAIObject* record = aiObjectOf(seatObject);
        world::IPlayer* player = world::g_playerManager->getPlayer(bot.playerId);
        if (!record || !h->botPutIntoObject(bot.playerId, record) || player->getVehicle() != seatObject) {
            why = "the effector did not seat bot " + std::to_string(bots.size()) + (record ? "" : " (no record)") +
                  (seatObject ? "" : " (no seat)") + (vehicle->isObjectDestroyed() ? " (destroyed)" : "");
            return false;
        }
        const int expected = record->getKnowledge(1, false);
        if (expected < 0) {
            why = "the seat of bot " + std::to_string(bots.size()) + " has no AI record for its side";
            return false;
        }
        ai::test::BotDriverView view;
        if (!run([&] { return h->driverView(bot.playerId, &view) && view.vehicleHandle == expected; }, 5.0)) {
            why = "the records of bot " + std::to_string(bots.size()) + " did not move to its seat";
            return false;
        }
        return true;
    }
};

BotFrameServer* g_server = nullptr;
std::vector<double> g_idleFrames;

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

void BM_BotFrameIdle(benchmark::State& state)
{
    if (!g_server->makeIdle()) {
        state.SkipWithError("the bots' kinds did not take the idle state");
        return;
    }
    g_server->settle(1.0);
    for (auto _ : state) {
        const double seconds = g_server->frame();
        g_idleFrames.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["bots"] = static_cast<double>(g_server->ids.size());
}

void BM_BotFrameMoving(benchmark::State& state)
{
    bool there = true;
    if (!g_server->giveTrips(there)) {
        state.SkipWithError("the bots were not given their plans");
        return;
    }
    g_server->settle(1.0);
    std::vector<double> frames;
    int moving = 0;
    // How far the bots' soldiers and vehicles went: the benchmark measures
    // bots that do move.
    std::vector<math::Vec3> last;
    for (const MovingBot& bot : g_server->bots)
        last.push_back(bot.moved->getAbsolutePosition());
    double travelled = 0.0;
    for (auto _ : state) {
        const double seconds = g_server->frame();
        frames.push_back(seconds);
        state.SetIterationTime(seconds);
        for (std::size_t i = 0; i < last.size(); ++i) {
            const math::Vec3 now = g_server->bots[i].moved->getAbsolutePosition();
            travelled += (now - last[i]).length();
            last[i] = now;
        }
        const int running = g_server->running();
        moving = std::max(moving, running);
        // Once half the bots have ended theirs, every bot turns back.
        if (running < (static_cast<int>(g_server->ids.size()) - g_server->lost) / 2) {
            state.PauseTiming();
            there = !there;
            g_server->giveTrips(there);
            state.ResumeTiming();
        }
    }
    const double idle = percentile(g_idleFrames, 0.5);
    state.counters["ratio_to_idle"] = idle > 0.0 ? percentile(frames, 0.5) / idle : 0.0;
    state.counters["p99_ms"] = 1000.0 * percentile(frames, 0.99);
    state.counters["plans_running_max"] = moving;
    state.counters["bots_lost"] = g_server->lost;
    state.counters["metres_a_bot"] = travelled / static_cast<double>(std::max<std::size_t>(1, last.size()));
}

// 300 frames (10 s of game time) a repetition.
BENCHMARK(BM_BotFrameIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_BotFrameMoving)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BotFrameServer server;
    std::string why;
    if (!server.start(why)) {
        std::fprintf(stderr, "bench_bot_frame: %s\n", why.c_str());
        server.stop();
        return 1;
    }
    g_server = &server;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server = nullptr;
    server.stop();
    return 0;
}

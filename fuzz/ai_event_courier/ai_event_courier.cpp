// The game's reports to the AI library as bytes: event courier and
// collision handler calls with any player ids, sides, values and positions
// (not finite ones included) and objects from a small pool or none, against
// AIMain with four bots of eight players, stepped now and then. What a user
// would see must hold: no crash, no bot made or lost by an event, the
// player-id map within its cap, every mapped id naming the bot of that
// player, and the counts of deactivated bots and humans within bounds.

#include "AI/Main/AICollisionHandler.h"
#include "AI/Main/AIEventCourier.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "BotManagerFixtures.h"
#include "support/ValueReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Ids from -1 over 12 values, numbers in steps of 0.5.
class Reader : public fuzz::IdReader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : IdReader(data, size, 12, -1, 0.5f) {}
};

#define require(condition) fuzz::requireAt((condition), "ai_event_courier", __LINE__)

constexpr int kPlayers = 8;
constexpr int kBots = 4;

struct Level {
    Level()
    {
        level.settings.setMaxNBots(kBots);
        for (int id = 0; id < kPlayers; ++id)
            level.addPlayer(id, 1 + id % 2, static_cast<float>(id) * 5.0f, 0.0f);
        main = std::make_unique<ai::AIMain>();
        main->init();
        for (int id = 0; id < kBots; ++id)
            require(main->addBot(id, 1 + id % 2, nullptr, nullptr));
        strangers[0].team = 2;
        strangers[1].team = 0;
        strangers[2].team = 7;
        for (auto& stranger : strangers)
            stranger.handles[1] = stranger.handles[2] = 500;
    }

    ai::IAIObject* object(Reader& in)
    {
        const std::uint8_t which = in.byte() % 6;
        if (which < 3)
            return &strangers[which];
        if (which < 5)
            return &level.objects[in.byte() % kPlayers];
        return nullptr;
    }

    ai::test::BotLevel level;
    std::unique_ptr<ai::AIMain> main;
    ai::AIEventCourier events;
    ai::AICollisionHandler collisions;
    ai::test::ScriptedAIObject strangers[3];
};

// Runs after every call, over the whole player-id map (up to 4,096
// entries): it reads the map in place and is left out of the coverage
// instrumentation, whose comparisons here would only cost time and steer
// the fuzzer towards the checker's own branches.
__attribute__((no_sanitize("coverage"))) void checkLevel(Level& world)
{
    ai::BotManager& manager = world.main->getBotManager();
    require(manager.getBotCount() == kBots);
    const std::vector<int>& map = manager.getPlayerMap();
    require(map.size() <= static_cast<std::size_t>(ai::BotManager::kMaxPlayerMap));
    require(manager.getDeactivatedBotCount() >= 0 && manager.getDeactivatedBotCount() <= kBots);
    // Every mapped id names the bot of that player: each bot is named by
    // at most its own player's id, and every entry is -1 or such a bot.
    int players[kBots];
    for (int index = 0; index < kBots; ++index) {
        ai::Bot* bot = manager.getBot(index);
        require(bot != nullptr);
        players[index] = bot->getPlayerIndex();
    }
    const int* entries = map.data();
    const std::size_t size = map.size();
    for (std::size_t id = 0; id < size; ++id) {
        const int index = entries[id];
        if (index == -1)
            continue;
        require(index >= 0 && index < kBots && players[index] == static_cast<int>(id));
    }
    require(std::abs(world.main->getHumanCount()) <= 1 << 20);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Level world;
    Reader in(data, size);
    ai::AIEventCourier& events = world.events;
    ai::AICollisionHandler& collisions = world.collisions;
    for (int step = 0; step < 256 && in.more(); ++step) {
        const std::uint8_t op = in.byte();
        switch (op % 40) {
        case 0: events.onPlayerSpawned(in.id()); break;
        case 1: events.onPlayerRemoved(in.id(), in.id()); break;
        case 2: events.onPlayerJoined(in.byte() & 1); break;
        case 3: events.onPlayerLeft(in.id()); break;
        case 4: events.onPlayerKilled(in.id(), world.object(in), world.object(in)); break;
        case 5: events.onPlayerEnteredBotVehicle(world.object(in), in.id()); break;
        case 6: events.onRoundStarting(); break;
        case 7: events.onFillUpBots(); break;
        case 8: events.onLevelReset(); break;
        case 9: events.onPlayerEnteredObject(in.id(), world.object(in)); break;
        case 10: events.onPlayerDown(in.id(), world.object(in)); break;
        case 11: events.onObjectGone(static_cast<std::uint32_t>(in.id())); break;
        case 12: events.onBotFlagged(in.id()); break;
        case 13: events.onCommanderTarget(in.id(), in.number(), in.number()); break;
        case 14: events.onStrategicEventB(in.id(), in.id(), in.point()); break;
        case 15: events.onSideStrategyOff(in.id(), in.id()); break;
        case 16: events.onSquadMemberAssigned(in.id(), in.id(), in.id()); break;
        case 17: events.onBotRadioRequest(in.id(), in.id()); break;
        case 18: events.onSquadsRebuilt(); break;
        case 19: {
            int obstacle = in.id();
            events.onPathObstacleA(obstacle, in.byte() & 1, in.point(), in.point(), math::Mat4());
            events.onPathObstacleAdded(in.id(), world.object(in));
            events.onPathObstacleRemoved(in.id(), world.object(in));
            break;
        }
        case 20: events.onStrategicObjectsReady(); break;
        case 21: events.onBalanceSide(in.id()); break;
        case 22: events.onPlayerChangedSide(in.id(), in.id()); break;
        case 23: {
            ai::EnemiesSpottedRecord record;
            record.side = in.id();
            record.kind = in.id();
            for (int n = in.byte() % 6; n > 0; --n)
                record.players.push_back(in.id());
            events.onEnemiesSpotted(record);
            break;
        }
        case 24: {
            ai::AIContactRecord contact;
            contact.playerId = in.id();
            contact.first = in.number();
            contact.second = in.number();
            contact.other = world.object(in);
            contact.value = in.number();
            contact.pending = in.byte() & 1;
            const float answer = collisions.onContact(contact);
            require(std::isfinite(answer));
            break;
        }
        case 25: collisions.onProjectilePassed(world.object(in), in.point()); break;
        case 26: {
            ai::AIProjectileRecord projectile;
            projectile.dangerRadius = in.number();
            projectile.strength = in.number();
            projectile.spent = in.byte() & 1;
            collisions.onProjectileImpact(world.object(in), in.point(), in.byte() & 1 ? &projectile : nullptr);
            break;
        }
        case 27: collisions.onObjectsTouched(world.object(in), world.object(in)); break;
        case 28: collisions.onBotHit(world.object(in), in.id(), in.number(), in.point(), nullptr); break;
        case 29: collisions.onPlayerHitObject(in.id(), in.id(), in.point(), ai::AIHitRecord(), world.object(in)); break;
        case 30: collisions.onBotTouched(in.id(), in.number(), in.number(), world.object(in), in.number()); break;
        case 31: collisions.onBotShotAt(in.id(), in.id(), in.point(), nullptr); break;
        case 32: events.onSquadOrderRefused3(in.id()); break;
        case 33: events.onSquadMemberEvent(world.object(in), in.id()); break;
        case 34: events.updatePathTool(in.byte() & 1); break;
        default: world.main->update(); break;
        }
        checkLevel(world);
    }
    return 0;
}

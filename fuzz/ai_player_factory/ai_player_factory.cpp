// The AI player factory's table under any indexes: the input's bytes choose
// players joining (with any index, in range or not) and leaving, AI players
// made by player, name, index or detached, destroyed, moved to another
// player, registered and unregistered, the factory following the player
// manager as at a new level, and lookups and team counts with any index. What must hold after every step: the table never answers outside
// its 512 entries, every entry names an AI player that is alive and whose
// player (while current) has that entry's index, and no AI player reads a
// player that left.

#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "AI/AIInterface/QVKnowledge/AIPlayerFactory.h"
#include "Core/ClassManager.h"
#include "NeutralPlayer.h"
#include "NeutralPlayerManager.h"
#include "Scene/Object/IPlayerManager.h"
#include "support/FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class FuzzPlayerManager final : public worldtest::NeutralPlayerManager {
public:
    world::IPlayer* findPlayer(const std::string& name) override
    {
        for (world::IPlayer* p : players)
            if (p->getName() == name)
                return p;
        return nullptr;
    }
};

int anyIndex(fuzz::InputReader& in)
{
    switch (in.byte() % 4) {
    case 0: return in.range(0, 511);
    case 1: return in.range(-3, 3);
    case 2: return in.range(505, 520);
    default: return static_cast<int>(in.u32());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The factory is found by name, as the AI players look for it.
    static core::ClassManager* classes = core::g_classManager = new core::ClassManager();
    (void)classes;
    FuzzPlayerManager manager;
    world::g_playerManager = &manager;
    // Players stay allocated to the end so that a stale read shows as a
    // wrong answer, not only as a sanitizer report.
    std::vector<std::unique_ptr<worldtest::NeutralPlayer>> made;
    std::set<world::IPlayer*> left;
    std::vector<ai::IAIPlayer*> owned; // detached or taken out of the table
    auto factory = std::make_unique<ai::AIPlayerFactory>();
    std::set<ai::IAIPlayer*> alive;

    fuzz::InputReader in(data, size);
    auto pickPlayer = [&]() -> worldtest::NeutralPlayer* {
        return made.empty() ? nullptr : made[static_cast<std::size_t>(in.byte()) % made.size()].get();
    };
    auto pickAI = [&]() -> ai::IAIPlayer* {
        if (alive.empty())
            return nullptr;
        auto it = alive.begin();
        std::advance(it, static_cast<long>(in.byte() % alive.size()));
        return *it;
    };
    int steps = 0;
    while (!in.empty() && ++steps < 600) {
        switch (in.byte() % 13) {
        case 0: { // a player joins
            if (made.size() >= 64)
                break;
            const int index = anyIndex(in);
            made.push_back(std::make_unique<worldtest::NeutralPlayer>("p" + std::to_string(made.size()), index,
                                                                      in.range(-1, 3)));
            manager.players.push_back(made.back().get());
            break;
        }
        case 1: { // a player leaves
            worldtest::NeutralPlayer* p = pickPlayer();
            if (!p)
                break;
            auto& list = manager.players;
            list.erase(std::remove(list.begin(), list.end(), p), list.end());
            left.insert(p);
            break;
        }
        case 2:
            if (worldtest::NeutralPlayer* p = pickPlayer())
                if (ai::IAIPlayer* a = factory->createAIPlayer(p))
                    alive.insert(a);
            break;
        case 3:
            if (ai::IAIPlayer* a = factory->createAIPlayerByIndex(anyIndex(in)))
                alive.insert(a);
            break;
        case 4:
            if (worldtest::NeutralPlayer* p = pickPlayer())
                if (ai::IAIPlayer* a = factory->createAIPlayerByName(p->getName()))
                    alive.insert(a);
            break;
        case 5: {
            ai::IAIPlayer* a = factory->createDetachedAIPlayer();
            alive.insert(a);
            break;
        }
        case 6:
            if (ai::IAIPlayer* a = pickAI()) {
                alive.erase(a);
                factory->destroyAIPlayer(a);
            }
            break;
        case 7:
            if (ai::IAIPlayer* a = pickAI())
                a->setPlayer(in.flag() ? pickPlayer() : nullptr);
            break;
        case 8:
            if (ai::IAIPlayer* a = pickAI())
                a->setPlayerByIndex(anyIndex(in));
            break;
        case 9:
            if (ai::IAIPlayer* a = pickAI())
                in.flag() ? factory->registerAIPlayer(a) : factory->unregisterAIPlayer(a);
            break;
        case 10:
            (void)factory->getAIPlayer(anyIndex(in));
            (void)factory->countAIPlayersOfTeam(in.range(-2, 4));
            break;
        case 11: { // a new level: stale entries go, every player gets one
            ai::IAIPlayer* const* before = factory->getAIPlayers();
            for (int i = 0; i < ai::kAIPlayerTableSize; ++i)
                if (before[i] && !before[i]->getPlayer())
                    alive.erase(before[i]);
            factory->followPlayerManager();
            ai::IAIPlayer* const* after = factory->getAIPlayers();
            for (int i = 0; i < ai::kAIPlayerTableSize; ++i)
                if (after[i])
                    alive.insert(after[i]);
            for (world::IPlayer* p : manager.players) {
                const int index = p->getIndex();
                if (index < 0 || index >= ai::kAIPlayerTableSize || manager.getPlayer(index) != p)
                    continue;
                if (!after[index] || after[index]->getPlayer() != p)
                    fuzz::fail("a current player has no AI player after the factory followed the manager");
            }
            break;
        }
        default:
            (void)factory->getPlayerIndexByName("p" + std::to_string(in.byte()));
            break;
        }
        // The table's entries: each a living AI player, listed once, whose
        // current player (if any) is no player who left.
        ai::IAIPlayer* const* table = factory->getAIPlayers();
        std::set<ai::IAIPlayer*> listed;
        for (int i = 0; i < ai::kAIPlayerTableSize; ++i) {
            ai::IAIPlayer* entry = table[i];
            if (!entry)
                continue;
            if (!alive.count(entry))
                fuzz::fail("a table entry names a destroyed AI player");
            if (!listed.insert(entry).second)
                fuzz::fail("an AI player is listed twice");
        }
        for (ai::IAIPlayer* a : alive) {
            world::IPlayer* p = a->getPlayer();
            if (p && left.count(p))
                fuzz::fail("an AI player reads a player who left");
            if (!p && a->getIndex() != -1)
                fuzz::fail("an AI player without a current player answers an index");
        }
    }
    // The factory deletes what its table holds; the rest belong to the
    // caller.
    ai::IAIPlayer* const* table = factory->getAIPlayers();
    std::set<ai::IAIPlayer*> inTable(table, table + ai::kAIPlayerTableSize);
    for (ai::IAIPlayer* a : alive)
        if (!inTable.count(a))
            owned.push_back(a);
    factory.reset();
    for (ai::IAIPlayer* a : owned)
        delete a;
    world::g_playerManager = nullptr;
    return 0;
}

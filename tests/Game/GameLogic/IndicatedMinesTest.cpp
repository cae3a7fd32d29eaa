// The players' known mines: one scan of the world a game second, shared by
// every player who asks, and a mine gone between two scans left out.

#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/GameLogic/IndicatedMines.h"
#include "Game/GameLogic/Player.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace game {
namespace {

class IndicatedMinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!core::g_eventManager) {
            core::g_eventManager = new core::EventManager();
            m_ownsEvents = true;
        }
        m_objectManager = new world::ObjectManager();
        world::g_objectManager = m_objectManager;
        core::setGameTime(100.0);
        // The scan counts its runs and finds the objects the test lays.
        IndicatedMines::shared().setScan([this](std::vector<world::ObjectHandlePtr>& out) {
            ++scans;
            for (world::Object* mine : mines)
                out.emplace_back(mine->getHandle());
        });
    }
    void TearDown() override
    {
        IndicatedMines::shared().setScan(nullptr);
        for (Player* p : m_players)
            p->release();
        m_objectManager->shutdown();
        m_objectManager->release();
        world::g_objectManager = nullptr;
        if (m_ownsEvents) {
            core::g_eventManager->release();
            core::g_eventManager = nullptr;
        }
        core::setGameTime(0.0);
    }
    Player& player(int index)
    {
        auto* p = new Player(index);
        m_players.push_back(p);
        return *p;
    }
    world::Object* mine()
    {
        auto* o = new world::Object(nullptr);
        o->initialize();
        mines.push_back(o);
        return o;
    }
    static std::vector<world::IObject*> knownBy(Player& p)
    {
        std::vector<world::IObject*> known;
        p.getKnownMines(known);
        return known;
    }

    int scans = 0;
    std::vector<world::Object*> mines;

private:
    std::vector<Player*> m_players;
    world::ObjectManager* m_objectManager = nullptr;
    bool m_ownsEvents = false;
};

TEST_F(IndicatedMinesTest, ManyPlayersShareOneScanAGameSecond)
{
    world::Object* first = mine();
    world::Object* second = mine();
    std::vector<Player*> players;
    for (int i = 0; i < 32; ++i)
        players.push_back(&player(i));
    const std::vector<world::IObject*> both{first, second};
    for (Player* p : players)
        EXPECT_EQ(knownBy(*p), both);
    EXPECT_EQ(scans, 1);

    // Within the second every player still reads the first scan, even of a
    // mine laid since.
    world::Object* third = mine();
    core::setGameTime(100.9);
    for (Player* p : players)
        EXPECT_EQ(knownBy(*p), both);
    EXPECT_EQ(scans, 1);

    // A second later one scan finds the new mine for all of them.
    core::setGameTime(101.0);
    const std::vector<world::IObject*> all{first, second, third};
    for (Player* p : players)
        EXPECT_EQ(knownBy(*p), all);
    EXPECT_EQ(scans, 2);

    // A clock set back (a new level) scans at once.
    core::setGameTime(0.0);
    EXPECT_EQ(knownBy(*players.back()), all);
    EXPECT_EQ(scans, 3);
}

TEST_F(IndicatedMinesTest, AMineGoneSinceTheScanIsLeftOut)
{
    world::Object* cleared = mine();
    world::Object* kept = mine();
    Player& ann = player(0);
    Player& bob = player(1);
    ASSERT_EQ(knownBy(ann).size(), 2u);
    mines = {kept};
    world::g_objectManager->deleteObject(cleared);
    const std::vector<world::IObject*> left{kept};
    EXPECT_EQ(knownBy(bob), left);
    EXPECT_EQ(knownBy(ann), left);
    EXPECT_EQ(scans, 1);
}

} // namespace
} // namespace game

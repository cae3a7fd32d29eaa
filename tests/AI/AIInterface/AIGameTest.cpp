// The game's answers to the AI library about the match: squad sizes, the
// view distance the fog allows (beside fog_model.py, which made the
// expected distances), the nearest known explosive, the level path, the
// menu settings of the dedicated server and the answers for ids the game
// does not know.

#include "AIObjectWorld.h"
#include "NeutralPlayer.h"
#include "NeutralPlayerManager.h"

#include "AI/AIInterface/AIGame.h"
#include "AI/AIInterface/QVKnowledge/AIPlayerFactory.h"
#include "Core/SettingsRepository.h"
#include "Scene/Object/ObjectManager.h"
#include "Game/ServerSettings/ServerSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace aigametest {

// A player whose known mines are whatever a test puts into the list, in that order. The order
// matters, because it decides between mines at equal distance and which of them fall past the
// hundredth.
class MinePlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    void getKnownMines(std::vector<world::IObject*>& out) override
    {
        out.insert(out.end(), mines.begin(), mines.end());
    }
    std::vector<world::IObject*> mines;
};

// An object manager, so that the mines have ids of their own.
struct ObjectIds {
    ObjectIds() : manager(new world::ObjectManager()) { world::g_objectManager = manager; }
    // The manager is shut down before its reference is given up, and the global is cleared last.
    ~ObjectIds()
    {
        manager->shutdown();
        manager->release();
        world::g_objectManager = nullptr;
    }
    world::ObjectManager* manager;
};

class AIGameTest : public ::testing::Test {
protected:
    void SetUp() override { world::g_playerManager = &players; }
    void TearDown() override
    {
        world::g_playerManager = nullptr;
        // One test points this global at settings on its own stack. Clearing it here keeps the
        // pointer from reaching the next test.
        game::g_serverSettings = nullptr;
    }
    ai::AIGame& game() { return *aiWorld.manager.getGame(); }
    core::SettingsRepository& repository() { return *core::g_settingsRepository; }
    world::IObject* mineAt(float x, float y, float z)
    {
        world::IObject* mine = aiWorld.object("mine");
        math::Mat4 transform;
        transform.setTranslation(math::Vec3(x, y, z));
        mine->setAbsoluteTransformation(transform);
        return mine;
    }

    // Declared first, so that the object manager exists before the AI world makes objects and is
    // destroyed after that world.
    ObjectIds ids;
    worldtest::NeutralPlayerManager players;
    ai::test::AIObjectWorld aiWorld;
};

TEST_F(AIGameTest, SquadsAndTheFixedAnswers)
{
    EXPECT_EQ(game().getSquadSlotCount(), 10);
    EXPECT_EQ(game().getMaxSquadSize(), 6);
    EXPECT_TRUE(game().alwaysTrue());
    // No game runs: nothing is a server and no round is played.
    EXPECT_FALSE(game().isServer());
    EXPECT_FALSE(game().isRoundPlaying());
}

TEST_F(AIGameTest, TheFogLoopGivesTheModelsDistances)
{
    struct Row {
        float start, end, a, b;
        int level;
        float distance;
    };
    // fog_model.py's output.
    const Row rows[] = {
        {0, 100, 1, 0.5f, 850, 66.99999237060547f}, {0, 0, 0, 0, 850, 0.0f},      {450, 450, 0, 0, 1000, 300.0f},
        {0, 1000, 0, 0, 1000, 300.0f},              {100, 200, 2, 1, 850, 141.0f}, {0, 200, 0, 0.9f, 850, 202.0f},
        {0, 200, 0.1f, 0.1f, 850, 200.0f},          {50, 250, 0, 0.79f, 120, 120.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.start) + " " + std::to_string(row.end) + " " + std::to_string(row.a) + " " +
                     std::to_string(row.b));
        // Both settings are written for each row and the distance is asked again, so the game has
        // to read them afresh instead of keeping an earlier answer.
        repository().setVec4("GSFogStartEndAndBase", math::Vec4(row.start, row.end, row.a, row.b));
        repository().setInt("GSViewDistance", row.level);
        EXPECT_FLOAT_EQ(game().getViewDistance(), row.distance);
    }
}

TEST_F(AIGameTest, AnyFogGivesAFiniteViewDistance)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The fogs hold NaN, infinite ends in both directions and a start far beyond its end, inputs
    // on which a loop stepping through the fog might not finish.
    const math::Vec4 fogs[] = {{nan, nan, nan, nan}, {0, inf, 1, 0.5f}, {0, -inf, 1, 0.5f},
                               {-inf, inf, 0, 0},    {1e38f, -1e38f, 0, 0}, {0, 100, inf, nan}};
    for (const math::Vec4& fog : fogs) {
        repository().setVec4("GSFogStartEndAndBase", fog);
        const float d = game().getViewDistance();
        // The upper bound below would let minus infinity pass, so finiteness is checked on its
        // own.
        EXPECT_TRUE(std::isfinite(d)) << fog.x << " " << fog.y << " " << fog.z << " " << fog.w;
        EXPECT_LE(d, 300.0f);
    }
}

TEST_F(AIGameTest, TheNearestKnownExplosiveKeepsTheFirstOfEqualsAndLooksAtOneHundred)
{
    MinePlayer player("sapper", 3, 1);
    players.players.push_back(&player);
    ai::IAIPlayer* aiPlayer = aiWorld.manager.getPlayerFactory()->createAIPlayer(&player);
    world::IObject* first = mineAt(10, 0, 0);
    world::IObject* second = mineAt(-10, 0, 0);
    world::IObject* far = mineAt(50, 0, 0);
    // The far mine comes first, so the search has to replace it with a nearer one. The next two
    // are both 10 away, and the earlier in the list must win.
    player.mines = {far, first, second};
    bool personnel = false;
    math::Vec3 position, axis;
    int id = -1;
    // Without distinct ids the comparisons below could not tell the two mines apart.
    ASSERT_NE(first->getObjectId(), second->getObjectId());
    ASSERT_TRUE(game().findNearestKnownExplosive(aiPlayer, 0, 0, 0, personnel, position, axis, id, {}));
    EXPECT_EQ(id, static_cast<int>(first->getObjectId()));
    EXPECT_FLOAT_EQ(position.x, 10.0f);
    EXPECT_TRUE(personnel);

    // Excluded ids are passed over.
    const std::vector<int> excluded{static_cast<int>(first->getObjectId())};
    ASSERT_TRUE(game().findNearestKnownExplosive(aiPlayer, 0, 0, 0, personnel, position, axis, id, excluded));
    EXPECT_EQ(id, static_cast<int>(second->getObjectId()));

    // The 101st is never looked at, however near.
    player.mines.assign(100, far);
    world::IObject* nearest = mineAt(1, 0, 0);
    player.mines.push_back(nearest);
    ASSERT_TRUE(game().findNearestKnownExplosive(aiPlayer, 0, 0, 0, personnel, position, axis, id, {}));
    EXPECT_EQ(id, static_cast<int>(far->getObjectId()));

    // Nothing known: false, the outputs untouched.
    player.mines.clear();
    // A value no earlier call produced, so that any write to the id would be noticed.
    id = 12345;
    EXPECT_FALSE(game().findNearestKnownExplosive(aiPlayer, 0, 0, 0, personnel, position, axis, id, {}));
    EXPECT_EQ(id, 12345);
    EXPECT_FALSE(game().findNearestKnownExplosive(nullptr, 0, 0, 0, personnel, position, axis, id, {}));
    // The player is a local that dies before the fixture, so the manager's list must not keep its
    // pointer.
    players.players.clear();
}

TEST_F(AIGameTest, TheLevelPathJoinsItsSettingsWithoutASeparator)
{
    // With neither setting made the path is empty.
    EXPECT_EQ(game().getLevelPath(), "");
    repository().setString("GSLevelDirectory", "Levels");
    repository().setString("GSLoadLevel", "sample_coop");
    EXPECT_EQ(game().getLevelPath(), "Levelssample_coop");
}

TEST_F(AIGameTest, TheServerAnswersItsMenuSettingsAndBotSkill)
{
    int maxBots = -1;
    bool includeHumans = false;
    float skill = -1.0f;
    // Without server settings the call fails and leaves maxBots at the -1 it was given.
    EXPECT_FALSE(game().getMenuSettings(maxBots, includeHumans, skill));
    EXPECT_EQ(maxBots, -1);
    game::ServerSettings settings;
    game::g_serverSettings = &settings;
    settings.setBotSkill(0.3f);
    EXPECT_TRUE(game().getMenuSettings(maxBots, includeHumans, skill));
    EXPECT_EQ(maxBots, settings.getMaxPlayers());
    EXPECT_TRUE(includeHumans);
    // The menu skill is 0.8 although the bot skill was set to 0.3, so the two answers must not be
    // taken for the same setting. getBotSkill gives the 0.3.
    EXPECT_FLOAT_EQ(skill, 0.8f);
    EXPECT_FLOAT_EQ(game().getBotSkill(), 0.3f);
    EXPECT_EQ(game().getMaxPlayers(), settings.getMaxPlayers());
}

TEST_F(AIGameTest, UnknownIdsAndTeamsAnswerNothing)
{
    EXPECT_FALSE(game().canTeamSpawnAtGroup(1, 0));
    EXPECT_FALSE(game().canTeamSpawnAtGroup(1, 77));
    EXPECT_FALSE(game().doesGroupSpawnIntoVehicle(0));
    EXPECT_EQ(game().getGroupSpawnVehicleValue(0, 1), 0);
    EXPECT_EQ(game().getSpawnGroupPosition(77), nullptr);
    EXPECT_EQ(game().getControlPointTeam(5), -1);
    EXPECT_EQ(game().getControlPointProgress(5), 0.0f);
    EXPECT_EQ(game().countControlPoints(1), 0);
    EXPECT_EQ(game().findControlPointInArea(math::Vec2(0, 0), math::Vec2(1, 1)), -1);
    EXPECT_EQ(game().getTickets(3), 0);
    EXPECT_TRUE(game().getSpawnGroups(1).empty());
    // The vector starts with one element. Its size must still be 1 afterwards, which shows that
    // the two calls neither empty the list nor add to it when there is nothing to report.
    std::vector<math::Vec3> positions(1);
    game().getInfantrySpawnPositions(positions);
    game().getControlPointPositions(positions);
    EXPECT_EQ(positions.size(), 1u);
}

} // namespace aigametest

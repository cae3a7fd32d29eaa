// Behaviour decisions of AIMain's own bots on the whole server in process:
// four bots made by the game's effector, added by AI.addBot and spawned as
// soldiers bind the infantry kind's behaviours that the mod's AI scripts
// give (Idle, Avoid, MoveTo), the hooks' stepper runs their decisions, and
// the choice follows the committed urgencies with the 0.87/1.15 band and is
// stamped with the decision's game time. AI.writeBotPlans writes each bot's
// plan.

#include "tests/AI/Support/BotDriver.h"

#include "AppTestSupport.h"
#include "IO/File/IFileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ai::test::BotDecisionView;

class BehaviourDecisionServerTest : public ai::test::BotDriverTest {
protected:
    BehaviourDecisionServerTest() : BotDriverTest("qv_behaviour_decisions") {}

    BotDecisionView view(int playerId)
    {
        BotDecisionView out;
        EXPECT_TRUE(hooks()->botDecisionView(playerId, &out)) << "player " << playerId;
        return out;
    }

    // Server steps with the stepped bots' update and decision each step.
    void stepFrames(int frames)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        int frame = 0;
        run([&] {
            h->stepBots();
            return ++frame >= frames;
        });
    }

    static int indexOf(const BotDecisionView& v, const char* behaviour)
    {
        for (int i = 0; i < v.slots; ++i)
            if (std::strcmp(v.slot[i].behaviour, behaviour) == 0)
                return i;
        return -1;
    }

    // The bound behaviour of the largest committed urgency (the first of
    // equals), -1 when none is above 0: what chooseBest picks.
    static int bestCommitted(const BotDecisionView& v)
    {
        int best = -1;
        float value = 0.0f;
        for (int i = 0; i < v.slots; ++i)
            if (v.slot[i].bound && v.slot[i].committed > value) {
                value = v.slot[i].committed;
                best = i;
            }
        return best;
    }
};

// Replaces each of the bots' names and every position in the plan dump by
// a placeholder.
std::string withPlaceholders(std::string dump, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        const std::string line = "/* Name:      " + name + "\n";
        for (std::size_t at = dump.find(line); at != std::string::npos; at = dump.find(line, at + 1))
            dump.replace(at, line.size(), "/* Name:      NAME\n");
    }
    for (std::size_t pos = dump.find("Pos: "); pos != std::string::npos; pos = dump.find("Pos: ", pos + 1)) {
        const std::size_t end = dump.find("  */", pos);
        if (end == std::string::npos)
            break;
        dump.replace(pos + 5, end - pos - 5, "X/Y/Z");
    }
    return dump;
}

TEST_F(BehaviourDecisionServerTest, FourSpawnedBotsBindTheContentsBehavioursChooseByCommittedUrgencyAndWriteTheirPlans)
{
    ASSERT_TRUE(startCoopLayout(4));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    std::string why;
    std::vector<int> ids;
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        ai::test::BotDriver* bot = addDriver(why);
        if (!bot && why == "the game registers no effector in this build")
            GTEST_SKIP() << why;
        ASSERT_NE(bot, nullptr) << why;
        ids.push_back(bot->playerId);
        names.push_back(bot->player->getName());
    }
    h->chooseSteppedBots(ids.data(), static_cast<int>(ids.size()));
    // The bots stand on both sides within sight of each other: they would
    // fight, and a fight asks for new plans as targets come and go. This
    // case is about idling and moving, so each weighs every other behaviour
    // at 0 (a behaviour weighed 0 is neither evaluated nor chosen).
    std::vector<float> moving;
    for (int id : ids) {
        const BotDecisionView v = view(id);
        moving.assign(static_cast<std::size_t>(v.slots), 0.0f);
        for (const char* kept : {"Idle", "Avoid", "MoveTo"}) {
            const int i = indexOf(v, kept);
            ASSERT_GE(i, 0) << kept;
            moving[static_cast<std::size_t>(i)] = 1.0f;
        }
        ASSERT_TRUE(h->botWeighBehaviours(id, moving.data(), static_cast<int>(moving.size())));
    }
    stepFrames(20);

    // Every bot holds the infantry kind's behaviours from the AI scripts,
    // each with its soldier's pattern, and chose the largest committed
    // urgency: idling, stamped at its last decision.
    for (int id : ids) {
        SCOPED_TRACE("player " + std::to_string(id));
        const BotDecisionView v = view(id);
        const struct {
            const char* behaviour;
            const char* pattern;
        } bound[] = {{"Idle", "IdleInfantery"}, {"Avoid", "AvoidCollisionInfantery"}, {"MoveTo", "GotoWaypointsInfantery"}};
        for (const auto& b : bound) {
            const int i = indexOf(v, b.behaviour);
            ASSERT_GE(i, 0) << b.behaviour;
            EXPECT_TRUE(v.slot[i].bound) << b.behaviour;
            EXPECT_STREQ(v.slot[i].pattern, b.pattern);
        }
        const int idle = indexOf(v, "Idle");
        EXPECT_EQ(v.chosen, idle);
        EXPECT_EQ(bestCommitted(v), v.chosen);
        EXPECT_STREQ(v.pattern, "IdleInfantery");
        // A soldier idles at its weight (the basic 0.2: curve and modifiers
        // of the content are 1).
        EXPECT_FLOAT_EQ(v.slot[idle].committed, v.slot[idle].weight);
        EXPECT_GT(v.slot[idle].weight, 0.0f);
        EXPECT_EQ(v.slot[indexOf(v, "MoveTo")].committed, 0.0f) << "a bot holding its spawn point has no move";
        EXPECT_LE(v.stamp, v.gameTime);
        EXPECT_GT(v.stamp, v.gameTime - 0.5) << "stamped at the last decision";
    }

    // One bot is ordered 80 m away: MoveTo's urgency rises from a committed
    // 0, so the bot decides again and walks.
    const int mover = ids.front();
    ai::test::BotScheduleView schedule;
    ASSERT_TRUE(h->scheduleRecord(mover, &schedule));
    world::IObject* soldier = world::g_playerManager->getPlayer(mover)->getDefaultVehicle();
    ASSERT_NE(soldier, nullptr);
    const math::Vec3 at = soldier->getAbsolutePosition();
    console("AI.botMoveTo 2 " + std::to_string(at.x + 80.0f) + "/" + std::to_string(at.y) + "/" +
            std::to_string(at.z) + " " + std::to_string(schedule.botIndex));
    stepFrames(3);
    BotDecisionView v = view(mover);
    const int idle = indexOf(v, "Idle");
    const int move = indexOf(v, "MoveTo");
    ASSERT_EQ(v.chosen, move);
    EXPECT_STREQ(v.pattern, "GotoWaypointsInfantery");
    const float moveUrgency = v.slot[move].committed;
    EXPECT_FLOAT_EQ(moveUrgency, v.slot[move].weight) << "far from its point the order counts in full";
    EXPECT_GT(moveUrgency, v.slot[idle].committed);

    // The plan dump: the walker's route plan, the others' idling.
    ASSERT_TRUE(h->writeBotPlans());
    std::string path;
    io::g_fileManager->getWritePath("Logs/BotPlans.cpp", path);
    const std::string dump = withPlaceholders(game::test::readFile(path), names);
    EXPECT_EQ(dump, game::test::readFile(std::string(QV_SOURCE_ROOT) +
                                         "/tests/Game/TestClient/golden/BotPlansDecisions.cpp.golden"))
        << dump;

    // The band: Idle's weight brought to 0.95 of the move's urgency leaves
    // its committed value far behind, so the bot decides again (and keeps
    // moving); raised by 1.10 more, Idle outbids MoveTo but stays within
    // 1.15 of what it committed, so nothing is decided, although the
    // content's fire and support behaviours evaluate beside these; at 1.20
    // it is chosen.
    const float baseIdle = v.slot[idle].weight;
    const float near = 0.95f * moveUrgency;
    std::vector<float> factors = moving;
    const struct {
        float urgency;
        int chosen;
        float committedIdle;
    } steps[] = {{near, move, near}, {1.10f * near, move, near}, {1.20f * near, idle, 1.20f * near}};
    for (const auto& step : steps) {
        SCOPED_TRACE("Idle at " + std::to_string(step.urgency));
        factors[static_cast<std::size_t>(idle)] = step.urgency / baseIdle;
        ASSERT_TRUE(h->botWeighBehaviours(mover, factors.data(), static_cast<int>(factors.size())));
        stepFrames(3);
        v = view(mover);
        EXPECT_NEAR(v.slot[idle].urgency, step.urgency, 1e-4f);
        EXPECT_EQ(v.chosen, step.chosen);
        EXPECT_NEAR(v.slot[idle].committed, step.committedIdle, 1e-4f);
        EXPECT_NEAR(v.slot[move].committed, moveUrgency, 1e-4f);
        EXPECT_GT(v.stamp, v.gameTime - 0.5);
    }
    EXPECT_STREQ(v.pattern, "IdleInfantery");
    EXPECT_FALSE(h->botWeighBehaviours(mover, std::vector<float>{-1.0f}.data(), 1));

    // The others kept idling.
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(view(ids[i]).chosen, idle) << "player " << ids[i];
    h->chooseSteppedBots(nullptr, 0);
}

} // namespace

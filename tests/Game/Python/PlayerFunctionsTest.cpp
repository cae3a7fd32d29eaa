// The players' and scores' host functions: attributes by name, the name
// rules of a renamed player, the score values with the fraction carry and
// the score events, and the errors of each.
#include "Game/Python/PythonApi.h"

#include "PythonTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/GameServer/PlayerManager.h"

#include <gtest/gtest.h>

namespace pythontest {
namespace {

// A started host with `attempt` and handlers recording PlayerScore events,
// and a player manager with the players Alice (1, team 1), Bob (3, team 2)
// and Carol (7, team 2).
class PlayerFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager and players exist before the host starts, and the tick is fixed first too,
        // so scripts run against a complete world.
        manager = new game::PlayerManager();
        // The first element spells out std::tuple because the loop takes the element type from it;
        // the bare braces after it have no type of their own.
        for (auto [name, index, team] : {std::tuple{"Alice", 1, 1}, {"Bob", 3, 2}, {"Carol", 7, 2}}) {
            auto* p = new game::Player(index);
            p->setName(name);
            p->setTeam(team);
            manager->addPlayer(p);
            players.push_back(p);
        }
        core::setTick(300);
        ASSERT_TRUE(env.start());
        // The helper returns a raised exception as a value, so a test can compare an error as text
        // in the same way as a result.
        ASSERT_TRUE(env.run("import host\n"
                            "def attempt(f):\n"
                            "    try:\n"
                            "        return f()\n"
                            "    except Exception as e:\n"
                            "        return e\n"
                            "def scored(*args): calls.append(args)\n"
                            "host.registerHandler('PlayerScore', scored, 1)\n"));
    }
    // GoogleTest calls this even when an ASSERT in SetUp failed, so the loop covers only the
    // players that were stored. Scripts end first, while the players their host functions look up
    // still exist; a player leaves the manager before the fixture gives up its reference.
    void TearDown() override
    {
        env.host.shutdownScripts();
        for (game::Player* p : players) {
            manager->removePlayer(p);
            p->release();
        }
        manager->release();
        // The clock is global and outlives the fixture, so a later test would otherwise begin at
        // tick 300.
        core::setTick(0);
    }
    // The lambda delays the expression until it runs inside the helper's try block; passed
    // directly, it would raise before the helper was entered. The answer is the repr, so a string
    // keeps its quotes: Bob's name reads 'Bob'. Only expressions fit here, statements go through
    // env.run.
    std::string attempt(const std::string& expression) { return env.eval("attempt(lambda: " + expression + ")"); }

    ScriptHostEnvironment env;
    game::PlayerManager* manager = nullptr;
    // Positions are not player indices: players[0] is index 1, players[1] is index 3 and
    // players[2] is index 7.
    std::vector<game::Player*> players;
};

TEST_F(PlayerFunctionsTest, ListsAndLookups)
{
    EXPECT_EQ(attempt("host.pmgr_getNumberOfPlayers()"), "3");
    EXPECT_EQ(attempt("host.pmgr_getPlayers()"), "(1, 3, 7)");
    // Index 4 lies in the gap between 3 and 7: valid means that a player has the index, not that
    // it is within a range.
    EXPECT_EQ(attempt("(host.pmgr_isIndexValid(3), host.pmgr_isIndexValid(4))"), "(1, 0)");
    // Without a squad manager nobody commands or leads.
    EXPECT_EQ(attempt("(host.pmgr_getCommander(1), host.pmgr_getSquadLeader(1, 1))"), "(-1, -1)");
    players[1]->setSquadId(2);
    players[2]->setSquadId(2);
    EXPECT_EQ(attempt("host.pmgr_getPlayersInSquad(2, 2)"), "(3, 7)");
}

TEST_F(PlayerFunctionsTest, AttributesReadThePlayer)
{
    game::Player& bob = *players[1];
    bob.setFholder(true);
    bob.setSgr(4);
    bob.setSuicide(true);
    bob.setProfileId(123456);
    // 45 ticks ahead of tick 300. The expected 'tts' of 1.5 follows from 30 ticks a second.
    bob.setSpawnTick(300 + 45);
    bob.setTotalDogtagCount(9);
    // The first text is pasted into the call as Python source, the second is the repr expected
    // back.
    const std::pair<const char*, const char*> cases[] = {
        {"'remote'", "0"},        {"'alive'", "0"},      {"'fholder'", "1"},      {"'team'", "2"},
        {"'sgr'", "4"},           {"'suicide'", "1"},    {"'profileid'", "123456"}, {"'tts'", "1.5"},
        {"'name'", "'Bob'"},      {"'addr'", "'N/A'"},   {"'orderRadius'", "80"}, {"'totalDogtagCount'", "9"},
        {"'orderPosition'", "(0.0, 0.0, 0.0)"},          {"'kit'", "None"},       {"'vehicle'", "None"},
        {"'defaultvehicle'", "None"},                    {"'weapon', 3, 0", "None"}, {"'allweapons', 3, 0", "None"},
        {"'autoController'", "0"}, {"'isql'", "0"},      {"'commander'", "0"},
    };
    for (const auto& [arguments, expected] : cases) {
        std::string call = "host.pmgr_p_get(" + std::string(arguments);
        // Entries with a comma already name player 3 and an item number; the others get Bob's
        // index appended here.
        if (std::string(arguments).find(',') == std::string::npos)
            call += ", 3";
        EXPECT_EQ(attempt(call + ")"), expected) << call;
    }
    // The player is tested before the attribute.
    EXPECT_EQ(attempt("host.pmgr_p_get('nope', 4)"), "RuntimeError('no such player')");
    EXPECT_EQ(attempt("host.pmgr_p_get('nope', 3)"), "RuntimeError('bad attribute: nope')");
    // 'weapon' needs a third argument, and leaving it out surfaces as Python's own IndexError
    // instead of a host message.
    EXPECT_EQ(attempt("host.pmgr_p_get('weapon', 3)"), "IndexError('tuple index out of range')");
    EXPECT_EQ(attempt("host.pmgr_p_get('team', True)"), "1") << "a bool is an integer: Alice";
    // 2**31 is one more than a 32-bit signed integer holds; it is refused, not wrapped to a
    // negative index.
    EXPECT_EQ(attempt("host.pmgr_p_get('team', 2**31)"), "RuntimeError('expected an integer')");
    EXPECT_EQ(attempt("host.pmgr_p_get(b'team', 3)"), "RuntimeError('expected a string')");
}

TEST_F(PlayerFunctionsTest, SettersApplyTheirRules)
{
    game::Player& bob = *players[1];
    // Bob starts in team 2, so the move to team 1 is a real change. The flag given as 5 reads back
    // as true, and 2.5 seconds become 75 ticks on top of tick 300.
    ASSERT_TRUE(env.run("host.pmgr_p_set('team', 3, 1)\n"
                        "host.pmgr_p_set('fholder', 3, 5)\n"
                        "host.pmgr_p_set('isInsideCP', 3, 1)\n"
                        "host.pmgr_p_set('tts', 3, 2.5)\n"
                        "host.pmgr_p_set('totalDogtagCount', 3, 4)\n"));
    EXPECT_EQ(bob.getTeam(), 1);
    EXPECT_TRUE(bob.getFholder());
    EXPECT_TRUE(bob.getIsInsideCP());
    EXPECT_EQ(bob.getSpawnTick(), 300u + 75u);
    EXPECT_EQ(bob.getTotalDogtagCount(), 4);
    // Any team but 1 puts the player in team 2.
    for (int team : {3, 0, -1}) {
        // Back to team 1 before each value, since a setter that did nothing would otherwise pass
        // on the team left by the round before.
        bob.setTeam(1);
        ASSERT_TRUE(env.run("host.pmgr_p_set('team', 3, " + std::to_string(team) + ")\n"));
        EXPECT_EQ(bob.getTeam(), 2) << team;
    }
    EXPECT_EQ(attempt("host.pmgr_p_set('ping', 3, 1)"), "RuntimeError('attribute not implemented: ping')");
    // NaN is a float to Python, yet it gets the same refusal as a value that is no number.
    EXPECT_EQ(attempt("host.pmgr_p_set('tts', 3, float('nan'))"),
              "RuntimeError('expected a float (integers are acceptable too)')");
    EXPECT_EQ(attempt("host.pmgr_p_set('team', 9, 1)"), "RuntimeError('no such player')");
}

TEST_F(PlayerFunctionsTest, RenamingFollowsTheJoiningNameRules)
{
    // The cases run in order on Bob, each renaming him from the result of the one before. The last
    // has 26 letters and is cut to 23.
    const std::pair<const char*, const char*> cases[] = {
        {"'Robert'", "Robert"},
        // Taken (letter case does not count): the index, then counters.
        {"'alice'", "alice_3"},
        {"'Carol'", "Carol_3"},
        {"'ABCDEFGHIJKLMNOPQRSTUVWXYZ'", "ABCDEFGHIJKLMNOPQRSTUVW"},
    };
    for (const auto& [name, expected] : cases) {
        ASSERT_EQ(attempt(std::string("host.pmgr_p_set('name', 3, ") + name + ")"), "None");
        EXPECT_EQ(players[1]->getName(), expected);
        // The lookup must follow the rename; a changed name in the player alone would not be
        // enough.
        EXPECT_EQ(manager->getPlayerByName(expected), players[1]);
    }
    EXPECT_EQ(attempt("host.pmgr_p_set('name', 3, '')"), "RuntimeError('a name must not be empty')");
    EXPECT_EQ(players[1]->getName(), "ABCDEFGHIJKLMNOPQRSTUVW");
    // The cut name is the one compared.
    ASSERT_EQ(attempt("host.pmgr_p_set('name', 7, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0')"), "None");
    // The 27 characters are cut to 23 first, which gives Bob's present name, and only then is _7
    // added. The result has 25 characters, so the suffix does not count towards the cut.
    EXPECT_EQ(players[2]->getName(), "ABCDEFGHIJKLMNOPQRSTUVW_7");
    EXPECT_EQ(manager->getPlayerByName("Carol"), nullptr) << "the old name is free again";
}

TEST_F(PlayerFunctionsTest, ScoreValuesByName)
{
    game::PlayerScore& score = *players[0]->getScore();
    ASSERT_TRUE(env.run("for n, v in (('kills', 5), ('deaths', 2), ('TKs', 1), ('skillScore', 7), ('rplScore', 3),\n"
                        "             ('cmdScore', 4), ('rank', 6), ('score', -12)):\n"
                        "    host.pmgr_setScore(1, n, v)\n"));
    EXPECT_EQ(score.kills, 5);
    EXPECT_EQ(score.teamKills, 1);
    EXPECT_EQ(score.getRank(), 6);
    // The fraction is still 0.0 because the score was set to a whole number.
    EXPECT_EQ(attempt("tuple(host.pmgr_getScore(1, n) for n in ('score', 'kills', 'deaths', 'TKs', 'skillScore',"
                      " 'rplScore', 'cmdScore', 'rank', 'fracScore'))"),
              "(-12, 5, 2, 1, 7, 3, 4, 6, 0.0)");
    EXPECT_EQ(attempt("host.pmgr_getScore(1, 'Kills')"), "RuntimeError('no such score value: Kills')");
    // The table can be read by this name but not set, and the message is the one for an unknown
    // name.
    EXPECT_EQ(attempt("host.pmgr_setScore(1, 'bulletsFired', 1)"),
              "RuntimeError('no such score value: bulletsFired')");
    EXPECT_EQ(attempt("host.pmgr_setScore(4, 'score', 1)"), "RuntimeError('no such player')");
    EXPECT_EQ(attempt("host.pmgr_setScore(1, 'score', 'x')"),
              "RuntimeError('expected a float (integers are acceptable too)')");

    // The counter tables, by template name ("" without a template), and
    // the forms that empty them.
    score.countShot(17, 1);
    // Key 17 now holds 1 + 2 = 3. Key 9 is counted last but listed first below, so the entries
    // come in key order and not in order of counting.
    score.countShot(17, 2);
    score.countShot(9, 1);
    // The order of these three calls matters: the plain read leaves the table alone, the second
    // returns the same content and empties it, and the third finds nothing.
    EXPECT_EQ(attempt("host.pmgr_getScore(1, 'bulletsFired')"), "(('', 1), ('', 3))");
    EXPECT_EQ(attempt("host.pmgr_getScore(1, 'bulletsFiredAndClear')"), "(('', 1), ('', 3))");
    EXPECT_EQ(attempt("host.pmgr_getScore(1, 'bulletsFired')"), "()");
    EXPECT_EQ(attempt("host.pmgr_getScore(1, 'bulletsGivingDamageAndClear')"), "()");
}

TEST_F(PlayerFunctionsTest, FractionsCarryIntoTheScoreAndEventsReportTheChange)
{
    game::PlayerScore& score = *players[1]->getScore();
    // Off at start: no event.
    ASSERT_TRUE(env.run("host.pmgr_setScore(3, 'score', 10.75)\n"));
    EXPECT_EQ(score.score, 10);
    EXPECT_FLOAT_EQ(score.getFracScore(), 0.75f);
    EXPECT_EQ(env.eval("calls"), "[]");

    // The same 10.75 now meets the stored 0.75: the fractions add up to 1.5, so 1 carries into the
    // score, giving 11, and 0.5 stays. The event reports the change from 10 to 11, not the new
    // score.
    ASSERT_TRUE(env.run("host.pmgr_enableScoreEvents(1)\n"
                        "host.pmgr_setScore(3, 'score', 10.75)\n"));
    EXPECT_EQ(score.score, 11);
    EXPECT_FLOAT_EQ(score.getFracScore(), 0.5f);
    EXPECT_EQ(env.eval("calls"), "[(('player', 3), 1)]");

    // Negative fractions carry towards zero; integers leave the fraction.
    ASSERT_TRUE(env.run("del calls[:]\n"
                        "host.pmgr_setScore(3, 'score', -2.75)\n"
                        "host.pmgr_setScore(3, 'score', 20)\n"
                        "host.pmgr_setScore(3, 'kills', 2)\n"
                        "host.pmgr_enableScoreEvents(0)\n"
                        "host.pmgr_setScore(3, 'score', 1)\n"));
    // Traced from 11 and 0.5: -2.75 sets -2, and -0.75 + 0.5 leaves -0.25 with no carry, a change
    // of -13. Then 20 is a change of 22. The kills and the score set after switching off report
    // nothing.
    EXPECT_EQ(score.score, 1);
    EXPECT_FLOAT_EQ(score.getFracScore(), -0.25f);
    EXPECT_EQ(env.eval("calls"), "[(('player', 3), -13), (('player', 3), 22)]") << "only score changes, while on";
}

} // namespace
} // namespace pythontest

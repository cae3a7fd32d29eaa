// Control points made from their template through content lines: the
// template's commands and save, the capture progress and its rate rules,
// the script event at the top and bottom, the capture messages and the
// groups that follow a new team, reset, flags and their height, and the
// scripts' face of the same object.

#include "SpawnObjectsFixture.h"
#include "../../GameServer/NeutralGameServer.h"
#include "../../../Scene/Object/NeutralPlayer.h"
#include "../../../Scene/Object/NeutralPlayerManager.h"

#include "Core/ClassManager.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/SpawnSystem/ControlPoint.h"
#include "Game/GameLogic/SpawnSystem/ControlPointTemplate.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using game::ControlPoint;

// Builds control points from content lines, drives them through their setters and timed updates,
// and checks both their state and what they tell the outside. Two recorders stand at the exits:
// the game server keeps each capture message as one of these records, and the script host keeps
// the value each owner event carries. The fixture publishes both, along with a list of three
// players, before a test creates its first point. Tests then change the team, the rate or the
// round status and compare the recordings, clearing them where earlier steps would blur the count.
struct CaptureMessage {
    int to;
    int type;
    int pointId;
    int playerId;
};

// Stands in for the game server and records capture messages in the order they are sent, which
// lets a test match each one to a player by position.
class CaptureServer final : public gametest::NeutralGameServer {
public:
    void sendEventToReadyPlayer(int playerIndex, game::NetworkEvent* event) override
    {
        auto* post = dynamic_cast<game::PostRemoteEvent*>(event);
        // Other events pass unrecorded, so the message counts in the tests cover just the two-word
        // posts on channel 2.
        if (!post || post->getChannel() != 2 || post->getLength() != 8)
            return;
        std::int32_t words[2];
        // The payload is a plain byte pointer, so it is copied into integers, which avoids any
        // alignment demand. The first word is the control point's id, the second the capturing
        // player's.
        std::memcpy(words, post->getPayload(), 8);
        sent.push_back({playerIndex, post->getEngineEventId(), words[0], words[1]});
    }
    std::vector<CaptureMessage> sent;
};

// Reports itself enabled so that callers who ask first still dispatch to it.
class CaptureScripts final : public game::IPythonHost {
public:
    bool isEnabled() override { return true; }
    void dispatchEvent(int id, const game::ScriptArguments& args) override
    {
        // The second argument tells which end was reached: 1 for the top, 0 for the bottom. The
        // first one is not looked at.
        if (id == game::kScriptControlPointChangedOwner && args.size() == 2)
            reached.push_back(args[1].asInt());
    }
    std::vector<int> reached;
};

class ControlPointTest : public spawntest::SpawnObjectsFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because it provides the class manager that the registration below
        // uses.
        SpawnObjectsFixture::SetUp();
        gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        // The registry receives the address of the pointer member, not the server's address, so
        // the member must keep its value until TearDown unregisters the name.
        info.pptr = reinterpret_cast<void**>(&gamePointer);
        info.interfaceId = game::kIdGameServer;
        info.flags = core::SRFExternal;
        classes->registerSingleton(info);
        game::g_pythonHost = &scripts;
        // The list holds pointers into the fixture's own array. Its order a, b, c matches the
        // indices 0, 1, 2, and the message test relies on that.
        for (auto& p : players)
            playerList.players.push_back(&p);
        world::g_playerManager = &playerList;
    }
    // Withdraws what SetUp published before the base takes down its own part, so the class manager
    // is still there for the unregistering.
    void TearDown() override
    {
        world::g_playerManager = nullptr;
        game::g_pythonHost = nullptr;
        classes->unregisterSingleton("Game");
        SpawnObjectsFixture::TearDown();
    }
    // Returns null when no object is made or when it lacks the control point interface. The
    // interface query yields an untyped pointer, so it is cast first to the interface that was
    // asked for and only then down to the class. No reference is added, so the caller merely
    // borrows the point.
    ControlPoint* point(const std::string& name)
    {
        world::IObject* o = objects->createObject(templates->findTemplate(name), 0, nullptr);
        auto* face = o ? static_cast<game::IControlPoint*>(o->queryInterface(game::kIdControlPoint)) : nullptr;
        return static_cast<ControlPoint*>(face);
    }
    // Steps of 1/30 s for the seconds given.
    void play(ControlPoint* p, float seconds)
    {
        // Adding a half rounds to the nearest whole step: 9.9 seconds give 297 steps and 0.2
        // seconds give 6.
        for (int i = 0; i < static_cast<int>(seconds * 30.0f + 0.5f); ++i)
            p->update(1.0f / 30.0f, 0);
    }

    CaptureServer server;
    core::IRefCounted* gamePointer = nullptr;
    CaptureScripts scripts;
    // The arguments after the name are the player's index and team: a and c are on team 1, b is on
    // team 2.
    worldtest::NeutralPlayer players[3] = {worldtest::NeutralPlayer("a", 0, 1), worldtest::NeutralPlayer("b", 1, 2),
                                           worldtest::NeutralPlayer("c", 2, 1)};
    worldtest::NeutralPlayerManager playerList;
};

TEST_F(ControlPointTest, TheTemplatesCommandsSaveAndReadBackTheSameBytes)
{
    // An empty result means that no line drew any output. Group 7 is given twice for team 1, with
    // 1 and then 0, and group 8 is given without its last value; the expected save shows how each
    // is settled.
    ASSERT_EQ(withoutAddresses(run("ObjectTemplate.create ControlPoint cp\n"
                                   "ObjectTemplate.setControlPointName north\n"
                                   "ObjectTemplate.radius 12\n"
                                   "ObjectTemplate.team 2\n"
                                   "ObjectTemplate.controlPointId 5\n"
                                   "ObjectTemplate.areaValueTeam1 3\n"
                                   "ObjectTemplate.timeToGetControl 20\n"
                                   "ObjectTemplate.loseControlWhenEnemyClose 0\n"
                                   "ObjectTemplate.unableToChangeTeam 1\n"
                                   "ObjectTemplate.onlyTakeableByTeam 1\n"
                                   "ObjectTemplate.isVisible 0\n"
                                   "ObjectTemplate.supplyGroupId 4\n"
                                   "ObjectTemplate.supplyGroupNeeded 1 7 1\n"
                                   "ObjectTemplate.supplyGroupNeeded 1 7 0\n"
                                   "ObjectTemplate.supplyGroupNeeded 2 8\n"
                                   "ObjectTemplate.supplyValueTeam2 6\n"
                                   "ObjectTemplate.hoistFlag 0\n"
                                   "ObjectTemplate.hoistMinMax 0.1/0.5\n"
                                   "ObjectTemplate.flagTemplateTeam1 red_flag\n")),
              "");
    const std::string saved = save("cp");
    // The first entry for group 7 stands, and the value left out for group 8 is saved as 0.
    const char* lines[] = {
        "ObjectTemplate.setControlPointName north\n", "ObjectTemplate.radius 12\n",
        "ObjectTemplate.team 2\n",                    "ObjectTemplate.controlPointId 5\n",
        "ObjectTemplate.areaValueTeam1 3\n",          "ObjectTemplate.timeToGetControl 20\n",
        "ObjectTemplate.loseControlWhenEnemyClose 0\n", "ObjectTemplate.unableToChangeTeam 1\n",
        "ObjectTemplate.onlyTakeableByTeam 1\n",      "ObjectTemplate.isVisible 0\n",
        "ObjectTemplate.supplyGroupId 4\n",           "ObjectTemplate.supplyGroupNeeded 1 7 1\n",
        "ObjectTemplate.supplyGroupNeeded 2 8 0\n",   "ObjectTemplate.supplyValueTeam2 6\n",
        "ObjectTemplate.hoistFlag 0\n",               "ObjectTemplate.hoistMinMax 0.1/0.5\n",
        "ObjectTemplate.flagTemplateTeam1 red_flag\n",
    };
    std::size_t at = 0;
    for (const char* line : lines) {
        // Each search starts at the beginning of the text, so a line saved too early gives a
        // smaller position than the one before and fails the order check. The closing newline
        // keeps a longer number from matching.
        const std::size_t found = saved.find(line);
        ASSERT_NE(found, std::string::npos) << line << saved;
        EXPECT_GE(found, at) << "in the save's order: " << line;
        at = found;
    }
    EXPECT_EQ(saved.find("supplyGroupNeeded 1 7 0"), std::string::npos) << "unique by group id";
    // The old template is removed first, so the second save can draw only on what the saved text
    // restored.
    templates->deleteTemplates(false);
    EXPECT_EQ(withoutAddresses(run("ObjectTemplate.create ControlPoint cp\n" + saved)), "");
    EXPECT_EQ(save("cp"), saved);

    // The scripts' face of the template.
    auto* t = static_cast<game::ControlPointTemplate*>(
        templates->findTemplate("cp")->castToClass(game::kClassIdControlPointTemplate));
    ASSERT_NE(t, nullptr);
    auto* rules = static_cast<game::IControlPointTemplate*>(t->queryInterface(game::kIdControlPointTemplate));
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->getAreaValue(1), 3);
    EXPECT_EQ(rules->getSupplyValue(2), 6);
    // Team numbers other than 1 and 2 answer -1 and do not fail.
    EXPECT_EQ(rules->getSupplyValue(0), -1);
    EXPECT_EQ(rules->getSupplyValueNeeded(3), -1);
    // The list starts with an entry so that a refused call, which leaves it alone, can be told
    // from a successful one, which replaces the contents. Once team 1's group is removed, the same
    // list comes back empty.
    game::ControlPointTemplate::SupplyGroupList list{{9, true}};
    EXPECT_FALSE(t->getSupplyGroupsNeeded(0, list));
    EXPECT_EQ(list.size(), 1u) << "left as it was";
    t->removeSupplyGroupNeeded(1, 7);
    EXPECT_TRUE(t->getSupplyGroupsNeeded(1, list));
    EXPECT_TRUE(list.empty());
}

TEST_F(ControlPointTest, TheRateMovesTheProgressToTheTopAndTheScriptsHearItOnce)
{
    run("ObjectTemplate.create ControlPoint cp\nObjectTemplate.controlPointId 1\n");
    ControlPoint* p = point("cp");
    ASSERT_NE(p, nullptr);
    p->reset();
    EXPECT_EQ(p->getProgress(), 0.0f);
    // At progress 0 a falling rate has nowhere to go, so the setter drops it and the rate stays 0.
    p->setTakeOverChangePerSecond(-0.5f);
    EXPECT_EQ(p->getTakeOverChangePerSecond(), 0.0f) << "a negative rate at the bottom is ignored";
    p->setTakeOverChangePerSecond(0.1f);
    EXPECT_FLOAT_EQ(p->getTakeOverChangePerSecond(), 0.1f);
    // 297 steps at 0.1 per second bring the progress to about 0.99, just short of the top. The 6
    // steps that follow would pass it at 1.01, so the exact 1 below shows the clamp.
    play(p, 9.9f);
    EXPECT_LT(p->getProgress(), 1.0f);
    EXPECT_TRUE(scripts.reached.empty());
    play(p, 0.2f);
    EXPECT_EQ(p->getProgress(), 1.0f) << "set to exactly 1";
    // Arriving at an end clears the rate, which also keeps later updates from reporting the same
    // end again.
    EXPECT_EQ(p->getTakeOverChangePerSecond(), 0.0f);
    EXPECT_EQ(scripts.reached, (std::vector<int>{1}));
    p->setTakeOverChangePerSecond(0.3f);
    EXPECT_EQ(p->getTakeOverChangePerSecond(), 0.0f) << "a positive rate at the top is ignored";
    p->setTakeOverChangePerSecond(-1.0f);
    // 33 steps at -1 per second would end near -0.1; the progress stops at 0 and the scripts get
    // their second event.
    play(p, 1.1f);
    EXPECT_EQ(p->getProgress(), 0.0f);
    EXPECT_EQ(scripts.reached, (std::vector<int>{1, 0}));

    // A rate of 0.00001 or less never moves the progress; none moves it
    // while the round is not being played.
    p->setTakeOverChangePerSecond(0.00001f);
    // If this rate counted, 60 steps would add about 0.00002, and the exact comparison with 0
    // would catch it.
    play(p, 2.0f);
    EXPECT_EQ(p->getProgress(), 0.0f);
    logic.status = 3;
    p->setTakeOverChangePerSecond(0.5f);
    play(p, 1.0f);
    EXPECT_EQ(p->getProgress(), 0.0f);
    p->setTakeOverChangePerSecond(0.0f);
    EXPECT_EQ(p->getTakeOverChangePerSecond(), 0.0f) << "0 is always taken";
    // NaN equals nothing, itself included, so the comparison below could not pass if the value had
    // been stored. The rate is still the 0 set just before.
    p->setTakeOverChangePerSecond(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(p->getTakeOverChangePerSecond(), 0.0f) << "a rate that is not finite is refused";
}

TEST_F(ControlPointTest, ATeamChangeSendsTheCaptureMessagesAndReteamsItsGroups)
{
    run("ObjectTemplate.create ControlPoint cp\nObjectTemplate.controlPointId 6\n");
    ControlPoint* p = point("cp");
    ASSERT_NE(p, nullptr);
    p->setCapturingPlayerId(2);
    manager->createGroup(1);
    manager->createGroup(2);
    // Group 1 belongs to the point under test. Group 2 names point 7, which does not take part,
    // and serves as the control.
    manager->getGroup(1)->setControlPointId(6);
    manager->getGroup(2)->setControlPointId(7);

    // When the point leaves team 0, players of the new team get 72 and the others 73. When it
    // falls back from team 1 to team 0, team 1's players get 73 and the other side 74. A direct
    // change from 2 to 1 sends nothing.
    const struct {
        int from, to;
        std::vector<int> types; // per player a (team 1), b (team 2), c (team 1)
    } cases[] = {
        {0, 2, {73, 72, 73}},
        {2, 1, {}},
        {1, 0, {73, 74, 73}},
        {0, 0, {73, 73, 73}}, // only players of team 0 would get 72
    };
    for (const auto& c : cases) {
        p->setTeam(c.from);
        // Setting the starting team can send messages of its own, so they are dropped before the
        // change being measured.
        server.sent.clear();
        p->setTeam(c.to);
        ASSERT_EQ(server.sent.size(), c.types.size()) << c.from << " to " << c.to;
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            EXPECT_EQ(server.sent[i].to, static_cast<int>(i));
            EXPECT_EQ(server.sent[i].type, c.types[i]) << c.from << " to " << c.to << " player " << i;
            EXPECT_EQ(server.sent[i].pointId, 6);
            EXPECT_EQ(server.sent[i].playerId, 2);
        }
        // Checked in each case, including the silent one: the group follows the team whether or
        // not messages go out.
        EXPECT_EQ(manager->getGroup(1)->getTeam(), c.to);
    }
    EXPECT_EQ(manager->getGroup(2)->getTeam(), -1) << "another control point's group keeps its team";

    // Outside play no message goes, but the team and groups still change.
    logic.status = 3;
    // Starting from team 0 matters, since leaving it is a change that does send messages during
    // play. The empty list is therefore due to the round status.
    p->setTeam(0);
    server.sent.clear();
    p->setTeam(1);
    EXPECT_TRUE(server.sent.empty());
    EXPECT_EQ(p->getTeam(), 1);
    EXPECT_EQ(manager->getGroup(1)->getTeam(), 1);
}

TEST_F(ControlPointTest, ResetFlagsAndTheirHeight)
{
    // The first point names no team and the second belongs to team 1, with the same area value, so
    // the resets below differ by ownership alone.
    run("ObjectTemplate.create Bundle flag_a\nObjectTemplate.create Bundle flag_b\n"
        "ObjectTemplate.create Bundle flag_c\n"
        "ObjectTemplate.create ControlPoint neutral\nObjectTemplate.areaValueTeam1 4\n"
        "ObjectTemplate.flagTemplateTeam0 flag_a\nObjectTemplate.flagTemplateTeam1 flag_b\n"
        "ObjectTemplate.flagTemplateTeam2 flag_c\n"
        "ObjectTemplate.create ControlPoint owned\nObjectTemplate.team 1\nObjectTemplate.areaValueTeam1 4\n");
    ControlPoint* n = point("neutral");
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->getFlagObject(0) && n->getFlagObject(1) && n->getFlagObject(2));
    // Before any reset, the server's pole is 3.0 high: 0.6 at progress 0.
    EXPECT_FLOAT_EQ(n->getFlagObject(0)->getPosition().y, 0.6f);
    EXPECT_FALSE(n->getFlagObject(0)->getFlags() & world::OFIsDisabled);
    EXPECT_TRUE(n->getFlagObject(1)->getFlags() & world::OFIsDisabled);
    n->setProgress(1.0f);
    // With the pole at 3.0, the two heights are 0.2 and 0.9 of it, so the flag's travel stays
    // inside the pole's ends.
    EXPECT_FLOAT_EQ(n->getFlagObject(0)->getPosition().y, 2.7f);
    // Choosing a flag disables the one shown before, so the change is checked on both objects.
    n->setFlag(2, false);
    EXPECT_EQ(n->getFlag(), 2);
    EXPECT_TRUE(n->getFlagObject(0)->getFlags() & world::OFIsDisabled);
    EXPECT_FALSE(n->getFlagObject(2)->getFlags() & world::OFIsDisabled);
    n->setFlag(7, true);
    EXPECT_EQ(n->getFlag(), 2) << "an index outside 0 to 2 hides every flag and keeps the index";
    n->setIsVisible(false);
    // Flag 1 was already disabled, yet its visible bit is cleared too: the two flags are kept
    // apart, and hiding the point reaches each flag.
    EXPECT_FALSE(n->getFlagObject(1)->getFlags() & world::OFIsVisible);

    // Reset undoes the full progress and the flag choice made above. Without a team the point
    // starts at 0 and keeps its area value of 4.
    n->reset();
    EXPECT_EQ(n->getProgress(), 0.0f);
    EXPECT_TRUE(n->getStartedNeutral());
    EXPECT_EQ(n->getAreaValueTeam1(), 4u);
    EXPECT_EQ(n->getFlag(), 0);
    ControlPoint* o = point("owned");
    ASSERT_NE(o, nullptr);
    o->reset();
    // A point that starts with an owner begins at the top, and its area value for team 1 reads 0
    // after the reset, although the template says 4.
    EXPECT_EQ(o->getProgress(), 1.0f);
    EXPECT_FALSE(o->getStartedNeutral());
    EXPECT_EQ(o->getAreaValueTeam1(), 0u);

    // Per-team answers outside teams 1 and 2.
    EXPECT_FALSE(o->getAllowCaptureByTeam(3));
    // Team 0 has no setting of its own, so this call must leave team 1's answer as it was.
    o->setAllowCaptureByTeam(0, false);
    EXPECT_TRUE(o->getAllowCaptureByTeam(1));
    o->setAllowCaptureByTeam(2, false);
    EXPECT_FALSE(o->getAllowCaptureByTeam(2));
}

TEST_F(ControlPointTest, TheScriptsFaceIsTheSamePointer)
{
    run("ObjectTemplate.create ControlPoint cp\nObjectTemplate.team 2\n");
    ControlPoint* p = point("cp");
    ASSERT_NE(p, nullptr);
    // The cast goes through Bundle to name the base path to IObject, where the query is made.
    auto* scriptFace = static_cast<game::IControlPointObject*>(
        static_cast<world::IObject*>(static_cast<world::Bundle*>(p))->queryInterface(game::kIdControlPointObject));
    ASSERT_NE(scriptFace, nullptr);
    EXPECT_EQ(scriptFace->getTeam(), 2);
    // Written through the scripts' interface and read through the class, so both must reach the
    // same state.
    scriptFace->setFlag(1, 0);
    EXPECT_EQ(p->getFlag(), 1);
    scriptFace->setCapturingPlayerId(5);
    EXPECT_EQ(p->getPlayerId(), 5);
}

} // namespace

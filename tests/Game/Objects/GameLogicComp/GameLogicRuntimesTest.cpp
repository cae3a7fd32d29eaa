// The runtimes of the team change, radio, script-event and ability
// components on objects of a content-script template, with stand-in game
// rules that keep the teams of objects.

#include "TemplateComponentTestSupport.h"

#include "Game/Objects/GameLogicComp/GameLogicComponentRules.h"
#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"
#include "Scene/Object/IObject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Teams per object; an object is "player-controlled" when it has a team
// entry. Messages are recorded as "team:text".
class StandInRules final : public game::IGameLogicComponentRules {
public:
    bool isServer() override { return server; }
    // An object without an entry reports team 0. The lookup uses find and not the index operator,
    // because the latter would add an entry and so turn the object into a player-controlled one
    // for changeObjectTeam.
    int objectTeam(world::IObject* object) override
    {
        auto it = teams.find(object);
        return it == teams.end() ? 0 : it->second;
    }
    int attackerTeam(world::IObject* attacker) override { return objectTeam(attacker); }
    // Refuses an object that has no team entry and leaves both the map and the counter alone, so
    // teamChanges counts accepted changes and not attempts.
    bool changeObjectTeam(world::IObject* object, world::IObject*, int team) override
    {
        auto it = teams.find(object);
        if (it == teams.end())
            return false;
        it->second = team;
        ++teamChanges;
        return true;
    }
    void postRadioMessage(int team, const std::string& message, world::IObject*) override
    {
        messages.push_back(std::to_string(team) + ":" + message);
    }
    bool driverTakesMessages(world::IObject*) override { return driverTakes; }
    void sendDriverRadioMessage(world::IObject*, const std::string& message, bool automatic) override
    {
        messages.push_back(std::string(automatic ? "driver-auto:" : "driver:") + message);
    }

    bool server = true;
    bool driverTakes = true;
    std::map<world::IObject*, int> teams;
    std::vector<std::string> messages;
    int teamChanges = 0;
};

class GameLogicRuntimesTest : public componenttest::TemplateComponentsFixture {
protected:
    // The base class comes first, since it registers and initialises the component module. The
    // runtimes then get a plain pointer to the rules member, which TearDown has to take back
    // before the fixture dies.
    void SetUp() override
    {
        TemplateComponentsFixture::SetUp();
        game::setGameLogicComponentRules(&rules);
    }
    // The order matters: the rules pointer is cleared first, then the objects go while their
    // templates and the module still exist, and the base class deletes those last.
    void TearDown() override
    {
        game::setGameLogicComponentRules(nullptr);
        for (world::IObject* object : made)
            object->release();
        TemplateComponentsFixture::TearDown();
    }

    // Returns null for an unknown template. The new object's reference belongs to the made list
    // and is given up in TearDown, so a test must not release the object itself.
    world::IObject* makeObject(const std::string& templateName)
    {
        world::IObjectTemplate* t = templates->findTemplate(templateName);
        world::IObject* object = t ? t->createObject() : nullptr;
        if (object)
            made.push_back(object);
        return object;
    }
    // The extension is taken as the IObjectExtension it was asked for and then cast down to R.
    // Nothing checks that step at run time, so classId has to be the id of R. A null object gives
    // null.
    template <class R>
    R* runtimeOf(world::IObject* object, int classId)
    {
        return object ? static_cast<R*>(static_cast<world::IObjectExtension*>(
                            object->getExtension(classId, world::kIdObjectExtension)))
                      : nullptr;
    }

    StandInRules rules;
    std::vector<world::IObject*> made;
};

TEST_F(GameLogicRuntimesTest, TwoHalfHitsByAnEnemyTeamTakeTheObjectOverAndRefillIt)
{
    run("ObjectTemplate.create SimpleObject vehicle\nObjectTemplate.createComponent TeamChange\n"
        "ObjectTemplate.create SimpleObject attacker");
    world::IObject* vehicle = makeObject("vehicle");
    world::IObject* attacker = makeObject("attacker");
    // Made from the same template as the attacker but left out of the team map below, so its team
    // is 0.
    world::IObject* neutral = makeObject("attacker");
    ASSERT_NE(vehicle, nullptr);
    auto* teamChange = runtimeOf<game::TeamChangeRuntime>(vehicle, game::kClassIdTeamChangeRuntime);
    ASSERT_NE(teamChange, nullptr);
    rules.teams = {{vehicle, 1}, {attacker, 2}};

    // A hit of 50 costs 5 of the 10 points. The first leaves 10 - 5 = 5 and the team stays 1; the
    // second reaches 0, which hands the vehicle to team 2 and fills the points up to 10 again.
    teamChange->takeTeamDamage(50.0f, attacker);
    EXPECT_FLOAT_EQ(teamChange->getChangePoints(), 5.0f);
    EXPECT_EQ(rules.teams[vehicle], 1);
    teamChange->takeTeamDamage(50.0f, attacker);
    EXPECT_EQ(rules.teams[vehicle], 2);
    EXPECT_FLOAT_EQ(teamChange->getChangePoints(), 10.0f);
    EXPECT_EQ(teamChange->getLastAttacker(), attacker);

    // Nobody's team wears the points down but never takes the object.
    for (int hit = 0; hit < 4; ++hit)
        teamChange->takeTeamDamage(50.0f, neutral);
    // At 5 points a hit, four neutral hits cost 20, more than the 10 available. The points go
    // below zero without a refill, and the counter still shows the single change made by the
    // attacker.
    EXPECT_EQ(rules.teams[vehicle], 2);
    EXPECT_EQ(rules.teamChanges, 1);
    EXPECT_LT(teamChange->getChangePoints(), 0.0f);

    // An object that belongs to no player-controlled object keeps going down.
    world::IObject* loose = makeObject("vehicle");
    auto* looseChange = runtimeOf<game::TeamChangeRuntime>(loose, game::kClassIdTeamChangeRuntime);
    ASSERT_NE(looseChange, nullptr);
    // One hit of 100 costs the full 10 points at once. The loose object has no team entry, so no
    // change of team is counted and the points stay at 0 where the vehicle's were refilled.
    looseChange->takeTeamDamage(100.0f, attacker);
    EXPECT_FLOAT_EQ(looseChange->getChangePoints(), 0.0f);
    EXPECT_EQ(rules.teamChanges, 1);

    // setChangePoints remembers the old value and holds the new one at the maximum.
    looseChange->setChangePoints(25.0f);
    // The previous value is the 0 left by the hit above; the requested 25 is cut to the maximum of
    // 10.
    EXPECT_FLOAT_EQ(looseChange->getPreviousChangePoints(), 0.0f);
    EXPECT_FLOAT_EQ(looseChange->getChangePoints(), 10.0f);
}

TEST_F(GameLogicRuntimesTest, ClientsDoNotChangeTeams)
{
    run("ObjectTemplate.create SimpleObject vehicle\nObjectTemplate.createComponent TeamChange\n"
        "ObjectTemplate.create SimpleObject attacker");
    world::IObject* vehicle = makeObject("vehicle");
    world::IObject* attacker = makeObject("attacker");
    rules.teams = {{vehicle, 1}, {attacker, 2}};
    rules.server = false;
    auto* teamChange = runtimeOf<game::TeamChangeRuntime>(vehicle, game::kClassIdTeamChangeRuntime);
    ASSERT_NE(teamChange, nullptr);
    // Three hits would cost 15 points, enough for a takeover on a server. Here the points stay at
    // 10 and the team at 1, yet the attacker is still remembered.
    for (int hit = 0; hit < 3; ++hit)
        teamChange->takeTeamDamage(50.0f, attacker);
    EXPECT_FLOAT_EQ(teamChange->getChangePoints(), 10.0f);
    EXPECT_EQ(rules.teams[vehicle], 1);
    EXPECT_EQ(teamChange->getLastAttacker(), attacker);
}

TEST_F(GameLogicRuntimesTest, RadioOneShotsFireOnceUntilTheOppositeEventArmsThem)
{
    run("ObjectTemplate.create SimpleObject tower\nObjectTemplate.createComponent Radio\n"
        "ObjectTemplate.radio.damageMessage HIT\nObjectTemplate.radio.destroyedMessage DOWN\n"
        "ObjectTemplate.radio.enemyDestroyedMessage GOT_IT\nObjectTemplate.radio.repairedMessage UP\n"
        "ObjectTemplate.radio.friendlyFireMessage OURS\nObjectTemplate.radio.enemyFireMessage THEIRS\n"
        "ObjectTemplate.radio.failMessage NO\nObjectTemplate.radio.useMessage AUTO_GO");
    world::IObject* tower = makeObject("tower");
    auto* radio = runtimeOf<game::RadioRuntime>(tower, game::kClassIdRadioRuntime);
    ASSERT_NE(radio, nullptr);
    // The tower is on team 2, so lines for its own side start with "2:" and lines for the enemy
    // with "1:".
    rules.teams = {{tower, 2}};

    radio->sendRepairedMessage(); // not armed yet
    radio->sendDamageMessage();
    radio->sendDamageMessage();
    radio->sendDestroyedMessage();
    radio->sendDestroyedMessage();
    radio->sendRepairedMessage();
    radio->sendDamageMessage();
    radio->sendFireMessage();
    radio->sendFireMessage();
    radio->sendFailMessage(false);
    radio->sendFailMessage(true);
    radio->sendFailMessage(true);
    radio->sendUseMessage(true);
    // The early repair, the second damage and the second destruction add nothing. The repair in
    // between arms damage again, hence the second HIT. Fire messages are no one-shots: both calls
    // reach both teams. The three fail calls give one driver line between them.
    EXPECT_EQ(rules.messages, (std::vector<std::string>{"2:HIT", "2:DOWN", "1:GOT_IT", "2:UP", "2:HIT", "2:OURS",
                                                        "1:THEIRS", "2:OURS", "1:THEIRS", "driver:NO",
                                                        "driver-auto:AUTO_GO"}));

    // Without a team nothing is sent; a driver that takes no messages keeps
    // the flags.
    rules.messages.clear();
    rules.teams.clear();
    rules.driverTakes = false;
    world::IObject* other = makeObject("tower");
    auto* quiet = runtimeOf<game::RadioRuntime>(other, game::kClassIdRadioRuntime);
    ASSERT_NE(quiet, nullptr);
    quiet->sendDamageMessage();
    quiet->sendDestroyedMessage();
    quiet->sendFireMessage();
    quiet->sendUseMessage(true);
    quiet->setCanSendUse(false);
    // The use flag still reads true right after setCanSendUse(false), while no driver takes
    // messages. The repaired message is armed although nothing was sent, so arming follows the
    // event and not a delivered message.
    EXPECT_TRUE(quiet->getCanSendUse());
    EXPECT_TRUE(quiet->isRepairedArmed());
    EXPECT_TRUE(rules.messages.empty());
}

TEST_F(GameLogicRuntimesTest, ScriptEventFlagsStartClearAndEveryObjectGetsItsRuntimes)
{
    // The python command comes after the Ability component was added and still reaches the Python
    // one: a command finds its component on the active template by kind, not by which was created
    // last.
    run("ObjectTemplate.create SimpleObject crate\nObjectTemplate.createComponent Python\n"
        "ObjectTemplate.createComponent Ability\nObjectTemplate.python.onDamageEvent 26");
    world::IObject* crate = makeObject("crate");
    auto* events = runtimeOf<game::ScriptEventRuntime>(crate, game::kClassIdScriptEventRuntime);
    ASSERT_NE(events, nullptr);
    EXPECT_FALSE(events->getFirstFlag());
    EXPECT_FALSE(events->getSecondFlag());
    EXPECT_EQ(events->getTemplate()->getOnDamageEvent(), 26);
    // Setting a flag and attaching again shows that attach itself clears the flags, not just the
    // construction of the runtime.
    events->setFirstFlag(true);
    events->attach(crate);
    EXPECT_FALSE(events->getFirstFlag());
    auto* ability = runtimeOf<game::AbilityRuntime>(crate, game::kClassIdAbilityRuntime);
    ASSERT_NE(ability, nullptr);
    // The test never attaches the ability runtime, so its link to the crate was made while the
    // object was created.
    EXPECT_EQ(ability->getObject(), crate);
}

} // namespace

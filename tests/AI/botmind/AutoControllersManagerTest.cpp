// The auto controllers: activation (limit, player of kind 2, bot set-up,
// pending teams), controllers added after the start, team changes on
// enabled and disabled bots, flags, linked players, detach and attach, and
// controllers whose template name names nothing.

#include "AI/Interface/IAIControllerObject.h"
#include "AI/Main/AutoControllerHost.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/AutoControllersManager.h"
#include "BotFixtures.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

using test::BotWorldFixture;
using test::TestPlayer;

// Stands in for the game's controller object. The tests set its fields directly, and since setTeam
// writes to team, reading that field afterwards shows whether the manager passed a team change on
// to the controller.
class TestController final : public IAIControllerObject {
public:
    bool isRunning() override { return running; }
    int getTeam() override { return team; }
    int getFallbackTeam() override { return fallback; }
    int getDeployerValue() override { return deployer; }
    void setTeam(int t) override { team = t; }

    bool running = false;
    int team = 1;
    int fallback = 2;
    int deployer = -1;
};

// Players of kind 2 and their bots, made on request.
class TestHost final : public AutoControllerHost {
public:
    explicit TestHost(BotWorldFixture& f) : m_f(f) {}
    bool hasAIMain() override { return aiMain; }
    int countAutoControllerBots() override { return static_cast<int>(bots.size()); }
    int getMaxAutoControllers() override { return maximum; }
    // Ids run 256, 257 and so on, derived from the number of players held. Erasing a player lowers
    // that number, so a later create could reuse an id still in the map; a test should erase
    // players only once it needs no new ones.
    int createControllerPlayer() override
    {
        const int id = 256 + static_cast<int>(players.size());
        auto player = std::make_unique<TestPlayer>();
        player->index = id;
        players[id] = std::move(player);
        return id;
    }
    // The player must exist already: the map's operator[] would insert an empty entry for an
    // unknown id and hand the bot a null player. The bot gets a raw pointer, and the host keeps
    // ownership of the player.
    void addAutoControllerBot(int id) override
    {
        bots[id] = std::make_unique<Bot>(players[id].get(), id, nullptr, 1.0f, 1, nullptr,
                                         std::make_unique<UrgencyState>(), nullptr, 2, m_f.selector.get(),
                                         m_f.slots.data(), true);
    }
    // Uses find and not operator[], so asking for an unknown id answers null without adding an
    // entry. Erasing a player from the map is thus how a test makes it disappear for the manager.
    IAIPlayer* getPlayerObject(int id) override
    {
        auto it = players.find(id);
        return it == players.end() ? nullptr : it->second.get();
    }
    Bot* getBot(int id) override
    {
        auto it = bots.find(id);
        return it == bots.end() ? nullptr : it->second.get();
    }
    void setPlayerEnabled(IAIPlayer* player, bool enabled) override { playerEnabled[player] = enabled; }
    void attach(IAIPlayer* player, IAIControllerObject*) override { attached.insert(player); }
    void detach(IAIPlayer* player, IAIControllerObject*) override { attached.erase(player); }
    // Knows a single game player, the one the linking test sets up; it is kept apart from the
    // controller players in the map.
    IAIPlayer* getGamePlayer(int index) override { return index == linked.index ? &linked : nullptr; }

    bool aiMain = true;
    int maximum = 8;
    // Declared before the bots, which point to these players, so that the bots are destroyed
    // first.
    std::map<int, std::unique_ptr<TestPlayer>> players;
    std::map<int, std::unique_ptr<Bot>> bots;
    std::map<IAIPlayer*, bool> playerEnabled;
    // Holds players without their controllers, so attaching the same player twice still counts
    // once.
    std::set<IAIPlayer*> attached;
    TestPlayer linked;

private:
    BotWorldFixture& m_f;
};

// The order of the members matters: the host takes the fixture, and the manager takes the host and
// the templates, so each is built after what it refers to and destroyed before it. The two
// templates differ in m_operatesAlone, which decides whether a bot starts enabled.
struct ControllerRig {
    ControllerRig() : host(f), manager(host, &templates)
    {
        templates.create("Nest");
        templates.create("Alone");
        templates.find("Alone")->m_operatesAlone = true;
    }
    // Answers null both when the manager has no entry and when the host no longer has the bot; the
    // two cases need separate checks where the difference matters.
    Bot* botOf(IAIControllerObject* controller)
    {
        const ControllerEntry* entry = manager.find(controller);
        return entry ? host.getBot(entry->m_playerId) : nullptr;
    }

    BotWorldFixture f;
    AutoControllerTemplateManager templates;
    TestHost host;
    AutoControllersManager manager;
};

// Before the start, adding only records the controller; players and bots appear with
// startControllers().
TEST(AutoControllersManagerTest, StartingGivesEachControllerAPlayerAndAnAutoControllerBot)
{
    ControllerRig r;
    TestController nest, alone;
    r.manager.addController(&nest, "Nest");
    // A second add of the same controller is ignored: the count stays at 2 and the bot below still
    // has the "Nest" template.
    r.manager.addController(&nest, "Alone");
    r.manager.addController(&alone, "alone");
    EXPECT_EQ(r.manager.getCount(), 2u);
    EXPECT_TRUE(r.host.players.empty());
    EXPECT_FALSE(r.manager.isStarted());
    r.manager.startControllers();
    EXPECT_TRUE(r.manager.isStarted());
    ASSERT_EQ(r.host.bots.size(), 2u);
    Bot* bot = r.botOf(&nest);
    ASSERT_NE(bot, nullptr);
    EXPECT_TRUE(bot->isAutoController());
    EXPECT_EQ(bot->getAutoControllerTemplate(), r.templates.find("Nest"));
    EXPECT_FALSE(bot->isSpawnPending());
    // Not operating alone: disabled, team 0, attached to the controller.
    EXPECT_FALSE(bot->isEnabled());
    EXPECT_EQ(bot->getTeam(), 0);
    EXPECT_EQ(r.host.attached.size(), 2u);
    Bot* lone = r.botOf(&alone);
    EXPECT_TRUE(lone->isEnabled());
    // Team 1 comes from the controller itself. As both controllers have a team, nothing is left
    // pending.
    EXPECT_EQ(lone->getTeam(), 1);
    EXPECT_TRUE(r.manager.getOperatesAlone(&alone));
    EXPECT_FALSE(r.manager.getOperatesAlone(&nest));
    EXPECT_EQ(r.manager.getPendingCount(), 0u);
    // Added after the start: activated at once.
    TestController late;
    r.manager.addController(&late, "Nest");
    EXPECT_EQ(r.host.bots.size(), 3u);
}

// The limit holds on both paths, for a controller added before the start and for one added after
// it, and neither stays in the manager's table.
TEST(AutoControllersManagerTest, WithAMaximumOfZeroNoControllerEverGetsAPlayer)
{
    ControllerRig r;
    r.host.maximum = 0;
    TestController nest, late;
    r.manager.addController(&nest, "Nest");
    r.manager.startControllers();
    r.manager.addController(&late, "Nest");
    EXPECT_TRUE(r.host.players.empty());
    EXPECT_EQ(r.manager.getCount(), 0u);
    // Without AIMain neither.
    ControllerRig q;
    // The maximum is left at 8 here, so only the absence of AIMain can prevent the player.
    q.host.aiMain = false;
    q.manager.addController(&nest, "Nest");
    q.manager.startControllers();
    EXPECT_TRUE(q.host.players.empty());
}

// Activation with team 0 still creates the bot but queues the controller; only
// processPendingTeams() applies the fallback team, to the bot and the controller alike, and
// empties the queue.
TEST(AutoControllersManagerTest, AControllerWithoutATeamWaitsForItsFallbackTeam)
{
    ControllerRig r;
    TestController alone;
    alone.team = 0;
    alone.fallback = 2;
    alone.deployer = 44;
    // Set before the start, so the template already holds it when the bot is set up; the
    // controller's deployer value 44 is then expected in the bot.
    r.templates.find("Alone")->m_neverAttackDeployer = true;
    r.manager.addController(&alone, "Alone");
    r.manager.startControllers();
    EXPECT_EQ(r.manager.getPendingCount(), 1u);
    Bot* bot = r.botOf(&alone);
    EXPECT_EQ(bot->getTeam(), 0);
    r.manager.processPendingTeams();
    EXPECT_EQ(r.manager.getPendingCount(), 0u);
    EXPECT_EQ(bot->getTeam(), 2);
    EXPECT_EQ(alone.team, 2);
    EXPECT_EQ(bot->getControllerValue(), 44);
    EXPECT_TRUE(bot->needsNewPlan());
}

TEST(AutoControllersManagerTest, SetTeamOnADisabledBotChangesNothingAndKeepsTheEntry)
{
    ControllerRig r;
    TestController nest, alone;
    r.manager.addController(&nest, "Nest");
    r.manager.addController(&alone, "Alone");
    r.manager.startControllers();
    // The "Nest" bot is disabled because its template does not operate alone. The request leaves
    // the bot at 0 and the controller at 1, but unlike the missing bot further down it does not
    // cost the entry.
    r.manager.setTeam(&nest, 2);
    EXPECT_EQ(r.botOf(&nest)->getTeam(), 0);
    EXPECT_EQ(nest.team, 1);
    EXPECT_NE(r.manager.find(&nest), nullptr);
    // Changed after the start, so it takes effect only if the template is read at the team change
    // and not copied at activation.
    r.templates.find("Alone")->m_reloadOnTeamChange = true;
    r.manager.setTeam(&alone, 2);
    EXPECT_EQ(r.botOf(&alone)->getTeam(), 2);
    EXPECT_EQ(alone.team, 2);
    EXPECT_TRUE(r.botOf(&alone)->isDelayedSwitchArmed());
    // A controller whose bot has gone is dropped.
    r.host.bots.erase(r.manager.find(&alone)->m_playerId);
    // The player still exists in the host, so the missing bot alone is enough to drop the entry.
    r.manager.setTeam(&alone, 1);
    EXPECT_EQ(r.manager.find(&alone), nullptr);
}

TEST(AutoControllersManagerTest, FlagsAnswerWhetherTheyChanged)
{
    ControllerRig r;
    TestController nest, stranger;
    r.manager.addController(&nest, "Nest");
    // False because a new entry starts with all three flags off, so nothing changes. The manager
    // has not been started: flags need no player or bot.
    EXPECT_FALSE(r.manager.setFlags(&nest, false, false, false));
    EXPECT_TRUE(r.manager.setFlags(&nest, true, false, true));
    EXPECT_FALSE(r.manager.setFlags(&nest, true, false, true));
    // Only the second flag differs from the call before; one difference is enough for true.
    EXPECT_TRUE(r.manager.setFlags(&nest, true, true, true));
    // A controller that was not added also gives false, so the answer does not tell "unchanged"
    // from "unknown".
    EXPECT_FALSE(r.manager.setFlags(&stranger, true, true, true));
}

// The name is not checked in a way that stops activation: the bot is still made, with a null
// template, so whatever reads the template must allow for null.
TEST(AutoControllersManagerTest, AnUnknownTemplateNameGivesFalseAnswersAndADisabledBot)
{
    ControllerRig r;
    TestController nest;
    r.manager.addController(&nest, "NoSuchTemplate");
    r.manager.startControllers();
    ASSERT_NE(r.botOf(&nest), nullptr);
    EXPECT_EQ(r.botOf(&nest)->getAutoControllerTemplate(), nullptr);
    EXPECT_FALSE(r.botOf(&nest)->isEnabled());
    EXPECT_FALSE(r.manager.getOperatesAlone(&nest));
    EXPECT_FALSE(r.manager.getSendFireWarning(&nest));
    EXPECT_FALSE(r.manager.getAllowTakeOver(&nest));
}

TEST(AutoControllersManagerTest, LinkedPlayersDetachAndAttach)
{
    ControllerRig r;
    TestController nest;
    r.manager.addController(&nest, "Nest");
    r.manager.startControllers();
    // Points to the manager's own record, so it must not be read once resetController() below has
    // dropped the entry.
    const ControllerEntry* entry = r.manager.find(&nest);
    TestPlayer* own = r.host.players[entry->m_playerId].get();
    // The host gives out the linked player only under this index, so it is set before the link is
    // made.
    r.host.linked.index = 31;
    r.host.linked.team = 2;
    r.manager.setLinkedPlayer(&nest, &r.host.linked);
    // Linking carries the linked player's team 2 over to the controller, which had 1, and to the
    // controller's own player.
    EXPECT_EQ(nest.team, 2);
    EXPECT_EQ(own->team, 2);
    EXPECT_EQ(r.manager.getLinkedPlayer(own), &r.host.linked);
    // The lookup goes one way, from the controller's player to the linked one.
    EXPECT_EQ(r.manager.getLinkedPlayer(&r.host.linked), nullptr);

    r.manager.detachPlayer(&nest);
    EXPECT_EQ(r.host.attached.count(own), 0u);
    // Detaching disables the bot and leaves 2, the team at that moment, in the entry; after
    // attaching, the bot is enabled and on team 2 again.
    EXPECT_EQ(entry->m_savedValue, 2);
    EXPECT_FALSE(r.botOf(&nest)->isEnabled());
    r.manager.attachPlayer(&nest);
    EXPECT_EQ(r.host.attached.count(own), 1u);
    EXPECT_TRUE(r.botOf(&nest)->isEnabled());
    EXPECT_EQ(r.botOf(&nest)->getTeam(), 2);
    // The player gone: the next operation drops the entry.
    r.host.players.erase(entry->m_playerId);
    // Here the bot remains and only its player is gone, the reverse of the setTeam case; the bot's
    // player pointer is stale by now, so the missing player has to be noticed first.
    r.manager.resetController(&nest, 1, true);
    EXPECT_EQ(r.manager.find(&nest), nullptr);
}

} // namespace
} // namespace ai

#include "ScriptedWorld.h"

namespace ai {
namespace {

// The name belongs to the first manager: a second one built while it lives does not replace it,
// and once both are gone the name resolves to null. The inner scope ends both managers before that
// last check, while the host and the world still exist.
TEST(AutoControllersManagerTest, TheFirstManagerIsPublishedToTheGame)
{
    test::BotWorldFixture f;
    test::ScriptedWorld& world = f.engine;
    TestHost host(f);
    {
        AutoControllersManager first(host, nullptr);
        AutoControllersManager second(host, nullptr);
        EXPECT_EQ(world.named("IAIAutoControllersManager"), static_cast<IAIAutoControllersManager*>(&first));
    }
    EXPECT_EQ(world.named("IAIAutoControllersManager"), nullptr);
}

} // namespace
} // namespace ai

// The player object: construction, team, bounded values, commander times,
// default vehicle, spawn and penalty ticks, kit flags, unlock levels and the
// round reset.

#include "../GameServer/NeutralGameServer.h"
#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

// Collects the text of every message of one level while it lives.
class PlayerTestLog {
public:
    // Hands the global callback a raw pointer to m_lines, so the object must stay where it was
    // built until its destructor runs. The destructor sets the level's callback to null; it does
    // not put back one that was installed earlier.
    explicit PlayerTestLog(int level) : m_level(level) { core::setDebugCallback(level, &collect, &m_lines); }
    ~PlayerTestLog() { core::setDebugCallback(m_level, nullptr, nullptr); }
    // Counts lines, not occurrences: a line that contains the text twice adds one. The search is a
    // plain substring match over the expression and the message joined by a space, so either part
    // can match.
    int count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : m_lines)
            n += line.find(text) != std::string::npos;
        return n;
    }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    // Static because the callback is a plain function; the data argument carries the m_lines
    // pointer registered by the constructor.
    static void collect(int, const std::string&, const std::string&, int, const std::string& expression,
                        const std::string& text, const std::string&, void* data)
    {
        static_cast<std::vector<std::string>*>(data)->push_back(expression + " " + text);
    }
    int m_level;
    std::vector<std::string> m_lines;
};

// Records the game-logic events with the team the player had when each
// arrived.
class TeamEventRecorder final : public core::IEventHandler {
public:
    // The event id is checked before the cast because the id alone tells that data points to a
    // PlayerTeamChange. Events without data are skipped.
    void handleEvent(int, int eventId, core::Event*, void* data) override
    {
        if (eventId != ECGameLogicGLChangedTeam || !data)
            return;
        const auto* change = static_cast<const PlayerTeamChange*>(data);
        // The team is read from the player inside the handler, while the setter is still running,
        // so the record shows whether the event came before or after the store. Without a watched
        // player it holds 0, which differs from the -1 of a player in no team.
        seen.push_back({change->playerIndex, change->team, watched ? watched->getTeam() : 0});
    }
    struct Seen {
        int index;
        int team;
        int teamAtPost;
    };
    std::vector<Seen> seen;
    // Not owned. A test must set it before the change it wants to observe.
    Player* watched = nullptr;
};

// A networkable that only carries its owner fields.
class OwnerOnlyNetworkable final : public core::RefCounted<NetworkableBase> {
public:
    // The result travels as void*, so it is first converted to NetworkableBase*, the type a caller
    // has to cast back to. No reference is added here.
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == kIdNetworkable || id == world::kExtNetworkable
                   ? static_cast<NetworkableBase*>(this)
                   : nullptr;
    }
    void attach(world::IObject* o) override { owner = o; }
    // The state functions report nothing captured, written or read, which leaves the id and the
    // owner fields as the only things a test can observe.
    bool captureState(std::uint32_t&) override { return false; }
    bool writeUpdate(net::BitStream&, ReferenceStateBuffer*, unsigned, int) override { return false; }
    bool readUpdate(net::BitStream&, float, bool, ReferenceStateBuffer*, int) override { return false; }
};

class PlayerTest : public ::testing::Test {
protected:
    // An event manager is made only when none exists, and m_ownsEvents remembers that so TearDown
    // deletes no one else's. The object manager becomes the global one before a test body creates
    // its first object.
    void SetUp() override
    {
        if (!core::g_eventManager) {
            core::g_eventManager = new core::EventManager();
            m_ownsEvents = true;
        }
        core::g_eventManager->registerEventHandler(core::kEventCategoryGameLogic, &events, 0);
        core::setTick(0);
        m_objectManager = new world::ObjectManager();
        world::g_objectManager = m_objectManager;
    }
    void TearDown() override
    {
        // Players are released first, while the object manager and the event manager still exist,
        // since a player may still refer to a vehicle.
        for (Player* p : m_players)
            p->release();
        m_objectManager->shutdown();
        m_objectManager->release();
        world::g_objectManager = nullptr;
        // The recorder is a member of the fixture and dies with it. An event manager that existed
        // before the test lives on, so it must not keep a pointer to the recorder.
        core::g_eventManager->unregisterEventHandler(core::kEventCategoryGameLogic, &events);
        if (m_ownsEvents) {
            core::g_eventManager->release();
            core::g_eventManager = nullptr;
        }
    }
    // The fixture keeps the reference the new player starts with and drops it in TearDown, so
    // tests must not release the result. The log checks rely on the default name "bob".
    Player& make(int index, const std::string& name = "bob")
    {
        auto* p = new Player(index);
        p->setName(name);
        m_players.push_back(p);
        return *p;
    }
    // Creates an initialized object without a template. TearDown does not walk m_objects; the
    // tests destroy their objects themselves, a child going with the root it was added to.
    world::Object* object()
    {
        auto* o = new world::Object(nullptr);
        o->initialize();
        m_objects.push_back(o);
        return o;
    }

    TeamEventRecorder events;
    std::vector<world::Object*> m_objects;

private:
    std::vector<Player*> m_players;
    world::ObjectManager* m_objectManager = nullptr;
    bool m_ownsEvents = false;
};

// The cases sit on both sides of the limit: 255 is still an ordinary player and 256 is an auto
// controller. On the low side, -1 is one and 0 is not.
TEST_F(PlayerTest, AutoControllersAreIndexMinusOneOrAbove255AndHaveNoFreeCamera)
{
    struct Case {
        int index;
        bool autoController;
    };
    for (const Case c : {Case{-1, true}, Case{300, true}, Case{256, true}, Case{0, false}, Case{255, false}}) {
        Player& p = make(c.index, "p" + std::to_string(c.index));
        EXPECT_EQ(p.isAutoController(), c.autoController) << c.index;
        if (c.autoController) {
            EXPECT_FALSE(p.isFreeCameraActive()) << c.index;
            EXPECT_EQ(p.getFreeCamera(), nullptr) << c.index;
        }
        EXPECT_EQ(p.getTeam(), -1) << "a new player is in no team";
        EXPECT_EQ(p.getScore()->getRank(), -1);
        EXPECT_EQ(p.getRefCount(), 1);
        // Compared with the IPlayer pointer, not the Player pointer, because a base subobject can
        // lie at another address and the interface query returns an untyped pointer.
        EXPECT_EQ(p.queryInterface(world::kIdPlayer), static_cast<world::IPlayer*>(&p));
        EXPECT_EQ(p.queryInterface(12345), nullptr);
    }
    // The player manager makes a player and then gives it its index.
    Player& late = make(-1, "late");
    // The kind of player follows the current index, not the one given at construction: going from
    // -1 to 4 ends the auto controller state and makes the free camera active.
    late.setIndex(4);
    EXPECT_FALSE(late.isAutoController());
    EXPECT_TRUE(late.isFreeCameraActive());
}

TEST_F(PlayerTest, ATeamChangePostsBeforeTheChangeLogsAndClearsTheSpawnGroup)
{
    PlayerTestLog debug(core::DLLog);
    Player& p = make(3, "bob");
    // Set before setTeam so that the handler can read the old team at the moment of the event.
    events.watched = &p;
    // A nonzero spawn group, so that the 0 expected after the team change proves a reset and not
    // just a default.
    p.setSgr(7);
    ASSERT_TRUE(p.setTeam(2));
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0].index, 3);
    EXPECT_EQ(events.seen[0].team, 2);
    EXPECT_EQ(events.seen[0].teamAtPost, -1) << "posted before the team is stored";
    EXPECT_EQ(p.getTeam(), 2);
    EXPECT_EQ(p.getSgr(), 0);
    EXPECT_EQ(debug.count("Player bob (id: 3) is changing team to 2"), 1);

    // The same team: nothing logged, nothing posted, the spawn group kept.
    p.setSgr(4);
    EXPECT_TRUE(p.setTeam(2));
    EXPECT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(debug.count("changing team"), 1);
    EXPECT_EQ(p.getSgr(), 4);

    // An auto controller only stores the team.
    Player& ac = make(-1, "ac");
    // The event count stays at 1 from the first player, which shows that the auto controller's
    // change posted nothing although it was logged under its own wording.
    EXPECT_TRUE(ac.setTeam(1));
    EXPECT_EQ(ac.getTeam(), 1);
    EXPECT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(debug.count("AutoController ac (id: -1) is changing team to 1"), 1);
}

// Values that travel in fixed-width fields: outside the field the setter
// refuses, keeps the old value and logs the first refusal only.
TEST_F(PlayerTest, BoundedSettersRefuseValuesOutsideTheirFieldAndLogOnce)
{
    // All values pass through double so that one table serves int and float setters. The exact
    // comparisons hold because the accepted values, such as 65535 and 3.5, are represented exactly
    // in both types.
    struct Case {
        const char* what;
        std::function<bool(Player&, double)> set;
        std::function<double(Player&)> get;
        std::vector<double> good;
        std::vector<double> bad;
    };
    // Every ordered comparison with NaN is false, so a check written as "below 0 or above 255"
    // would let it through. The count value's list includes it for that reason.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"kit index", [](Player& p, double v) { return p.setKitIndex(static_cast<int>(v)); },
         [](Player& p) { return p.getKitIndex(); }, {0, 15, 7}, {16, -1, 255}},
        {"squad id", [](Player& p, double v) { return p.setSquadId(static_cast<int>(v)); },
         [](Player& p) { return p.getSquadId(); }, {0, 15, 9}, {16, -1, 65536}},
        {"team", [](Player& p, double v) { return p.setTeam(static_cast<int>(v)); },
         [](Player& p) { return p.getTeam(); }, {-1, 2, 1}, {3, -2}},
        {"killer index", [](Player& p, double v) { return p.setKillerIndex(static_cast<int>(v)); },
         [](Player& p) { return p.getKillerIndex(); }, {-1, 65535, 12}, {65536, -2}},
        {"count value", [](Player& p, double v) { return p.setCountValue(static_cast<float>(v)); },
         [](Player& p) { return p.getCountValue(); }, {0, 255, 3.5}, {255.5, -0.5, nan}},
        {"rank", [](Player& p, double v) { return p.getScore()->setRank(static_cast<int>(v), &p); },
         [](Player& p) { return p.getScore()->getRank(); }, {-1, 47, 20}, {48, -2}},
    };
    for (const Case& c : cases) {
        // A new log for each case, so the count of refusals starts at zero for each setter.
        PlayerTestLog log(core::DLLog);
        Player& p = make(1, std::string("p-") + c.what);
        for (double v : c.good) {
            EXPECT_TRUE(c.set(p, v)) << c.what << " " << v;
            EXPECT_EQ(c.get(p), v) << c.what;
        }
        // This is the last good value, chosen inside the range and not at an edge. A setter that
        // clamped would be caught: kit index 16 would become 15, while the value kept here is 7.
        const double kept = c.get(p);
        for (double v : c.bad) {
            EXPECT_FALSE(c.set(p, v)) << c.what << " " << v;
            EXPECT_EQ(c.get(p), kept) << c.what << " " << v;
        }
        // One line for two or three refused values, so the refusals after the first are silent.
        EXPECT_EQ(log.count("refused"), 1) << c.what;
    }
}

// Unlike the setters that refuse, these pull the value to the nearest limit: a ping of 5000
// becomes 1023, the largest 10-bit value, -5 becomes 0, and a view delay of 600 becomes 512.
TEST_F(PlayerTest, PingAndViewDelayAreClampedToTheirFields)
{
    Player& p = make(0);
    p.setPing(5000);
    EXPECT_EQ(p.getPing(), 1023);
    p.setPing(-5);
    EXPECT_EQ(p.getPing(), 0);
    p.setViewDelay(600);
    EXPECT_EQ(p.getClientDelay(), 512);
}

TEST_F(PlayerTest, CommanderTimes)
{
    Player& p = make(0);
    p.setCommanderBarMinutes(5.0);
    p.setCommanderBarTime(1.0);
    core::setGameTime(42.5);
    // Taking command clears the minutes but leaves the bar time at 1.0 and does not stamp the
    // current 42.5. Only stepping down stamps the time.
    p.setIsCommander(true);
    EXPECT_EQ(p.getCommanderBarMinutes(), 0.0);
    EXPECT_EQ(p.getCommanderBarTime(), 1.0);
    core::setGameTime(100.25);
    p.setIsCommander(false);
    EXPECT_EQ(p.getCommanderBarTime(), 100.25) << "stepping down stamps the time";
    core::setGameTime(200.0);
    p.setIsCommander(false);
    EXPECT_EQ(p.getCommanderBarTime(), 100.25) << "only a commander who steps down";

    // Leaving the overhead view clears its flag.
    p.setCommanderViewActive(true);
    p.setOverheadFlag(true);
    p.setCommanderViewActive(false);
    EXPECT_FALSE(p.getOverheadFlag());

    // The first two abilities count only for a commander or squad leader.
    p.setUavAvailable(true);
    EXPECT_FALSE(p.getUavAvailable());
    p.setCommanderAbility(Player::CAArtillery, true);
    EXPECT_TRUE(p.getCommanderAbility(Player::CAArtillery)) << "the others count for everyone";
    p.setIsSquadLeader(true);
    EXPECT_TRUE(p.getUavAvailable());
    EXPECT_TRUE(p.getCommanderAbility(Player::CAUavAvailable));
    // The game time is global and SetUp resets only the tick, so the test puts the time back for
    // those that follow.
    core::setGameTime(0.0);
}

TEST_F(PlayerTest, ADyingDefaultVehicleIsForgottenAndASecondOneReplacesTheFirstWithAReport)
{
    PlayerTestLog log(core::DLLog);
    Player& p = make(0);
    world::Object* soldier = object();
    world::Object* other = object();
    p.setDefaultVehicle(soldier);
    EXPECT_EQ(p.getDefaultVehicle(), soldier);

    p.setDefaultVehicle(other);
    EXPECT_EQ(log.count("!prevVehicle"), 1);
    EXPECT_EQ(log.count("while already having a defaultVehile:"), 1);
    EXPECT_EQ(p.getDefaultVehicle(), other);

    // The first argument holds the flags to set and the second the flags to clear. Reading once
    // with the flag set and once after it is cleared tells a forgotten vehicle from one that is
    // merely hidden while dying.
    other->updateFlags(Player::kDyingFlag, 0);
    EXPECT_EQ(p.getDefaultVehicle(), nullptr);
    other->updateFlags(0, Player::kDyingFlag);
    EXPECT_EQ(p.getDefaultVehicle(), nullptr) << "the handle was dropped";
    // The slot is empty by now, so this assignment replaces nothing and the count of reports stays
    // at 1.
    p.setDefaultVehicle(soldier);
    EXPECT_EQ(log.count("!prevVehicle"), 1) << "no report after the dying one was dropped";
    p.setDefaultVehicle(nullptr);
    EXPECT_EQ(p.getDefaultVehicle(), nullptr);
    for (world::Object* o : m_objects)
        o->destroy(true);
}

TEST_F(PlayerTest, LeavingTheDefaultVehicleClearsItAndTheVehicleIsKeptWithItsSeat)
{
    Player& p = make(0);
    world::Object* soldier = object();
    world::Object* jeep = object();
    p.setDefaultVehicle(soldier);
    EXPECT_TRUE(p.setVehicle(jeep, 2, false));
    EXPECT_EQ(p.getVehicle(), jeep);
    EXPECT_EQ(p.getVehiclePosition(), 2);
    EXPECT_TRUE(p.setVehicle(soldier, 0, false));
    // The default vehicle is dropped by leaving that very object. The earlier move out of the jeep
    // into the soldier left a different object and is not what clears it.
    EXPECT_TRUE(p.setVehicle(nullptr, -1, false));
    EXPECT_EQ(p.getVehicle(), nullptr);
    EXPECT_EQ(p.getDefaultVehicle(), nullptr) << "leaving the soldier drops it as default vehicle";
    // movePlayer reports through its string: empty means the move was done, and any other text is
    // the reason it was not.
    EXPECT_EQ(p.movePlayer(math::Vec3(1, 2, 3)), "Player has no vehicle.");
    // The root of the vehicle moves.
    world::Object* seat = object();
    jeep->addChild(seat);
    // The player sits in a child object, so a move applied to the seat alone would leave the jeep
    // where it was. The jeep's y of 2 shows that the whole tree moved.
    p.setVehicle(seat, 0, false);
    EXPECT_EQ(p.movePlayer(math::Vec3(1, 2, 3)), "");
    EXPECT_EQ(jeep->getAbsolutePosition().y, 2.0f);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(p.movePlayer(math::Vec3(inf, 0, 0)), "Position is not finite.");
    // The x of the earlier move is still there, so the infinite position was rejected before
    // anything was changed.
    EXPECT_EQ(jeep->getAbsolutePosition().x, 1.0f);
    soldier->destroy(true);
    jeep->destroy(true);
}

// The networkables of the controlled object name the player as owner while
// it sits there; other objects of the tree that are neither soldiers nor
// flags are left alone.
TEST_F(PlayerTest, TheControlledObjectsNetworkableNamesThePlayerAsOwner)
{
    Player& p = make(6);
    world::Object* jeep = object();
    world::Object* wheel = object();
    jeep->addChild(wheel);
    auto* jeepState = new OwnerOnlyNetworkable();
    auto* wheelState = new OwnerOnlyNetworkable();
    jeep->setExtension(world::kExtNetworkable, jeepState);
    wheel->setExtension(world::kExtNetworkable, wheelState);
    // Confirms that the lookup finds the extension, so a failure below points at the owner
    // bookkeeping and not at the lookup.
    ASSERT_EQ(networkableOf(jeep), jeepState);

    p.setVehicle(jeep, 0, false);
    EXPECT_EQ(jeepState->ownerPlayer, 6);
    EXPECT_EQ(wheelState->ownerPlayer, -1);
    EXPECT_EQ(p.getOwnedObjects().size(), 1u);
    p.setVehicle(nullptr, -1, false);
    // Leaving sets the owner back to -1, the value of an object nobody controls, and takes the
    // networkable off the player's list.
    EXPECT_EQ(jeepState->ownerPlayer, -1);
    EXPECT_TRUE(p.getOwnedObjects().empty());
    jeepState->release();
    wheelState->release();
    jeep->destroy(true);
}

TEST_F(PlayerTest, SpawnManDownAndPenaltyTicks)
{
    PlayerTestLog log(core::DLLog);
    Player& p = make(0);
    core::setTick(100);
    p.setSpawnTick(160);
    // 160 - 100 = 60 ticks, which at 30 ticks a second is 2 seconds.
    EXPECT_FLOAT_EQ(p.getTimeToSpawn(), 2.0f);
    EXPECT_EQ(p.getManDownTimeToSpawn(), 0.0f) << "only while man-down";
    core::setTick(500);
    // The spawn tick 160 now lies 340 ticks in the past. Ticks are unsigned, so a bare subtraction
    // would wrap to a huge time instead of giving 0.
    EXPECT_EQ(p.getTimeToSpawn(), 0.0f) << "never below 0";
    // The script's "tts": whole ticks from now.
    p.setTimeToSpawn(2.51f);
    // 2.51 s times 30 is 75.3 ticks, cut to 75, and 500 + 75 = 575. The two rejected times that
    // follow must leave this value in place.
    EXPECT_EQ(p.getSpawnTick(), 575u);
    p.setTimeToSpawn(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(p.getSpawnTick(), 575u) << "a non-finite time sets nothing";
    p.setTimeToSpawn(1e30f);
    EXPECT_EQ(p.getSpawnTick(), 575u) << "nor one beyond any tick";
    p.setSpawnTick(0);

    p.setIsManDown(true);
    EXPECT_EQ(p.getManDownTick(), 500u);
    EXPECT_EQ(log.count("SetIsManDown: Player: bob ManDown: 1"), 1);
    p.setIsManDown(true);
    EXPECT_EQ(log.count("SetIsManDown"), 1) << "unchanged: no line";
    // Gives the killer index a value other than -1, so that its reset on death can be seen.
    p.setKillerIndex(4);
    p.setIsAlive(false);
    EXPECT_FALSE(p.isManDown());
    EXPECT_EQ(p.getManDownTick(), 0u);
    EXPECT_EQ(p.getKillerIndex(), -1);
    EXPECT_EQ(log.count("SetIsManDown"), 1) << "death clears man-down without a line";

    // A 3 s penalty lasts 90 ticks.
    EXPECT_TRUE(p.isPenaltyOver());
    core::setTick(1000);
    // Set at tick 1000, the penalty ends at 1000 + 90 = 1090. The end tick itself still counts as
    // penalty, so it is over only from 1091.
    p.setPenaltyTime(3.0f);
    core::setTick(1090);
    EXPECT_FALSE(p.isPenaltyOver());
    core::setTick(1091);
    EXPECT_TRUE(p.isPenaltyOver());
    p.setPenaltyTime(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(p.isPenaltyOver()) << "a non-finite time sets nothing";
    core::setTick(0);
}

TEST_F(PlayerTest, KitFlagsAnswerForTheCurrentKitAndOnlyForKnownKits)
{
    Player& p = make(0);
    ASSERT_TRUE(p.setKitIndex(3));
    // Changes the flag of the current kit, here 3. Passing -1 to isKitAllowed asks about the
    // current kit too, so -1 and 3 answer alike while kit 2 stays allowed.
    p.setKitAllowed(false);
    EXPECT_FALSE(p.isKitAllowed(-1));
    EXPECT_FALSE(p.isKitAllowed(3));
    EXPECT_TRUE(p.isKitAllowed(2));
    EXPECT_FALSE(p.isKitAllowed(14)) << "14 flags: no kit 14";
    // 15 is a valid kit index but lies beyond the 14 flags, 0 to 13. Setting the flag must then
    // have no effect, and the query answers false.
    ASSERT_TRUE(p.setKitIndex(15));
    p.setKitAllowed(false);
    EXPECT_FALSE(p.isKitAllowed(-1));
}

TEST_F(PlayerTest, WeaponsReachTheRestockFlagTheResupplyTickAndTheStillTime)
{
    Player& p = make(0);
    // The same player seen through the world's interface, so each check below shows that a call on
    // one side reaches the state read on the other.
    world::IPlayer& w = p;
    p.setKitFlag(true);
    EXPECT_TRUE(w.hasRestockPermission());
    p.setKitFlag(false);
    EXPECT_FALSE(w.hasRestockPermission()) << "a handed-over kit ends it";

    w.noteResupplied(77, true);
    EXPECT_EQ(p.getEventTickB(), 77u);

    struct Case {
        float seconds;
        unsigned until;
    };
    // From tick 100: truncated ticks; nothing for no time or nonsense.
    const Case cases[] = {{0.04f, 101}, {0.5f, 115}, {1.0f, 130}, {0.0f, 130},
                          {-2.0f, 130}, {std::numeric_limits<float>::quiet_NaN(), 130}, {1.0e30f, 130}};
    // From tick 100, 0.04 s is 1.2 ticks, cut to 1, giving 101; 0.5 s gives 115 and 1 s gives 130.
    // The last four cases expect the 130 left by the third, so the order of the table matters.
    core::setTick(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        w.setNoMovementTime(c.seconds);
        EXPECT_EQ(p.getNoMovementUntilTick(), c.until);
    }
    EXPECT_TRUE(w.isHeldStill());
    // The end tick is exclusive here: held at 129, free at 130. The penalty time differs, as its
    // end tick still counts.
    core::setTick(129);
    EXPECT_TRUE(w.isHeldStill());
    core::setTick(130);
    EXPECT_FALSE(w.isHeldStill()) << "free again once the time has run";
}

TEST_F(PlayerTest, UnlockLevelIsTheUnbrokenRunOfBitsFromBitZero)
{
    Player& p = make(0);
    struct Case {
        int word;
        int level;
    };
    // For 0b1011, bits 0 and 1 are set and bit 2 is not, so the level is 1 and bit 3 is ignored.
    // 0b110 lacks bit 0 and gives -1. Both 0xFF and -1, which has all bits set, give 7, so the run
    // stops after eight bits.
    for (const Case c : {Case{0, -1}, Case{0b110, -1}, Case{0b1, 0}, Case{0b1011, 1}, Case{0b111, 2},
                         Case{0xFF, 7}, Case{-1, 7}}) {
        p.setUnlockLevelWord(2, 1, 3, c.word);
        EXPECT_EQ(p.getUnlockLevel(2, 1, 3), c.level) << c.word;
    }
    // The arguments are kit, team, slot and level. The checks after it change the team or the kit
    // alone, so each -1 has a single cause.
    p.setUnlockLevel(4, 2, 0, 3);
    EXPECT_EQ(p.getUnlockLevel(4, 2, 0), 3);
    EXPECT_EQ(p.getUnlockLevel(4, 1, 0), -1) << "the other team's table";
    EXPECT_EQ(p.getUnlockLevel(4, 3, 0), -1) << "no team 3";
    EXPECT_EQ(p.getUnlockLevel(9, 1, 0), -1) << "kits 0..6 have records";

    // Selected unlocks: records for the kit indexes a player can choose.
    p.setSelectedUnlockBit(1, 2, 1, 4, true);
    EXPECT_EQ(p.getSelectedUnlockWord(1, 2, 1), 16);
    // The team comes first here and the kit second, the reverse of the selected unlock calls, so
    // (2, 1, 1) names the same word as (1, 2, 1). The value replaces the 16 and is not ORed with
    // it.
    p.setKitSlotValue(2, 1, 1, 7);
    EXPECT_EQ(p.getSelectedUnlockWord(1, 2, 1), 7);
    p.setSelectedUnlockWord(200, 1, 0, 5);
    EXPECT_EQ(p.getSelectedUnlocks(200, 1), nullptr) << "no record for a kit outside 0..15";
    p.clearSelectedUnlocks(1, 2);
    EXPECT_EQ(p.getKitSlotValue(2, 1, 1), 0);
}

TEST_F(PlayerTest, SelectedUnlocksPastTheFirstKitsAreMadeWhenWrittenAndMerged)
{
    Player& p = make(0);
    Player& other = make(1);
    // Kits 0..6 have records from the start; a higher kit gets one at its
    // first write, the other words 0; the field table keeps its kits.
    EXPECT_EQ(p.getSelectedUnlocks(9, 1), nullptr);
    p.setSelectedUnlockWord(9, 1, 2, 5);
    ASSERT_NE(p.getSelectedUnlocks(9, 1), nullptr);
    EXPECT_EQ(*p.getSelectedUnlocks(9, 1), (UnlockRecord{0, 0, 5, 0}));
    EXPECT_EQ(p.getSelectedUnlocks(9, 2), nullptr) << "the other team's table";
    // The same kit that just got a record in the selected table gets none here: the write is
    // dropped and the word reads 0.
    p.setFieldUnlockWord(9, 1, 0, 3);
    EXPECT_EQ(p.getFieldUnlockWord(9, 1, 0), 0) << "the field table has records for kits 0..6 only";
    EXPECT_EQ(p.getSelectedUnlocks(-1, 1), nullptr);

    // Every record of the other player's tables is ORed in; a kit the
    // receiver lacks gets a record.
    other.setSelectedUnlockWord(9, 1, 2, 0b1010);
    other.setSelectedUnlockWord(15, 1, 3, 7);
    other.setSelectedUnlockWord(0, 2, 0, 1);
    // For kit 9 the words 0b0101 and 0b1010 combine to 0b1111. Kit 15 exists only in the other
    // player and is created by the merge, while kit 10, which neither has, stays without a record.
    p.mergeUnlockTables(other);
    EXPECT_EQ(*p.getSelectedUnlocks(9, 1), (UnlockRecord{0, 0, 0b1111, 0}));
    ASSERT_NE(p.getSelectedUnlocks(15, 1), nullptr);
    EXPECT_EQ(*p.getSelectedUnlocks(15, 1), (UnlockRecord{0, 0, 0, 7}));
    EXPECT_EQ(p.getSelectedUnlockWord(0, 2, 0), 1);
    EXPECT_EQ(p.getSelectedUnlocks(10, 1), nullptr);
}

// Each field is first moved away from its reset value, or the checks would pass without a reset.
// The second-life flag is set to false because the reset turns it on.
TEST_F(PlayerTest, RoundResetClearsTheRoundStateAndKeepsTheRank)
{
    Player& p = make(0);
    world::Object* soldier = object();
    p.setDefaultVehicle(soldier);
    p.setVehicle(soldier, 0, false);
    p.setSgr(3);
    p.setStatusBits(0x21);
    p.setIsInsideCP(true);
    p.setIsCommander(true);
    p.setSecondLifeFlag(false);
    p.setCountValue(9);
    p.getScore()->score = 12;
    p.getScore()->setRank(5, &p);
    // At tick 0 a penalty of 10 s would last to tick 300, so isPenaltyOver can be true right after
    // the reset only because the reset cleared it.
    p.setPenaltyTime(10.0f);
    p.resetForRound();
    EXPECT_TRUE(p.getSecondLifeFlag());
    EXPECT_EQ(p.getSgr(), 0);
    EXPECT_EQ(p.getStatusBits(), 0);
    EXPECT_FALSE(p.getIsInsideCP());
    EXPECT_FALSE(p.isCommander());
    EXPECT_EQ(p.getCountValue(), 0.0f);
    EXPECT_EQ(p.getVehicle(), nullptr);
    EXPECT_EQ(p.getDefaultVehicle(), nullptr);
    EXPECT_TRUE(p.isPenaltyOver());
    EXPECT_EQ(p.getScore()->score, 0);
    EXPECT_EQ(p.getScore()->getRank(), 5);
    soldier->destroy(true);
}

TEST_F(PlayerTest, AnAiPlayerSwapsItsInputRecordAndTalkingTimesOut)
{
    Player& p = make(0);
    EXPECT_NE(p.getInput(), nullptr);
    EXPECT_EQ(p.getAIInput(), nullptr);
    EXPECT_TRUE(p.isFreeCameraActive());
    // The two input records exclude each other: switching to AI leaves getInput null and
    // getAIInput set, and switching back reverses that. Callers have to expect null from either.
    p.setIsAI(true);
    EXPECT_EQ(p.getInput(), nullptr);
    ASSERT_NE(p.getAIInput(), nullptr);
    // Its input goes to what it controls, never to the free camera.
    EXPECT_FALSE(p.isFreeCameraActive());
    p.setIsAI(false);
    EXPECT_NE(p.getInput(), nullptr);
    EXPECT_EQ(p.getAIInput(), nullptr);

    core::setGameTime(10.0);
    p.setTalking(true);
    // The talk still counts 0.5 s after setTalking and has ended at 0.6 s, so it runs out by the
    // clock without a call that stops it.
    core::setGameTime(10.5);
    EXPECT_TRUE(p.isTalking());
    core::setGameTime(10.6);
    EXPECT_FALSE(p.isTalking());
    core::setGameTime(10.0);
    p.setTalking(true);
    p.setVoipMuted(true);
    EXPECT_FALSE(p.isTalking()) << "muting stops the talk";
    core::setGameTime(0.0);
}

TEST_F(PlayerTest, TheRadioBlocksAtTheSpamLimitAndNeverForACommander)
{
    Player& p = make(0);
    // Read from default settings, so the test follows the limit if its default changes. One below
    // the limit is free and the limit itself blocks.
    const int limit = ServerSettings().radioMaxSpamFlagCount;
    p.setRadioSpamCount(limit - 1);
    EXPECT_FALSE(p.isRadioBlocked());
    p.setRadioSpamCount(limit);
    EXPECT_TRUE(p.isRadioBlocked());
    p.setIsCommander(true);
    // For a commander the setter stores 0 whatever is passed, which is why the count reads 0 and
    // the radio stays open.
    p.setRadioSpamCount(limit);
    EXPECT_EQ(p.getRadioSpamCount(), 0);
    EXPECT_FALSE(p.isRadioBlocked());
}

// What the game rules read and set through the world's player interface
// reaches the player's own state.
TEST_F(PlayerTest, TheGameRulesReachThePoolsAndFlagsThroughTheWorldInterface)
{
    Player& p = make(0);
    world::IPlayer& rules = p;
    struct Case {
        const char* what;
        int pool;
        float add;
        float take;
        bool taken;
        float heal, repair, replenish; // the pools afterwards
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"heal", world::SPHeal, 3.0f, 2.5f, true, 0.5f, 0.0f, 0.0f},
        {"repair short of the amount", world::SPRepair, 4.9f, 5.0f, false, 0.0f, 4.9f, 0.0f},
        {"replenish", world::SPReplenish, 1.0f, 1.0f, true, 0.0f, 0.0f, 0.0f},
        {"no such pool", 3, 1.0f, 0.0f, false, 0.0f, 0.0f, 0.0f},
        {"a non-finite amount adds nothing", world::SPHeal, nan, 0.0f, true, 0.0f, 0.0f, 0.0f},
        {"a non-finite amount takes nothing", world::SPRepair, 1.0f, nan, false, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the pools so that each row's expected values depend on that row alone.
        p.getScore()->reset();
        rules.addScorePoints(c.pool, c.add);
        // A take is all or nothing: 2.5 out of 3.0 leaves 0.5, while 5.0 out of 4.9 fails and
        // leaves 4.9. Taking 0 after the NaN was added succeeds because the pool is still 0; a
        // stored NaN would fail the comparison.
        EXPECT_EQ(rules.takeScorePoints(c.pool, c.take), c.taken);
        EXPECT_FLOAT_EQ(p.getScore()->getHealPoints(), c.heal);
        EXPECT_FLOAT_EQ(p.getScore()->getRepairPoints(), c.repair);
        EXPECT_FLOAT_EQ(p.getScore()->getReplenishPoints(), c.replenish);
    }

    rules.setKitVariantFlag(true);
    EXPECT_TRUE(rules.getKitVariantFlag());
    rules.setKitPickupTime(12.5f);
    EXPECT_EQ(rules.getKitPickupTime(), 12.5f);
    // The overhead view's use is marked by the squad manager when it hands
    // the commander the overhead camera, and cleared when he leaves it.
    EXPECT_FALSE(rules.isUsingOverheadView());
    rules.setUsingOverheadView(true);
    EXPECT_TRUE(rules.isUsingOverheadView());
    rules.setUsingOverheadView(false);
    EXPECT_FALSE(rules.isUsingOverheadView());
}

// Keeps the automatic-fire events sent to every client.
class FireRecordingServer final : public ::gametest::NeutralGameServer {
public:
    // The type id is checked before the downcast, as other events come through here too. The
    // fields are copied, so the record does not depend on how long the event lives.
    void sendEventToAll(game::NetworkEvent* event) override
    {
        if (event->getTypeId() == game::AutoControllerFireEvent::kTypeId) {
            auto* fire = static_cast<game::AutoControllerFireEvent*>(event);
            sent.push_back({fire->objectId, fire->stop});
        }
    }
    std::vector<std::pair<int, bool>> sent;
};

TEST_F(PlayerTest, AutoControllerFireIsSentToEveryClientForTheVehicle)
{
    Player& p = make(256);
    world::Object* nest = object();
    auto* state = new OwnerOnlyNetworkable();
    // Differs from the player's index 256, so the check on the sent event proves that it names the
    // vehicle's networkable and not the player.
    state->id = 77;
    nest->setExtension(world::kExtNetworkable, state);
    // No game server: nothing to send through.
    p.setVehicle(nest, 0, false);
    EXPECT_FALSE(p.sendAutoControllerFire());

    // The class manager is replaced for this test only, so that the "Game" entry does not reach
    // other tests. The old one is put back at the end.
    core::ClassManager* saved = core::g_classManager;
    auto* classes = new core::ClassManager();
    core::g_classManager = classes;
    FireRecordingServer server;
    core::IRefCounted* pointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
    core::SingletonInfo info;
    info.name = "Game";
    // The registry gets the address of the local pointer, not a copy of it. Both the pointer and
    // the server on the stack must therefore outlive the registration, which ends before this
    // function returns.
    info.pptr = reinterpret_cast<void**>(&pointer);
    info.interfaceId = game::kIdGameServer;
    info.flags = core::SRFExternal;
    classes->registerSingleton(info);

    EXPECT_TRUE(p.sendAutoControllerFire());
    ASSERT_EQ(server.sent.size(), 1u);
    EXPECT_EQ(server.sent[0], std::make_pair(77, true));
    // With the server still registered, the missing vehicle is now the only reason to fail, and
    // the unchanged count shows that nothing was sent.
    p.setVehicle(nullptr, -1, false);
    EXPECT_FALSE(p.sendAutoControllerFire());
    EXPECT_EQ(server.sent.size(), 1u);

    classes->unregisterSingleton("Game");
    classes->release();
    core::g_classManager = saved;
    nest->destroy(true);
}

} // namespace
} // namespace game

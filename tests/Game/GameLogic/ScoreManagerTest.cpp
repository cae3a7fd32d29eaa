// The score manager: its points, limits and team records, the round state it
// sends (mask groups, widths, budget, reset rules), its module and the
// ScoreManager console object run through the real console.

#include "Core/ClassManager.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/ScoreManager.h"
#include "Game/GameLogic/ScoreModule.h"
#include "Game/GameLogic/ScoreStateNetworkable.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Network/BitStream.h"
#include "NeutralGameLogic.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using game::ScoreManager;
using game::ScoreStateNetworkable;

// The manager is reference counted, so the pointer gives its reference back through release
// instead of deleting. A unique_ptr does not call this for null.
struct ScoreManagerDeleter {
    void operator()(ScoreManager* m) const { m->release(); }
};
using ScorePtr = std::unique_ptr<ScoreManager, ScoreManagerDeleter>;

ScorePtr newScoreManager()
{
    return ScorePtr(new ScoreManager());
}

// Lets a test choose the game status that setWinner looks at.
class StatusLogic final : public gametest::NeutralGameLogic {
public:
    int getGameStatus() override { return status; }
    int status = 1;
};

TEST(ScoreManagerTest, FreshManagerHoldsTheDefaults)
{
    ScorePtr m = newScoreManager();
    // The position in the table is the value of the ScorePoints enumerator, so an enumerator put
    // in the middle shifts all rows after it, and one added at the end is expected to be 0 until
    // the table grows.
    const int expected[game::SPCount] = {0, 2, 1, 1, -4, 1, 2, 1, 1, 2, 5, 2, 4, 5, 1, -2, -1};
    for (int i = 0; i < game::SPCount; ++i)
        EXPECT_EQ(m->getPoints(static_cast<game::ScorePoints>(i)), expected[i]) << i;
    EXPECT_EQ(m->getHealScoreLimit(), 100.0f);
    EXPECT_EQ(m->getRepairScoreLimit(), 100.0f);
    EXPECT_EQ(m->getAmmoScoreLimit(), 100.0f);
    EXPECT_EQ(m->getTeamDamageLimit(), 50.0f);
    EXPECT_EQ(m->getTeamVehicleDamageLimit(), 25.0f);
    EXPECT_EQ(m->getWinner(), 0);
    EXPECT_EQ(m->getVictoryType(), 4);
    EXPECT_EQ(m->getTeamRecord(1)->team, 1);
    EXPECT_EQ(m->getTeamRecord(2)->team, 2);
    // Records exist for teams 1 and 2. The numbers next to them give null, so callers have to
    // check before they use the record.
    EXPECT_EQ(m->getTeamRecord(0), nullptr);
    EXPECT_EQ(m->getTeamRecord(3), nullptr);
    // The interfaces it answers.
    EXPECT_EQ(m->queryInterface(game::kIdScoreManager), static_cast<game::IScoreManager*>(m.get()));
    // Compared through the base type, because the result is a void* holding the address of that
    // very base.
    EXPECT_EQ(m->queryInterface(game::kIdNetworkable),
              static_cast<game::NetworkableBase*>(&m->networkable()));
    EXPECT_EQ(m->queryInterface(7), nullptr);
}

TEST(ScoreManagerTest, TicketsStayWithinTheirRange)
{
    struct Case {
        int start;
        bool set;
        int n;
        int expected;
    };
    // Setting clamps to 0 to 9999, so 12000 becomes 9999. Removing stops at 0 (3 less 7) but has
    // no cap at 9999: taking the smallest int from 10 would be 2147483658, which does not fit an
    // int and is held at 2147483647. That smallest int is written as a subtraction because its
    // digits alone do not fit an int.
    const Case cases[] = {
        {0, true, 12000, 9999}, {0, true, -5, 0}, {0, true, 250, 250},
        {3, false, 7, 0},       {10, false, 4, 6}, {10, false, -2147483647 - 1, 2147483647},
    };
    for (const Case& c : cases) {
        game::TeamScore t;
        t.tickets = c.start;
        if (c.set)
            t.setTickets(c.n);
        else
            t.removeTickets(c.n);
        EXPECT_EQ(t.tickets, c.expected) << c.start << (c.set ? " set " : " remove ") << c.n;
    }
}

TEST(ScoreManagerTest, WinnerCountsRoundsOnlyOutsideTheEndgame)
{
    StatusLogic logic;
    // Points at a local object and is cleared at the end of the test. The checks in between are
    // all EXPECTs, which do not return early; an ASSERT that failed would skip the clearing and
    // leave the pointer dangling.
    game::g_gameLogic = &logic;
    ScorePtr m = newScoreManager();
    m->setWinner(1);
    // Naming the same winner again counts another round; calls are not merged.
    m->setWinner(1);
    EXPECT_EQ(m->getRoundsWon(1), 2);
    EXPECT_EQ(m->getWinner(), 1);
    // In these two states the call is ignored altogether: the earlier winner stays and team 2 gets
    // no round.
    for (int status : {2, 5}) {
        logic.status = status;
        m->setWinner(2);
        EXPECT_EQ(m->getWinner(), 1) << status;
        EXPECT_EQ(m->getRoundsWon(2), 0) << status;
    }
    // A team that is neither counts no round but is the winner.
    logic.status = 1;
    m->setWinner(0);
    EXPECT_EQ(m->getWinner(), 0);
    EXPECT_EQ(m->getRoundsWon(1), 2);
    game::g_gameLogic = nullptr;
}

TEST(ScoreManagerTest, ResetKeepsTheRoundSpanningValues)
{
    ScorePtr m = newScoreManager();
    for (int team = 1; team <= 2; ++team) {
        game::TeamScore& t = *m->getTeamRecord(team);
        // Gives every slot of both teams its own number, so a value kept in the wrong place shows.
        // Index 3 of team 2 holds 204, which the check below expects as value 4.
        for (int v = 0; v < 16; ++v)
            t.values[v] = 100 * team + v + 1;
        t.tickets = 300;
        t.roundsWon = 3;
        t.ticketState = 7;
        t.ticketChangeActive = 1;
    }
    // Stores the winner without counting a round: the rounds of team 2 are still 3 in the check
    // below. setWinner would count one.
    m->storeWinner(2);
    m->setVictoryType(3);
    m->reset();
    for (int team = 1; team <= 2; ++team) {
        const game::TeamScore& t = *m->getTeamRecord(team);
        for (int v = 1; v <= 16; ++v) {
            // Counted from 1, so the kept values 4, 5, 7 and 14 to 16 sit at indexes 3, 4, 6 and
            // 13 to 15. The other ten go back to 0.
            const bool kept = v == 4 || v == 5 || v == 7 || v >= 14;
            EXPECT_EQ(t.values[v - 1], kept ? 100 * team + v : 0) << "team " << team << " value " << v;
        }
        // The tickets go while the ticket state and its flag stay, although all three belong to
        // the same record.
        EXPECT_EQ(t.tickets, 0);
        EXPECT_EQ(t.roundsWon, 3);
        EXPECT_EQ(t.ticketState, 7);
        EXPECT_EQ(t.ticketChangeActive, 1);
    }
    EXPECT_EQ(m->getWinner(), 0);
    EXPECT_EQ(m->getVictoryType(), 4);
}

// ------------------------------------------------------------------ the round state

// Writes the update for the mask from a freshly captured snapshot; the
// number of bits, or -1 when refused.
int scoreWrite(ScoreManager& m, std::uint32_t mask, net::BitStream& stream)
{
    ScoreStateNetworkable& n = m.networkable();
    std::uint32_t changed = 0;
    // Needed before each write, since the update is built from the last snapshot and not from the
    // live records. The changed bits are thrown away because the caller picks the mask.
    n.captureState(changed);
    // Measures the difference of positions, so the stream may already hold something.
    const std::uint32_t before = stream.getPosition();
    if (!n.writeUpdate(stream, nullptr, mask, 2))
        return -1;
    return static_cast<int>(stream.getPosition() - before);
}

// Copies what was written into a reading stream.
std::unique_ptr<net::BitStream> scoreReadStream(net::BitStream& written, std::vector<std::uint8_t>& bytes)
{
    // Rounds up to whole bytes: 69 bits need 9 bytes, and plain division would lose the last 5
    // bits. The caller supplies the vector so that the buffer lives as long as the stream reading
    // from it.
    bytes.assign(written.getData(), written.getData() + (written.getPosition() + 7) / 8);
    auto reading = std::make_unique<net::BitStream>(nullptr, 0);
    reading->setReadBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return reading;
}

TEST(ScoreStateTest, UpdateSizesFollowTheMaskTable)
{
    ScorePtr m = newScoreManager();
    // Snapshots exist from attach on; a capture before it fails.
    m->networkable().attach(nullptr);
    struct Case {
        std::uint32_t mask;
        int bits;
    };
    // Each update starts with the 32-bit mask, and each value takes 18 bits. Bit 10 alone gives 32
    // + 18 + 1 + 18 = 69. The last row has all 32 groups: 32 + 432 + 144 + 74 + 3 + 39 = 724 bits.
    // A new field in a group changes its row and this sum.
    const Case cases[] = {
        {0u, 32},                                 // nothing but the mask
        {1u << 10, 32 + 18 + 1 + 18},             // tickets, flag, ticket state
        {1u << 24, 32 + 36},                      // values 3 and 16
        {1u << 30, 32 + 3},                       // winner
        {1u << 31, 32 + 3 + 18 + 18},             // victory type and both values 14
        {0xFFFFFFFFu, 32 + 24 * 18 + 4 * 36 + 2 * 37 + 3 + 39},
    };
    for (const Case& c : cases) {
        net::BitStream stream(512);
        EXPECT_EQ(scoreWrite(*m, c.mask, stream), c.bits) << std::hex << c.mask;
    }
}

TEST(ScoreStateTest, UpdatesCarryTheRoundStateToAReader)
{
    ScorePtr sender = newScoreManager();
    ScorePtr receiver = newScoreManager();
    sender->networkable().attach(nullptr);
    receiver->networkable().attach(nullptr);
    game::TeamScore& t1 = *sender->getTeamRecord(1);
    game::TeamScore& t2 = *sender->getTeamRecord(2);
    for (int v = 0; v < 16; ++v) {
        // Runs from -7000 to 8000, so negative numbers, zero and positive numbers all cross the
        // wire.
        t1.values[v] = v * 1000 - 7000;
        t2.values[v] = -v;
    }
    // Already cut to 9999 here by setTickets, which is why the reader is expected to hold 9999.
    t1.setTickets(12000);
    t2.setTickets(250);
    t1.roundsWon = 2;
    t2.ticketState = -9;
    t2.ticketChangeActive = 1;
    // The magnitude keeps its low 17 bits on the wire.
    t1.values[5] = 131072 + 5;
    // Goes through storeWinner because setWinner depends on the global game logic, which this test
    // does not set up.
    sender->storeWinner(2);

    // Type 4 does not survive the trip: the reader gets 4 & 3 = 0, the same as for type 0. The
    // other three arrive as they are.
    const int victoryTypes[] = {4, 0, 1, 2, 3};
    for (int type : victoryTypes) {
        sender->setVictoryType(type);
        std::uint32_t mask = 0;
        sender->networkable().captureState(mask);
        net::BitStream stream(512);
        ASSERT_TRUE(sender->networkable().writeUpdate(stream, nullptr, 0xFFFFFFFFu, 2));
        std::vector<std::uint8_t> bytes;
        auto reading = scoreReadStream(stream, bytes);
        ASSERT_TRUE(receiver->networkable().readUpdate(*reading, 0.0f, false, nullptr, 2));
        // The reader must use up exactly the bits written. A full update has 724 bits in 91 bytes,
        // so 4 bits of padding have to be left unread.
        EXPECT_EQ(reading->getReadPosition(), stream.getPosition());
        EXPECT_EQ(receiver->getVictoryType(), type & 3) << type;
    }
    // References into the receiver's records, so they also show what the later, partial update
    // changes.
    const game::TeamScore& r1 = *receiver->getTeamRecord(1);
    const game::TeamScore& r2 = *receiver->getTeamRecord(2);
    for (int v = 0; v < 16; ++v) {
        EXPECT_EQ(r1.values[v], v == 5 ? 5 : v * 1000 - 7000) << v;
        EXPECT_EQ(r2.values[v], -v) << v;
    }
    EXPECT_EQ(r1.tickets, 9999);
    EXPECT_EQ(r2.tickets, 250);
    EXPECT_EQ(r1.roundsWon, 2);
    EXPECT_EQ(r2.ticketState, -9);
    EXPECT_EQ(r2.ticketChangeActive, 1);
    EXPECT_EQ(r1.ticketChangeActive, 0);
    EXPECT_EQ(receiver->getWinner(), 2);

    // A later update of one group changes only that group's values.
    t2.setTickets(100);
    t1.values[0] = 77;
    std::uint32_t mask = 0;
    sender->networkable().captureState(mask);
    // Two changes give two bits: team 2's tickets bit 22, team 1's first value bit 0. The write
    // below sends bit 22 alone, so the reader keeps the old -7000 for the value while its tickets
    // move to 100.
    EXPECT_EQ(mask, (1u << 22) | (1u << 0));
    net::BitStream stream(512);
    ASSERT_TRUE(sender->networkable().writeUpdate(stream, nullptr, 1u << 22, 2));
    std::vector<std::uint8_t> bytes;
    auto reading = scoreReadStream(stream, bytes);
    ASSERT_TRUE(receiver->networkable().readUpdate(*reading, 0.0f, false, nullptr, 2));
    EXPECT_EQ(r2.tickets, 100);
    EXPECT_EQ(r1.values[0], -7000);
    EXPECT_EQ(r1.tickets, 9999);
}

TEST(ScoreStateTest, CapturesMarkOnlyTheGroupsThatChanged)
{
    ScorePtr m = newScoreManager();
    ScoreStateNetworkable& n = m->networkable();
    std::uint32_t mask = 0;
    // Refused without a crash, and the mask stays 0 for the capture that follows.
    EXPECT_FALSE(n.captureState(mask)) << "no snapshots before attach";
    n.attach(nullptr);
    n.captureState(mask);
    EXPECT_EQ(mask, 1u << 31) << "the victory type 4 differs from the empty ring";
    mask = 0;
    // With nothing changed since the last snapshot, captures add no bits, however often they are
    // repeated.
    n.captureState(mask);
    n.captureState(mask);
    EXPECT_EQ(mask, 0u);

    struct Case {
        void (*change)(ScoreManager&);
        std::uint32_t bits;
    };
    // The changes pile up on one manager, yet each capture compares with the one before, so only
    // the newest change shows. Some fields share a group: values[15] is value 16 and travels with
    // value 3 under bit 24, and values[13] is value 14 and shares bit 31 with the victory type.
    const Case cases[] = {
        {[](ScoreManager& s) { s.getTeamRecord(1)->values[15] = 1; }, 1u << 24},
        {[](ScoreManager& s) { s.getTeamRecord(2)->values[14] = 1; }, 1u << 16},
        {[](ScoreManager& s) { s.getTeamRecord(1)->values[13] = 1; }, 1u << 31},
        {[](ScoreManager& s) { s.getTeamRecord(2)->ticketChangeActive = 1; }, 1u << 22},
        {[](ScoreManager& s) { s.getTeamRecord(1)->ticketState = 3; }, 1u << 10},
        {[](ScoreManager& s) { s.getTeamRecord(2)->roundsWon = 1; }, 1u << 23},
        {[](ScoreManager& s) { s.storeWinner(1); }, 1u << 30},
        {[](ScoreManager& s) { s.getTeamRecord(2)->values[4] = 9; }, 1u << 29},
    };
    for (const Case& c : cases) {
        c.change(*m);
        // The caller's mask is added to and not overwritten, so bits still waiting from an earlier
        // capture are not lost.
        std::uint32_t seen = 1u << 7; // a bit already set stays set
        n.captureState(seen);
        EXPECT_EQ(seen, c.bits | (1u << 7)) << std::hex << c.bits;
    }
}

TEST(ScoreStateTest, AnUpdateThatDoesNotFitLeavesNothing)
{
    ScorePtr m = newScoreManager();
    m->networkable().attach(nullptr);
    std::uint32_t mask = 0;
    m->networkable().captureState(mask);
    // 16 bits of lead-in, then room for the budget of bit 10 (48 bits) but
    // not for its 69.
    net::BitStream stream(32);
    // Leaves 60 bits after the lead-in. That passes the first test of 48 but not the 69 needed, so
    // the write fails partway and has to take back what it has written.
    stream.setWriteLimit(16 + 60);
    const std::uint32_t lead = 0xBEEF;
    // With something already in the stream, the undo is shown to return to bit 16 and not simply
    // to the start.
    stream.writeBits(&lead, 16);
    EXPECT_FALSE(m->networkable().writeUpdate(stream, nullptr, 1u << 10, 2));
    // The error state must be gone as well, because the same stream goes on to be used for further
    // writes.
    EXPECT_FALSE(stream.hasError());
    EXPECT_EQ(stream.getPosition(), 16u);
    EXPECT_EQ(stream.getLength(), 16u);
    // The budget test itself: fewer than 32 + 16 bits free refuses at once.
    stream.setWriteLimit(16 + 47);
    EXPECT_FALSE(m->networkable().writeUpdate(stream, nullptr, 1u << 0, 2));
    EXPECT_EQ(stream.getPosition(), 16u);
    // An empty mask needs only its 32 bits.
    stream.setWriteLimit(16 + 32);
    EXPECT_TRUE(m->networkable().writeUpdate(stream, nullptr, 0u, 2));
    // The lead-in's 16 bits plus the bare mask: a limit that is met exactly is enough.
    EXPECT_EQ(stream.getPosition(), 48u);
}

TEST(ScoreStateTest, ATruncatedUpdateKeepsWhatWasRead)
{
    ScorePtr sender = newScoreManager();
    ScorePtr receiver = newScoreManager();
    sender->networkable().attach(nullptr);
    receiver->networkable().attach(nullptr);
    sender->getTeamRecord(1)->values[0] = 11;
    sender->getTeamRecord(1)->values[1] = 22;
    std::uint32_t mask = 0;
    sender->networkable().captureState(mask);
    net::BitStream stream(64);
    // Mask 3 gives 32 + 18 + 18 = 68 bits. The 8 bytes taken below hold 64, so 14 of the second
    // value's 18 bits arrive.
    ASSERT_TRUE(sender->networkable().writeUpdate(stream, nullptr, 3u, 2));
    std::vector<std::uint8_t> bytes(stream.getData(), stream.getData() + 8);
    net::BitStream cut(nullptr, 0);
    cut.setReadBuffer(bytes.data(), 8); // 64 bits: the mask, value 1, part of value 2
    // Running out of data in the middle still counts as success and leaves no error on the stream;
    // the first value, read in full, stays applied.
    EXPECT_TRUE(receiver->networkable().readUpdate(cut, 0.0f, false, nullptr, 2));
    EXPECT_FALSE(cut.hasError());
    EXPECT_EQ(receiver->getTeamRecord(1)->values[0], 11);

    // Not even a mask: refused, nothing applied.
    net::BitStream empty(nullptr, 0);
    // 24 bits cannot hold the 32-bit mask, so it is not known which groups would follow and the
    // read is refused.
    empty.setReadBuffer(bytes.data(), 3);
    EXPECT_FALSE(receiver->networkable().readUpdate(empty, 0.0f, false, nullptr, 2));
    EXPECT_FALSE(empty.hasError());
}

// ------------------------------------------------------------------ module and console

void scoreNoCommands(io::ConsoleMethodList&) {}

class ScoreCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment gets an empty command function, so the fixture handles the score
        // commands itself and takes them out again in TearDown.
        env = std::make_unique<game::test::ServerEnvironment>(&scoreNoCommands);
        game::runScoreStartupRegistrations();
        module = new game::ScoreModule();
        core::g_classManager->registerServer(module);
        module->init();
    }
    // The manager goes first, while its module is still running; the module is then stopped, taken
    // off the class manager and released. The commands leave the console before the environment
    // ends.
    void TearDown() override
    {
        game::ScoreModule::destroySingleton();
        module->deinit();
        core::g_classManager->unregisterServer(module);
        module->release();
        io::g_consoleObjects->unregisterMethods(game::scoreCommandList());
        env.reset();
    }

    std::unique_ptr<game::test::ServerEnvironment> env;
    // Held by reference count: made in SetUp and given back with release in TearDown, so it needs
    // no delete.
    game::ScoreModule* module = nullptr;
};

TEST_F(ScoreCommandsTest, CommandsReachTheProgramsScoreManager)
{
    // As long as no manager exists, the command answers like an unknown one, so a script cannot
    // reach a null manager.
    EXPECT_EQ(env->scripted("ScoreManager.kill"), "error: Unknown object or method!");
    game::ScoreModule::createSingleton(game::kClassIdScoreManager);
    ASSERT_NE(game::g_scoreManager, nullptr);
    EXPECT_EQ(env->scripted("ScoreManager.kill"), "2");
    EXPECT_EQ(env->scripted("ScoreManager.TK"), "-4");
    EXPECT_EQ(env->scripted("ScoreManager.teamVehicleDamageLimit"), "25");
    // The same name reads without an argument and sets with one; setting answers with an empty
    // text.
    EXPECT_EQ(env->scripted("ScoreManager.kill 3"), "");
    EXPECT_EQ(env->scripted("ScoreManager.kill"), "3");
    // Written in lower case on purpose of the check: the object's name is found whatever its case.
    EXPECT_EQ(env->scripted("scoremanager.healScoreLimit 12.5"), "");
    EXPECT_EQ(game::g_scoreManager->getHealScoreLimit(), 12.5f);
    EXPECT_EQ(env->scripted("ScoreManager.teamDamage -7"), "");
    EXPECT_EQ(static_cast<ScoreManager*>(game::g_scoreManager)->getPoints(game::SPTeamDamage), -7);

    // A new singleton replaces the old one with fresh defaults.
    game::ScoreModule::createSingleton(game::kClassIdScoreManager);
    // The 3 set above is gone, so a pointer to the manager must not be kept across
    // createSingleton.
    EXPECT_EQ(env->scripted("ScoreManager.kill"), "2");
    // The class record answers by name as well.
    void* byName = core::g_classManager->createObjectByName("vosk.zum.world.ScoreManager", game::kIdScoreManager);
    ASSERT_NE(byName, nullptr);
    // An object made by name belongs to the caller, who releases it. The cast fits because the
    // interface asked for was IScoreManager.
    static_cast<game::IScoreManager*>(byName)->release();
    // A known class asked for an interface it does not have gives null, not an object of some
    // other type.
    EXPECT_EQ(core::g_classManager->createObject(game::kClassIdScoreManager, 12345), nullptr);
}

TEST_F(ScoreCommandsTest, CommandListFollowsTheRegistrationOrder)
{
    const char* const names[] = {"death",
                                 "kill",
                                 "ammo",
                                 "assistKill",
                                 "inDirectKill",
                                 "TK",
                                 "heal",
                                 "soldierRevive",
                                 "repair",
                                 "vehicleRevive",
                                 "flagCapture",
                                 "flagReturn",
                                 "controlPointCapture",
                                 "objective",
                                 "driverPassenger",
                                 "teamDamage",
                                 "teamVehicleDamage",
                                 "healScoreLimit",
                                 "repairScoreLimit",
                                 "ammoScoreLimit",
                                 "teamDamageLimit",
                                 "teamVehicleDamageLimit"};
    const io::ConsoleMethodList& list = game::scoreCommandList();
    // Has to stop the test, since the loop runs over the list and would read past the end of the
    // names if the list were longer.
    ASSERT_EQ(list.size(), std::size(names));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const io::IConsoleMethod* m = list[i];
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(m->getObjectName(), "scoreManager");
        EXPECT_STREQ(m->getName(), names[i]);
        EXPECT_EQ(m->getKind(), io::CMKProperty);
        EXPECT_EQ(m->getAccessMask(), 2);
        EXPECT_EQ(m->getCategory(), 0);
        // The first 17 commands are the point values and whole numbers; the last 5 are the limits
        // and floats, 22 in all. A command added among the points moves this border.
        EXPECT_STREQ(m->getReturnType(), i < 17 ? "int" : "float");
    }
}

} // namespace

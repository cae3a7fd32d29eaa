// Votes on a stand-in server: who is eligible and how many yes votes pass a
// vote, kick, map and mutiny votes from request to what they carry out, the
// refusals players are told of and the requests dropped without a word,
// the state request, the delayed level change and the round reset.

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Game/GameLogic/VoteManager.h"
#include "Game/GameServer/BanList.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "../../Scene/Object/NeutralPlayerManager.h"
#include "../GameServer/NeutralGameServer.h"
#include "VoteStandIns.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace game;

// A vote event as the server sent it: to a player (-1: every ready
// client) and its fields.
struct SentVote {
    // The tests fill these fields by position, so their order must match the list in record() and
    // the expected lists; two neighbouring ints swapped would still compile.
    int to = -1;
    int type = 0, kind = 0, subject = 0, voter = 0, choice = 0, yes = 0, no = 0, needed = 0;
    float seconds = 0.0f;
    bool operator==(const SentVote&) const = default;
};

// gtest prints a mismatch through this operator. It stays in the namespace of SentVote so that
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const SentVote& v)
{
    return out << "{to " << v.to << " type " << v.type << " kind " << v.kind << " subject " << v.subject << " voter "
               << v.voter << " choice " << v.choice << " yes " << v.yes << " no " << v.no << " needed " << v.needed
               << " seconds " << v.seconds << "}";
}

// Keeps what the vote manager orders instead of doing it: both send paths end in record(), kicks
// become text, and connection states and addresses are answered without a network.
class VoteServer final : public gametest::NeutralGameServer {
public:
    void sendEventToReadyClients(NetworkEvent* event) override { record(-1, event); }
    void sendEventToPlayerAnyState(NetworkEvent* event, int playerIndex) override { record(playerIndex, event); }
    int getConnectionState(int playerIndex) override
    {
        // A player without an entry is in state 4, which lets a kick vote against him start. A
        // test enters 3 for a subject who still loads.
        const auto it = states.find(playerIndex);
        return it == states.end() ? 4 : it->second;
    }
    bool getPlayerAddress(int playerIndex, std::string& out) override
    {
        out = "10.0.0." + std::to_string(playerIndex);
        return true;
    }
    void kickPlayer(int playerIndex, int reason, const std::string& text) override
    {
        // Index, reason and text are joined by colons, so "4:21:" is player 4, reason 21 and no
        // text.
        kicks.push_back(std::to_string(playerIndex) + ":" + std::to_string(reason) + ":" + text);
    }

    // The vote events sent since the last call.
    std::vector<SentVote> take()
    {
        std::vector<SentVote> out;
        // The swap leaves votes empty, so the next expectation sees just what was sent after this
        // call. Tests also call take() and drop the result to skip events checked elsewhere.
        out.swap(votes);
        return out;
    }

    std::vector<SentVote> votes;
    std::map<int, int> states;
    std::vector<std::string> kicks;

private:
    void record(int to, NetworkEvent* event)
    {
        // Events of other types are passed over, so they cannot disturb the expected lists.
        auto* vote = dynamic_cast<VoteEvent*>(event);
        if (!vote)
            return;
        // The fields are copied, so an entry does not depend on how long the event lives.
        votes.push_back({to, vote->getVoteType(), vote->getVoteKind(), vote->getSubject(), vote->getVoter(),
                         vote->getChoice(), vote->getValue(3), vote->getValue(4), vote->getValue(5),
                         vote->getSeconds()});
    }
};

using votetest::RecordingRoundControl;
using votetest::VoteClock;
using votetest::VotePlayer;

// Resolves dotted addresses only.
bool voteTestResolve(const std::string& text, std::array<std::uint8_t, 4>& out)
{
    unsigned a, b, c, d;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4)
        return false;
    out = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
           static_cast<std::uint8_t>(d)};
    return true;
}

// Three maps, the first one playing.
void fillVoteMapList(MapList& maps)
{
    // The block opens with the map count in four bytes, low byte first.
    std::vector<std::uint8_t> block = {3, 0, 0, 0};
    for (const char* name : {"first", "second", "third"}) {
        const std::string text(name);
        // An entry is the size of the name, a zero byte and its letters, then "cq" in the same
        // form and the bytes 16 and 0. "first" takes 2 + 5 + 4 + 2 = 13 bytes.
        block.push_back(static_cast<std::uint8_t>(text.size()));
        block.push_back(0);
        block.insert(block.end(), text.begin(), text.end());
        block.insert(block.end(), {2, 0, 'c', 'q', 16, 0});
    }
    // A fatal gtest assertion needs a function returning void, so it sits here and not in the
    // fixture's constructor. On failure it leaves this function, but the constructor carries on.
    ASSERT_TRUE(maps.readBlock(block.data(), static_cast<std::uint32_t>(block.size())));
}

class VoteManagerTest : public ::testing::Test {
protected:
    VoteManagerTest()
    {
        classes = new core::ClassManager();
        core::g_classManager = classes;
        // The earlier event manager, and further down the earlier system, are kept so that the
        // destructor can put them back.
        savedEvents = core::g_eventManager;
        events = new core::EventManager();
        core::g_eventManager = events;
        registerNetworkEvents();
        // The singleton entry holds a void**, through which no conversion between base classes can
        // happen, so the pointer is converted to its IRefCounted base beforehand.
        gamePointer = static_cast<core::IRefCounted*>(static_cast<IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        // The entry points at a member of this fixture, so it must be unregistered before the
        // fixture is gone.
        info.pptr = reinterpret_cast<void**>(&gamePointer);
        info.interfaceId = kIdGameServer;
        info.flags = core::SRFExternal;
        classes->registerSingleton(info);
        savedSystem = core::g_system;
        clock = new VoteClock();
        core::g_system = clock;
        world::g_playerManager = &players;
        // The expected results rest on these two values: a kick among four players has three
        // eligible voters and just reaches the minimum, and a vote starts with 60 seconds.
        settings.minPlayersForVoting = 3;
        settings.voteTime = 60;
        g_serverSettings = &settings;
        fillVoteMapList(maps);
        g_mapList = &maps;
        setAdminRoundControl(&round);
        BanList::setResolver(&voteTestResolve);
        squads = new SquadManager();
        g_squadManager = squads;
        // Drops a manager an earlier test may have left. The new one is made after the globals
        // above are in place.
        VoteManager::destroyInstance();
        VoteManager::getInstance();
        for (int i = 1; i <= 4; ++i)
            add(i, 1);
    }
    ~VoteManagerTest() override
    {
        // The manager goes first, while the squad manager, settings, maps and clock it was used
        // with still exist.
        VoteManager::destroyInstance();
        g_squadManager = nullptr;
        squads->release();
        // Round bans must not carry over into the next test, so the list goes with the fixture.
        BanList::destroyInstance();
        BanList::setResolver(nullptr);
        setAdminRoundControl(nullptr);
        g_mapList = nullptr;
        g_serverSettings = nullptr;
        world::g_playerManager = nullptr;
        core::g_system = savedSystem;
        // The clock is reference counted, so it is released and not deleted, after the global has
        // stopped pointing to it.
        clock->release();
        classes->unregisterSingleton("Game");
        core::g_eventManager = savedEvents;
        events->release();
        classes->release();
        core::g_classManager = nullptr;
    }

    VotePlayer& add(int index, int team)
    {
        // Holding players by pointer keeps their addresses fixed when the vector grows, so the
        // returned reference and the raw pointers in the player list stay valid.
        owned.push_back(std::make_unique<VotePlayer>(index, team));
        players.players.push_back(owned.back().get());
        return *owned.back();
    }
    VotePlayer& player(int index)
    {
        // The first match wins, and players who left are still in owned: after leave(4) and add(4,
        // 1) this returns the earlier player 4.
        for (auto& p : owned)
            if (p->index == index)
                return *p;
        throw std::runtime_error("no such player");
    }
    void leave(int index)
    {
        // The player is taken off the list but stays in owned, so references to him do not dangle.
        std::erase_if(players.players, [index](world::IPlayer* p) { return p->getIndex() == index; });
    }
    // A request from the player, through the manager. The voter byte names
    // player 7: the sender is the voter whatever the event says.
    void send(int sender, int type, int kind, int subject, int choice = 0)
    {
        // The reference from make() belongs to this function and is given back once the manager
        // has handled the event.
        VoteEvent* event = VoteEvent::make(type, kind, subject, 7, choice, 0, 0, 0, 0.0f);
        votes().handleVoteEvent(sender, *event);
        event->release();
    }
    VoteManager& votes() { return VoteManager::getInstance(); }
    void advance(double seconds)
    {
        // Deadlines follow the clock and not the frame time: update() gets 0.033 whether the clock
        // moved by 0 or by 59.5 seconds. advance(0.0) is therefore one update with no time
        // passing.
        clock->now += seconds;
        votes().update(0.033f);
    }
    std::string roundBans()
    {
        // Looks the list up without asking for a new one. As long as there is none, the result is
        // empty text.
        BanList* bans = BanList::existingInstance();
        return bans ? bans->listBannedAddresses() : std::string();
    }

    VoteServer server;
    worldtest::NeutralPlayerManager players;
    std::vector<std::unique_ptr<VotePlayer>> owned;
    ServerSettings settings;
    MapList maps;
    RecordingRoundControl round;
    VoteClock* clock = nullptr;
    SquadManager* squads = nullptr;

private:
    core::ClassManager* classes = nullptr;
    core::EventManager* events = nullptr;
    core::EventManager* savedEvents = nullptr;
    core::System* savedSystem = nullptr;
    core::IRefCounted* gamePointer = nullptr;
};

TEST_F(VoteManagerTest, EligibleVotersAndTheVotesThatPassAVote)
{
    // The table fits two thirds rounded up: 7 eligible voters give 4.67 and so 5, where a bare
    // majority would be 4.
    const struct {
        int eligible, needed;
    } majority[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {6, 4}, {7, 5}, {10, 7}};
    for (const auto& m : majority)
        EXPECT_EQ(VoteRecord::votesNeededFor(m.eligible), m.needed) << m.eligible;

    add(5, 2);
    add(6, 2).changeFlags({world::PFIsAi, 0});
    player(4).takesPart = false;
    // Humans taking part: 1, 2, 3 on team 1 and 5 on team 2.
    const struct {
        // A map vote ignores the excluded index and counts 4 even with player 1 named. Index 9 is
        // nobody, so that kick also counts 4. A mutiny counts its own team: 1 and 3 remain when 2
        // is excluded. The types without voters count 0.
        int type, team, excluded, count;
    } cases[] = {
        {VTMap, 1, 1, 4}, {VTKick, 1, 1, 3}, {VTKick, 1, 9, 4}, {VTMutiny, 1, 2, 2},
        {VTMutiny, 2, 1, 1}, {VTMutiny, 2, 5, 0}, {VTNone, 1, 1, 0}, {4, 1, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoteManager::countEligibleVoters(c.type, c.team, c.excluded), c.count)
            << c.type << " " << c.team << " " << c.excluded;
}

TEST_F(VoteManagerTest, AKickVotePassesAtOnceWithOneMoreYesAndBarsTheAddressForTheRound)
{
    // Four players: three eligible besides the subject, two yes votes pass.
    send(1, VTKick, VKStart, 4);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTKick, VKStart, 4, 1, VCYes, 1, 0, 2, 60.0f}}));
    send(2, VTKick, VKBallot, 4, VCYes);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTKick, VKBallot, 4, 2, VCYes, 2, 0, 2, 0.0f}}));
    // Reaching the needed yes votes does not end the vote by itself: the ballot is tallied, and
    // the next update() decides.
    EXPECT_TRUE(votes().getKickVote().isActive());

    advance(0.1);
    // The outcome carries 254 in the voter field, and its last count is the yes votes still
    // missing: 2 needed less 2 given is 0.
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTKick, VKPassed, 4, 254, 0, 2, 0, 0, 0.0f}}));
    EXPECT_FALSE(votes().getKickVote().isActive());
    // Passing bars the address at once but only lists the player; the kick itself waits for
    // kickListedPlayers().
    EXPECT_EQ(votes().getKickList(), std::vector<int>{4});
    EXPECT_EQ(roundBans(), "IP: 10.0.0.4 Round\n");
    EXPECT_TRUE(server.kicks.empty());

    votes().kickListedPlayers();
    EXPECT_EQ(server.kicks, std::vector<std::string>{"4:21:"});
    EXPECT_TRUE(votes().getKickList().empty());
    // The first call emptied the list, so a second one must not kick the same index again.
    votes().kickListedPlayers();
    EXPECT_EQ(server.kicks.size(), 1u);
}

TEST_F(VoteManagerTest, VotesFailWhenEveryoneVotedOrTheTimeRanOut)
{
    add(5, 1);
    add(6, 1);
    // Six eligible: four yes needed. The initiator's yes and five no.
    send(1, VTMap, VKStart, 2);
    for (int voter = 2; voter <= 5; ++voter)
        send(voter, VTMap, VKBallot, 2, VCNo);
    // Even a yes from player 6 would make just 2 of the 4 needed, yet the vote stays open: a lost
    // vote is not cut short while a voter is out.
    advance(0.1);
    server.take();
    EXPECT_TRUE(votes().getMapVote().isActive()) << "one voter is still out";
    send(6, VTMap, VKBallot, 2, VCNo);
    server.take();
    advance(0.1);
    // One yes of four needed leaves 3 missing.
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTMap, VKFailed, 2, 254, 0, 1, 5, 3, 0.0f}}));

    // Time: open until the clock reaches the end.
    send(2, VTMap, VKStart, 1);
    send(3, VTMap, VKBallot, 1, VCYes);
    server.take();
    // 59.5 of the 60 seconds are gone here and 60.5 after the next step. Two yes votes of four
    // leave 2 missing in the result.
    advance(59.5);
    EXPECT_TRUE(server.take().empty());
    advance(1.0);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTMap, VKFailed, 1, 254, 0, 2, 0, 2, 0.0f}}));
    EXPECT_FALSE(votes().isLevelChangePending());
}

TEST_F(VoteManagerTest, RefusalsThePlayerIsToldOf)
{
    // Too few eligible players (3 needed, the asking player excluded: the
    // mutiny of a team of two): broadcast, addressed to the asker.
    add(5, 2);
    add(6, 2).commander = true;
    // Team 2 has players 5 and 6. Without the subject one voter is left, below the minimum of 3.
    send(5, VTMutiny, VKStart, 6);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTMutiny, VKTooFewPlayers, 6, 5, 0, 0, 0, 0, 0.0f}}));
    EXPECT_FALSE(votes().getMutinyVote(2).isActive());

    // The kick subject still loads: to the asker alone, requests and
    // ballots alike.
    server.states[3] = 3;
    send(1, VTKick, VKStart, 3);
    // No kick vote runs, yet this ballot is answered and not dropped: the subject's state is
    // looked at before the lack of a vote.
    send(2, VTKick, VKBallot, 3, VCYes);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{1, VTKick, VKSubjectNotPlaying, 3, 1, 0, 0, 0, 0, 0.0f},
                                                    {2, VTKick, VKSubjectNotPlaying, 3, 2, 0, 0, 0, 0, 0.0f}}));
    EXPECT_FALSE(votes().getKickVote().isActive());

    // A mutiny on team 1 blocks kick and map votes; team 2's mutiny may
    // start beside a kick vote.
    player(1).commander = true;
    add(7, 2);
    add(8, 2);
    send(2, VTMutiny, VKStart, 1);
    server.take();
    send(3, VTKick, VKStart, 4);
    send(3, VTMap, VKStart, 1);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{3, VTKick, VKBusy, 4, 3, 0, 0, 0, 0, 0.0f},
                                                    {3, VTMap, VKBusy, 1, 3, 0, 0, 0, 0, 0.0f}}));
    send(3, VTMutiny, VKStart, 1);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{3, VTMutiny, VKBusy, 1, 3, 0, 0, 0, 0, 0.0f}}));
    // Without this reset the mutiny on team 1 would still refuse the kick vote below.
    votes().resetVotes();
    send(2, VTKick, VKStart, 4);
    server.take();
    send(5, VTMutiny, VKStart, 6);
    // Players 5, 7 and 8 are eligible now, so the minimum is met and two yes votes are needed.
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTMutiny, VKStart, 6, 5, VCYes, 1, 0, 2, 60.0f}}));
}

TEST_F(VoteManagerTest, RequestsDroppedWithoutAWord)
{
    add(5, 2);
    add(6, 1).changeFlags({world::PFIsAi, 0});
    add(7, 1);
    players.local = &player(7);
    // Player 5 is on the other team, 6 is an AI, 7 is local, and 30 and 40 do not exist. The map
    // list has indices 0 to 2, so 3 is the first one past it.
    const struct {
        const char* what;
        int sender, type, kind, subject, choice;
    } dropped[] = {
        {"map vote for the current map", 1, VTMap, VKStart, 0, 0},
        {"map vote past the list", 1, VTMap, VKStart, 3, 0},
        {"kick of an AI player", 1, VTKick, VKStart, 6, 0},
        {"kick of the local player", 1, VTKick, VKStart, 7, 0},
        {"kick of nobody", 1, VTKick, VKStart, 40, 0},
        {"kick of oneself", 1, VTKick, VKStart, 1, 0},
        {"mutiny against the other team", 1, VTMutiny, VKStart, 5, 0},
        {"request from nobody", 30, VTMap, VKStart, 1, 0},
        {"ballot with no vote running", 1, VTMap, VKBallot, 1, VCYes},
        {"abstention sent as a ballot", 1, VTMap, VKBallot, 1, VCAbstain},
        {"choice past the tally", 1, VTKick, VKBallot, 4, 200},
        {"type outside the table", 1, 4, VKStart, 1, 0},
        {"kind outside the table", 1, VTMap, VKPassed, 1, 0},
    };
    // The rows share one manager without a reset, so a vote started by one row would spill into
    // the next. Hence the check for running votes after each row.
    for (const auto& d : dropped) {
        send(d.sender, d.type, d.kind, d.subject, d.choice);
        EXPECT_TRUE(server.take().empty()) << d.what;
        EXPECT_FALSE(votes().getMapVote().isActive() || votes().getKickVote().isActive()) << d.what;
    }

    // Repeated ballots and ballots of the subject count once or not at all,
    // also when the subject names another subject; nothing runs while
    // voting is off.
    send(1, VTKick, VKStart, 4);
    server.take();
    send(1, VTKick, VKBallot, 4, VCNo);
    send(4, VTKick, VKBallot, 4, VCNo);
    // The ballot names player 2, but the running vote is about player 4, the sender. The subject
    // of the vote decides who may not vote, not the one in the request.
    send(4, VTKick, VKBallot, 2, VCNo);
    EXPECT_TRUE(server.take().empty());
    // The one ballot left is the starter's yes; his later no did not replace it.
    EXPECT_EQ(votes().getKickVote().getBallots().size(), 1u);
    votes().resetVotes();
    // The votes were reset first, so it is this setting that stops the request and not a vote
    // still running.
    settings.votingEnabled = false;
    send(1, VTMap, VKStart, 1);
    EXPECT_TRUE(server.take().empty());
    EXPECT_FALSE(votes().getMapVote().isActive());
}

TEST_F(VoteManagerTest, TheStateRequestCostsTheVoteAndTellsTheBallotsSoFar)
{
    add(5, 1);
    send(1, VTKick, VKStart, 5);
    send(2, VTKick, VKBallot, 5, VCNo);
    server.take();
    clock->now += 20.0;
    // The reply is a start event with the present tally and the time left, 60 - 20 = 40, then one
    // event per ballot in voting order. Four eligible voters besides the subject make 3 needed.
    send(3, VTNone, VKStateRequest, 0);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{3, VTKick, VKStart, 5, 1, VCYes, 1, 1, 3, 40.0f},
                                                    {3, VTKick, VKBallot, 5, 1, VCYes, 1, 1, 3, 0.0f},
                                                    {3, VTKick, VKBallot, 5, 2, VCNo, 1, 1, 3, 0.0f}}));
    // The asker is entered as abstaining, and the reply above does not list that. His later yes is
    // then dropped like a repeated ballot.
    EXPECT_EQ(votes().getKickVote().getChoice(3), VCAbstain);
    send(3, VTKick, VKBallot, 5, VCYes);
    EXPECT_TRUE(server.take().empty());
    // Nobody asks: nothing told, no ballot kept.
    send(30, VTNone, VKStateRequest, 0);
    EXPECT_TRUE(server.take().empty());
    // The three ballots are those of players 1 and 2 and the abstention of player 3.
    EXPECT_EQ(votes().getKickVote().getBallots().size(), 3u);

    // Nothing runs: nothing to tell, nothing recorded.
    votes().resetVotes();
    send(4, VTNone, VKStateRequest, 0);
    EXPECT_TRUE(server.take().empty());
}

TEST_F(VoteManagerTest, APassedMapVoteChangesTheLevelAfterMoreThanFiveSeconds)
{
    send(1, VTMap, VKStart, 2);
    send(2, VTMap, VKBallot, 2, VCYes);
    send(3, VTMap, VKBallot, 2, VCYes);
    server.take();
    // Four eligible voters need 3 yes votes, which are in, so an update without time passing is
    // enough.
    advance(0.0);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTMap, VKPassed, 2, 254, 0, 3, 0, 0, 0.0f}}));
    EXPECT_TRUE(votes().isLevelChangePending());
    EXPECT_EQ(votes().getPendingMapIndex(), 2);

    // Meanwhile every request is refused, to its sender.
    send(4, VTKick, VKStart, 1);
    send(4, VTMap, VKStart, 1);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{4, VTKick, VKBusy, 1, 4, 0, 0, 0, 0, 0.0f},
                                                    {4, VTMap, VKBusy, 1, 4, 0, 0, 0, 0, 0.0f}}));
    advance(5.0);
    EXPECT_TRUE(round.calls.empty());
    // Exactly 5.0 seconds were not enough, so the delay must be exceeded: 5.01 seconds after the
    // vote passed the change is carried out.
    advance(0.01);
    // The order counts: the voted map has to be stored as the next level before the next level is
    // run.
    EXPECT_EQ(round.calls, (std::vector<std::string>{"next 2", "run"}));
    EXPECT_FALSE(votes().isLevelChangePending());

    // The round reset forgets a pending change.
    send(1, VTMap, VKStart, 1);
    send(2, VTMap, VKBallot, 1, VCYes);
    send(3, VTMap, VKBallot, 1, VCYes);
    advance(0.0);
    votes().resetVotes();
    // Ten seconds is well past the delay, so a change that survived the reset would add calls
    // here.
    advance(10.0);
    EXPECT_EQ(round.calls.size(), 2u);
    EXPECT_FALSE(votes().isLevelChangePending());
}

TEST_F(VoteManagerTest, MutinyRemovesTheCommanderAndBarsHimForFiveMinutes)
{
    // The arguments are team and player. The commander is set through the squad manager so that
    // his removal can be checked both there and on the player.
    ASSERT_TRUE(squads->assignCommander(1, 1));
    ASSERT_TRUE(player(1).isCommander());
    send(2, VTMutiny, VKStart, 1);
    send(3, VTMutiny, VKBallot, 1, VCYes);
    server.take();
    advance(0.0);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTMutiny, VKPassed, 1, 254, 0, 2, 0, 0, 0.0f}}));
    EXPECT_EQ(squads->getCommander(1), -1);
    EXPECT_FALSE(player(1).isCommander());
    EXPECT_EQ(player(1).barMinutes, 5.0);

    // A commander who stepped down in the meantime: cancelled, barred too.
    ASSERT_TRUE(squads->assignCommander(1, 2));
    send(3, VTMutiny, VKStart, 2);
    server.take();
    // He steps down while the vote runs, and the next update cancels it. That event carries the
    // full 2 votes needed, not the 1 still missing.
    ASSERT_TRUE(squads->resignCommander(1));
    advance(0.0);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTMutiny, VKCancelled, 2, 254, 0, 1, 0, 2, 0.0f}}));
    // Without this bar a commander could escape it by resigning before the vote is decided.
    EXPECT_EQ(player(2).barMinutes, 5.0);
}

TEST_F(VoteManagerTest, AKickSubjectWhoLeavesStaysOutOnlyIfTheVotePasses)
{
    // He leaves, the vote goes on and fails: his address is welcome.
    send(1, VTKick, VKStart, 4);
    server.take();
    leave(4);
    // The manager gets an update with index 4 empty: the subject's leaving does not end the vote.
    advance(0.0);
    EXPECT_TRUE(server.take().empty());
    EXPECT_TRUE(votes().getKickVote().isActive());
    send(2, VTKick, VKBallot, 4, VCNo);
    send(3, VTKick, VKBallot, 4, VCNo);
    server.take();
    advance(0.0);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTKick, VKFailed, 4, 254, 0, 1, 2, 1, 0.0f}}));
    EXPECT_EQ(roundBans(), "");

    // He comes back at the same index, is voted on again and leaves; a
    // newcomer takes his index; the vote passes: the address stays out for
    // the round and the newcomer is not kicked.
    add(4, 1);
    send(1, VTKick, VKStart, 4);
    server.take();
    leave(4);
    // This update lets the manager see index 4 empty before the newcomer takes it; without it the
    // index would look occupied throughout.
    advance(0.0);
    add(4, 1);
    send(2, VTKick, VKBallot, 4, VCYes);
    server.take();
    advance(0.0);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTKick, VKPassed, 4, 254, 0, 2, 0, 0, 0.0f}}));
    EXPECT_EQ(roundBans(), "IP: 10.0.0.4 Round\n");
    // Kicks go by index, so a listed 4 would hit the newcomer.
    EXPECT_TRUE(votes().getKickList().empty());
}

TEST_F(VoteManagerTest, PlayersMayStayOutOfVotes)
{
    // Choice 1 means staying out and 0 taking part again; the change is sent to the ready clients.
    send(4, VTNone, VKParticipation, 4, 1);
    EXPECT_EQ(server.take(), (std::vector<SentVote>{{-1, VTNone, VKParticipation, 4, 4, 1, 0, 0, 0, 0.0f}}));
    EXPECT_FALSE(player(4).takesPart);
    // Three left, the subject excluded: too few for a kick.
    send(1, VTKick, VKStart, 2);
    EXPECT_EQ(server.take().front().kind, VKTooFewPlayers);
    send(4, VTNone, VKParticipation, 4, 0);
    server.take();
    EXPECT_TRUE(player(4).takesPart);
    send(1, VTKick, VKStart, 2);
    EXPECT_EQ(server.take().front().kind, VKStart);
}

} // namespace

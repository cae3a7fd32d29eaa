// Vote requests and ballots with arbitrary fields from arbitrary senders,
// handed to the vote manager as the vote event's execution hands them, with
// the clock moving on, players leaving and coming back, the commander
// stepping down, the frame update, the kick list and the round reset in
// between. The server and its players are stand-ins; the squad manager is
// the real one.
//
// Input: records of 6 bytes: an action byte, then sender, type, kind,
// subject and choice. The action's low three bits: 0 to 3 a vote event, 4
// the update after the clock moved on by (sender byte / 8) seconds, 5 a
// player (sender byte) leaves or comes back, 6 the kick list is carried
// out, 7 the commander of team 1 or 2 is set or resigns, and now and then
// the round reset.
//
// What must hold after every record: a request outside the vote tables
// changes nothing and sends nothing; the boxes for no team never run; every
// ballot is yes, no or abstained and was cast by a player; the yes votes a
// vote needs follow from its eligible voters; a kick vote's subject is no
// AI player, not the local player and not its initiator; a mutiny's subject
// and initiator play for that box's team; the kick list and the players
// kicked name only human players; every event sent names a type 0 to 3, a
// kind 0 to 9 and a finite time.

#include "support/FuzzSupport.h"

#include "Core/ClassManager.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Game/GameLogic/VoteManager.h"
#include "Game/GameServer/BanList.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "../../tests/Game/GameServer/NeutralGameServer.h"
#include "../../tests/Scene/Object/NeutralPlayerManager.h"
#include "../../tests/Game/GameLogic/VoteStandIns.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace game;

using VoteFuzzPlayer = votetest::VotePlayer;

class VoteFuzzServer final : public gametest::NeutralGameServer {
public:
    void sendEventToReadyClients(NetworkEvent* event) override { check(event); }
    void sendEventToPlayerAnyState(NetworkEvent* event, int) override { check(event); }
    int getConnectionState(int playerIndex) override { return playerIndex % 5 == 3 ? 2 : 4; }
    bool getPlayerAddress(int playerIndex, std::string& out) override
    {
        out = "10.1.0." + std::to_string(playerIndex & 0xFF);
        return true;
    }
    void kickPlayer(int playerIndex, int, const std::string&) override { kicked.push_back(playerIndex); }

    int sent = 0;
    std::vector<int> kicked;

private:
    void check(NetworkEvent* event)
    {
        ++sent;
        auto* vote = dynamic_cast<VoteEvent*>(event);
        if (!vote)
            fuzz::fail("the vote manager sent another event");
        if (vote->getVoteType() > 3 || vote->getVoteKind() > 9 || !std::isfinite(vote->getSeconds()))
            fuzz::fail("a vote event outside the tables was sent");
    }
};

// Players 1 to 9 on teams 1 and 2 (7 is an AI player, 8 the local player);
// 200 and 255 name nobody.
constexpr int kVoteFuzzPlayers = 9;

struct VoteFuzzWorld {
    VoteFuzzServer server;
    void* serverPointer = nullptr;
    worldtest::NeutralPlayerManager players;
    std::vector<std::unique_ptr<VoteFuzzPlayer>> owned;
    ServerSettings settings;
    MapList maps;
    votetest::RecordingRoundControl round;
    votetest::VoteClock* clock = nullptr;
    core::System* fileClock = nullptr;
    SquadManager* squads = nullptr;

    VoteFuzzWorld()
    {
        fuzz::startFileServices();
        core::g_classManager = new core::ClassManager();
        registerNetworkEvents();
        serverPointer = static_cast<core::IRefCounted*>(static_cast<IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        info.pptr = &serverPointer;
        info.interfaceId = kIdGameServer;
        info.flags = core::SRFExternal;
        core::g_classManager->registerSingleton(info);
        // The file services' own clock stays reachable beside ours.
        fileClock = core::g_system;
        clock = new votetest::VoteClock();
        core::g_system = clock;
        world::g_playerManager = &players;
        g_serverSettings = &settings;
        const std::uint8_t block[] = {2, 0, 0, 0, 1, 0, 'a', 2, 0, 'c', 'q', 16, 0, 1, 0, 'b', 2, 0, 'c', 'q', 32, 0};
        maps.readBlock(block, sizeof block);
        g_mapList = &maps;
        setAdminRoundControl(&round);
        squads = new SquadManager();
        g_squadManager = squads;
        for (int i = 1; i <= kVoteFuzzPlayers; ++i) {
            owned.push_back(std::make_unique<VoteFuzzPlayer>(i, i % 2 + 1));
            if (i == 7)
                owned.back()->changeFlags({world::PFIsAi, 0});
        }
        players.local = owned[7].get();
    }

    void resetPlayers()
    {
        players.players.clear();
        for (auto& p : owned) {
            p->takesPart = true;
            p->commander = false;
            p->barMinutes = 0.0;
            players.players.push_back(p.get());
        }
        squads->resignCommander(1);
        squads->resignCommander(2);
        settings.votingEnabled = true;
        settings.minPlayersForVoting = 2;
        settings.voteTime = 30;
        server.kicked.clear();
        round.calls.clear();
    }
    VoteFuzzPlayer* present(int index)
    {
        world::IPlayer* p = players.getPlayer(index);
        return static_cast<VoteFuzzPlayer*>(p);
    }
};

VoteFuzzWorld& voteFuzzWorld()
{
    static VoteFuzzWorld* world = new VoteFuzzWorld();
    return *world;
}

// Everything a refused request could change, as text.
std::string voteFuzzState(VoteManager& votes)
{
    std::ostringstream out;
    auto box = [&](VoteRecord& r) {
        out << r.isActive() << ' ' << r.getEndTime() << ' ' << r.getSubject() << ' ' << r.getInitiator() << ' '
            << r.getVotesNeeded() << ' ' << r.getEligibleVoters();
        for (const auto& [voter, choice] : r.getBallots())
            out << ' ' << voter << '=' << choice;
        out << ';';
    };
    box(votes.getMapVote());
    box(votes.getKickVote());
    box(votes.getMutinyVote(0));
    box(votes.getMutinyVote(1));
    box(votes.getMutinyVote(2));
    out << votes.isLevelChangePending() << ' ' << votes.getPendingMapIndex();
    for (int index : votes.getKickList())
        out << ' ' << index;
    for (auto& p : voteFuzzWorld().owned)
        out << ' ' << p->takesPart;
    return out.str();
}

bool voteFuzzHuman(int index)
{
    return index >= 1 && index <= kVoteFuzzPlayers && index != 7;
}

void voteFuzzCheckBox(VoteRecord& box, int team)
{
    if (!box.isActive())
        return;
    for (const auto& [voter, choice] : box.getBallots()) {
        if (choice < VCYes || choice > VCAbstain)
            fuzz::fail("a ballot outside yes, no and abstained");
        if (voter < 1 || voter > kVoteFuzzPlayers)
            fuzz::fail("a ballot of nobody");
    }
    if (box.getVotesNeeded() != VoteRecord::votesNeededFor(box.getEligibleVoters()))
        fuzz::fail("the votes needed do not follow from the eligible voters");
    if (box.getType() == VTKick &&
        (!voteFuzzHuman(box.getSubject()) || box.getSubject() == 8 || box.getSubject() == box.getInitiator()))
        fuzz::fail("a kick vote on a player it may not name");
    if (box.getType() == VTMutiny &&
        (box.getSubject() % 2 + 1 != team || box.getInitiator() % 2 + 1 != team || box.getSubject() == box.getInitiator()))
        fuzz::fail("a mutiny across teams");
    if (box.getType() == VTMap && (box.getSubject() != 1))
        fuzz::fail("a map vote on the current or a missing map");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    voteFuzzWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VoteFuzzWorld& w = voteFuzzWorld();
    VoteManager::destroyInstance();
    VoteManager& votes = VoteManager::getInstance();
    w.resetPlayers();
    w.clock->now = 500.0;
    BanList::destroyInstance();

    for (std::size_t at = 0; at + 6 <= size; at += 6) {
        const std::uint8_t* r = data + at;
        const int sender = r[1] == 0xFF ? -1 : r[1] % 12 == 11 ? 200 : r[1] % 12;
        switch (r[0] & 7) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const std::string before = voteFuzzState(votes);
            const int sentBefore = w.server.sent;
            // Voter byte, subject (the target byte), type, kind and choice
            // (mostly 0 to 2, else any byte).
            auto* event = new VoteEvent(r[0], r[4], {r[2], r[3], r[5] % 4 == 3 ? r[5] : r[5] % 3, 0, 0, 0}, 0);
            votes.handleVoteEvent(sender, *event);
            const bool outside = !VoteEvent::isClientRequest(event->getVoteType(), event->getVoteKind(),
                                                             event->getChoice());
            event->release();
            if (outside && (voteFuzzState(votes) != before || w.server.sent != sentBefore))
                fuzz::fail("a request outside the vote tables changed something");
            break;
        }
        case 4:
            w.clock->now += r[1] / 8.0;
            votes.update(0.033f);
            break;
        case 5: {
            const int index = r[1] % kVoteFuzzPlayers + 1;
            auto& list = w.players.players;
            VoteFuzzPlayer* p = w.owned[static_cast<std::size_t>(index - 1)].get();
            const auto it = std::find(list.begin(), list.end(), p);
            if (it != list.end())
                list.erase(it);
            else
                list.push_back(p);
            break;
        }
        case 6:
            votes.kickListedPlayers();
            break;
        default:
            if (r[2] & 1) {
                votes.resetVotes();
            } else {
                const int team = r[3] % 2 + 1;
                const int index = r[1] % kVoteFuzzPlayers + 1;
                if ((r[4] & 1) && w.present(index))
                    w.squads->assignCommander(team, index);
                else
                    w.squads->resignCommander(team);
            }
            break;
        }
        if (votes.getMutinyVote(0).isActive())
            fuzz::fail("the box of no team runs");
        voteFuzzCheckBox(votes.getMapVote(), 0);
        voteFuzzCheckBox(votes.getKickVote(), 0);
        voteFuzzCheckBox(votes.getMutinyVote(1), 1);
        voteFuzzCheckBox(votes.getMutinyVote(2), 2);
        for (int index : votes.getKickList())
            if (!voteFuzzHuman(index) || index == 8)
                fuzz::fail("the kick list names a player no vote may kick");
        for (int index : w.server.kicked)
            if (!voteFuzzHuman(index) || index == 8)
                fuzz::fail("a player no vote may kick was kicked");
    }
    return 0;
}

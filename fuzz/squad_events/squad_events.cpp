// Plays sequences of squad and commander requests from several hostile
// clients against the game server's real squad manager: each request is
// built from the input, sent through the event reader as a client's packet
// would bring it, and carried out for its sender; now and then the game
// clock moves on, so delayed command offers fire.
//
// Input: records of 8 bytes: sender (five players of two teams, AI and
// human, a connection without a player, no connection), event kind, then
// six field bytes; a record with kind 0xFF advances the clock by its
// first field in seconds.
//
// What must hold after every record: a player in squad s > 0 is a member of
// squad s of his team and of no other squad; a squad holds at most 6; its
// leader is a member with the leader flag, and every member with the flag
// is its leader; a team's commander plays for that team, carries the flag,
// has squad id 0 and belongs to no squad, and no one else carries the flag;
// an order or beacon position stays finite.

#include "GameEventTestSupport.h"

#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/SquadEvents.h"
#include "Game/Common/SquadManagementEvents.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "IO/Network/BitStream.h"
#include "support/FuzzSupport.h"

#include <bit>
#include <limits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace game;

constexpr int kSquadFuzzSenders[8] = {1, 2, 3, 4, 5, 6, 7, 1};

// The delayed offer reaches the squad manager as the game logic passes it.
struct SquadFuzzOffers final : core::IEventHandler {
    void handleEvent(int category, int eventId, core::Event*, void* data) override
    {
        if (category == core::kEventCategoryGameLogic && eventId == 7 && data && g_squadManager)
            g_squadManager->offerCommandToBestApplicant(*static_cast<const int*>(data));
    }
};

float squadFuzzFloat(const std::uint8_t* b)
{
    // Specials on purpose: NaN, infinities and ordinary values.
    switch (b[0] & 7) {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return std::numeric_limits<float>::infinity();
    default:
        return static_cast<float>(static_cast<std::int8_t>(b[1])) * 3.5f;
    }
}

NetworkEvent* squadFuzzEvent(int kind, const std::uint8_t* f)
{
    const int team = f[0] % 4;
    const int squad = f[1] % 12;
    const int player = f[2] % 10;
    SquadOrder order;
    order.typeCode = f[3] % 6;
    order.targetPosition = math::Vec3(squadFuzzFloat(f + 3), 0.0f, squadFuzzFloat(f + 4));
    order.accepted = f[5] & 1;
    switch (kind % 10) {
    case 0:
        return new JoinSquadEvent(team, squad, player);
    case 1:
        return new LeaveSquadEvent(team, squad, player, f[3] & 1);
    case 2:
        return new SetSquadLeaderEvent(team, squad, player);
    case 3:
        return new CommanderEvent(f[3] % 10, f[0], static_cast<std::int8_t>(f[4]));
    case 4:
        return new ChangeSquadNameEvent(team, squad, player, std::string(f[4] % 40, static_cast<char>('a' + f[5] % 3)));
    case 5:
        return new SetPrivateSquadEvent(team, squad, f[3] & 1);
    case 6:
        return new IssueSquadOrderEvent(team, squad, &order, f[5] % 4);
    case 7:
        return new InviteEvent(team, player, squad, f[3] & 1);
    case 8:
        return new SetAcceptOrderEvent(team, squad, f[3] & 1, f[4] % 4, f[5] % 6);
    default:
        return new SetBeaconEvent(f[3] & 1, player, team, squad, order.targetPosition);
    }
}

void squadFuzzCheck(SquadManager& squads, gameevents::StandInPlayerManager& players)
{
    for (int team : {1, 2}) {
        SquadTeam* record = squads.getTeamRecord(team);
        for (int id = 0; id < kSquadsPerTeam; ++id) {
            Squad* s = squads.getSquad(team, id);
            if (id > 0 && s->getMembers().size() > static_cast<std::size_t>(kMaxSquadMembers))
                fuzz::fail("a squad holds more than 6");
            if (s->getLeader() != -1 && !s->hasMember(s->getLeader()))
                fuzz::fail("a squad leader is not a member");
            if (s->hasBeacon() && !std::isfinite(s->getBeaconPosition().x))
                fuzz::fail("a beacon position is not finite");
            for (int slot = 0; slot < kSquadMarkerSlots; ++slot)
                if (const SquadOrder* o = s->getCommanderMarker(slot); o && !std::isfinite(o->targetPosition.x))
                    fuzz::fail("an order position is not finite");
            if (record->commander != -1 && s->hasMember(record->commander))
                fuzz::fail("the commander belongs to a squad");
        }
        if (record->commander != -1) {
            world::IPlayer* c = players.getPlayer(record->commander);
            if (!c || c->getTeam() != team || !c->isCommander() || c->getSquadId() != 0)
                fuzz::fail("a commander who does not stand as one");
        }
    }
    for (world::IPlayer* p : players.getPlayers()) {
        const int team = p->getTeam();
        const int squad = p->getSquadId();
        for (int id = 1; id < kSquadsPerTeam; ++id)
            for (int t : {1, 2})
                if (squads.getSquad(t, id)->hasMember(p->getIndex()) != (t == team && id == squad))
                    fuzz::fail("a player's squad and the squads' members disagree");
        Squad* own = squads.getSquad(team, squad);
        if (p->isSquadLeader() && (!own || squad == 0 || own->getLeader() != p->getIndex()))
            fuzz::fail("a player with the leader flag does not lead his squad");
        if (p->isCommander() && squads.getCommander(team) != p->getIndex())
            fuzz::fail("a player with the commander flag does not command");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    gameevents::Environment env;
    // Players 1 to 3 in team 1 (3 an AI player), 4 and 5 in team 2;
    // connection 6 has no player; 7 has no connection.
    for (int i = 1; i <= 5; ++i) {
        gameevents::StandInPlayer& p = env.players.add(i, i <= 3 ? 1 : 2, 0);
        p.ai = i == 3;
        p.squad = 0;
        env.directory.add(i);
    }
    env.directory.add(6, false);
    SquadFuzzOffers offers;
    env.events->registerEventHandler(core::kEventCategoryGameLogic, &offers, -1);
    auto* squads = new SquadManager();
    g_squadManager = squads;
    core::setGameTime(1000.0);

    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        const std::uint8_t* r = data + at;
        if (r[1] == 0xFF) {
            env.events->update(static_cast<float>(r[2] % 20));
            core::advanceGameTime(r[2] % 20);
        } else {
            NetworkEvent* made = squadFuzzEvent(r[1], r + 2);
            net::BitStream s(512);
            const bool written = made->write(s);
            made->release();
            NetworkEvent* event = written ? gameevents::readBack(s) : nullptr;
            if (event) {
                event->executeFrom(kSquadFuzzSenders[r[0] % 8]);
                event->release();
            }
        }
        squadFuzzCheck(*squads, env.players);
    }

    env.events->unregisterEventHandler(core::kEventCategoryGameLogic, &offers);
    g_squadManager = nullptr;
    squads->release();
    core::setGameTime(0.0);
    return 0;
}

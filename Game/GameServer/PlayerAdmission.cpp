#include "Game/GameServer/PlayerAdmission.h"

#include "Game/Common/PlayerInfo.h"

namespace game {

AdmissionDecision decideAdmission(int joiningIndex, const PlayerInfo& info, const AdmissionFacts& facts)
{
    AdmissionDecision decision;
    auto refuse = [&](int reason) {
        decision.admit = false;
        decision.kicks.push_back({joiningIndex, reason});
        return decision;
    };
    auto reserved = [&](const std::string& name) { return facts.isReserved && facts.isReserved(name); };

    // The newcomer's own refusals come first, so no one makes room for a
    // player who is then refused. Profile ids are not verified, so a second
    // claim is refused and the player already there stays.
    if (info.profileId > 0) {
        for (const AdmissionPlayer& p : facts.players) {
            if (p.index != joiningIndex && p.profileId == info.profileId)
                return refuse(kKickProfileInUse);
        }
    }
    for (const AdmissionPlayer& p : facts.players) {
        if (p.index == joiningIndex)
            return refuse(kKickPlayerAtIndex);
    }
    if (facts.playerCount >= facts.maxPlayers) {
        if (facts.reservedSlotsInUse >= facts.numReservedSlots || facts.numReservedSlots == 0 || !reserved(info.name))
            return refuse(kKickServerFull);
        // A reserved name is a claim nobody verifies: on an internet server
        // it takes no one's place.
        if (facts.internet)
            return refuse(kKickServerFull);
        const AdmissionPlayer* room = nullptr;
        for (const AdmissionPlayer& p : facts.players) {
            if (p.connected && p.index != joiningIndex && !reserved(p.name) && (!room || p.index > room->index))
                room = &p;
        }
        if (!room)
            return refuse(kKickServerFull);
        decision.kicks.push_back({room->index, kKickForReservedSlot});
    }
    return decision;
}

} // namespace game

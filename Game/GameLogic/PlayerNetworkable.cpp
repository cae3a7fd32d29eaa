/*
 * Carries a player's state between the Player object and the network stream. When sending,
 * captureState takes a snapshot of the player and hands it to m_history, and writeUpdate then
 * writes the history's current snapshot under the given mask. When receiving, readUpdate advances
 * the history, decodes into its current snapshot and lets apply pass the fields that arrived on to
 * the player. Both directions work on the same m_history, so writing sends what was last captured
 * there, not the live player. Reference counting and unknown interfaces are forwarded to the
 * player.
 */
#include "Game/GameLogic/PlayerNetworkable.h"

#include "Core/SimulationClock.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/GameLogic/PlayerWeaponState.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkDescriptor.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IPlayerManager.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Looked up on first use and then cached. A failed lookup is not cached, so the next call
// registers and searches again; callers must cope with null.
net::NetworkDescriptor* playerDescriptor()
{
    static net::NetworkDescriptor* descriptor = nullptr;
    if (!descriptor) {
        net::registerNetworkDescriptors();
        descriptor = net::NetworkDescriptor::find(kPlayerDescriptorName);
    }
    return descriptor;
}

// Null when the player has no camera or the camera lacks the interface. captureState uses it only
// to learn whether there is one.
world::ICamera* playerNetworkCamera(Player& player)
{
    world::IObject* camera = player.getCamera(false);
    return camera ? static_cast<world::ICamera*>(camera->queryInterface(world::kIdCamera)) : nullptr;
}

std::int32_t playerNetworkClamp(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

} // namespace

// The void pointer is first cast back to NetworkableBase, the type queryInterface handed out, and
// only then down to this class; a direct cast could give a wrong address. The result is
// dereferenced untested, so the player must have this part.
PlayerNetworkable& playerNetworkableOf(Player& player)
{
    return *static_cast<PlayerNetworkable*>(static_cast<NetworkableBase*>(player.queryInterface(kIdNetworkablePart)));
}

PlayerNetworkable::PlayerNetworkable(Player& player) : m_player(player)
{
}

// A reference to this part is a reference to the player: there is no count of its own.
int PlayerNetworkable::addRef()
{
    return m_player.addRef();
}

int PlayerNetworkable::getRefCount()
{
    return m_player.getRefCount();
}

int PlayerNetworkable::release()
{
    return m_player.release();
}

void* PlayerNetworkable::queryInterface(int interfaceId)
{
    // The cast to NetworkableBase is part of the contract, because callers get a bare void pointer
    // and must cast it back to exactly that type.
    if (interfaceId == kIdNetworkable || interfaceId == kIdNetworkablePart)
        return static_cast<NetworkableBase*>(this);
    return m_player.queryInterface(interfaceId);
}

void PlayerNetworkable::attach(world::IObject*)
{
    attachPlayer();
}

bool PlayerNetworkable::attachPlayer()
{
    // The history starts from the player's present state. The snapshot is taken before the weapon
    // slots and control figures are cleared.
    m_history.attach(takeSnapshot());
    m_player.m_weaponSlots = {};
    m_player.m_controlFigures = {};
    return true;
}

void PlayerNetworkable::resetState()
{
    m_player.resetForRound();
}

std::uint32_t PlayerNetworkable::getStateMask(int)
{
    return 0xFFFFFFFFu;
}

// Copies the player into plain values, forcing many of them into fixed ranges. Changes outside a
// range are therefore invisible: kills going from 2047 to 2048 leave the snapshot the same.
// Without a score object the score fields and rank keep their defaults.
PlayerSnapshot PlayerNetworkable::takeSnapshot()
{
    Player& p = m_player;
    PlayerSnapshot s;
    s.alive = p.isAlive() ? 1 : 0;
    if (PlayerScore* score = p.getScore()) {
        s.deaths = playerNetworkClamp(score->deaths, 0, 2047);
        s.kills = playerNetworkClamp(score->kills, 0, 2047);
        s.teamKills = playerNetworkClamp(score->teamKills, 0, 2047);
        s.rplScore = playerNetworkClamp(score->rplScore, -2047, 2047);
        s.score = playerNetworkClamp(score->score, -2047, 2047);
        s.rank = score->getRank();
    }
    s.dogTags = playerNetworkClamp(p.getTotalDogtagCount(), 0, 2047);
    s.team = p.getTeam();
    if (world::ICamera* camera = playerNetworkCamera(p))
        s.cameraMode = camera->getViewMode();
    const int sgr = p.getSgr();
    // Out of range becomes 0 here, not the nearest limit: 300 gives 0, not 255.
    s.sgr = sgr < 0 || sgr > 255 ? 0 : sgr;
    s.squadId = p.getSquadId();
    s.squadLeader = p.isSquadLeader() ? 1 : 0;
    s.commander = p.isCommander() ? 1 : 0;
    for (int i = 0; i < 6; ++i)
        s.abilityFlags[i] = p.getCommanderAbility(i) ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        s.abilityLevels[i] = p.getCommanderAbilityLevel(i);
    s.fholder = p.getFholder() ? 1 : 0;
    s.reservedFlag = p.getReservedFlag() ? 1 : 0;
    s.weaponChangeCounter = p.getWeaponChangeCounter();
    for (int i = 0; i < 3; ++i) {
        const WeaponSlotState& w = p.getWeaponSlotState(i);
        PlayerWeaponSlot& slot = s.slots[i];
        slot.active = w.active ? 1 : 0;
        // A magazine with 100 rounds left is recorded as 62; -1 is kept as a value of its own.
        slot.rounds = playerNetworkClamp(w.rounds, -1, 62);
        slot.fireValue = w.fireValue;
        slot.hasSpareMagazine = w.hasSpareMagazine ? 1 : 0;
        slot.heat = w.heat;
        slot.fireModeBits = static_cast<std::int32_t>(w.fireModeBits);
    }
    s.sprinting = p.isSprinting() ? 1 : 0;
    s.wasSprinting = p.wasSprinting() ? 1 : 0;
    s.spawnTick = p.getSpawnTick();
    s.manDown = p.isManDown() ? 1 : 0;
    s.ping = static_cast<std::uint16_t>(std::min(p.getPing(), 0xffff));
    const float count = p.getCountValue();
    // Whole steps only: 12.7 gives 12, -3 gives 0 and 300 gives 255. NaN and infinity become 0,
    // since casting them to an integer is undefined.
    s.countValue = static_cast<std::uint8_t>(std::isfinite(count) ? std::clamp(std::floor(count), 0.0f, 255.0f) : 0.0f);
    s.kitIndex = static_cast<std::uint8_t>(std::clamp(p.getKitIndex(), 0, 255));
    for (int w = 0; w < 4; ++w) {
        // Looked up by the player's current kit and team, and cut to the low 8 bits. The kit index
        // used is the raw one, not the clamped s.kitIndex.
        s.unlocks[w] = static_cast<std::uint8_t>(p.getSelectedUnlockWord(p.getKitIndex(), p.getTeam(), w));
        s.fieldUnlocks[w] = static_cast<std::uint8_t>(p.getFieldUnlockWord(p.getKitIndex(), p.getTeam(), w));
    }
    s.cameraExtra = 0;
    s.freeCameraActive = p.isFreeCameraActive() ? 1 : 0;
    s.commanderScreen = p.isCommanderScreenActive() ? 1 : 0;
    s.statusBits = p.getStatusBits();
    s.killerIndex = p.getKillerIndex();
    return s;
}

bool PlayerNetworkable::captureState(std::uint32_t& mask)
{
    // Must come before the snapshot, which reads the weapon slots.
    m_player.captureWeaponState();
    PlayerSnapshot now = takeSnapshot();
    // The last sprint flag only follows while the player sprints.
    if (!now.sprinting)
        now.wasSprinting = m_history.current().wasSprinting;
    // Passed on ahead of capture(), so that the request is known to the history when this capture
    // is made.
    if (m_player.takeWeaponStateResend())
        m_history.requestWeaponResend();
    const std::uint32_t events[3] = {m_player.getEventTickA(), m_player.getEventTickB(), m_player.getEventTickC()};
    m_history.capture(now, playerNetworkCamera(m_player) != nullptr, core::getTick(), events, mask);
    return true;
}

bool PlayerNetworkable::writeUpdate(net::BitStream& stream, ReferenceStateBuffer*, unsigned mask, int)
{
    PlayerStateWriteContext context;
    // Heat use is asked of the firearms held now, not taken from the snapshot. A position without
    // a firearm counts as not using heat.
    world::IObject* holder = playerWeaponHolder(m_player);
    for (int i = 0; i < 3; ++i) {
        IFireArm* firearm = playerPositionFirearm(holder, i);
        context.usesHeat[i] = firearm && firearm->usesHeat();
    }
    context.connected = m_player.isConnected();
    // Remembered so that only this player's share is counted: a stream going from position 100 to
    // 340 adds 240. A failed write returns before the counter is touched.
    const std::uint32_t start = stream.getPosition();
    if (!writePlayerState(stream, m_history.current(), mask, context))
        return false;
    if (net::NetworkDescriptor* descriptor = playerDescriptor())
        descriptor->frameCounters[0] += static_cast<int>(stream.getPosition() - start);
    return true;
}

bool PlayerNetworkable::readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer*, int)
{
    m_history.advanceForRead(forceFull, time);
    // A copy, taken after the history has advanced and before the read overwrites the current
    // snapshot. apply needs it to see what changed.
    const PlayerSnapshot before = m_history.previous();
    int heat[3];
    world::IObject* holder = playerWeaponHolder(m_player);
    for (int i = 0; i < 3; ++i) {
        IFireArm* firearm = playerPositionFirearm(holder, i);
        // Unlike the writer's yes or no, this tells a missing firearm apart from one without heat,
        // so the decoder knows when this side cannot say.
        heat[i] = !firearm ? PSHNoFirearm : firearm->usesHeat() ? PSHUsesHeat : PSHNoHeat;
    }
    const PlayerStateReadResult read = readPlayerState(stream, m_history.current(), heat);
    if (net::NetworkDescriptor* descriptor = playerDescriptor())
        descriptor->frameCounters[1] += static_cast<int>(read.bits);
    // A partly read update is not reported as a failure; apply is told through read.complete which
    // fields it may use.
    apply(read, before);
    return true;
}

// Hands the decoded fields to the player, each guarded by its own bit or read flag, so fields that
// did not arrive leave the player unchanged. The order matters where a later step reads back what
// an earlier one set.
void PlayerNetworkable::apply(const PlayerStateReadResult& read, const PlayerSnapshot& before)
{
    Player& p = m_player;
    const PlayerSnapshot& v = m_history.current();
    const std::uint32_t got = read.complete;
    if (got != 0) {
        if (got & PSBAlive)
            p.setIsAlive(v.alive != 0);
        if (got & PSBSgr)
            p.setSgr(v.sgr);
        const bool allSlots = (got & PSBAllWeaponSlots) != 0;
        // The local player's weapon slots, change counter and sprint flags are left alone; the
        // rest is applied to him as to others.
        const bool local = world::g_playerManager && world::g_playerManager->getLocalPlayer() == &p;
        if (!local) {
            int changed = 0;
            for (int i = 0; i < 3; ++i) {
                if (!(got & kPlayerWeaponSlotBits[i]))
                    continue;
                // Has to be tested before setWeaponSlotActive below, which replaces the old flag
                // that shows position 0 is only now becoming active.
                if (i == 0 && v.slots[0].active && !p.getWeaponSlotActive(0))
                    p.requestWeaponStateResend();
                p.setWeaponSlotActive(i, v.slots[i].active != 0);
                // One bit per position: slots 0 and 2 active give 1 | 4 = 5. A slot that arrived
                // inactive is left out unless allSlots is set.
                if (v.slots[i].active || allSlots)
                    changed |= 1 << i;
            }
            if (changed || allSlots)
                applyPlayerWeaponState(p, changed, v.slots);
            // Only the low two bits count: 3 to 4 is a change (3 against 0), 1 to 5 is not. The
            // old value must come from before, as v already holds the new one.
            if ((got & PSBWeaponCounter) && (v.weaponChangeCounter & 3) != (before.weaponChangeCounter & 3))
                p.requestWeaponStateResend();
            if (got & PSBWeaponCounter)
                p.m_weaponChangeCounter = v.weaponChangeCounter;
            if (got & PSBSprinting) {
                p.setIsSprinting(v.sprinting != 0);
                p.setWasSprinting(v.wasSprinting != 0);
            }
        }
        // Stands outside the check above, so it applies to the local player too.
        if (allSlots)
            p.requestWeaponStateResend();
        if (got & PSBScore) {
            if (PlayerScore* score = p.getScore()) {
                score->score = v.score;
                score->deaths = v.deaths;
                score->kills = v.kills;
                score->rplScore = v.rplScore;
                score->teamKills = v.teamKills;
            }
            // Dog tags travel under the score bit but belong to the player, so they are set even
            // when he has no score object.
            p.setTotalDogtagCount(v.dogTags);
        }
        if (got & PSBFholder)
            p.setFholder(v.fholder != 0);
        if (got & PSBPing)
            p.setPing(v.ping);
        if (got & PSBSpawn) {
            p.m_spawnTick = v.spawnTick;
            p.m_isManDown = v.manDown != 0;
        }
        if (got & PSBTeam)
            p.setTeam(v.team);
        if (got & PSBCameraMode)
            if (world::ICamera* camera = playerNetworkCamera(p))
                camera->setViewMode(v.cameraMode, 0, true);
        if (got & PSBCountValue)
            p.setCountValue(static_cast<float>(v.countValue));
        // Kit and team must be set before the unlock words below, which are stored under the
        // player's current kit index and team. In another order they would land under the old kit.
        if (got & PSBKitIndex)
            p.setKitIndex(v.kitIndex);
        if (got & PSBUnlocks)
            for (int w = 0; w < 4; ++w)
                p.setSelectedUnlockWord(p.getKitIndex(), p.getTeam(), w, v.unlocks[w]);
        if (got & PSBFieldUnlocks)
            for (int w = 0; w < 4; ++w)
                p.setFieldUnlockWord(p.getKitIndex(), p.getTeam(), w, v.fieldUnlocks[w]);
        if (got & PSBSquadId)
            p.setSquadId(v.squadId);
        if ((got & PSBRank) && p.getScore())
            p.getScore()->setRank(v.rank, &p);
        if (got & PSBFreeCamera)
            p.setFreeCameraActive(v.freeCameraActive != 0);
        if (got & PSBCommanderScreen)
            p.setCommanderScreenActive(v.commanderScreen != 0);
        if (got & PSBStatusBits)
            p.setStatusBits(v.statusBits);
        if (got & PSBKillerIndex)
            p.setKillerIndex(v.killerIndex);
        // The events are stamped with this machine's tick, not one from the stream, and the flags
        // passed are those the player already holds.
        if (got & (PSBEventA | PSBEventB | PSBEventC)) {
            const unsigned tick = core::getTick();
            if (got & PSBEventA)
                p.setEventA(tick, p.getEventFlag(0), p.getEventFlag(1));
            if (got & PSBEventB)
                p.setEventB(tick, p.getEventFlag(2));
            if (got & PSBEventC)
                p.setEventC(tick, p.getEventFlag(3));
        }
    }
    // Works from the read flags, not from the completed bits. The commander and ability parts are
    // considered only when the squad leader flag was read too.
    if (read.mask != 0 && read.squadLeaderRead) {
        p.m_isSquadLeader = v.squadLeader != 0;
        // Called only on a real change, so a repeated value does not set the role again.
        if (read.commanderRead && (v.commander != 0) != p.isCommander())
            p.setIsCommander(v.commander != 0);
        // Tests the roles just set above, so a player who becomes commander or squad leader in
        // this update gets his abilities from the same update.
        if (read.abilitiesRead && (p.isCommander() || p.isSquadLeader())) {
            for (int i = 0; i < 6; ++i)
                p.setCommanderAbility(i, v.abilityFlags[i] != 0);
            for (int i = 0; i < 4; ++i)
                p.setCommanderAbilityLevel(i, v.abilityLevels[i]);
        }
    }
    // Independent of the mask: the connection state is applied even when no other field arrived,
    // and only when it differs.
    if (read.connectedRead && read.connected != p.isConnected())
        p.setIsConnected(read.connected);
}

} // namespace game

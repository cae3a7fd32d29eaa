/*
 * Packs a player snapshot into a bit stream, unpacks it, and works out which groups of values
 * differ between two snapshots. The comparison yields a dirty mask; the writer puts that mask
 * first and then the groups it names; the reader takes the mask and walks the same groups. No
 * group carries a tag or length, so the order and width of the fields must be the same in writer
 * and reader, and that order is not the order of the mask bits. The squad leader flag and the
 * connected flag travel in each update, whatever the mask says.
 */
#include "Game/GameLogic/PlayerStateCodec.h"

#include "IO/Network/BitStream.h"

#include <algorithm>

namespace game {

namespace {

void playerStatePut(net::BitStream& s, std::uint32_t value, std::uint32_t n)
{
    s.writeBits(&value, n);
}

// A bounded field: value - min in n bits, refused (kind 4) outside min..max.
bool playerStatePutRanged(net::BitStream& s, std::int64_t value, std::int64_t min, std::int64_t max, std::uint32_t n)
{
    // A stream already in error is left alone, so the first error stands and a later range error
    // doesn't replace it. An out-of-range value puts no bits in the stream.
    if (s.hasError())
        return false;
    if (value < min || value > max) {
        s.setError(net::BitStream::kErrorRange);
        return false;
    }
    playerStatePut(s, static_cast<std::uint32_t>(value - min), n);
    return !s.hasError();
}

// Takes a range that is symmetric around zero, so no offset is subtracted and the sign travels
// within the n bits. The score fields use a bound of 2047 with 12 bits.
bool playerStatePutSigned(net::BitStream& s, std::int32_t value, std::int32_t bound, std::uint32_t n)
{
    if (s.hasError())
        return false;
    if (value < -bound || value > bound) {
        s.setError(net::BitStream::kErrorRange);
        return false;
    }
    return s.writeSignedInt(value, n);
}

// Scales v, clamps it to 0..1 and cuts the result down to a whole step of max, without rounding:
// 0.5 with a max of 255 gives 127. NaN would pass through the clamp and has no defined conversion
// to an integer, so callers replace it first.
std::uint32_t playerStateUnitByte(float v, float scale, float max)
{
    return static_cast<std::uint32_t>(std::clamp(v * scale, 0.0f, 1.0f) * max);
}

// Writes 21 bits, or 23 when the wide heat form is used. The put results are not looked at here: a
// failure stays in the stream's error state, which writePlayerState tests at its end.
void writeWeaponSlot(net::BitStream& s, const PlayerWeaponSlot& slot, bool usesHeat)
{
    playerStatePutRanged(s, static_cast<std::int64_t>(slot.rounds) + 1, 0, 63, 7);
    playerStatePutRanged(s, slot.fireValue, 0, 3, 2);
    s.writeBool(slot.hasSpareMagazine != 0);
    // NaN heat counts as cold.
    const float heat = slot.heat == slot.heat ? slot.heat : 0.0f;
    // One flag bit picks the heat scale. From 1.0 up, a slot that uses heat sends 8 bits over
    // 0..10: 5.0 becomes 127 and reads back as about 4.98. Otherwise 6 bits cover 0..1: 0.5
    // becomes 31 and reads back as about 0.49. A slot that doesn't use heat stays in the short
    // form, where larger values clamp to 63.
    if (usesHeat && heat >= 1.0f) {
        s.writeBool(true);
        playerStatePut(s, playerStateUnitByte(heat, 0.1f, 255.0f), 8);
    } else {
        s.writeBool(false);
        playerStatePut(s, playerStateUnitByte(heat, 1.0f, 63.0f), 6);
    }
    playerStatePutRanged(s, slot.fireModeBits, 0, 15, 4);
}

} // namespace

bool writePlayerState(net::BitStream& s, const PlayerSnapshot& v, std::uint32_t mask,
                      const PlayerStateWriteContext& context)
{
    // Taken before the first bit goes out, so that a failure further down can put the stream back
    // exactly here.
    const net::BitStream::Mark start = s.getMark();
    const std::uint32_t startLength = s.getLength();
    if (s.hasError())
        return false;
    // Bits 30 and 31 would not fit in the 30-bit field; dropping them first keeps the written mask
    // equal to the one the tests below use.
    mask &= kPlayerStateAllBits;
    playerStatePut(s, mask, kPlayerStateMaskBits);
    if (mask & PSBAlive)
        s.writeBool(v.alive != 0);
    // Values up to 255 need only 8 bits, but the field has 9. The reader can therefore meet
    // 256..511 and has its own range test; ping, count value, kit and squad have a spare bit in
    // the same way.
    if (mask & PSBSgr)
        playerStatePutRanged(s, v.sgr, 0, 255, 9);
    if (mask & PSBScore) {
        playerStatePutSigned(s, v.score, 2047, 12);
        playerStatePutRanged(s, v.deaths, 0, 2047, 12);
        playerStatePutRanged(s, v.kills, 0, 2047, 12);
        playerStatePutSigned(s, v.rplScore, 2047, 12);
        playerStatePutRanged(s, v.teamKills, 0, 2047, 12);
        playerStatePutRanged(s, v.dogTags, 0, 2047, 12);
    }
    if (mask & PSBFholder)
        s.writeBool(v.fholder != 0);
    if (mask & PSBReserved)
        s.writeBool(v.reservedFlag != 0);
    // The weapon group, whatever the relation: the mask written always
    // names the groups that follow it.
    if (mask & PSBWeaponCounter)
        playerStatePut(s, static_cast<std::uint32_t>(v.weaponChangeCounter) & 3u, 2);
    // This bit forces out all three slots with their full figures, even inactive ones. With only a
    // slot's own bit set, an inactive slot costs a single bit, its active flag.
    const bool allSlots = (mask & PSBAllWeaponSlots) != 0;
    for (int i = 0; i < 3; ++i) {
        if (!(mask & kPlayerWeaponSlotBits[i]) && !allSlots)
            continue;
        s.writeBool(v.slots[i].active != 0);
        if (v.slots[i].active || allSlots)
            writeWeaponSlot(s, v.slots[i], context.usesHeat[i]);
    }
    if (mask & PSBSprinting) {
        s.writeBool(v.sprinting != 0);
        s.writeBool(v.wasSprinting != 0);
    }
    if (mask & PSBPing)
        playerStatePutRanged(s, v.ping, 0, 1023, 11);
    if (mask & PSBSpawn) {
        playerStatePut(s, v.spawnTick, 32);
        s.writeBool(v.manDown != 0);
    }
    // Fields that use -1 for none are shifted up by one to be written unsigned: team -1..2 travels
    // as 0..3, and rank -1..47 as 0..48.
    if (mask & PSBTeam)
        playerStatePutRanged(s, static_cast<std::int64_t>(v.team) + 1, 0, 3, 3);
    if (mask & PSBCameraMode) {
        playerStatePutRanged(s, v.cameraMode, 0, 8, 4);
        s.writeBool(v.cameraExtra != 0);
    }
    if (mask & PSBCountValue)
        playerStatePutRanged(s, v.countValue, 0, 255, 9);
    if (mask & PSBKitIndex)
        playerStatePutRanged(s, v.kitIndex, 0, 15, 5);
    if (mask & PSBUnlocks)
        for (std::uint8_t b : v.unlocks)
            playerStatePut(s, b, 8);
    if (mask & PSBFieldUnlocks)
        for (std::uint8_t b : v.fieldUnlocks)
            playerStatePut(s, b, 8);
    if (mask & PSBSquadId)
        playerStatePutRanged(s, v.squadId, 0, 15, 5);
    if (mask & PSBRank)
        playerStatePutRanged(s, static_cast<std::int64_t>(v.rank) + 1, 0, 48, 6);
    if (mask & PSBFreeCamera)
        s.writeBool(v.freeCameraActive != 0);
    if (mask & PSBCommanderScreen)
        s.writeBool(v.commanderScreen != 0);
    if (mask & PSBStatusBits)
        playerStatePut(s, v.statusBits, 8);
    // The shift makes the top value 65536, which is why this field needs 17 bits and not 16.
    if (mask & PSBKillerIndex)
        playerStatePutRanged(s, static_cast<std::int64_t>(v.killerIndex) + 1, 0, 65536, 17);
    // Written outside the command group and before it, because the reader needs this flag to know
    // whether the abilities follow.
    s.writeBool(v.squadLeader != 0);
    if (mask & PSBCommandGroup) {
        s.writeBool(v.commander != 0);
        // The abilities are sent just for a commander or squad leader. Both flags are already in
        // the stream, so the reader reaches the same decision without a further bit.
        if (v.commander || v.squadLeader) {
            for (std::uint8_t f : v.abilityFlags)
                s.writeBool(f != 0);
            for (float level : v.abilityLevels)
                playerStatePut(s, level == level ? playerStateUnitByte(level, 1.0f, 255.0f) : 0u, 8);
        }
    }
    s.writeBool(context.connected);
    // The single check for all the writes above, whose results were ignored. One value out of
    // range, such as 2048 kills, therefore drops the whole update and not just its group.
    if (s.hasError()) {
        // Nothing of a failed update stays in the stream.
        s.clearError();
        s.seekToMark(start);
        s.setLength(startLength);
        return false;
    }
    return true;
}

namespace {

// Reads n bits; false (the stream's error set) past the data.
bool playerStateGet(net::BitStream& s, std::uint32_t n, std::uint32_t& out)
{
    // The output is assigned before the error test, so after a false result it must not be used;
    // callers pass locals for this reason.
    out = s.readUInt(n);
    return !s.hasError();
}

// Reads all six fields before touching the slot, so a slot cut short keeps its former figures. The
// scale bit has to come before the heat, since it decides whether 8 or 6 bits follow.
bool readWeaponSlot(net::BitStream& s, PlayerWeaponSlot& slot, int heatUse)
{
    std::uint32_t rounds = 0, fire = 0, spare = 0, scale = 0, heat = 0, modes = 0;
    if (!playerStateGet(s, 7, rounds) || !playerStateGet(s, 2, fire) || !playerStateGet(s, 1, spare) ||
        !playerStateGet(s, 1, scale) || !playerStateGet(s, scale ? 8 : 6, heat) || !playerStateGet(s, 4, modes))
        return false;
    slot.rounds = static_cast<std::int32_t>(rounds) - 1;
    slot.fireValue = static_cast<std::int32_t>(fire);
    slot.hasSpareMagazine = static_cast<std::uint8_t>(spare);
    // The heat bits were read in any case to keep the stream in step; a slot marked as having no
    // heat just discards them.
    if (heatUse == PSHNoHeat)
        slot.heat = 0.0f;
    else
        slot.heat = scale ? static_cast<float>(heat) / 255.0f * 10.0f : static_cast<float>(heat) * (1.0f / 63.0f);
    slot.fireModeBits = static_cast<std::int32_t>(modes);
    return true;
}

} // namespace

// Returns what was read instead of failing as a whole. If the data ends early, the groups already
// finished stay in the snapshot and are named in the result's complete bits, while the group that
// was cut short changes nothing. The caller has to compare complete with mask, and look at the
// separate flags, before relying on a value.
PlayerStateReadResult readPlayerState(net::BitStream& s, PlayerSnapshot& v, const int slotHeat[3])
{
    PlayerStateReadResult r;
    const std::uint32_t start = s.getReadPosition();
    std::uint32_t mask = 0;
    // Each group reads into locals and lands in the snapshot only whole.
    auto finish = [&]() {
        // The error is cleared on each way out, so the stream alone won't show that the data ran
        // short. The bit count covers what was consumed up to the stop, including a partly read
        // group.
        s.clearError();
        r.bits = s.getReadPosition() - start;
        return r;
    };
    if (!playerStateGet(s, kPlayerStateMaskBits, mask))
        return finish();
    r.mask = mask;
    r.maskRead = true;
    std::uint32_t a = 0, b = 0;
    if (mask & PSBAlive) {
        if (!playerStateGet(s, 1, a))
            return finish();
        v.alive = static_cast<std::uint8_t>(a);
        r.complete |= PSBAlive;
    }
    if (mask & PSBSgr) {
        if (!playerStateGet(s, 9, a))
            return finish();
        // An out-of-range number leaves the old value in place, yet the group still counts as
        // complete: its bits were consumed, so the reader is still in step with the stream.
        if (a <= 255)
            v.sgr = static_cast<std::int32_t>(a);
        r.complete |= PSBSgr;
    }
    if (mask & PSBScore) {
        // The order is score, deaths, kills, rplScore, teamKills, dogTags, as written. The signed
        // reads return the value itself, so the error state is tested separately after each.
        const std::int32_t score = s.readSignedInt(12);
        std::uint32_t deaths = 0, kills = 0, teamKills = 0, dogTags = 0;
        if (s.hasError() || !playerStateGet(s, 12, deaths) || !playerStateGet(s, 12, kills))
            return finish();
        const std::int32_t rpl = s.readSignedInt(12);
        if (s.hasError() || !playerStateGet(s, 12, teamKills) || !playerStateGet(s, 12, dogTags))
            return finish();
        v.score = score;
        v.deaths = static_cast<std::int32_t>(deaths);
        v.kills = static_cast<std::int32_t>(kills);
        v.rplScore = rpl;
        v.teamKills = static_cast<std::int32_t>(teamKills);
        v.dogTags = static_cast<std::int32_t>(dogTags);
        r.complete |= PSBScore;
    }
    if (mask & PSBFholder) {
        if (!playerStateGet(s, 1, a))
            return finish();
        v.fholder = static_cast<std::uint8_t>(a);
        r.complete |= PSBFholder;
    }
    if (mask & PSBReserved) {
        if (!playerStateGet(s, 1, a))
            return finish();
        v.reservedFlag = static_cast<std::uint8_t>(a);
        r.complete |= PSBReserved;
    }
    if (mask & PSBWeaponCounter) {
        if (!playerStateGet(s, 2, a))
            return finish();
        v.weaponChangeCounter = static_cast<std::int32_t>(a);
        r.complete |= PSBWeaponCounter;
    }
    const bool allSlots = (mask & PSBAllWeaponSlots) != 0;
    for (int i = 0; i < 3; ++i) {
        if (!(mask & kPlayerWeaponSlotBits[i]) && !allSlots)
            continue;
        // Starts from a copy of the present slot. An inactive slot sent without figures thus
        // changes its active flag and keeps its old rounds, fire value and heat.
        PlayerWeaponSlot slot = v.slots[i];
        if (!playerStateGet(s, 1, a))
            return finish();
        slot.active = static_cast<std::uint8_t>(a);
        if ((a || allSlots) && !readWeaponSlot(s, slot, slotHeat ? slotHeat[i] : PSHUsesHeat))
            return finish();
        v.slots[i] = slot;
        // Set for each slot that was read, also when only the all-slots bit asked for it, so
        // complete can hold slot bits that the mask doesn't.
        r.complete |= kPlayerWeaponSlotBits[i];
    }
    if (allSlots)
        r.complete |= PSBAllWeaponSlots;
    if (mask & PSBSprinting) {
        if (!playerStateGet(s, 1, a) || !playerStateGet(s, 1, b))
            return finish();
        v.sprinting = static_cast<std::uint8_t>(a);
        v.wasSprinting = static_cast<std::uint8_t>(b);
        r.complete |= PSBSprinting;
    }
    if (mask & PSBPing) {
        if (!playerStateGet(s, 11, a))
            return finish();
        if (a <= 1023)
            v.ping = static_cast<std::uint16_t>(a);
        r.complete |= PSBPing;
    }
    if (mask & PSBSpawn) {
        if (!playerStateGet(s, 32, a) || !playerStateGet(s, 1, b))
            return finish();
        v.spawnTick = a;
        v.manDown = static_cast<std::uint8_t>(b);
        r.complete |= PSBSpawn;
    }
    if (mask & PSBTeam) {
        if (!playerStateGet(s, 3, a))
            return finish();
        // A value beyond the field's range keeps the old one.
        if (a <= 3)
            v.team = static_cast<std::int32_t>(a) - 1;
        r.complete |= PSBTeam;
    }
    if (mask & PSBCameraMode) {
        if (!playerStateGet(s, 4, a) || !playerStateGet(s, 1, b))
            return finish();
        if (a <= 8)
            v.cameraMode = static_cast<std::int32_t>(a);
        v.cameraExtra = static_cast<std::uint8_t>(b);
        r.complete |= PSBCameraMode;
    }
    if (mask & PSBCountValue) {
        if (!playerStateGet(s, 9, a))
            return finish();
        if (a <= 255)
            v.countValue = static_cast<std::uint8_t>(a);
        r.complete |= PSBCountValue;
    }
    if (mask & PSBKitIndex) {
        if (!playerStateGet(s, 5, a))
            return finish();
        if (a <= 15)
            v.kitIndex = static_cast<std::uint8_t>(a);
        r.complete |= PSBKitIndex;
    }
    // The arrays decay to pointers inside the pairs, so writing through bytes changes the snapshot
    // itself and not a copy. The two groups lie next to each other in the stream, unlocks first.
    for (const auto& [bit, bytes] : {std::pair{PSBUnlocks, v.unlocks}, std::pair{PSBFieldUnlocks, v.fieldUnlocks}}) {
        if (!(mask & bit))
            continue;
        std::uint32_t w[4] = {};
        // All four bytes must arrive before any is stored, so a cut never leaves a mix of old and
        // new unlocks.
        for (std::uint32_t& x : w)
            if (!playerStateGet(s, 8, x))
                return finish();
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t>(w[i]);
        r.complete |= bit;
    }
    if (mask & PSBSquadId) {
        if (!playerStateGet(s, 5, a))
            return finish();
        if (a <= 15)
            v.squadId = static_cast<std::int32_t>(a);
        r.complete |= PSBSquadId;
    }
    if (mask & PSBRank) {
        if (!playerStateGet(s, 6, a))
            return finish();
        if (a <= 48)
            v.rank = static_cast<std::int32_t>(a) - 1;
        r.complete |= PSBRank;
    }
    if (mask & PSBFreeCamera) {
        if (!playerStateGet(s, 1, a))
            return finish();
        v.freeCameraActive = static_cast<std::uint8_t>(a);
        r.complete |= PSBFreeCamera;
    }
    if (mask & PSBCommanderScreen) {
        if (!playerStateGet(s, 1, a))
            return finish();
        v.commanderScreen = static_cast<std::uint8_t>(a);
        r.complete |= PSBCommanderScreen;
    }
    if (mask & PSBStatusBits) {
        if (!playerStateGet(s, 8, a))
            return finish();
        v.statusBits = static_cast<std::uint8_t>(a);
        r.complete |= PSBStatusBits;
    }
    if (mask & PSBKillerIndex) {
        if (!playerStateGet(s, 17, a))
            return finish();
        if (a <= 65536)
            v.killerIndex = static_cast<std::int32_t>(a) - 1;
        r.complete |= PSBKillerIndex;
    }
    // The event pulses carry no data.
    r.complete |= mask & (PSBEventA | PSBEventB | PSBEventC);
    // Read without a mask test, since the writer always sends it. From here on, complete no longer
    // tells the whole story, and squadLeaderRead records that the flag arrived.
    if (!playerStateGet(s, 1, a))
        return finish();
    v.squadLeader = static_cast<std::uint8_t>(a);
    r.squadLeaderRead = true;
    if (mask & PSBCommandGroup) {
        if (!playerStateGet(s, 1, a))
            return finish();
        v.commander = static_cast<std::uint8_t>(a);
        r.commanderRead = true;
        // Uses the two flags just read from this update, matching the writer's condition. If
        // neither is set, the old abilities stay in the snapshot and abilitiesRead is not set by
        // this group.
        if (v.commander || v.squadLeader) {
            std::uint32_t flags[6] = {}, levels[4] = {};
            for (std::uint32_t& f : flags)
                if (!playerStateGet(s, 1, f))
                    return finish();
            for (std::uint32_t& l : levels)
                if (!playerStateGet(s, 8, l))
                    return finish();
            for (int i = 0; i < 6; ++i)
                v.abilityFlags[i] = static_cast<std::uint8_t>(flags[i]);
            for (int i = 0; i < 4; ++i) {
                // Undoes the 8-bit scaling: a level of 0.5 was sent as 127 and comes back as about
                // 0.498.
                const float level = static_cast<float>(levels[i]) / 255.0f;
                v.abilityLevels[i] = level < 1.0f / 512.0f ? 0.0f : level;
            }
            r.abilitiesRead = true;
        }
        r.complete |= PSBCommandGroup;
    }
    // The last bit of the update. Getting this far means that every group named by the mask was
    // read in full.
    if (!playerStateGet(s, 1, a))
        return finish();
    r.connected = a != 0;
    r.connectedRead = true;
    return finish();
}

// Only compares; neither snapshot changes. The event bits and the all-slots bit are never set
// here, as they don't stand for a difference between two snapshots, so a caller that wants them
// must add them to the result.
std::uint32_t comparePlayerSnapshots(const PlayerSnapshot& p, const PlayerSnapshot& c, bool hasCamera)
{
    std::uint32_t mask = 0;
    auto mark = [&mask](bool changed, std::uint32_t bit) {
        if (changed)
            mask |= bit;
    };
    mark(p.alive != c.alive, PSBAlive);
    mark(p.sgr != c.sgr, PSBSgr);
    mark(p.score != c.score || p.deaths != c.deaths || p.kills != c.kills || p.rplScore != c.rplScore ||
             p.teamKills != c.teamKills || p.dogTags != c.dogTags,
         PSBScore);
    mark(p.fholder != c.fholder, PSBFholder);
    mark(p.reservedFlag != c.reservedFlag, PSBReserved);
    mark(p.weaponChangeCounter != c.weaponChangeCounter, PSBWeaponCounter);
    mark(p.sprinting != c.sprinting || p.wasSprinting != c.wasSprinting, PSBSprinting);
    mark(p.team != c.team, PSBTeam);
    mark(p.ping != c.ping, PSBPing);
    mark(p.spawnTick != c.spawnTick || p.manDown != c.manDown, PSBSpawn);
    mark(hasCamera && p.cameraMode != c.cameraMode, PSBCameraMode);
    mark(p.countValue != c.countValue, PSBCountValue);
    mark(p.rank != c.rank, PSBRank);
    mark(p.kitIndex != c.kitIndex, PSBKitIndex);
    bool unlocks = false, fieldUnlocks = false;
    for (int i = 0; i < 4; ++i) {
        unlocks = unlocks || p.unlocks[i] != c.unlocks[i];
        fieldUnlocks = fieldUnlocks || p.fieldUnlocks[i] != c.fieldUnlocks[i];
    }
    mark(unlocks, PSBUnlocks);
    mark(fieldUnlocks, PSBFieldUnlocks);
    mark(p.squadId != c.squadId, PSBSquadId);
    mark(p.freeCameraActive != c.freeCameraActive, PSBFreeCamera);
    mark(p.commanderScreen != c.commanderScreen, PSBCommanderScreen);
    mark(p.statusBits != c.statusBits, PSBStatusBits);
    mark(p.killerIndex != c.killerIndex, PSBKillerIndex);
    // A changed squad leader flag marks the whole group although the flag is sent anyway, because
    // the change also decides whether the abilities are sent.
    bool command = p.squadLeader != c.squadLeader || p.commander != c.commander;
    for (int i = 0; i < 6; ++i)
        command = command || p.abilityFlags[i] != c.abilityFlags[i];
    for (int i = 0; i < 4; ++i)
        command = command || p.abilityLevels[i] != c.abilityLevels[i];
    mark(command, PSBCommandGroup);
    // A change in rounds or heat alone doesn't mark a slot, so those figures travel only when the
    // active flag changes or the caller sets a slot bit itself.
    for (int i = 0; i < 3; ++i)
        mark(p.slots[i].active != c.slots[i].active, kPlayerWeaponSlotBits[i]);
    return mask;
}

} // namespace game

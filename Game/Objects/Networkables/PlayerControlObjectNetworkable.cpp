/*
 * Sends and receives the state of one control position in one of two forms. With weapons of its
 * own, the position's weapon indices and ducking flag pass through this object's history records;
 * otherwise capture, write and read are handed to the occupying soldier's networkable. Each call
 * finds the position afresh and picks the form from it. Nothing in the stream tells which form was
 * written, so sender and receiver must reach the same choice from their own objects. Received
 * values are applied during the read, subject to the checks there.
 */
#include "Game/Objects/Networkables/PlayerControlObjectNetworkable.h"

#include "Core/DebugMessage.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <vector>

namespace game {

namespace {

// Above this a wrapped soldier update's length no longer fits its field.
constexpr std::uint32_t kPcoMaxDelegateBits = (1u << PlayerControlObjectNetworkable::kDelegateLengthBits) - 1u;

// The index of the fire group's active weapon in the group's list, -1 when
// there is none or it is not listed.
int pcoActiveWeaponIndex(world::IPlayerControlObject* p, int group)
{
    world::IObject* active = p->getWeapon(group);
    if (!active)
        return -1;
    const std::vector<world::IObject*>& list = p->getWeapons(group);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == active)
            return static_cast<int>(i);
    return -1;
}

} // namespace

PlayerControlObjectNetworkable::PlayerControlObjectNetworkable() : HistoryNetworkable("PlayerControlObjectNetworkable")
{
}

// The result stays null unless the search up from the owner fills it in, and callers have to allow
// for that.
world::IPlayerControlObject* PlayerControlObjectNetworkable::position()
{
    world::IPlayerControlObject* p = nullptr;
    world::findPlayerControlAncestor(owner, &p);
    return p;
}

bool PlayerControlObjectNetworkable::hasOwnWeapons(world::IPlayerControlObject* p)
{
    // Without a controllable object the weapon form is kept; it carries no
    // weapon either way.
    return !p || !p->getAllWeapons().empty();
}

// Null for a missing position or one without a visible soldier. The writer then sends an empty
// body, and the reader skips whatever body arrives.
NetworkableBase* PlayerControlObjectNetworkable::handWeaponSoldier(world::IPlayerControlObject* p)
{
    if (!p || !p->hasVisibleSoldier())
        return nullptr;
    return networkableOf(p->getOccupyingSoldier());
}

bool PlayerControlObjectNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || (owner->getFlags() & world::OFIsDisabled))
        return true;
    world::IPlayerControlObject* p = position();
    if (!hasOwnWeapons(p)) {
        // The soldier fills the caller's mask directly, so in this form the bits have the
        // soldier's meaning. writeUpdate passes the mask on to him unaltered for that reason.
        if (NetworkableBase* soldier = handWeaponSoldier(p))
            return soldier->captureState(mask);
        return true;
    }
    if (!p || !hasRecords())
        return true;
    // Must come before the records are fetched, as it moves the history on to the record being
    // captured.
    history.stepCapture();
    const PlayerControlObjectState& prev = *previousRecord();
    PlayerControlObjectState& cur = *currentRecord();
    cur.time = prev.time;
    cur.valid = true;
    for (int group = 0; group < 3; ++group) {
        const int index = pcoActiveWeaponIndex(p, group);
        // A previous record that was never captured forces the bit, so the first capture sends all
        // three groups even where the index is -1.
        if (!prev.valid || index != prev.activeWeapon[group])
            mask |= 1u << group;
        cur.activeWeapon[group] = index;
    }
    const bool flag = p->isDucking();
    if (!prev.valid || flag != prev.controlFlagA)
        mask |= kControlFlagABit;
    cur.controlFlagA = flag;
    return true;
}

bool PlayerControlObjectNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer* reference, unsigned mask,
                                                 int mode)
{
    const std::uint32_t start = s.getPosition();
    world::IPlayerControlObject* p = position();
    if (!hasOwnWeapons(p))
        return writeHandWeapon(s, start, p, reference, mask, mode);
    return writeWeapons(s, start, mask);
}

bool PlayerControlObjectNetworkable::writeWeapons(net::BitStream& s, std::uint32_t start, unsigned mask)
{
    const PlayerControlObjectState* r = newestRecord();
    // Only here is the mask cut to this class's four bits; the soldier form needs it whole.
    mask &= (1u << kMaskBits) - 1u;
    // With no record the update is four zero bits, and the empty mask keeps r from being
    // dereferenced below.
    if (!r)
        mask = 0;
    writeNetworkableBits(s, mask, kMaskBits);
    for (int group = 0; group < 3; ++group) {
        if (!(mask & (1u << group)))
            continue;
        // Shifted by one so that "none" fits an unsigned range: -1 travels as 0 and index 7 as 8.
        // Index 8 would need 9 and is refused with a range error, which endUpdate then reports.
        const int value = r->activeWeapon[group] + 1;
        if (value < 0 || value > kMaxWeaponValue) {
            s.setError(net::BitStream::kErrorRange);
            break;
        }
        s.writeRangedInt(value, 0, kMaxWeaponValue);
    }
    if (mask & kControlFlagABit)
        s.writeBool(r->controlFlagA);
    return endUpdate(s, start);
}

bool PlayerControlObjectNetworkable::writeHandWeapon(net::BitStream& s, std::uint32_t start,
                                                     world::IPlayerControlObject* p, ReferenceStateBuffer* reference,
                                                     unsigned mask, int mode)
{
    // The length goes first; its place is kept and filled in afterwards.
    const net::BitStream::Mark lengthAt = s.getMark();
    if (!s.skipBits(kDelegateLengthBits))
        return endUpdate(s, start);
    const std::uint32_t body = s.getPosition();
    // Without a soldier the body is empty and the length stays 0, which the reader takes as
    // nothing to do.
    if (NetworkableBase* soldier = handWeaponSoldier(p)) {
        if (!soldier->writeUpdate(s, reference, mask, mode)) {
            // This path does not go through endUpdate, so the bits are counted here, before
            // returning the soldier's failure.
            countBits(s.getPosition() - start);
            return false;
        }
    }
    const std::uint32_t bits = s.getPosition() - body;
    // Writing a longer length would keep only its low 11 bits: 2050 would go out as 2, and the
    // receiver would resume in the middle of the body.
    if (bits > kPcoMaxDelegateBits) {
        QV_DEBUG_MESSAGE(core::DLLog, "bitSize < (1 << SoldierMaxNumBitsPerNetUpdate)")
            << "too many bits written to network by soldier sitting in vehicle (handweapon active), numBits:"
            << bits;
        s.setError(net::BitStream::kErrorRange);
        return endUpdate(s, start);
    }
    const net::BitStream::Mark end = s.getMark();
    s.seekToMark(lengthAt);
    writeNetworkableBits(s, bits, kDelegateLengthBits);
    // Back to the end of the body, or the next write would overwrite the soldier's bits.
    s.seekToMark(end);
    return endUpdate(s, start);
}

bool PlayerControlObjectNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull,
                                                ReferenceStateBuffer* reference, int mode)
{
    const std::uint32_t start = s.getReadPosition();
    world::IPlayerControlObject* p = position();
    if (!hasOwnWeapons(p))
        return readHandWeapon(s, start, p, time, forceFull, reference, mode);
    return readWeapons(s, start, p, time, forceFull, mode);
}

bool PlayerControlObjectNetworkable::readWeapons(net::BitStream& s, std::uint32_t start,
                                                 world::IPlayerControlObject* p, float time, bool forceFull, int mode)
{
    // Saved before beginRead, which may alter the history; the failure path below puts it back.
    const NetworkableHistory before = history;
    bool full = false;
    PlayerControlObjectState* target = beginRead(time, forceFull, full);
    // Read into a copy: a refused update leaves the records as they were.
    PlayerControlObjectState r = target ? *target : PlayerControlObjectState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    for (int group = 0; group < 3; ++group) {
        if (!(mask & (1u << group)))
            continue;
        const int value = s.readRangedInt(0, kMaxWeaponValue);
        // An error already set by the read is kept and not replaced by the range error.
        if (value > kMaxWeaponValue && !s.hasError())
            s.setError(net::BitStream::kErrorRange);
        // Undoes the sender's shift: 0 becomes -1, meaning no active weapon.
        r.activeWeapon[group] = value - 1;
    }
    if (mask & kControlFlagABit)
        r.controlFlagA = s.readBool();
    countBits(s.getReadPosition() - start);
    if (s.hasError()) {
        s.clearError();
        history = before;
        return false;
    }
    // Without a record the values are not stored, yet they can still be applied to the position
    // below.
    if (target)
        *target = r;
    // A position nobody sits in takes only full-state writes.
    if (!p || (mode != 3 && !p->getOccupingPlayer()))
        return true;
    // Only groups present in this update are touched. An index of -1, or one beyond the receiver's
    // own weapon list, leaves the active weapon as it is.
    for (int group = 0; group < 3; ++group) {
        if (!(mask & (1u << group)) || r.activeWeapon[group] < 0)
            continue;
        const std::vector<world::IObject*>& list = p->getWeapons(group);
        if (static_cast<std::size_t>(r.activeWeapon[group]) < list.size())
            p->setActiveWeapon(list[static_cast<std::size_t>(r.activeWeapon[group])], group);
    }
    if (mask & kControlFlagABit)
        p->setDucking(r.controlFlagA);
    return true;
}

bool PlayerControlObjectNetworkable::readHandWeapon(net::BitStream& s, std::uint32_t start,
                                                    world::IPlayerControlObject* p, float time, bool forceFull,
                                                    ReferenceStateBuffer* reference, int mode)
{
    const std::uint32_t bits = s.readUInt(kDelegateLengthBits);
    // A length of 0 means no body follows, so the soldier is not called at all.
    if (s.hasError() || bits == 0)
        return endUpdate(s, start);
    const std::uint32_t body = s.getReadPosition();
    // Compared with the bits that remain after the length field, so a body can never reach past
    // the end of the stream.
    if (bits > s.getLength() - body) {
        s.setError(net::BitStream::kErrorRead);
        return endUpdate(s, start);
    }
    NetworkableBase* soldier = handWeaponSoldier(p);
    if (!soldier) {
        // The length lets the body be passed over unread, keeping the stream in step for what
        // follows.
        s.skipBits(bits);
        return endUpdate(s, start);
    }
    // The soldier reads within its own bits only, and the stream goes on
    // after them whatever it took.
    const std::uint32_t length = s.getLength();
    // The stream is made to end where the body does, for example at bit 140 for a body of 40 bits
    // starting at 100.
    s.setLength(body + bits);
    const bool read = soldier->readUpdate(s, time, forceFull, reference, mode);
    // Must be noted before the error is cleared, since the return value still depends on it.
    const bool failed = s.hasError();
    s.clearError();
    // The full length comes back before the seek. The stream then goes on at body + bits, so in
    // the example at 140 even if the soldier took only 30 bits.
    s.setLength(length);
    s.seekToMark(net::BitStream::Mark{body + bits, net::BitStream::kModeRead});
    countBits(s.getReadPosition() - start);
    // A soldier that reports success but left an error in the stream still counts as failed.
    return read && !failed;
}

} // namespace game

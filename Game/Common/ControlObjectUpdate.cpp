// The control-object update of the ghost part: the complete state of the
// object a client controls, full or as a delta against a snapshot the
// client acknowledged, tagged with the last input the server applied and
// followed by the player's own part.

#include "Game/Common/GhostManager.h"

#include "Game/Common/GhostingServices.h"
#include "Game/Common/IPlayer.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/PlayerInputHistory.h"
#include "IO/Network/BitStream.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"

#include <cstring>

namespace game {

namespace {

// The length counts every bit after its own field, so a body may hold at most 4095 bits. With no
// second object and no soldier, the fixed fields already take 160 of them: sequence 32, context
// 96, id 16, three flags, slot 3 and player length 10.
constexpr std::uint32_t kLengthBits = 12;
constexpr std::uint32_t kPlayerLengthBits = 10;
// Three bits name the slots 0 to 7, so kSnapshotSlots must not exceed 8.
constexpr std::uint32_t kSlotBits = 3;

// The soldier an update concerns: the controlled object when it is one,
// else the one its player-controlled object reports.
world::IObject* soldierOf(world::IObject* controlled)
{
    if (!controlled)
        return nullptr;
    if (physics::templateClassOf(controlled) == world::kClassIdSoldierTemplate)
        return controlled;
    IGhostingServices* services = getGhostingServices();
    world::IObject* pco = world::findPlayerControlAncestor(controlled);
    return services && pco ? services->getReportedSoldier(pco) : nullptr;
}

// Id 0 stands for no networked object, which is why a second object id of 0 means there is none.
std::uint16_t networkIdOf(world::IObject* object)
{
    NetworkableBase* n = networkableOf(object);
    return n ? n->id : 0;
}

// Sends the float's 32 bits unchanged, with no rounding, in the form readVec3 takes back on the
// other end.
void writeFloat(net::BitStream& s, float v)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    s.writeBits(&bits, 32);
}

} // namespace

// Prepares the fields that writeControlObjectUpdate sends, so it has to run first for the tick.
// With a null player the earlier values stay as they were.
void GhostManager::setControlObject(IPlayer* player, int tick)
{
    if (!player)
        return;
    // 1.
    m_hasControlObject = true;
    m_controlTick = tick;
    // 2.
    PlayerInputHistory* history = player->getInputHistory();
    // Here -1 means that there is no input to acknowledge; step 5 also sets it when this sequence
    // was the last one sent, so the same acknowledgement is not repeated.
    m_pendingSequence = history ? history->getCurrentSequence() : -1;
    // 3.
    world::IObject* controlled = player->getVehicle();
    const std::uint16_t id = networkIdOf(controlled);
    // The acknowledged snapshot describes the previous object, so a change of object drops it and
    // the next update is a full one.
    if (id != m_controlObjectId)
        m_acknowledgedSlot = -1;
    m_controlObjectId = id;
    m_secondObjectId = 0;
    // 4. A soldier hanging under a parachute travels with it.
    world::IObject* pco = world::findPlayerControlAncestor(controlled);
    if (physics::templateClassOf(pco ? pco : controlled) == world::kClassIdParachuteTemplate)
        m_secondObjectId = networkIdOf(player->getDefaultVehicle());
    // 5.
    if (m_lastSentSequence != -1 && m_lastSentSequence == m_pendingSequence)
        m_pendingSequence = -1;
}

// Writes the update in the exact order readControlObjectUpdate takes it: length, sequence,
// context, ids, kit, delta flag and slot, object states, player part. It returns false with the
// stream rolled back when an object is not registered, a state does not fit or the stream fails.
// Both length fields are skipped first and patched at the end, when the sizes are known.
bool GhostManager::writeControlObjectUpdate(net::BitStream& s)
{
    NetworkManager* nm = networkManager();
    RegistrationEntry* entry = lookup(m_controlObjectId);
    RegistrationEntry* second = m_secondObjectId != 0 ? lookup(m_secondObjectId) : nullptr;
    if (!nm || !entry || (m_secondObjectId != 0 && !second))
        return false;
    const StreamRollback at = saveRollback(s);
    // Every failure after this point leaves through here, so no half-written update stays in the
    // stream and m_slotWritten names no slot.
    auto failed = [&]() {
        applyRollback(s, at);
        s.clearContext();
        m_slotWritten = -1;
        return false;
    };
    s.clearContext();
    const std::uint32_t lengthAt = s.getPosition();
    if (!s.skipBits(kLengthBits))
        return failed();
    const std::uint32_t bodyAt = s.getPosition();
    s.writeInt32(m_pendingSequence);
    // The reader always reads the context, so it is always written.
    writeFloat(s, m_context.x);
    writeFloat(s, m_context.y);
    writeFloat(s, m_context.z);
    // The context goes to the stream before the states are written, just as the reader sets it
    // before reading them; both ends need the same one.
    s.setContext(m_context);
    const std::uint32_t controlId = m_controlObjectId;
    s.writeBits(&controlId, 16);
    if (s.writeBool(m_secondObjectId != 0)) {
        const std::uint32_t secondId = m_secondObjectId;
        s.writeBits(&secondId, 16);
    }
    world::IObject* controlled = entry->object();
    // The soldier flag, the kit flag and the kit id are nested: the kit flag is written only after
    // a true soldier flag, and the id only after a true kit flag.
    world::IObject* soldier = soldierOf(controlled);
    if (s.writeBool(soldier != nullptr)) {
        IGhostingServices* services = getGhostingServices();
        world::IObject* kit = services ? services->getKit(soldier) : nullptr;
        if (s.writeBool(kit != nullptr)) {
            const std::uint32_t kitId = networkIdOf(kit);
            s.writeBits(&kitId, 16);
        }
    }
    if (s.hasError())
        return failed();
    // 1. and 2.
    const bool delta = m_acknowledgedSlot >= 0 && m_deltasLeft > 0;
    // A delta needs an acknowledged snapshot as its base and some of the allowance left from the
    // last full update. Otherwise a full state goes out, which also stores a new base.
    if (delta) {
        const int slot = m_acknowledgedSlot;
        s.writeBool(true);
        const auto slotBits = static_cast<std::uint32_t>(slot);
        s.writeBits(&slotBits, kSlotBits);
        ReferenceStateBuffer* base = &m_snapshots[slot];
        // Both objects are compared with the same snapshot, the controlled object first. The order
        // must match the one in which the full branch captured them.
        if (s.hasError() || !nm->writeEntryStateDelta(s, entry, base, nullptr, SPControlObject, false, true) ||
            (second && !nm->writeEntryStateDelta(s, second, base, nullptr, SPControlObject, false, false)) ||
            s.hasError())
            return failed();
        --m_deltasLeft;
        m_slotWritten = slot;
        m_slotWrittenFull = false;
    } else {
        // The slots are used in turn, wrapping to 0 after the last. The snapshot is captured
        // before anything of the full state is written, so a refused one ends the update early.
        const int slot = (m_lastSavedSlot + 1) % kSnapshotSlots;
        ReferenceStateBuffer& snapshot = m_snapshots[slot];
        // A state beyond the snapshot's 1024 bytes is refused.
        if (!nm->captureSnapshot(snapshot, entry, true) || (second && !nm->captureSnapshot(snapshot, second, false))) {
            snapshot.clear();
            return failed();
        }
        s.writeBool(false);
        const auto slotBits = static_cast<std::uint32_t>(slot);
        s.writeBits(&slotBits, kSlotBits);
        if (s.hasError() || !nm->writeEntryState(s, entry, nullptr, SPControlObject, false) ||
            (second && !nm->writeEntryState(s, second, nullptr, SPControlObject, false)) || s.hasError())
            return failed();
        // Counts how often the slot was refilled, which tells its present content from an older
        // one under the same number.
        ++m_slotGeneration[slot];
        // The old content of the slot is gone: no delta may refer to it.
        if (m_acknowledgedSlot == slot)
            m_acknowledgedSlot = -1;
        m_lastSavedSlot = slot;
        m_slotWritten = slot;
        m_slotWrittenFull = true;
        // A full state renews the allowance: kDeltasPerFull deltas may follow before the next full
        // state is due.
        m_deltasLeft = kDeltasPerFull;
    }
    // The player's own part.
    const std::uint32_t playerLengthAt = s.getPosition();
    if (!s.skipBits(kPlayerLengthBits))
        return failed();
    const std::uint32_t playerAt = s.getPosition();
    // The soldier is preferred over the controlled object; the reader makes the same choice.
    // Without a player the part is empty and its length is 0.
    if (m_player && !m_player->writeControlState(s, soldier ? soldier : controlled))
        return failed();
    if (s.hasError())
        return failed();
    const std::uint32_t playerBits = s.getPosition() - playerAt;
    const std::uint32_t bodyBits = s.getPosition() - bodyAt;
    // A size that does not fit its field would be cut off when patched: 1024 player bits would
    // need 11 bits, so the update fails instead.
    if (playerBits >= (1u << kPlayerLengthBits) || bodyBits >= (1u << kLengthBits))
        return failed();
    patchField(s, playerLengthAt, playerBits, kPlayerLengthBits);
    patchField(s, lengthAt, bodyBits, kLengthBits);
    // An error raised while patching the lengths also rolls the whole update back.
    return !s.hasError() || failed();
}

// Reads an update and applies it to the local objects, keeping a full state as the base for later
// deltas. Errors in the content end in fail with the stream's error cleared, while unknown objects
// only cause a skip.
bool GhostManager::readControlObjectUpdate(net::BitStream& s)
{
    const std::uint32_t length = s.readUInt(kLengthBits);
    const std::uint32_t bodyAt = s.getPosition();
    const int sequence = s.readSignedInt(32);
    const math::Vec3 context = s.readVec3();
    const auto controlId = static_cast<std::uint16_t>(s.readUInt(16));
    std::uint16_t secondId = 0;
    if (s.readBool())
        secondId = static_cast<std::uint16_t>(s.readUInt(16));
    // The second flag exists only after a true first one, and the short-circuit keeps to that. The
    // kit id is read just to move past it.
    if (s.readBool() && s.readBool())
        (void)s.readUInt(16);
    const bool delta = s.readBool();
    const int slot = static_cast<int>(s.readUInt(kSlotBits));
    // One check covers all the fields above, so no member changes when the opening part is cut
    // short.
    if (s.hasError()) {
        s.clearError();
        return fail("the control-object update is cut short");
    }
    // These values are taken over before the objects are looked up, so the sequence and ids are
    // known even when the states are passed over.
    s.setContext(context);
    m_context = context;
    m_receivedSequence = sequence;
    m_controlObjectId = controlId;
    m_secondObjectId = secondId;
    // The end follows from the announced length, not from what the parts consume. It is checked
    // against the packet before anything seeks to it.
    const std::uint32_t end = bodyAt + length;
    if (end > s.getLength())
        return fail("the control-object update runs past the packet");
    NetworkManager* nm = networkManager();
    RegistrationEntry* entry = lookup(controlId);
    RegistrationEntry* second = secondId != 0 ? lookup(secondId) : nullptr;
    net::BitStream::Mark endMark;
    endMark.position = end;
    endMark.mode = s.getMode();
    if (!nm || !entry || (secondId != 0 && !second)) {
        // Objects this end does not know: the update is passed over.
        s.seekToMark(endMark);
        return true;
    }
    const float timeMs = static_cast<float>(m_time * 1000.0);
    ReferenceStateBuffer& snapshot = m_snapshots[slot];
    if (delta) {
        // The base is read from its start, and the second object's delta goes on from where the
        // first one's left it, so the two calls cannot change places.
        snapshot.rewind();
        if (!nm->readEntryStateDelta(s, entry, &snapshot, timeMs, true, SPControlObject) ||
            (second && !nm->readEntryStateDelta(s, second, &snapshot, timeMs, true, SPControlObject))) {
            s.clearError();
            return fail("the control-object state could not be read");
        }
    } else {
        // A full state needs no base; once it is applied, the objects are captured into the slot
        // the sender named, so that later deltas can build on it.
        if (!nm->readEntryState(s, entry, timeMs, true, SPControlObject) ||
            (second && !nm->readEntryState(s, second, timeMs, true, SPControlObject))) {
            s.clearError();
            return fail("the control-object state could not be read");
        }
        // Both ends now hold the same snapshot under the same slot.
        if (!nm->captureSnapshot(snapshot, entry, true) || (second && !nm->captureSnapshot(snapshot, second, false)))
            snapshot.clear();
    }
    const std::uint32_t playerBits = s.readUInt(kPlayerLengthBits);
    if (s.hasError()) {
        s.clearError();
        return fail("the control-object update is cut short");
    }
    const std::uint32_t playerAt = s.getPosition();
    world::IObject* controlled = entry->object();
    world::IObject* soldier = soldierOf(controlled);
    // A length of 0 means the sender had no player part, and the player is then left alone.
    if (m_player && playerBits > 0 && !m_player->readControlState(s, soldier ? soldier : controlled)) {
        s.clearError();
        return fail("the player part of the control-object update could not be read");
    }
    // Reading fewer bits than announced is accepted, as the seek below passes over the rest.
    // Reading more means the two ends disagree on the layout.
    if (s.getPosition() - playerAt > playerBits || s.getPosition() > end)
        return fail("the player part of the control-object update overran its length");
    if (!s.seekToMark(endMark))
        return fail("the control-object update runs past the packet");
    return true;
}

} // namespace game

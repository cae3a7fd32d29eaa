// The network manager's state serialisation of registration entries: ghost
// updates, the control object's full and delta states, and the snapshots
// those deltas refer to.

#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "IO/Network/BitStream.h"

#include <algorithm>

namespace game {

namespace {

// Null masks mean the caller sets no restriction. Otherwise masks is indexed by group and
// intersected with the part's own mask: 0x6 from the caller and 0x3 from the part leave 0x2.
// Without useStateMask the caller's bits pass unchanged.
std::uint32_t partMask(NetworkableBase* n, const std::uint32_t* masks, std::size_t group, int purpose, bool useStateMask)
{
    const std::uint32_t stateMask = useStateMask ? n->getStateMask(purpose) : 0xFFFFFFFFu;
    return masks ? masks[group] & stateMask : stateMask;
}

// Bounds the group loops below, so a masks array needs no more than kMaxGroups entries however
// many groups the entry has.
std::size_t groupCount(const RegistrationEntry& entry)
{
    return std::min<std::size_t>(entry.groups.size(), NetworkManager::kMaxGroups);
}

bool writeGroups(net::BitStream& stream, RegistrationEntry& entry, ReferenceStateBuffer* base,
                 const std::uint32_t* masks, int purpose, bool useStateMask)
{
    for (std::size_t g = 0; g < groupCount(entry); ++g) {
        if (entry.groups[g].empty())
            return false;
        // Only the front member writes, because readGroups lets each member of the group read
        // these same bits.
        NetworkableBase* n = entry.groups[g].front();
        // A failure here leaves the groups already written in the stream; nothing in this function
        // rewinds it.
        if (!n->writeUpdate(stream, base, partMask(n, masks, g, purpose, useStateMask), purpose) || stream.hasError())
            return false;
    }
    return true;
}

bool readGroups(net::BitStream& stream, RegistrationEntry& entry, ReferenceStateBuffer* base, float timeMs, bool full,
                int purpose)
{
    for (std::size_t g = 0; g < groupCount(entry); ++g) {
        const NetworkableGroup& group = entry.groups[g];
        if (group.empty())
            return false;
        // Every member of a group reads the same bits (and the same part of
        // the base).
        const net::BitStream::Mark start = stream.getMark();
        const int baseStart = base ? base->getCursor() : 0;
        for (NetworkableBase* n : group) {
            // Without the rewind the second member would start on the next group's bits. After the
            // loop the stream stands where the last member stopped, and the next group is read
            // from there.
            stream.seekToMark(start);
            if (base)
                base->setCursor(baseStart);
            if (!n->readUpdate(stream, timeMs, full, base, purpose) || stream.hasError())
                return false;
        }
    }
    return true;
}

} // namespace

bool NetworkManager::writeEntryState(net::BitStream& stream, RegistrationEntry* entry, const std::uint32_t* masks,
                                     int purpose, bool useStateMask)
{
    if (!entry || entry->groups.empty())
        return false;
    // stateSize counts bits and is checked before anything is written. The clamp matters for a
    // negative size: -1 cast to unsigned would become 4294967295 and look like a lack of room.
    if (stream.getBitsFree() < static_cast<std::uint32_t>(std::max(entry->stateSize, 0))) {
        ++m_noRoomCount;
        return false;
    }
    if (!writeGroups(stream, *entry, nullptr, masks, purpose, useStateMask)) {
        ++m_writeFailureCount;
        return false;
    }
    return true;
}

bool NetworkManager::writeEntryStateDelta(net::BitStream& stream, RegistrationEntry* entry, ReferenceStateBuffer* base,
                                          const std::uint32_t* masks, int purpose, bool useStateMask, bool resetBase)
{
    if (!entry || entry->groups.empty() || !base)
        return false;
    // Without a reset the base continues from its cursor, so entries can take their parts from one
    // buffer in turn. The rewind precedes the room check, so it happens even when the write is
    // then refused.
    if (resetBase)
        base->rewind();
    if (stream.getBitsFree() < static_cast<std::uint32_t>(std::max(entry->stateSize, 0)))
        return false;
    return writeGroups(stream, *entry, base, masks, purpose, useStateMask);
}

bool NetworkManager::readEntryState(net::BitStream& stream, RegistrationEntry* entry, float timeMs, bool full,
                                    int purpose)
{
    if (!entry || entry->groups.empty())
        return false;
    return readGroups(stream, *entry, nullptr, timeMs, full, purpose);
}

// The base is not rewound here: reading starts at its present cursor, which the caller must have
// placed at this entry's part.
bool NetworkManager::readEntryStateDelta(net::BitStream& stream, RegistrationEntry* entry, ReferenceStateBuffer* base,
                                         float timeMs, bool full, int purpose)
{
    if (!entry || entry->groups.empty() || !base)
        return false;
    return readGroups(stream, *entry, base, timeMs, full, purpose);
}

// Stores one front member per group, in the same group order in which the delta functions walk the
// base. A failure part way leaves the earlier groups' states in the snapshot.
bool NetworkManager::captureSnapshot(ReferenceStateBuffer& snapshot, RegistrationEntry* entry, bool reset)
{
    if (reset)
        snapshot.clear();
    if (!entry || entry->groups.empty())
        return false;
    for (std::size_t g = 0; g < groupCount(*entry); ++g) {
        if (entry->groups[g].empty())
            return false;
        if (!entry->groups[g].front()->storeState(snapshot))
            return false;
    }
    return true;
}

} // namespace game

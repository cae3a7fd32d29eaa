/*
 * Keeps one connection's table of networked objects and sends their changed state in order of
 * urgency. On the sending side a scoping pass marks the non-permanent ghosts as leaving,
 * descriptor calls bring back those still wanted, and changed masks are merged in. Then update()
 * builds a heap of ghosts with something to send and writePacket() drains it, so update() has to
 * run before each packet meant to carry ghost state. What a packet held stays queued until
 * packetDelivered() reports on it, and a loss brings back dirty bits and removals. On the
 * receiving side readPacket() decodes the same layout and applies it to local objects.
 */
#include "Game/Common/GhostManager.h"

#include "Core/DebugMessage.h"
#include "Game/Common/IPlayer.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"

#include <algorithm>
#include <unordered_map>

namespace game {

namespace {

// Two bits hold the entry kinds 0, 1 and 3; the reader refuses the remaining value, 2.
constexpr int kKindBits = 2;
constexpr int kIdBits = 16;
// Eight bits count up to 255, which is why kMaxEntriesPerPacket is 255; raising one means widening
// the other.
constexpr int kCountBits = 8;
// Below this many bits left the packet is closed.
constexpr std::uint32_t kMinEntryBits = 24;

// With this "less than" the standard heap calls keep the largest accumulated value on top, so the
// most urgent ghost is popped first.
bool heapOrder(const GhostManager::Ghost* a, const GhostManager::Ghost* b)
{
    return a->accumulated < b->accumulated;
}

bool anyMask(const std::uint32_t* masks)
{
    for (int g = 0; g < GhostManager::kMasks; ++g)
        if (masks[g] != 0)
            return true;
    return false;
}

// All bits set means every part of the state is due, as for an object the client has not seen yet.
void setAllMasks(std::uint32_t* masks)
{
    std::fill(masks, masks + GhostManager::kMasks, 0xFFFFFFFFu);
}

} // namespace

// The width of the state length field depends on the mode: 11 bits describe up to 2047 bits of
// state, 13 bits up to 8191. Reader and writer must agree on it, or entries are read from the
// wrong place.
GhostManager::GhostManager(int mode, int ghostBudget)
    : m_mode(mode), m_ghostBudget(ghostBudget), m_stateLengthBits(mode == ModeClient ? 11 : 13)
{
}

GhostManager::~GhostManager()
{
    // clear() keeps permanent ghosts that are in scope, so the loop over the slots frees those.
    // The id tables are left stale there, which is harmless as they go with the object.
    clear();
    removeLeavingGhosts(true);
    for (Ghost*& g : m_slots) {
        delete g;
        g = nullptr;
    }
}

NetworkManager* GhostManager::networkManager() const
{
    // The manager set on this object wins over the program-wide one. Both can be null, so callers
    // check the result.
    return m_networkManager ? m_networkManager : g_networkManager;
}

RegistrationEntry* GhostManager::lookup(std::uint16_t id) const
{
    NetworkManager* nm = networkManager();
    return nm && id != 0 ? nm->lookupIdEntry(id) : nullptr;
}

bool GhostManager::fail(const std::string& reason)
{
    // The first reason is kept, since later failures tend to follow from it. Returning false lets
    // callers write "return fail(...)".
    if (m_failure.empty())
        m_failure = reason;
    setError(ErrorRead);
    return false;
}

// ------------------------------------------------------------------ ghosts

void GhostManager::rebuildList()
{
    // The list is rebuilt only when a ghost was added or deleted. Until then m_ghostList may hold
    // pointers to deleted ghosts, so walks over it call this first.
    if (!m_listDirty)
        return;
    m_ghostList.clear();
    // Each step takes the lowest set bit and then clears it with bits & (bits - 1). Word 1 with
    // bits 0 and 2 set yields slots 64 and 66.
    for (int w = 0; w < kSlotWords; ++w)
        for (std::uint64_t bits = m_slotUsed[w]; bits != 0; bits &= bits - 1)
            m_ghostList.push_back(m_slots[w * 64 + __builtin_ctzll(bits)]);
    m_listDirty = false;
}

int GhostManager::getGhostCount()
{
    rebuildList();
    return static_cast<int>(m_ghostList.size());
}

void GhostManager::setGhostDescriptor(RegistrationEntry* entry, float priority, bool keepHigher)
{
    if (!entry)
        return;
    // The ghost goes by the id of the entry's first networkable when there is one; the entry's own
    // id is the fallback.
    NetworkableBase* first = entry->first();
    setGhostDescriptorById(entry, first ? first->id : entry->id, priority, keepHigher);
}

// Refreshes the ghost of this id if there is one, else creates it. A negative priority makes a new
// ghost permanent, and on a known ghost it marks the whole state dirty.
void GhostManager::setGhostDescriptorById(RegistrationEntry* entry, std::uint16_t id, float priority, bool keepHigher)
{
    if (!entry)
        return;
    // 1.
    priority = std::min(priority, kMaxPriority);
    // An entry always has an id; without one there is nothing a removal
    // could name later.
    if (id == 0)
        return;
    // 2.
    if (Ghost* g = findGhost(id)) {
        // The id now stands for another object, so nothing sent earlier under it counts and the
        // whole state is due again.
        if (g->entry != entry) {
            core::DebugMessage(core::DLLog, "Game/Common/GhostManager", __LINE__, "").stream()
                << "Replacing descriptor for ghost (Removal of a ghost and adding a new with the same id during "
                   "the same update may trigger this): "
                << id;
            g->entry = entry;
            setAllMasks(g->masks);
        }
        // This is what rescues a ghost that beginScopingPass() marked as leaving.
        g->state = StateInScope;
        if (priority < 0.0f)
            setAllMasks(g->masks);
        // The maximum doubles as "not set yet in this pass", so the first call replaces it even
        // with keepHigher. From 10000, a call with 3 gives 3, then 5 gives 5, then 2 leaves 5.
        g->priority = keepHigher && g->priority < kMaxPriority ? std::max(g->priority, priority) : priority;
        return;
    }
    // 3.
    NetworkableBase* first = entry->first();
    // The free indices are filled on first use with 0 to 1022.
    if (!m_indicesFilled) {
        for (int i = 0; i < kMaxGhosts; ++i)
            m_freeIndices.push_back(static_cast<std::uint16_t>(i));
        m_indicesFilled = true;
    }
    if (m_freeIndices.empty()) {
        // Refusals are all counted but logged once per connection, as a full table would otherwise
        // log on each attempt.
        ++m_ghostLimitRefusals;
        if (!m_limitReported) {
            m_limitReported = true;
            QV_LOG << "Connection " << m_connectionId << " has " << kMaxGhosts
                   << " ghosts; further objects are not ghosted (first refused: network id " << id << ")";
        }
        return;
    }
    auto* g = new Ghost();
    // Indices are taken from the front and returned at the back, so a freed one rests as long as
    // possible before reuse. Packets in flight still name ghosts by index.
    g->index = m_freeIndices.front();
    m_freeIndices.pop_front();
    g->networkId = id;
    g->state = StateInScope;
    // A new ghost starts at the maximum whatever priority was passed, so that the client learns of
    // it soon; the passed value takes hold from a later call.
    g->priority = kMaxPriority;
    g->accumulated = 0.0f;
    g->entry = entry;
    setAllMasks(g->masks);
    g->permanent = priority < 0.0f;
    const bool forced = first && first->info && first->info->getForceNetworkableId();
    // A ghost is held back only if its first networkable has an owner, its id is not in the
    // release set and its info does not force the id. update() skips it until addToReleaseSet()
    // frees it.
    g->released = !(first && first->owner && !m_releaseSet.contains(id) && !forced);
    // The slot, its used bit, the count, both id tables and the dirty flag change together, and
    // deleteGhost() undoes the same set. Index 70 is bit 6 of word 1.
    m_slots[g->index] = g;
    m_slotUsed[g->index >> 6] |= std::uint64_t{1} << (g->index & 63);
    ++m_ghostCount;
    m_ghostsById.insert(id, g);
    m_ghostTable.set(id, g);
    m_listDirty = true;
}

void GhostManager::markForFullUpdate(RegistrationEntry* entry)
{
    if (!entry)
        return;
    if (Ghost* g = findGhost(entry->id))
        setAllMasks(g->masks);
}

void GhostManager::markForRemoval(RegistrationEntry* entry)
{
    if (!entry)
        return;
    Ghost* g = findGhost(entry->id);
    // The ghost may by now stand for another entry under the same id; that one must not be
    // removed.
    if (!g || g->entry != entry)
        return;
    g->state = StateLeaving;
    g->priority = kMaxPriority;
    // The entry pointer would dangle once the entry is gone. Writing a leaving ghost never reads
    // it.
    g->entry = nullptr;
    m_mayHaveLeaving = true;
}

void GhostManager::addToReleaseSet(std::uint16_t networkId)
{
    m_releaseSet.insert(networkId, 1);
    // The released flag is worked out when a ghost is created, so an existing ghost has to be told
    // here.
    if (Ghost* g = findGhost(networkId))
        g->released = true;
}

void GhostManager::removeFromReleaseSet(std::uint16_t networkId)
{
    // Affects ghosts created later and the control object update, which asks the set for each
    // packet; an existing ghost keeps its flag.
    m_releaseSet.erase(networkId);
}

void GhostManager::mergeChangedStates(const std::vector<ChangedEntry>& changed)
{
    // The ghosts lie apart on the heap and the merge does little with each:
    // they are found first (the id table is at hand), then each is fetched
    // a few places ahead of the one whose masks take the change.
    m_mergeGhosts.clear();
    // The pairs point into the caller's vector, so they are good only for this call. Changes
    // without an entry or a ghost on this connection drop out here.
    for (const ChangedEntry& c : changed)
        if (c.entry)
            if (Ghost* g = findGhost(c.entry->id))
                m_mergeGhosts.emplace_back(g, &c);
    constexpr std::size_t kAhead = 6;
    const std::size_t count = m_mergeGhosts.size();
    for (std::size_t k = 0; k < count && k < kAhead; ++k)
        __builtin_prefetch(m_mergeGhosts[k].first->masks, 1);
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kAhead < count)
            __builtin_prefetch(m_mergeGhosts[k + kAhead].first->masks, 1);
        Ghost* g = m_mergeGhosts[k].first;
        const ChangedEntry& c = *m_mergeGhosts[k].second;
        // The bits are added, not assigned, so changes still waiting from earlier steps are kept.
        for (int i = 0; i < kMasks; ++i)
            g->masks[i] |= c.masks[i];
    }
}

void GhostManager::mergeChangedStates(const NetworkManager& manager)
{
    const std::vector<ChangedEntry>& changed = manager.getChangedEntries();
    // With 500 changes and 40 ghosts, 40 lookups by id are cheaper than 500; with 10 changes the
    // list of changes is walked instead.
    if (changed.size() <= static_cast<std::size_t>(m_ghostCount)) {
        mergeChangedStates(changed);
        return;
    }
    rebuildList();
    for (Ghost* g : m_ghostList)
        if (const ChangedEntry* c = manager.findChanged(g->networkId))
            for (int i = 0; i < kMasks; ++i)
                g->masks[i] |= c->masks[i];
}

void GhostManager::update(int tick)
{
    // 1.
    m_heap.clear();
    m_tick = tick;
    // Ticks run at 30 a second, so tick 90 is 3.0 seconds.
    m_time = tick / 30.0;
    rebuildList();
    // 2.
    for (Ghost* g : m_ghostList) {
        // A ghost in scope with no dirty bits has nothing to say. A leaving one goes on even with
        // clear masks, because its removal must still be written.
        if (g->state == StateInScope && !anyMask(g->masks))
            continue;
        if (!g->released)
            continue;
        // Priority adds up for as long as a ghost waits, so low ones are not starved: priority 2
        // left out four times reaches 8 and passes a fresh 5. Writing the ghost sets the sum back
        // to zero.
        g->accumulated += g->priority;
        m_heap.push_back(g);
    }
    std::make_heap(m_heap.begin(), m_heap.end(), heapOrder);
}

// Opens a scoping pass. Ghosts that are not permanent count as leaving until setGhostDescriptor()
// names them again; those not named are removed by a later packet. Their entry pointer is kept,
// since they may come back.
void GhostManager::beginScopingPass(bool dirtyPermanent)
{
    rebuildList();
    for (Ghost* g : m_ghostList) {
        if (g->permanent) {
            g->priority = 255.0f;
            if (dirtyPermanent)
                setAllMasks(g->masks);
        } else {
            g->state = StateLeaving;
            g->priority = kMaxPriority;
            m_mayHaveLeaving = true;
        }
    }
}

// Only marks the list as dirty, so callers may delete while walking m_ghostList. The heap is not
// touched and must be empty by then, or it would keep a pointer to freed memory.
void GhostManager::deleteGhost(Ghost* g)
{
    m_freeIndices.push_back(static_cast<std::uint16_t>(g->index));
    m_ghostsById.erase(g->networkId);
    m_ghostTable.set(g->networkId, nullptr);
    m_slots[g->index] = nullptr;
    m_slotUsed[g->index >> 6] &= ~(std::uint64_t{1} << (g->index & 63));
    --m_ghostCount;
    m_listDirty = true;
    delete g;
}

void GhostManager::removeLeavingGhosts(bool all)
{
    // The heap may point at ghosts about to be deleted, so it goes first.
    m_heap.clear();
    rebuildList();
    for (Ghost* g : m_ghostList)
        if (g->state == StateLeaving && (all || g->accumulated <= 0.0f))
            deleteGhost(g);
    rebuildList();
}

void GhostManager::clear()
{
    m_removalsToResend.clear();
    m_heap.clear();
    // With no descriptor calls in between, all ghosts that are not permanent stay leaving and are
    // deleted next. Permanent ones in scope survive with their whole state dirty.
    beginScopingPass(true);
    removeLeavingGhosts(true);
}

void GhostManager::collectTemplates(std::vector<std::pair<world::IObjectTemplate*, float>>& out)
{
    out.clear();
    rebuildList();
    for (Ghost* g : m_ghostList) {
        if (g->permanent || g->state != StateInScope || !g->entry)
            continue;
        world::IObject* o = g->entry->object();
        out.emplace_back(o ? o->getTemplate() : nullptr, g->priority);
    }
    // Highest priority first; the stable sort keeps equal ones in slot order, so the result does
    // not vary from run to run.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
}

// ------------------------------------------------------------------ writing

bool GhostManager::writeRemoval(net::BitStream& s, std::uint16_t networkId, PacketList& list)
{
    const StreamRollback at = saveRollback(s);
    const std::uint32_t kind = KindRemoval;
    const std::uint32_t id = networkId;
    s.writeBits(&kind, kKindBits);
    s.writeBits(&id, kIdBits);
    if (s.hasError()) {
        applyRollback(s, at);
        return false;
    }
    // The record lets packetDelivered() queue the removal again if the packet is lost.
    PacketEntry e;
    e.kind = KindRemoval;
    e.networkId = networkId;
    list.push_back(e);
    ++m_entriesThisPacket;
    return true;
}

// True means the ghost is dealt with and its accumulated priority may be reset; false leaves it,
// so the ghost is more urgent next time. On failure the stream is back where it was.
bool GhostManager::writeGhostEntry(net::BitStream& s, Ghost& g, PacketList& list)
{
    if (g.state == StateLeaving) {
        if (!writeRemoval(s, g.networkId, list))
            return false;
        list.back().index = static_cast<std::uint16_t>(g.index);
        return true;
    }
    if (!g.entry)
        return false;
    // An object parked in the object cache is not sent; its bits wait.
    world::IObject* object = g.entry->object();
    // Returning true without writing costs the caller one unit of budget and resets the
    // accumulated priority, while the masks stay dirty.
    if (object && (object->getFlags() & world::OFIsLocatedInObjectCache))
        return true;
    NetworkManager* nm = networkManager();
    if (!nm)
        return false;
    const StreamRollback at = saveRollback(s);
    const std::uint32_t kind = KindUpdate;
    const std::uint32_t id = g.networkId;
    s.writeBits(&kind, kKindBits);
    s.writeBits(&id, kIdBits);
    // The full flag is written as false; the reader itself switches to a full read when the object
    // was not active or not in its ghost set.
    s.writeBool(false);
    const std::uint32_t lengthAt = s.getPosition();
    // The length is known only after the state is written, so its field is skipped here and
    // patched below.
    s.skipBits(static_cast<std::uint32_t>(m_stateLengthBits));
    if (s.hasError()) {
        applyRollback(s, at);
        return false;
    }
    const std::uint32_t stateAt = s.getPosition();
    if (!nm->writeEntryState(s, g.entry, g.masks, SPGhostUpdate, true) || s.hasError()) {
        applyRollback(s, at);
        return false;
    }
    const std::uint32_t bits = s.getPosition() - stateAt;
    const std::uint32_t maxBits = (1u << m_stateLengthBits) - 1u;
    if (bits > maxBits) {
        // The length field cannot describe it: refused, never cut.
        applyRollback(s, at);
        ++m_oversizeStates;
        if (!m_oversizeReported) {
            m_oversizeReported = true;
            QV_LOG << "Ghost state of network id " << g.networkId << " needs " << bits << " bits, more than the "
                   << maxBits << " its length field can hold; it is not sent";
        }
        return false;
    }
    patchField(s, lengthAt, bits, static_cast<std::uint32_t>(m_stateLengthBits));
    PacketEntry e;
    e.kind = KindUpdate;
    e.index = static_cast<std::uint16_t>(g.index);
    e.networkId = g.networkId;
    // The masks go into the packet record before they are cleared; on a loss the record is the
    // only trace of what was sent.
    std::copy(g.masks, g.masks + kMasks, e.masks);
    list.push_back(e);
    std::fill(g.masks, g.masks + kMasks, 0u);
    ++m_entriesThisPacket;
    return true;
}

int GhostManager::writePacket(net::BitStream* stream, SentPacketRecord* record, int bitBudget)
{
    if (!stream)
        return 0;
    net::BitStream& s = *stream;
    const std::uint32_t start = s.getPosition();
    const std::uint32_t savedLimit = applyBudget(s, bitBudget);
    // Puts back the caller's write limit, so each return after applyBudget() has to go through it.
    auto done = [&]() {
        s.clearContext();
        s.setWriteLimit(savedLimit);
        m_bitsWritten = static_cast<int>(s.getPosition() - start);
        return m_bitsWritten;
    };
    // 1.
    const StreamRollback header = saveRollback(s);
    // The header is reserved now because its count and control flag are known only at the end: 1
    // presence bit, 32 for the tick, 8 for the count and 1 for control make 42.
    if (!s.skipBits(kHeaderBits)) {
        applyRollback(s, header);
        s.writeBool(false);
        return done();
    }
    // 2.
    PacketList* list = nullptr;
    if (!m_spareLists.empty()) {
        // m_allPacketLists owns the lists; the spare queue and the packets in flight only borrow
        // them. A list is in one of those two places between packets.
        list = m_spareLists.front();
        m_spareLists.pop_front();
    } else {
        m_allPacketLists.push_back(std::make_unique<PacketList>());
        list = m_allPacketLists.back().get();
    }
    list->clear();
    m_entriesThisPacket = 0;
    int budget = m_ghostBudget;
    s.clearContext();
    // 3.
    InFlight flight;
    flight.list = list;
    bool control = false;
    if (m_hasControlObject && m_pendingSequence != -1) {
        // Reset so that a slot from an earlier packet is not taken for one written now.
        m_slotWritten = -1;
        if (m_releaseSet.contains(m_controlObjectId) && writeControlObjectUpdate(s)) {
            control = true;
            flight.controlObjectId = m_controlObjectId;
            flight.controlSequence = m_pendingSequence;
            flight.controlSlot = m_slotWritten;
            flight.controlFull = m_slotWrittenFull;
            flight.controlGeneration = m_slotWritten >= 0 ? m_slotGeneration[m_slotWritten] : 0;
        }
        // The pending sequence is used up even if nothing was written, so one setting gives at
        // most one attempt.
        m_lastSentSequence = m_pendingSequence;
        m_pendingSequence = -1;
    }
    // 4. A removal that does not fit waits for the next packet.
    while (!m_removalsToResend.empty() && m_entriesThisPacket < kMaxEntriesPerPacket) {
        // Resent removals come before ghosts and take none of the ghost budget. Each is popped
        // only after it was written.
        if (!writeRemoval(s, m_removalsToResend.front().networkId, *list))
            break;
        m_removalsToResend.pop_front();
    }
    // 5.
    while (!m_heap.empty() && budget >= 1 && m_entriesThisPacket < kMaxEntriesPerPacket) {
        std::pop_heap(m_heap.begin(), m_heap.end(), heapOrder);
        Ghost* g = m_heap.back();
        m_heap.pop_back();
        if (writeGhostEntry(s, *g, *list)) {
            ++g->updatesSent;
            --budget;
            g->accumulated = 0.0f;
        } else {
            // A failure may just mean this state was too large, so a smaller one is tried while at
            // least 24 bits remain. The failed try still costs budget, which bounds the work.
            if (s.getBitsFree() < kMinEntryBits)
                break;
            --budget;
        }
    }
    m_heap.clear();
    // 7.
    if (control || m_entriesThisPacket > 0) {
        if (record)
            record->managerMask |= managerBit();
        // Only packets with a ghost part are queued here. packetDelivered() takes the front, so
        // reports must come in sending order, one for each such packet.
        m_inFlight.push_back(flight);
        net::BitStream::Mark mark;
        // Goes back to the reserved header, fills exactly its 42 bits in the order readPacket()
        // expects, then returns to the end of the entries.
        mark.position = header.position;
        mark.mode = header.mode;
        s.restorePosition(mark);
        s.writeBool(true);
        const auto tick = static_cast<std::uint32_t>(m_tick);
        s.writeBits(&tick, 32);
        const auto count = static_cast<std::uint32_t>(m_entriesThisPacket);
        s.writeBits(&count, kCountBits);
        s.writeBool(control);
        s.returnToSavedPosition();
    } else {
        // With nothing to send, the reserved 42 bits shrink to a single false bit and the list is
        // free for reuse.
        applyRollback(s, header);
        s.writeBool(false);
        list->clear();
        m_spareLists.push_back(list);
    }
    // 8.
    if (record)
        record->ghostEntryCount = m_entriesThisPacket;
    if (m_mayHaveLeaving) {
        rebuildList();
        bool leavingKept = false;
        for (Ghost* g : m_ghostList) {
            if (g->state != StateLeaving)
                continue;
            // Zero means the removal was just written or the ghost took no part in an update since
            // its last reset. So update() must run between marking a ghost as leaving and this
            // call, or the ghost goes without a removal entry.
            if (g->accumulated <= 0.0f)
                deleteGhost(g);
            else
                leavingKept = true;
        }
        m_mayHaveLeaving = leavingKept;
    }
    return done();
}

// ------------------------------------------------------------------ delivery

void GhostManager::packetDelivered(SentPacketRecord*, bool delivered)
{
    if (m_inFlight.empty())
        return;
    // Copied, because the pop destroys the queue's element.
    InFlight flight = m_inFlight.front();
    m_inFlight.pop_front();
    if (delivered) {
        // Only a full update makes a new base; the client holds it once the
        // packet arrived, unless the slot was filled again since.
        if (flight.controlObjectId >= 0 && flight.controlFull && flight.controlSlot >= 0 &&
            flight.controlObjectId == m_controlObjectId &&
            flight.controlGeneration == m_slotGeneration[flight.controlSlot])
            m_acknowledgedSlot = flight.controlSlot;
    } else {
        struct Lost {
            std::uint16_t networkId = 0;
            std::uint32_t masks[kMasks] = {};
        };
        // Keyed by slot index, with the network id kept beside it, since the index may have gone
        // to another ghost meanwhile.
        std::unordered_map<std::uint16_t, Lost> lost;
        for (const PacketEntry& e : *flight.list) {
            if (e.kind == KindUpdate) {
                Lost& l = lost[e.index];
                l.networkId = e.networkId;
                for (int i = 0; i < kMasks; ++i)
                    l.masks[i] |= e.masks[i];
            } else if (e.kind == KindRemoval && !findGhost(e.networkId)) {
                // A ghost of that id made since will be sent whole.
                m_removalsToResend.push_back(Removal{KindRemoval, e.networkId});
            }
        }
        // Bits that a later packet still in flight also carried need no resend: newer state is on
        // its way, and if that packet is lost its own report restores them. Lost bits 0110 with
        // 0010 sent later leave 0100.
        for (const InFlight& later : m_inFlight)
            for (const PacketEntry& e : *later.list) {
                if (e.kind != KindUpdate)
                    continue;
                auto it = lost.find(e.index);
                if (it == lost.end() || it->second.networkId != e.networkId)
                    continue;
                for (int i = 0; i < kMasks; ++i)
                    it->second.masks[i] &= ~e.masks[i];
            }
        for (const auto& [index, l] : lost) {
            Ghost* g = index < kSlots ? m_slots[index] : nullptr;
            // The ghost may be gone, or its slot may hold another object whose masks must not be
            // touched.
            if (!g || g->networkId != l.networkId)
                continue;
            for (int i = 0; i < kMasks; ++i)
                g->masks[i] |= l.masks[i];
            // Lifts the ghost in the next update, unless a scoping call sets another priority
            // first.
            g->priority = kMaxPriority;
        }
    }
    flight.list->clear();
    m_spareLists.push_back(flight.list);
}

// ------------------------------------------------------------------ reading

bool GhostManager::readPacket(net::BitStream* stream)
{
    if (!stream)
        return false;
    net::BitStream& s = *stream;
    const std::uint32_t start = s.getPosition();
    bool present = false;
    if (!readPresence(s, present)) {
        m_failure = "the ghost part of a packet could not be read";
        return false;
    }
    // A lone false bit is a valid, empty ghost part.
    if (!present) {
        m_bitsRead = static_cast<int>(s.getPosition() - start);
        return true;
    }
    if (!m_acceptsGhosts)
        return fail("the peer sent ghost data, which only the server sends");
    const std::uint32_t tick = s.readUInt(32);
    const int count = static_cast<int>(s.readUInt(kCountBits));
    const bool control = s.readBool();
    // The stream's error is cleared and turned into this manager's failure, with a reason that
    // getFailure() can give.
    if (s.hasError()) {
        s.clearError();
        return fail("the ghost part header is cut short");
    }
    // Tick and time are taken over only once the whole header was read without error.
    m_tick = static_cast<int>(tick);
    m_time = static_cast<double>(tick) / 30.0;
    // The control object update comes before the entries, as in writePacket().
    if (control && !readControlObjectUpdate(s))
        return false;
    const bool ok = readEntries(s, count);
    s.clearContext();
    m_bitsRead = static_cast<int>(s.getPosition() - start);
    return ok;
}

bool GhostManager::readEntries(net::BitStream& s, int count)
{
    NetworkManager* nm = networkManager();
    for (int i = 0; i < count; ++i) {
        const std::uint32_t kind = s.readUInt(kKindBits);
        if (s.hasError()) {
            s.clearError();
            return fail("a ghost entry is cut short");
        }
        // An empty entry is its two kind bits and nothing more.
        if (kind == KindEmpty)
            continue;
        if (kind != KindUpdate && kind != KindRemoval)
            return fail("a ghost entry has an unknown kind");
        const auto id = static_cast<std::uint16_t>(s.readUInt(kIdBits));
        if (kind == KindRemoval) {
            if (s.hasError()) {
                s.clearError();
                return fail("a ghost entry is cut short");
            }
            // The observer is told before the lookup, so it also hears of ids that have no local
            // object.
            if (m_observer)
                m_observer->onGhostEntry(KindRemoval, id, false, 0);
            RegistrationEntry* entry = lookup(id);
            if (!entry)
                continue;
            NetworkableBase* n = entry->first();
            world::IObject* o = entry->object();
            if (n)
                n->setActive(false);
            if (nm)
                nm->removeFromGhostSet(id);
            // The player's current and default vehicles are not disabled by a removal, nor are
            // objects attached to a parent.
            const bool local = m_player && o && (o == m_player->getVehicle() || o == m_player->getDefaultVehicle());
            if (o && !o->getParent() && !local)
                o->updateFlags(world::OFIsDisabled, 0);
            continue;
        }
        const bool full = s.readBool();
        const std::uint32_t length = s.readUInt(static_cast<std::uint32_t>(m_stateLengthBits));
        if (s.hasError()) {
            s.clearError();
            return fail("a ghost entry is cut short");
        }
        if (m_observer)
            m_observer->onGhostEntry(KindUpdate, id, full, length);
        RegistrationEntry* entry = lookup(id);
        // The length field makes it possible to step over a state for an unknown id and go on with
        // the next entry.
        if (!entry || !nm) {
            if (length > 0 && !s.skipBits(length)) {
                s.clearError();
                return fail("a ghost state runs past the packet");
            }
            continue;
        }
        NetworkableBase* n = entry->first();
        world::IObject* o = entry->object();
        bool readFull = full;
        // An object that was inactive or not in the ghost set starts afresh: it leaves the object
        // cache if parked there, becomes active, and its state is read as full whatever the flag
        // said.
        if (n && (!n->enabled || !nm->isInGhostSet(id))) {
            if (o && (o->getFlags() & world::OFIsLocatedInObjectCache))
                o->restoreFromObjectCache();
            n->setActive(true);
            nm->addToGhostSet(id, o);
            readFull = true;
        }
        const std::uint32_t stateAt = s.getPosition();
        // The time is passed in milliseconds: tick 90 gives 3000.
        if (!nm->readEntryState(s, entry, static_cast<float>(m_time * 1000.0), readFull, SPGhostUpdate)) {
            s.clearError();
            return fail("a ghost state could not be read");
        }
        // The read must use exactly the announced bits; otherwise the next entry would start at
        // the wrong bit.
        if (s.getPosition() - stateAt != length)
            return fail("a ghost state's size differs from its length");
    }
    return true;
}

} // namespace game

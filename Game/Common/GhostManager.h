#pragma once
// The third stream of every connection: which networked objects a client
// knows (its ghosts), and, within a number of entries per packet, the parts
// of their state that changed since the client last received them, most
// urgent first. Lost state returns as dirty bits, lost removals are sent
// again by id, and the ghost part opens with the update of the object the
// client controls (full, or a delta against a snapshot the client holds).
// On the receiving side it applies entries to the local objects.

#include "Game/Common/GhostIdTable.h"
#include "Game/Common/IStreamManager.h"
#include "Game/Common/IntHashMap.h"
#include "Game/Common/ReferenceStateBuffer.h"

#include "Core/Math/Vector.h"

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace world {
class IObject;
class IObjectTemplate;
}

namespace game {

class IPlayer;
class NetworkManager;
struct ChangedEntry;
struct RegistrationEntry;

// Told of every ghost entry a receiving ghost manager reads (tools and test
// clients that show what a server sends).
class IGhostEntryObserver {
public:
    // kind: KindUpdate or KindRemoval; bits: the state's length (updates).
    virtual void onGhostEntry(int kind, std::uint16_t networkId, bool full, std::uint32_t bits) = 0;

protected:
    ~IGhostEntryObserver() = default;
};

class GhostManager final : public StreamManagerBase {
public:
    static constexpr int kMaxGhosts = 1023;
    static constexpr int kSlots = 1024;
    static constexpr int kMasks = 12;
    static constexpr float kMaxPriority = 10000.0f;
    static constexpr int kHeaderBits = 42;
    static constexpr int kMaxEntriesPerPacket = 255;
    static constexpr int kSnapshotSlots = 8;
    static constexpr int kDeltasPerFull = 5;

    enum Mode { ModeClient = 0, ModeDemo = 1, ModeNoEvents = 2 };
    enum State { StateInScope = 1, StateLeaving = 3 };
    enum EntryKind { KindEmpty = 0, KindUpdate = 1, KindRemoval = 3 };

    struct Ghost {
        int index = 0;
        int state = StateInScope;
        std::uint16_t networkId = 0;
        std::uint32_t masks[kMasks] = {};
        RegistrationEntry* entry = nullptr;
        bool permanent = false;
        float priority = 0.0f;
        float accumulated = 0.0f;
        bool released = true;
        std::uint8_t updatesSent = 0;
    };

    GhostManager(int mode, int ghostBudget);

    bool readPacket(net::BitStream* stream) override;
    void packetDelivered(SentPacketRecord* record, bool delivered) override;
    int writePacket(net::BitStream* stream, SentPacketRecord* record, int bitBudget) override;

    void setPlayer(IPlayer* player) { m_player = player; }
    // Null removes; the observer stays the caller's.
    void setEntryObserver(IGhostEntryObserver* observer) { m_observer = observer; }
    IPlayer* getPlayer() const { return m_player; }
    // The network manager whose entries the ghosts stand for (the program's
    // one by default).
    void setNetworkManager(NetworkManager* manager) { m_networkManager = manager; }
    // A server end accepts no ghost data from its peer: a client packet's
    // ghost part is the single "no ghosts" bit, anything else fails the read.
    void setAcceptsGhosts(bool accepts) { m_acceptsGhosts = accepts; }
    bool getAcceptsGhosts() const { return m_acceptsGhosts; }

    void setGhostDescriptor(RegistrationEntry* entry, float priority, bool keepHigher);
    // The same for a caller that knows the id the entry's ghost goes by
    // (its first networkable's id, else the entry's).
    void setGhostDescriptorById(RegistrationEntry* entry, std::uint16_t id, float priority, bool keepHigher);
    void markForFullUpdate(RegistrationEntry* entry);
    // The entry is about to go: its ghost, if any, leaves with priority
    // 10000 and forgets the entry (the removal needs only the id).
    void markForRemoval(RegistrationEntry* entry);
    void addToReleaseSet(std::uint16_t networkId);
    void removeFromReleaseSet(std::uint16_t networkId);
    bool isReleased(std::uint16_t networkId) const { return m_releaseSet.contains(networkId); }
    void mergeChangedStates(const std::vector<ChangedEntry>& changed);
    // The same for the manager's last collection, walking whichever is
    // shorter: what changed, or this connection's ghosts.
    void mergeChangedStates(const NetworkManager& manager);
    void update(int tick);
    void beginScopingPass(bool dirtyPermanent);
    // Removes the ghosts in removal (all: whatever their priority).
    void removeLeavingGhosts(bool all);
    void clear();
    int getGhostCount();
    Ghost* findGhost(std::uint16_t networkId) const { return m_ghostTable.find(networkId); }
    void collectTemplates(std::vector<std::pair<world::IObjectTemplate*, float>>& out);

    // Control-object update.
    void setControlObject(IPlayer* player, int tick);
    void setContext(float x, float y, float z) { m_context = math::Vec3(x, y, z); }
    bool writeControlObjectUpdate(net::BitStream& stream);
    bool readControlObjectUpdate(net::BitStream& stream);

    int getTick() const { return m_tick; }
    double getTime() const { return m_time; }
    int getMode() const { return m_mode; }
    int getGhostBudget() const { return m_ghostBudget; }
    int getStateLengthBits() const { return m_stateLengthBits; }
    int getInFlightCount() const { return static_cast<int>(m_inFlight.size()); }
    int getRemovalsToResend() const { return static_cast<int>(m_removalsToResend.size()); }
    int getPacketListCount() const { return static_cast<int>(m_allPacketLists.size()); }
    int getEntriesThisPacket() const { return m_entriesThisPacket; }
    int getReleaseSetSize() const { return static_cast<int>(m_releaseSet.size()); }
    bool hasControlObject() const { return m_hasControlObject; }
    std::uint16_t getControlObjectId() const { return m_controlObjectId; }
    std::uint16_t getSecondObjectId() const { return m_secondObjectId; }
    int getPendingSequence() const { return m_pendingSequence; }
    int getLastSentSequence() const { return m_lastSentSequence; }
    int getAcknowledgedSlot() const { return m_acknowledgedSlot; }
    int getLastSavedSlot() const { return m_lastSavedSlot; }
    int getDeltasLeft() const { return m_deltasLeft; }
    const math::Vec3& getContext() const { return m_context; }
    const ReferenceStateBuffer& getSnapshot(int slot) const { return m_snapshots[slot & 7]; }
    // The sequence and context of the last control update read.
    int getReceivedSequence() const { return m_receivedSequence; }
    // Why the last read failed ("" when it did not).
    const std::string& getFailure() const { return m_failure; }
    // Objects that found no free ghost index, and states refused for being
    // longer than the length field can say.
    int getGhostLimitRefusals() const { return m_ghostLimitRefusals; }
    int getOversizeStates() const { return m_oversizeStates; }

private:
    ~GhostManager() override;

    struct PacketEntry {
        int kind = 0;
        std::uint16_t index = 0;
        std::uint16_t networkId = 0;
        std::uint32_t masks[kMasks] = {};
    };
    using PacketList = std::vector<PacketEntry>;
    struct InFlight {
        PacketList* list = nullptr;
        int controlObjectId = -1;
        int controlSequence = -1;
        int controlSlot = -1;
        bool controlFull = false;
        std::uint32_t controlGeneration = 0;
    };
    struct Removal {
        int kind = KindRemoval;
        std::uint16_t networkId = 0;
    };

    NetworkManager* networkManager() const;
    void rebuildList();
    void deleteGhost(Ghost* ghost);
    // False when the entry does not fit (the stream is put back).
    bool writeRemoval(net::BitStream& stream, std::uint16_t networkId, PacketList& list);
    bool writeGhostEntry(net::BitStream& stream, Ghost& ghost, PacketList& list);
    bool readEntries(net::BitStream& stream, int count);
    bool fail(const std::string& reason);
    RegistrationEntry* lookup(std::uint16_t id) const;

    IntHashMap<Ghost*> m_ghostsById{4096};
    GhostIdTable<Ghost> m_ghostTable;
    IntHashMap<std::uint8_t> m_releaseSet{3011};
    int m_entriesThisPacket = 0;
    Ghost* m_slots[kSlots] = {};
    // Which slots hold a ghost, a bit each: the ghost list is rebuilt from
    // the set bits in slot order without reading the empty slots.
    static constexpr int kSlotWords = kSlots / 64;
    std::uint64_t m_slotUsed[kSlotWords] = {};
    int m_ghostCount = 0;
    bool m_listDirty = true;
    // False only while no ghost can be leaving (a walk found none and no
    // ghost was told to leave since): the packet's end skips looking for
    // leaving ghosts to delete.
    bool m_mayHaveLeaving = true;
    std::vector<Ghost*> m_ghostList;
    std::vector<Ghost*> m_heap;
    // The ghosts a merge reaches with the change each takes (kept between
    // steps for its room).
    std::vector<std::pair<Ghost*, const ChangedEntry*>> m_mergeGhosts;
    std::deque<std::uint16_t> m_freeIndices;
    bool m_indicesFilled = false;
    double m_time = 0.0;
    int m_tick = 0;
    std::deque<InFlight> m_inFlight;
    std::deque<PacketList*> m_spareLists;
    std::list<std::unique_ptr<PacketList>> m_allPacketLists;
    std::deque<Removal> m_removalsToResend;

    // Control-object update.
    bool m_hasControlObject = false;
    std::uint16_t m_controlObjectId = 0;
    std::uint16_t m_secondObjectId = 0;
    int m_controlTick = 0;
    int m_pendingSequence = -1;
    int m_lastSentSequence = -1;
    int m_slotWritten = -1;
    bool m_slotWrittenFull = false;
    // Counts the fills of each slot, so that the delivery of an older fill
    // never acknowledges a newer content.
    std::uint32_t m_slotGeneration[kSnapshotSlots] = {};
    int m_acknowledgedSlot = -1;
    ReferenceStateBuffer m_snapshots[kSnapshotSlots];
    int m_lastSavedSlot = kSnapshotSlots - 1;
    int m_deltasLeft = 0;
    math::Vec3 m_context;
    int m_receivedSequence = -1;

    IPlayer* m_player = nullptr;
    IGhostEntryObserver* m_observer = nullptr;
    int m_mode = ModeClient;
    int m_ghostBudget = 40;
    int m_stateLengthBits = 11;
    NetworkManager* m_networkManager = nullptr;
    bool m_acceptsGhosts = true;
    bool m_limitReported = false;
    bool m_oversizeReported = false;
    int m_ghostLimitRefusals = 0;
    int m_oversizeStates = 0;
    std::string m_failure;
};

} // namespace game

#pragma once
// The network ids of networked object trees: the registration entries that
// tie an id to the networkables of a tree (grouped where parts of the tree
// are equivalent), id lookups, and the per-step collection of which entries
// changed and which scoped entries belong to which owner.

#include "Core/EventManager.h"
#include "Core/Math/Vector.h"
#include "Game/Common/GhostIdTable.h"
#include "Game/Common/OwnerGroupGrid.h"
#include "Game/Common/ScopingSnapshot.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace net {
class BitStream;
}

namespace world {
class IObject;
class IObjectTemplate;
}

namespace game {

class NetworkableBase;
class ReferenceStateBuffer;

// What a state write is for: an ordinary ghost update or the full-precision
// state of a client's control object.
enum StatePurpose : int { SPGhostUpdate = 2, SPControlObject = 3 };

constexpr int kClassIdRotationalBundleTemplate = 38013;
constexpr int kClassIdRotationalBundlePairTemplate = 38002;
constexpr int kClassIdKitTemplate = 38038;
constexpr int kIdProjectile = 38081;
// What a RotationalBundle template answers so that equivalent parts share
// one group: its limits and speeds.
constexpr int kIdRotationalGroupingKey = 38014;

struct RotationalGroupingKey {
    int value = 0;
    int yawAction = 0, pitchAction = 0, rollAction = 0;
    math::Vec3 first, second;
    float maxSpeed = 0.0f;
    float acceleration = 0.0f;
    bool operator==(const RotationalGroupingKey& o) const;
};

class IRotationalGroupingKey {
public:
    virtual RotationalGroupingKey getGroupingKey() = 0;

protected:
    ~IRotationalGroupingKey() = default;
};

using NetworkableGroup = std::vector<NetworkableBase*>;

struct RegistrationEntry {
    int kind = 0;
    std::uint16_t id = 0;
    std::vector<NetworkableGroup> groups;
    bool isRoot = false;
    int stateSize = 0;
    // The world object of an entry without networkables.
    world::IObject* plainObject = nullptr;
    // The first networkable of the first group, kept when the entry is made
    // (its groups never change after): asked for by every pass and packet.
    NetworkableBase* firstNetworkable = nullptr;

    NetworkableBase* first() const { return firstNetworkable; }
    world::IObject* object() const;
};

struct ChangedEntry {
    RegistrationEntry* entry = nullptr;
    std::uint32_t masks[12] = {};
};

struct OwnerGroupMember {
    world::IObject* owner = nullptr;
    RegistrationEntry* entry = nullptr;
    // The entry's first networkable (whose owner is owner), when known.
    NetworkableBase* networkable = nullptr;
};

class NetworkManager final : public core::IEventHandler {
public:
    static constexpr std::uint16_t kFirstFreeId = 642;
    static constexpr int kMaxGroups = 12;

    NetworkManager();
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    std::uint16_t allocateId(std::uint16_t requested);
    std::uint16_t registerObject(world::IObject* object, std::uint16_t requested);
    // A networkable that belongs to no world object (a player's state, the
    // round state) under exactly that id: an entry outside scoping, sent to every client.
    // False when the id is taken or the networkable has one already.
    bool registerNetworkable(NetworkableBase* networkable, std::uint16_t id);
    void registerIfNew(world::IObject* object);
    std::uint16_t addObject(world::IObject* object, std::uint16_t requested);
    world::IObject* findObject(std::uint16_t id) const;
    RegistrationEntry* lookupIdEntry(std::uint16_t id) const;
    void unregisterObject(std::uint16_t id);
    void removeObjectTree(world::IObject* object);
    void removeId(std::uint16_t id);
    // The owner groups keep their members' entries until the next state
    // collection, and network pumping between steps scopes without one: a
    // removed entry leaves them at once (its members stay in place, without
    // entry or owner, so the groups keep their order until the collection).
    void forgetOwnerGroupEntry(const RegistrationEntry* entry);
    void resetNextId();
    int getHighestId() const;
    void clear();
    void updateStates();
    void collectNetworkables(world::IObject* object, std::vector<std::pair<int, world::IObject*>>& out);
    bool isEquivalentUnique(world::IObject* a, world::IObject* b);

    // The state of an entry: the first networkable of each group writes
    // its part; a group's networkables all read the same bits. Masks are
    // per group (none: every bit). False, with nothing to keep, when the
    // stream has no room or a part fails.
    bool writeEntryState(net::BitStream& stream, RegistrationEntry* entry, const std::uint32_t* masks, int purpose,
                         bool useStateMask);
    bool writeEntryStateDelta(net::BitStream& stream, RegistrationEntry* entry, ReferenceStateBuffer* base,
                              const std::uint32_t* masks, int purpose, bool useStateMask, bool resetBase);
    bool readEntryState(net::BitStream& stream, RegistrationEntry* entry, float timeMs, bool full, int purpose);
    bool readEntryStateDelta(net::BitStream& stream, RegistrationEntry* entry, ReferenceStateBuffer* base,
                             float timeMs, bool full, int purpose);
    // Each group's first networkable appends its current state.
    bool captureSnapshot(ReferenceStateBuffer& snapshot, RegistrationEntry* entry, bool reset);
    int getNoRoomCount() const { return m_noRoomCount; }
    int getWriteFailureCount() const { return m_writeFailureCount; }

    void addToGhostSet(std::uint16_t id, world::IObject* object) { m_ghostSet[id] = object; }
    bool isInGhostSet(std::uint16_t id) const { return m_ghostSet.count(id) != 0; }
    const std::map<std::uint16_t, world::IObject*>& getGhostSet() const { return m_ghostSet; }
    const std::map<std::uint16_t, RegistrationEntry*>& getUnscopedEntries() const { return m_unscopedEntries; }
    void removeFromGhostSet(std::uint16_t id) { m_ghostSet.erase(id); }
    int getFlag() const { return m_flag; }
    std::uint32_t getNextFreeId() const { return m_nextFreeId; }
    int getInterpolationTime() const { return m_interpolationTime; }
    void setInterpolationTime(int ms) { m_interpolationTime = ms; }
    int getExtrapolationTime() const { return m_extrapolationTime; }
    void setExtrapolationTime(int ms) { m_extrapolationTime = ms; }
    const std::map<std::uint16_t, RegistrationEntry*>& getEntries() const { return m_entries; }
    const std::vector<ChangedEntry>& getChangedEntries() const { return m_changedEntries; }
    // The entry of the last collection that changed under the id, or null.
    const ChangedEntry* findChanged(std::uint16_t id) const { return m_changedById.find(id); }
    const std::map<std::uint32_t, std::vector<OwnerGroupMember>>& getOwnerGroups() const { return m_ownerGroups; }
    // Where the owner groups of the last collection lie, placed at the first
    // question after each collection (the send step that follows it).
    const OwnerGroupGrid& getOwnerGroupGrid();
    // What the scoping passes read of the owner groups of the last
    // collection, taken at the first question after it (services may be
    // null).
    const ScopingSnapshot& getScopingSnapshot(IGhostingServices* services);
    std::size_t getObjectCount() const { return m_objectMap.size(); }

private:
    // Indices into a tree's collected list: one list per entry, one
    // vector per group.
    using Grouping = std::vector<std::vector<std::vector<int>>>;

    void buildGrouping(world::IObject* root, const std::vector<std::vector<world::IObject*>>& lists,
                       Grouping& grouping);
    RegistrationEntry* addEntry(std::uint16_t id, std::vector<NetworkableGroup> groups, bool isRoot,
                                world::IObject* plainObject);
    static bool forcesId(world::IObject* object);

    std::map<std::uint16_t, world::IObject*> m_objectMap;
    std::uint32_t m_nextFreeId = kFirstFreeId; // 65536: the top of the range was passed
    bool m_wrapLogged = false;
    std::map<std::uint16_t, RegistrationEntry*> m_entries;
    GhostIdTable<RegistrationEntry> m_idTable;
    std::map<std::uint16_t, RegistrationEntry*> m_unscopedEntries;
    std::map<std::uint16_t, RegistrationEntry*> m_prioritisedEntries;
    std::map<std::uint16_t, world::IObject*> m_ghostSet;
    std::map<world::IObject*, std::uint16_t> m_plainIds;
    int m_flag = 1;
    std::map<int, Grouping> m_templateGroups;
    std::vector<ChangedEntry> m_changedEntries;
    GhostIdTable<const ChangedEntry> m_changedById{true};
    std::vector<std::uint16_t> m_changedIds;
    std::map<std::uint32_t, std::vector<OwnerGroupMember>> m_ownerGroups;
    // The entries of the two maps above in the same id order, each with the
    // networkable that stands for it (an entry's groups are fixed once it is
    // made), so that the per-step walk reads one array instead of chasing
    // tree nodes and group lists.
    struct WalkEntry {
        std::uint16_t id = 0;
        // The entry is its first networkable alone (one group of one): its
        // capture needs neither the entry nor its group lists.
        bool single = false;
        // The entry's object is a kit, whose state the collection leaves
        // alone (an object keeps its template).
        bool kit = false;
        RegistrationEntry* entry = nullptr;
        NetworkableBase* first = nullptr;
    };
    static void insertWalk(std::vector<WalkEntry>& walk, RegistrationEntry* entry);
    static void eraseWalk(std::vector<WalkEntry>& walk, std::uint16_t id);
    void regroupOwners();
    std::vector<WalkEntry> m_unscopedWalk;
    std::vector<WalkEntry> m_prioritisedWalk;
    // The owner group members of one collection in walk order, keyed by
    // their root's object id, before they are sorted into m_ownerGroups.
    std::vector<std::pair<std::uint32_t, OwnerGroupMember>> m_ownerMembers;
    // The sorted members of the last collection: m_ownerGroups holds them.
    std::vector<std::pair<std::uint32_t, OwnerGroupMember>> m_lastOwnerMembers;
    // Set while the states are collected: entries made or removed then are
    // reported (a capture must not register or unregister objects).
    bool m_collecting = false;
    OwnerGroupGrid m_ownerGroupGrid;
    bool m_ownerGroupGridStale = true;
    static constexpr int kOwnerGroupGridRestSteps = 30;
    int m_ownerGroupGridRest = 0;
    ScopingSnapshot m_scopingSnapshot;
    bool m_scopingSnapshotStale = true;
    int m_interpolationTime = 100;
    int m_extrapolationTime = 1200;
    int m_noRoomCount = 0;
    int m_writeFailureCount = 0;
};

// The program's network manager, created by the application at start-up;
// null while none exists.
extern NetworkManager* g_networkManager;

} // namespace game

/*
 * Ties 16-bit network ids to object trees and works out, once per step, which entries changed and
 * which belong together for scoping. Registration splits a tree into lists at its
 * player-controlled objects, groups equivalent parts, takes an id per list and hands both to
 * addEntry, which fills the id table, the maps and the sorted walk arrays. updateStates then reads
 * those arrays, captures state masks and passes the scoped entries to regroupOwners; the grid and
 * the snapshot are derived from that result when first asked for. Removal runs through removeId,
 * which must take an entry out of all these structures before freeing it.
 */
#include "Game/Common/NetworkManager.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/NetworkGameServer.h"
#include "Game/Common/Networkable.h"
#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace game {

NetworkManager* g_networkManager = nullptr;

namespace {

// Null is allowed and counts as not player-controlled, so callers can pass an entry's object
// without testing it first.
bool isPlayerControlObject(world::IObject* object)
{
    return object && object->queryInterface(world::kIdPlayerControlObject) != nullptr;
}

// Gives the fallback while no settings repository exists as well as when the repository is asked
// and has to use it.
std::uint32_t readU32Setting(const char* name, std::uint32_t fallback)
{
    return core::g_settingsRepository ? core::g_settingsRepository->getU32(name, fallback) : fallback;
}

} // namespace

// The floats are compared exactly, without a tolerance: templates share a group when their limits
// and speeds are equal to the last bit, and a NaN in either key makes the two differ.
bool RotationalGroupingKey::operator==(const RotationalGroupingKey& o) const
{
    return value == o.value && yawAction == o.yawAction && pitchAction == o.pitchAction &&
           rollAction == o.rollAction && first.x == o.first.x && first.y == o.first.y && first.z == o.first.z &&
           second.x == o.second.x && second.y == o.second.y && second.z == o.second.z && maxSpeed == o.maxSpeed &&
           acceleration == o.acceleration;
}

// The owner is read from the networkable at each call, not stored in the entry. An entry whose
// networkable has no owner gives null, which addEntry takes as a reason to keep it out of scoping.
world::IObject* RegistrationEntry::object() const
{
    return firstNetworkable ? firstNetworkable->owner : plainObject;
}

NetworkManager::NetworkManager()
{
    // Without an event manager at this moment the object stays unregistered and hears of neither
    // level unloads nor changed settings; the interpolation and extrapolation times then keep
    // their initial values unless set directly.
    if (core::g_eventManager)
        core::g_eventManager->registerEventHandler(core::kEventCategoryCore, this, 0);
}

NetworkManager::~NetworkManager()
{
    if (core::g_eventManager)
        core::g_eventManager->unregisterEventHandler(core::kEventCategoryCore, this);
    for (auto& entry : m_entries)
        delete entry.second;
    // The global is reset only if it names this instance, so destroying a second manager leaves
    // the one in use reachable.
    if (g_networkManager == this)
        g_networkManager = nullptr;
}

// Handles two core events: a level unload drops the cached groupings, a changed setting refreshes
// one of the two times. For the latter, data points to a std::string with the setting's name; the
// new value is not in the event but is read back from the repository.
void NetworkManager::handleEvent(int category, int eventId, core::Event*, void* data)
{
    // The level's templates go with it, and the next level's take their
    // ids again: a grouping kept under an id would serve another template.
    if (category == core::kEventCategoryCore && eventId == core::ECCoreCEUnloadLevel) {
        m_templateGroups.clear();
        return;
    }
    if (category != core::kEventCategoryCore || eventId != core::ECCoreCEChangedSetting || !data)
        return;
    const std::string& name = *static_cast<const std::string*>(data);
    if (name == "GSInterpolationTime")
        m_interpolationTime = static_cast<int>(readU32Setting("GSInterpolationTime", 100));
    else if (name == "GSExtrapolationTime")
        m_extrapolationTime = static_cast<int>(readU32Setting("GSExtrapolationTime", 1200));
}

// ------------------------------------------------------------------ ids

std::uint16_t NetworkManager::allocateId(std::uint16_t requested)
{
    // A requested id is granted exactly or refused with 0, never replaced by another. The counter
    // moves past it, so with the next free id at 642 a request for 700 makes 701 the next
    // automatic id; a request below the counter leaves it alone.
    if (requested != 0) {
        if (m_idTable.find(requested))
            return 0;
        // The sum is made in 32 bits: after a request for 65535 the counter is 65536, which marks
        // the top as passed, where 16 bits would wrap to 0.
        if (m_nextFreeId <= requested)
            m_nextFreeId = static_cast<std::uint32_t>(requested) + 1u;
        return requested;
    }
    // Ids travel on the wire and lost removals are resent by id, so they
    // keep rising; past the top they start again above the forced range,
    // passing over the ids still in use.
    for (std::uint32_t attempts = 0; attempts <= 0xFFFFu; ++attempts) {
        // The counter restarts at 642 rather than 1, leaving the ids below to explicit requests.
        // The log line is written for the first wrap only.
        if (m_nextFreeId > 0xFFFFu) {
            m_nextFreeId = kFirstFreeId;
            if (!m_wrapLogged) {
                m_wrapLogged = true;
                QV_LOG << "Network ids ran past 65535 and start again at " << kFirstFreeId;
            }
        }
        // The id is not reserved here; it counts as taken once addEntry puts it in the id table.
        // Up to 65536 tries cover the whole automatic range from any starting point, so a result
        // of 0 means that range is full.
        const auto id = static_cast<std::uint16_t>(m_nextFreeId++);
        if (!m_idTable.find(id))
            return id;
    }
    return 0;
}

// Tells whether the object's networkable info demands an id of its own. False for an object
// without a networkable or without info.
bool NetworkManager::forcesId(world::IObject* object)
{
    NetworkableBase* n = networkableOf(object);
    return n && n->info && n->info->getForceNetworkableId();
}

// Registering twice is harmless: an object that already has an id gets that one back, whatever was
// requested. Objects with a networkable bring their whole tree through addObject; others get an
// entry without groups, and m_plainIds remembers their id since they have no networkable to hold
// it. 0 means nothing was registered.
std::uint16_t NetworkManager::registerObject(world::IObject* object, std::uint16_t requested)
{
    if (!object)
        return 0;
    if (NetworkableBase* n = networkableOf(object)) {
        if (n->id != 0)
            return n->id;
        return addObject(object, requested);
    }
    const auto known = m_plainIds.find(object);
    if (known != m_plainIds.end())
        return known->second;
    const std::uint16_t id = allocateId(requested);
    if (id == 0)
        return 0;
    m_plainIds[object] = id;
    addEntry(id, {}, true, object);
    return id;
}

bool NetworkManager::registerNetworkable(NetworkableBase* networkable, std::uint16_t id)
{
    if (!networkable || id == 0 || networkable->id != 0 || m_idTable.find(id))
        return false;
    // One group of one networkable, with no plain object. If the networkable has no owner,
    // addEntry finds no object and files the entry as unscoped.
    addEntry(id, {{networkable}}, false, nullptr);
    return true;
}

void NetworkManager::registerIfNew(world::IObject* object)
{
    NetworkableBase* n = networkableOf(object);
    // A networkable knows its own id; a plain object is looked up in m_plainIds. Null falls
    // through both tests and registers nothing.
    if (n ? n->id == 0 : (object && !m_plainIds.count(object)))
        registerObject(object, 0);
}

// ------------------------------------------------------------------ adding trees

void NetworkManager::collectNetworkables(world::IObject* object, std::vector<std::pair<int, world::IObject*>>& out)
{
    // Appends depth first, parents before children, so a start object with a networkable is at
    // index 0. Groupings store indices into this order and are reused for later trees, so changing
    // the order changes what a cached grouping refers to.
    if (!object)
        return;
    if (networkableOf(object))
        out.emplace_back(world::templateClassOf(object), object);
    // A player-controlled child ends the descent, with all below it: addObject starts a separate
    // list there, and descending here would put its parts into two entries.
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        if (!isPlayerControlObject(child))
            collectNetworkables(child, out);
}

bool NetworkManager::isEquivalentUnique(world::IObject* a, world::IObject* b)
{
    world::IObjectTemplate* ta = a ? a->getTemplate() : nullptr;
    world::IObjectTemplate* tb = b ? b->getTemplate() : nullptr;
    if (!ta || !tb)
        return false;
    // The same template is equivalent by definition. Beyond that, differing templates can match
    // only through the rotational bundle classes, by equal grouping keys.
    if (ta == tb)
        return true;
    const int ca = ta->getClassId();
    const int cb = tb->getClassId();
    const bool pair = (ca == kClassIdRotationalBundleTemplate && cb == kClassIdRotationalBundlePairTemplate) ||
                      (cb == kClassIdRotationalBundleTemplate && ca == kClassIdRotationalBundlePairTemplate);
    if ((ca != cb && !pair) || ca != kClassIdRotationalBundleTemplate)
        return false;
    // A template that does not answer with a grouping key matches nothing but itself.
    auto* ka = static_cast<IRotationalGroupingKey*>(ta->queryInterface(kIdRotationalGroupingKey));
    auto* kb = static_cast<IRotationalGroupingKey*>(tb->queryInterface(kIdRotationalGroupingKey));
    return ka && kb && ka->getGroupingKey() == kb->getGroupingKey();
}

// Turns each list into groups of indices. With a list of root, wheel, wheel, door, where both
// wheels share a template and none is unique, the result is {0}, {1, 2}, {3}: three groups, so
// three masks for four networkables.
void NetworkManager::buildGrouping(world::IObject* root, const std::vector<std::vector<world::IObject*>>& lists,
                                   Grouping& grouping)
{
    grouping.assign(lists.size(), {});
    bool reported = false;
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const std::vector<world::IObject*>& objects = lists[l];
        auto& groups = grouping[l];
        for (std::size_t i = 0; i < objects.size(); ++i) {
            world::IObject* o = objects[i];
            // A projectile attached to a parent is left out of its tree's entry; one without a
            // parent is grouped like other objects.
            if (o->queryInterface(kIdProjectile) && o->getParent())
                continue;
            // A part that forces its own id does not share this entry. The root is exempt, or a
            // root with a forced id and a parent would drop out of its own entry.
            if (o != root && o->getParent() && forcesId(o))
                continue;
            NetworkableBase* n = networkableOf(o);
            const bool unique = n && n->info && n->info->getIsUnique();
            std::vector<int>* target = nullptr;
            // Comparing with a group's first member is enough, since that member represents the
            // group. A unique object skips the search and opens a group of its own.
            if (!unique)
                for (auto& g : groups)
                    if (isEquivalentUnique(objects[static_cast<std::size_t>(g.front())], o)) {
                        target = &g;
                        break;
                    }
            if (target) {
                target->push_back(static_cast<int>(i));
                continue;
            }
            // An entry carries at most twelve groups (the state collection
            // keeps twelve masks): further parts are left out of it.
            if (static_cast<int>(groups.size()) >= kMaxGroups) {
                if (!reported) {
                    reported = true;
                    world::IObjectTemplate* t = root->getTemplate();
                    QV_LOG << "Object tree of template \"" << (t ? t->getName() : std::string())
                           << "\" has more than " << kMaxGroups << " network groups; the rest are not sent";
                }
                // The loop goes on instead of stopping, because a later part may still be
                // equivalent to one of the twelve groups and join it.
                continue;
            }
            groups.push_back({static_cast<int>(i)});
        }
    }
}

// Registers the tree in up to one entry per list. The return value is the root's own id if it has
// a networkable, even where other entries were made below it.
std::uint16_t NetworkManager::addObject(world::IObject* object, std::uint16_t requested)
{
    if (!object)
        return 0;
    // 1. The root's list, then one per player-controlled object below it.
    std::vector<std::vector<world::IObject*>> lists;
    // The root is placed first and then only children are tested, so a player-controlled root does
    // not appear twice. The order of starts also decides which list gets which id when a requested
    // id is given.
    std::vector<world::IObject*> starts{object};
    std::vector<world::IObject*> pending{object};
    while (!pending.empty()) {
        world::IObject* o = pending.back();
        pending.pop_back();
        for (world::IObject* child = o->getFirstChild(); child; child = child->getNextSibling()) {
            if (isPlayerControlObject(child))
                starts.push_back(child);
            pending.push_back(child);
        }
    }
    for (world::IObject* start : starts) {
        std::vector<std::pair<int, world::IObject*>> collected;
        collectNetworkables(start, collected);
        std::vector<world::IObject*> objects;
        for (auto& c : collected)
            objects.push_back(c.second);
        lists.push_back(std::move(objects));
    }
    // 2. The grouping of the first tree of a template serves every later one
    // of the same shape.
    world::IObjectTemplate* rootTemplate = object->getTemplate();
    const int templateId = rootTemplate ? rootTemplate->getTemplateId() : -1;
    Grouping grouping;
    auto cached = m_templateGroups.find(templateId);
    // A cached grouping is only indices, so it is reused when the number of lists agrees and each
    // index exists in this tree. If a cached list names index 5 and this tree's list has five
    // objects, the grouping is built afresh.
    bool reuse = rootTemplate && cached != m_templateGroups.end() && cached->second.size() == lists.size();
    if (reuse)
        for (std::size_t l = 0; l < lists.size() && reuse; ++l)
            for (const auto& g : cached->second[l])
                for (int index : g)
                    if (index >= static_cast<int>(lists[l].size()))
                        reuse = false;
    if (reuse) {
        grouping = cached->second;
    } else {
        buildGrouping(object, lists, grouping);
        // A tree that did not fit the cached shape uses its own grouping without replacing the
        // stored one. A root without a template is not cached, as -1 stands for no particular
        // template.
        if (rootTemplate && cached == m_templateGroups.end())
            m_templateGroups.emplace(templateId, grouping);
    }
    // 3.
    std::uint16_t rootId = 0;
    int k = 0;
    for (std::size_t l = 0; l < lists.size(); ++l) {
        // Empty lists are skipped before k is counted, so they use up no id.
        if (grouping[l].empty())
            continue;
        std::vector<NetworkableGroup> groups;
        for (const auto& g : grouping[l]) {
            NetworkableGroup members;
            for (int index : g) {
                world::IObject* o = lists[l][static_cast<std::size_t>(index)];
                NetworkableBase* n = networkableOf(o);
                // The owner is filled in before addEntry runs, since the entry finds its object
                // through its first networkable's owner.
                if (!n->owner)
                    n->owner = o;
                members.push_back(n);
            }
            groups.push_back(std::move(members));
        }
        // Entries take consecutive ids from the requested one: with 700 requested and three
        // non-empty lists they ask for 700, 701 and 702. k also advances when an id is refused, so
        // the later lists keep their numbers.
        const std::uint16_t wanted =
            requested == 0 ? 0 : static_cast<std::uint16_t>(static_cast<unsigned>(requested) + static_cast<unsigned>(k));
        ++k;
        const std::uint16_t id = allocateId(wanted);
        if (id == 0)
            continue; // not networked
        // Must be read before the groups are moved into addEntry on the next line.
        const bool isRoot = groups.front().front()->owner == object;
        addEntry(id, std::move(groups), isRoot, nullptr);
        if (isRoot || rootId == 0)
            rootId = isRoot ? id : rootId;
    }
    NetworkableBase* own = networkableOf(object);
    return own ? own->id : rootId;
}

RegistrationEntry* NetworkManager::addEntry(std::uint16_t id, std::vector<NetworkableGroup> groups, bool isRoot,
                                            world::IObject* plainObject)
{
    // 4.
    auto* entry = new RegistrationEntry();
    entry->id = id;
    entry->groups = std::move(groups);
    // Taken from the stored groups after the move; the parameter may no longer be read then. A
    // plain object's entry has no groups and leaves this null.
    entry->firstNetworkable =
        entry->groups.empty() || entry->groups.front().empty() ? nullptr : entry->groups.front().front();
    entry->isRoot = isRoot;
    entry->plainObject = plainObject;
    NetworkableBase* first = entry->first();
    // Of all the entry's networkables, just this one is given the id here; the others are reached
    // through the entry's groups.
    if (first)
        first->id = id;
    world::IObject* object = entry->object();
    m_objectMap[id] = object;
    // A player-controlled object gets 0 even if it has no parent or forces its id, because it is
    // tested first. Other parentless or forced ones get -1, and the remaining entries keep the
    // default 0.
    if (isPlayerControlObject(object))
        entry->kind = 0;
    else if (object && (forcesId(object) || !object->getParent()))
        entry->kind = -1;
    m_idTable.set(id, entry);
    m_entries[id] = entry;
    INetworkGameServer* server = getNetworkGameServer();
    const float priority = first ? first->priority : 0.0f;
    if (m_collecting)
        core::DebugMessage(core::DLLog, "IO/Network/NetworkManager", __LINE__, "!m_collecting").stream()
            << "Network id " << id << " registered while states are collected";
    // Three cases: no object or a negative priority is unscoped and announced as added; above 0 is
    // prioritised and announced as scoped; exactly 0, which includes plain objects, is prioritised
    // without any notice to the server.
    if (!object || priority < 0.0f) {
        m_unscopedEntries[id] = entry;
        insertWalk(m_unscopedWalk, entry);
        if (server)
            server->onNetworkEntryAdded(entry);
    } else {
        m_prioritisedEntries[id] = entry;
        insertWalk(m_prioritisedWalk, entry);
        if (priority > 0.0f && server)
            server->onNetworkEntryScoped(entry);
    }
    for (const auto& g : entry->groups)
        for (NetworkableBase* n : g)
            entry->stateSize += n->getExtraStateSize();
    // Called last, when the tables and maps already hold the id, so a networkable can look itself
    // up from here.
    for (const auto& g : entry->groups)
        for (NetworkableBase* n : g)
            n->onRegistered();
    return entry;
}

// ------------------------------------------------------------------ lookups and removal

world::IObject* NetworkManager::findObject(std::uint16_t id) const
{
    if (id == 0)
        return nullptr;
    RegistrationEntry* entry = lookupIdEntry(id);
    return entry ? entry->object() : nullptr;
}

RegistrationEntry* NetworkManager::lookupIdEntry(std::uint16_t id) const
{
    return m_idTable.find(id);
}

// An id may name just one part of what was registered: if its object has a networkable, the
// object's tree is walked and the player-controlled entries below go too. A plain object loses its
// single entry. Unknown ids are ignored.
void NetworkManager::unregisterObject(std::uint16_t id)
{
    RegistrationEntry* entry = lookupIdEntry(id);
    if (!entry)
        return;
    world::IObject* object = entry->object();
    if (object && networkableOf(object))
        removeObjectTree(object);
    else
        removeId(id);
}

void NetworkManager::removeObjectTree(world::IObject* object)
{
    if (!object)
        return;
    std::vector<world::IObject*> controlled;
    // The walk ends before the first removal, because removeId calls into the game server and the
    // networkables, which should not run in the middle of the traversal.
    std::vector<world::IObject*> pending{object};
    while (!pending.empty()) {
        world::IObject* o = pending.back();
        pending.pop_back();
        if (isPlayerControlObject(o))
            controlled.push_back(o);
        for (world::IObject* child = o->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
    }
    for (world::IObject* o : controlled)
        if (NetworkableBase* n = networkableOf(o))
            if (n->id != 0)
                removeId(n->id);
    // The root's own entry goes too, also when player-controlled objects
    // below it had entries of their own.
    if (NetworkableBase* n = networkableOf(object))
        if (n->id != 0)
            removeId(n->id);
}

// Does nothing for an id without an entry, so a repeated removal is harmless. The entry leaves the
// lookups first, stays alive for the server's notification and the networkables' clearId, and is
// deleted at the very end.
void NetworkManager::removeId(std::uint16_t id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    RegistrationEntry* entry = it->second;
    m_objectMap.erase(id);
    m_entries.erase(it);
    m_idTable.set(id, nullptr);
    if (m_collecting)
        core::DebugMessage(core::DLLog, "IO/Network/NetworkManager", __LINE__, "!m_collecting").stream()
            << "Network id " << id << " removed while states are collected";
    m_unscopedEntries.erase(id);
    m_prioritisedEntries.erase(id);
    eraseWalk(m_unscopedWalk, id);
    eraseWalk(m_prioritisedWalk, id);
    m_ghostSet.erase(id);
    // findChanged answers null for this id from now on, even though the collection that recorded
    // the change is still the current one.
    m_changedById.set(id, nullptr);
    if (entry->plainObject)
        m_plainIds.erase(entry->plainObject);
    if (INetworkGameServer* server = getNetworkGameServer())
        server->onNetworkEntryRemoved(entry);
    for (const auto& g : entry->groups)
        for (NetworkableBase* n : g)
            n->clearId();
    // Needs the pointer for comparison and so has to come before the delete.
    forgetOwnerGroupEntry(entry);
    delete entry;
}

void NetworkManager::forgetOwnerGroupEntry(const RegistrationEntry* entry)
{
    bool found = false;
    auto forget = [&](OwnerGroupMember& member) {
        if (member.entry != entry)
            return;
        // A blank member also differs from any member of the next collection, as those have an
        // owner and an entry. regroupOwners therefore rewrites or drops this group, even if a new
        // entry happens to be allocated at the freed address.
        member = OwnerGroupMember();
        found = true;
    };
    for (auto& member : m_lastOwnerMembers)
        forget(member.second);
    // The sorted list and the groups hold the same members, so a miss in the list saves the search
    // through the groups.
    if (!found)
        return;
    for (auto& group : m_ownerGroups)
        for (OwnerGroupMember& member : group.second)
            forget(member);
    m_scopingSnapshotStale = true;
}

void NetworkManager::resetNextId()
{
    // Continues above the highest id in use, but not below 642: a highest id of 700 gives 701, one
    // of 300 gives 642. Gaps under the highest id are left until the counter wraps.
    std::uint32_t next = kFirstFreeId;
    if (!m_entries.empty())
        next = std::max<std::uint32_t>(next, static_cast<std::uint32_t>(m_entries.rbegin()->first) + 1u);
    m_nextFreeId = next;
}

// Searches from the top and passes over objects lying in the object cache. An entry without an
// object does count. Gives -1 when nothing qualifies.
int NetworkManager::getHighestId() const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        world::IObject* o = it->second->object();
        if (o && (o->getFlags() & world::OFIsLocatedInObjectCache))
            continue;
        return it->first;
    }
    return -1;
}

void NetworkManager::clear()
{
    // Leftovers are reported in the log and freed; they never stop the
    // server.
    if (!m_objectMap.empty())
        core::DebugMessage(core::DLLog, "IO/Network/NetworkManager", __LINE__, "mObjectMap.empty()").stream()
            << "All networkables are supposed to be removed at this point. Remaining: " << m_objectMap.size();
    // Unlike removeId, this neither notifies the game server nor calls clearId on the
    // networkables.
    for (auto& entry : m_entries) {
        m_idTable.set(entry.first, nullptr);
        delete entry.second;
    }
    m_entries.clear();
    m_objectMap.clear();
    m_unscopedEntries.clear();
    m_prioritisedEntries.clear();
    m_unscopedWalk.clear();
    m_prioritisedWalk.clear();
    m_ghostSet.clear();
    m_plainIds.clear();
    m_templateGroups.clear();
    m_changedEntries.clear();
    for (std::uint16_t id : m_changedIds)
        m_changedById.set(id, nullptr);
    m_changedIds.clear();
    m_ownerGroups.clear();
    m_ownerMembers.clear();
    m_lastOwnerMembers.clear();
    // Building from the now empty groups replaces whatever the grid held of the old ones.
    m_ownerGroupGrid.build(m_ownerGroups);
    m_ownerGroupGridStale = true;
    m_ownerGroupGridRest = 0;
    m_scopingSnapshot.clear();
    m_scopingSnapshotStale = true;
    m_nextFreeId = kFirstFreeId;
}

// ------------------------------------------------------------------ per step

void NetworkManager::insertWalk(std::vector<WalkEntry>& walk, RegistrationEntry* entry)
{
    // The arrays stay sorted by id, matching the maps' order, which lets eraseWalk use a binary
    // search and keeps the order of collection steady from step to step. An id already present has
    // its record replaced, so no id occurs twice.
    const auto at = std::lower_bound(walk.begin(), walk.end(), entry->id,
                                     [](const WalkEntry& w, std::uint16_t id) { return w.id < id; });
    world::IObject* object = entry->object();
    const bool single = entry->groups.size() == 1 && entry->groups.front().size() == 1;
    const bool kit = object && world::templateClassOf(object) == kClassIdKitTemplate;
    const WalkEntry record{entry->id, single, kit, entry, entry->first()};
    if (at != walk.end() && at->id == entry->id)
        *at = record;
    else
        walk.insert(at, record);
}

void NetworkManager::eraseWalk(std::vector<WalkEntry>& walk, std::uint16_t id)
{
    const auto at =
        std::lower_bound(walk.begin(), walk.end(), id, [](const WalkEntry& w, std::uint16_t key) { return w.id < key; });
    if (at != walk.end() && at->id == id)
        walk.erase(at);
}

void NetworkManager::updateStates()
{
    // 1.
    m_changedEntries.clear();
    // Only the ids set last time are reset, which costs as much as there were changes instead of a
    // pass over the whole table. It has to happen before m_changedIds is cleared.
    for (std::uint16_t id : m_changedIds)
        m_changedById.set(id, nullptr);
    m_changedIds.clear();
    m_ownerMembers.clear();
    m_ownerGroupGridStale = true;
    m_scopingSnapshotStale = true;
    m_collecting = true;
    // 2.
    auto capture = [this](const WalkEntry& walk) {
        // The common case of one networkable works without touching the entry's memory; the entry
        // pointer is merely copied if something changed.
        if (walk.single) {
            std::uint32_t mask = 0;
            walk.first->captureState(mask);
            if (mask != 0) {
                ChangedEntry& changed = m_changedEntries.emplace_back();
                changed.entry = walk.entry;
                changed.masks[0] = mask;
            }
            return;
        }
        RegistrationEntry* entry = walk.entry;
        ChangedEntry changed;
        changed.entry = entry;
        bool any = false;
        for (std::size_t g = 0; g < entry->groups.size() && g < static_cast<std::size_t>(kMaxGroups); ++g)
            for (NetworkableBase* n : entry->groups[g]) {
                std::uint32_t mask = 0;
                n->captureState(mask);
                // A group shares one mask, the union of its members': 0x1 from one and 0x4 from
                // another give 0x5. Each member is captured even after a change was found, so that
                // none misses its capture.
                changed.masks[g] |= mask;
                any = any || mask != 0;
            }
        if (any)
            m_changedEntries.push_back(changed);
    };
    // The entries lie all over the heap and the walk does little with each:
    // the records a few places ahead are fetched while this one is read,
    // and nearer ones, already fetched, have their group lists and objects
    // fetched in turn.
    auto fetchAhead = [](const std::vector<WalkEntry>& walk, std::size_t i) {
        constexpr std::size_t kAhead = 4;
        // At index 0 this fetches what record 8 points to, and below, what record 4 leads to. The
        // nearer step reads through pointers fetched four rounds earlier, which is why the two
        // distances differ.
        if (i + 2 * kAhead < walk.size()) {
            const WalkEntry& far = walk[i + 2 * kAhead];
            if (!far.single || !far.first)
                __builtin_prefetch(far.entry);
            __builtin_prefetch(far.first);
        }
        if (i + kAhead < walk.size()) {
            const WalkEntry& near = walk[i + kAhead];
            if (!near.single && !near.entry->groups.empty())
                __builtin_prefetch(near.entry->groups.data());
            if (near.first)
                __builtin_prefetch(near.first->owner);
        }
    };
    for (std::size_t i = 0; i < m_unscopedWalk.size(); ++i) {
        fetchAhead(m_unscopedWalk, i);
        capture(m_unscopedWalk[i]);
    }
    // 2. and 3. in one walk of the prioritised entries: what changed, and
    // the owner groups of scoping.
    for (std::size_t i = 0; i < m_prioritisedWalk.size(); ++i) {
        fetchAhead(m_prioritisedWalk, i);
        const WalkEntry& walk = m_prioritisedWalk[i];
        RegistrationEntry* entry = walk.entry;
        NetworkableBase* n = walk.first;
        world::IObject* o = n ? n->owner : entry->plainObject;
        // Disabled objects and kits are not captured, so they do not appear among the changed
        // entries. They can still become owner group members further down.
        if (!(o && ((o->getFlags() & world::OFIsDisabled) || walk.kit)))
            capture(walk);
        // Scoping takes enabled networkables with a priority above 0. Plain objects and entries of
        // priority 0 end here, after their capture.
        if (!n || !o || !n->enabled || n->priority <= 0.0f)
            continue;
        // A seated player-controlled object travels with what it sits in,
        // unless that answers with the seated one's own networkable (a
        // climber's ladder container), which then stands for itself.
        world::IObject* root = world::getRoot(o);
        if (isPlayerControlObject(o) && o->getParent() && networkableOf(root) != n)
            continue;
        // The key is the root's object id, so all entries under one root end up in one group.
        m_ownerMembers.push_back({root ? root->getObjectId() : 0u, {n->owner, entry, n}});
    }
    m_collecting = false;
    regroupOwners();
    for (const ChangedEntry& changed : m_changedEntries) {
        // The table keeps pointers into m_changedEntries, so it is filled only after the vector
        // has stopped growing; an earlier pointer could be left dangling by a reallocation.
        m_changedById.set(changed.entry->id, &changed);
        m_changedIds.push_back(changed.entry->id);
    }
}

void NetworkManager::regroupOwners()
{
    // The members sorted by root, each root's members kept in walk order,
    // then compared with the last collection's: only a root whose members
    // differ touches its group (a group keeps its list's room), a root no
    // member names any more loses its group, a new root gets one. Most
    // steps change a few groups of hundreds.
    std::stable_sort(m_ownerMembers.begin(), m_ownerMembers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto same = [](const std::pair<std::uint32_t, OwnerGroupMember>& a,
                   const std::pair<std::uint32_t, OwnerGroupMember>& b) {
        // The networkable is not compared: it is the entry's first one, which is fixed for as long
        // as the entry exists.
        return a.first == b.first && a.second.owner == b.second.owner && a.second.entry == b.second.entry;
    };
    const auto& now = m_ownerMembers;
    const auto& was = m_lastOwnerMembers;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < now.size() || j < was.size()) {
        const bool inNow = i < now.size();
        const bool inWas = j < was.size();
        // Takes the smaller of the two front roots, as in a merge. With roots 5, 5, 9 now and 5, 7
        // before: 5 is rewritten because the counts differ, 7 is erased, and 9 is created once the
        // old list has run out.
        const std::uint32_t root = !inWas || (inNow && now[i].first < was[j].first) ? now[i].first : was[j].first;
        std::size_t iEnd = i;
        while (iEnd < now.size() && now[iEnd].first == root)
            ++iEnd;
        std::size_t jEnd = j;
        while (jEnd < was.size() && was[jEnd].first == root)
            ++jEnd;
        if (iEnd == i) {
            m_ownerGroups.erase(root);
        } else if (iEnd - i != jEnd - j || !std::equal(now.begin() + i, now.begin() + iEnd, was.begin() + j, same)) {
            std::vector<OwnerGroupMember>& members = m_ownerGroups[root];
            members.clear();
            for (std::size_t k = i; k < iEnd; ++k)
                members.push_back(now[k].second);
        }
        i = iEnd;
        j = jEnd;
    }
    // The new list becomes the reference for the next comparison, and the old one's memory is
    // reused as the next collection's buffer after updateStates clears it.
    m_lastOwnerMembers.swap(m_ownerMembers);
}

const OwnerGroupGrid& NetworkManager::getOwnerGroupGrid()
{
    // Where every pass of a step held every group (a small level), the
    // passes walk every group for a while without the groups being placed;
    // then they are placed again to see whether that still holds.
    if (m_ownerGroupGridStale) {
        m_ownerGroupGridStale = false;
        // Counts the first question after a collection, not every call. When the grid reports that
        // it only covered all, that step and the 29 after it walk every group: 30 in total.
        if (m_ownerGroupGridRest > 0) {
            --m_ownerGroupGridRest;
            m_ownerGroupGrid.walkAll();
        } else if (m_ownerGroupGrid.onlyCoveredAll()) {
            m_ownerGroupGridRest = kOwnerGroupGridRestSteps - 1;
            m_ownerGroupGrid.walkAll();
        } else {
            m_ownerGroupGrid.build(m_ownerGroups);
        }
    }
    return m_ownerGroupGrid;
}

const ScopingSnapshot& NetworkManager::getScopingSnapshot(IGhostingServices* services)
{
    // Later calls get the stored snapshot whatever services they pass; only the call that finds it
    // stale has its services used. Removing an entry that is an owner group member marks it stale
    // again between collections.
    if (m_scopingSnapshotStale) {
        m_scopingSnapshotStale = false;
        m_scopingSnapshot.build(m_lastOwnerMembers, services);
    }
    return m_scopingSnapshot;
}

} // namespace game

// The network manager: id allocation (automatic, forced, wrapping past the
// top), registration of object trees with their groups, removal, the
// per-step state collection (with the owner groups scoping walks) and the
// entry notifications.

#include "NetworkTestSupport.h"

#include "Game/Common/NetworkGameServer.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/ObjectUtils.h"
#include "tests/Scene/Object/WorldTestObjects.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace game;

// A test sets mask and captures, and the manager's calls read them. Both stream calls succeed
// without touching the stream, so no result here depends on packet contents.
class TestNetworkable final : public core::RefCounted<Networkable> {
public:
    // The caller gets a void pointer, so the cast decides which base address it holds; it has to
    // be turned back into NetworkableBase* first, as another base may sit at a different address.
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == kIdNetworkable || id == world::kExtNetworkable
                   ? static_cast<NetworkableBase*>(this)
                   : nullptr;
    }
    void attach(world::IObject* o) override { owner = o; }
    // Reports the mask the test set and leaves it set, so the same change is reported at the next
    // collection too, until the test overwrites it. The log gets an entry even for a zero mask,
    // which lets a test check the order of captures apart from the changes.
    bool captureState(std::uint32_t& m) override
    {
        m = mask;
        if (captures)
            captures->push_back(this);
        return true;
    }
    bool writeUpdate(net::BitStream&, ReferenceStateBuffer*, unsigned, int) override { return true; }
    bool readUpdate(net::BitStream&, float, bool, ReferenceStateBuffer*, int) override { return true; }
    void onRegistered() override { ++registered; }
    int getExtraStateSize() override { return 3; }
    std::uint32_t mask = 0;
    int registered = 0;
    // Where the captures are logged in order, when set.
    std::vector<const NetworkableBase*>* captures = nullptr;
};

// Answering the player-control id is what sets this object apart: in a tree it gets an entry of
// its own instead of joining the root's groups, and once seated it can drop out of the owner
// groups.
class PlayerControlled : public worldtest::CountingObject {
public:
    using worldtest::CountingObject::CountingObject;
    void* queryInterface(int id) override
    {
        return id == world::kIdPlayerControlObject ? this : worldtest::CountingObject::queryInterface(id);
    }
};

// A root that answers with its occupant's networkable and has none of its
// own.
class OccupantStandIn final : public worldtest::CountingObject {
public:
    using worldtest::CountingObject::CountingObject;
    // Passes on the very pointer the occupant returns, so comparing the root's networkable with
    // the seated object's finds them equal.
    void* getNetworkable() override { return occupant ? occupant->getNetworkable() : nullptr; }
    world::IObject* occupant = nullptr;
};

// Keeps ids rather than entry pointers, so the lists can be checked after the entries themselves
// are gone.
struct Notices final : INetworkGameServer {
    std::vector<int> added, scoped, removed;
    Connection* getConnection(int) override { return nullptr; }
    void onNetworkEntryAdded(RegistrationEntry* e) override { added.push_back(e->id); }
    void onNetworkEntryScoped(RegistrationEntry* e) override { scoped.push_back(e->id); }
    void onNetworkEntryRemoved(RegistrationEntry* e) override { removed.push_back(e->id); }
};

class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override { setNetworkGameServer(&notices); }
    // The manager is cleared while the objects and the notices still exist, and objects go before
    // the templates and infos they were built with. Resetting the game server matters too: notices
    // is declared after manager and so is destroyed before it.
    void TearDown() override
    {
        manager.clear();
        setNetworkGameServer(nullptr);
        for (world::IObject* o : m_objects)
            o->release();
        for (auto* t : m_templates)
            t->release();
        for (auto* i : m_infos)
            i->release();
    }

    // A tree's grouping is remembered under templateId, so a test that reuses an id for other
    // parts has to unload the level in between. The fixture keeps the creation reference until
    // TearDown.
    worldtest::TestTemplate* makeTemplate(const std::string& name, int templateId)
    {
        auto* t = new worldtest::TestTemplate(name, 38014, templateId);
        m_templates.push_back(t);
        return t;
    }
    // The sign of priority picks the entry's path: above zero it is scoped, below zero it is
    // unscoped and reported as added, and at zero neither notice comes.
    net::NetworkableInfo* info(float priority, bool unique = false, bool forced = false)
    {
        auto* i = new net::NetworkableInfo();
        i->setBasePriority(priority);
        i->setIsUnique(unique);
        i->setForceNetworkableId(forced);
        m_infos.push_back(i);
        return i;
    }
    // Without an info the object gets a fresh one of priority 1, so equal parts have separate
    // infos and still group by template. The release at the end gives up the creation reference
    // and leaves the networkable to the object's extension slot.
    template <class T = worldtest::CountingObject>
    T* object(worldtest::TestTemplate* t, net::NetworkableInfo* i = nullptr, bool networked = true)
    {
        auto* o = new T(t);
        m_objects.push_back(o);
        if (networked) {
            auto* n = new TestNetworkable();
            n->setInfo(i ? i : info(1.0f));
            n->attach(o);
            o->setExtension(world::kExtNetworkable, n);
            n->release();
        }
        return o;
    }
    // The downcast holds because object() attaches no other kind of networkable. Null stays null,
    // which the changing scene relies on.
    static TestNetworkable* nb(world::IObject* o) { return static_cast<TestNetworkable*>(networkableOf(o)); }

    NetworkManager manager;
    Notices notices;
    std::vector<world::IObject*> m_objects;
    std::vector<worldtest::TestTemplate*> m_templates;
    std::vector<net::NetworkableInfo*> m_infos;
};

// The counter in numbers: 642 moves it to 643, forcing 700 lifts it to 701, the next automatic id
// takes 701, and forcing 100 lies below the counter and leaves it at 702.
TEST_F(NetworkManagerTest, IdsStartAt642AndFollowForcedIds)
{
    auto* t = makeTemplate("crate", 1);
    EXPECT_EQ(manager.registerObject(object(t), 0), 642);
    EXPECT_EQ(manager.registerObject(object(t), 700), 700);
    EXPECT_EQ(manager.registerObject(object(t), 0), 701);
    EXPECT_EQ(manager.registerObject(object(t), 100), 100);
    EXPECT_EQ(manager.getNextFreeId(), 702u);
    // A taken forced id yields none; a registered object keeps its id.
    auto* again = object(t);
    EXPECT_EQ(manager.registerObject(again, 700), 0);
    world::IObject* first = m_objects[0];
    EXPECT_EQ(manager.registerObject(first, 0), 642);
    // These are 642, 700, 701 and 100: neither the refused object nor the repeated registration
    // added an entry.
    EXPECT_EQ(manager.getEntries().size(), 4u);
    EXPECT_EQ(manager.findObject(642), first);
    EXPECT_EQ(manager.findObject(0), nullptr);
    EXPECT_EQ(manager.findObject(999), nullptr);
    // resetNextId follows the highest registered id; clear starts over.
    manager.resetNextId();
    EXPECT_EQ(manager.getNextFreeId(), 702u);
    // With these gone the highest id left is 100, yet the counter goes back to 642 and not to 101,
    // so automatic ids stay out of the range below.
    for (std::uint16_t id : {std::uint16_t(642), std::uint16_t(700), std::uint16_t(701)})
        manager.unregisterObject(id);
    manager.resetNextId();
    EXPECT_EQ(manager.getNextFreeId(), 642u);
    manager.unregisterObject(100);
    EXPECT_EQ(manager.getObjectCount(), 0u);
    for (auto& e : manager.getEntries())
        ADD_FAILURE() << "left: " << e.first;
    manager.clear();
    EXPECT_EQ(manager.registerObject(object(t), 0), 642);
}

// 65535 is the last id that fits 16 bits, so the counter then stands at 65536 and the next
// allocation starts again from 642. As 642 and 643 are taken, it yields 644.
TEST_F(NetworkManagerTest, CounterWrapsAboveTheForcedRangeSkippingUsedIds)
{
    auto* t = makeTemplate("crate", 1);
    EXPECT_EQ(manager.registerObject(object(t), 642), 642);
    EXPECT_EQ(manager.registerObject(object(t), 643), 643);
    EXPECT_EQ(manager.registerObject(object(t), 65535), 65535);
    EXPECT_EQ(manager.getNextFreeId(), 65536u);
    EXPECT_EQ(manager.allocateId(0), 644);
    // No object was registered under 644, so getting 645 shows that allocation itself moves the
    // counter on.
    EXPECT_EQ(manager.allocateId(0), 645);
}

// Four objects cover the cases: positive, negative and zero priority, and no networkable at all.
TEST_F(NetworkManagerTest, EntryNotificationsFollowPriority)
{
    auto* t = makeTemplate("crate", 1);
    const auto scopedId = manager.registerObject(object(t, info(2.0f)), 0);
    const auto unscopedId = manager.registerObject(object(t, info(-1.0f)), 0);
    const auto quietId = manager.registerObject(object(t, info(0.0f)), 0);
    const auto plainId = manager.registerObject(object(t, nullptr, false), 0);
    EXPECT_EQ(notices.scoped, std::vector<int>{scopedId});
    EXPECT_EQ(notices.added, (std::vector<int>{unscopedId}));
    (void)quietId;
    EXPECT_NE(plainId, 0);
    manager.unregisterObject(scopedId);
    manager.unregisterObject(plainId);
    // Removal is reported even for the object without a networkable, although its arrival was not.
    EXPECT_EQ(notices.removed, (std::vector<int>{scopedId, plainId}));
    // The object outlives its entry, so its networkable can still be asked; an id of 0 marks it as
    // unregistered.
    EXPECT_EQ(nb(m_objects[0])->id, 0);
}

// A player's state: a networkable of no world object under an exact id,
// outside scoping, captured each step and gone with its id.
TEST_F(NetworkManagerTest, ANetworkableWithoutAnObjectTakesItsIdOutsideScoping)
{
    // No object owns this networkable, so the test holds it by the creation reference and releases
    // it by hand at the end.
    auto* state = new TestNetworkable();
    state->setInfo(info(-1.0f));
    ASSERT_TRUE(manager.registerNetworkable(state, 6));
    EXPECT_EQ(state->id, 6);
    EXPECT_EQ(notices.added, std::vector<int>{6});
    EXPECT_EQ(manager.getUnscopedEntries().count(6), 1u);
    // The id is in use, yet a lookup by object finds nothing, since the entry has no world object
    // behind it.
    EXPECT_EQ(manager.findObject(6), nullptr);
    // Refused: the id taken, a networkable already registered, none, id 0.
    auto* other = new TestNetworkable();
    EXPECT_FALSE(manager.registerNetworkable(other, 6));
    EXPECT_FALSE(manager.registerNetworkable(state, 7));
    EXPECT_FALSE(manager.registerNetworkable(nullptr, 8));
    EXPECT_FALSE(manager.registerNetworkable(other, 0));
    // The refused second registration must leave no entry behind under the new id.
    EXPECT_EQ(manager.lookupIdEntry(7), nullptr);
    state->mask = 0x10;
    manager.updateStates();
    ASSERT_EQ(manager.getChangedEntries().size(), 1u);
    EXPECT_EQ(manager.getChangedEntries()[0].masks[0], 0x10u);
    manager.unregisterObject(6);
    EXPECT_EQ(state->id, 0);
    EXPECT_EQ(notices.removed, std::vector<int>{6});
    other->release();
    state->release();
}

// Parts that share a template fall into one group, while a unique info keeps a part by itself. The
// seat shares the root's template but is split off because it is player-controlled.
TEST_F(NetworkManagerTest, TreeGroupsEquivalentPartsAndSharesOneMask)
{
    auto* body = makeTemplate("jeep", 5);
    auto* wheel = makeTemplate("wheel", 6);
    auto* gun = makeTemplate("gun", 7);
    auto* root = object(body);
    auto* w1 = object(wheel);
    auto* w2 = object(wheel);
    auto* g = object(gun, info(1.0f, true));
    auto* seat = object<PlayerControlled>(body);
    for (world::IObject* c : {static_cast<world::IObject*>(w1), static_cast<world::IObject*>(w2),
                              static_cast<world::IObject*>(g), static_cast<world::IObject*>(seat)})
        root->addChild(c);
    const auto id = manager.registerObject(root, 0);
    ASSERT_EQ(id, 642);
    const RegistrationEntry* entry = manager.lookupIdEntry(id);
    ASSERT_NE(entry, nullptr);
    // root, the two wheels together, the unique gun on its own; the
    // player-controlled seat has an entry of its own.
    ASSERT_EQ(entry->groups.size(), 3u);
    EXPECT_EQ(entry->groups[1].size(), 2u);
    EXPECT_TRUE(entry->isRoot);
    // Root, two wheels and gun at 3 each make 12; the seat is not counted here.
    EXPECT_EQ(entry->stateSize, 4 * 3);
    EXPECT_EQ(nb(seat)->id, 643);
    EXPECT_EQ(nb(w1)->registered, 1);
    // Per step: a changed wheel marks its group.
    nb(w2)->mask = 0x4;
    // The wheel masks 0x0 and 0x4 join to 0x4 in group 1. Root, gun and seat are unchanged, so one
    // changed entry results.
    manager.updateStates();
    ASSERT_EQ(manager.getChangedEntries().size(), 1u);
    EXPECT_EQ(manager.getChangedEntries()[0].masks[1], 0x4u);
    EXPECT_EQ(manager.getChangedEntries()[0].masks[0], 0u);
    // Removing the tree takes the seat's entry and the root's.
    manager.unregisterObject(id);
    EXPECT_TRUE(manager.getEntries().empty());
    EXPECT_EQ(manager.getObjectCount(), 0u);
}

// The grouping of a template's first tree serves its later trees until
// the level unloads: the next level's templates take the same ids again.
TEST_F(NetworkManagerTest, ATemplatesGroupingServesItsLaterTreesUntilTheLevelUnloads)
{
    auto* jeep = makeTemplate("jeep", 5);
    auto* wheel = makeTemplate("wheel", 6);
    // Builds a new tree from the same two templates on each call, so the second registration meets
    // a grouping already made for template id 5.
    auto makeJeep = [&] {
        auto* root = object(jeep);
        root->addChild(object(wheel));
        root->addChild(object(wheel));
        return root;
    };
    const auto first = manager.registerObject(makeJeep(), 0);
    ASSERT_EQ(manager.lookupIdEntry(first)->groups.size(), 2u);
    const auto second = manager.registerObject(makeJeep(), 0);
    ASSERT_EQ(manager.lookupIdEntry(second)->groups.size(), 2u);
    EXPECT_EQ(manager.lookupIdEntry(second)->groups[1].size(), 2u);
    manager.unregisterObject(first);
    manager.unregisterObject(second);

    // Were the jeep's grouping to survive this event, the truck under id 5 would be split the same
    // way, with both parts in one group: 2 groups instead of 3.
    manager.handleEvent(core::kEventCategoryCore, core::ECCoreCEUnloadLevel, nullptr, nullptr);
    // Another template under the jeep's id, with two parts of two kinds.
    auto* truck = makeTemplate("truck", 5);
    auto* root = object(truck);
    root->addChild(object(makeTemplate("cab", 6)));
    root->addChild(object(makeTemplate("bed", 7)));
    const auto id = manager.registerObject(root, 0);
    const RegistrationEntry* entry = manager.lookupIdEntry(id);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->groups.size(), 3u);
    EXPECT_EQ(entry->groups[1].size(), 1u);
    EXPECT_EQ(entry->groups[2].size(), 1u);
    manager.unregisterObject(id);
}

// A root and 14 unique parts would make 15 groups, but the entry stops at 12.
TEST_F(NetworkManagerTest, TwelveGroupsAtMost)
{
    auto* body = makeTemplate("train", 8);
    auto* root = object(body);
    for (int i = 0; i < 14; ++i)
        root->addChild(object(makeTemplate("car" + std::to_string(i), 20 + i), info(1.0f, true)));
    const auto id = manager.registerObject(root, 0);
    EXPECT_EQ(manager.lookupIdEntry(id)->groups.size(), 12u);
    manager.unregisterObject(id);
}

// A player-controlled object seated in a networked vehicle travels with the
// vehicle's state and is left out of the owner groups; seated in a root that
// answers with the seated one's own networkable (a climber's container), it
// stays in.
TEST_F(NetworkManagerTest, ASeatedPlayerControlledObjectIsGroupedOnlyWhereItsRootStandsForIt)
{
    auto* soldier = object<PlayerControlled>(makeTemplate("soldier", 2));
    const auto id = manager.registerObject(soldier, 0);
    auto* vehicle = object(makeTemplate("jeep", 3));
    manager.registerObject(vehicle, 0);
    // Made without a networkable and left unregistered, so what it answers with is the soldier's
    // alone. That answer depends on occupant, not on the child list, so both have to be set up.
    auto* holder = object<OccupantStandIn>(makeTemplate("holder", 4), nullptr, false);
    holder->occupant = soldier;
    // Whether the soldier's entry is in an owner group.
    auto grouped = [&] {
        // Owner groups date from the last collection, so a change of seat shows only after this
        // call.
        manager.updateStates();
        for (const auto& [root, group] : manager.getOwnerGroups())
            for (const OwnerGroupMember& member : group)
                if (member.entry && member.entry->id == id)
                    return true;
        return false;
    };
    EXPECT_TRUE(grouped()) << "standing on its own";
    // The root is now the jeep, whose networkable differs from the soldier's, so the soldier is
    // dropped.
    vehicle->addChild(soldier);
    EXPECT_FALSE(grouped()) << "carried by the vehicle";
    vehicle->removeChild(soldier);
    // Here the root's networkable is the soldier's own, so the soldier stays grouped although it
    // has a parent.
    holder->addChild(soldier);
    EXPECT_TRUE(grouped()) << "the holder stands for nothing of its own";
    holder->removeChild(soldier);
}

// An object with an object id of its own, as the world gives it (owner
// groups are keyed by the root's id).
template <class Base>
class Numbered final : public Base {
public:
    // The static counter belongs to one instantiation, so numbers are distinct among objects of
    // the same Base. Counting starts at 1, which leaves 0 for an entry without a root.
    explicit Numbered(worldtest::TestTemplate* t) : Base(t)
    {
        static std::uint32_t next = 0;
        this->m_objectId = ++next;
    }
};

// The collection as the rule states it, worked out afresh from the
// manager's maps: the capture order (unscoped entries by id, then the
// prioritised ones by id but disabled objects and kits), the changed entries
// with their masks, and the owner groups keyed by root.
struct PlainCollection {
    std::vector<const NetworkableBase*> captures;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint32_t>>> changed;
    std::map<std::uint32_t, std::vector<std::pair<world::IObject*, std::uint16_t>>> owners;
};

// Reads entries, groups and masks without calling captureState, so it leaves no trace in the
// capture log. It takes the manager's groups as given: what it checks is the collection, not the
// grouping.
PlainCollection plainCollection(const NetworkManager& manager)
{
    PlainCollection out;
    // Logs each member, changed or not, and joins the masks per group: 0x1 and 0x4 in one group
    // give 0x5.
    auto capture = [&](const RegistrationEntry* entry) {
        // Full width even for an entry with fewer groups, so the comparison can index each slot
        // and the unused ones must be 0.
        std::vector<std::uint32_t> masks(NetworkManager::kMaxGroups, 0u);
        bool any = false;
        for (std::size_t g = 0; g < entry->groups.size() && g < masks.size(); ++g)
            for (NetworkableBase* n : entry->groups[g]) {
                out.captures.push_back(n);
                masks[g] |= static_cast<TestNetworkable*>(n)->mask;
                any = any || static_cast<TestNetworkable*>(n)->mask != 0;
            }
        // An entry with nothing but zero masks was captured, but is not listed as changed.
        if (any)
            out.changed.emplace_back(entry->id, masks);
    };
    // This pass has no exception for disabled objects or kits.
    for (const auto& [id, entry] : manager.getUnscopedEntries())
        capture(entry);
    for (const auto& [id, entry] : manager.getEntries()) {
        // The full map holds the unscoped entries too; without this check they would be captured
        // twice.
        if (manager.getUnscopedEntries().count(id))
            continue;
        NetworkableBase* n = entry->first();
        world::IObject* o = entry->object();
        // Skipping the capture does not end the entry's turn: a disabled object or a kit can still
        // join an owner group below. An entry without an object is captured.
        if (!(o && ((o->getFlags() & world::OFIsDisabled) || world::templateClassOf(o) == kClassIdKitTemplate)))
            capture(entry);
        // Priority 0 can be captured above but stops here, and so does a networkable switched off
        // through enabled.
        if (!n || !o || !n->enabled || n->priority <= 0.0f)
            continue;
        world::IObject* root = world::getRoot(o);
        if (o->queryInterface(world::kIdPlayerControlObject) && o->getParent() && networkableOf(root) != n)
            continue;
        out.owners[root ? root->getObjectId() : 0u].emplace_back(n->owner, entry->id);
    }
    return out;
}

// A match's worth of registrations, removals, seating, disabling and state
// changes in a seeded order: after every collection the changed entries,
// the capture order and the owner groups are those the rule gives.
TEST_F(NetworkManagerTest, EveryCollectionOfAChangingSceneFollowsTheRule)
{
    // A fixed seed repeats the scene from run to run, so the step number in a failure can be
    // revisited.
    std::mt19937 random(96);
    // Gives 0 to n - 1. An n of 0 would make the modulo undefined, hence the empty checks before a
    // pick from a list.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The networkables keep this vector's address and live on until TearDown, so no collection may
    // run after the test body ends.
    std::vector<const NetworkableBase*> captured;
    // Built by hand because makeTemplate fixes the class id, which is what a kit is recognised by.
    // It joins m_templates to be released with the others.
    auto* kitTemplate = new worldtest::TestTemplate("kit", kClassIdKitTemplate, 90);
    m_templates.push_back(kitTemplate);
    std::vector<worldtest::TestTemplate*> kinds = {makeTemplate("crate", 1), makeTemplate("jeep", 2),
                                                   makeTemplate("wheel", 3), kitTemplate};
    // Networkables made by the scene log their captures.
    auto logged = [&](world::IObject* o) {
        if (TestNetworkable* n = nb(o))
            n->captures = &captured;
        return o;
    };
    // Objects registered and not yet removed; soldiers and vehicles are subsets of it, while a
    // vehicle's parts are reached through their parent. m_objects keeps the objects alive past
    // their removal.
    std::vector<world::IObject*> live;
    std::vector<world::IObject*> soldiers;
    std::vector<world::IObject*> vehicles;
    int checkedGroups = 0;
    int checkedChanges = 0;
    for (int step = 0; step < 300; ++step) {
        const int operations = 1 + pick(4);
        for (int k = 0; k < operations; ++k) {
            switch (pick(8)) {
            case 0: { // an object on its own, scoped, unscoped or not grouped
                // 1 and 2 allow an owner group, 0 gets an id but no group, and -1 goes to the
                // unscoped entries.
                const float priorities[] = {1.0f, 2.0f, 0.0f, -1.0f};
                auto* o = logged(object<Numbered<worldtest::CountingObject>>(kinds[pick(4)], info(priorities[pick(4)])));
                if (manager.registerObject(o, 0) != 0)
                    live.push_back(o);
                break;
            }
            case 1: { // a vehicle with parts in groups of their own
                auto* o = logged(object<Numbered<worldtest::CountingObject>>(kinds[1]));
                for (int c = pick(3); c > 0; --c)
                    o->addChild(logged(object<Numbered<worldtest::CountingObject>>(kinds[2], info(1.0f, pick(2) == 0))));
                if (manager.registerObject(o, 0) != 0) {
                    live.push_back(o);
                    vehicles.push_back(o);
                }
                break;
            }
            case 2: { // a player-controlled object
                auto* o = logged(object<Numbered<PlayerControlled>>(kinds[0]));
                if (manager.registerObject(o, 0) != 0) {
                    live.push_back(o);
                    soldiers.push_back(o);
                }
                break;
            }
            case 3: // a removal
                if (!live.empty()) {
                    const int i = pick(static_cast<int>(live.size()));
                    world::IObject* o = live[i];
                    // Detached first, so that the picked object is unregistered apart from the
                    // vehicle it may sit in.
                    if (o->getParent())
                        o->getParent()->removeChild(o);
                    // The id may already be 0, because removing a tree can take a
                    // player-controlled child's entry along, as the tree test shows.
                    if (TestNetworkable* n = nb(o); n && n->id != 0)
                        manager.unregisterObject(n->id);
                    live.erase(live.begin() + i);
                    std::erase(soldiers, o);
                    // A soldier left on a removed vehicle would still count as seated there, so it
                    // is taken off and can be seated again later.
                    if (std::find(vehicles.begin(), vehicles.end(), o) != vehicles.end()) {
                        std::erase(vehicles, o);
                        for (world::IObject* s : soldiers)
                            if (s->getParent() == o)
                                o->removeChild(s);
                    }
                }
                break;
            case 4: // seating or unseating
                if (!soldiers.empty() && !vehicles.empty()) {
                    // Works as a toggle: a seated soldier gets out, a standing one gets in, so
                    // none is added to a second parent.
                    world::IObject* s = soldiers[pick(static_cast<int>(soldiers.size()))];
                    if (s->getParent())
                        s->getParent()->removeChild(s);
                    else
                        vehicles[pick(static_cast<int>(vehicles.size()))]->addChild(s);
                }
                break;
            case 5: // disabled or enabled again
                // A disabled object stays registered: it drops out of the prioritised captures,
                // but its place in an owner group stands.
                if (!live.empty()) {
                    world::IObject* o = live[pick(static_cast<int>(live.size()))];
                    if (o->getFlags() & world::OFIsDisabled)
                        o->updateFlags(0, world::OFIsDisabled);
                    else
                        o->updateFlags(world::OFIsDisabled, 0);
                }
                break;
            case 6: // ghosting switched off or on
                // This bears on the owner groups alone; a networkable switched off is still
                // captured.
                if (!live.empty())
                    if (TestNetworkable* n = nb(live[pick(static_cast<int>(live.size()))]))
                        n->enabled = n->enabled ? 0 : 1;
                break;
            default: // the next state
                break;
            }
        }
        // Masks are drawn anew because a capture does not clear them. A live object changes about
        // one time in three, by a single bit from 0x1 to 0x10, and a direct child one time in two.
        // A seated soldier is reached both ways and keeps whichever value came last.
        for (world::IObject* o : live) {
            if (TestNetworkable* n = nb(o))
                n->mask = pick(3) == 0 ? 1u << pick(5) : 0u;
            for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
                if (TestNetworkable* n = nb(c))
                    n->mask = pick(2) == 0 ? 1u << pick(5) : 0u;
        }
        // Worked out before updateStates, from the state that call is about to read. The log is
        // emptied in between, so it holds this step's captures alone.
        const PlainCollection want = plainCollection(manager);
        captured.clear();
        manager.updateStates();
        // Comparing whole vectors catches a capture that is missing, doubled or out of place.
        ASSERT_EQ(captured, want.captures) << "step " << step;
        ASSERT_EQ(manager.getChangedEntries().size(), want.changed.size()) << "step " << step;
        // Compared by position, so the changed entries must also come in capture order.
        for (std::size_t i = 0; i < want.changed.size(); ++i) {
            const ChangedEntry& got = manager.getChangedEntries()[i];
            ASSERT_EQ(got.entry->id, want.changed[i].first) << "step " << step;
            for (int g = 0; g < NetworkManager::kMaxGroups; ++g)
                ASSERT_EQ(got.masks[g], want.changed[i].second[g]) << "step " << step << " group " << g;
            // The lookup by id must lead to the same element of the list, not to a copy.
            ASSERT_EQ(manager.findChanged(got.entry->id), &got);
        }
        // Equal sizes, together with each expected root being found, mean the manager has no extra
        // groups.
        ASSERT_EQ(manager.getOwnerGroups().size(), want.owners.size()) << "step " << step;
        for (const auto& [root, members] : want.owners) {
            const auto it = manager.getOwnerGroups().find(root);
            ASSERT_NE(it, manager.getOwnerGroups().end()) << "step " << step << " root " << root;
            ASSERT_EQ(it->second.size(), members.size()) << "step " << step << " root " << root;
            for (std::size_t i = 0; i < members.size(); ++i) {
                EXPECT_EQ(it->second[i].owner, members[i].first);
                EXPECT_EQ(it->second[i].entry->id, members[i].second);
            }
        }
        // Summed so that the end of the test can show the comparisons were not made on empty
        // lists.
        checkedGroups += static_cast<int>(want.owners.size());
        checkedChanges += static_cast<int>(want.changed.size());
    }
    // The scene reached what it is for.
    EXPECT_GT(checkedGroups, 1000);
    EXPECT_GT(checkedChanges, 1000);
    EXPECT_GT(live.size(), 20u);
    // Seated soldiers are detached before anything is unregistered, so a vehicle's removal does
    // not reach them. The id check below passes over those that lost their entry earlier.
    for (world::IObject* o : live)
        if (o->getParent())
            o->getParent()->removeChild(o);
    for (world::IObject* o : live)
        if (TestNetworkable* n = nb(o); n && n->id != 0)
            manager.unregisterObject(n->id);
}

} // namespace

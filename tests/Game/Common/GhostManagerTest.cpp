// Ghosting between a server end and a client end: new ghosts sent whole,
// the entry budget and the order of accumulated priority, lost state put
// back without what later packets carried again, removals and their
// resends, clearing, the object cache, the ghost limit, states too long for
// their length field, the 8-bit entry count, ghost data refused from a
// client, and the control-object update with its full and delta forms.

#include "GhostTestSupport.h"
#include "NetworkTestSupport.h"

#include "Game/Common/GhostIdTable.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Common/ServerConnection.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <vector>

namespace {

using namespace game;
using ghosttest::GhostWorld;
using ghosttest::ValueNetworkable;

// Joins a server end and a client end in one process. Each side has its own NetworkManager and
// object world, and an object and its twin share an id. No transport runs: send() copies the
// packet's bytes across and plays the part of the acknowledgements, so a test decides for each
// packet whether it arrives and when its fate becomes known.
class GhostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nettest::registerTestEvents();
        // The global serves the server side; the client's ghost stream is given its own manager on
        // the next line, so that ids resolve to the twins there and not to the server's objects.
        g_networkManager = &serverNm;
        clientEnd.getGhostStream()->setNetworkManager(&clientNm);
        serverEnd.setPlayer(&remote);
        clientEnd.setPlayer(&local);
        local.remote = false;
    }
    // The global points at a fixture member, which dies with the fixture, so it must not stay set
    // for the next test.
    void TearDown() override { g_networkManager = nullptr; }

    GhostManager& ghosts() { return *serverEnd.getGhostStream(); }

    // A server object and its client twin under the same id, released and
    // scoped at the priority.
    world::IObject* pair(const math::Vec3& at, float priority = 1.0f)
    {
        world::IObject* o = server.make(at);
        const std::uint16_t id = networkableOf(o)->id;
        // The twin is made at the origin whatever the server object's position is, so a matching
        // position later can only have come through a packet.
        clientObjects.push_back(client.make(math::Vec3(), 1.0f, id));
        serverEnd.setReleasedForTree(o, true);
        ghosts().setGhostDescriptor(server.entry(o), priority, false);
        return o;
    }
    world::IObject* twin(world::IObject* o) { return clientNm.findObject(networkableOf(o)->id); }

    // One packet from the server end; carried to the client when delivered,
    // its fate reported at once unless held.
    bool send(bool delivered = true, bool report = true)
    {
        // The tick rises before each use, so no two packets of a test are written at the same
        // tick.
        ghosts().update(++tick);
        EXPECT_TRUE(serverEnd.writePacket());
        net::BitStream& out = serverEnd.getPacketStream();
        // An empty stream means the server had nothing to say. The function leaves before the
        // report, so an idle call adds no fate that packetNotify would have to answer.
        if (out.getLength() == 0)
            return false;
        if (delivered) {
            // The length counts bits, so it is rounded up to whole bytes: 13 bits take (13 + 7) /
            // 8 = 2 bytes. The exact bit length is set again below, so the unused bits of the last
            // byte are not taken for data.
            std::vector<std::uint8_t> bytes(out.getData(), out.getData() + (out.getLength() + 7) / 8);
            net::BitStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            in.setLength(out.getLength());
            in.setMode(net::BitStream::kModeRead);
            EXPECT_TRUE(clientEnd.readPacket(&in)) << clientEnd.getFailure();
        }
        // With report false the packet stays in flight. The test must then call packetNotify
        // itself, once for each held packet and in the order they were sent.
        if (report) {
            EXPECT_TRUE(serverEnd.packetNotify(delivered));
        }
        return true;
    }

    NetworkManager serverNm;
    NetworkManager clientNm;
    GhostWorld server{serverNm};
    GhostWorld client{clientNm};
    // Declared after the managers and worlds, so both connections are destroyed before the objects
    // their ghosts refer to.
    ServerConnection serverEnd;
    Connection clientEnd;
    nettest::TestPlayer remote;
    nettest::TestPlayer local;
    std::vector<world::IObject*> clientObjects;
    int tick = 0;
};

TEST_F(GhostTest, NewGhostIsSentWholeAndActivatesItsTwin)
{
    world::IObject* o = pair(math::Vec3(1, 2, 3), 0.5f);
    ValueNetworkable* n = GhostWorld::net(o);
    n->value = 77;
    GhostManager::Ghost* g = ghosts().findGhost(n->id);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->priority, GhostManager::kMaxPriority); // whatever the scoped priority
    // A new ghost owes every state bit, which is what makes its first update a whole one.
    EXPECT_EQ(g->masks[0], 0xFFFFFFFFu);
    ASSERT_TRUE(send());
    world::IObject* t = twin(o);
    EXPECT_TRUE(clientNm.isInGhostSet(n->id));
    EXPECT_TRUE(GhostWorld::net(t)->lastFull);
    EXPECT_EQ(GhostWorld::net(t)->value, 77u);
    // The twin started at the origin, so the 2 was read from the packet.
    EXPECT_EQ(t->getAbsolutePosition().y, 2.0f);
    // Nothing changed: nothing queued, and the accumulated priority stays.
    EXPECT_EQ(g->masks[0], 0u);
    // The send above cleared the masks, and a ghost with no bits set gives the packet nothing to
    // carry.
    EXPECT_FALSE(send());
    EXPECT_EQ(g->accumulated, 0.0f);
}

TEST_F(GhostTest, UnreleasedObjectWaitsForTheReleaseSet)
{
    world::IObject* o = server.make(math::Vec3());
    // The twin is made by hand because pair() would release the object at once. Only the release
    // is missing here: the ghost is already scoped, yet it must not be written.
    client.make(math::Vec3(), 1.0f, networkableOf(o)->id);
    ghosts().setGhostDescriptor(server.entry(o), 1.0f, false);
    EXPECT_FALSE(send());
    serverEnd.setReleasedForTree(o, true);
    EXPECT_TRUE(send());
    EXPECT_TRUE(clientNm.isInGhostSet(networkableOf(o)->id));
}

TEST_F(GhostTest, BudgetTakesTheLargestAccumulatedPriorityFirst)
{
    std::vector<world::IObject*> objects;
    for (int i = 0; i < 100; ++i)
        objects.push_back(pair(math::Vec3(static_cast<float>(i), 0, 0)));
    int packets = 0;
    // Runs until an empty packet comes back, so every ghost has been sent once and owes nothing
    // when the priorities are set below.
    while (send())
        ++packets;
    EXPECT_EQ(packets, 3); // 40 + 40 + 20 new ghosts
    for (int i = 0; i < 100; ++i) {
        // Priorities run from 1 for object 0 to 100 for object 99, so the expected order is simply
        // the index from high to low.
        ghosts().setGhostDescriptor(server.entry(objects[i]), static_cast<float>(i + 1), false);
        // Makes all 100 ghosts owe their state again; without it there would be nothing to compete
        // for the budget.
        ghosts().markForFullUpdate(server.entry(objects[i]));
    }
    // Takes how often each twin has been read so far. The difference between two such lists shows
    // which objects the packet between them carried.
    auto reads = [&] {
        std::vector<int> r;
        for (world::IObject* o : objects)
            r.push_back(GhostWorld::net(twin(o))->reads);
        return r;
    };
    const std::vector<int> before = reads();
    // 40 of the 100 fit, so the packet takes the highest priorities, 61 to 100, which belong to
    // objects 60 to 99.
    ASSERT_TRUE(send());
    std::vector<int> after = reads();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(after[i] - before[i], i >= 60 ? 1 : 0) << i;
    // The others kept accumulating: the next packet takes 20 to 59.
    ASSERT_TRUE(send());
    // Objects 60 to 99 owe nothing now. Of the rest, 20 to 59 have gathered the most over the two
    // updates, and they fill the 40 places.
    const std::vector<int> third = reads();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(third[i] - after[i], (i >= 20 && i < 60) ? 1 : 0) << i;
}

TEST_F(GhostTest, LostBitsComeBackWithoutThoseCarriedAgain)
{
    world::IObject* o = pair(math::Vec3());
    ASSERT_TRUE(send());
    ValueNetworkable* n = GhostWorld::net(o);
    GhostManager::Ghost* g = ghosts().findGhost(n->id);
    // Lowered by hand, so that finding kMaxPriority after the loss shows that the loss raised it.
    g->priority = 1.0f;
    std::vector<ChangedEntry> changed(1);
    changed[0].entry = server.entry(o);
    // Packet A carries position and value, packet B the value again.
    changed[0].masks[0] = ValueNetworkable::kPosition | ValueNetworkable::kValue;
    ghosts().mergeChangedStates(changed);
    // Neither delivered nor reported, so the server does not yet know that A is lost when it
    // writes B.
    ASSERT_TRUE(send(false, false));
    changed[0].masks[0] = ValueNetworkable::kValue;
    ghosts().mergeChangedStates(changed);
    ASSERT_TRUE(send(true, false));
    // Reports go to the oldest open packet first, so this one speaks of A although B was written
    // after it.
    EXPECT_TRUE(serverEnd.packetNotify(false)); // A lost
    // A carried position and value, but B carried the value again later. Only the position has no
    // newer copy under way, so only its bit comes back.
    EXPECT_EQ(g->masks[0], ValueNetworkable::kPosition);
    EXPECT_EQ(g->priority, GhostManager::kMaxPriority);
    EXPECT_TRUE(serverEnd.packetNotify(true)); // B arrived
    // Forgets the masks written so far, so that the list holds just the resend.
    n->writtenMasks.clear();
    ASSERT_TRUE(send());
    ASSERT_EQ(n->writtenMasks.size(), 1u);
    EXPECT_EQ(n->writtenMasks[0], ValueNetworkable::kPosition);
}

// What changed is owed to exactly the ghosts of the changed objects, whether
// the merge walks the changes (more ghosts than changes) or the ghosts
// (more changes than ghosts).
TEST_F(GhostTest, MergeOwesWhatChangedToTheGhostsThatHoldIt)
{
    struct Case {
        int ghosted;
        std::vector<int> changed;
    };
    // Three ghosts against five changes, then ten ghosts against one, take the two ways of
    // walking. The others cover no changes, no ghosts, and changes to objects without a ghost,
    // which must be passed over: in the first case 5, 8 and 9.
    const Case cases[] = {{3, {0, 1, 5, 8, 9}}, {10, {2}}, {10, {}}, {0, {1, 2}}, {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const Case& c : cases) {
        // A connection of its own for each case, so no ghost of the case before is left in it.
        ServerConnection end;
        std::vector<world::IObject*> objects;
        for (int i = 0; i < 10; ++i)
            objects.push_back(server.make(math::Vec3(static_cast<float>(i), 0, 0)));
        // Takes in the newly made objects first, so that the second updateStates below finds only
        // the values changed in between.
        serverNm.updateStates();
        for (int i = 0; i < c.ghosted; ++i) {
            end.getGhostStream()->setGhostDescriptor(server.entry(objects[static_cast<std::size_t>(i)]), 1.0f, false);
            // New ghosts start with all bits set. Clearing them leaves only what the merge adds,
            // so any set bit afterwards means the object was owed.
            for (std::uint32_t& m : end.getGhostStream()->findGhost(networkableOf(objects[i])->id)->masks)
                m = 0;
        }
        for (int i : c.changed)
            GhostWorld::net(objects[static_cast<std::size_t>(i)])->value += 7;
        serverNm.updateStates();
        end.getGhostStream()->mergeChangedStates(serverNm);
        for (int i = 0; i < 10; ++i) {
            GhostManager::Ghost* g = end.getGhostStream()->findGhost(networkableOf(objects[i])->id);
            // Only the first c.ghosted objects were scoped. The merge must neither create ghosts
            // for the others nor drop one.
            ASSERT_EQ(g != nullptr, i < c.ghosted);
            if (!g)
                continue;
            const bool owed = std::any_of(std::begin(g->masks), std::end(g->masks), [](std::uint32_t m) { return m != 0; });
            EXPECT_EQ(owed, std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end())
                << "ghosts " << c.ghosted << ", object " << i;
        }
        // The server world is shared by all cases, so the objects go before the next case makes
        // its own ten.
        for (world::IObject* o : objects)
            server.destroy(o);
    }
}

// Ids keep rising through a long match: the table holds only the pages of
// the ids in use, and answers each id with its own value.
TEST(GhostIdTable, RisingIdsHoldOnlyThePagesOfTheIdsInUse)
{
    // The flag decides what happens to a page whose last id is cleared: false gives the page up,
    // true keeps it.
    for (const bool keep : {false, true}) {
        GhostIdTable<int> table(keep);
        std::vector<int> values(65536);
        for (int id = 0; id < 65536; ++id) {
            table.set(static_cast<std::uint16_t>(id), &values[static_cast<std::size_t>(id)]);
            // Clears the id 300 behind, so that exactly the latest 300 ids stay in use. At id 1000
            // those are 701 to 1000.
            if (id >= 300)
                table.set(static_cast<std::uint16_t>(id - 300), nullptr);
            if (id % 997 == 0) {
                ASSERT_EQ(table.find(static_cast<std::uint16_t>(id)), &values[static_cast<std::size_t>(id)]);
                if (id >= 300) {
                    ASSERT_EQ(table.find(static_cast<std::uint16_t>(id - 300)), nullptr);
                }
                if (!keep) {
                    // A page covers 256 ids, so 300 ids in a row can touch three pages at most:
                    // the end of one, a whole one and the start of a third.
                    ASSERT_LE(table.pageCount(), 3u) << "at id " << id;
                }
            }
        }
        EXPECT_EQ(table.find(65535), &values[65535]);
        // The last ids in use are 65236 to 65535, so 65000 was cleared long before.
        EXPECT_EQ(table.find(65000), nullptr);
        // The last 300 ids lie on the pages starting at 65024 and 65280, hence 2. When pages are
        // kept, all 65536 / 256 = 256 remain.
        EXPECT_EQ(table.pageCount(), keep ? 256u : 2u);
    }
}

TEST_F(GhostTest, GhostsThatLeaveAreRemovedAndLostRemovalsResentById)
{
    world::IObject* stays = pair(math::Vec3());
    world::IObject* leaves = pair(math::Vec3(5, 0, 0));
    ASSERT_TRUE(send());
    const std::uint16_t id = networkableOf(leaves)->id;
    ASSERT_TRUE(clientNm.isInGhostSet(id));
    // Begins a new pass over what is in scope. A ghost that is not described again before the next
    // packet counts as leaving, here the second object.
    ghosts().beginScopingPass(false);
    ghosts().setGhostDescriptor(server.entry(stays), 1.0f, false);
    // The removal's packet is lost; the ghost is gone at once.
    ASSERT_TRUE(send(false));
    EXPECT_EQ(ghosts().findGhost(id), nullptr);
    // The ghost and its index are already given up, so the lost removal can only be remembered by
    // the object's id.
    EXPECT_EQ(ghosts().getRemovalsToResend(), 1);
    EXPECT_TRUE(clientNm.isInGhostSet(id));
    ASSERT_TRUE(send());
    EXPECT_FALSE(clientNm.isInGhostSet(id));
    EXPECT_TRUE(clientNm.isInGhostSet(networkableOf(stays)->id));
    // The removal disables the client's object but does not destroy it, so the twin can still be
    // found.
    EXPECT_TRUE(twin(leaves)->getFlags() & world::OFIsDisabled);
    EXPECT_EQ(ghosts().getGhostCount(), 1);
}

// What a tool watching the client's ghost part sees: every entry, whether
// the client knows the object or not.
struct EntryRecorder final : IGhostEntryObserver {
    void onGhostEntry(int kind, std::uint16_t id, bool full, std::uint32_t bits) override
    {
        entries.push_back({kind, id, full, bits});
    }
    struct Entry {
        int kind;
        std::uint16_t id;
        bool full;
        std::uint32_t bits;
    };
    std::vector<Entry> entries;
};

TEST_F(GhostTest, EntryObserverSeesEveryEntryKnownOrNot)
{
    EntryRecorder recorder;
    // The recorder is a local while the client end belongs to the fixture, so the pointer is taken
    // back at the end of the test.
    clientEnd.getGhostStream()->setEntryObserver(&recorder);
    world::IObject* known = pair(math::Vec3());
    // An object without a twin on the client.
    world::IObject* unknown = server.make(math::Vec3(2, 0, 0));
    serverEnd.setReleasedForTree(unknown, true);
    ghosts().setGhostDescriptor(server.entry(unknown), 1.0f, false);
    ASSERT_TRUE(send());
    ASSERT_EQ(recorder.entries.size(), 2u);
    for (const EntryRecorder::Entry& e : recorder.entries) {
        EXPECT_EQ(e.kind, GhostManager::KindUpdate);
        // The entry's bits are reported even where the client has no object to read them, and
        // reading must go on behind such an entry to reach the next.
        EXPECT_GT(e.bits, 0u);
    }
    EXPECT_TRUE(clientNm.isInGhostSet(networkableOf(known)->id));

    recorder.entries.clear();
    ghosts().beginScopingPass(false);
    // Only the known object is described in this pass, so the other leaves. Its removal must be
    // reported although the client never held the object.
    ghosts().setGhostDescriptor(server.entry(known), 1.0f, false);
    ASSERT_TRUE(send());
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].kind, GhostManager::KindRemoval);
    EXPECT_EQ(recorder.entries[0].id, networkableOf(unknown)->id);
    clientEnd.getGhostStream()->setEntryObserver(nullptr);
}

TEST_F(GhostTest, RemovalOfAnUnregisteredObjectStillGoesOut)
{
    world::IObject* o = pair(math::Vec3());
    ASSERT_TRUE(send());
    // Taken while the object still exists, since it is needed for the check after the destruction.
    const std::uint16_t id = networkableOf(o)->id;
    // Must come before the destruction, because server.entry() needs the living object. From then
    // on the removal no longer depends on it.
    ghosts().markForRemoval(server.entry(o));
    server.destroy(o);
    ASSERT_TRUE(send());
    EXPECT_FALSE(clientNm.isInGhostSet(id));
    EXPECT_EQ(ghosts().getGhostCount(), 0);
}

TEST_F(GhostTest, ClearKeepsOnlyPermanentGhostsFullyDirty)
{
    world::IObject* permanent = server.make(math::Vec3());
    serverEnd.setReleasedForTree(permanent, true);
    // The negative priority marks the ghost as permanent, as the check below shows.
    ghosts().setGhostDescriptor(server.entry(permanent), -1.0f, false);
    pair(math::Vec3());
    // Sends until nothing is owed, so the full masks found after clear() were set by clear() and
    // are not left from the scoping.
    while (send()) {
    }
    ghosts().clear();
    ASSERT_EQ(ghosts().getGhostCount(), 1);
    GhostManager::Ghost* g = ghosts().findGhost(networkableOf(permanent)->id);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->permanent);
    for (std::uint32_t m : g->masks)
        EXPECT_EQ(m, 0xFFFFFFFFu);
}

TEST_F(GhostTest, ObjectInTheCacheUsesABudgetUnitButIsNotWritten)
{
    world::IObject* cached = pair(math::Vec3(), 100.0f);
    world::IObject* other = pair(math::Vec3(1, 0, 0));
    ghosts().setGhostDescriptor(server.entry(cached), 100.0f, false);
    ghosts().setGhostDescriptor(server.entry(other), 1.0f, false);
    // The first argument holds the flags to set and the second those to clear, so the call further
    // down takes the flag off again.
    cached->updateFlags(world::OFIsLocatedInObjectCache, 0);
    ASSERT_TRUE(send());
    EXPECT_FALSE(clientNm.isInGhostSet(networkableOf(cached)->id));
    EXPECT_TRUE(clientNm.isInGhostSet(networkableOf(other)->id));
    GhostManager::Ghost* g = ghosts().findGhost(networkableOf(cached)->id);
    // The ghost was picked and its accumulated priority spent, although nothing was written for
    // it.
    EXPECT_EQ(g->accumulated, 0.0f);
    EXPECT_EQ(g->masks[0], 0xFFFFFFFFu); // its bits wait
    cached->updateFlags(0, world::OFIsLocatedInObjectCache);
    ASSERT_TRUE(send());
    EXPECT_TRUE(clientNm.isInGhostSet(networkableOf(cached)->id));
}

TEST_F(GhostTest, GhostLimitRefusesFurtherObjects)
{
    std::vector<world::IObject*> objects;
    // Goes two past the limit, so exactly two objects are refused. None is released, which shows
    // that a ghost takes up an index whether or not it may be sent.
    for (int i = 0; i < GhostManager::kMaxGhosts + 2; ++i) {
        world::IObject* o = server.make(math::Vec3());
        ghosts().setGhostDescriptor(server.entry(o), 1.0f, false);
        objects.push_back(o);
    }
    EXPECT_EQ(ghosts().getGhostCount(), GhostManager::kMaxGhosts);
    EXPECT_EQ(ghosts().getGhostLimitRefusals(), 2);
    EXPECT_EQ(ghosts().findGhost(networkableOf(objects.back())->id), nullptr);
    // A freed index is taken by the next object.
    ghosts().beginScopingPass(false);
    // No ghost was described in the new pass, so all of them leave and their indices become free.
    ghosts().removeLeavingGhosts(true);
    // The last object was refused above and now gets a ghost, so a refusal does not bar an object
    // for good.
    ghosts().setGhostDescriptor(server.entry(objects.back()), 1.0f, false);
    EXPECT_NE(ghosts().findGhost(networkableOf(objects.back())->id), nullptr);
}

TEST_F(GhostTest, StateLongerThanItsLengthFieldIsRefused)
{
    world::IObject* big = pair(math::Vec3());
    // The length field has 11 bits and ends at 2^11 - 1 = 2047. The 13-bit field used further down
    // reaches 8191, so the same state fits there.
    GhostWorld::net(big)->paddingBits = 2100; // more than 2047 bits with the header fields
    world::IObject* small = pair(math::Vec3(1, 0, 0));
    // Makes the packet large, so that the state is kept out by its length field and not by the
    // packet's size.
    serverEnd.setPacketSize(1000);
    ASSERT_TRUE(send());
    EXPECT_FALSE(clientNm.isInGhostSet(networkableOf(big)->id));
    EXPECT_TRUE(clientNm.isInGhostSet(networkableOf(small)->id));
    EXPECT_GE(ghosts().getOversizeStates(), 1);

    // A demo recording's 13-bit field carries it.
    ServerConnection demo(true, 10);
    g_networkManager = &serverNm;
    demo.setReleasedForTree(big, true);
    demo.getGhostStream()->setGhostDescriptor(server.entry(big), 1.0f, false);
    demo.getGhostStream()->update(1);
    ASSERT_TRUE(demo.writePacket());
    EXPECT_EQ(demo.getGhostStream()->getOversizeStates(), 0);
    EXPECT_EQ(demo.getGhostStream()->getEntriesThisPacket(), 1);
}

TEST_F(GhostTest, EntryCountNeverPassesWhatEightBitsCount)
{
    ServerConnection demo(true, 10);
    GhostManager& g = *demo.getGhostStream();
    // 255 is the largest count that 8 bits can hold, so a budget of this size leaves no room for
    // removals counted on top of it.
    ASSERT_EQ(g.getGhostBudget(), 255);
    std::vector<world::IObject*> objects;
    for (int i = 0; i < 400; ++i) {
        world::IObject* o = server.make(math::Vec3());
        demo.setReleasedForTree(o, true);
        g.setGhostDescriptor(server.entry(o), 1.0f, false);
        objects.push_back(o);
    }
    // 100 removals whose packet is lost wait to be resent.
    g.beginScopingPass(false);
    // Describes only objects 100 to 399 again, which turns the first 100 ghosts into leaving ones.
    for (int i = 100; i < 400; ++i)
        g.setGhostDescriptor(server.entry(objects[i]), 1.0f, false);
    for (int i = 0; i < 100; ++i)
        g.markForFullUpdate(server.entry(objects[i]));
    g.update(1);
    ASSERT_TRUE(demo.writePacket());
    EXPECT_EQ(g.getEntriesThisPacket(), 255);
    int removed = 0;
    // Writes on until the 100 leaving ghosts are gone and 300 remain. The bound of 5 ends the loop
    // if they never go.
    while (g.getGhostCount() > 300 && removed < 5) {
        g.update(2);
        ASSERT_TRUE(demo.writePacket());
        ++removed;
    }
    // Answers the first packet and each one written in the loop, removed + 1 in all, so the <= is
    // needed. Stopping one short would leave a packet, and perhaps its removals, in flight.
    for (int i = 0; i <= removed; ++i)
        ASSERT_TRUE(demo.packetNotify(false));
    EXPECT_EQ(g.getRemovalsToResend(), 100);
    // Now 300 full updates and 100 resent removals want a place, 400 entries for a count that ends
    // at 255.
    for (int i = 100; i < 400; ++i)
        g.markForFullUpdate(server.entry(objects[i]));
    g.update(3);
    ASSERT_TRUE(demo.writePacket());
    EXPECT_EQ(g.getEntriesThisPacket(), 255);
    // The removals all went out, so they took 100 of the 255 entries and left 155 for updates.
    EXPECT_EQ(g.getRemovalsToResend(), 0);
    // The header's count says exactly that many.
    net::BitStream& out = demo.getPacketStream();
    net::BitStream in(out.getData(), (out.getLength() + 7) / 8);
    in.setLength(out.getLength());
    in.setMode(net::BitStream::kModeRead);
    // A packet opens with one flag each for input, events and ghosts. The ghost part follows with
    // 32 bits and then the 8-bit entry count.
    EXPECT_FALSE(in.readBool()); // no input
    EXPECT_FALSE(in.readBool()); // no events
    EXPECT_TRUE(in.readBool());
    (void)in.readUInt(32);
    EXPECT_EQ(in.readUInt(8), 255u);
}

TEST_F(GhostTest, ServerDropsAClientThatSendsGhostData)
{
    net::BitStream packet(16);
    packet.writeBool(false); // input
    packet.writeBool(false); // events
    packet.writeBool(true);  // ghosts
    const std::uint32_t zero = 0;
    packet.writeBits(&zero, 32);
    // A count of zero and no control update make the ghost part well formed but empty, so the
    // server refuses it for being there at all, not for its content.
    packet.writeBits(&zero, 8);
    packet.writeBool(false);
    packet.setMode(net::BitStream::kModeRead);
    EXPECT_FALSE(serverEnd.readPacket(&packet));
    EXPECT_NE(serverEnd.getFailure().find("ghost"), std::string::npos);

    // The same three flags, all off. That this packet is accepted shows that the ghost flag alone
    // made the difference.
    net::BitStream quiet(4);
    quiet.writeBool(false);
    quiet.writeBool(false);
    quiet.writeBool(false);
    quiet.setMode(net::BitStream::kModeRead);
    // The first server end has already failed, so the accepted packet needs one without that
    // history.
    ServerConnection fresh;
    EXPECT_TRUE(fresh.readPacket(&quiet));
}

TEST_F(GhostTest, MalformedGhostPartsFailTheClientRead)
{
    world::IObject* o = pair(math::Vec3());
    const std::uint32_t id = networkableOf(o)->id;
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::uint32_t length; // of a kind-1 entry
        bool cut;
    };
    // Each case breaks one thing: a kind that is not accepted, a declared length of 5 bits that
    // the state read does not match, and a packet that ends right after the kind.
    const Case cases[] = {
        {"kind 2", 2, 0, false},
        {"length differs from the state", 1, 5, false},
        {"entry cut short", 1, 0, true},
    };
    for (const Case& c : cases) {
        // A failed connection keeps its failure text, so each case gets a new one. It uses the
        // client's manager, so the id leads to a real twin.
        Connection fresh;
        fresh.getGhostStream()->setNetworkManager(&clientNm);
        net::BitStream packet(64);
        packet.writeBool(false);
        packet.writeBool(false);
        packet.writeBool(true);
        const std::uint32_t t = 1, count = 1;
        packet.writeBits(&t, 32);
        packet.writeBits(&count, 8);
        packet.writeBool(false);
        packet.writeBits(&c.kind, 2);
        if (!c.cut) {
            packet.writeBits(&id, 16);
            packet.writeBool(false);
            packet.writeBits(&c.length, 11);
            const std::uint32_t bits = 3, pad = 0;
            packet.writeBits(&bits, 3);
            packet.writeBits(&pad, 32);
        }
        packet.setMode(net::BitStream::kModeRead);
        EXPECT_FALSE(fresh.readPacket(&packet)) << c.name;
        EXPECT_FALSE(fresh.getFailure().empty()) << c.name;
    }
}

// ------------------------------------------------------------------ control object

class ControlUpdateTest : public GhostTest {
protected:
    // Puts the remote player into a soldier on the server and the local player into its twin, with
    // an empty input history. The control update can then be tested apart from ordinary ghosts.
    void SetUp() override
    {
        GhostTest::SetUp();
        soldierTemplate = server.makeTemplate(world::kClassIdSoldierTemplate);
        vehicle = server.make(math::Vec3(10, 0, 0), 1.0f, 0, soldierTemplate);
        clientVehicle = client.make(math::Vec3(), 1.0f, networkableOf(vehicle)->id);
        serverEnd.setReleasedForTree(vehicle, true);
        remote.vehicle = vehicle;
        local.vehicle = clientVehicle;
        remote.history.reset(0);
        serverEnd.state = 4;
        // No test on this fixture scopes a ghost either, so send() returns true only when a
        // control update was written.
        serverEnd.scopingEnabled = false;
    }
    // Applies a new input of the client.
    void input()
    {
        PackedPlayerInput in;
        remote.history.push(in);
        remote.history.takeOldest();
    }
    bool sendControl(bool delivered = true)
    {
        // The control update has to be prepared before send() writes the packet. The tick rises
        // here and again in send(), so each call uses two ticks.
        serverEnd.updateControlObject(++tick);
        return send(delivered);
    }

    worldtest::TestTemplate* soldierTemplate = nullptr;
    world::IObject* vehicle = nullptr;
    world::IObject* clientVehicle = nullptr;
};

TEST_F(ControlUpdateTest, OnlyANewInputSendsAnUpdate)
{
    input();
    remote.controlValue = 42;
    ASSERT_TRUE(sendControl());
    EXPECT_EQ(clientEnd.getGhostStream()->getReceivedSequence(), remote.history.getCurrentSequence());
    EXPECT_EQ(local.controlValueRead, 42u);
    EXPECT_EQ(clientEnd.getGhostStream()->getContext().x, 10.0f); // the root position
    // Time has moved on but no input was applied since, so there is nothing new to confirm to the
    // client.
    EXPECT_FALSE(sendControl()); // no new input
    input();
    EXPECT_TRUE(sendControl());
}

TEST_F(ControlUpdateTest, FullThenFiveDeltasAgainstTheAcknowledgedSlot)
{
    GhostManager& g = ghosts();
    struct Step {
        bool delta;
        int slot;
    };
    std::vector<Step> seen;
    // 13 steps are one full update and five deltas, twice, and then the third full one.
    for (int i = 0; i < 13; ++i) {
        input();
        // The position moves through 10, 11 and 12 while the value below changes only every second
        // step, so some deltas carry both and others leave the value as it was.
        vehicle->setAbsolutePosition(math::Vec3(10.0f + static_cast<float>(i % 3), 0, 0));
        GhostWorld::net(vehicle)->value = static_cast<std::uint32_t>(i / 2);
        // Both are read before the send, because the update and the immediate report change them.
        const int deltasBefore = g.getDeltasLeft();
        const int ackBefore = g.getAcknowledgedSlot();
        ASSERT_TRUE(sendControl());
        // A delta needs a base that the client has confirmed and a delta left to spend. At step 0
        // there is no base; at step 6 the five deltas are used up, so slot 1 is filled.
        const bool delta = ackBefore >= 0 && deltasBefore > 0;
        seen.push_back({delta, delta ? ackBefore : g.getLastSavedSlot()});
        // Both ends agree on the state after each update.
        EXPECT_EQ(clientVehicle->getAbsolutePosition().x, vehicle->getAbsolutePosition().x) << i;
        EXPECT_EQ(GhostWorld::net(clientVehicle)->value, GhostWorld::net(vehicle)->value) << i;
    }
    // full 0, five deltas on 0, full 1, five deltas on 1, full 2.
    ASSERT_EQ(seen.size(), 13u);
    EXPECT_FALSE(seen[0].delta);
    EXPECT_EQ(seen[0].slot, 0);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(seen[i].delta) << i;
        EXPECT_EQ(seen[i].slot, 0) << i;
    }
    EXPECT_FALSE(seen[6].delta);
    EXPECT_EQ(seen[6].slot, 1);
    EXPECT_TRUE(seen[7].delta);
    EXPECT_EQ(seen[7].slot, 1);
    EXPECT_FALSE(seen[12].delta);
    // The client holds the same snapshot under the same slot.
    const ReferenceStateBuffer& a = g.getSnapshot(1);
    const ReferenceStateBuffer& b = clientEnd.getGhostStream()->getSnapshot(1);
    ASSERT_EQ(a.getUsed(), b.getUsed());
    EXPECT_EQ(std::memcmp(a.getData(), b.getData(), static_cast<std::size_t>(a.getUsed())), 0);
}

TEST_F(ControlUpdateTest, LostFullKeepsTheOldBaseAndNewObjectStartsFull)
{
    GhostManager& g = ghosts();
    input();
    ASSERT_TRUE(sendControl());
    ASSERT_EQ(g.getAcknowledgedSlot(), 0);
    // Uses up the five deltas of slot 0, so that the next update has to be a full one.
    for (int i = 0; i < 5; ++i) {
        input();
        ASSERT_TRUE(sendControl());
    }
    input();
    ASSERT_TRUE(sendControl(false)); // the full update of slot 1 is lost
    EXPECT_EQ(g.getLastSavedSlot(), 1);
    // The client never received slot 1, so a delta against it could not be applied there. The
    // confirmed base stays slot 0.
    EXPECT_EQ(g.getAcknowledgedSlot(), 0);
    input();
    ASSERT_TRUE(sendControl());
    EXPECT_EQ(g.getAcknowledgedSlot(), 0); // a delta against slot 0 again
    // The lost full update had refilled the count to 5, and this delta used one.
    EXPECT_EQ(g.getDeltasLeft(), 4);

    // Entering another object: the next update is full.
    world::IObject* car = server.make(math::Vec3(3, 0, 0));
    client.make(math::Vec3(), 1.0f, networkableOf(car)->id);
    serverEnd.setReleasedForTree(car, true);
    remote.vehicle = car;
    input();
    // Called apart from send() so the state between the two can be checked: the change of object
    // drops the confirmed base before any packet is written.
    serverEnd.updateControlObject(++tick);
    EXPECT_EQ(g.getAcknowledgedSlot(), -1);
    ASSERT_TRUE(send());
    // The slots go on from 1 to 2, although slot 1 was never confirmed.
    EXPECT_EQ(g.getLastSavedSlot(), 2);
    EXPECT_EQ(g.getAcknowledgedSlot(), 2);
}

// Hands out one kit.
struct KitServices final : ghosttest::StandInGhostingServices {
    // Answers with the kit for whatever object is asked about, so the crate's case shows that the
    // update itself leaves the kit out for an object that is no soldier.
    world::IObject* getKit(world::IObject*) override { return kit; }
    world::IObject* kit = nullptr;
};

TEST_F(ControlUpdateTest, UpdateSaysWhetherASoldierAndItsKitAreConcerned)
{
    KitServices services;
    setGhostingServices(&services);
    world::IObject* kit = server.make(math::Vec3());
    world::IObject* crate = server.make(math::Vec3(1, 0, 0));
    serverEnd.setReleasedForTree(crate, true);
    struct Case {
        const char* name;
        world::IObject* vehicle;
        world::IObject* kit;
        // Holds just the fields that are present: each flag decides whether the next field exists,
        // so the list ends at the first 0.
        std::vector<std::uint32_t> flags; // has soldier, has kit, kit id
    };
    const std::uint32_t kitId = networkableOf(kit)->id;
    const Case cases[] = {
        {"soldier without a kit", vehicle, nullptr, {1, 0}},
        {"soldier with a kit", vehicle, kit, {1, 1, kitId}},
        {"object that is no soldier", crate, kit, {0}},
    };
    for (const Case& c : cases) {
        remote.vehicle = c.vehicle;
        services.kit = c.kit;
        input();
        serverEnd.updateControlObject(++tick);
        // The packet is taken apart by hand here, so send() is not used and the tick is not raised
        // a second time.
        ghosts().update(tick);
        ASSERT_TRUE(serverEnd.writePacket()) << c.name;
        net::BitStream& out = serverEnd.getPacketStream();
        net::BitStream in(out.getData(), (out.getLength() + 7) / 8);
        in.setLength(out.getLength());
        in.setMode(net::BitStream::kModeRead);
        in.readUInt(2); // no input, no events
        ASSERT_TRUE(in.readBool()) << c.name;
        in.readUInt(32);
        in.readUInt(8);
        ASSERT_TRUE(in.readBool()) << c.name; // a control update
        in.readUInt(12);
        in.readUInt(32);
        in.readVec3(); // the context is always there
        EXPECT_EQ(in.readUInt(16), networkableOf(c.vehicle)->id) << c.name;
        EXPECT_FALSE(in.readBool()) << c.name; // no second object
        std::vector<std::uint32_t> flags{in.readUInt(1)};
        // Reading on after a 0 would take bits of the following data for a flag or a kit id.
        if (flags[0]) {
            flags.push_back(in.readUInt(1));
            if (flags[1])
                flags.push_back(in.readUInt(16));
        }
        EXPECT_EQ(flags, c.flags) << c.name;
        // Reported as arrived although no client read it. The second case keeps the same soldier,
        // so its update can be a delta and must still name the kit.
        ASSERT_TRUE(serverEnd.packetNotify(true));
    }
    // The services object is a local of this test, so the global setting must not outlive it.
    setGhostingServices(nullptr);
}

TEST_F(ControlUpdateTest, SnapshotBeyondItsCapacityIsRefused)
{
    ReferenceStateBuffer buffer;
    std::vector<std::uint8_t> bytes(1025);
    EXPECT_FALSE(buffer.append(bytes.data(), 1025));
    // The full 1024 bytes still fit after the refused 1025, so a refused append leaves nothing
    // behind, not even a part.
    EXPECT_TRUE(buffer.append(bytes.data(), 1024));
    EXPECT_FALSE(buffer.append(bytes.data(), 1));
    std::uint8_t b = 0;
    buffer.clear();
    // Taking a byte from an emptied buffer is reported as a failure, just as adding one to a full
    // buffer is.
    EXPECT_FALSE(buffer.consume(&b, 1));
}

} // namespace

// The spawn manager and its groups: network ids (unique, in range, refused
// past the range), free groups, the events the clients get, membership and
// availability, which groups a player is offered, position quantisation,
// the client's copies from events and the group's network state.

#include "SpawnWorld.h"

#include "../../../Scene/Object/NeutralPlayer.h"

#include "Core/SettingsRepository.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using game::kNoSpawnGroup;
using game::SpawnGroup;
using spawntest::SpawnWorld;

TEST(SpawnManagerNetworkIds, LowGroupsTakeTheLowestFreeIdAndHighGroupsIdPlus386)
{
    SpawnWorld w;
    // For low groups the order of creation decides, not the group number: 7 is created first and
    // takes 515, then 3 takes 516.
    ASSERT_EQ(w.manager->createGroup(7), 7u);
    ASSERT_EQ(w.manager->createGroup(3), 3u);
    EXPECT_EQ(w.manager->getGroup(7)->getNetworkId(), 515);
    EXPECT_EQ(w.manager->getGroup(3)->getNetworkId(), 516);
    ASSERT_EQ(w.manager->createGroup(192), 192u);
    ASSERT_EQ(w.manager->createGroup(255), 255u);
    // The high groups have fixed ids: 192 + 386 = 578 and 255 + 386 = 641. They start right after
    // 577, the last id for low groups.
    EXPECT_EQ(w.manager->getGroup(192)->getNetworkId(), 578);
    EXPECT_EQ(w.manager->getGroup(255)->getNetworkId(), 641);
    EXPECT_EQ(w.network.lookupIdEntry(641) != nullptr, true) << "registered with the network manager";
    // A second creation of an existing group is refused and does not hand back the group that is
    // there.
    EXPECT_EQ(w.manager->createGroup(7), kNoSpawnGroup) << "an id that exists";

    // A removed group's id goes to the next low group, and never an id
    // another group still holds.
    w.manager->removeGroup(7);
    EXPECT_EQ(w.network.lookupIdEntry(515), nullptr);
    ASSERT_EQ(w.manager->createGroup(9), 9u);
    EXPECT_EQ(w.manager->getGroup(9)->getNetworkId(), 515);
    ASSERT_EQ(w.manager->createGroup(10), 10u);
    // Group 9 has taken the freed 515 and group 3 still holds 516, so 517 is the lowest id left.
    EXPECT_EQ(w.manager->getGroup(10)->getNetworkId(), 517);
}

TEST(SpawnManagerNetworkIds, TheSixtyFourthLowGroupAndIdsAbove255AreRefused)
{
    SpawnWorld w;
    // The low range runs from 515 to 577, which is 63 ids. The group numbers below 192 would allow
    // more groups than that, so it is the network ids that run out.
    for (std::uint32_t id = 0; id < 63; ++id)
        ASSERT_EQ(w.manager->createGroup(id), id);
    EXPECT_EQ(w.manager->getGroup(62)->getNetworkId(), 577);
    // The next id would be 578, which belongs to group 192. The creation fails as a whole and
    // leaves no group without an id behind.
    EXPECT_EQ(w.manager->createGroup(63), kNoSpawnGroup);
    EXPECT_EQ(w.manager->getGroup(63), nullptr);
    EXPECT_EQ(w.manager->createGroup(256), kNoSpawnGroup);
    EXPECT_EQ(w.manager->getGroup(256), nullptr);
    EXPECT_EQ(w.manager->getGroups().size(), 63u);
    // A spawn point naming a group past 255 joins nothing.
    spawntest::TestPoint& point = w.point(300);
    // With kNoSpawnGroup the manager takes the group from the point's own number, here 300, and
    // that group cannot be created.
    EXPECT_FALSE(w.manager->addSpawnPoint(&point, kNoSpawnGroup));
}

TEST(SpawnManagerFreeGroups, TheLowestFreeIdFrom192Up)
{
    SpawnWorld w;
    w.manager->createGroup(192);
    w.manager->createGroup(193);
    EXPECT_EQ(w.manager->createFreeGroup(), 194u);
    ASSERT_NE(w.manager->getGroup(194), nullptr);
    // With 192 to 194 taken, 61 more groups fill the range up to 255, and the next call finds
    // nothing free.
    for (std::uint32_t id = 195; id <= 255; ++id)
        ASSERT_EQ(w.manager->createFreeGroup(), id);
    EXPECT_EQ(w.manager->createFreeGroup(), kNoSpawnGroup);
    // The squads' road: a free group with its team and squad.
    w.manager->removeGroup(200);
    // Group 200 has just been removed and is the only free one, so the squad must get exactly this
    // number.
    EXPECT_EQ(w.manager->createSquadSpawnGroup(2, 4), 200);
    EXPECT_EQ(w.manager->getGroup(200)->getTeam(), 2);
    EXPECT_EQ(w.manager->getGroup(200)->getSquadId(), 4);
}

TEST(SpawnManagerEvents, CreationAndRemovalAreAnnouncedAndClearSaysNothing)
{
    SpawnWorld w;
    spawntest::TestPoint& point = w.point(5);
    // The x of 600 lies outside the default world, which reaches 512 to each side, so it is sent
    // as the highest byte, while z at 0 gives the middle one.
    point.position = math::Vec3(600.0f, 3.0f, 0.0f);
    ASSERT_TRUE(w.manager->addSpawnPoint(&point, kNoSpawnGroup));
    // The team is set after the group was announced, so the event already sent keeps -1, while the
    // event made for a joining client further down carries 2.
    w.manager->getGroup(5)->setTeam(2);
    auto created = w.server.of<game::CreateSpawnGroupEvent>();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->groupId, 5);
    EXPECT_EQ(created[0]->networkId, 515);
    EXPECT_EQ(created[0]->team, -1) << "no control point gave it a team";
    EXPECT_TRUE(created[0]->flags[2]) << "announced with its first member";

    // What a joining client is told: the group as it stands.
    game::NetworkEvent* joining = w.manager->makeCreateEvent(*w.manager->getGroup(5));
    auto* now = static_cast<game::CreateSpawnGroupEvent*>(joining);
    EXPECT_EQ(now->team, 2);
    EXPECT_TRUE(now->flags[0]) << "available to a human";
    EXPECT_FALSE(now->flags[1]);
    EXPECT_TRUE(now->flags[2]);
    EXPECT_EQ(now->positionX, 255);
    EXPECT_EQ(now->positionZ, 127);
    // The caller owns the event that makeCreateEvent returns and has to release it.
    joining->release();

    // A squad's group is announced with its squad's team.
    const int squadGroup = w.manager->createSquadSpawnGroup(1, 3);
    created = w.server.of<game::CreateSpawnGroupEvent>();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1]->groupId, squadGroup);
    EXPECT_EQ(created[1]->team, 1);
    w.manager->removeGroup(static_cast<std::uint32_t>(squadGroup));

    w.manager->removeGroup(5);
    auto removed = w.server.of<game::RemoveSpawnGroupEvent>();
    // The squad's group was removed first, so the removal of group 5 is the second entry.
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[1]->groupId, 5);
    EXPECT_EQ(removed[1]->networkId, 515);
    w.manager->removeGroup(5);
    EXPECT_EQ(w.server.of<game::RemoveSpawnGroupEvent>().size(), 2u) << "an unknown id does nothing";

    w.manager->createGroup(1);
    w.manager->createGroup(200);
    // The numbers come from a counter that starts at 1, and each pair of control point and number
    // keeps the one it was given: (7, 2) gets 1 both times. Group 1 exists already and the counter
    // does not skip it.
    EXPECT_EQ(w.manager->getControlPointGroupId(7, 2), 1u);
    EXPECT_EQ(w.manager->getControlPointGroupId(7, 3), 2u);
    EXPECT_EQ(w.manager->getControlPointGroupId(7, 2), 1u);
    const std::size_t before = w.server.sent.size();
    w.manager->clear();
    EXPECT_TRUE(w.manager->getGroups().empty());
    // Clearing sends no events, yet the network ids must be given back: 515 was held by group 1
    // and 200 + 386 = 586 by group 200.
    EXPECT_EQ(w.server.sent.size(), before);
    EXPECT_EQ(w.network.lookupIdEntry(515), nullptr);
    EXPECT_EQ(w.network.lookupIdEntry(586), nullptr);
    EXPECT_EQ(w.manager->getControlPointGroupId(9, 9), 1u) << "the control point counter starts again";
}

TEST(SpawnGroupMembers, AiOnlyMembersAndAvailability)
{
    SpawnWorld w;
    spawntest::TestPoint& bots = w.point(4);
    // The two switches are separate: onlyForAi makes the group count as one for AI, and takesHuman
    // is the point's answer when it is asked for a human.
    bots.onlyForAi = true;
    bots.takesHuman = false;
    ASSERT_TRUE(w.manager->addSpawnPoint(&bots, kNoSpawnGroup));
    SpawnGroup* group = w.manager->getGroup(4);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->getAiOnly());
    // The argument says whether an AI is asking, so the same group is closed to a human and open
    // to a bot.
    EXPECT_FALSE(group->isAvailable(false));
    EXPECT_TRUE(group->isAvailable(true));

    spawntest::TestPoint& everyone = w.point(4);
    ASSERT_TRUE(w.manager->addSpawnPoint(&everyone, kNoSpawnGroup));
    // One member that is not only for AI is enough to clear the mark for the whole group.
    EXPECT_FALSE(group->getAiOnly());
    EXPECT_TRUE(group->isAvailable(false));
    EXPECT_EQ(group->pickSpawnPoint(false), &everyone) << "the one member that takes a human";

    // The block closes the group to bots only; a human is turned away once the group is disabled.
    group->setBlockedForAI(true);
    EXPECT_FALSE(group->isAvailable(true));
    group->setEnabled(false);
    EXPECT_FALSE(group->isAvailable(false));
    group->setEnabled(true);

    // The members are asked anew at each call, so a changed answer takes effect at once. The group
    // is enabled and has members, but with nobody to take the player it is not available.
    everyone.takesHuman = false;
    EXPECT_EQ(group->pickSpawnPoint(false), nullptr) << "every member refuses";
    EXPECT_FALSE(group->isAvailable(false));

    // Removal keeps aiOnly as it is; hasMembers follows the list.
    w.manager->removeSpawnPoint(&everyone);
    w.manager->removeSpawnPoint(&bots);
    EXPECT_FALSE(group->getHasMembers());
    // The manager keeps its own list of points, and removing a point must take it out of that list
    // as well as out of its group.
    EXPECT_TRUE(w.manager->getSpawnPoints().empty());
}

TEST(SpawnGroupMembers, PointsOfOneControlPointAndGroupNumberShareAGroupAndItsPosition)
{
    SpawnWorld w;
    // Both points name group 1, but only the first has a control point. They still share the
    // group, and since the second joins last, its id of -1 replaces the 7.
    spawntest::TestPoint& a = w.point(1);
    spawntest::TestPoint& b = w.point(1);
    a.controlPointId = 7;
    a.position = math::Vec3(10.0f, 0.0f, 2.0f);
    b.position = math::Vec3(20.0f, 4.0f, 6.0f);
    ASSERT_TRUE(w.manager->addSpawnPoint(&a, kNoSpawnGroup));
    ASSERT_TRUE(w.manager->addSpawnPoint(&b, kNoSpawnGroup));
    SpawnGroup* group = w.manager->getGroup(1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getSpawnPoints().size(), 2u);
    EXPECT_EQ(group->getControlPointId(), -1) << "the last point's control point id";
    const math::Vec3 p = group->getPosition();
    // The group stands at the mean of its members: (10 + 20) / 2 = 15, (0 + 4) / 2 = 2 and (2 + 6)
    // / 2 = 4.
    EXPECT_FLOAT_EQ(p.x, 15.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 4.0f);
    // With a group id the point is put there (not created) and told so.
    spawntest::TestPoint& c = w.point(0);
    EXPECT_TRUE(w.manager->addSpawnPoint(&c, 1));
    EXPECT_EQ(c.group, 1);
    spawntest::TestPoint& d = w.point(0);
    // A given group id has to exist: unlike a group named by the point itself, 44 is not created
    // on the way.
    EXPECT_FALSE(w.manager->addSpawnPoint(&d, 44));
    EXPECT_EQ(w.manager->getGroup(44), nullptr);
    // A client registers nothing.
    w.logic.server = false;
    spawntest::TestPoint& e = w.point(2);
    EXPECT_FALSE(w.manager->addSpawnPoint(&e, kNoSpawnGroup));
    EXPECT_FALSE(w.manager->addSpawnPoint(nullptr, kNoSpawnGroup));
}

TEST(SpawnManagerListing, GroupsForAPlayer)
{
    SpawnWorld w;
    // Each point creates its own group, since the group number is the point's number. Team and
    // squad can be set only after that.
    auto add = [&](std::uint32_t id, int team, int squad, bool aiOnly) {
        spawntest::TestPoint& p = w.point(static_cast<int>(id));
        p.onlyForAi = aiOnly;
        w.manager->addSpawnPoint(&p, kNoSpawnGroup);
        w.manager->getGroup(id)->setTeam(team);
        w.manager->getGroup(id)->setSquadId(squad);
    };
    add(1, 1, -1, false);
    add(2, 2, -1, false);
    add(3, 1, 3, false);
    add(4, 1, -1, true);
    add(5, 1, 5, false);
    w.manager->createGroup(6);
    w.manager->getGroup(6)->setTeam(1); // no members

    // A player is offered the groups of his team that have members and no squad. A squad member
    // also gets his squad's group, but its leader does not, and a bot also gets the groups for AI
    // only. Group 6 has no member and appears nowhere.
    const struct {
        const char* who;
        int team, squad;
        bool leader, ai;
        std::vector<std::uint32_t> groups;
    } cases[] = {
        {"team 1, no squad", 1, 0, false, false, {1}},
        {"team 2", 2, 0, false, false, {2}},
        {"squad 3 member", 1, 3, false, false, {1, 3}},
        {"squad 3 leader", 1, 3, true, false, {1}},
        {"squad 5 member", 1, 5, false, false, {1, 5}},
        {"team 1 bot", 1, 0, false, true, {1, 4}},
    };
    for (const auto& c : cases) {
        worldtest::NeutralPlayer player("p", 1, c.team);
        player.squad = c.squad;
        player.squadLeader = c.leader;
        if (c.ai)
            player.changeFlags({world::PFIsAi, 0});
        EXPECT_EQ(w.manager->getGroupsForPlayer(&player), c.groups) << c.who;
    }
    EXPECT_TRUE(w.manager->getGroupsForPlayer(nullptr).empty());
    // This list goes by team and members alone, so it includes the squad groups and the one for AI
    // only, but not the empty group 6.
    EXPECT_EQ(w.manager->getGroupsOfTeam(1), (std::vector<std::uint32_t>{1, 3, 4, 5}));
    EXPECT_TRUE(w.manager->hasUsableGroupOfOtherTeam(1));
    EXPECT_TRUE(w.manager->hasUsableGroupOfOtherTeam(2));
    w.manager->removeGroup(1);
    w.manager->removeGroup(3);
    w.manager->removeGroup(4);
    w.manager->removeGroup(5);
    // Groups 2 and 6 are left. Group 2 is of the asking team, and group 6 is of the other one but
    // empty.
    EXPECT_FALSE(w.manager->hasUsableGroupOfOtherTeam(2)) << "group 6 has no member";
}

TEST(SpawnGroupQuantisation, BytesOverTheWorldsExtent)
{
    // The byte is (coordinate + size / 2) / size * 255, cut down to a whole number and kept within
    // 0 to 255. For 100 in 256 that is 228 / 256 * 255 = 227.1, so 227, and for 0 it is 127.5, so
    // 127. A world of size 0 gives 0.
    const struct {
        float coordinate;
        int worldSize;
        int byte;
    } cases[] = {
        {0.0f, 1024, 127}, {600.0f, 1024, 255}, {-600.0f, 1024, 0}, {512.0f, 1024, 255},
        {-512.0f, 1024, 0}, {200.0f, 256, 255}, {100.0f, 256, 227}, {0.0f, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::quantiseSpawnGroupCoordinate(c.coordinate, c.worldSize), c.byte)
            << c.coordinate << " in " << c.worldSize;
    EXPECT_FLOAT_EQ(game::dequantiseSpawnGroupCoordinate(255, 1024), 512.0f);
    EXPECT_FLOAT_EQ(game::dequantiseSpawnGroupCoordinate(0, 1024), -512.0f);
}

TEST(SpawnManagerClient, CopiesFromEventsOnlyUnderTheGroupsNetworkIds)
{
    SpawnWorld w;
    w.logic.server = false;
    // The first flag arrives as enabled and the third as has members, as the checks below show.
    const bool flags[3] = {true, false, true};
    w.manager->createGroupFromServer(4, 2, flags, 255, 0, 515);
    SpawnGroup* group = w.manager->getGroup(4);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getTeam(), 2);
    EXPECT_TRUE(group->getEnabled());
    EXPECT_TRUE(group->getHasMembers());
    // The client's copy has no spawn points to ask, so its answer rests on the enabled flag it was
    // sent.
    EXPECT_TRUE(group->isAvailable(false)) << "a client asks no more than enabled";
    EXPECT_FLOAT_EQ(group->getPosition().x, 512.0f);
    EXPECT_FLOAT_EQ(group->getPosition().z, -512.0f);
    EXPECT_TRUE(w.server.sent.empty()) << "a client announces nothing";

    // These three fail because of the network id alone: 515 is held by group 4, and the accepted
    // range runs from 514 to 641. None of them may leave a group 5 behind, or the valid call
    // afterwards would only update it.
    EXPECT_EQ(w.manager->createGroupFromEvent(5, 515, 1, true, false, true, 0, 0), kNoSpawnGroup) << "id held";
    EXPECT_EQ(w.manager->createGroupFromEvent(5, 513, 1, true, false, true, 0, 0), kNoSpawnGroup) << "below";
    EXPECT_EQ(w.manager->createGroupFromEvent(5, 642, 1, true, false, true, 0, 0), kNoSpawnGroup) << "above";
    EXPECT_EQ(w.manager->getGroup(5), nullptr);
    EXPECT_EQ(w.manager->createGroupFromEvent(5, 514, 1, true, false, true, 0, 0), 5u);
    // An existing group takes the new values and keeps its id.
    EXPECT_EQ(w.manager->createGroupFromEvent(4, 600, 1, false, false, true, 0, 0), 4u);
    EXPECT_EQ(group->getTeam(), 1);
    // The update named 600, which is free and in range, but a group that is already registered is
    // not moved to another id.
    EXPECT_EQ(group->getNetworkId(), 515);

    w.manager->removeGroupFromServer(4);
    EXPECT_EQ(w.manager->getGroup(4), nullptr);
    EXPECT_EQ(w.network.lookupIdEntry(515), nullptr);
    // Removing a group the client does not know has to pass without effect.
    w.manager->removeGroupFromServer(77);
}

TEST(SpawnGroupNetworkState, AServerWritesWhatChangedAndAClientReadsIt)
{
    SpawnWorld w;
    spawntest::TestPoint& p = w.point(3);
    p.position = math::Vec3(0.0f, 0.0f, 600.0f);
    ASSERT_TRUE(w.manager->addSpawnPoint(&p, kNoSpawnGroup));
    SpawnGroup* server = w.manager->getGroup(3);
    server->setTeam(2);
    server->setSquadId(4);
    std::uint32_t mask = 0;
    // The call compares the group with what was recorded last, sets a bit for each difference and
    // then records the new state, which is why the second call finds nothing.
    ASSERT_TRUE(server->captureState(mask));
    EXPECT_EQ(mask, SpawnGroup::kMaskPosition | SpawnGroup::kMaskTeam | SpawnGroup::kMaskAvailable |
                        SpawnGroup::kMaskHasMembers | SpawnGroup::kMaskSquad)
        << "the first record was filled before the group had members or a team";
    std::uint32_t again = 0;
    server->captureState(again);
    EXPECT_EQ(again, 0u) << "nothing changed since";

    std::uint8_t buffer[64] = {};
    net::BitStream out(buffer, sizeof buffer);
    // The mask 0x3f asks for all six parts whether or not they have changed, as a client that has
    // nothing yet would need.
    ASSERT_TRUE(server->writeUpdate(out, nullptr, 0x3f, 0));
    // The parts add up to 37 bits, the first six of which are the mask itself.
    EXPECT_EQ(out.getPosition(), 6u + 1 + 4 + 1 + 1 + 16 + 8);

    auto* client = new SpawnGroup(3, false);
    client->attach(nullptr);
    net::BitStream in(nullptr, 0);
    in.setReadBuffer(buffer, sizeof buffer);
    ASSERT_TRUE(client->readUpdate(in, 0.0f, false, nullptr, 0));
    EXPECT_EQ(client->getTeam(), 2);
    EXPECT_EQ(client->getSquadId(), 4);
    EXPECT_TRUE(client->getHasMembers());
    EXPECT_TRUE(client->getEnabled());
    // The z of 600 was sent as 255, so the client puts the group at the edge of the world, 512,
    // and not at its real place.
    EXPECT_FLOAT_EQ(client->getPosition().z, 512.0f);
    EXPECT_FLOAT_EQ(client->getPosition().y, 0.0f);

    // A cut update leaves the client's copy as it was.
    const std::uint8_t cut[1] = {0x3f};
    // The single byte holds the six mask bits, all of them set, and two more, so the reading runs
    // out of bits before the parts are complete.
    net::BitStream short1(nullptr, 0);
    short1.setReadBuffer(cut, 1);
    EXPECT_FALSE(client->readUpdate(short1, 0.0f, false, nullptr, 0));
    EXPECT_EQ(client->getTeam(), 2);
    client->release();

    // No room: false, and the stream's error is cleared.
    std::uint8_t tiny[1] = {};
    // One byte has room for 8 of the 37 bits.
    net::BitStream full(tiny, sizeof tiny);
    EXPECT_FALSE(server->writeUpdate(full, nullptr, 0x3f, 0));
    EXPECT_FALSE(full.hasError());
}

// The position is quantised by the world size settings as they stand at
// each capture: a changed, removed or replaced setting moves the group's
// coordinates although the group stays where it is.
TEST(SpawnGroupNetworkState, TheCapturedPositionFollowsTheWorldSizeSettings)
{
    SpawnWorld w;
    core::SettingsRepository* settings = core::g_settingsRepository;
    ASSERT_NE(settings, nullptr);
    const char* names[2] = {"GLSWorldSizeX", "GLSWorldSizeZ"};
    // An absent setting has to be told from one with the value 0, so that the end of the test can
    // remove it again and not write a 0.
    bool had[2] = {};
    int kept[2] = {};
    for (int i = 0; i < 2; ++i) {
        had[i] = settings->hasInt(names[i]);
        kept[i] = settings->getInt(names[i], 0);
        settings->setInt(names[i], 2048);
    }
    spawntest::TestPoint& p = w.point(3);
    p.position = math::Vec3(300.0f, 0.0f, -300.0f);
    ASSERT_TRUE(w.manager->addSpawnPoint(&p, kNoSpawnGroup));
    SpawnGroup* server = w.manager->getGroup(3);
    // The team and the other parts do not matter here, so only the position bit is returned. Each
    // call also records the state, so the next one compares with it.
    auto capture = [&] {
        std::uint32_t mask = 0;
        server->captureState(mask);
        return mask & SpawnGroup::kMaskPosition;
    };
    capture();
    EXPECT_EQ(capture(), 0u);

    // In a world of 2048 the x of 300 gives the byte 164. In one of 512 the edge is at 256, so the
    // group is now outside and the byte becomes 255.
    settings->setInt("GLSWorldSizeX", 512);
    EXPECT_EQ(capture(), SpawnGroup::kMaskPosition) << "a smaller world puts the group at its edge";
    EXPECT_EQ(capture(), 0u);
    std::uint8_t buffer[16] = {};
    net::BitStream out(buffer, sizeof buffer);
    ASSERT_TRUE(server->writeUpdate(out, nullptr, SpawnGroup::kMaskPosition, 0));
    auto* client = new SpawnGroup(3, false);
    client->attach(nullptr);
    net::BitStream in(nullptr, 0);
    in.setReadBuffer(buffer, sizeof buffer);
    ASSERT_TRUE(client->readUpdate(in, 0.0f, false, nullptr, 0));
    EXPECT_FLOAT_EQ(client->getPosition().x, 256.0f);
    // The z was quantised in a world of 2048, where one step of the byte is about 8 units, so it
    // comes back only to within one step.
    EXPECT_NEAR(client->getPosition().z, -300.0f, 2048.0f / 255.0f);
    client->release();

    settings->removeInt("GLSWorldSizeX");
    // With the default of 1024 the x gives 202 in place of 255.
    EXPECT_EQ(capture(), SpawnGroup::kMaskPosition) << "a removed setting is the default size again";

    // Another repository without the settings: both sizes are the default.
    auto* other = new core::SettingsRepository();
    core::g_settingsRepository = other;
    // The x was at the default size already; here it is z that changes, from 90 in a world of 2048
    // to 52 in one of 1024.
    EXPECT_EQ(capture(), SpawnGroup::kMaskPosition);
    EXPECT_EQ(capture(), 0u);
    // The old repository is put back before the other one is released, and with it z returns to a
    // size of 2048, which the last capture sees as a change.
    core::g_settingsRepository = settings;
    other->release();
    EXPECT_EQ(capture(), SpawnGroup::kMaskPosition);

    for (int i = 0; i < 2; ++i) {
        if (had[i])
            settings->setInt(names[i], kept[i]);
        else
            settings->removeInt(names[i]);
    }
}

} // namespace

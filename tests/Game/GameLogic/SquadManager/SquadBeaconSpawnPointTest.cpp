// The squad beacon and the squad's spawn point: switching a squad's beacon
// off frees the point from the thrown beacon it stood on, and a beacon
// switched on, or the state a client is told, leaves the point alone.

#include "SquadTestSupport.h"

#include "Game/Common/ISpawnManager.h"

#include <gtest/gtest.h>

namespace {

// A spawn point that records the carrier it is linked to.
class RecordingPoint final : public game::ISpawnPoint {
public:
    math::Vec3 getPosition(bool) override { return math::Vec3(); }
    math::Vec3 getRotation() override { return math::Vec3(); }
    bool getEnterOnSpawn() override { return false; }
    bool getEnterOnSpawnAiOnly() override { return false; }
    bool getSetsPose() override { return false; }
    std::string getVehicleTemplate() override { return {}; }
    world::IObject* getRootObject() override { return nullptr; }
    void linkToCarrier(world::IObject* carrier) override
    {
        linked = carrier != nullptr;
        ++links;
    }
    bool isLinkedToCarrier() override { return linked; }
    bool linked = true;
    int links = 0;
};

// The one squad point of team 1, squad 4.
class OneSquadPoint final : public game::ISpawnManager {
public:
    game::ISpawnGroup* findSpawnGroup(int) override { return nullptr; }
    bool findSquadSpawnPoint(int team, int squadId, game::SquadSpawnPointEntry& entry) override
    {
        if (team != 1 || squadId != 4)
            return false;
        entry.point = &point;
        entry.active = point.linked;
        return true;
    }
    RecordingPoint point;
};

TEST(SquadBeaconSpawnPoint, SwitchingTheBeaconOffFreesTheSquadsPointFromIt)
{
    squadtest::SquadWorld w;
    w.add(1, 1);
    ASSERT_TRUE(w.squads().joinSquad(1, 4, 1));
    OneSquadPoint spawns;
    game::ISpawnManager* saved = game::g_spawnManager;
    game::g_spawnManager = &spawns;
    w.squads().setSquadBeacon(true, 1, 1, 4, math::Vec3(5.0f, 0.0f, 5.0f), false);
    EXPECT_EQ(spawns.point.links, 0) << "switching on leaves the link to the throw";
    w.squads().setSquadBeacon(false, 1, 1, 4, math::Vec3(), true);
    EXPECT_EQ(spawns.point.links, 0) << "a client's copy of the state changes no point";
    w.squads().setSquadBeacon(false, 1, 1, 4, math::Vec3(), false);
    EXPECT_EQ(spawns.point.links, 1);
    EXPECT_FALSE(spawns.point.linked);
    game::g_spawnManager = saved;
}

} // namespace

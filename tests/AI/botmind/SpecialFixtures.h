#pragma once
// The world of the special behaviours (bridge repair, mine clearing,
// fleeing): a bot of the plan fixture whose items, threat to its vehicle
// and target memory the caller sets, on a field of 10 m navigation mesh
// cells (200 x 50 m), with the mine manager over that mesh, one squad
// manager whose squad world reaches every point unless told otherwise, the
// strategic object manager with tracked objects whose geometry the caller
// gives, and a soldier's Armament: slot 0 the tool (weapon type 1), 1 the
// repair item (type 4), 2 the rifle, 3 the camouflage device (type 6).

#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/MineManager.h"
#include "AI/Main/TargetRecord.h"
#include "PathFollowerFixtures.h"
#include "PatternFixtures.h"
#include "SensingFixtures.h"
#include "SquadFixtures.h"

#include <map>
#include <memory>
#include <vector>

namespace ai::test {

inline std::vector<std::vector<int>> specialField()
{
    std::vector<std::vector<int>> cells(5, std::vector<int>(20));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 20; ++c)
            cells[r][c] = (r / 2) * 10 + c / 2;
    return cells;
}

// A mine's transform at (x, 0, z), its forward axis +z.
inline math::Mat4 mineAt(float x, float z)
{
    math::Mat4 m;
    m.setRow(0, math::Vec3(1, 0, 0));
    m.setRow(1, math::Vec3(0, 1, 0));
    m.setRow(2, math::Vec3(0, 0, 1));
    m.setRow(3, math::Vec3(x, 0, z));
    return m;
}

// A bot whose items, threat and target memory the caller sets.
class SpecialBot final : public Bot {
public:
    using Bot::Bot;
    bool hasItemType4() const override { return items[4]; }
    bool hasItemType5() const override { return items[5]; }
    bool hasItemType6() const override { return items[6]; }
    float getSensingValueB() const override { return threat; }
    const std::map<int, TargetRecord>* getSensingRecords() const override { return &records; }

    bool items[7] = {};
    float threat = 0.0f;
    std::map<int, TargetRecord> records;
};

// Where the tracked objects are, as the game reports them: the object's
// position, the radius given and the forward axis (a site with no other
// tracked object near it repairs along it).
class TrackedGeometry final : public ITrackedObjectGeometry {
public:
    bool getGeometry(IAIObject* object, math::Vec3& position, float& radius, math::Vec3& forwardAxis) override
    {
        auto it = radii.find(object);
        if (it == radii.end())
            return false;
        position = object->getPosition();
        radius = it->second;
        forwardAxis = forward;
        return true;
    }
    std::map<IAIObject*, float> radii;
    math::Vec3 forward{1.0f, 0.0f, 0.0f};
};

// Every mine settled at once; set 0 is the mesh's map.
class SpecialMineServices final : public MineManagerServices {
public:
    bool isMineReady(int) override { return true; }
    double now() override { return clock; }
    std::uint32_t nextRandom() override { return 0u; }
    int mapOfSet(int set) override { return set == 0 ? 0 : -1; }
    double clock = 0.0;
};

struct SpecialWorld : PatternFixture {
    static constexpr int kBotPlayer = 3;

    SpecialWorld() : mesh(squares(specialField(), 10.0f)), mines(&mineServices, &mesh.manager)
    {
        bot = std::make_unique<SpecialBot>(&player, 0, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(),
                                           &table, 1, nullptr, nullptr, false);
        player.index = kBotPlayer;
        objects.setTrackedObjectGeometry(&geometry);
        mines.initMap(0, 1);
        radio.gameTime = world.timer.gameTime;
        bot->setMessaging(std::make_unique<BotMessaging>(*bot, radio));
    }
    ~SpecialWorld()
    {
        if (BotSquadMember* member = bot->getSquadMember())
            member->clearActivity();
        bot->setSquadMember(nullptr);
    }
    // The world's managers are the library's instances.
    bool ready() const
    {
        return initialised && mesh.built && AIStrategicObjectManager::getInstance() == &objects &&
               MineManager::instance() == &mines;
    }
    SpecialBot& me() { return static_cast<SpecialBot&>(*bot); }

    // The bot's soldier at the point, armed; the player's seat object.
    PlacedObject& soldierAt(const math::Vec3& at)
    {
        PlacedObject& s = placeOwn(bit(ITSoldier), at);
        s.mobile.topSpeed = 4.0f;
        arm(s);
        player.vehicle = &s.object;
        return s;
    }
    bool arm(PlacedObject& o)
    {
        tool.weaponType = 1;
        tool.activateInput = game::PIWeaponSelect1;
        tool.fireInput = game::PIFire;
        repairItem.weaponType = 4;
        repairItem.activateInput = game::PIWeaponSelect2;
        rifle.weaponType = 0;
        rifle.activateInput = game::PIWeaponSelect3;
        camouflage.weaponType = 6;
        camouflage.activateInput = game::PIWeaponSelect4;
        camouflage.fireInput = game::PIFire;
        armament.weapons[0] = &tool;
        armament.weapons[1] = &repairItem;
        armament.weapons[2] = &rifle;
        armament.weapons[3] = &camouflage;
        o.object.armament = &armament;
        return factory->createComponent(o.handle, PITArmament, true);
    }
    // The bot joins squad 1 of side 1; null when it cannot.
    BotSquad* joinSquad(const math::Vec3& at)
    {
        squads.world.addPlayer(kBotPlayer, 1, true, at);
        BotSquad* squad = squads.manager.getSquad(1, 1);
        BotSquadMember* member = squad ? squad->addMember(squads.world, kBotPlayer) : nullptr;
        if (!member)
            return nullptr;
        bot->setSquadMember(member);
        return squad;
    }
    // A bridge section marked for repair.
    PlacedObject& section(const math::Vec3& at, float radius)
    {
        PlacedObject& s = place(bit(ITObstacle), at);
        s.physical.radius = radius;
        geometry.radii[&s.object] = radius;
        objects.addTrackedObject(&s.object);
        objects.updateTrackedObjects();
        objects.setTrackedObjectMark(&s.object, -1);
        return s;
    }
    // A mine of the mine manager, settled; false when the manager did not
    // find it on the mesh.
    bool layMine(int id, float x, float z)
    {
        mines.addMine(0, id, mineAt(x, z), 3.0f);
        mineServices.clock += 1.0;
        mines.update();
        int area = -1, polygon = -1;
        mines.getMineLocation(id, area, polygon);
        return area != -1 && polygon != -1;
    }

    FollowerWorld mesh;
    SpecialMineServices mineServices;
    MineManager mines;
    SquadFixture squads;
    AIStrategicObjectManager objects;
    TrackedGeometry geometry;
    ScriptedRadioWorld radio;
    ScriptedWeapon tool, repairItem, rifle, camouflage;
    ScriptedArmament armament;
};

} // namespace ai::test

// The sample mod's crew carrier: its script loads without an error line and
// makes a driver's root with a gunner and two passengers, each with its own
// camera and entry point, and a heat target that never expires; every
// template's save runs on fresh templates and saves the same bytes again.

#include "PcoTestSupport.h"

#include "Game/Objects/Game/ObjectTreeFunctions.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Weapons/AimComponents/RecoilCompRuntime.h"
#include "Game/Objects/Weapons/AimComponents/ZoomCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/MultiFireCompRuntime.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Game/TargetObject.h"
#include "Game/Objects/Game/TargetObjectTemplate.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"
#include "Game/Objects/Vehicle/EngineBase.h"
#include "Game/Objects/Game/Parachute.h"
#include "Game/Objects/Vehicle/FloatingBundleObject.h"
#include "Game/Objects/Vehicle/ForceObjectRuntime.h"
#include "Game/Objects/Vehicle/LandingGearObject.h"
#include "Game/Objects/Vehicle/MechLegsObject.h"
#include "Game/Objects/Vehicle/RotorObject.h"
#include "Game/Objects/Vehicle/WingObject.h"
#include "Game/Objects/Vehicle/SpringObject.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Core/SimulationClock.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IEntryPoint.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using game::PlayerControlObject;

std::string sampleVehicleScript(const char* file = "sample_carrier.con")
{
    std::ifstream in(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Objects/vehicles/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script's templates in the order it makes them: children first.
const struct {
    const char* type;
    const char* name;
} kSampleVehicleTemplates[] = {
    {"Camera", "sample_carrier_driver_camera"},
    {"Camera", "sample_carrier_gunner_camera"},
    {"Camera", "sample_carrier_left_camera"},
    {"Camera", "sample_carrier_right_camera"},
    {"EntryPoint", "sample_carrier_entry"},
    {"TargetObject", "sample_carrier_heat"},
    {"Spring", "sample_carrier_wheel"},
    {"RotationalBundle", "sample_carrier_steering"},
    {"Engine", "sample_carrier_engine"},
    {"SimpleObject", "sample_carrier_gun_barrel"},
    {"GenericFireArm", "sample_carrier_gun"},
    {"PlayerControlObject", "sample_carrier_gunner"},
    {"PlayerControlObject", "sample_carrier_passenger_left"},
    {"PlayerControlObject", "sample_carrier_passenger_right"},
    {"PlayerControlObject", "sample_carrier"},
};

// The direct children of an object answering the interface.
int sampleVehicleChildrenWith(world::IObject* parent, int interfaceId)
{
    int n = 0;
    for (world::IObject* c = parent->getFirstChild(); c; c = c->getNextSibling())
        if (c->queryInterface(interfaceId))
            ++n;
    return n;
}

// With the vehicle part kinds and the template components (the carrier's
// armor) registered as the program registers them.
class SampleVehicleTest : public pcotest::PcoFixture {
protected:
    void SetUp() override
    {
        game::runVehiclePartTemplateRegistrations();
        game::runTemplateComponentRegistrations();
        PcoFixture::SetUp();
        parts = new game::VehiclePartTemplateModule();
        components = new game::TemplateComponentModule();
        for (core::IModule* m : {static_cast<core::IModule*>(parts), static_cast<core::IModule*>(components)}) {
            classes->registerServer(m);
            m->init();
        }
    }
    void TearDown() override
    {
        templates->deleteTemplates(false);
        for (core::IModule* m : {static_cast<core::IModule*>(components), static_cast<core::IModule*>(parts)}) {
            m->deinit();
            classes->unregisterServer(m);
            m->release();
        }
        PcoFixture::TearDown();
    }

    game::VehiclePartTemplateModule* parts = nullptr;
    game::TemplateComponentModule* components = nullptr;
};

TEST_F(SampleVehicleTest, CarrierHasItsFourPositionsWithCamerasAndEntryPoints)
{
    const std::string script = sampleVehicleScript();
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(withoutAddresses(run(script)), "");
    PlayerControlObject* carrier = make("sample_carrier");
    ASSERT_NE(carrier, nullptr);
    ASSERT_EQ(carrier->getPositions().size(), 4u);
    const char* names[] = {"sample_carrier", "sample_carrier_gunner", "sample_carrier_passenger_left",
                           "sample_carrier_passenger_right"};
    for (int id = 0; id < 4; ++id) {
        PlayerControlObject* p = position(carrier, id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(p->pcoTemplate()->getName(), names[id]) << id;
        EXPECT_EQ(p->getOwnCameras().size(), 1u) << names[id];
        EXPECT_NE(p->getActiveCamera(), nullptr) << names[id];
        EXPECT_EQ(sampleVehicleChildrenWith(p, world::kIdEntryPoint), 1) << names[id];
        // Nobody in it, no spawner: no team and no active weapon.
        EXPECT_EQ(p->getTeam(), 0) << names[id];
        for (int group = 0; group < PlayerControlObject::kWeaponGroups; ++group)
            EXPECT_EQ(p->getWeapon(group), nullptr) << names[id] << " group " << group;
    }
    EXPECT_EQ(sampleVehicleChildrenWith(carrier, world::kIdPlayerControlObject), 3);

    // The drive: a car's engine and its four wheels, each wheel finding it;
    // the front two hang on the steering axle, which the turn input turns.
    game::EngineBase* engine = nullptr;
    for (world::IObject* c = carrier->getFirstChild(); c; c = c->getNextSibling())
        if (auto* e = dynamic_cast<game::EngineBase*>(c))
            engine = e;
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getEngineType(), 2);
    int wheels = 0, steered = 0;
    for (world::IObject* c = engine->getFirstChild(); c; c = c->getNextSibling()) {
        if (auto* wheel = dynamic_cast<game::SpringObject*>(c)) {
            ++wheels;
            EXPECT_EQ(wheel->getEngine(), static_cast<physics::IWheelEngine*>(engine));
        }
        if (c->getTemplate() && c->getTemplate()->getName() == "sample_carrier_steering")
            for (world::IObject* w = c->getFirstChild(); w; w = w->getNextSibling())
                if (auto* wheel = dynamic_cast<game::SpringObject*>(w)) {
                    ++steered;
                    EXPECT_EQ(wheel->getEngine(), static_cast<physics::IWheelEngine*>(engine));
                }
    }
    EXPECT_EQ(wheels, 2);
    EXPECT_EQ(steered, 2);

    // The engine's heat: a heat target on the root that stays on until the
    // carrier is a wreck.
    std::vector<game::TargetObject*> heat;
    for (world::IObject* c = carrier->getFirstChild(); c; c = c->getNextSibling())
        if (auto* target = dynamic_cast<game::TargetObject*>(c))
            heat.push_back(target);
    ASSERT_EQ(heat.size(), 1u);
    EXPECT_EQ(heat[0]->getTargetType(), 2);
    auto* heatTemplate =
        static_cast<game::TargetObjectTemplate*>(heat[0]->getTemplate()->castToClass(game::kClassIdTargetObjectTemplate));
    ASSERT_NE(heatTemplate, nullptr);
    EXPECT_EQ(heatTemplate->getTimeToLive(), -1.0f);
    EXPECT_TRUE(heatTemplate->getDisableWhenWreck());
    EXPECT_FALSE(heatTemplate->getDisableWhenEmptyVehicle());
    // Its armor, which its wheels and positions find up the chain.
    auto* armor = static_cast<world::IArmorComponent*>(carrier->getExtension(world::kExtArmor, world::kExtArmor));
    ASSERT_NE(armor, nullptr);
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 500.0f);
    EXPECT_EQ(world::findArmor(position(carrier, 1)), static_cast<void*>(armor));
}

// The gunner's gun: three barrels fired in turn, magazines of 90, a kick
// of its own and a camera toggle.
TEST_F(SampleVehicleTest, TheGunnerHoldsAThreeBarrelGunThatFiresItsBarrelsInTurn)
{
    ASSERT_EQ(withoutAddresses(run(sampleVehicleScript())), "");
    PlayerControlObject* carrier = make("sample_carrier");
    ASSERT_NE(carrier, nullptr);
    PlayerControlObject* gunner = position(carrier, 1);
    ASSERT_NE(gunner, nullptr);
    game::GenericFireArm* gun = nullptr;
    for (world::IObject* c = gunner->getFirstChild(); c; c = c->getNextSibling())
        if (game::GenericFireArm* f = game::asGenericFireArm(c))
            gun = f;
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->getTemplate()->getName(), "sample_carrier_gun");
    auto* fire = dynamic_cast<game::MultiFireCompRuntime*>(
        static_cast<game::IFireComp*>(gun->getExtension(game::kIdFireComp, game::kIdFireComp)));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getBarrelCount(), 3);
    EXPECT_EQ(fire->getFireRate(), 2);
    auto* ammo = static_cast<game::IAmmoComp*>(gun->getExtension(game::kIdAmmoComp, game::kIdAmmoComp));
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(ammo->getMagazineCount(), 4);
    EXPECT_EQ(ammo->getMagazineRounds(0), 90);
    EXPECT_NE(dynamic_cast<game::WeaponBasedRecoilCompRuntime*>(
                  static_cast<game::IRecoilComp*>(gun->getExtension(game::kIdRecoilComp, game::kIdRecoilComp))),
              nullptr);
    EXPECT_NE(dynamic_cast<game::ToggleCameraCompRuntime*>(
                  static_cast<game::IZoomComp*>(gun->getExtension(game::kIdZoomComp, game::kIdZoomComp))),
              nullptr);

    // Shot after shot the barrels take their turn: 0, 1, 2, 0.
    std::vector<int> fired;
    for (int shot = 0; shot < 4; ++shot) {
        fire->launch(false, -1);
        fired.push_back(fire->getLastFiredBarrel());
        for (int n = 0; n < 5; ++n) {
            core::advanceTicks(1);
            fire->update(1.0f / 30.0f, 0);
        }
        fire->takeShotFinished();
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 1, 2, 0}));
}

// Each seat holds the firearms of its own parts: the gun is the gunner's
// alone, listed once in its fire group, and no other seat has a weapon.
// Parked in the object cache and handed out again, the carrier comes back
// with the gun in the gunner's lists once more, still once.
TEST_F(SampleVehicleTest, EachSeatHoldsItsOwnGunOnceAlsoAfterTheObjectCache)
{
    ASSERT_EQ(withoutAddresses(run(sampleVehicleScript())), "");
    PlayerControlObject* carrier = make("sample_carrier");
    ASSERT_NE(carrier, nullptr);
    PlayerControlObject* gunner = position(carrier, 1);
    ASSERT_NE(gunner, nullptr);
    world::IObject* gun = world::ObjectUtils::findObjectByTemplateName(gunner->getFirstChild(), "sample_carrier_gun");
    ASSERT_NE(gun, nullptr);
    auto seatsHoldOnlyTheGun = [&](const char* when) {
        EXPECT_EQ(gunner->getAllWeapons(), std::vector<world::IObject*>{gun}) << when;
        EXPECT_EQ(gunner->getWeapons(0), std::vector<world::IObject*>{gun}) << when;
        EXPECT_TRUE(gunner->getWeapons(1).empty()) << when;
        EXPECT_TRUE(gunner->getWeapons(2).empty()) << when;
        EXPECT_EQ(game::weaponIndexInPosition(gunner, gun), 0) << when;
        for (int id : {0, 2, 3})
            EXPECT_TRUE(position(carrier, id)->getAllWeapons().empty()) << when << " seat " << id;
    };
    seatsHoldOnlyTheGun("made");
    // Gathering again adds nothing.
    game::addPositionWeapons(gunner);
    game::addPositionWeapons(carrier);
    seatsHoldOnlyTheGun("gathered again");

    objects->deleteObject(carrier);
    objects->processDestroyedObjects();
    EXPECT_TRUE(gunner->getAllWeapons().empty()) << "parked: the lists are cleared";
    PlayerControlObject* again = make("sample_carrier");
    ASSERT_EQ(again, carrier) << "the parked carrier is handed out";
    ASSERT_EQ(position(carrier, 1), gunner);
    seatsHoldOnlyTheGun("restored");

    // A player in the gunner's seat has the gun selected in its group.
    pcotest::SeatPlayer bob("Bob", 4, 1);
    ASSERT_TRUE(gunner->enter(&bob));
    EXPECT_EQ(gunner->getWeapon(0), gun);
    gunner->exit();
}

TEST_F(SampleVehicleTest, EveryTemplateSavesTheSameBytesAfterItsSaveRuns)
{
    ASSERT_EQ(withoutAddresses(run(sampleVehicleScript())), "");
    std::vector<std::string> first;
    for (const auto& t : kSampleVehicleTemplates)
        first.push_back(save(t.name));
    EXPECT_NE(first.back().find("ObjectTemplate.addTemplate sample_carrier_gunner\n"), std::string::npos)
        << first.back();
    EXPECT_NE(first.back().find("ObjectTemplate.addTemplate sample_carrier_heat\n"), std::string::npos)
        << first.back();
    EXPECT_NE(first[5].find("ObjectTemplate.timeToLive -1\nObjectTemplate.targetType TTHeat\n"
                            "ObjectTemplate.disableWhenWreck 1\n"),
              std::string::npos)
        << first[5];

    templates->deleteTemplates(false);
    std::string again;
    for (std::size_t i = 0; i < first.size(); ++i)
        again += std::string("ObjectTemplate.create ") + kSampleVehicleTemplates[i].type + " " +
                 kSampleVehicleTemplates[i].name + "\n" + first[i];
    EXPECT_EQ(withoutAddresses(run(again)), "") << again;
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(save(kSampleVehicleTemplates[i].name), first[i]) << kSampleVehicleTemplates[i].name;
}

// The boat, the helicopter, the plane, the air transport and the tank: their
// scripts load without an error line and each vehicle carries its parts.
TEST_F(SampleVehicleTest, BoatHelicopterAndPlaneCarryTheirParts)
{
    const struct {
        const char* file;
        const char* root;
        int engineType;
        int hulls;
        int rotors;
        int wings;
        int gears;
        int engines;
        int wheels; // carried by the hull itself
    } vehicles[] = {{"sample_boat.con", "sample_boat", 9, 1, 0, 0, 0, 1, 0},
                    {"sample_helicopter.con", "sample_helicopter", 33, 0, 1, 0, 0, 4, 0},
                    {"sample_plane.con", "sample_plane", 1, 0, 0, 6, 1, 1, 3},
                    {"sample_air_transport.con", "sample_air_transport", 33, 0, 1, 0, 0, 4, 0},
                    {"sample_tank.con", "sample_tank", 6, 0, 0, 0, 0, 1, 0}};
    for (const auto& v : vehicles) {
        const std::string script = sampleVehicleScript(v.file);
        ASSERT_FALSE(script.empty()) << v.file;
        EXPECT_EQ(withoutAddresses(run(script)), "") << v.file;
        PlayerControlObject* vehicle = make(v.root);
        ASSERT_NE(vehicle, nullptr) << v.root;
        game::EngineBase* engine = nullptr;
        int hulls = 0, rotors = 0, wings = 0, gears = 0, engines = 0, wheels = 0;
        // The first engine drives the vehicle; the helicopter's others only
        // turn its body.
        for (world::IObject* c = vehicle->getFirstChild(); c; c = c->getNextSibling()) {
            if (auto* e = dynamic_cast<game::EngineBase*>(c)) {
                if (!engine)
                    engine = e;
                ++engines;
            }
            hulls += dynamic_cast<game::FloatingBundleObject*>(c) != nullptr;
            wings += dynamic_cast<game::WingObject*>(c) != nullptr;
            gears += dynamic_cast<game::LandingGearObject*>(c) != nullptr;
            wheels += dynamic_cast<game::SpringObject*>(c) != nullptr;
            if (auto* rotor = dynamic_cast<game::RotorObject*>(c)) {
                ++rotors;
                EXPECT_EQ(rotor->getEngine(), engine) << v.root;
            }
        }
        ASSERT_NE(engine, nullptr) << v.root;
        EXPECT_EQ(engine->getEngineType(), v.engineType) << v.root;
        EXPECT_EQ(hulls, v.hulls) << v.root;
        EXPECT_EQ(rotors, v.rotors) << v.root;
        EXPECT_EQ(wings, v.wings) << v.root;
        EXPECT_EQ(gears, v.gears) << v.root;
        EXPECT_EQ(engines, v.engines) << v.root;
        EXPECT_EQ(wheels, v.wheels) << v.root;
    }
}

// The walker, the parachute and the unmanned aircraft of the sample level:
// their scripts load without an error line, each object carries its parts,
// the walker's input reaches its legs through the vehicle, and every
// template saves the same bytes after its save ran on fresh templates.
TEST_F(SampleVehicleTest, WalkerParachuteAndUavCarryTheirPartsAndSaveTheSameBytes)
{
    const struct {
        const char* file;
        std::vector<std::pair<const char*, const char*>> templates; // type, name; children first
    } scripts[] = {
        {"sample_walker.con",
         {{"MechLegs", "sample_walker_legs"}, {"ForceObject", "sample_walker_balance"},
          {"PlayerControlObject", "sample_walker"}}},
        {"sample_parachute.con", {{"Parachute", "sample_parachute"}}},
        {"sample_uav.con", {{"ForceObject", "sample_uav_lift"}, {"PlayerControlObject", "sample_uav"}}},
    };
    for (const auto& script : scripts) {
        const std::string text = sampleVehicleScript(script.file);
        ASSERT_FALSE(text.empty()) << script.file;
        EXPECT_EQ(withoutAddresses(run(text)), "") << script.file;
    }

    PlayerControlObject* walker = make("sample_walker");
    ASSERT_NE(walker, nullptr);
    game::MechLegsObject* legs = nullptr;
    game::ForceObjectRuntime* balance = nullptr;
    for (world::IObject* c = walker->getFirstChild(); c; c = c->getNextSibling()) {
        legs = legs ? legs : dynamic_cast<game::MechLegsObject*>(c);
        balance = balance ? balance : dynamic_cast<game::ForceObjectRuntime*>(c);
    }
    ASSERT_NE(legs, nullptr);
    ASSERT_NE(balance, nullptr);
    EXPECT_TRUE(balance->getKeepUp());
    EXPECT_EQ(legs->getKeepUpForceObject(), static_cast<world::IObject*>(balance));
    EXPECT_FLOAT_EQ(legs->getRadius(), 1.2f);
    core::setTick(50);
    io::PlayerInputFrame forward;
    forward.values[io::PIThrottle] = 1.0f;
    forward.validMask = std::uint64_t(1) << io::PIThrottle;
    walker->handlePlayerInput(nullptr, forward, 1.0f / 30.0f, 0);
    EXPECT_EQ(legs->getMoveState(), game::MLSForward);
    core::setTick(0);

    world::IObject* parachute = make("sample_parachute");
    ASSERT_NE(dynamic_cast<game::Parachute*>(parachute), nullptr);
    EXPECT_FALSE(dynamic_cast<game::Parachute*>(parachute)->isPod());

    PlayerControlObject* uav = make("sample_uav");
    ASSERT_NE(uav, nullptr);
    auto* lift = dynamic_cast<game::ForceObjectRuntime*>(uav->getFirstChild());
    ASSERT_NE(lift, nullptr);
    EXPECT_TRUE(lift->hasPositionRegulator(1));
    EXPECT_FALSE(lift->hasPositionRegulator(0));
    // The lift part points up.
    EXPECT_NEAR(lift->getAbsoluteTransformation().getRow(2).y, 1.0f, 1e-4f);

    std::vector<std::pair<std::string, std::string>> first; // (create line, save)
    for (const auto& script : scripts)
        for (const auto& [type, name] : script.templates)
            first.emplace_back(std::string("ObjectTemplate.create ") + type + " " + name + "\n", save(name));
    templates->deleteTemplates(false);
    std::string again;
    for (const auto& [create, saved] : first)
        again += create + saved;
    EXPECT_EQ(withoutAddresses(run(again)), "") << again;
    std::size_t i = 0;
    for (const auto& script : scripts)
        for (const auto& entry : script.templates)
            EXPECT_EQ(save(entry.second), first[i++].second) << entry.second;
}

} // namespace

// Weapons on the whole server with clients over loopback: a lock-on
// launcher on a vehicle locks on the level's crew carrier through the
// server's own target search, and the client ends of the players inside the
// carrier, and only theirs, hear of the lock and of its end.

#include "InProcessApp.h"

#include "Game/Common/NetworkManager.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/TargetComponents.h"
#include "Game/Objects/Weapons/TargetComponents/MultiFireArmTargetCompRuntime.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayerManager.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class WeaponScenarioTest : public testclient::InProcessAppTest {
protected:
    WeaponScenarioTest() : InProcessAppTest("qv_weapon_scenario") {}

    // The template, made again from its mod script when the end of the
    // level load dropped it (no object of the level used it).
    world::IObjectTemplate* modTemplate(const std::string& name, const std::string& script)
    {
        if (world::IObjectTemplate* t = world::g_objectTemplateManager->findTemplate(name))
            return t;
        std::string result;
        EXPECT_TRUE(io::g_mainConsole->run(script, nullptr, 0, result)) << result;
        return world::g_objectTemplateManager->findTemplate(name);
    }

    // The engine event 47 posts a client was sent, as the test client
    // writes them.
    static std::vector<std::string> warnings(testclient::TestClient& client)
    {
        const std::string prefix = "event " + std::to_string(game::PostRemoteEvent::kTypeId) +
                                   " PostRemoteEvent channel 2 id " + std::to_string(game::kTargetWarningEvent) + " ";
        std::vector<std::string> found;
        for (const std::string& l : client.lines())
            if (l.rfind(prefix, 0) == 0)
                found.push_back(l);
        return found;
    }

    static std::string warningLine(const game::LockWarningRecord& record)
    {
        std::string text = "event " + std::to_string(game::PostRemoteEvent::kTypeId) +
                           " PostRemoteEvent channel 2 id " + std::to_string(game::kTargetWarningEvent) + " payload";
        char hex[4];
        for (std::uint8_t byte : record) {
            std::snprintf(hex, sizeof hex, " %02x", byte);
            text += hex;
        }
        return text;
    }
};

// A vehicle seat, made on the server 60 m behind the level's carrier and of
// the other team, carries a lock-on launcher of the sample mod as its active
// weapon. Ann drives the level's carrier and Bob sits at its gun;
// Cyd watches from outside. Through the server's own search (the game
// logic's target objects) the launcher takes the carrier's heat, locks more
// than 15 ticks later (lockDelay 0.5) and, turned away, holds the lost lock
// 7 more ticks. Ann's and Bob's client ends hear each change of the lock
// as event 47 with the lock record, the last one withdrawing it (target
// -1); Cyd's hears nothing.
TEST_F(WeaponScenarioTest, ALauncherLocksOnTheCarrierAndItsOccupantsClientsHearOfTheLockAndItsEnd)
{
    testclient::TestClient& driver = join("Ann");
    testclient::TestClient& gunner = join("Bob");
    testclient::TestClient& outside = join("Cyd");
    // Once a client has the carrier's ghost the round has begun: its reset
    // no longer removes what is made below.
    constexpr int kCarrierId = testclient::kLevelCarrierId;
    ASSERT_TRUE(run([&] {
        return driver.getLocalPlayerIndex() >= 0 && gunner.getLocalPlayerIndex() >= 0 &&
               outside.countLines("ghost " + std::to_string(kCarrierId) + " ") > 0;
    }));
    game::IGameServer* server = game::findGameServer();
    ASSERT_NE(server, nullptr);
    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    world::IObject* gunSeat = world::ObjectUtils::findObjectByTemplateName(carrier->getFirstChild(), "sample_carrier_gunner");
    world::IObject* heat = world::ObjectUtils::findObjectByTemplateName(carrier->getFirstChild(), "sample_carrier_heat");
    ASSERT_NE(gunSeat, nullptr);
    ASSERT_NE(heat, nullptr);
    world::IPlayer* ann = world::g_playerManager->getPlayer(driver.getLocalPlayerIndex());
    world::IPlayer* bob = world::g_playerManager->getPlayer(gunner.getLocalPlayerIndex());
    ASSERT_TRUE(server->setPlayerControlObject(ann, carrier, false, false));
    ASSERT_TRUE(server->setPlayerControlObject(bob, gunSeat, false, false));
    ASSERT_EQ(carrier->getOccupingPlayer(), ann);
    carrier->setTeam(1);

    // The hunter: a seat carrying the launcher above its roof, facing
    // ahead; made, it gathers the launcher into its fire group.
    world::IObjectTemplate* launcherTemplate = modTemplate("sample_launcher", "Objects/weapons/sample_launcher.con");
    ASSERT_NE(launcherTemplate, nullptr);
    std::string made;
    io::g_mainConsole->execute("ObjectTemplate.create PlayerControlObject scenario_hunter\n"
                               "ObjectTemplate.addTemplate sample_launcher\n"
                               "ObjectTemplate.setPosition 0/3/0\n",
                               made, false, false, false, true, true);
    game::ObjectCreationRecord record;
    record.objectTemplate = world::g_objectTemplateManager->findTemplate("scenario_hunter");
    ASSERT_NE(record.objectTemplate, nullptr) << made;
    record.position = carrier->getAbsolutePosition() + math::Vec3(0.0f, 0.0f, -60.0f);
    auto* hunter = game::asPlayerControlObject(server->createObject(record));
    ASSERT_NE(hunter, nullptr);
    hunter->setTeam(2);
    world::IObject* launcher = hunter->getFirstChild();
    ASSERT_NE(game::asGenericFireArm(launcher), nullptr);
    ASSERT_EQ(hunter->getWeapons(0), std::vector<world::IObject*>{launcher});
    hunter->setActiveWeapon(launcher, 0);
    ASSERT_EQ(hunter->getWeapon(0), launcher);
    auto* target = static_cast<game::MultiFireArmTargetCompRuntime*>(
        static_cast<game::ITargetComp*>(launcher->getExtension(game::kIdTargetComp, game::kIdTargetComp)));
    ASSERT_NE(target, nullptr);
    const int launcherId = static_cast<int>(launcher->getObjectId());

    // One server step at a time (a frame may run several).
    auto stepUntil = [&](auto done, int most) {
        int steps = 0;
        while (!done() && steps < most) {
            server->update(1, 1.0f / 30.0f);
            ++steps;
        }
        return steps;
    };
    ASSERT_LT(stepUntil([&] { return target->getTarget() != nullptr; }, 30), 30);
    EXPECT_EQ(target->getTarget(), heat);
    EXPECT_FALSE(target->hasLock());
    EXPECT_EQ(stepUntil([&] { return target->hasLock(); }, 40), 16) << "locked once more than 15 ticks passed";
    EXPECT_EQ(target->getLockObject(), carrier);

    // Turned a quarter to the side the carrier is out of the cone; the lock
    // holds 7 steps, then goes with its target.
    math::Mat4 aside;
    aside.setRotationY(90.0f);
    aside.setTranslation(math::Vec3(0.0f, 3.0f, 0.0f));
    launcher->setTransformation(aside);
    EXPECT_EQ(stepUntil([&] { return !target->hasLock(); }, 40), 8);
    EXPECT_EQ(target->getTarget(), nullptr);

    // Taken, locked, withdrawn: the heat's target id is the carrier's
    // network id; the missile seeks heat (target type 2).
    const int heatType = 2;
    const std::vector<std::string> expected = {
        warningLine(game::makeLockWarningRecord(false, false, kCarrierId, launcherId, heatType)),
        warningLine(game::makeLockWarningRecord(false, true, kCarrierId, launcherId, heatType)),
        warningLine(game::makeLockWarningRecord(false, false, -1, launcherId, heatType)),
    };
    EXPECT_TRUE(run([&] { return warnings(driver).size() >= 3 && warnings(gunner).size() >= 3; }));
    run([] { return false; }, 0.5);
    EXPECT_EQ(warnings(driver), expected);
    EXPECT_EQ(warnings(gunner), expected);
    EXPECT_TRUE(warnings(outside).empty()) << warnings(outside).front();
}

} // namespace

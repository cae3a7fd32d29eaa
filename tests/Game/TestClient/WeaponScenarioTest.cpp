// Weapons on the whole server with clients over loopback: a lock-on
// launcher's lock on the level's crew carrier warns the client ends of the
// players inside it, and only them, and the warning is withdrawn when the
// lock goes.

#include "InProcessApp.h"

#include "Game/Common/NetworkManager.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/TargetComponents.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IObjectTemplate.h"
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

    // The first object of the tree below (and with) the object whose
    // template has the name.
    static world::IObject* findInTree(world::IObject* object, const std::string& name)
    {
        if (!object)
            return nullptr;
        if (object->getTemplate() && object->getTemplate()->getName() == name)
            return object;
        for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
            if (world::IObject* found = findInTree(child, name))
                return found;
        return nullptr;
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

TEST_F(WeaponScenarioTest, ALockOnTheCarrierWarnsTheClientsOfItsOccupantsAndIsWithdrawn)
{
    testclient::TestClient& driver = join("Ann");
    testclient::TestClient& gunner = join("Bob");
    testclient::TestClient& outside = join("Cyd");
    ASSERT_TRUE(run([&] {
        return driver.getLocalPlayerIndex() >= 0 && gunner.getLocalPlayerIndex() >= 0 &&
               outside.getLocalPlayerIndex() >= 0;
    }));
    game::IGameServer* server = game::findGameServer();
    ASSERT_NE(server, nullptr);

    // The level's crew carrier: Ann drives it, Bob takes its gun seat.
    constexpr int kCarrierId = 644;
    game::PlayerControlObject* carrier = game::asPlayerControlObject(game::g_networkManager->findObject(kCarrierId));
    ASSERT_NE(carrier, nullptr);
    ASSERT_EQ(carrier->pcoTemplate()->getName(), "sample_carrier");
    world::IObject* gunSeat = findInTree(carrier, "sample_carrier_gunner");
    world::IObject* heat = findInTree(carrier, "sample_carrier_heat");
    ASSERT_NE(gunSeat, nullptr);
    ASSERT_NE(heat, nullptr);
    world::IPlayer* ann = world::g_playerManager->getPlayer(driver.getLocalPlayerIndex());
    world::IPlayer* bob = world::g_playerManager->getPlayer(gunner.getLocalPlayerIndex());
    ASSERT_TRUE(server->setPlayerControlObject(ann, carrier, false, false));
    ASSERT_TRUE(server->setPlayerControlObject(bob, gunSeat, false, false));
    ASSERT_EQ(carrier->getOccupingPlayer(), ann);

    // A lock-on launcher of the sample mod, made on the server.
    game::ObjectCreationRecord record;
    record.objectTemplate = modTemplate("sample_launcher", "Objects/weapons/sample_launcher.con");
    ASSERT_NE(record.objectTemplate, nullptr);
    record.position = carrier->getAbsolutePosition() + math::Vec3(0.0f, 1.0f, 80.0f);
    world::IObject* launcher = server->createObject(record);
    ASSERT_NE(game::asGenericFireArm(launcher), nullptr);
    auto* target =
        static_cast<game::ITargetComp*>(launcher->getExtension(game::kIdTargetComp, game::kIdTargetComp));
    ASSERT_NE(target, nullptr);
    const int launcherId = static_cast<int>(launcher->getObjectId());

    // The carrier's heat is seen, then locked; then the lock goes.
    target->setTarget(heat, false, carrier);
    target->setTarget(heat, true, carrier);
    ASSERT_TRUE(target->hasLock());
    ASSERT_TRUE(run([&] { return warnings(driver).size() >= 2 && warnings(gunner).size() >= 2; }));
    target->setTarget(nullptr, false, nullptr);
    ASSERT_TRUE(run([&] { return warnings(driver).size() >= 3 && warnings(gunner).size() >= 3; }));
    run([] { return false; }, 0.5);

    // The heat's target id is the carrier's network id; the withdrawal names
    // no target (-1).
    const int heatType = 2; // the missile seeks heat (TTHeat)
    const std::vector<std::string> expected = {
        warningLine(game::makeLockWarningRecord(false, false, kCarrierId, launcherId, heatType)),
        warningLine(game::makeLockWarningRecord(false, true, kCarrierId, launcherId, heatType)),
        warningLine(game::makeLockWarningRecord(false, false, -1, launcherId, heatType)),
    };
    EXPECT_EQ(warnings(driver), expected);
    EXPECT_EQ(warnings(gunner), expected);
    EXPECT_TRUE(warnings(outside).empty()) << warnings(outside).front();

    server->destroyObject(launcher);
}

} // namespace

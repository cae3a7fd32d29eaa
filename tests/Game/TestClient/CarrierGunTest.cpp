// The level's crew carrier manned on the whole server, with the client over
// UDP on 127.0.0.1: the client's player, seated at the carrier's wheel,
// moves to its gunner's seat with his own seat key and holds fire; the
// seat's three-barrel gun spends its rounds, its bullets fly out ahead of
// it, and the firing stops with the key.

#include "InProcessApp.h"

#include "Game/Common/NetworkManager.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/WorldServices.h"
#include "Scene/Object/ObjectUtils.h"

#include <string>
#include <vector>

namespace {

class CarrierGunTest : public testclient::InProcessAppTest {
protected:
    CarrierGunTest() : InProcessAppTest("qv_carrier_gun") {}

    // The client's input holds the action alone until done() holds; then it
    // lets go.
    template <class Done>
    bool hold(int action, Done done, double seconds = 10.0)
    {
        heldInput = game::PlayerInput{};
        heldInput.setValid(action, true);
        heldInput.setValue(action, 1.0f);
        const bool reached = run(done, seconds);
        heldInput = game::PlayerInput{};
        return reached;
    }
};

TEST_F(CarrierGunTest, AClientInTheCarriersGunSeatFiresItsGunByHoldingFire)
{
    testclient::TestClient& client = join("Gil", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);

    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    world::IObject* seatObject =
        world::ObjectUtils::findObjectByTemplateName(carrier->getFirstChild(), "sample_carrier_gunner");
    game::PlayerControlObject* seat = game::asPlayerControlObject(seatObject);
    ASSERT_NE(seat, nullptr);
    world::IObject* gunObject = world::ObjectUtils::findObjectByTemplateName(seat->getFirstChild(), "sample_carrier_gun");
    game::IFireArm* gun = game::asFireArm(gunObject);
    ASSERT_NE(gun, nullptr);
    // The level's carrier came with its gun in the gunner's fire group.
    ASSERT_EQ(seat->getWeapons(0), std::vector<world::IObject*>{gunObject});
    EXPECT_EQ(seat->getWeapon(0), nullptr) << "nobody in the seat: no gun selected";

    // The game server seats the player at the carrier's wheel; the client's
    // second seat key moves him on to the gunner's seat.
    game::IGameServer* server = game::findGameServer();
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->setPlayerControlObject(player, carrier, false, false));
    ASSERT_EQ(player->getVehicle(), carrier);
    ASSERT_TRUE(hold(game::PIPositionSelect2, [&] { return player->getVehicle() == seatObject; }))
        << "in " << (player->getVehicle() ? player->getVehicle()->getTemplate()->getName() : "nothing");
    EXPECT_EQ(seat->getOccupingPlayer(), player);
    EXPECT_EQ(carrier->getOccupingPlayer(), nullptr) << "the driver's seat is free again";
    EXPECT_EQ(seat->getWeapon(0), gunObject) << "seated: the gun is selected";
    // The client hears where its player sits: the gunner's seat, by its
    // own network id.
    world::IWorldGame* game = world::getWorldGame();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(seat->getNetworkable(), nullptr);
    const std::string seated = "player " + std::to_string(client.getLocalPlayerIndex()) + " entered " +
                               std::to_string(game->getNetworkId(seat->getNetworkable()));
    EXPECT_TRUE(run([&] { return client.countLines(seated) > 0; }, 5.0)) << seated;

    // Nothing fires without the key.
    const int full = gun->getMagazineRounds(0);
    ASSERT_EQ(full, 90);
    run([] { return false; }, 0.5);
    EXPECT_EQ(gun->getMagazineRounds(0), full);

    const math::Mat4 muzzle = gunObject->getAbsoluteTransformation();
    auto bullets = [&] { return projectilesAhead("sample_rifle_bullet", muzzle); };
    const int before = bullets();
    EXPECT_TRUE(hold(game::PIFire, [&] { return gun->getMagazineRounds(0) <= full - 3 && bullets() > before; }))
        << gun->getMagazineRounds(0) << " rounds, " << bullets() << " bullets";
    run([] { return false; }, 0.5);
    const int left = gun->getMagazineRounds(0);
    EXPECT_LT(left, full);
    run([] { return false; }, 1.0);
    EXPECT_EQ(gun->getMagazineRounds(0), left) << "the firing stops with the key";
    EXPECT_EQ(seat->getOccupingPlayer(), player) << "still seated";
}

} // namespace

// Walks over object trees: the vehicle position a player may enter near a
// point (nearest entry point, teams, occupied seats, bot seats, wrecks), the
// first engine of a tree and the weapon index of a position.

#include "PcoTestSupport.h"
#include "../../../Scene/Object/WorldTestObjects.h"

#include "Game/Objects/Game/ObjectTreeFunctions.h"
#include "AI/Interface/IAIPlayerCourier.h"
#include "Core/ClassManager.h"
#include "tests/AI/Support/ScriptedAIObject.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Core/Math/Matrix.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using game::PlayerControlObject;
using pcotest::SeatPlayer;

// Checks the searches that walk an object tree: which seat is offered near a point, where the
// first engine lies and where a weapon stands in a position's list. SetUp defines a small car in
// script text, carAt puts one into the world, and player makes occupants for its seats. The seat
// tests then call find from points at known distances from the doors and compare the answer with
// the car itself, the driver's seat, or with position 1, the gunner's. The remaining tests use a
// hand-made tree or a position's weapon list.
class ObjectTreeFunctionsTest : public pcotest::PcoFixture {
protected:
    // A car with a door 2 to its left (driver) and a gunner whose door is 2
    // to its right; both doors take players from 2.
    void SetUp() override
    {
        PcoFixture::SetUp();
        objects->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, math::Vec3());
        // Order matters: a template is created before another adds it by name, and setPosition
        // places the child just added. The gunner's own place is not set, so its door ends up at
        // 2/0/0 of the car.
        run("ObjectTemplate.create EntryPoint door\n"
            "ObjectTemplate.entryRadius 2\n"
            "ObjectTemplate.create PlayerControlObject gunner\n"
            "ObjectTemplate.addTemplate door\n"
            "ObjectTemplate.setPosition 2/0/0\n"
            "ObjectTemplate.create PlayerControlObject car\n"
            "ObjectTemplate.addTemplate door\n"
            "ObjectTemplate.setPosition -2/0/0\n"
            "ObjectTemplate.addTemplate gunner\n");
    }
    PlayerControlObject* carAt(float x)
    {
        math::Mat4 at = math::Mat4::identity();
        at.setTranslation(math::Vec3(x, 1.0f, 0.0f));
        PlayerControlObject* car =
            game::asPlayerControlObject(objects->createObject(templates->findTemplate("car"), 0, &at));
        if (car) {
            // The flags ask for a place in the grid and processCullerUpdates carries out pending
            // changes, so that a search made right after carAt can find the car.
            car->updateFlags(world::OFIsActive | world::OFIsInGrid, 0);
            objects->processCullerUpdates();
        }
        return car;
    }
    SeatPlayer& player(const char* name, int index, int team, bool ai)
    {
        SeatPlayer& p = players.emplace_back(name, index, team);
        if (ai)
            p.changeFlags({world::PFIsAi, 0});
        if (!templates->findTemplate("sol"))
            run("ObjectTemplate.create Soldier sol");
        p.vehicle = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
        return p;
    }
    static world::IPlayerControlObject* find(const math::Vec3& at, int team, world::IPlayer* who = nullptr,
                                             bool allowBotSeats = false)
    {
        return game::findEnterableVehicle(at, team, 5.0f, who, false, allowBotSeats, false);
    }
    // A deque keeps references to its elements valid while it grows at the end. A vector could
    // move them, and the tests go on using players whose addresses were already given to enter.
    std::deque<SeatPlayer> players;
};

TEST_F(ObjectTreeFunctionsTest, TheNearestFreeEntryWinsWhateverOrderTheQueriesReturn)
{
    // Doors at 2.0 and 4.0 from the asked position, the cars made in either
    // order: the door at 2.0 wins.
    PlayerControlObject* nearCar = carAt(0.0f);   // gunner's door at 2
    PlayerControlObject* farCar = carAt(10.0f);   // driver's door at 8
    ASSERT_NE(nearCar, nullptr);
    ASSERT_NE(farCar, nullptr);
    EXPECT_EQ(find(math::Vec3(4.0f, 1.0f, 0.0f), 1), static_cast<world::IPlayerControlObject*>(position(nearCar, 1)))
        << "a door that names a seat offers that seat only";
    EXPECT_EQ(find(math::Vec3(6.0f, 1.0f, 0.0f), 1), static_cast<world::IPlayerControlObject*>(farCar))
        << "a door that names the root offers its first free position";
    EXPECT_EQ(find(math::Vec3(5.0f, 1.0f, 20.0f), 1), nullptr) << "no door within the radius";

    // An entry point's own radius (2) counts only when asked for.
    EXPECT_EQ(game::findEnterableVehicle(math::Vec3(-5.0f, 1.0f, 0.0f), 1, 5.0f, nullptr, false, false, false),
              static_cast<world::IPlayerControlObject*>(nearCar));
    // The asked point is 3 from the driver's door at -2: inside the 5 passed in, outside the
    // door's own 2. The fifth argument switches that second limit on, and the same point then
    // finds nothing.
    EXPECT_EQ(game::findEnterableVehicle(math::Vec3(-5.0f, 1.0f, 0.0f), 1, 5.0f, nullptr, true, false, false),
              nullptr);

    // The driver taken, the root door offers the gunner's seat.
    SeatPlayer& driver = player("driver", 1, 1, false);
    ASSERT_TRUE(nearCar->enter(&driver));
    EXPECT_EQ(find(math::Vec3(-3.0f, 1.0f, 0.0f), 1), static_cast<world::IPlayerControlObject*>(position(nearCar, 1)));
}

TEST_F(ObjectTreeFunctionsTest, AVehicleOfTheOtherTeamCountsOnlyWhileEmpty)
{
    PlayerControlObject* car = carAt(0.0f);
    ASSERT_NE(car, nullptr);
    const math::Vec3 atDriverDoor(-3.0f, 1.0f, 0.0f);
    const auto* driverSeat = static_cast<world::IPlayerControlObject*>(car);
    EXPECT_EQ(find(atDriverDoor, 1), driverSeat) << "neutral";
    car->setTeam(2);
    ASSERT_EQ(car->getTeam(), 2);
    EXPECT_EQ(find(atDriverDoor, 1), driverSeat) << "empty and of the other team";
    // The gunner leaves the driver's seat free, so the null answer for team 1 comes from the team
    // and not from a lack of seats. Team 2 is offered that very seat.
    SeatPlayer& gunner = player("gunner", 2, 2, false);
    ASSERT_TRUE(position(car, 1)->enter(&gunner));
    EXPECT_EQ(find(atDriverDoor, 1), nullptr) << "occupied and of the other team";
    EXPECT_EQ(find(atDriverDoor, 2), driverSeat) << "its own team still gets in";
}

TEST_F(ObjectTreeFunctionsTest, BotSeatsGoToAHumanOnlyWhenAllowed)
{
    PlayerControlObject* car = carAt(0.0f);
    ASSERT_NE(car, nullptr);
    SeatPlayer& botA = player("botA", 250, 1, true);
    SeatPlayer& botB = player("botB", 251, 1, true);
    ASSERT_TRUE(car->enter(&botA));
    ASSERT_TRUE(position(car, 1)->enter(&botB));
    const math::Vec3 atDriverDoor(-3.0f, 1.0f, 0.0f);
    EXPECT_EQ(find(atDriverDoor, 1, nullptr, false), nullptr);
    EXPECT_EQ(find(atDriverDoor, 1, nullptr, true), static_cast<world::IPlayerControlObject*>(car))
        << "the nearest seat held by a bot";
    // A seat held by a human is never offered.
    car->exit();
    // The human takes the seat botA has just left, while botB still holds position 1. The search
    // through the driver's door has to pass over the root and end at the gunner's seat.
    SeatPlayer& human = player("human", 3, 1, false);
    ASSERT_TRUE(car->enter(&human));
    EXPECT_EQ(find(atDriverDoor, 1, nullptr, true), static_cast<world::IPlayerControlObject*>(position(car, 1)));
}

// The AI's player courier as the game reads it: the object the bot of one
// player reports to change into.
class WantedSeatCourier final : public ai::IAIPlayerCourier {
public:
    struct Reported final : ai::test::ScriptedAIObject {
        world::IObject* object = nullptr;
        world::IObject* getObject() override { return object; }
    };
    ai::IAIObject* getReportedTargetObject(int playerId) override
    {
        // Answers only for the bot's own index and only once an object is set; otherwise null says
        // that no target is reported. With botIndex 250 and no object, even a question about 250
        // gives null.
        return playerId == botIndex && reported.object ? &reported : nullptr;
    }
    ai::IAIObject* getInteractionTargetObjectC(int) override { return nullptr; }
    ai::IAIObject* getInteractionTargetObjectD(int) override { return nullptr; }
    int getInteractionValue(int) override { return -1; }
    int botIndex = -1;
    Reported reported;
};

TEST_F(ObjectTreeFunctionsTest, ABotReachesFartherAndTakesOnlyTheSeatItsAIReports)
{
    PlayerControlObject* car = carAt(0.0f);
    ASSERT_NE(car, nullptr);
    SeatPlayer& bot = player("bot", 250, 1, true);
    // 10 from the driver's door: beyond a human's 5, within a bot's 15.
    const math::Vec3 at(-12.0f, 1.0f, 0.0f);
    EXPECT_EQ(find(at, 1), nullptr);
    EXPECT_EQ(find(at, 1, &bot), static_cast<world::IPlayerControlObject*>(car)) << "without an AI, any free seat";

    ASSERT_NE(core::g_classManager, nullptr);
    // The courier is a local registered by address, so it must be unregistered before the test
    // ends. After the registration there are only EXPECT checks, which do not leave the function
    // early, so that last line is reached.
    WantedSeatCourier courier;
    courier.botIndex = bot.getIndex();
    ASSERT_TRUE(core::g_classManager->registerSimpleSingleton("IAIPlayerCourier", &courier));
    // A courier that reports nothing is stricter than having none: the same free seat at the same
    // distance is now refused.
    EXPECT_EQ(find(at, 1, &bot), nullptr) << "the AI wants no seat of it";
    // From -12 the driver's door is 10 away and the gunner's 14, both within a bot's 15. The
    // reported object picks the seat, not the nearest door.
    courier.reported.object = position(car, 1);
    EXPECT_EQ(find(at, 1, &bot), static_cast<world::IPlayerControlObject*>(position(car, 1)))
        << "the gunner's seat it reports, through the nearer driver's door as well";
    courier.reported.object = car;
    EXPECT_EQ(find(at, 1, &bot), static_cast<world::IPlayerControlObject*>(car));
    core::g_classManager->unregisterSimpleSingleton("IAIPlayerCourier");
}

TEST_F(ObjectTreeFunctionsTest, AWreckIsNeverReturned)
{
    PlayerControlObject* car = carAt(0.0f);
    ASSERT_NE(car, nullptr);
    // The armor is a local and the car outlives it, so the extension is set back to null at the
    // end. Without that the car would keep a pointer to a dead object.
    soldierworld::StandInArmor armor;
    car->setExtension(world::kExtArmor, &armor);
    const math::Vec3 atDriverDoor(-3.0f, 1.0f, 0.0f);
    // Armor alone does not rule the car out, so the null further down is due to the changed state.
    EXPECT_NE(find(atDriverDoor, 1), nullptr);
    armor.state = 1;
    EXPECT_EQ(find(atDriverDoor, 1), nullptr);
    EXPECT_EQ(find(math::Vec3(3.0f, 1.0f, 0.0f), 1), nullptr) << "the gunner's door too";
    car->setExtension(world::kExtArmor, nullptr);
}

TEST_F(ObjectTreeFunctionsTest, TheFirstEngineLooksAtSiblingsBeforeChildren)
{
    // The four objects share one class; what tells an engine from a plain part is the class id of
    // its template.
    auto* plain = new worldtest::TestTemplate("plain");
    auto* engineTemplate = new worldtest::TestTemplate("engine", world::kClassIdEngineTemplate);
    auto* root = new worldtest::CountingObject(plain);
    auto* part = new worldtest::CountingObject(plain);
    auto* deepEngine = new worldtest::CountingObject(engineTemplate);
    auto* siblingEngine = new worldtest::CountingObject(engineTemplate);
    // The root holds part and siblingEngine, and part holds deepEngine. Going down first would
    // meet deepEngine, going sideways first meets siblingEngine, so the result tells the two
    // orders apart.
    root->addChild(part);
    root->addChild(siblingEngine);
    part->addChild(deepEngine);
    ASSERT_EQ(root->getFirstChild(), static_cast<world::IObject*>(part));
    ASSERT_EQ(part->getNextSibling(), static_cast<world::IObject*>(siblingEngine));
    world::IObject* found = nullptr;
    ASSERT_TRUE(game::findFirstEngine(root, found));
    EXPECT_EQ(found, static_cast<world::IObject*>(siblingEngine)) << "a sibling of the part before the part's child";
    found = nullptr;
    ASSERT_TRUE(game::findFirstEngine(part, found));
    EXPECT_EQ(found, static_cast<world::IObject*>(siblingEngine)) << "the part's next sibling first";
    // Now deepEngine is the one engine left. The variable still holds siblingEngine from the last
    // search, so the check below also proves that it is overwritten.
    root->removeChild(siblingEngine);
    ASSERT_TRUE(game::findFirstEngine(root, found));
    EXPECT_EQ(found, static_cast<world::IObject*>(deepEngine));
    part->removeChild(deepEngine);
    world::IObject* none = nullptr;
    EXPECT_FALSE(game::findFirstEngine(root, none));
    EXPECT_EQ(none, nullptr);
    root->removeChild(part);
    // The links are undone by now, so the test drops the reference it got from new on each object,
    // and on the templates last because the objects were made from them.
    for (core::IRefCounted* o : std::initializer_list<core::IRefCounted*>{deepEngine, siblingEngine, part, root,
                                                                           engineTemplate, plain})
        o->release();
}

TEST_F(ObjectTreeFunctionsTest, WeaponIndexIsThePlaceInThePositionsList)
{
    PlayerControlObject* car = carAt(0.0f);
    ASSERT_NE(car, nullptr);
    world::IObject* door = car->getFirstChild();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(game::weaponIndexInPosition(car, door), -1);
    car->addWeapon(door);
    car->addWeapon(position(car, 1));
    EXPECT_EQ(game::weaponIndexInPosition(car, door), 0);
    EXPECT_EQ(game::weaponIndexInPosition(car, position(car, 1)), 1);
    EXPECT_EQ(game::weaponIndexInPosition(nullptr, door), -1);
}

TEST_F(ObjectTreeFunctionsTest, APositionTakesItsOwnWeaponsAndLeavesANestedPositionsToIt)
{
    run("ObjectTemplate.create GenericFireArm gun\n"
        "ObjectTemplate.create Bundle mount\n"
        "ObjectTemplate.addTemplate gun\n"
        "ObjectTemplate.create PlayerControlObject turret\n"
        "ObjectTemplate.addTemplate gun\n"
        "ObjectTemplate.create PlayerControlObject tank\n"
        "ObjectTemplate.addTemplate mount\n"
        "ObjectTemplate.addTemplate turret\n");
    PlayerControlObject* tank = make("tank");
    ASSERT_NE(tank, nullptr);
    PlayerControlObject* turret = position(tank, 1);
    ASSERT_NE(turret, nullptr);
    // Made, each position has gathered its own: the gun below the mount is
    // the tank's, the turret's gun the turret's.
    ASSERT_EQ(tank->getAllWeapons().size(), 1u);
    // One weapon each, not two for the tank, shows that gathering goes down through the bundle but
    // stops at a nested position.
    EXPECT_NE(tank->getAllWeapons().front()->getParent(), static_cast<world::IObject*>(turret));
    ASSERT_EQ(turret->getAllWeapons().size(), 1u);
    EXPECT_EQ(turret->getAllWeapons().front()->getParent(), static_cast<world::IObject*>(turret));
    // Gathering again lists nobody twice.
    game::addPositionWeapons(tank);
    // Both sizes must stay at 1; appending without a look at the list would make them 2.
    game::addPositionWeapons(turret);
    EXPECT_EQ(tank->getAllWeapons().size(), 1u);
    EXPECT_EQ(turret->getAllWeapons().size(), 1u);
}

} // namespace

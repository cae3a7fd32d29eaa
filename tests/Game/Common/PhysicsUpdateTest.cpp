/*
 * Builds a three-level tree, vehicle over part over soldier, and checks how physics switching,
 * enabling and updating treat each level. Vehicle and soldier answer as player-control objects
 * while the part does not, and that difference decides most outcomes. The fixture makes a fresh
 * tree for each test, so flags and update counts start anew.
 */
#include "Game/Common/PhysicsUpdate.h"

#include "../../Scene/Object/WorldTestSupport.h"

using namespace world;
using worldtest::CountingObject;
using worldtest::TestTemplate;

namespace {

// A part that is a player-control object of its own (an occupant or a
// vehicle riding along).
class ControlObject : public CountingObject {
public:
    using CountingObject::CountingObject;
    // Answers with the object itself for the control id and leaves other ids to the base, so the
    // functions under test can tell a vehicle or soldier from a plain part.
    void* queryInterface(int id) override
    {
        if (id == kIdPlayerControlObject)
            return this;
        return CountingObject::queryInterface(id);
    }

protected:
    ~ControlObject() override = default;
};

class PhysicsUpdateTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        vehicleTemplate = new TestTemplate("jeep", 38014, 1);
        partTemplate = new TestTemplate("wheel", 38014, 2);
        soldierTemplate = new TestTemplate("soldier", kClassIdSoldierTemplate, 3);
        vehicle = new ControlObject(vehicleTemplate);
        part = new CountingObject(partTemplate);
        soldier = new ControlObject(soldierTemplate);
        // The casts give the braced list one element type; the pointers have two different
        // classes, so the list type could not be deduced without them.
        for (IObject* o : {static_cast<IObject*>(vehicle), static_cast<IObject*>(part), static_cast<IObject*>(soldier)})
            o->initialize();
        vehicle->addChild(part);
        part->addChild(soldier);
    }
    void TearDown() override
    {
        // Only the root is destroyed here, since part and soldier hang below it. The templates are
        // released last, after the objects made from them.
        vehicle->destroy(true);
        WorldFixture::TearDown();
        for (TestTemplate* t : {vehicleTemplate, partTemplate, soldierTemplate})
            t->release();
    }

    TestTemplate* vehicleTemplate = nullptr;
    TestTemplate* partTemplate = nullptr;
    TestTemplate* soldierTemplate = nullptr;
    ControlObject* vehicle = nullptr;
    CountingObject* part = nullptr;
    ControlObject* soldier = nullptr;
};

TEST_F(PhysicsUpdateTest, TreePhysicsLeavesOccupantsAloneUnlessAll)
{
    game::disableObjectTreePhysics(vehicle, false);
    EXPECT_TRUE(game::isObjectPhysicsDisabled(vehicle));
    EXPECT_TRUE(game::isObjectPhysicsDisabled(part));
    EXPECT_FALSE(game::isObjectPhysicsDisabled(soldier));
    game::disableObjectTreePhysics(vehicle, true);
    EXPECT_TRUE(game::isObjectPhysicsDisabled(soldier));
    game::enableObjectTreePhysics(vehicle, true);
    EXPECT_FALSE(game::isObjectPhysicsDisabled(soldier));
    // The last argument is again the switch for including occupants; only the part is checked
    // here.
    game::setObjectTreePhysicsEnabled(vehicle, false, false);
    EXPECT_TRUE(game::isObjectPhysicsDisabled(part));
}

TEST_F(PhysicsUpdateTest, EnableObjectOnlyForRootsAndControlObjects)
{
    // The part is neither a root nor a control object, so enableObject leaves its disabled flag
    // set. The vehicle loses the flag and the game hears of it once.
    part->updateFlags(OFIsDisabled, 0);
    game::enableObject(part);
    EXPECT_TRUE(part->getFlags() & OFIsDisabled);
    vehicle->updateFlags(OFIsDisabled, 0);
    game::enableObject(vehicle);
    EXPECT_FALSE(vehicle->getFlags() & OFIsDisabled);
    EXPECT_EQ(this->game.enabledCalls, 1);
    part->updateFlags(0, OFIsDisabled);
    game::disableIfRootOrVehicle(part);
    EXPECT_FALSE(part->getFlags() & OFIsDisabled);
    game::disableIfRootOrVehicle(soldier);
    EXPECT_TRUE(soldier->getFlags() & OFIsDisabled);
}

TEST_F(PhysicsUpdateTest, UpdateObjectTreeSkipsSoldiersUnlessAll)
{
    for (IObject* o : {static_cast<IObject*>(vehicle), static_cast<IObject*>(part), static_cast<IObject*>(soldier)})
        o->updateFlags(OFHasUpdate, 0);
    // Without the last argument the soldier is skipped although its update flag is set. Its count
    // then goes 0, 1, 2: one from the full update, one from being the driver.
    game::updateObjectTree(vehicle, 0.1f, 0, false);
    EXPECT_EQ(vehicle->updates, 1);
    EXPECT_EQ(part->updates, 1);
    EXPECT_EQ(soldier->updates, 0);
    game::updateObjectTree(vehicle, 0.1f, 0, true);
    EXPECT_EQ(soldier->updates, 1);
    // A vehicle updates the soldier that drives it.
    this->game.driver = soldier;
    game::updateObjectTree(vehicle, 0.1f, 0, false);
    EXPECT_EQ(soldier->updates, 2);
    this->game.driver = nullptr;
}

} // namespace

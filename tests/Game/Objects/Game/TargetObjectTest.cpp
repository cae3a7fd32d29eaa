// Target objects: the template's steps and save, id assignment from network
// ids with the uniqueness search and the fallback counter, switching on and
// off with the rules' list, expiry, and the wreck and empty-vehicle rules of
// the object events.

#include "SupplyTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/TargetObject.h"
#include "Game/Objects/Game/TargetObjectTemplate.h"
#include "Game/Objects/Game/TargetRegister.h"
#include "Game/Objects/Networkables/TargetObjectNetworkable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using game::TargetObject;

// Keeps the register in plain memory, so a test can look at the list itself, flip the server side
// and predict the fallback ids. The map key is the id a target has at the moment it is added. A
// target must therefore still have that id when it is removed, or its entry is not found.
class RecordingTargets final : public game::ITargetRegister {
public:
    bool isServer() override { return server; }
    // Assignment overwrites: of two targets with one id, the later one takes the slot.
    void addTarget(game::ITargetObject* target) override { list[target->getTargetId()] = target; }
    // Erases the entry only if it still holds this very target. Without the pointer comparison, a
    // target displaced by another with the same id would take its successor off the list when it
    // leaves.
    void removeTarget(game::ITargetObject* target) override
    {
        auto it = list.find(target->getTargetId());
        if (it != list.end() && it->second == target)
            list.erase(it);
    }
    game::ITargetObject* findTarget(int id) override
    {
        auto it = list.find(id);
        return it == list.end() ? nullptr : it->second;
    }
    // Post-increment gives 0 - 10000 = -10000 on the first call and -9999 on the second. The
    // counter belongs to the fixture's register, so every test starts at -10000 again.
    int takeFallbackTargetId() override { return counter++ - 10000; }
    // True unless a test clears it before making its target.
    bool server = true;
    int counter = 0;
    std::map<int, game::ITargetObject*> list;
};

// A vehicle with a network id and an occupant a test sets.
class TargetVehicle final : public worldtest::NeutralControlObject {
public:
    using NeutralControlObject::NeutralControlObject;
    // Held by value, so it lives exactly as long as the vehicle, and the armor extension points
    // into the vehicle itself.
    supplytest::SupplyArmor armor;

protected:
    // Protected, so a test can neither delete a vehicle directly nor put one on the stack.
    // Deletion goes through the object manager.
    ~TargetVehicle() override = default;
};

class TargetObjectTest : public supplytest::SupplyFixture {
protected:
    // The base fixture comes first because it provides the object manager and templates used here.
    // The register has to stand before a target exists, since targets enter themselves in it.
    // Setting the tick gives every test the same starting step, whatever ran before.
    void SetUp() override
    {
        SupplyFixture::SetUp();
        game::setTargetRegister(&targets);
        core::setTick(100);
    }
    // Extensions are detached before the things they point to go away, the vehicles are deleted
    // while the register is still set, and the base fixture, which owns the object manager, is
    // torn down last.
    void TearDown() override
    {
        // Gives up the reference held since the networkable was created. Detaching it first means
        // no vehicle is left with a pointer to a released networkable.
        for (auto& entry : networkables) {
            entry.first->setExtension(world::kExtNetworkable, nullptr);
            entry.second->release();
        }
        for (TargetVehicle* v : vehicles) {
            // The armor is a member of the vehicle, so the slot is emptied before the object it
            // points into is deleted.
            v->setExtension(world::kExtArmor, nullptr);
            objects->deleteObject(v);
        }
        core::setTick(0);
        game::setTargetRegister(nullptr);
        SupplyFixture::TearDown();
    }
    // Creates the template through console commands. The extra lines follow the create command in
    // the same run, so they apply to the new template. The count is raised before use, which makes
    // the first name in a test "target1", the name the save test relies on.
    game::TargetObjectTemplate* targetTemplate(const std::string& lines = "")
    {
        const std::string name = "target" + std::to_string(++count);
        run("ObjectTemplate.create TargetObject " + name + "\n" + lines);
        return static_cast<game::TargetObjectTemplate*>(
            templates->findTemplate(name)->castToClass(game::kClassIdTargetObjectTemplate));
    }
    // Links the target to its parent straight after creation. Id and state are not settled yet at
    // that point: the tests advance one step of 1/30 second before they read them, and by then the
    // parent's network id can be found.
    TargetObject* make(game::TargetObjectTemplate* t, world::IObject* parent = nullptr)
    {
        auto* target = static_cast<TargetObject*>(objects->createObject(t, 0, nullptr));
        if (parent)
            parent->addChild(target);
        return target;
    }
    // Makes a vehicle with armor and, for an id of 0 or more, a networkable. A negative id leaves
    // the networkable out. The id is narrowed to 16 bits, so it must not exceed 65535 if a test is
    // to see it again unchanged.
    TargetVehicle* vehicleWithNetworkId(int id)
    {
        auto* v = new TargetVehicle(templates->findTemplate("supplyTestJeep"));
        objects->registerObject(v);
        v->setExtension(world::kExtArmor, &v->armor);
        if (id >= 0) {
            auto* networkable = new game::TargetObjectNetworkable();
            networkable->id = static_cast<std::uint16_t>(id);
            v->setExtension(world::kExtNetworkable, static_cast<game::NetworkableBase*>(networkable));
            networkables[v] = networkable;
        }
        vehicles.push_back(v);
        return v;
    }
    RecordingTargets targets;
    // Holds the creating reference of each networkable, keyed by its vehicle, until TearDown
    // releases it.
    std::map<world::IObject*, game::TargetObjectNetworkable*> networkables;
    std::vector<TargetVehicle*> vehicles;
    int count = 0;
};

TEST_F(TargetObjectTest, TemplateStepsAndSave)
{
    game::TargetObjectTemplate* t = targetTemplate();
    // The default of 5 seconds at 30 steps a second, plus one: 5 * 30 + 1 = 151.
    EXPECT_EQ(t->getTimeToLiveSteps(), 151);
    const std::string plain = save("target1");
    const std::string tail = "ObjectTemplate.timeToLive 5\nObjectTemplate.targetType TTHeat\n";
    // Compares the end of the save only, because other template lines come before it. The three
    // disable settings are still at their defaults and are not written.
    EXPECT_EQ(plain.substr(plain.size() - tail.size()), tail);
    t->setTimeToLive(-1.0f);
    // The same sum with a negative time: -1 * 30 + 1 = -29.
    EXPECT_EQ(t->getTimeToLiveSteps(), -29);
    t->setTimeToLive(std::numeric_limits<float>::infinity());
    // An infinite time is not kept; it turns into -1, the value for a target that does not expire.
    EXPECT_EQ(t->getTimeToLive(), -1.0f);
    t->setTargetType(1);
    // Out of range and ignored: the save below still shows TTLaser, the name of type 1.
    t->setTargetType(6);
    t->setDisableWhenEmptyVehicle(true);
    t->setDisableWhenEmptyVehicleDelay(4.0f);
    t->setDisableWhenWreck(true);
    const std::string full = save("target1");
    const std::string lines = "ObjectTemplate.timeToLive -1\nObjectTemplate.targetType TTLaser\n"
                              "ObjectTemplate.disableWhenEmptyVehicle 1\n"
                              "ObjectTemplate.disableWhenEmptyVehicleDelay 4\nObjectTemplate.disableWhenWreck 1\n";
    EXPECT_EQ(full.substr(full.size() - lines.size()), lines);
}

TEST_F(TargetObjectTest, IdsComeFromNetworkIdsMadeUniqueOrTheFallbackCounter)
{
    game::TargetObjectTemplate* t = targetTemplate();
    TargetVehicle* vehicle = vehicleWithNetworkId(42);
    TargetObject* first = make(t, vehicle);
    TargetObject* second = make(t, vehicle);
    advance(1.0f / 30.0f);
    // The first target gets the vehicle's own network id. The second finds 42 taken in the
    // register and moves on to 43.
    EXPECT_EQ(first->getTargetId(), 42);
    EXPECT_EQ(second->getTargetId(), 43);
    EXPECT_EQ(targets.findTarget(42), first);
    EXPECT_EQ(targets.findTarget(43), second);
    // Without networkables the counter gives out ids below 0.
    TargetObject* loose = make(t);
    TargetObject* other = make(t);
    advance(1.0f / 30.0f);
    EXPECT_EQ(loose->getTargetId(), -10000);
    EXPECT_EQ(other->getTargetId(), -9999);
    // Ids from a root past 9999 are not searched.
    TargetVehicle* high = vehicleWithNetworkId(20000);
    TargetObject* a = make(t, high);
    TargetObject* b = make(t, high);
    advance(1.0f / 30.0f);
    EXPECT_EQ(a->getTargetId(), 20000);
    EXPECT_EQ(b->getTargetId(), 20000);
    // Takes the targets off their vehicles while both still exist, so they no longer hang there
    // when TearDown deletes the vehicles.
    for (TargetObject* target : {first, second, a, b})
        target->getParent()->removeChild(target);
    first->destroy(true);
    EXPECT_EQ(targets.findTarget(42), nullptr) << "destroy leaves the list";
}

TEST_F(TargetObjectTest, ADefaultTargetExpiresAfterItsSteps)
{
    game::TargetObjectTemplate* t = targetTemplate();
    TargetObject* target = make(t);
    advance(1.0f / 30.0f);
    ASSERT_TRUE(target->getIsActive());
    const unsigned start = target->getActivationStep();
    // A target with a limited life asks for updates, since its expiry is checked there.
    EXPECT_NE(target->getFlags() & world::OFHasUpdate, 0u);
    // The tick is set by hand and update gets a time of 0, so the age comes from the clock alone.
    // At 151 steps the target is still on; it goes off once the age exceeds the limit, at 152.
    core::setTick(start + 151);
    target->update(0.0f, 0);
    EXPECT_TRUE(target->getIsActive());
    core::setTick(start + 152);
    target->update(0.0f, 0);
    EXPECT_FALSE(target->getIsActive());
    EXPECT_TRUE(target->getStayOff());
    EXPECT_TRUE(targets.list.empty());
    // Stays off through the automatic rules.
    target->handleEvent(TargetObject::kEventLookAgain, 0, 0);
    EXPECT_FALSE(target->getIsActive());

    game::TargetObjectTemplate* forever = targetTemplate("");
    forever->setTimeToLive(-1.0f);
    TargetObject* lasting = make(forever);
    advance(1.0f / 30.0f);
    EXPECT_TRUE(lasting->getIsActive());
    // Without an end there is nothing to check, so the target does not ask for updates.
    EXPECT_EQ(lasting->getFlags() & world::OFHasUpdate, 0u);
    core::setTick(lasting->getActivationStep() + 100000);
    lasting->update(0.0f, 0);
    EXPECT_TRUE(lasting->getIsActive());
}

// A target parked in the object cache leaves the list; brought back it
// starts over: a new id, on again though it had expired to stay off.
TEST_F(TargetObjectTest, TheObjectCacheParksATargetOutsideTheListAndRestoresItAsNew)
{
    game::TargetObjectTemplate* t = targetTemplate();
    TargetObject* target = make(t);
    advance(1.0f / 30.0f);
    ASSERT_TRUE(target->isRegistered());
    EXPECT_EQ(target->getTargetId(), -10000);
    objects->deleteObject(target);
    // Parking happens here and not in deleteObject, so the flag is checked after this call.
    objects->processDestroyedObjects();
    ASSERT_NE(target->getFlags() & world::OFIsLocatedInObjectCache, 0u);
    EXPECT_TRUE(targets.list.empty());
    EXPECT_FALSE(target->isRegistered());

    ASSERT_EQ(make(t), target) << "the cache hands the parked object back";
    advance(1.0f / 30.0f);
    EXPECT_TRUE(target->getIsActive());
    // The second number from the fallback counter: the old id -10000 is not taken up again.
    EXPECT_EQ(target->getTargetId(), -9999);
    EXPECT_EQ(targets.findTarget(-9999), target);
    // One step past the limit of 151, so the target expires and is marked to stay off before it is
    // parked a second time.
    core::setTick(target->getActivationStep() + 152);
    target->update(0.0f, 0);
    ASSERT_TRUE(target->getStayOff());
    objects->deleteObject(target);
    objects->processDestroyedObjects();
    ASSERT_EQ(make(t), target);
    advance(1.0f / 30.0f);
    EXPECT_TRUE(target->getIsActive()) << "a restored target is switched on again";
    EXPECT_FALSE(target->getStayOff());
}

TEST_F(TargetObjectTest, WreckAndEventRules)
{
    game::TargetObjectTemplate* t = targetTemplate();
    t->setDisableWhenWreck(true);
    TargetVehicle* vehicle = vehicleWithNetworkId(7);
    TargetObject* target = make(t, vehicle);
    advance(1.0f / 30.0f);
    EXPECT_TRUE(target->getIsActive());
    vehicle->armor.wreck = true;
    // The armor only holds the flag; the target looks at it when the event makes it apply its
    // rules again.
    target->handleEvent(TargetObject::kEventLookAgain, 0, 0);
    EXPECT_FALSE(target->getIsActive()) << "a wreck switches it off";
    EXPECT_FALSE(target->getStayOff());
    vehicle->armor.wreck = false;
    target->handleEvent(TargetObject::kEventLookAgain, 0, 0);
    EXPECT_TRUE(target->getIsActive()) << "switched off without stayOff, the rules switch it on again";
    target->handleEvent(TargetObject::kEventSwitchOff, 0, 0);
    EXPECT_FALSE(target->getIsActive());
    target->handleEvent(TargetObject::kEventLookAgain, 0, 0);
    EXPECT_FALSE(target->getIsActive()) << "event 30 keeps it off";
    // A direct call overrides the stay-off mark that the event rules respect.
    target->switchActive(true, false);
    EXPECT_TRUE(target->getIsActive());
    vehicle->removeChild(target);
}

TEST_F(TargetObjectTest, AnEmptyVehicleSwitchesItOffAfterTheDelay)
{
    game::TargetObjectTemplate* t = targetTemplate();
    t->setDisableWhenEmptyVehicle(true);
    // One second is 30 steps, which gives the two ticks tested below: still on at 30, off at 31.
    t->setDisableWhenEmptyVehicleDelay(1.0f);
    TargetVehicle* vehicle = vehicleWithNetworkId(9);
    worldtest::NeutralPlayer driver("driver", 4, 1);
    vehicle->occupant = &driver;
    TargetObject* target = make(t, vehicle);
    advance(1.0f / 30.0f);
    EXPECT_TRUE(target->getIsActive());
    target->handleEvent(TargetObject::kEventPlayerEnters, 4, 0);
    // The event's first argument is the player's id, and it comes back both as the last occupant
    // and as the target value.
    EXPECT_EQ(target->getLastOccupant(), 4);
    EXPECT_EQ(target->getTargetValue(), 4);
    // The driver leaves: the delay starts; 30 steps later it is still on.
    const unsigned left = core::getTick();
    // Sent while the vehicle still has its occupant; the seat is emptied afterwards. The leave
    // event starts the delay but does not switch the target off itself.
    target->handleEvent(TargetObject::kEventPlayerLeaves, 4, 0);
    EXPECT_TRUE(target->getIsActive());
    vehicle->occupant = nullptr;
    core::setTick(left + 30);
    target->handleEvent(TargetObject::kEventLookAgain, 0, 0);
    EXPECT_TRUE(target->getIsActive());
    core::setTick(left + 31);
    target->handleEvent(TargetObject::kEventLookAgain, 0, 0);
    EXPECT_FALSE(target->getIsActive());
    // Someone gets in: on again.
    vehicle->occupant = &driver;
    // The delay had run out without a stay-off mark, so an entering player is enough to switch the
    // target on again.
    target->handleEvent(TargetObject::kEventPlayerEnters, 4, 0);
    EXPECT_TRUE(target->getIsActive());
    vehicle->removeChild(target);
}

TEST_F(TargetObjectTest, AClientTargetWithNetworkInformationWaitsForTheServer)
{
    game::TargetObjectTemplate* t = targetTemplate("ObjectTemplate.networkableInfo TargetInfo");
    // Set before the target is made, so its first step already runs on the client side.
    targets.server = false;
    TargetObject* target = make(t);
    advance(1.0f / 30.0f);
    // The client target still gets an id; only the switching on is held back.
    EXPECT_NE(target->getTargetId(), -1);
    EXPECT_FALSE(target->getIsActive());
}

} // namespace

// Remote-controlled markers: the templates' saves and type range, the
// registration with the game rules, the firearm search that stops at nested
// vehicles, the root's team, and the turnable marker's turn.

#include "SupplyTestSupport.h"

#include "Game/Objects/Game/RemoteControlRegister.h"
#include "Game/Objects/Game/RemoteControlledObject.h"
#include "Game/Objects/Game/RemoteControlledObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ITeamChangeComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using game::RemoteControlledObject;
using game::TurnableRemoteControlledObject;

// Checks remote-controlled markers from their template saves to their registration, firearm
// search, team and turning. The fixture installs a recording register in place of the game's own
// before a test creates objects, so each registration a marker makes can be read back from the
// list. Structures and vehicles are mostly built from script text; the firearm search uses a tree
// put together by hand. The turning tests share a second fixture that makes a fresh marker and
// mount for each call and then steps the turn with a fixed time.
class RecordingRegister final : public game::IRemoteControlRegister {
public:
    void registerRemoteControlledObject(world::IObject* object, int id, bool flag) override
    {
        calls.push_back({object, id, flag});
    }
    void unregisterRemoteControlledObject(world::IObject* object) override { removed.push_back(object); }
    // The object pointer is kept without a reference and may outlive its object. Compare the
    // address, but do not call through it after a destroy.
    struct Call {
        world::IObject* object;
        int id;
        bool flag;
    };
    std::vector<Call> calls;
    std::vector<world::IObject*> removed;
};

// A team-change component that keeps the changes it is told of.
class HeardTeamChange final : public core::RefCounted<world::ITeamChangeComponent> {
public:
    void* queryInterface(int id) override
    {
        // Both ids are answered with the same IRefCounted pointer and any other id with null. No
        // reference is added here, so the result lives only as long as someone else holds the
        // component.
        return id == core::kIdRefCounted || id == world::kExtTeamChange ? static_cast<core::IRefCounted*>(this)
                                                                       : nullptr;
    }
    float getValue() override { return 0.0f; }
    void setValue(float) override {}
    void applyAmount(float, world::IPlayer*) override {}
    void updateTeam() override {}
    void onTeamChanged(int previousTeam, int newTeam) override { heard.push_back({previousTeam, newTeam}); }
    std::vector<std::pair<int, int>> heard;
};

// Sets up the supply test world with the recording register on top. The register is reached
// through a global setter, so it must be installed and taken away around each test.
class RemoteControlledObjectTest : public supplytest::SupplyFixture {
protected:
    void SetUp() override
    {
        SupplyFixture::SetUp();
        game::setRemoteControlRegister(&registry);
    }
    void TearDown() override
    {
        // The registry is a member of this fixture and dies with it. Without this line the global
        // pointer would still refer to it when the next test starts.
        game::setRemoteControlRegister(nullptr);
        SupplyFixture::TearDown();
    }
    // The first child of the object made from the template.
    template <class T>
    T* firstChildOf(world::IObject* object)
    {
        // A null object, an object without children and a first child of another type all give
        // null, so callers need just one check.
        return object ? dynamic_cast<T*>(object->getFirstChild()) : nullptr;
    }
    std::string ownLines(const std::string& name, const std::string& base)
    {
        const std::string all = save(name);
        const std::string bundle = save(base);
        // The lines after those a plain bundle of the same name would write.
        return all.size() >= bundle.size() ? all.substr(bundle.size()) : all;
    }
    RecordingRegister registry;
};

TEST_F(RemoteControlledObjectTest, SavesWriteTheTypeByNameAndTheActivationTimeOnly)
{
    run("ObjectTemplate.create RemoteControlledObject m\nObjectTemplate.create Bundle m_plain");
    auto* t = static_cast<game::RemoteControlledObjectTemplate*>(
        templates->findTemplate("m")->castToClass(game::kClassIdRemoteControlledTemplate));
    ASSERT_NE(t, nullptr);
    // This value is set only to show that it does not reach the save: no line containing "uav" may
    // appear below.
    t->setUavVehicleSpeed(5.0f);
    const std::string plain = save("m");
    EXPECT_EQ(plain.find("rcType"), std::string::npos);
    EXPECT_EQ(plain.find("uav"), std::string::npos);
    EXPECT_EQ(plain.find("minTimeBetweenActivation"), std::string::npos);
    t->setRemoteControlType(1);
    t->setMinTimeBetweenActivation(2.5f);
    // 11 lies just above the range and -1 just below it. Both setters leave the earlier 1 in
    // place; they neither clamp to 10 or 0 nor fall back to the default.
    t->setRemoteControlType(11);
    t->setRemoteControlType(-1);
    EXPECT_EQ(t->getRemoteControlType(), 1) << "types outside 0..10 are refused";
    const std::string saved = save("m");
    // Searching for both lines as one string also fixes their order and that nothing is written
    // between them. Type 1 is saved by its name, not its number.
    EXPECT_NE(saved.find("ObjectTemplate.rcType RCArtillery\nObjectTemplate.minTimeBetweenActivation 2.5\n"),
              std::string::npos);

    run("ObjectTemplate.create TurnableRemoteControlledObject turner");
    world::IObjectTemplate* turner = templates->findTemplate("turner");
    ASSERT_NE(turner->castToClass(game::kClassIdRemoteControlledTemplate), nullptr);
    // The turnable template is used through the interface from queryInterface, which also offers
    // the turn velocity; the plain template above is reached by casting to its class.
    auto* face = static_cast<game::IRemoteControlledTemplate*>(turner->queryInterface(game::kClassIdRemoteControlledTemplate));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(save("turner").find("turnVelocity"), std::string::npos);
    face->setRemoteControlType(5);
    face->setTurnVelocity(0.75f);
    EXPECT_NE(save("turner").find("ObjectTemplate.rcType RCHorizontalTurn\nObjectTemplate.turnVelocity 0.75\n"),
              std::string::npos);
}

TEST_F(RemoteControlledObjectTest, RegistersUnderItsIdFindsTheOutsideGunAndReportsTheRootTeam)
{
    run("ObjectTemplate.create GenericFireArm rcGun\n"
        "ObjectTemplate.create RemoteControlledObject rcMarker\n"
        "ObjectTemplate.create Bundle rcStructure\nObjectTemplate.addTemplate rcGun\n"
        "ObjectTemplate.addTemplate rcMarker");
    world::IObject* structure = create("rcStructure");
    ASSERT_NE(structure, nullptr);
    // Children keep the order of addTemplate, so the gun comes first and the marker is its next
    // sibling.
    world::IObject* gun = structure->getFirstChild();
    auto* marker = gun ? dynamic_cast<RemoteControlledObject*>(gun->getNextSibling()) : nullptr;
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getMount(), structure);
    EXPECT_EQ(marker->getRemoteControlId(), static_cast<int>(marker->getObjectId()));
    ASSERT_EQ(registry.calls.size(), 1u);
    EXPECT_EQ(registry.calls[0].object, marker);
    EXPECT_EQ(registry.calls[0].id, marker->getRemoteControlId());
    // The registration made during creation carries false; reRegister passes its own argument on,
    // which is how the two can be told apart.
    EXPECT_FALSE(registry.calls[0].flag);
    ASSERT_NE(marker->getFireArm(), nullptr);
    // The gun is not below the marker but beside it, so the search has to begin at the mount.
    EXPECT_EQ(marker->getFireArm(), game::asFireArm(gun));
    marker->reRegister(true);
    EXPECT_TRUE(registry.calls.back().flag);
    EXPECT_EQ(RemoteControlledObject::getRootTeam(marker), 0) << "a structure that is no vehicle";
    structure->destroy(true);
    ASSERT_FALSE(registry.removed.empty());
    // Only the address is compared, since the marker may already be gone after its structure was
    // destroyed.
    EXPECT_EQ(registry.removed[0], marker);
}

TEST_F(RemoteControlledObjectTest, TheFireArmSearchStopsAtNestedVehicles)
{
    run("ObjectTemplate.create GenericFireArm rcGun");
    world::IObjectTemplate* gunTemplate = templates->findTemplate("rcGun");
    auto* structure = new worldtest::CountingObject(nullptr);
    objects->registerObject(structure);
    supplytest::SupplyTarget* car = target("supplyTestJeep", 0.0f, 0.0f, 2);
    auto* innerGun = new supplytest::SupplyWeapon(gunTemplate);
    auto* outerGun = new supplytest::SupplyWeapon(gunTemplate);
    auto* templateless = new supplytest::SupplyWeapon(nullptr);
    auto* holder = new worldtest::CountingObject(nullptr);
    // The tree is structure with car and holder below it, innerGun in the car, and templateless
    // and outerGun in the holder.
    structure->addChild(car);
    structure->addChild(holder);
    car->addChild(innerGun);
    holder->addChild(templateless);
    holder->addChild(outerGun);
    std::vector<world::IObject*> found;
    game::collectFireArms(structure, found);
    // The search goes down through holder, a plain object, but does not enter the car, so innerGun
    // is missing. The weapon without a template is passed over as well.
    EXPECT_EQ(found, (std::vector<world::IObject*>{outerGun}));
    found.clear();
    // The car stops a search only when it is met on the way down; as the starting point it is
    // searched like any other object.
    game::collectFireArms(car, found);
    EXPECT_EQ(found, (std::vector<world::IObject*>{innerGun})) << "a vehicle's own search finds its gun";
    found.clear();
    game::collectFireArms(outerGun, found);
    EXPECT_EQ(found, (std::vector<world::IObject*>{outerGun})) << "a firearm root is the result";
    // The team comes from the topmost object, not the nearest vehicle. The root here is the
    // structure, so the car's team 2 does not count.
    EXPECT_EQ(RemoteControlledObject::getRootTeam(innerGun), 0);
    car->removeChild(innerGun);
    holder->removeChild(templateless);
    holder->removeChild(outerGun);
    structure->removeChild(car);
    // Once detached, the car is its own root and its team 2 is reported. This check therefore has
    // to follow the removeChild call.
    EXPECT_EQ(RemoteControlledObject::getRootTeam(car), 2);
    structure->removeChild(holder);
    // These five were made with new in this test and are released here after being taken apart.
    // The car came from target and is left out.
    for (world::IObject* o : std::vector<world::IObject*>{innerGun, outerGun, templateless, holder, structure})
        o->release();
}

class TurnTest : public RemoteControlledObjectTest {
protected:
    // A turnable marker of the type and speed in a plain bundle.
    TurnableRemoteControlledObject* turner(const std::string& type, float velocity)
    {
        // One test may call this several times, so the running number keeps template names apart:
        // turner1 and mount1, then turner2 and mount2.
        const std::string n = std::to_string(++count);
        run("ObjectTemplate.create TurnableRemoteControlledObject turner" + n + "\n" +
            "ObjectTemplate.create Bundle mount" + n + "\nObjectTemplate.addTemplate turner" + n);
        auto* face = static_cast<game::IRemoteControlledTemplate*>(
            templates->findTemplate("turner" + n)->queryInterface(game::kClassIdRemoteControlledTemplate));
        // Any word other than "vertical" and "horizontal" gives type 1, which does not turn. Type
        // and speed are set before the mount is created from the templates.
        face->setRemoteControlType(type == "vertical" ? 6 : (type == "horizontal" ? 5 : 1));
        face->setTurnVelocity(velocity);
        return firstChildOf<TurnableRemoteControlledObject>(create("mount" + n));
    }
    int count = 0;
};

TEST_F(TurnTest, TurnsTheMountUntilTheTargetAngleIsReached)
{
    TurnableRemoteControlledObject* t = turner("horizontal", 1.0f);
    ASSERT_NE(t, nullptr);
    // The mount starts out facing +z, so a target along +x is a quarter turn away, about 1.571
    // radians.
    t->startTurn(math::Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(t->getTurnState(), 1);
    int steps = 0;
    int state = 1;
    // State 1 means still turning. The limit of 100 steps keeps the test from hanging if the
    // target is never reached.
    while (state == 1 && steps < 100) {
        state = t->updateTurn(0.1f);
        ++steps;
    }
    EXPECT_EQ(state, 2);
    // At 1 radian per second a step of 0.1 s turns 0.1 radians, so 1.571 radians take about 16
    // steps. The range up to 18 leaves room for rounding and for the step that notices the
    // arrival.
    EXPECT_GE(steps, 16);
    EXPECT_LE(steps, 18);
    const math::Vec3 forward = t->getMount()->getTransformation().getRow(2);
    EXPECT_NEAR(forward.x, 1.0f, 0.1f);
    // A horizontal turn must keep the mount level, so the height of the forward row is held to a
    // far tighter tolerance than its direction.
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
}

TEST_F(TurnTest, StatesOfTheEdgeCases)
{
    struct Case {
        const char* what;
        const char* type;
        float velocity;
        math::Vec3 target;
        // One expected state for each update, so the length of the list also sets how many steps a
        // case runs. 1 is turning, 2 is reached and 3 is stopped.
        std::vector<int> states;
    };
    // With speed 0 the first step still reports 1, and the lack of progress shows at the second.
    // The vertical target is about 1.37 radians up from +z, some 14 steps away, so two steps
    // cannot reach it.
    const Case cases[] = {
        {"turnVelocity 0 stops at the second step", "horizontal", 0.0f, {1, 0, 0}, {1, 3}},
        {"a target at the start is reached at once", "horizontal", 1.0f, {0, 0, 1}, {2, 2}},
        {"a type that does not turn stops", "artillery", 1.0f, {1, 0, 0}, {3}},
        {"a vertical turn moves", "vertical", 1.0f, {0, 1, 0.2f}, {1, 1}},
    };
    for (const Case& c : cases) {
        TurnableRemoteControlledObject* t = turner(c.type, c.velocity);
        ASSERT_NE(t, nullptr) << c.what;
        t->startTurn(c.target);
        std::vector<int> states;
        for (std::size_t k = 0; k < c.states.size(); ++k)
            states.push_back(t->updateTurn(0.1f));
        EXPECT_EQ(states, c.states) << c.what;
    }
}

TEST_F(RemoteControlledObjectTest, AVehiclesTeamChangeRegistersItsMarkersAgainAndTellsItsTeamChange)
{
    run("ObjectTemplate.create RemoteControlledObject rcMarker\n"
        "ObjectTemplate.create Bundle rcMount\nObjectTemplate.addTemplate rcMarker\n"
        "ObjectTemplate.create PlayerControlObject rcTank\nObjectTemplate.addTemplate rcMount");
    world::IObject* tank = create("rcTank");
    ASSERT_NE(tank, nullptr);
    auto* control = static_cast<world::IPlayerControlObject*>(tank->queryInterface(world::kIdPlayerControlObject));
    ASSERT_NE(control, nullptr);
    world::IObject* mount = tank->getFirstChild();
    auto* marker = mount ? firstChildOf<RemoteControlledObject>(mount) : nullptr;
    ASSERT_NE(marker, nullptr) << "a marker two levels down";
    auto* teamChange = new HeardTeamChange();
    tank->setExtension(world::kExtTeamChange, teamChange);
    // This gives up the reference from new once the tank has the component. The pointer is still
    // read below, which relies on the tank keeping its extension.
    teamChange->release();
    const int before = control->getTeam();
    // If the tank already had team 2, setTeam(2) would be no change and the checks below would
    // have nothing to see.
    ASSERT_NE(before, 2);

    // Drops the registration made when the marker was created, so the count of 1 below comes from
    // the team change alone.
    registry.calls.clear();
    control->setTeam(2);
    ASSERT_EQ(registry.calls.size(), 1u);
    EXPECT_EQ(registry.calls[0].object, marker);
    EXPECT_TRUE(registry.calls[0].flag) << "the vehicle's call";
    EXPECT_EQ(RemoteControlledObject::getRootTeam(marker), 2);
    // The component hears the old team first and the new one second, once for the change.
    EXPECT_EQ(teamChange->heard, (std::vector<std::pair<int, int>>{{before, 2}}));
    control->setTeam(2);
    EXPECT_EQ(registry.calls.size(), 1u) << "no change, nobody told";
    EXPECT_EQ(teamChange->heard.size(), 1u);
}

} // namespace

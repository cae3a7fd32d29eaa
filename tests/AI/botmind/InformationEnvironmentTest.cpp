// The information environment: grids per side and kind in the level's frame,
// the side-0 grid joined to every side's queries, the published names, the
// modifiers' effect on records, and its end with the AI object's shutdown.

#include "AI/Main/AI.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "PlacedRecord.h"
#include "ScriptedAIObject.h"
#include "ScriptedComponents.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

namespace ai {
namespace {

using test::ScriptedWorld;

using SightedRecord = test::PlacedRecord;

// Records are owned by m_records while the table holds raw pointers to them under integer handles,
// and a test passes those handles to an environment that it builds as a local. Such an environment
// is destroyed at the end of the test body, so it is gone before the table and the records it
// looks up.
class InformationEnvironmentTest : public ::testing::Test {
protected:
    int add(float x, float z)
    {
        // Each record has its own heap allocation because the table keeps its address: growing the
        // vector moves the unique_ptrs but not the records.
        m_records.push_back(std::make_unique<SightedRecord>(math::Vec3(x, 0.0f, z), 0.5f));
        return static_cast<int>(m_table->allocate(m_records.back().get()));
    }
    // The lookup result is dereferenced unchecked, so pass only handles that are still allocated.
    // The stale-handle check below reads m_records.back() instead.
    SightedRecord& record(int handle) { return *static_cast<SightedRecord*>(m_table->get(handle)); }
    static std::vector<int> sorted(std::vector<int> handles)
    {
        std::sort(handles.begin(), handles.end());
        return handles;
    }

    ScriptedWorld m_world;
    std::unique_ptr<ObjectHandleTable> m_table = std::make_unique<ObjectHandleTable>();
    std::vector<std::unique_ptr<SightedRecord>> m_records;
};

TEST_F(InformationEnvironmentTest, EverySideSeesTheCommonGridAndItsOwn)
{
    // A level from (-1000, -1000) of 2 km, two sides.
    InformationEnvironment environment({-1000.0f, -1000.0f, 2000.0f, 2000.0f, 16, 2}, m_table.get());
    // Two sides plus the common side 0 make three, so valid side numbers run from 0 to 2 and
    // getGrid(3, true) is null.
    EXPECT_EQ(environment.getGridSideCount(), 3);
    // The cast gives the address of the interface part, which can differ from that of the whole
    // object when a class has several bases.
    EXPECT_EQ(m_world.named("IAIInformationEnvironment"), static_cast<IAIInformationEnvironment*>(&environment));
    EXPECT_EQ(m_world.named("IAIInformationEnvironmentModifiers"),
              static_cast<IAIInformationEnvironmentModifiers*>(&environment));
    ASSERT_NE(environment.getGrid(2, true), nullptr);
    EXPECT_EQ(environment.getGrid(2, true)->getColumns(), 16);
    EXPECT_EQ(environment.getGrid(3, true), nullptr);

    // All four positions lie within about 7.1 m of (-990, -990), well inside the 20 m radius. What
    // a query leaves out is therefore decided by side and kind, not by distance.
    const int common = add(-990.0f, -990.0f);
    const int first = add(-995.0f, -985.0f);
    const int second = add(-985.0f, -995.0f);
    const int prop = add(-990.0f, -991.0f);
    environment.addObject(0, true, common);
    environment.addObject(1, true, first);
    environment.addObject(2, true, second);
    environment.addObject(1, false, prop);

    std::vector<int> found;
    environment.queryCircle(found, -990.0f, -990.0f, 20.0f, 1, true, nullptr);
    // The lists are compared unsorted, so this also fixes the order: objects of the common grid
    // come before those of the side's own grid.
    EXPECT_EQ(found, (std::vector<int>{common, first}));
    found.clear();
    // The point is 300 m up and the objects are still found with a radius of 20 m, so height plays
    // no part in the distance.
    environment.queryCircleAt(found, math::Vec3(-990.0f, 300.0f, -990.0f), 20.0f, 2, true, nullptr);
    EXPECT_EQ(found, (std::vector<int>{common, second}));
    found.clear();
    // The rectangle covers all four objects, but the false flag selects the other kind of grid,
    // where only prop was entered.
    environment.queryRectangle(found, math::Vec3(-1000.0f, 0.0f, -1000.0f), math::Vec3(-980.0f, 0.0f, -980.0f), 1,
                               false, nullptr);
    EXPECT_EQ(found, std::vector<int>{prop});

    // A unit of side 2 excluded from its own search.
    found.clear();
    environment.findUnits(found, math::Vec3(-990.0f, 0.0f, -990.0f), 20.0f, 2, second);
    EXPECT_EQ(found, std::vector<int>{common});

    // Side 0's queries run on its grid twice.
    found.clear();
    // A query joins side 0's grid with the grid of the asking side. For side 0 both are the same
    // grid, so a caller gets each object twice.
    environment.queryCircle(found, -990.0f, -990.0f, 20.0f, 0, true, nullptr);
    EXPECT_EQ(found, (std::vector<int>{common, common}));

    // A side without grids finds nothing and changes nothing.
    for (int side : {-1, 3, 100}) {
        found.clear();
        environment.queryCircle(found, -990.0f, -990.0f, 20.0f, side, true, nullptr);
        environment.addObject(side, true, first);
        EXPECT_FALSE(environment.moveObjectIfMoved(side, true, first));
        environment.listObjects(found, side, true, nullptr);
        EXPECT_TRUE(found.empty()) << side;
    }
}

TEST_F(InformationEnvironmentTest, WithoutSidesOnlyTheCommonGridsExist)
{
    InformationEnvironment environment({0.0f, 0.0f, 500.0f, 500.0f, 32, 0}, m_table.get());
    // The count is the number of sides plus one: 0 gives the common side alone, and the -1 used
    // further down gives none.
    EXPECT_EQ(environment.getGridSideCount(), 1);
    const int h = add(10.0f, 10.0f);
    environment.addObject(0, false, h);
    std::vector<int> found;
    environment.queryCircle(found, 10.0f, 10.0f, 1.0f, 0, false, nullptr);
    EXPECT_EQ(found, (std::vector<int>{h, h}));
    found.clear();
    // The object at this spot is in the common grid, yet side 1 does not exist here and so finds
    // nothing.
    environment.queryCircle(found, 10.0f, 10.0f, 1.0f, 1, false, nullptr);
    EXPECT_TRUE(found.empty());

    // A negative number of sides makes no grids at all.
    InformationEnvironment none({0.0f, 0.0f, 500.0f, 500.0f, 32, -1}, m_table.get());
    EXPECT_EQ(none.getGridSideCount(), 0);
    none.queryCircle(found, 10.0f, 10.0f, 1.0f, 0, false, nullptr);
    EXPECT_TRUE(found.empty());
}

TEST_F(InformationEnvironmentTest, ForgettingEndsTheSightingRemovingDoesNot)
{
    InformationEnvironment environment({0.0f, 0.0f, 500.0f, 500.0f, 32, 2}, m_table.get());
    const int forgotten = add(10.0f, 10.0f);
    const int forgottenIf = add(12.0f, 10.0f);
    const int removed = add(14.0f, 10.0f);
    for (int h : {forgotten, forgottenIf, removed})
        environment.addObject(1, true, h);
    environment.forgetObject(1, true, forgotten);
    environment.forgetObjectIf(1, true, forgottenIf);
    environment.removeObject(1, true, removed);
    // Both forget calls end the record's live sighting exactly once, while removeObject only takes
    // the handle out of the grid. The empty list below shows that all three have left it.
    EXPECT_EQ(record(forgotten).endedLive, 1);
    EXPECT_EQ(record(forgottenIf).endedLive, 1);
    EXPECT_EQ(record(removed).endedLive, 0);
    std::vector<int> found;
    environment.listObjects(found, 1, true, nullptr);
    EXPECT_TRUE(found.empty());

    // A stale handle touches no record.
    const int stale = add(16.0f, 10.0f);
    environment.addObject(1, true, stale);
    // Only the handle is given up. The record itself lives on in m_records, so its counter can
    // still be read after the forget call.
    m_table->release(static_cast<std::uint32_t>(stale));
    environment.forgetObject(1, true, stale);
    EXPECT_EQ(m_records.back()->endedLive, 0);

    // Moves count from 1 m.
    const int walker = add(100.0f, 100.0f);
    // The walker was never added: updateObject enters it and sets x = 100.0 as the position that
    // later moves are measured from.
    environment.updateObject(2, true, walker);
    record(walker).position.x = 100.9f;
    // A move of 0.9 m is refused and leaves the reference at 100.0. Were it reset to 100.9, the
    // next step to 101.0 would be only 0.1 m and would fail too; measured from 100.0 it is exactly
    // 1 m, which counts.
    EXPECT_FALSE(environment.moveObjectIfMoved(2, true, walker));
    record(walker).position.x = 101.0f;
    EXPECT_TRUE(environment.moveObjectIfMoved(2, true, walker));
}

TEST_F(InformationEnvironmentTest, TheAIObjectsShutdownEndsTheEnvironment)
{
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    ASSERT_NE(objectInformationTable(), nullptr);
    // No pointer is kept because the AI object's shutdown is expected to end this environment; an
    // owner here would compete with it.
    new InformationEnvironment({0.0f, 0.0f, 100.0f, 100.0f, 8, 1}, &objectInformationTable()->table());
    // Checked before the shutdown, since otherwise the null checks after it would also pass for a
    // name that was never published.
    EXPECT_NE(m_world.named("IAIInformationEnvironment"), nullptr);
    ASSERT_TRUE(ai.shutdown());
    EXPECT_EQ(InformationEnvironment::instance(), nullptr);
    EXPECT_EQ(m_world.named("IAIInformationEnvironment"), nullptr);
    EXPECT_EQ(m_world.named("IAIInformationEnvironmentModifiers"), nullptr);
}

// --- queries of one who asks about its surroundings ---------------------------------

class TestAsker final : public IInformationAsker {
public:
    // Handle and side are independent, so a test can build an asker with a valid side but no
    // record by passing -1 as the handle.
    TestAsker(int handle, int side) : handle(handle), side(side) {}
    int getObjectHandle() const override { return handle; }
    int getSide() const override { return side; }
    int handle;
    int side;
};

// Objects of a level from (-1000, -1000) of 2 km with two sides, each with
// its record for side 1 entered in side 1's unit grid.
class AskerQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
        // missing table or environment.
        ASSERT_TRUE(m_ai.init(true, false));
        m_environment = std::make_unique<InformationEnvironment>(
            InformationEnvironmentFrame{-1000.0f, -1000.0f, 2000.0f, 2000.0f, 16, 2},
            &objectInformationTable()->table());
    }
    // After place() the object points at the unit and physical next to it, so a Placed must stay
    // at its address and not be copied.
    struct Placed {
        test::ScriptedAIObject object;
        test::ScriptedUnit unit;
        test::ScriptedPhysical physical;
        int handle = -1;
    };
    // An object of the side at x, manned or not, with a record for side 1
    // (direct for side 1 and side 0, perceived otherwise) that has a Unit
    // and a Physical part; entered in the grid unless told.
    Placed& place(int side, float x, bool manned, std::uint32_t types = 0u, bool enter = true)
    {
        Placed& p = m_objects.emplace_back();
        p.object.team = side;
        p.object.place(x, 0.0f, 0.0f);
        p.unit.occupied = manned;
        p.object.unit = &p.unit;
        p.object.physical = &p.physical;
        InformationFactory* factory = InformationFactory::instance();
        const bool direct = side == 1 || side == 0;
        p.handle = direct ? factory->createDirectObjectInformation(-1, &p.object, types, 0.0f, 0.0, 1.0f)
                          : factory->createPerceivedObjectInformation(-1, &p.object, types, 0.0, 10.0f, 0.0f, 1.0f, 1);
        p.object.handles[1] = p.handle;
        factory->createComponent(p.handle, PITUnit, direct);
        factory->createComponent(p.handle, PITPhysical, direct);
        // The grid belongs to the side that holds the record, not to the object's own side:
        // neutrals and enemies also go into side 1's grid. Without this step the record exists but
        // no grid query meets it.
        if (enter)
            m_environment->addObject(1, true, p.handle);
        return p;
    }
    static std::vector<int> sorted(std::vector<int> handles)
    {
        std::sort(handles.begin(), handles.end());
        return handles;
    }

    ScriptedWorld m_world;
    AI m_ai;
    // Declared after m_ai so that it is destroyed first, while the table it was given is still
    // there.
    std::unique_ptr<InformationEnvironment> m_environment;
    // A list keeps its elements in place, so references returned by place() stay valid as more
    // objects are added.
    std::list<Placed> m_objects;
};

TEST_F(AskerQueriesTest, MannedEnemiesAreFoundWithinTheAskersReach)
{
    const int air = place(1, 0.0f, true, 0x2u).handle;
    const int ground = place(1, 0.0f, true).handle;
    const int far = place(2, 500.0f, true).handle;
    place(2, 700.0f, true);
    const int near = place(2, 60.0f, true).handle;
    place(2, 40.0f, false);
    place(1, 50.0f, true);
    // An unmanned part of a vehicle whose other part is manned counts.
    Placed& vehicle = place(2, 100.0f, false, 0u, false);
    Placed& gunner = place(2, 100.0f, false);
    Placed& driver = place(2, 100.0f, true, 0u, false);
    vehicle.object.parts = {&gunner.object, &driver.object};
    gunner.object.carrier = &vehicle.object;
    driver.object.carrier = &vehicle.object;

    std::vector<int> found;
    // A negative reach selects the asker's default. With type bit 0x2 it takes in 500 m but not
    // 700 m; without it, 60 m but not 100 m. The unmanned object at 40 m and the friend at 50 m
    // are left out by state and side.
    m_environment->findMannedEnemies(found, TestAsker(air, 1), -1.0f);
    EXPECT_EQ(sorted(found), sorted({far, near, gunner.handle}));
    found.clear();
    m_environment->findMannedEnemies(found, TestAsker(ground, 1), -1.0f);
    EXPECT_EQ(found, std::vector<int>{near});
    found.clear();
    // A reach of 150 m replaces the default, so the gunner at 100 m now comes in while the object
    // at 500 m stays out.
    m_environment->findMannedEnemies(found, TestAsker(ground, 1), 150.0f);
    EXPECT_EQ(sorted(found), sorted({near, gunner.handle}));
    found.clear();
    // An asker without a record finds nothing, however large the reach.
    m_environment->findMannedEnemies(found, TestAsker(-1, 1), 1000.0f);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(m_environment->hasControllingPlayerInVehicle(gunner.handle, 1));
    EXPECT_FALSE(m_environment->hasControllingPlayerInVehicle(-1, 1));
}

TEST_F(AskerQueriesTest, FriendlyQueriesEmptyTheListAndKeepToTheAskersSide)
{
    const int asker = place(1, 0.0f, true).handle;
    const int friendA = place(1, 30.0f, false).handle;
    Placed& wreck = place(1, 40.0f, false, 0x200u);
    wreck.physical.wreck = true;
    place(1, 45.0f, false, 0u).physical.wreck = true;
    place(1, 46.0f, false, 0x200u);
    const int neutral = place(0, 20.0f, false).handle;
    const int enemy = place(2, 10.0f, true).handle;
    place(1, 90.0f, false);
    const auto& all = m_objects;
    // These indexes follow the order of the place() calls above: 3 is the wreck at 45 m without
    // type bits, 4 the object at 46 m with 0x200 that is no wreck. A new place() before them
    // shifts both.
    const int untyped = std::next(all.begin(), 3)->handle;
    const int typed = std::next(all.begin(), 4)->handle;

    const TestAsker me(asker, 1);
    const math::Vec3 here;
    // The 999 is a leftover that must vanish: these queries empty the list before filling it, even
    // for an asker without a record.
    std::vector<int> found{999};
    m_environment->findFriendlyUnits(found, here, me, 50.0f);
    // The asker is in its own result, and wrecks and unmanned objects count as units; only the
    // friend at 90 m is too far.
    EXPECT_EQ(sorted(found), sorted({asker, friendA, wreck.handle, untyped, typed}));
    found = {999};
    m_environment->findFriendlyOrNeutralUnits(found, here, me, 50.0f);
    EXPECT_EQ(sorted(found), sorted({asker, friendA, wreck.handle, untyped, typed, neutral}));
    found = {999};
    m_environment->findFriendlyWrecks(found, here, me, 50.0f);
    // A wreck needs both the 0x200 type bit and the wreck state. The objects at 45 m and 46 m have
    // one each and are passed over.
    EXPECT_EQ(found, std::vector<int>{wreck.handle});
    found = {999};
    m_environment->findFriendlyUnits(found, here, TestAsker(-1, 1), 50.0f);
    EXPECT_TRUE(found.empty());

    // 75 m around a point, the asker's own record left out.
    found.clear();
    m_environment->findUnitsNearAsker(found, here, me);
    EXPECT_EQ(sorted(found), sorted({friendA, wreck.handle, untyped, typed, neutral, enemy}));
    found.clear();
    m_environment->findUnitsNearAsker(found, here, TestAsker(-1, 1));
    EXPECT_TRUE(found.empty());

    // Around the asker's record, whatever the side.
    found.clear();
    // With 25 m the neutral at 20 m and the enemy at 10 m are in, the friend at 30 m is out, and
    // the asker itself is not excluded here.
    m_environment->queryCircleAround(found, 25.0f, me, true, nullptr);
    EXPECT_EQ(sorted(found), sorted({asker, neutral, enemy}));
    found.clear();
    m_environment->queryCircleAround(found, 25.0f, TestAsker(-1, 1), true, nullptr);
    EXPECT_TRUE(found.empty());
}

} // namespace
} // namespace ai

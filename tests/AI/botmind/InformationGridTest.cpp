// One side's information grid: entering, moving and removing records, the
// circle, rectangle and frustum queries (checked against a brute-force scan
// over many random moves), the border cells and stale handles.

#include "AI/Main/InformationGrid.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "PlacedRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace ai {
namespace {

using test::PlacedRecord;

// Accepts the records of one radius only.
class RadiusFilter final : public IInformationFilter {
public:
    // The comparison is exact, so it works only for radii given as values a float holds exactly,
    // such as the 1, 2 and 3 used here.
    explicit RadiusFilter(float r) : m_radius(r) {}
    bool accept(const ObjectInformation& record) override { return record.getCollisionRadius() == m_radius; }

private:
    float m_radius;
};

// Owns a table, the records it points to and one grid over them. Nothing reaches the grid until a
// test calls addObject, so a test can still change a record between add and its entry.
class InformationGridTest : public ::testing::Test {
protected:
    // Makes a record and a handle for it, but does not enter it in the grid. The table gets a
    // plain pointer; holding each record by unique_ptr keeps that address valid when the vector
    // grows.
    int add(float x, float z, float radius = 0.0f)
    {
        m_records.push_back(std::make_unique<PlacedRecord>(math::Vec3(x, 0.0f, z), radius));
        return static_cast<int>(m_table->allocate(m_records.back().get()));
    }
    // The cast holds because the table of this fixture is filled by add alone. Use it only with a
    // handle that has not been released.
    PlacedRecord& record(int handle) { return *static_cast<PlacedRecord*>(m_table->get(handle)); }
    // Queries answer in cell order, so most expectations compare sorted copies. Duplicates survive
    // the sort, so an entry reported twice still fails the comparison.
    static std::vector<int> sorted(std::vector<int> handles)
    {
        std::sort(handles.begin(), handles.end());
        return handles;
    }

    // Must stay declared before m_grid, whose initialiser takes the table's pointer. Members are
    // destroyed in reverse, so the grid also goes before the table it points to.
    std::unique_ptr<ObjectHandleTable> m_table = std::make_unique<ObjectHandleTable>();
    std::vector<std::unique_ptr<PlacedRecord>> m_records;
    // 2 km square, 32 x 32 cells of 62.5 m.
    InformationGrid m_grid{1, 32, 0.0f, 0.0f, 2000.0f, 2000.0f, m_table.get()};
};

// An entry is found when its distance is less than the query radius plus its own radius. With a
// radius of 10, the entry 11.5 away with radius 2 is in (11.5 < 12), while those at exactly 10 + 0
// and 10 + 2 are out.
TEST_F(InformationGridTest, ACircleTakesWhatLiesStrictlyInsideItsReach)
{
    const int onEdge = add(110.0f, 100.0f);
    const int inside = add(109.99f, 100.0f);
    const int reaching = add(111.5f, 100.0f, 2.0f);
    const int outside = add(112.0f, 100.0f, 2.0f);
    for (int h : {onEdge, inside, reaching, outside})
        m_grid.addObject(h);
    std::vector<int> found;
    m_grid.queryCircle(found, 100.0f, 100.0f, 10.0f, nullptr);
    EXPECT_EQ(sorted(found), sorted({inside, reaching}));

    // The filter sees every record once.
    RadiusFilter wide(2.0f);
    // Emptied before the list is used again, so results of the first query cannot pass for results
    // of the second.
    found.clear();
    // All four lie within 50 m now, so the filter alone decides: the two records of radius 0 drop
    // out and both of radius 2 stay.
    m_grid.queryCircle(found, 100.0f, 100.0f, 50.0f, &wide);
    EXPECT_EQ(sorted(found), sorted({reaching, outside}));
}

// The entry covers 57.5 to 67.5 on both axes, across the cell border at 62.5, and is listed in
// four cells. Both queries visit all four and must still report it once.
TEST_F(InformationGridTest, AnEntrySpanningCellsIsFoundOnce)
{
    // On the corner of four cells, its square in all four.
    const int wide = add(62.5f, 62.5f, 5.0f);
    m_grid.addObject(wide);
    std::vector<int> found;
    m_grid.queryCircle(found, 62.5f, 62.5f, 100.0f, nullptr);
    // Compared with a one-element list and not as a set, so a second report of the same handle
    // fails.
    EXPECT_EQ(found, std::vector<int>{wide});
    found.clear();
    m_grid.queryRectangle(found, 0.0f, 0.0f, 200.0f, 200.0f, nullptr);
    EXPECT_EQ(found, std::vector<int>{wide});
}

TEST_F(InformationGridTest, ACellGivesItsEntriesInListingOrderWithTheLastMovedIntoAGap)
{
    // Eleven entries in one cell (past a first block's room), then two
    // removed and one listed again: a query walks the cell in order, the
    // last entry taking a removed one's place.
    std::vector<int> h;
    // The x values run from 10 to 20 with radius 0, so all eleven stay in the first cell, which
    // ends at 62.5.
    for (int i = 0; i < 11; ++i) {
        h.push_back(add(10.0f + i, 10.0f));
        m_grid.addObject(h.back());
    }
    // Removing h[2] puts the last entry, h[10], in slot 2. Removing h[0] then puts h[9], last by
    // now, in slot 0. The cell reads 9, 1, 10, 3 to 8, and h[2] joins at the end.
    ASSERT_TRUE(m_grid.removeObject(h[2]));
    ASSERT_TRUE(m_grid.removeObject(h[0]));
    m_grid.addObject(h[2]);
    std::vector<int> found;
    m_grid.queryRectangle(found, 0.0f, 0.0f, 60.0f, 60.0f, nullptr);
    // Left unsorted on purpose: the order is what is being tested, and it changes if removal
    // shifts entries down instead of filling the gap.
    EXPECT_EQ(found, (std::vector<int>{h[9], h[1], h[10], h[3], h[4], h[5], h[6], h[7], h[8], h[2]}));
    // Starts at 1 because h[0] is already out. h[2] must succeed here since it was entered again.
    for (int i = 1; i < 11; ++i)
        ASSERT_TRUE(m_grid.removeObject(h[i]));
    found.clear();
    m_grid.queryRectangle(found, 0.0f, 0.0f, 60.0f, 60.0f, nullptr);
    EXPECT_TRUE(found.empty());
    // An emptied cell must take entries again and show nothing of its former ones.
    m_grid.addObject(h[4]);
    m_grid.queryRectangle(found, 0.0f, 0.0f, 60.0f, 60.0f, nullptr);
    EXPECT_EQ(found, std::vector<int>{h[4]});
}

// Positions beyond the level's 0 to 2000 are entered without being clamped for the distance test:
// the cell only decides where an entry is listed, its real coordinates decide whether it is found.
TEST_F(InformationGridTest, ObjectsOutsideTheLevelLiveInTheBorderCells)
{
    const int farEast = add(5000.0f, 1000.0f);
    const int farSouth = add(1000.0f, -3000.0f);
    const int lost = add(std::numeric_limits<float>::quiet_NaN(), 10.0f);
    for (int h : {farEast, farSouth, lost})
        m_grid.addObject(h);
    std::vector<int> found;
    // The border cells hold them; the distance test still applies.
    m_grid.queryCircle(found, 1990.0f, 1000.0f, 20.0f, nullptr);
    EXPECT_TRUE(found.empty());
    // farEast is 3010 m from the centre and within 3100. farSouth, 990 m off in x and 4000 m in z,
    // is about 4120 m away and stays out.
    m_grid.queryCircle(found, 1990.0f, 1000.0f, 3100.0f, nullptr);
    EXPECT_EQ(found, std::vector<int>{farEast});
    found.clear();
    m_grid.queryRectangle(found, 900.0f, -4000.0f, 1100.0f, 10.0f, nullptr);
    EXPECT_EQ(found, std::vector<int>{farSouth});
    // A place that is not a number is in the grid but never within reach.
    EXPECT_TRUE(m_grid.contains(lost));
    found.clear();
    // The reach covers farEast at about 5099 m and farSouth at about 3162 m. Comparisons with a
    // NaN distance are false, so lost is left out whatever the radius.
    m_grid.queryCircle(found, 0.0f, 0.0f, 6000.0f, nullptr);
    EXPECT_EQ(sorted(found), sorted({farEast, farSouth}));
}

// Movement is measured on the ground plane from the place last entered, not from the record's
// previous position. Below one metre the grid keeps the old place, so queries can lag behind the
// record by that much.
TEST_F(InformationGridTest, AMoveCountsFromOneMetre)
{
    const int h = add(100.0f, 100.0f);
    m_grid.addObject(h);
    // The shift is 0.9 m in x and 5 m in height. The call still answers false, so height does not
    // count towards the metre.
    record(h).position = math::Vec3(100.9f, 5.0f, 100.0f);
    EXPECT_FALSE(m_grid.moveObjectIfMoved(h));
    std::vector<int> found;
    // The entry stays where it was entered.
    m_grid.queryCircle(found, 100.0f, 100.0f, 0.05f, nullptr);
    EXPECT_EQ(found, std::vector<int>{h});

    // Exactly 1 m in z from the entered place (100, 100), which is the smallest move that counts.
    record(h).position = math::Vec3(100.0f, 0.0f, 101.0f);
    EXPECT_TRUE(m_grid.moveObjectIfMoved(h));
    found.clear();
    m_grid.queryCircle(found, 100.0f, 100.0f, 0.05f, nullptr);
    EXPECT_TRUE(found.empty());

    // Across the level: the cells follow.
    record(h).position = math::Vec3(1900.0f, 0.0f, 1900.0f);
    EXPECT_TRUE(m_grid.moveObjectIfMoved(h));
    // No clear is needed before this query, as the list was just checked to be empty.
    m_grid.queryCircle(found, 1900.0f, 1900.0f, 1.0f, nullptr);
    EXPECT_EQ(found, std::vector<int>{h});
    // Entering again takes the place without a second entry.
    record(h).position = math::Vec3(500.0f, 0.0f, 500.0f);
    m_grid.addObject(h);
    // The handle was already in the grid, so addObject acts as a move here and the count stays at
    // one.
    EXPECT_EQ(m_grid.getEntryCount(), 1u);
    found.clear();
    m_grid.queryCircle(found, 500.0f, 500.0f, 1.0f, nullptr);
    EXPECT_EQ(found, std::vector<int>{h});
}

// Releasing a handle in the table does not take its entry out of the grid. Queries pass over such
// an entry, and listAndPrune with a removal filter is what drops it.
TEST_F(InformationGridTest, StaleHandlesAreSkippedAndPruned)
{
    // The radii serve as labels for the filters below: 1 is listed, 2 is removed, and 3 matches
    // neither filter.
    const int kept = add(10.0f, 10.0f, 1.0f);
    const int released = add(12.0f, 10.0f, 1.0f);
    const int unwanted = add(14.0f, 10.0f, 2.0f);
    const int skipped = add(16.0f, 10.0f, 3.0f);
    for (int h : {kept, released, unwanted, skipped})
        m_grid.addObject(h);
    m_table->release(static_cast<std::uint32_t>(released));
    // Entering or moving a stale handle does nothing.
    m_grid.addObject(released + 7);
    EXPECT_FALSE(m_grid.moveObjectIfMoved(released));

    std::vector<int> found;
    m_grid.queryCircle(found, 10.0f, 10.0f, 50.0f, nullptr);
    EXPECT_EQ(sorted(found), sorted({kept, unwanted, skipped}));
    std::vector<const ObjectInformation*> records;
    m_grid.queryRectangleRecords(records, 0.0f, 0.0f, 50.0f, 50.0f);
    ASSERT_EQ(records.size(), 3u);
    for (int h : {kept, unwanted, skipped})
        EXPECT_NE(std::find(records.begin(), records.end(), &record(h)), records.end());

    // Without filters every handle is listed, stale ones too.
    found.clear();
    m_grid.listAndPrune(found, nullptr, nullptr);
    // found is not sorted here, so the listing itself must come in ascending handle order.
    EXPECT_EQ(found, sorted({kept, released, unwanted, skipped}));

    RadiusFilter removeTwo(2.0f);
    RadiusFilter keepOne(1.0f);
    found.clear();
    // The second argument chooses what is listed, the third what is removed. The entry of radius 3
    // is neither, so it is missing from the list but remains in the grid, while the stale one goes
    // without matching a filter.
    m_grid.listAndPrune(found, &keepOne, &removeTwo);
    EXPECT_EQ(found, std::vector<int>{kept});
    EXPECT_FALSE(m_grid.contains(released));
    EXPECT_FALSE(m_grid.contains(unwanted));
    EXPECT_TRUE(m_grid.contains(skipped));
    found.clear();
    m_grid.queryCircle(found, 10.0f, 10.0f, 50.0f, nullptr);
    EXPECT_EQ(sorted(found), sorted({kept, skipped}));

    // The filtered removal keeps what the filter rejects.
    EXPECT_FALSE(m_grid.removeObjectIf(skipped, &keepOne));
    EXPECT_TRUE(m_grid.contains(skipped));
    EXPECT_TRUE(m_grid.removeObjectIf(skipped, nullptr));
    // A handle that is already gone still answers true here, unlike removeObject on the next line,
    // which answers false. False from removeObjectIf, as above, means the filter held the entry
    // back.
    EXPECT_TRUE(m_grid.removeObjectIf(skipped, nullptr));
    EXPECT_FALSE(m_grid.removeObject(skipped));
    found.clear();
    m_grid.listAll(found, nullptr);
    EXPECT_EQ(found, std::vector<int>{kept});
}

// Covers the sizes that would break the cell arithmetic: no cells, a negative count, and a level
// whose extent is zero.
TEST(InformationGridBounds, AGridWithoutCellsFindsNothing)
{
    auto table = std::make_unique<ObjectHandleTable>();
    PlacedRecord record(math::Vec3(5.0f, 0.0f, 5.0f), 1.0f);
    const int h = static_cast<int>(table->allocate(&record));
    for (int dimension : {0, -3}) {
        InformationGrid grid(0, dimension, 0.0f, 0.0f, 100.0f, 100.0f, table.get());
        grid.addObject(h);
        std::vector<int> found;
        grid.queryCircle(found, 5.0f, 5.0f, 10.0f, nullptr);
        EXPECT_TRUE(found.empty());
        // True although no cell could list the handle, so the grid remembers what was entered
        // apart from its cells.
        EXPECT_TRUE(grid.removeObject(h));
    }
    // A level of no extent puts everything in the first cell.
    InformationGrid flat(0, 8, 0.0f, 0.0f, 0.0f, 0.0f, table.get());
    flat.addObject(h);
    std::vector<int> found;
    // The record at (5, 5) lies outside a level of zero size, yet its own coordinates still go
    // into the distance test.
    flat.queryCircle(found, 5.0f, 5.0f, 1.0f, nullptr);
    EXPECT_EQ(found, std::vector<int>{h});
}

// An axis-aligned box as a view volume: planes facing outwards.
InformationFrustum boxFrustum(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
{
    InformationFrustum f;
    // Each row is a, b, c, d, and a point is outside when ax + by + cz + d is positive. With minX
    // 80 the first row gives -20 for x = 100 (inside) and 10 for x = 70 (outside).
    const float planes[6][4] = {{-1, 0, 0, minX}, {1, 0, 0, -maxX}, {0, -1, 0, minY},
                                {0, 1, 0, -maxY}, {0, 0, -1, minZ}, {0, 0, 1, -maxZ}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            f.planes[i][j] = planes[i][j];
    // The three low bits of i choose the maximum on x, y and z. Corner 5, binary 101, is maxX,
    // minY, maxZ.
    for (int i = 0; i < 8; ++i)
        f.corners[i] = math::Vec3((i & 1) ? maxX : minX, (i & 2) ? maxY : minY, (i & 4) ? maxZ : minZ);
    return f;
}

// Height counts in this query, unlike in the circle and rectangle. above shares x and z with
// inside, and only its y of 50 against the box's top of 10 keeps it out.
TEST_F(InformationGridTest, AFrustumTakesTheRecordsInsideItsPlanes)
{
    const int inside = add(100.0f, 100.0f);
    const int above = add(100.0f, 100.0f);
    record(above).position.y = 50.0f;
    // Reaches back to x = 119.5, just within the box's side at 120. The next record only reaches
    // back to 123.5.
    const int grazing = add(121.0f, 100.0f, 1.5f);
    const int beyond = add(125.0f, 100.0f, 1.5f);
    for (int h : {inside, above, grazing, beyond})
        m_grid.addObject(h);
    std::vector<int> found;
    m_grid.queryFrustum(found, boxFrustum(80.0f, -10.0f, 80.0f, 120.0f, 10.0f, 120.0f), nullptr);
    EXPECT_EQ(sorted(found), sorted({inside, grazing}));
}

// 2,000 records wander a 2 km level (and a little beyond it) for 500 steps;
// every query answers what a scan of all entries answers.
TEST_F(InformationGridTest, QueriesEqualABruteForceScanUnderRandomMoves)
{
    constexpr int kObjects = 2000;
    constexpr int kSteps = 500;
    // A fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(121);
    std::uniform_real_distribution<float> place(-100.0f, 2100.0f);
    std::uniform_real_distribution<float> step(-15.0f, 15.0f);
    std::uniform_real_distribution<float> size(0.0f, 4.0f);
    std::uniform_real_distribution<float> reach(0.0f, 150.0f);
    std::vector<int> handles;
    // Where each entry was entered or last moved.
    std::vector<math::Vec3> entered;
    for (int i = 0; i < kObjects; ++i) {
        handles.push_back(add(place(random), place(random), i % 5 == 0 ? 0.0f : size(random)));
        m_grid.addObject(handles.back());
        // handles, entered, present and m_records share one index, which holds because the
        // fixture's records start empty and add appends one per handle.
        entered.push_back(record(handles.back()).position);
    }
    std::vector<bool> present(kObjects, true);

    // Measures from the entered places, not the records' current ones, because the grid does the
    // same. The strict comparison leaves out an entry that just touches the circle.
    auto bruteCircle = [&](float x, float z, float r) {
        std::vector<int> out;
        for (int i = 0; i < kObjects; ++i) {
            if (!present[i])
                continue;
            const float dx = entered[i].x - x;
            const float dz = entered[i].z - z;
            const float sum = r + m_records[i]->radius;
            if (sum * sum > dx * dx + dz * dz)
                out.push_back(handles[i]);
        }
        return out;
    };
    // Treats an entry as a square of half-width r, and touching counts. An entry near a corner is
    // therefore included even where its circle would not reach the rectangle.
    auto bruteRectangle = [&](float x0, float z0, float x1, float z1) {
        std::vector<int> out;
        for (int i = 0; i < kObjects; ++i) {
            const float r = m_records[i]->radius;
            if (present[i] && entered[i].x + r >= x0 && entered[i].x - r <= x1 && entered[i].z + r >= z0 &&
                entered[i].z - r <= z1)
                out.push_back(handles[i]);
        }
        return out;
    };

    for (int s = 0; s < kSteps; ++s) {
        for (int i = 0; i < kObjects; ++i) {
            PlacedRecord& r = *m_records[i];
            // Every third record takes steps of at most 0.75 m per axis, so its moves often stay
            // under a metre and must add up over several steps. Absent records wander too and come
            // back somewhere new.
            r.position.x += step(random) * (i % 3 == 0 ? 0.05f : 1.0f);
            r.position.z += step(random) * (i % 3 == 0 ? 0.05f : 1.0f);
            if (!present[i])
                continue;
            const float dx = r.position.x - entered[i].x;
            const float dz = r.position.z - entered[i].z;
            const bool moved = m_grid.moveObjectIfMoved(handles[i]);
            // Expects the same threshold as the grid. As entered changes only on a counted move,
            // two steps of 0.6 m in one direction give false at 0.6 and true at 1.2.
            ASSERT_EQ(moved, dx * dx + dz * dz >= 1.0f) << i;
            if (moved)
                entered[i] = r.position;
        }
        // Some leave and come back.
        const int which = static_cast<int>(random() % kObjects);
        if (present[which]) {
            ASSERT_TRUE(m_grid.removeObject(handles[which]));
        } else {
            m_grid.addObject(handles[which]);
            entered[which] = m_records[which]->position;
        }
        present[which] = !present[which];

        const float cx = place(random);
        const float cz = place(random);
        const float radius = reach(random);
        std::vector<int> found;
        m_grid.queryCircle(found, cx, cz, radius, nullptr);
        ASSERT_EQ(sorted(found), sorted(bruteCircle(cx, cz, radius))) << "step " << s;

        const float x0 = place(random);
        const float z0 = place(random);
        // The added lengths are not negative, so x0 <= x1 and z0 <= z1 hold, as the scan's
        // comparisons need.
        const float x1 = x0 + reach(random) * 2.0f;
        const float z1 = z0 + reach(random);
        found.clear();
        m_grid.queryRectangle(found, x0, z0, x1, z1, nullptr);
        ASSERT_EQ(sorted(found), sorted(bruteRectangle(x0, z0, x1, z1))) << "step " << s;
        // The records' query meets the same entries in the same order.
        std::vector<const ObjectInformation*> records;
        m_grid.queryRectangleRecords(records, x0, z0, x1, z1);
        ASSERT_EQ(records.size(), found.size()) << "step " << s;
        for (std::size_t i = 0; i < found.size(); ++i)
            ASSERT_EQ(records[i], m_table->get(static_cast<std::uint32_t>(found[i]))) << "step " << s;

        if (s % 10 == 0) {
            // The frustum reads the records' current places: bring every
            // entry up to them first.
            for (int i = 0; i < kObjects; ++i) {
                if (present[i]) {
                    // Used instead of moveObjectIfMoved because shifts under a metre must be taken
                    // over as well. entered follows without a condition to match.
                    m_grid.updateObject(handles[i]);
                    entered[i] = m_records[i]->position;
                }
            }
            // Records keep y = 0 throughout, so a height range of -1 to 1 excludes none and the
            // box acts as a rectangle.
            const InformationFrustum box = boxFrustum(x0, -1.0f, z0, x1, 1.0f, z1);
            found.clear();
            m_grid.queryFrustum(found, box, nullptr);
            std::vector<int> expected;
            for (int i = 0; i < kObjects; ++i) {
                const math::Vec3& p = m_records[i]->position;
                const float r = m_records[i]->radius;
                // Each side of the box is moved outwards by r, which is a sphere tested against
                // one plane at a time. Entries near a corner count here too.
                if (present[i] && p.x >= x0 - r && p.x <= x1 + r && p.z >= z0 - r && p.z <= z1 + r)
                    expected.push_back(handles[i]);
            }
            ASSERT_EQ(sorted(found), sorted(expected)) << "step " << s;
        }
    }
}

} // namespace
} // namespace ai

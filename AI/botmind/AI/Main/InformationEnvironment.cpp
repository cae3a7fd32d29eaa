/*
 * Routes the AI's spatial questions and the changes of tracked handles to per-side grids, one set
 * for units and one for other objects. A spatial query visits the side-0 grid and the asking
 * side's grid with one shared result list, while changes and listings touch the named side's grid
 * alone. The find functions wrap a condition on the record in a filter and end in queryCircle.
 * Handles become records through the handle table, so an asker without a record gets no answer.
 */
#include "AI/Main/InformationEnvironment.h"

#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"
#include "Core/DebugMessage.h"

#include <cstdint>

namespace ai {

namespace {

// Accepts every record but one.
class ExcludeRecord final : public IInformationFilter {
public:
    explicit ExcludeRecord(const ObjectInformation* excluded) : m_excluded(excluded) {}
    // Compares addresses, not handles. A null exclusion matches no record, so everything is
    // accepted.
    bool accept(const ObjectInformation& record) override { return &record != m_excluded; }

private:
    const ObjectInformation* m_excluded;
};

// Accepts the records the test accepts, then asks the caller's filter.
template <class Test>
class TestFilter final : public IInformationFilter {
public:
    TestFilter(Test test, IInformationFilter* next) : m_test(test), m_next(next) {}
    bool accept(const ObjectInformation& record) override
    {
        // The caller's filter is asked only about records that already passed the test; without
        // one the test decides alone. It is borrowed, so it must outlive this filter.
        return m_test(record) && (!m_next || m_next->accept(record));
    }

private:
    Test m_test;
    IInformationFilter* m_next;
};

template <class Test>
TestFilter<Test> makeFilter(Test test, IInformationFilter* next = nullptr)
{
    // Deduces the lambda's type, which the caller could not spell out itself.
    return TestFilter<Test>(test, next);
}

// The type bit of wrecks worth finding and of objects that fly.
constexpr std::uint32_t kTypeWreckable = 0x200u;
constexpr std::uint32_t kTypeAir = 0x2u;

} // namespace

InformationEnvironment* InformationEnvironment::s_instance = nullptr;

InformationEnvironment::InformationEnvironment(const InformationEnvironmentFrame& frame,
                                               const ObjectHandleTable* records)
    : m_records(records)
{
    // The first environment alive becomes the instance; one made while it exists still works but
    // is not reachable through instance().
    if (!s_instance)
        s_instance = this;
    // The bound is inclusive because side 0 has grids of its own: a sideCount of 2 makes sides 0,
    // 1 and 2, in both lists, so a side number is directly the index. A count of -1 makes none.
    for (int side = 0; side <= frame.sideCount; ++side) {
        for (auto& list : m_grids)
            list.push_back(std::make_unique<InformationGrid>(side, frame.gridDimension, frame.originX, frame.originZ,
                                                             frame.width, frame.depth, records));
    }
}

InformationEnvironment::~InformationEnvironment()
{
    // Only the published instance clears the pointer. Another environment still alive does not
    // take its place.
    if (s_instance == this)
        s_instance = nullptr;
}

ObjectInformation* InformationEnvironment::lookup(int handle) const
{
    // The downcast is unchecked, so the table's entries must be ObjectInformation records. Without
    // a table no handle resolves, and callers treat that like an unknown handle.
    return m_records ? static_cast<ObjectInformation*>(m_records->get(static_cast<std::uint32_t>(handle)))
                     : nullptr;
}

InformationGrid* InformationEnvironment::getGrid(int side, bool units)
{
    const auto& list = m_grids[units ? 1 : 0];
    // Answers null silently for a side out of range; checkedGrid adds the logging for callers that
    // were handed the side from outside.
    if (side < 0 || static_cast<std::size_t>(side) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(side)].get();
}

InformationGrid* InformationEnvironment::checkedGrid(int side, bool units)
{
    InformationGrid* grid = getGrid(side, units);
    // One flag covers both kinds and all sides, so after the first bad side later ones fail
    // without a message. With three grid sides, asking for side 3 logs the range 0 to 2.
    if (!grid && !m_loggedBadSide) {
        m_loggedBadSide = true;
        QV_LOG << "AI information environment: side " << side << " has no information grid (sides 0 to "
               << getGridSideCount() - 1 << ")";
    }
    return grid;
}

template <class Query>
void InformationEnvironment::onSideGrids(int side, bool units, Query query)
{
    // The side's own grid is fetched first, through the logging path. If it is missing the query
    // is dropped altogether, so a bad side does not get the side-0 results either.
    InformationGrid* own = checkedGrid(side, units);
    InformationGrid* common = getGrid(0, units);
    if (!own || !common)
        return;
    query(*common);
    query(*own);
}

void InformationEnvironment::addObject(int side, bool units, int handle)
{
    if (InformationGrid* grid = checkedGrid(side, units))
        grid->addObject(handle);
}

void InformationEnvironment::updateObject(int side, bool units, int handle)
{
    if (InformationGrid* grid = checkedGrid(side, units))
        grid->updateObject(handle);
}

bool InformationEnvironment::moveObjectIfMoved(int side, bool units, int handle)
{
    InformationGrid* grid = checkedGrid(side, units);
    // False covers both a side without a grid and a grid that reports no move.
    return grid && grid->moveObjectIfMoved(handle);
}

void InformationEnvironment::forgetObject(int side, bool units, int handle)
{
    InformationGrid* grid = checkedGrid(side, units);
    if (!grid)
        return;
    // Live tracking ends before the handle leaves the grid. A handle without a record is still
    // removed, but a side without a grid returns earlier and leaves the record live.
    if (ObjectInformation* record = lookup(handle))
        record->endAllLive();
    grid->removeObject(handle);
}

void InformationEnvironment::forgetObjectIf(int side, bool units, int handle)
{
    InformationGrid* grid = checkedGrid(side, units);
    if (!grid)
        return;
    // Live tracking ends here whatever removeObjectIf then decides about the handle.
    if (ObjectInformation* record = lookup(handle))
        record->endAllLive();
    grid->removeObjectIf(handle, nullptr);
}

void InformationEnvironment::removeObject(int side, bool units, int handle)
{
    // Takes the handle out of the grid only; unlike forgetObject it leaves the record's live state
    // as it is.
    if (InformationGrid* grid = checkedGrid(side, units))
        grid->removeObject(handle);
}

void InformationEnvironment::findUnits(std::vector<int>& results, const math::Vec3& position, float radius,
                                       int side, int excludedHandle)
{
    // An unknown excludedHandle resolves to null, which excludes nothing, so the search still
    // runs. The filter sits on the stack and is used only during the call below.
    ExcludeRecord exclude(lookup(excludedHandle));
    queryCircle(results, position.x, position.z, radius, side, true, &exclude);
}

template <class Test>
void InformationEnvironment::findForAsker(std::vector<int>& results, const math::Vec3& position,
                                          const IInformationAsker& asker, float radius, Test test)
{
    // Emptied before the asker is checked, so an unknown asker yields an empty list and not the
    // results of an earlier search.
    results.clear();
    if (!lookup(asker.getObjectHandle()))
        return;
    auto filter = makeFilter(test);
    queryCircle(results, position.x, position.z, radius, asker.getSide(), true, &filter);
}

void InformationEnvironment::findFriendlyUnits(std::vector<int>& results, const math::Vec3& position,
                                               const IInformationAsker& asker, float radius)
{
    const int side = asker.getSide();
    // The side has to be tested again because the side-0 grid is searched as well: for an asker of
    // side 2, a record there that reports side 0 is rejected.
    findForAsker(results, position, asker, radius,
                 [side](const ObjectInformation& record) { return record.getSide() == side; });
}

void InformationEnvironment::findFriendlyWrecks(std::vector<int>& results, const math::Vec3& position,
                                                const IInformationAsker& asker, float radius)
{
    const int side = asker.getSide();
    findForAsker(results, position, asker, radius, [side](const ObjectInformation& record) {
        // The null check on the physical part must come before isWreck, since a record may have
        // none.
        return record.getSide() == side && (record.getTypes() & kTypeWreckable) != 0 && record.getPhysical() &&
               record.getPhysical()->isWreck();
    });
}

void InformationEnvironment::findFriendlyOrNeutralUnits(std::vector<int>& results, const math::Vec3& position,
                                                        const IInformationAsker& asker, float radius)
{
    const int side = asker.getSide();
    findForAsker(results, position, asker, radius, [side](const ObjectInformation& record) {
        // For an asker of side 2 this accepts records reporting side 2 or 0 and rejects side 1.
        return record.getSide() == side || record.getSide() == 0;
    });
}

void InformationEnvironment::findUnitsNearAsker(std::vector<int>& results, const math::Vec3& position,
                                                const IInformationAsker& asker)
{
    const int own = asker.getObjectHandle();
    // Returning here leaves results untouched, whereas the searches built on findForAsker empty
    // them first.
    if (!lookup(own))
        return;
    findUnits(results, position, 75.0f, asker.getSide(), own);
}

bool InformationEnvironment::hasControllingPlayerInVehicle(int handle, int side) const
{
    const ObjectInformation* record = lookup(handle);
    return record && controlledInVehicle(*record, side);
}

bool InformationEnvironment::controlledInVehicle(const ObjectInformation& unit, int side) const
{
    const ObjectInformation* record = &unit;
    auto controlled = [](const ObjectInformation& r) { return r.getUnit() && r.getUnit()->hasControllingPlayer(); };
    // Cheapest test first: a unit that is controlled itself needs no vehicle lookup.
    if (controlled(*record))
        return true;
    ObjectInformation* vehicle = lookup(record->getVehicleHandle(side));
    if (!vehicle)
        return false;
    // The vehicle handle may lead back to the unit itself, which was already tested. Its occupants
    // are still examined below.
    if (vehicle != record && controlled(*vehicle))
        return true;
    bool found = false;
    // The walk over the occupants is not cut short; once one is found, the short circuit merely
    // skips the test for the rest.
    vehicle->forEachOccupant(side, [&](ObjectInformation& occupant) { found = found || controlled(occupant); });
    return found;
}

void InformationEnvironment::findMannedEnemies(std::vector<int>& results, const IInformationAsker& asker,
                                               float radius)
{
    const ObjectInformation* own = lookup(asker.getObjectHandle());
    if (!own)
        return;
    // A negative radius asks for the default, 600 for an asker that flies and 75 otherwise. Zero
    // is kept as a real radius.
    if (radius < 0.0f)
        radius = (own->getTypes() & kTypeAir) != 0 ? 600.0f : 75.0f;
    const int side = asker.getSide();
    auto filter = makeFilter([this, side](const ObjectInformation& record) {
        // Any side other than the asker's counts, side 0 included. The plain side comparison runs
        // first and spares the vehicle and occupant walk for the asker's own side.
        return record.getSide() != side && controlledInVehicle(record, side);
    });
    queryCircleAround(results, radius, asker, true, &filter);
}

void InformationEnvironment::queryCircleAround(std::vector<int>& results, float radius,
                                               const IInformationAsker& asker, bool units,
                                               IInformationFilter* filter)
{
    const ObjectInformation* own = lookup(asker.getObjectHandle());
    if (!own)
        return;
    // The centre is the position the asker's record reports, not one passed in by the caller.
    const math::Vec3 position = own->getPosition();
    queryCircle(results, position.x, position.z, radius, asker.getSide(), units, filter);
}

void InformationEnvironment::queryCircle(std::vector<int>& results, float x, float z, float radius, int side,
                                         bool units, IInformationFilter* filter)
{
    onSideGrids(side, units,
                [&](InformationGrid& grid) { grid.queryCircle(results, x, z, radius, filter); });
}

void InformationEnvironment::queryCircleAt(std::vector<int>& results, const math::Vec3& point, float radius,
                                           int side, bool units, IInformationFilter* filter)
{
    queryCircle(results, point.x, point.z, radius, side, units, filter);
}

void InformationEnvironment::queryRectangle(std::vector<int>& results, const math::Vec3& minCorner,
                                            const math::Vec3& maxCorner, int side, bool units,
                                            IInformationFilter* filter)
{
    onSideGrids(side, units, [&](InformationGrid& grid) {
        // Only x and z of the corners are used, so their heights have no effect on what is found.
        grid.queryRectangle(results, minCorner.x, minCorner.z, maxCorner.x, maxCorner.z, filter);
    });
}

void InformationEnvironment::queryRectangleRecords(std::vector<const ObjectInformation*>& results,
                                                   const math::Vec3& minCorner, const math::Vec3& maxCorner, int side,
                                                   bool units)
{
    onSideGrids(side, units, [&](InformationGrid& grid) {
        grid.queryRectangleRecords(results, minCorner.x, minCorner.z, maxCorner.x, maxCorner.z);
    });
}

void InformationEnvironment::queryFrustum(std::vector<int>& results, const InformationFrustum& frustum, int side,
                                          bool units, IInformationFilter* filter)
{
    onSideGrids(side, units, [&](InformationGrid& grid) { grid.queryFrustum(results, frustum, filter); });
}

void InformationEnvironment::listAndPrune(std::vector<int>& results, int side, bool units,
                                          IInformationFilter* keepFilter, IInformationFilter* removeFilter)
{
    // Works on the side's own grid alone: a listing for side 2 does not include what the side-0
    // grid holds, unlike the spatial queries.
    if (InformationGrid* grid = checkedGrid(side, units))
        grid->listAndPrune(results, keepFilter, removeFilter);
}

void InformationEnvironment::listObjects(std::vector<int>& results, int side, bool units,
                                         IInformationFilter* keepFilter)
{
    listAndPrune(results, side, units, keepFilter, nullptr);
}

} // namespace ai

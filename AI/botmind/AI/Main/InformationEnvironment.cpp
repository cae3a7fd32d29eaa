#include "AI/Main/InformationEnvironment.h"

#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "Core/DebugMessage.h"

#include <cstdint>

namespace ai {

namespace {

// Accepts every record but one.
class ExcludeRecord final : public IInformationFilter {
public:
    explicit ExcludeRecord(const ObjectInformation* excluded) : m_excluded(excluded) {}
    bool accept(const ObjectInformation& record) override { return &record != m_excluded; }

private:
    const ObjectInformation* m_excluded;
};

} // namespace

InformationEnvironment* InformationEnvironment::s_instance = nullptr;

InformationEnvironment::InformationEnvironment(const InformationEnvironmentFrame& frame,
                                               const ObjectHandleTable* records)
    : m_records(records)
{
    if (!s_instance)
        s_instance = this;
    for (int side = 0; side <= frame.sideCount; ++side) {
        for (auto& list : m_grids)
            list.push_back(std::make_unique<InformationGrid>(side, frame.gridDimension, frame.originX, frame.originZ,
                                                             frame.width, frame.depth, records));
    }
}

InformationEnvironment::~InformationEnvironment()
{
    if (s_instance == this)
        s_instance = nullptr;
}

ObjectInformation* InformationEnvironment::lookup(int handle) const
{
    return m_records ? static_cast<ObjectInformation*>(m_records->get(static_cast<std::uint32_t>(handle)))
                     : nullptr;
}

InformationGrid* InformationEnvironment::getGrid(int side, bool units)
{
    const auto& list = m_grids[units ? 1 : 0];
    if (side < 0 || static_cast<std::size_t>(side) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(side)].get();
}

InformationGrid* InformationEnvironment::checkedGrid(int side, bool units)
{
    InformationGrid* grid = getGrid(side, units);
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
    return grid && grid->moveObjectIfMoved(handle);
}

void InformationEnvironment::forgetObject(int side, bool units, int handle)
{
    InformationGrid* grid = checkedGrid(side, units);
    if (!grid)
        return;
    if (ObjectInformation* record = lookup(handle))
        record->endAllLive();
    grid->removeObject(handle);
}

void InformationEnvironment::forgetObjectIf(int side, bool units, int handle)
{
    InformationGrid* grid = checkedGrid(side, units);
    if (!grid)
        return;
    if (ObjectInformation* record = lookup(handle))
        record->endAllLive();
    grid->removeObjectIf(handle, nullptr);
}

void InformationEnvironment::removeObject(int side, bool units, int handle)
{
    if (InformationGrid* grid = checkedGrid(side, units))
        grid->removeObject(handle);
}

void InformationEnvironment::findUnits(std::vector<int>& results, const math::Vec3& position, float radius,
                                       int side, int excludedHandle)
{
    ExcludeRecord exclude(lookup(excludedHandle));
    queryCircle(results, position.x, position.z, radius, side, true, &exclude);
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
        grid.queryRectangle(results, minCorner.x, minCorner.z, maxCorner.x, maxCorner.z, filter);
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
    if (InformationGrid* grid = checkedGrid(side, units))
        grid->listAndPrune(results, keepFilter, removeFilter);
}

void InformationEnvironment::listObjects(std::vector<int>& results, int side, bool units,
                                         IInformationFilter* keepFilter)
{
    listAndPrune(results, side, units, keepFilter, nullptr);
}

} // namespace ai

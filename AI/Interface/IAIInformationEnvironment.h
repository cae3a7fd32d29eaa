#pragma once
// "IAIInformationEnvironment": the AI's spatial questions about the objects
// a side knows. Every query of a side covers the common grid of side 0 and
// then the side's own grid and appends the handles of both, so a handle
// entered in both is listed twice; units selects the grids of objects with
// a Unit plug-in. A side outside 0 to the number of sides finds nothing.
// A filter, when given, sees each record once and accepts it with true.

#include "Core/Math/Vector.h"

#include <vector>

namespace ai {

class ObjectInformation;

class IInformationFilter {
public:
    virtual ~IInformationFilter() = default;
    virtual bool accept(const ObjectInformation& record) = 0;
};

// A view volume: six planes (a, b, c, d), a point being inside when
// a x + b y + c z + d is not above 0 for every plane, and the eight corner
// points, whose ground-plane bounds limit the cells a query visits.
struct InformationFrustum {
    float planes[6][4] = {};
    math::Vec3 corners[8];
};

// One who asks about its own surroundings (a bot): the handle of its own
// object's record and its side.
class IInformationAsker {
public:
    virtual ~IInformationAsker() = default;
    virtual int getObjectHandle() const = 0;
    virtual int getSide() const = 0;
};

class IAIInformationEnvironment {
public:
    virtual ~IAIInformationEnvironment() = default;
    // Each of the three empties results first; an asker without a record
    // finds nothing. The units within radius of position whose side is the
    // asker's; of those, the wrecks of objects typed 0x200; units of the
    // asker's side or of side 0.
    virtual void findFriendlyUnits(std::vector<int>& results, const math::Vec3& position,
                                   const IInformationAsker& asker, float radius) = 0;
    virtual void findFriendlyWrecks(std::vector<int>& results, const math::Vec3& position,
                                    const IInformationAsker& asker, float radius) = 0;
    virtual void findFriendlyOrNeutralUnits(std::vector<int>& results, const math::Vec3& position,
                                            const IInformationAsker& asker, float radius) = 0;
    // The units within radius of position, without the excluded record
    // (0 or -1 for none).
    virtual void findUnits(std::vector<int>& results, const math::Vec3& position, float radius, int side,
                           int excludedHandle) = 0;
    // findUnits within 75 m for the asker's side, without the asker's own
    // record; nothing when the asker has no record.
    virtual void findUnitsNearAsker(std::vector<int>& results, const math::Vec3& position,
                                    const IInformationAsker& asker) = 0;
    // Units of other sides around the asker that a player controls, or whose
    // vehicle has an occupant a player controls. A negative radius is 600 m
    // for an asker typed 0x2 (air), else 75 m.
    virtual void findMannedEnemies(std::vector<int>& results, const IInformationAsker& asker, float radius) = 0;
    // Entries whose reach (radius plus their own) strictly covers (x, z).
    virtual void queryCircle(std::vector<int>& results, float x, float z, float radius, int side, bool units,
                             IInformationFilter* filter) = 0;
    // queryCircle at the point's x and z.
    virtual void queryCircleAt(std::vector<int>& results, const math::Vec3& point, float radius, int side,
                               bool units, IInformationFilter* filter) = 0;
    // queryCircle around the asker's record for the asker's side; nothing
    // when the asker has no record.
    virtual void queryCircleAround(std::vector<int>& results, float radius, const IInformationAsker& asker,
                                   bool units, IInformationFilter* filter) = 0;
    virtual void queryRectangle(std::vector<int>& results, const math::Vec3& minCorner, const math::Vec3& maxCorner,
                                int side, bool units, IInformationFilter* filter) = 0;
    virtual void queryFrustum(std::vector<int>& results, const InformationFrustum& frustum, int side, bool units,
                              IInformationFilter* filter) = 0;
    // On the side's own grid only: every handle without filters; otherwise
    // stale records and those removeFilter accepts leave the grid, those
    // keepFilter rejects are skipped.
    virtual void listAndPrune(std::vector<int>& results, int side, bool units, IInformationFilter* keepFilter,
                              IInformationFilter* removeFilter) = 0;
    virtual void listObjects(std::vector<int>& results, int side, bool units, IInformationFilter* keepFilter) = 0;
};

} // namespace ai

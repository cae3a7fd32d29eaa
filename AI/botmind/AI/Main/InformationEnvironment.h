#pragma once
// The information environment: for every side from 0 to the number of sides
// two information grids over the level's ground plane, one for objects
// whose AI template has a Unit plug-in and one for all others. It answers
// the AI's spatial questions ("IAIInformationEnvironment") and lets the game
// and the records enter, move and remove handles
// ("IAIInformationEnvironmentModifiers"). Each name is published when it is
// free and withdrawn when this object goes.
//
// The level's frame (origin and extent from the game's terrain), the grid
// dimension and the number of sides (from the settings) are handed in by
// the one who makes it. A side outside the grids answers nothing and is
// logged once per environment.

#include "AI/Interface/IAIInformationEnvironment.h"
#include "AI/Interface/IAIInformationEnvironmentModifiers.h"
#include "AI/Main/InformationGrid.h"
#include "AI/Main/PublishedInterface.h"

#include <memory>
#include <vector>

namespace ai {

class ObjectHandleTable;

struct InformationEnvironmentFrame {
    float originX = 0.0f;
    float originZ = 0.0f;
    float width = 0.0f;
    float depth = 0.0f;
    int gridDimension = 32;
    // A negative number makes no grids.
    int sideCount = 0;
};

class InformationEnvironment final
    : public PublishedInterface<IAIInformationEnvironment, published::kInformationEnvironment>,
      public PublishedInterface<IAIInformationEnvironmentModifiers, published::kInformationEnvironmentModifiers> {
public:
    InformationEnvironment(const InformationEnvironmentFrame& frame, const ObjectHandleTable* records);
    ~InformationEnvironment() override;

    // IAIInformationEnvironmentModifiers
    void addObject(int side, bool units, int handle) override;
    void updateObject(int side, bool units, int handle) override;
    bool moveObjectIfMoved(int side, bool units, int handle) override;
    void forgetObject(int side, bool units, int handle) override;
    void forgetObjectIf(int side, bool units, int handle) override;
    void removeObject(int side, bool units, int handle) override;

    // IAIInformationEnvironment
    void findFriendlyUnits(std::vector<int>& results, const math::Vec3& position, const IInformationAsker& asker,
                           float radius) override;
    void findFriendlyWrecks(std::vector<int>& results, const math::Vec3& position, const IInformationAsker& asker,
                            float radius) override;
    void findFriendlyOrNeutralUnits(std::vector<int>& results, const math::Vec3& position,
                                    const IInformationAsker& asker, float radius) override;
    void findUnits(std::vector<int>& results, const math::Vec3& position, float radius, int side,
                   int excludedHandle) override;
    void findUnitsNearAsker(std::vector<int>& results, const math::Vec3& position,
                            const IInformationAsker& asker) override;
    void findMannedEnemies(std::vector<int>& results, const IInformationAsker& asker, float radius) override;
    void queryCircleAround(std::vector<int>& results, float radius, const IInformationAsker& asker, bool units,
                           IInformationFilter* filter) override;
    void queryCircle(std::vector<int>& results, float x, float z, float radius, int side, bool units,
                     IInformationFilter* filter) override;
    void queryCircleAt(std::vector<int>& results, const math::Vec3& point, float radius, int side, bool units,
                       IInformationFilter* filter) override;
    void queryRectangle(std::vector<int>& results, const math::Vec3& minCorner, const math::Vec3& maxCorner,
                        int side, bool units, IInformationFilter* filter) override;
    void queryFrustum(std::vector<int>& results, const InformationFrustum& frustum, int side, bool units,
                      IInformationFilter* filter) override;
    void listAndPrune(std::vector<int>& results, int side, bool units, IInformationFilter* keepFilter,
                      IInformationFilter* removeFilter) override;
    void listObjects(std::vector<int>& results, int side, bool units, IInformationFilter* keepFilter) override;

    // As queryRectangle without a filter, with the records in place of
    // their handles, in the same order.
    void queryRectangleRecords(std::vector<const ObjectInformation*>& results, const math::Vec3& minCorner,
                               const math::Vec3& maxCorner, int side, bool units);

    // The grid of a side and kind; null for a side without grids.
    InformationGrid* getGrid(int side, bool units);
    // The number of side numbers with grids (the number of sides plus one).
    int getGridSideCount() const { return static_cast<int>(m_grids[0].size()); }

    static InformationEnvironment* instance() { return s_instance; }

    // The unit, or when it sits in a vehicle the vehicle or any of its
    // occupants, has a Unit part with a controlling player; the records are
    // those of side.
    bool hasControllingPlayerInVehicle(int handle, int side) const;

private:
    ObjectInformation* lookup(int handle) const;
    bool controlledInVehicle(const ObjectInformation& unit, int side) const;
    // The units within radius of position, for the asker's side, whose
    // records pass test; results emptied first.
    template <class Test>
    void findForAsker(std::vector<int>& results, const math::Vec3& position, const IInformationAsker& asker,
                      float radius, Test test);
    // The grid of the side, or null after logging a side outside the grids
    // (once).
    InformationGrid* checkedGrid(int side, bool units);
    // Runs query on the side-0 grid, then on the side's own.
    template <class Query>
    void onSideGrids(int side, bool units, Query query);

    static InformationEnvironment* s_instance;
    const ObjectHandleTable* m_records;
    // [0] objects without a Unit plug-in, [1] units; indexed by side.
    std::vector<std::unique_ptr<InformationGrid>> m_grids[2];
    bool m_loggedBadSide = false;
};

} // namespace ai

// The path-finding manager's debug tool: the click tool that picks a start
// and, two seconds later, a goal under the camera and searches between
// them, and the searches between two given points.

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathToolView.h"
#include "AI/Interface/IQVTimer.h"

namespace ai {

namespace {

// updateTool acts at most once per this interval, so the start and goal picks lie at least two
// seconds apart.
constexpr double kToolTickSeconds = 2.0;
constexpr float kPickDistance = 250.0f;
constexpr int kInfantryToolKind = 3;
// A search ends within its expansion limit; the cap only guards the frame.
constexpr int kMaxBlockingRuns = 1000;

} // namespace

// Kind 3 uses map 0 and any other kind map 1, including the -1 left when no settings could name
// the vehicle.
int PathFindingManager::getToolMap() const
{
    return m_toolVehicleKind == kInfantryToolKind ? 0 : 1;
}

// One step of the click tool. Step 0 stores a start, step 1 a goal and runs the search, and step 2
// means a search was made, so the next tick begins again. Any failed test returns with the step
// unchanged, and the same pick is tried again one interval later.
void PathFindingManager::updateTool(bool reset)
{
    if (!m_toolEnabled)
        return;
    const double now = clock().getRealTime();
    // A reset also waits for the interval. The timer value -1000 makes the next step due at once,
    // as any clock from zero up is past -998.
    if (!(now > m_toolTimer + kToolTickSeconds))
        return;
    // After a finished search the code falls through and picks a new start in this same call; a
    // reset stops here.
    if (reset || m_toolClickStep == 2) {
        m_toolTimer = -1000.0;
        m_toolClickStep = 0;
        m_toolPolygonPath.clear();
        if (reset)
            return;
    }
    // Set before the camera and ray tests, so a pick that hits nothing also waits the full
    // interval.
    m_toolTimer = now;
    math::Mat4 camera;
    if (!m_toolView || !m_toolView->getCameraTransform(camera))
        return;
    const math::Vec3 from = camera.getTranslation();
    math::Vec3 hit;
    if (!m_toolView->rayTest(from, from + camera.getRow(2) * kPickDistance, hit))
        return;
    math::Vec3& picked = m_toolClickStep == 0 ? m_toolStart : m_toolGoal;
    picked = hit;
    const int map = getToolMap();
    const int kind = m_toolVehicleKind;
    float height = 0.0f;
    // Passing true ignores the material, so a pick needs mesh beneath it but no particular ground.
    if (!isValidPosition(map, kind, picked, true, height))
        return;
    // The start's polygon and island are not kept between ticks, so the goal step looks them up
    // again from the stored point.
    int startPolygon = -1, island = -1;
    if (!findPolygon(m_toolStart, map, startPolygon, island, kind))
        return;
    // The goal is tested only once it has been picked (click step 1).
    int goalPolygon = -1;
    // The slot is acquired as the last thing that can fail. No return after that leaves it held,
    // because runToolSearch releases it.
    int slot = -1;
    if (m_toolClickStep == 1) {
        if (!findPolygonOnIsland(m_toolGoal, map, goalPolygon, island, kind))
            return;
        const bool acquired = m_clusterSearch ? acquireClusterSearch(slot, kBlockingCostOwner)
                                              : acquirePolygonSearch(slot, kBlockingCostOwner);
        if (!acquired)
            return;
    }
    // The first pick turns 0 into 1 and stops; the second turns 1 into 2 and goes on to search.
    if (m_toolClickStep++ == 0)
        return;
    runToolSearch(m_clusterSearch, slot, map, island, startPolygon, goalPolygon);
}

// Searches to the end within this call: one request starts the search, the scheduler runs until
// the slot's state leaves Running, and a second request collects the path. The caller must have
// acquired the slot at the same level, and it is released here on every outcome.
void PathFindingManager::runToolSearch(bool clusterLevel, int slot, int map, int island, int startPolygon,
                                       int goalPolygon)
{
    const int kind = m_toolVehicleKind;
    if (clusterLevel) {
        m_toolClusterPath.initialise();
        int answer = requestClusterPath(slot, map, island, startPolygon, m_toolStart, goalPolygon, m_toolGoal, kind,
                                        m_toolClusterPath);
        if (answer != 2) {
            for (int runs = 0; runs < kMaxBlockingRuns && getClusterSearchState(slot) == Running; ++runs)
                m_clusterScheduler.run(kBlockingBudget, clock());
            answer = requestClusterPath(slot, map, island, startPolygon, m_toolStart, goalPolygon, m_toolGoal, kind,
                                        m_toolClusterPath);
            if (answer != 2)
                m_toolClusterPath.initialise();
        }
        releaseClusterSearch(slot, kBlockingCostOwner);
    } else {
        m_toolPolygonPath.clear();
        int answer = requestPolygonPath(slot, map, island, startPolygon, m_toolStart, goalPolygon, m_toolGoal, kind,
                                        m_toolPolygonPath);
        if (answer != 2) {
            for (int runs = 0; runs < kMaxBlockingRuns && getSearchState(slot) == Running; ++runs)
                m_polygonScheduler.run(kBlockingBudget, clock());
            answer = requestPolygonPath(slot, map, island, startPolygon, m_toolStart, goalPolygon, m_toolGoal, kind,
                                        m_toolPolygonPath);
            // A search that failed or was still running at the cap leaves an empty path rather
            // than a partial one.
            if (answer != 2)
                m_toolPolygonPath.clear();
        }
        releasePolygonSearch(slot, kBlockingCostOwner);
    }
}

void PathFindingManager::trySearch(bool clusterLevel, const math::Vec3& start, const math::Vec3& goal)
{
    int slot = -1;
    // Acquired before the tool's state is touched, so with no free slot the last start, goal and
    // path stay as they were.
    const bool acquired = clusterLevel ? acquireClusterSearch(slot, kBlockingCostOwner)
                                       : acquirePolygonSearch(slot, kBlockingCostOwner);
    if (!acquired)
        return;
    m_toolTimer = -1000.0;
    // Step 2 with an expired timer makes the click tool, if enabled, start over at its next
    // update.
    m_toolClickStep = 2;
    m_toolStart = start;
    m_toolGoal = goal;
    m_toolPolygonPath.clear();
    if (clusterLevel)
        m_toolClusterPath.initialise();
    const int map = getToolMap();
    int startPolygon = -1, island = -1, goalPolygon = -1;
    // The goal is looked up on the island found for the start, so a goal that is not on that
    // island ends the attempt.
    if (!findPolygon(start, map, startPolygon, island, m_toolVehicleKind) ||
        !findPolygonOnIsland(goal, map, goalPolygon, island, m_toolVehicleKind)) {
        // runToolSearch is not reached on this path, so the slot has to be given back here.
        if (clusterLevel)
            releaseClusterSearch(slot, kBlockingCostOwner);
        else
            releasePolygonSearch(slot, kBlockingCostOwner);
        return;
    }
    runToolSearch(clusterLevel, slot, map, island, startPolygon, goalPolygon);
}

void PathFindingManager::tryPath(const math::Vec3& start, const math::Vec3& goal)
{
    trySearch(false, start, goal);
}

void PathFindingManager::tryClusterPath(const math::Vec3& start, const math::Vec3& goal)
{
    trySearch(true, start, goal);
}

} // namespace ai

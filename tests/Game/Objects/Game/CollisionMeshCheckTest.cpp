// The collision-mesh edge check: an edge used by a third (and fourth) face
// is reported with its use count and end points, faces naming missing
// vertices are left out, and the walk over the world's objects reports a
// missing level and the total to the log.

#include "CollisionWorld.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Game/CollisionMeshCheck.h"
#include "Physics/FaceTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The callback appends here because it is a plain function and the test passes it no user data.
// Entries pile up until cleared, so the test clears the list before each walk.
std::vector<std::string> g_collisionCheckLog;

// Joins the failed condition and the message with a bar. A plain message has an empty condition,
// so its entry starts with the bar, while a failed check shows its condition in front, as in the
// level 4 expectations below.
void collisionCheckCollectLog(int, const std::string&, const std::string&, int, const std::string& expression,
                              const std::string& text, const std::string&, void*)
{
    g_collisionCheckLog.push_back(expression + "|" + text);
}

physics::CollisionFace collisionCheckFace(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    physics::CollisionFace face;
    face.v[0] = a;
    face.v[1] = b;
    face.v[2] = c;
    return face;
}

// N is deduced from the array, so the vertex count handed to the check is always the array's real
// size and a face index at or past it is out of range.
template <std::size_t N>
std::vector<game::CollisionEdgeOveruse> findOverusedCollisionEdgesFor(const std::vector<physics::CollisionFace>& faces,
                                                                      const math::Vec3 (&vertices)[N])
{
    return game::findOverusedCollisionEdges(vertices, static_cast<int>(N), faces.data(),
                                            static_cast<int>(faces.size()));
}

TEST(CollisionMeshCheckTest, AnEdgePastItsSecondFaceIsReportedAtEachFurtherUse)
{
    // Six vertices, so the valid indices are 0 to 5 and the 9 in the last case names none of them.
    const math::Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, -1}};
    struct Case {
        const char* what;
        std::vector<physics::CollisionFace> faces;
        std::vector<int> counts;
    };
    // One count is expected for each use past the second: three faces give {3}, four give {3, 4}.
    // Direction does not matter, since (1, 0, 4) and (5, 1, 0) run the edge from 1 to 0 and still
    // count with (0, 1, 2).
    const Case cases[] = {
        {"two faces share an edge", {collisionCheckFace(0, 1, 2), collisionCheckFace(1, 0, 4)}, {}},
        {"a fin: three faces on edge 0-1",
         {collisionCheckFace(0, 1, 2), collisionCheckFace(1, 0, 4), collisionCheckFace(0, 1, 3)},
         {3}},
        {"four faces on one edge",
         {collisionCheckFace(0, 1, 2), collisionCheckFace(1, 0, 4), collisionCheckFace(0, 1, 3),
          collisionCheckFace(5, 1, 0)},
         {3, 4}},
        {"a face naming a vertex that is not there",
         {collisionCheckFace(0, 1, 2), collisionCheckFace(1, 0, 4), collisionCheckFace(0, 1, 9)},
         {}},
    };
    for (const Case& c : cases) {
        const auto found = findOverusedCollisionEdgesFor(c.faces, v);
        std::vector<int> counts;
        for (const auto& edge : found) {
            counts.push_back(edge.count);
            // The ends come back as vertex 0 then vertex 1 even when the face that went over the
            // limit names them the other way round, as (5, 1, 0) does.
            EXPECT_EQ(edge.a, v[0]) << c.what;
            EXPECT_EQ(edge.b, v[1]) << c.what;
        }
        // Comparing the whole list also catches a missing report, which the loop above would pass
        // over in silence.
        EXPECT_EQ(counts, c.counts) << c.what;
    }
}

TEST(CollisionMeshCheckTest, TheWorldWalkReportsEachMeshAMissingLevelAndTheTotal)
{
    physicsscene::CollisionWorld world;
    auto* crate = new world::SimpleObjectTemplate();
    crate->setName("crate");
    auto* plank = new world::SimpleObjectTemplate();
    plank->setName("plank");
    // The crate is added before the plank, and the expected log names them in that order.
    world.meshObject("crate", math::Vec3(0.0f, 5.0f, 0.0f), 10.0f, crate);
    world.meshObject("plank", math::Vec3(4.0f, 5.0f, 0.0f), 10.0f, plank);
    world.pointObject(math::Vec3(8.0f, 5.0f, 0.0f), 1.0f);
    g_collisionCheckLog.clear();
    core::setDebugCallback(core::DLLog, &collisionCheckCollectLog, nullptr);
    const int closedBoxes = game::checkCollisionMeshes(1);
    // Copied before the list is cleared for the second walk, as both walks write to the same list.
    const std::vector<std::string> levelOne = g_collisionCheckLog;
    g_collisionCheckLog.clear();
    game::checkCollisionMeshes(4);
    // The callback is taken off before the clean-up, so messages logged from here on cannot get
    // into the list compared below.
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    // Iterates over a copy of the list, so a removal that changes world.bodies cannot disturb the
    // loop.
    for (world::IObject* body : std::vector<world::IObject*>(world.bodies))
        world.remove(body);
    // The removed objects are processed while the test still holds its references to their
    // templates.
    world.objects->processDestroyedObjects();
    crate->release();
    plank->release();

    EXPECT_EQ(closedBoxes, 0);
    EXPECT_EQ(levelOne, (std::vector<std::string>{"|Checking collision mesh crate on lodlevel 1",
                                                  "|Checking collision mesh plank on lodlevel 1",
                                                  "|Total number of errors: 0"}))
        << "the point object has no mesh";
    // A missing level is logged for each object but not added to the total, which stays at 0 after
    // two such messages.
    EXPECT_EQ(g_collisionCheckLog,
              (std::vector<std::string>{"|Checking collision mesh crate on lodlevel 4",
                                        "object->hasCollisionLod(type) == true|Object crate has no collision LOD 4",
                                        "|Checking collision mesh plank on lodlevel 4",
                                        "object->hasCollisionLod(type) == true|Object plank has no collision LOD 4",
                                        "|Total number of errors: 0"}));
}

} // namespace

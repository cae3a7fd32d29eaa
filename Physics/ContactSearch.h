#pragma once
// The contact search of the collision pass: for one moving object per call
// it finds the objects it may touch in this step (through the object
// manager's spatial queries, bounding spheres and the oriented boxes of the
// collision meshes) and hands each pair to the response that handles it.
// One pass per kind of moving object: point, rotational point, mesh and
// soldier. The candidate list is reused by the children of a tree until the
// response manager asks for a new search.

#include "Core/Math/Vector.h"

#include <vector>

namespace world {
class IObject;
}

namespace physics {

class IResponsePhysics;
class ResponsePhysicsManager;

class ContactSearch {
public:
    // The sweep of a candidate sphere is capped at this speed times the
    // step fraction (50 m).
    static constexpr float kMaxSweepSpeed = 1500.0f;
    static constexpr float kStepFraction = 1.0f / 30.0f;
    static constexpr bool kPreciseTests = true;
    // 0 off, 1 always, 2 only beyond kBoxTestDistanceFactor × (rA + rB).
    static constexpr int kBoxTestMode = 1;
    static constexpr float kBoxTestDistanceFactor = 0.57735f;
    static constexpr int kBoxTestVertexThreshold = 10;
    static constexpr int kTinyMeshVertexLimit = 3;
    static constexpr float kDefaultRadius = 5.0f;
    static constexpr float kSmallRatio = 0.25f;
    static constexpr float kLargeRatio = 4.0f;
    static constexpr float kPoseChangeMargin = 1.0f;
    static constexpr float kViewerCullFactor = 0.06f;
    static constexpr float kViewerCullMinimum = 25.0f;
    static constexpr float kRotationalPointCullDistance = 7.0f;
    // The deletion reason of a point object that left the terrain.
    static constexpr int kOutsideTerrainReason = 29;

    explicit ContactSearch(ResponsePhysicsManager& manager);

    void gatherCandidates(world::IObject* object, float extraRadius, float dt);
    const std::vector<world::IObject*>& getCandidates() const { return m_candidates; }
    const std::vector<world::IObject*>& getSoldierContacts() const { return m_soldierContacts; }

    void pointPass(float dt, world::IObject* object);
    void rotationalPointPass(float dt, world::IObject* object);
    void meshPass(float dt, world::IObject* object);
    void soldierPass(float dt, world::IObject* object);

    void prepareViewerCulling();
    bool isCulled(world::IObject* object, float limit);

    // The first object from start on (start, its subtree, then the siblings
    // that follow it and theirs) with a response and collision; null when
    // none.
    static world::IObject* findFirstCollidable(world::IObject* start);
    // The object of the next response in the response's chain, or null.
    static world::IObject* nextCollidable(IResponsePhysics* response);

private:
    // Candidates for a point or rotational point object, or a mesh object:
    // a new search for roots and when the manager asks for one.
    void refreshCandidates(world::IObject* object, float extraRadius, float dt);
    // Calls fn(partner) for each object of each candidate's tree that the
    // walk reaches, as the point passes (pointStart) or the mesh and soldier
    // passes start it.
    template <class Fn>
    void walkCandidates(world::IObject* object, bool pointStart, Fn&& fn);
    void pointPartners(float dt, world::IObject* object, IResponsePhysics* response);

    ResponsePhysicsManager& m_manager;
    std::vector<world::IObject*> m_candidates;
    std::vector<world::IObject*> m_soldierContacts;
    bool m_cullingEnabled = false;
    math::Vec3 m_viewerPosition;
    float m_cullDistanceSquared = 0.0f;
};

} // namespace physics

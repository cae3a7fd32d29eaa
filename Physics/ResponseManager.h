#pragma once
// The registry of the world's collision responses (named singleton
// "ResponsePhysicsManager") and the collision pass of every simulation
// step. Responses are kept in five intrusive lists, one per kind (mesh,
// point, rotational point, soldier) plus one for children of unlisted
// roots; static responses are never listed. The pass visits the lists in a
// fixed order, lets the contact search hand each moving object's pairs to
// the responses, and then lets the responses apply what they gathered.
//
// The lists own nothing. A response unlinked while a walk is on it is never
// touched by that walk again; a response destroyed while listed is reported
// and unlinked.

#include "Core/IRefCounted.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace world {
class IObject;
}

namespace physics {

class ContactSearch;
class IResponsePhysics;

constexpr int kIdResponsePhysicsManager = 50270;
constexpr int kClassIdResponsePhysicsManager = 50271;

// The manager's lists.
enum ResponseListId : std::uint8_t {
    RLNone = 0,
    RLMesh = 1,
    RLPoint = 2,
    RLRotationalPoint = 3,
    RLSoldier = 4,
    RLChild = 5,
};

struct ResponseList {
    IResponsePhysics* head = nullptr;
    IResponsePhysics* tail = nullptr;
};

// The collision statistics counters (nothing reads them but tests).
enum CollisionStatistic : int {
    CSPointTests = 0,
    CSRotationalPointTests,
    CSTerrainTests,
    CSMeshTests,
    CSSoldierTests,
    CSClusterTests,
    CSCount = 15,
};

class ResponsePhysicsManager : public core::IRefCounted {
public:
    ResponsePhysicsManager();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // Registers the object's response: a root's joins the list of its kind,
    // a child's joins the child list unless its root's response is listed.
    virtual void addResponse(world::IObject* object);
    virtual void removeResponse(world::IObject* object);
    // The collision pass over all lists when object is null, else the
    // collision of that one object.
    virtual void collide(float dt, world::IObject* object);
    virtual void nextCollisionFrame();
    virtual void requestCandidateSearch();
    virtual void resetStatistics();
    virtual void endStep();
    // Every listed response's node gets its object's world matrix as its
    // collision matrix.
    virtual void storeTransformations();
    virtual const ResponseList& getChildList();
    virtual void dumpLists();

    const ResponseList& getList(ResponseListId id) const;
    bool isCandidateSearchNeeded() const { return m_candidateSearchNeeded; }
    void clearCandidateSearchNeeded() { m_candidateSearchNeeded = false; }
    ContactSearch& getContactSearch() { return *m_contactSearch; }

    // The collision frame: advanced once per step; responses stamp the frame
    // in which they were handled.
    static int getCollisionFrame();
    static void countStatistic(CollisionStatistic which);
    static int getStatistic(CollisionStatistic which);

    // The list a response of the kind joins as a root's (RLNone for static
    // and unknown kinds).
    static ResponseListId listOfKind(int classId);

protected:
    ~ResponsePhysicsManager() override;

private:
    friend class IResponsePhysics;

    ResponseList* listById(int id);
    bool link(ResponseList& list, ResponseListId id, IResponsePhysics* response);
    bool unlink(ResponseList& list, IResponsePhysics* response);
    // Called by a response destroyed while listed.
    void unlinkDestroyed(IResponsePhysics* response);

    // A walk over a list that survives the unlinking of any response: the
    // cursor holds the next response to visit and is moved on when that one
    // leaves its list.
    template <class Fn>
    void walkList(ResponseListId id, Fn&& fn);

    int m_refCount = 1;
    ResponseList m_lists[6];
    bool m_candidateSearchNeeded = true;
    std::vector<IResponsePhysics**> m_cursors;
    std::unique_ptr<ContactSearch> m_contactSearch;
};

// Null until the class manager has created the singleton.
extern ResponsePhysicsManager* g_responsePhysicsManager;

} // namespace physics

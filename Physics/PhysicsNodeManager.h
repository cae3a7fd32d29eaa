#pragma once
// The registry of the world's mobile physics nodes (named singleton
// "PhysicsNodeManager"): integrates them once per simulation step, newest
// registered first, integrates single nodes on demand, and runs the per-node
// bookkeeping after the collision pass. The list holds plain pointers;
// whoever destroys a node removes it first.

#include "Core/IRefCounted.h"
#include "Physics/IPhysicsNode.h"

namespace physics {

constexpr int kIdPhysicsNodeManager = 50240;
constexpr int kClassIdPhysicsNodeManager = 50241;

// The per-step work after the nodes' bookkeeping (the collision manager's
// update, then the response manager's stored transformations), run at the
// end of postUpdate.
class IPhysicsPostStep {
public:
    virtual void postPhysicsStep() = 0;

protected:
    ~IPhysicsPostStep() = default;
};

class PhysicsNodeManager : public core::IRefCounted {
public:
    PhysicsNodeManager();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    virtual const PhysicsNodeList& getPhysicsNodeList();
    // Registers a mobile node not yet registered (at the front) and resets
    // it fully; anything else is ignored.
    virtual void addNode(IPhysicsNode* node);
    virtual void removeNode(IPhysicsNode* node);
    // Integrates the node, or every eligible registered node when null. The
    // second argument has no effect.
    virtual void update(float dt, int unused, IPhysicsNode* node);
    virtual void postUpdate();
    virtual int getStepCount();
    // A debug report whose switch is off: does nothing.
    virtual void reportState();

    // The number of registered nodes.
    int getNodeCount() const { return m_count; }

    // The per-step work after the nodes' bookkeeping; null removes.
    static void setPostStep(IPhysicsPostStep* postStep);

protected:
    ~PhysicsNodeManager() override;

private:
    // Walks the list; removals during a walk leave null entries that the
    // outermost walk erases when it ends.
    template <class Fn>
    void walk(Fn&& fn);
    // The list cell of a removed node is kept for the next node added, so
    // objects going in and out of the object cache allocate nothing.
    void keepEntry(PhysicsNodeList::iterator entry);
    static constexpr std::size_t kSpareEntryLimit = 1024;

    int m_refCount = 1;
    PhysicsNodeList m_nodes;
    PhysicsNodeList m_spareEntries;
    int m_count = 0;
    int m_stepCount = 0;
    int m_walkDepth = 0;
    bool m_hasHoles = false;
};

// Null until the class manager has created the singleton.
extern PhysicsNodeManager* g_physicsNodeManager;

} // namespace physics

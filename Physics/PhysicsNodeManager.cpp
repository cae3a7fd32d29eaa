/*
 * Keeps the list of registered mobile nodes and runs two passes over it: update integrates the
 * nodes, and postUpdate does their bookkeeping afterwards. Both passes use walk, whose callbacks
 * may add or remove nodes while the list is being traversed. Each node stores its own list
 * position and its owner, so removal needs no search and a second registration is refused. Cells
 * of removed nodes move to a spare list, from which addNode takes them back.
 */
#include "Physics/PhysicsNodeManager.h"

#include "Physics/LatencyCompensation.h"
#include "Physics/PhysicsSystem.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <iterator>

namespace physics {

PhysicsNodeManager* g_physicsNodeManager = nullptr;

namespace {

IPhysicsPostStep* g_postStep = nullptr;

bool objectDisabled(world::IObject* object)
{
    return object && (object->getFlags() & world::OFIsDisabled);
}

} // namespace

void PhysicsNodeManager::setPostStep(IPhysicsPostStep* postStep)
{
    g_postStep = postStep;
}

PhysicsNodeManager::PhysicsNodeManager() = default;

PhysicsNodeManager::~PhysicsNodeManager()
{
    // A node can outlive the manager. If its owner stayed set, addNode of a later manager would
    // refuse it as already registered.
    for (IPhysicsNode* node : m_nodes)
        if (node)
            node->m_nodeListOwner = nullptr;
    m_nodes.clear();
}

int PhysicsNodeManager::addRef()
{
    return ++m_refCount;
}

int PhysicsNodeManager::getRefCount()
{
    return m_refCount;
}

int PhysicsNodeManager::release()
{
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* PhysicsNodeManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdPhysicsNodeManager)
        return this;
    return nullptr;
}

const PhysicsNodeList& PhysicsNodeManager::getPhysicsNodeList()
{
    return m_nodes;
}

void PhysicsNodeManager::addNode(IPhysicsNode* node)
{
    if (!node || node->m_nodeListOwner || !node->isMobile())
        return;
    if (m_spareEntries.empty()) {
        m_nodes.push_front(node);
    } else {
        // splice relinks the spare cell without allocating.
        m_nodes.splice(m_nodes.begin(), m_spareEntries, m_spareEntries.begin());
        m_nodes.front() = node;
    }
    node->m_physicsNodeInList = m_nodes.begin();
    node->m_nodeListOwner = this;
    ++m_count;
    node->reset(true);
}

void PhysicsNodeManager::removeNode(IPhysicsNode* node)
{
    if (!node || node->m_nodeListOwner != this)
        return;
    // The walk may be standing on this very cell and still needs its link to advance, so the cell
    // is only emptied here and collected later.
    if (m_walkDepth > 0) {
        *node->m_physicsNodeInList = nullptr;
        m_hasHoles = true;
    } else {
        keepEntry(node->m_physicsNodeInList);
    }
    node->m_physicsNodeInList = PhysicsNodeList::iterator{};
    node->m_nodeListOwner = nullptr;
    --m_count;
}

template <class Fn>
void PhysicsNodeManager::walk(Fn&& fn)
{
    ++m_walkDepth;
    // Nodes added by a callback go to the front, behind the iterator, so this walk does not visit
    // them.
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it)
        if (IPhysicsNode* node = *it)
            fn(node);
    // Only the outermost walk collects the holes, because an inner one could move the cell an
    // outer loop stands on.
    if (--m_walkDepth == 0 && m_hasHoles) {
        for (auto it = m_nodes.begin(); it != m_nodes.end();) {
            // Taken before keepEntry, which moves the cell into the spare list or frees it.
            auto next = std::next(it);
            if (!*it)
                keepEntry(it);
            it = next;
        }
        m_hasHoles = false;
    }
}

void PhysicsNodeManager::keepEntry(PhysicsNodeList::iterator entry)
{
    if (m_spareEntries.size() >= kSpareEntryLimit) {
        m_nodes.erase(entry);
        return;
    }
    *entry = nullptr;
    m_spareEntries.splice(m_spareEntries.begin(), m_nodes, entry);
}

void PhysicsNodeManager::update(float dt, int, IPhysicsNode* node)
{
    // Counts each call, including those for a single node.
    ++m_stepCount;
    if (g_physicsSystem)
        g_physicsSystem->update(dt);
    if (node) {
        if (!objectDisabled(node->getObject()) && node->isActive())
            node->update(dt);
        return;
    }
    walk([dt](IPhysicsNode* n) {
        world::IObject* object = n->getObject();
        if (objectDisabled(world::getRoot(object)) || objectDisabled(object) || n->isDisabled() || !n->isActive())
            return;
        n->update(dt);
    });
}

void PhysicsNodeManager::postUpdate()
{
    const bool latency = LatencyCompensation::getIsEnabled();
    walk([latency](IPhysicsNode* n) {
        if (objectDisabled(n->getObject()))
            return;
        if (latency)
            n->recordHistory();
        n->updateAbsoluteVelocity();
    });
    if (g_postStep)
        g_postStep->postPhysicsStep();
    reportState();
}

int PhysicsNodeManager::getStepCount()
{
    return m_stepCount;
}

void PhysicsNodeManager::reportState() {}

} // namespace physics

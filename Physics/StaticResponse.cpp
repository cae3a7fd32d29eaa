/*
 * Supplies the neutral response for things that are hit but do not react, and keeps the linked
 * list of collidable responses below a root object. The list is built lazily: getNextResponse on
 * the root walks the object tree once and stores a link in each response, and later calls just
 * follow the links. invalidateResponseChain drops them again so that the next call on the root
 * rebuilds. The links are raw pointers without a reference, so a chain must be invalidated before
 * a response in it goes away.
 */
#include "Physics/StaticResponse.h"

#include "Physics/ICollisionMesh.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

namespace physics {

namespace {

// The collidable responses below a root, in the order the chain links
// them: an object, then its following siblings with their subtrees, then
// its own children.
void collectChain(world::IObject* first, std::vector<IResponsePhysics*>& out)
{
    // An explicit stack replaces recursion. With siblings A and B, where A has the child A1,
    // popping A pushes A1 and then B, so B comes off first and the output is A, B, A1.
    std::vector<world::IObject*> stack{first};
    while (!stack.empty()) {
        world::IObject* p = stack.back();
        stack.pop_back();
        // Missing children and siblings are pushed as null and dropped here.
        if (!p)
            continue;
        IResponsePhysics* response = getResponse(p);
        // A response that fails the test is left out, but the walk still goes on to its children
        // and siblings.
        if (response && response->isCollidable())
            out.push_back(response);
        stack.push_back(p->getFirstChild());
        stack.push_back(p->getNextSibling());
    }
}

} // namespace

StaticResponse::StaticResponse() = default;
StaticResponse::~StaticResponse() = default;

int StaticResponse::addRef()
{
    return ++m_refCount;
}

int StaticResponse::getRefCount()
{
    return m_refCount;
}

int StaticResponse::release()
{
    // The count is copied because the member can no longer be read after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* StaticResponse::queryInterface(int interfaceId)
{
    // The cast to the interface comes before the conversion to void*, so the caller can cast back
    // to IResponsePhysics. No reference is added for the caller.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdResponsePhysics)
        return static_cast<IResponsePhysics*>(this);
    return nullptr;
}

void StaticResponse::setIsActive(bool active)
{
    m_active = active;
}

bool StaticResponse::isActive()
{
    return m_active;
}

void StaticResponse::resetContacts() {}

int StaticResponse::getClassId()
{
    return kClassIdStaticResponse;
}

void StaticResponse::handleCollision(world::IObject*, world::IObject*, float, bool) {}
void StaticResponse::handleTerrain(float) {}
void StaticResponse::addContact(const math::Vec3&, const math::Vec3&, const math::Vec3&, float, int, int) {}
void StaticResponse::applyContacts(IPhysicsNode*) {}
void StaticResponse::applyGrip(IPhysicsNode*) {}

void StaticResponse::attach(world::IObject* object)
{
    m_object = object;
}

world::IObject* StaticResponse::getObject()
{
    return m_object;
}

void StaticResponse::setLastCollisionFrame(int) {}

int StaticResponse::getLastCollisionFrame()
{
    return 0;
}

void StaticResponse::addCollisionMask(std::uint32_t bits)
{
    m_collisionMask |= bits;
}

void StaticResponse::removeCollisionMask(std::uint32_t bits)
{
    m_collisionMask &= ~bits;
}

std::uint32_t StaticResponse::getCollisionMask()
{
    return m_collisionMask;
}

void StaticResponse::setCollisionMask(std::uint32_t mask)
{
    m_collisionMask = mask;
}

void StaticResponse::invalidateResponseChain()
{
    // Clears from this response onward; links ahead of it are kept, so a full reset starts at the
    // root. The successor is read before clearing, which nulls the link, and with
    // peekNextResponse, as getNextResponse could rebuild the chain.
    IResponsePhysics* response = this;
    while (response) {
        IResponsePhysics* next = response->peekNextResponse();
        if (response == this && m_nextResponseInvalid)
            return;
        response->clearNextResponse();
        response = next;
    }
}

IResponsePhysics* StaticResponse::getNextResponse()
{
    // The flag is separate from the pointer because null is also a valid cached answer, meaning
    // the end of the chain.
    if (!m_nextResponseInvalid)
        return m_nextResponse;
    // Only a root builds the chain. A child whose link is invalid answers null until its root has
    // been asked.
    if (!m_object || m_object->getParent())
        return m_nextResponse;
    world::IObject* firstChild = m_object->getFirstChild();
    if (!firstChild) {
        setNextResponse(nullptr);
        return m_nextResponse;
    }
    // Collidability is tested only during this walk, so a later change shows up after the next
    // invalidation.
    std::vector<IResponsePhysics*> chain;
    collectChain(firstChild, chain);
    IResponsePhysics* previous = this;
    for (IResponsePhysics* response : chain) {
        previous->setNextResponse(response);
        previous = response;
    }
    // Ends the chain with a valid null. If nothing was collected, previous is still this response,
    // and the empty result is cached too.
    previous->setNextResponse(nullptr);
    return m_nextResponse;
}

IResponsePhysics* StaticResponse::peekNextResponse()
{
    return m_nextResponse;
}

void StaticResponse::setNextResponse(IResponsePhysics* next)
{
    m_nextResponse = next;
    m_nextResponseInvalid = false;
}

void StaticResponse::clearNextResponse()
{
    m_nextResponse = nullptr;
    m_nextResponseInvalid = true;
}

bool StaticResponse::isCollidable()
{
    if (!m_active || !m_object)
        return false;
    const std::uint32_t flags = m_object->getFlags();
    if (!(flags & world::OFHasCollision) || (flags & world::OFIsDisabled))
        return false;
    // A mesh is enough for any class; without one, only the three kinds below still count as
    // collidable.
    if (getCollisionMesh())
        return true;
    const int kind = getClassId();
    return kind == kClassIdPointResponse || kind == kClassIdRotationalPointResponse ||
           kind == kClassIdMechLegsResponse;
}

bool StaticResponse::hasCollisionLod(int lod)
{
    ICollisionMesh* mesh = getCollisionMesh();
    return mesh && mesh->hasCollisionLod(lod);
}

ICollisionMesh* StaticResponse::getCollisionMesh()
{
    // The qualification is needed, since the member of the same name would otherwise hide the free
    // function.
    return physics::getCollisionMesh(m_object);
}

bool StaticResponse::getTerrainContact(math::Vec3&)
{
    return false;
}

std::uint8_t StaticResponse::getGrip()
{
    return 0;
}

void StaticResponse::setGrip(std::uint8_t) {}
void StaticResponse::setGroundVelocity(const math::Vec3&) {}

const math::Vec3& StaticResponse::getGroundVelocity()
{
    return zeroResponseVector();
}

const math::Vec3& StaticResponse::getPenetrationCorrection()
{
    return zeroResponseVector();
}

IResponsePhysics* StaticResponse::getRootResponse()
{
    return m_object ? getResponse(world::getRoot(m_object)) : nullptr;
}

bool StaticResponse::isPoseChangeAllowed(world::IObject*, world::IObject*, float)
{
    return true;
}

bool StaticResponse::isBodySpaceFree(const math::Mat4&, bool)
{
    return true;
}

void StaticResponse::updateEffects(float) {}

} // namespace physics

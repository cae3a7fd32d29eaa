/*
 * Keeps collision responses in linked lists, one per kind and one for children, and runs the
 * collision step over them. The links live in the responses themselves, so a response is in one
 * list at most and its list id and owner must agree with that list. In a full pass soldiers and
 * points first gather contacts, meshes are then searched and resolved one by one, and the soldiers
 * and points stamped with the current frame are resolved last. Walks register their cursors, so
 * responses may be unlinked while a walk is under way. The frame number and the statistics are
 * shared by all managers.
 */
#include "Physics/ResponseManager.h"

#include "Core/Math/Matrix.h"
#include "Physics/ContactSearch.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

namespace physics {

ResponsePhysicsManager* g_responsePhysicsManager = nullptr;

namespace {

// Starts at 1 so that a response whose stamp is still 0, as in a new PointResponse, does not count
// as hit in the first frame.
int g_collisionFrame = 1;
int g_statistics[CSCount] = {};

// The object is enabled, has collision and its response is active.
bool qualifies(world::IObject* object, IResponsePhysics* response)
{
    if (!object || !response->isActive())
        return false;
    const std::uint32_t flags = object->getFlags();
    return (flags & world::OFHasCollision) && !(flags & world::OFIsDisabled);
}

// Leaves out the active test of qualifies, so storeTransformations can pass through an inactive
// root to its active members.
bool enabledWithCollision(world::IObject* object)
{
    if (!object)
        return false;
    const std::uint32_t flags = object->getFlags();
    return (flags & world::OFHasCollision) && !(flags & world::OFIsDisabled);
}

} // namespace

ResponsePhysicsManager::ResponsePhysicsManager() : m_contactSearch(std::make_unique<ContactSearch>(*this)) {}

ResponsePhysicsManager::~ResponsePhysicsManager()
{
    // Responses that outlive the manager must not reach back into it.
    for (ResponseList& list : m_lists) {
        IResponsePhysics* r = list.head;
        while (r) {
            // The successor is read before the links are cleared, or the loop would end after one
            // response.
            IResponsePhysics* next = r->m_nextInList;
            r->m_previousInList = nullptr;
            r->m_nextInList = nullptr;
            r->m_listId = RLNone;
            r->m_listOwner = nullptr;
            r = next;
        }
        list = {};
    }
}

int ResponsePhysicsManager::addRef()
{
    return ++m_refCount;
}

int ResponsePhysicsManager::getRefCount()
{
    return m_refCount;
}

int ResponsePhysicsManager::release()
{
    // The count is kept in a local because no member may be read after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* ResponsePhysicsManager::queryInterface(int interfaceId)
{
    // The pointer is handed out without adding a reference.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdResponsePhysicsManager)
        return this;
    return nullptr;
}

// Kinds not named here, static responses among them, get RLNone and join no list by kind; as
// children they can still be in RLChild.
ResponseListId ResponsePhysicsManager::listOfKind(int classId)
{
    switch (classId) {
    case kClassIdResponsePhysics:
    case kClassIdMechLegsResponse:
        return RLMesh;
    case kClassIdPointResponse:
        return RLPoint;
    case kClassIdRotationalPointResponse:
        return RLRotationalPoint;
    case kClassIdSoldierResponse:
        return RLSoldier;
    default:
        return RLNone;
    }
}

ResponseList* ResponsePhysicsManager::listById(int id)
{
    return id > RLNone && id <= RLChild ? &m_lists[id] : nullptr;
}

const ResponseList& ResponsePhysicsManager::getList(ResponseListId id) const
{
    // An id beyond the last list falls back to the RLNone slot, which addResponse never fills.
    return m_lists[id <= RLChild ? id : RLNone];
}

// Appends at the tail. A response that is already in a list is refused, since a second list would
// overwrite its only pair of links.
bool ResponsePhysicsManager::link(ResponseList& list, ResponseListId id, IResponsePhysics* response)
{
    if (response->m_listId != RLNone)
        return false;
    if (!list.head) {
        list.head = response;
        list.tail = response;
        response->m_previousInList = nullptr;
        response->m_nextInList = nullptr;
    } else {
        if (list.tail->m_nextInList) {
            // The list is damaged; it stays as it is.
            response->m_previousInList = nullptr;
            response->m_nextInList = nullptr;
            return false;
        }
        list.tail->m_nextInList = response;
        response->m_previousInList = list.tail;
        response->m_nextInList = nullptr;
        list.tail = response;
    }
    response->m_listId = id;
    response->m_listOwner = this;
    return true;
}

// Each branch checks the links it needs before it changes one, so a false result leaves list and
// response as they were. Removing B from A, B, C joins A to C and clears B, which can then be
// linked again.
bool ResponsePhysicsManager::unlink(ResponseList& list, IResponsePhysics* response)
{
    if (response->m_listId == RLNone || response->m_listOwner != this)
        return false;
    IResponsePhysics* previous = response->m_previousInList;
    IResponsePhysics* next = response->m_nextInList;
    if (response == list.head) {
        if (previous)
            return false;
        if (response == list.tail) {
            list = {};
        } else {
            if (!next)
                return false;
            next->m_previousInList = nullptr;
            list.head = next;
        }
    } else if (response != list.tail) {
        if (!previous || !next)
            return false;
        previous->m_nextInList = next;
        next->m_previousInList = previous;
    } else {
        if (!previous || !list.head)
            return false;
        previous->m_nextInList = nullptr;
        list.tail = previous;
    }
    // A walk about to visit the response goes on with the one after it.
    for (IResponsePhysics** cursor : m_cursors)
        if (*cursor == response)
            *cursor = next;
    response->m_previousInList = nullptr;
    response->m_nextInList = nullptr;
    response->m_listId = RLNone;
    response->m_listOwner = nullptr;
    return true;
}

void ResponsePhysicsManager::unlinkDestroyed(IResponsePhysics* response)
{
    // The normal way is tried first; what follows runs only if it refuses or the id names no list.
    // It then searches all lists, because the stored id can no longer be relied on.
    if (ResponseList* list = listById(response->m_listId))
        if (unlink(*list, response))
            return;
    // Damaged links: the response is gone all the same, so no list and no
    // walk may keep it.
    for (ResponseList& list : m_lists) {
        if (list.head == response)
            list.head = response->m_nextInList;
        if (list.tail == response)
            list.tail = response->m_previousInList;
    }
    // A neighbour is changed only if it really points at this response, so a link that leads
    // elsewhere is left alone.
    if (response->m_previousInList && response->m_previousInList->m_nextInList == response)
        response->m_previousInList->m_nextInList = response->m_nextInList;
    if (response->m_nextInList && response->m_nextInList->m_previousInList == response)
        response->m_nextInList->m_previousInList = response->m_previousInList;
    for (IResponsePhysics** cursor : m_cursors)
        if (*cursor == response)
            *cursor = response->m_nextInList;
    response->m_listOwner = nullptr;
    response->m_listId = RLNone;
}

// Calls fn for each response and allows it to unlink the current or the next one. The cursor's
// address is registered in m_cursors, where unlink moves it on if it stands on the response being
// removed. A response appended during the walk is visited too, unless fn is already running for
// the last one, when the cursor is null.
template <class Fn>
void ResponsePhysicsManager::walkList(ResponseListId id, Fn&& fn)
{
    IResponsePhysics* cursor = m_lists[id].head;
    m_cursors.push_back(&cursor);
    // Takes the cursor off on every way out, exceptions included, as its address dies with this
    // call. Nested walks end in reverse order, so the last entry is the right one.
    struct Pop {
        std::vector<IResponsePhysics**>& cursors;
        ~Pop() { cursors.pop_back(); }
    } pop{m_cursors};
    while (cursor) {
        IResponsePhysics* response = cursor;
        // Has to advance before fn, which may unlink the response and so clear its next link.
        cursor = response->m_nextInList;
        fn(response);
    }
}

void ResponsePhysicsManager::addResponse(world::IObject* object)
{
    if (!object || !(object->getFlags() & world::OFHasCollision))
        return;
    IResponsePhysics* response = getResponse(object);
    if (!response)
        return;
    if (object->getParent()) {
        // A child gets its own entry only while its root's response is in no list. The order of
        // the calls matters: a child added before its root stays in RLChild when the root joins
        // later.
        IResponsePhysics* rootResponse = getResponse(world::getRoot(object));
        if (rootResponse && rootResponse->getListId() != RLNone)
            return;
        response->resetContacts();
        link(m_lists[RLChild], RLChild, response);
        return;
    }
    response->resetContacts();
    const ResponseListId id = listOfKind(response->getClassId());
    if (id != RLNone)
        link(m_lists[id], id, response);
}

void ResponsePhysicsManager::removeResponse(world::IObject* object)
{
    IResponsePhysics* response = getResponse(object);
    if (!response || response->getListId() == RLNone)
        return;
    // The class id would mislead here: a mesh response in the child list has the kind RLMesh but
    // is linked in RLChild.
    if (response->getListId() == RLChild) {
        unlink(m_lists[RLChild], response);
        return;
    }
    ResponseListId id = listOfKind(response->getClassId());
    // A kind that names no list (or another one) cannot have joined one by
    // kind; the list its id names is the one it is in.
    if (id != response->getListId())
        id = static_cast<ResponseListId>(response->getListId());
    if (ResponseList* list = listById(id))
        unlink(*list, response);
}

// With an object, only that one is searched and resolved at once, without culling. With null, the
// whole step runs over the lists.
void ResponsePhysicsManager::collide(float dt, world::IObject* object)
{
    ContactSearch& search = *m_contactSearch;
    if (object) {
        IResponsePhysics* response = getResponse(object);
        IPhysicsNode* node = getPhysicsNode(object);
        if (!response || !node || !qualifies(object, response))
            return;
        // The previous frame's number marks the response as not hit in this frame. It is set
        // before the sleep test, so a sleeping object is marked as well.
        response->setLastCollisionFrame(g_collisionFrame - 1);
        if (node->isSleeping())
            return;
        switch (response->getClassId()) {
        case kClassIdPointResponse:
            search.pointPass(dt, object);
            break;
        case kClassIdRotationalPointResponse:
            search.rotationalPointPass(dt, object);
            break;
        case kClassIdResponsePhysics:
        case kClassIdMechLegsResponse:
            search.meshPass(dt, object);
            break;
        case kClassIdSoldierResponse:
            search.soldierPass(dt, object);
            break;
        case kClassIdStaticResponse:
            return;
        // A kind without a search pass still gets the terrain test and has its contacts applied.
        default:
            break;
        }
        // Terrain has to come before applyContacts: a point response keeps one contact of the
        // step, and applying it empties the key.
        response->handleTerrain(dt);
        response->applyContacts(node);
        response->applyGrip(node);
        return;
    }

    // Comes before the walks because they ask isCulled.
    search.prepareViewerCulling();

    // Soldiers only gather contacts here. Applying them in a later walk means that every soldier
    // is tested before the first one reacts.
    walkList(RLSoldier, [&](IResponsePhysics* response) {
        world::IObject* o = response->getObject();
        IPhysicsNode* node = getPhysicsNode(o);
        if (!qualifies(o, response) || !node || node->isDisabled() || search.isCulled(o, 0.0f))
            return;
        search.soldierPass(dt, o);
        response->handleTerrain(dt);
    });

    // Both point kinds share this gathering walk and differ only in cull distance and search pass;
    // their contacts wait for the last walk.
    auto pointKind = [&](ResponseListId id, float cullLimit, bool rotational) {
        walkList(id, [&](IResponsePhysics* response) {
            world::IObject* o = response->getObject();
            IPhysicsNode* node = getPhysicsNode(o);
            if (!qualifies(o, response) || !node || node->isDisabled() || search.isCulled(o, cullLimit))
                return;
            if (rotational)
                search.rotationalPointPass(dt, o);
            else
                search.pointPass(dt, o);
            response->handleTerrain(dt);
        });
    };
    pointKind(RLPoint, 0.0f, false);
    pointKind(RLRotationalPoint, ContactSearch::kRotationalPointCullDistance, true);

    walkList(RLMesh, [&](IResponsePhysics* response) {
        world::IObject* o = response->getObject();
        // Culling is decided once for the list entry and holds for all of its members.
        if (!qualifies(o, response) || search.isCulled(o, 0.0f))
            return;
        for (IResponsePhysics* member = response; member; member = member->getNextResponse()) {
            world::IObject* mo = member->getObject();
            IPhysicsNode* node = getPhysicsNode(mo);
            // Continues instead of returning, so a sleeping or disabled part does not keep the
            // other members from being tested.
            if (!qualifies(mo, member) || !node || node->isDisabled() || node->isSleeping())
                continue;
            search.meshPass(dt, mo);
            member->handleTerrain(dt);
            // Unlike soldiers and points, a mesh member is resolved before the next member is
            // searched.
            member->applyContacts(node);
            member->applyGrip(node);
        }
    });

    walkList(RLSoldier, [&](IResponsePhysics* response) {
        world::IObject* o = response->getObject();
        IPhysicsNode* node = getPhysicsNode(o);
        // The stamp selects the responses marked in this frame. The state is tested again because
        // reactions since the first walk may have disabled the object or its node.
        if (response->getLastCollisionFrame() != g_collisionFrame || !qualifies(o, response) || !node ||
            node->isDisabled())
            return;
        response->applyContacts(node);
        response->applyGrip(node);
    });

    for (ResponseListId id : {RLPoint, RLRotationalPoint})
        walkList(id, [&](IResponsePhysics* response) {
            world::IObject* o = response->getObject();
            IPhysicsNode* node = getPhysicsNode(o);
            if (response->getLastCollisionFrame() != g_collisionFrame || !qualifies(o, response) || !node)
                return;
            response->applyContacts(node);
        });
}

void ResponsePhysicsManager::nextCollisionFrame()
{
    // One increment makes all stamps out of date without visiting a response. If it were left out
    // between two steps, stamps of the earlier step would still match.
    ++g_collisionFrame;
}

void ResponsePhysicsManager::requestCandidateSearch()
{
    m_candidateSearchNeeded = true;
}

void ResponsePhysicsManager::resetStatistics()
{
    for (int& counter : g_statistics)
        counter = 0;
}

void ResponsePhysicsManager::endStep() {}

// Gives each node its object's current transformation as collision matrix. The two point lists are
// left out. A root that is disabled or has no collision skips its whole chain, while a member that
// fails skips only itself.
void ResponsePhysicsManager::storeTransformations()
{
    for (ResponseListId id : {RLSoldier, RLChild, RLMesh})
        walkList(id, [](IResponsePhysics* response) {
            if (!enabledWithCollision(response->getObject()))
                return;
            for (IResponsePhysics* member = response; member; member = member->getNextResponse()) {
                world::IObject* mo = member->getObject();
                if (!enabledWithCollision(mo) || !member->isActive())
                    continue;
                if (IPhysicsNode* node = getPhysicsNode(mo))
                    node->setCollisionMatrix(mo->getAbsoluteTransformation());
            }
        });
}

const ResponseList& ResponsePhysicsManager::getChildList()
{
    return m_lists[RLChild];
}

void ResponsePhysicsManager::dumpLists()
{
    for (ResponseListId id : {RLChild, RLPoint, RLRotationalPoint, RLMesh, RLSoldier})
        walkList(id, [](IResponsePhysics*) {});
}

int ResponsePhysicsManager::getCollisionFrame()
{
    return g_collisionFrame;
}

void ResponsePhysicsManager::countStatistic(CollisionStatistic which)
{
    // The bounds are tested because the value indexes the array directly; one outside it is
    // ignored here and read as 0 by getStatistic.
    if (which >= 0 && which < CSCount)
        ++g_statistics[which];
}

int ResponsePhysicsManager::getStatistic(CollisionStatistic which)
{
    return which >= 0 && which < CSCount ? g_statistics[which] : 0;
}

} // namespace physics

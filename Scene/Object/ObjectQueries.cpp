// The spatial queries of the object manager over its five cullers: spheres,
// boxes, frusta and line segments, ray casts against objects and terrain,
// the line-blocked test and the near-miss search.

#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldAssert.h"
#include "Scene/Object/WorldQueryServices.h"

#include <algorithm>
#include <cmath>

namespace world {

namespace {

// Starting value for the best distance in rayCast, so that the first hit at a smaller distance
// replaces it.
constexpr float kLargestFloat = 3.4028235e38f;

math::Vec3 positionOf(IObject* object)
{
    return object->getAbsoluteTransformation().getTranslation();
}

// A null filter accepts each object, so callers needn't test for it.
bool accepts(ObjectFilter* filter, IObject* object)
{
    return !filter || filter->test(object);
}

// A null filter yields 0, which appendChildren reads as no limit to roots.
std::uint32_t filterFlags(ObjectFilter* filter)
{
    return filter ? filter->getFlags() : 0u;
}

// Lifts OFIsRoot from a filter for as long as it lives.
class RootLift {
public:
    // Changes the caller's filter in place. A null filter, or one without OFIsRoot, leaves
    // m_lifted false, and restore then does nothing.
    explicit RootLift(ObjectFilter* filter) : m_filter(filter)
    {
        if (m_filter && (m_filter->getFlags() & OFIsRoot)) {
            m_lifted = true;
            m_filter->setFlags(m_filter->getFlags() & ~OFIsRoot);
        }
    }
    ~RootLift() { restore(); }
    // May be called early and again by the destructor: m_lifted makes the second call harmless.
    // Only the one bit is put back, so other flag changes made in between survive.
    void restore()
    {
        if (m_lifted)
            m_filter->setFlags(m_filter->getFlags() | OFIsRoot);
        m_lifted = false;
    }
    // A copy would carry the same pending restore and could set the flag again at the wrong time.
    RootLift(const RootLift&) = delete;
    RootLift& operator=(const RootLift&) = delete;

private:
    ObjectFilter* m_filter;
    bool m_lifted = false;
};

// Solves |v + t u|^2 = r^2 for a unit u: false when the line misses the
// sphere or the sphere lies behind; else the near and far roots.
bool raySphere(const math::Vec3& v, const math::Vec3& u, float r, float& nearRoot, float& farRoot)
{
    // The quadratic term is 1 because u is a unit vector. For v = (-10, 0, 0), u = (1, 0, 0) and r
    // = 2, b is -20, disc is 400 - 384 = 16, and the roots are 8 and 12.
    const float b = 2.0f * math::Vec3::dot(u, v);
    // The negated comparison turns away NaN as well as a miss. A line that just touches the sphere
    // has disc = 0 and counts as a miss.
    const float disc = b * b - 4.0f * (v.lengthSquared() - r * r);
    if (!(disc > 0.0f))
        return false;
    const float s = std::sqrt(disc);
    farRoot = (s - b) * 0.5f;
    if (!(farRoot > 0.0f))
        return false;
    // Negative when the start lies inside the sphere; clipToSphere clamps it to 0.
    nearRoot = (-b - s) * 0.5f;
    return true;
}

// The descendants of an object, depth first, each child before its
// children: disabled ones are skipped with their subtrees, ones the filter
// rejects are left out but their children are visited.
void appendDescendants(IObject* object, ObjectFilter* filter, ObjectList& list)
{
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling()) {
        if (c->getFlags() & OFIsDisabled)
            continue;
        // A rejected child still has its subtree visited, so a filter can pick out grandchildren
        // below a parent that it turns down.
        if (accepts(filter, c))
            list.push_back(c);
        appendDescendants(c, filter, list);
    }
}

// The random source of the near-miss search.
math::RandomGenerator& nearMissRandom()
{
    // One generator, seeded with 1 on first use, serves all calls. Its state carries over between
    // them, so the result of a search depends on how many draws came before.
    static math::RandomGenerator generator(1);
    return generator;
}

// The part of the segment start + t u, t in [0, length], inside the sphere:
// false when it is empty (or the sphere lies behind or past the end when
// nearBelowLength is set); else the part as a start and a delta.
bool clipToSphere(const math::Vec3& start, const math::Vec3& u, float length, const math::Vec3& centre, float radius,
                  bool nearBelowLength, math::Vec3& from, math::Vec3& part)
{
    float nearRoot, farRoot;
    // v runs from the centre to the start, which puts the sphere at the origin as raySphere
    // expects.
    if (!raySphere(math::Vec3::vectorTo(centre, start), u, radius, nearRoot, farRoot))
        return false;
    if (nearBelowLength && !(nearRoot < length))
        return false;
    // With length 10, roots 8 and 12 become 8 and 10, so the part starts 8 along the line and is 2
    // long. A near root of -3, from a start inside the sphere, becomes 0.
    nearRoot = std::clamp(nearRoot, 0.0f, length);
    farRoot = std::clamp(farRoot, 0.0f, length);
    // Both roots of a sphere wholly past the end clamp to length, so the part is empty and is
    // turned down here.
    if (!(farRoot > nearRoot))
        return false;
    from = math::Vec3(start.x + u.x * nearRoot, start.y + u.y * nearRoot, start.z + u.z * nearRoot);
    const float span = farRoot - nearRoot;
    part = math::Vec3(u.x * span, u.y * span, u.z * span);
    return true;
}

// Callers divide by the length of delta, so a zero delta must not pass. One so short that its
// square underflows to 0 is refused too.
bool isValidSegment(const math::Vec3& start, const math::Vec3& delta)
{
    return std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(start.z) && std::isfinite(delta.x) &&
           std::isfinite(delta.y) && std::isfinite(delta.z) && delta.lengthSquared() > 0.0f;
}

} // namespace

// Appends to m_pairList, so that one call per culler builds up a joint list; the caller clears it
// beforehand.
void ObjectManager::collectPairs(ICuller* culler, const math::Vec3& start, const math::Vec3& delta,
                                 bool unitDistances)
{
    // Marks where this culler's pairs begin, so that distances from earlier calls aren't divided a
    // second time.
    const std::size_t from = m_pairList.size();
    culler->queryLine(start, delta, m_pairList);
    // The bin trees give distances multiplied by |delta|.
    if (unitDistances && (culler == m_staticCuller || culler == m_noCollisionCuller)) {
        // With |delta| = 20 a stored distance of 100 becomes 5, which can then be compared with
        // the distances of the quad trees.
        const float length = delta.length();
        if (length > 0.0f)
            for (std::size_t i = from; i < m_pairList.size(); ++i)
                m_pairList[i].distance /= length;
    }
}

// Adds the descendants of the objects in the list from index from on. A filter limited to roots
// normally suppresses this; with keepTitanChildren set, titans are still expanded. Descendants are
// tested against the filter alone, not against the sphere or frustum of the query, so some may lie
// outside it.
void ObjectManager::appendChildren(ObjectList& list, std::size_t from, ObjectFilter* filter, bool keepTitanChildren)
{
    const bool rootsOnly = (filterFlags(filter) & OFIsRoot) != 0;
    if (rootsOnly && !keepTitanChildren)
        return;
    IWorldTitans* titans = getWorldTitans();
    // The end is fixed before anything is appended. appendDescendants already goes all the way
    // down, so visiting the new entries would add deeper ones twice.
    const std::size_t end = list.size();
    for (std::size_t i = from; i < end; ++i) {
        IObject* object = list[i];
        bool lift = false;
        if (rootsOnly) {
            if (!titans || !titans->isTitan(object))
                continue;
            lift = true;
        }
        if (!(object->getFlags() & OFHasChildren))
            continue;
        if (lift) {
            // Lives for one titan only: its descendants are tested without the root requirement,
            // and the filter is whole again before the next object.
            RootLift lifted(filter);
            appendDescendants(object, filter, list);
        } else {
            appendDescendants(object, filter, list);
        }
    }
}

// --- spheres and boxes -------------------------------------------------------------

void ObjectManager::querySphere(const math::Vec3& centre, float radius, ObjectList& list, ObjectFilter* filter,
                                bool keepTitanChildren)
{
    // The list is replaced, not extended, which is why appendChildren can start at index 0.
    list.clear();
    m_staticCuller->querySphere(centre, radius, list, filter);
    m_dynamicCuller->querySphere(centre, radius, list, filter);
    appendChildren(list, 0, filter, keepTitanChildren);
}

void ObjectManager::querySphereNoCollision(const math::Vec3& centre, float radius, ObjectList& list,
                                           ObjectFilter* filter)
{
    list.clear();
    m_noCollisionCuller->querySphere(centre, radius, list, filter);
    m_noCollisionDynamicCuller->querySphere(centre, radius, list, filter);
    appendChildren(list, 0, filter, false);
}

// The latency culler stands in for the dynamic one. It holds just the objects that
// createCullerEntries gave a second entry, with their widened radius, so other dynamic objects are
// not reported.
void ObjectManager::querySphereLatencyCompensated(const math::Vec3& centre, float radius, ObjectList& list,
                                                  ObjectFilter* filter)
{
    list.clear();
    m_staticCuller->querySphere(centre, radius, list, filter);
    m_latencyCompensationCuller->querySphere(centre, radius, list, filter);
    appendChildren(list, 0, filter, false);
}

// The list isn't cleared, so several calls can gather into one. appendChildren starts at index 0,
// however, so entries present before the call have their children appended too.
void ObjectManager::querySphereSameStamp(const math::Vec3& centre, float radius, ObjectList& list,
                                         ObjectFilter* filter)
{
    m_staticCuller->querySphereSameStamp(centre, radius, list, filter);
    m_dynamicCuller->querySphereSameStamp(centre, radius, list, filter);
    appendChildren(list, 0, filter, false);
}

// Advances the stamp of the dynamic culler alone. querySphereSameStamp asks the static culler as
// well, and its stamp stays as it is.
void ObjectManager::nextDynamicQueryStamp()
{
    m_dynamicCuller->nextQueryStamp();
}

void ObjectManager::collectRootGridObjects(ObjectList& list, ObjectFilter* filter)
{
    for (auto& entry : getRootGridObjects())
        if (accepts(filter, entry.second))
            list.push_back(entry.second);
}

// Gathers from the four main cullers, with and without collision, and neither clears the list nor
// adds children. The latency culler is left out, since its objects also have an entry in the
// dynamic one.
void ObjectManager::queryBox(const math::Vec3& min, const math::Vec3& max, ObjectList& list, ObjectFilter* filter)
{
    m_staticCuller->queryBox(min, max, list, filter);
    m_dynamicCuller->queryBox(min, max, list, filter);
    m_noCollisionCuller->queryBox(min, max, list, filter);
    m_noCollisionDynamicCuller->queryBox(min, max, list, filter);
}

// --- frusta ------------------------------------------------------------------------

void ObjectManager::frustumCollect(ICuller* a, ICuller* b, const math::Frustum& frustum, ObjectFilter* filter,
                                   bool precise)
{
    // Both members are scratch shared by the frustum queries. The result stays in m_queryInside
    // until the next call, so callers copy it at once.
    m_queryInside.clear();
    m_queryToTest.clear();
    a->queryFrustum(frustum, m_queryInside, m_queryToTest, filter);
    b->queryFrustum(frustum, m_queryInside, m_queryToTest, filter);
    // The cullers sort objects into those inside and those still to be tested. Without precise the
    // second group is taken untested, so the result may hold objects outside the frustum.
    for (IObject* object : m_queryToTest)
        if (!precise || frustum.containsSphere(positionOf(object), object->getBoundingRadius()))
            m_queryInside.push_back(object);
    m_queryToTest.clear();
}

void ObjectManager::queryFrustum(const math::Frustum& frustum, ObjectList& list, ObjectFilter* filter, bool precise)
{
    frustumCollect(m_staticCuller, m_dynamicCuller, frustum, filter, precise);
    // Replaces the list. Children are not added here, unlike in collectVisibleObjects.
    list = m_queryInside;
}

// The server draws nothing: every object inside is visible, so the view
// fade is not run and the children of reported objects follow them.
void ObjectManager::collectVisibleObjects(const math::Frustum& frustum, ObjectList& list, ObjectFilter* filter,
                                          bool precise)
{
    frustumCollect(m_staticCuller, m_dynamicCuller, frustum, filter, precise);
    list = m_queryInside;
    appendChildren(list, 0, filter, false);
}

void ObjectManager::collectVisibleObjectsNoCollision(const math::Frustum& frustum, ObjectList& list,
                                                     ObjectFilter* filter, bool precise)
{
    frustumCollect(m_noCollisionCuller, m_noCollisionDynamicCuller, frustum, filter, precise);
    list = m_queryInside;
    appendChildren(list, 0, filter, false);
}

// --- lines -------------------------------------------------------------------------

void ObjectManager::queryLine(const math::Vec3& start, const math::Vec3& delta, ObjectList& list,
                              ObjectFilter* filter, bool precise, int collisionType, bool firstOnly)
{
    // m_pairList is shared by the line queries, so it is emptied before use and again at the end.
    m_pairList.clear();
    collectPairs(m_staticCuller, start, delta, false);
    collectPairs(m_dynamicCuller, start, delta, false);
    list.clear();
    list.reserve(m_pairList.size());
    IWorldCollision* collision = getWorldCollision();
    for (const CullerLinePair& pair : m_pairList) {
        IObject* object = pair.object;
        if (!accepts(filter, object))
            continue;
        if (precise) {
            math::Vec3 point, normal;
            // A precise query needs the collision service: without it no object is reported.
            if (!collision || !object->hasCollisionOfType(collisionType) ||
                !collision->queryObjectLine(object, collisionType, start, delta, firstOnly, false, point, normal))
                continue;
        }
        list.push_back(object);
        // Ends at the first accepted pair in the order the cullers gave them, static ones before
        // dynamic. The pairs aren't sorted, so this need not be the object nearest the start.
        if (firstOnly)
            break;
    }
    m_pairList.clear();
}

void ObjectManager::queryLineLatencyCompensated(const math::Vec3& start, const math::Vec3& delta, ObjectList& list,
                                                ObjectFilter* filter)
{
    // createCullerEntries fills the latency culler only while this flag is set, so without it the
    // query would find just static objects.
    WORLD_ASSERT(m_latencyCompensation, "LatencyCompensation::getIsEnabled()");
    m_pairList.clear();
    collectPairs(m_staticCuller, start, delta, false);
    collectPairs(m_latencyCompensationCuller, start, delta, false);
    list.clear();
    for (const CullerLinePair& pair : m_pairList)
        if (accepts(filter, pair.object))
            list.push_back(pair.object);
    m_pairList.clear();
}

// Finds the nearest hit along the segment in two stages: the cullers supply candidates, then each
// one that passes the filter is tested exactly. Terrain comes last and can replace the object hit.
// A filter is required here, unlike in the list queries.
bool ObjectManager::rayCast(IObject** outObject, math::Vec3* outPosition, math::Vec3* outNormal, int*,
                            const math::Vec3& start, const math::Vec3& delta, ObjectFilter* filter, bool useDynamic,
                            int, bool checkTerrain, int terrainArgument, bool includeTitans)
{
    if (!filter || !isValidSegment(start, delta))
        return false;
    const float length = delta.length();
    // clipToSphere needs a unit direction, as its roots are then distances along the line.
    // isValidSegment has ruled out a zero length.
    const math::Vec3 u = delta / length;
    m_pairList.clear();
    collectPairs(m_staticCuller, start, delta, false);
    ObjectList titans;
    if (useDynamic)
        collectPairs(m_dynamicCuller, start, delta, false);
    else if (includeTitans)
        findTitansAt(start, 0, titans);
    // Leaves before any output is written, so the caller's variables keep their old values here,
    // as they do for an invalid segment.
    if (m_pairList.empty() && titans.empty() && !checkTerrain && terrainArgument == 0)
        return false;

    // This member is shared with rayCastAll and findNearMiss, which clear it as well. A filter or
    // collision call that started one of them would empty the list during the loop below.
    ObjectList& scratch = m_scratchList;
    scratch.clear();
    IWorldTitans* titanService = getWorldTitans();
    const bool rootsOnly = (filter->getFlags() & OFIsRoot) != 0;
    bool liftDuringTests = false;
    for (const CullerLinePair& pair : m_pairList) {
        IObject* object = pair.object;
        // A tree the filter turns down as a whole is not gathered.
        if (!filter->mayAcceptTreeOf(getRoot(object)))
            continue;
        scratch.push_back(object);
        if (!rootsOnly) {
            // The objects below a candidate are collected too, since the culler pair names only
            // the object that has the entry.
            ObjectUtils::collectObjectsWithFlags(object, filter->getFlags(), scratch);
        } else if (useDynamic && !includeTitans && titanService && titanService->isTitan(object)) {
            // For a filter limited to roots, titans alone contribute their descendants. OFIsRoot
            // is masked out for the collection, and liftDuringTests has the filter ignore it later
            // as well; otherwise they would be gathered and then fail the test.
            ObjectUtils::collectObjectsWithFlags(object, filter->getFlags() & ~OFIsRoot, scratch);
            liftDuringTests = true;
        }
    }
    for (IObject* titan : titans) {
        scratch.push_back(titan);
        ObjectUtils::collectObjectsWithFlags(titan, filter->getFlags() & ~OFIsRoot, scratch);
        liftDuringTests = true;
    }
    m_pairList.clear();

    // Covers the whole test loop, and does nothing when no titan was expanded.
    RootLift lift(liftDuringTests ? filter : nullptr);
    IWorldCollision* collision = getWorldCollision();
    // -1 means that no type was chosen, and type 0 is used.
    const int collisionType = m_rayCastCollisionType == -1 ? 0 : m_rayCastCollisionType;
    float best = kLargestFloat;
    IObject* bestObject = nullptr;
    math::Vec3 bestPoint, bestNormal;
    for (IObject* object : scratch) {
        if (!filter->test(object))
            continue;
        // Soldiers skip the collision type check because they have their own line test,
        // querySoldierLine.
        const bool soldier = isSoldier(object);
        if (!soldier && !object->hasCollisionOfType(collisionType))
            continue;
        math::Vec3 from, part;
        // The bounding sphere rejects most misses cheaply, and the exact test gets just the piece
        // of the segment inside it. An object whose sphere is passed by is not queried at all.
        if (!collision ||
            !clipToSphere(start, u, length, positionOf(object), object->getPhysicBoundingRadius(), true, from, part))
            continue;
        math::Vec3 point, normal;
        const bool hit = soldier ? collision->querySoldierLine(object, from, part, point, normal)
                                 : collision->queryObjectLine(object, collisionType, from, part, false, false, point,
                                                              normal);
        if (!hit)
            continue;
        // Measured from the original start, not from the clipped one, so that hits on different
        // objects compare. At equal distance the earlier candidate stays.
        const float distance = math::Vec3::vectorTo(start, point).length();
        if (distance < best) {
            best = distance;
            bestObject = object;
            bestPoint = point;
            bestNormal = normal;
        }
    }
    // Gives the filter its flag back as soon as the last test is done.
    lift.restore();
    scratch.clear();

    // Set to null when no object was hit, whereas position and normal are written on a hit only.
    if (outObject)
        *outObject = bestObject;
    if (bestObject) {
        if (outPosition)
            *outPosition = bestPoint;
        if (outNormal)
            *outNormal = bestNormal;
    }
    if (checkTerrain && collision) {
        math::Vec3 point, normal;
        const math::Vec3 end(start.x + delta.x, start.y + delta.y, start.z + delta.z);
        // Terrain gets the full segment as two end points and wins only when strictly nearer than
        // the best object. A result of true with a null object therefore means a terrain hit.
        if (collision->terrainRayTest(start, end, terrainArgument, point, normal) &&
            (!bestObject || math::Vec3::vectorTo(start, point).length() < best)) {
            if (outObject)
                *outObject = nullptr;
            if (outPosition)
                *outPosition = point;
            if (outNormal)
                *outNormal = normal;
            return true;
        }
    }
    return bestObject != nullptr;
}

// Passes the hits on to the two collectors instead of picking the nearest. Titans get no special
// treatment, and soldiers are tested like other objects.
bool ObjectManager::rayCastAll(void* collectorA, void* collectorB, const math::Vec3& start, const math::Vec3& delta,
                               int, ObjectFilter* filter, bool useDynamic)
{
    if (!filter || !isValidSegment(start, delta))
        return false;
    const float length = delta.length();
    const math::Vec3 u = delta / length;
    m_pairList.clear();
    collectPairs(m_staticCuller, start, delta, false);
    if (useDynamic)
        collectPairs(m_dynamicCuller, start, delta, false);
    // The return value says whether the cullers gave any pair, not whether anything was hit: true
    // is possible with empty collectors. It is taken now because the pairs are cleared below.
    const bool hadPairs = !m_pairList.empty();
    ObjectList& scratch = m_scratchList;
    scratch.clear();
    const bool rootsOnly = (filter->getFlags() & OFIsRoot) != 0;
    for (const CullerLinePair& pair : m_pairList) {
        scratch.push_back(pair.object);
        if (!rootsOnly)
            ObjectUtils::collectObjectsWithFlags(pair.object, filter->getFlags(), scratch);
    }
    m_pairList.clear();
    IWorldCollision* collision = getWorldCollision();
    const int collisionType = m_rayCastCollisionType == -1 ? 0 : m_rayCastCollisionType;
    for (IObject* object : scratch) {
        if (!collision || !filter->test(object) || !object->hasCollisionOfType(collisionType))
            continue;
        math::Vec3 from, part;
        if (!clipToSphere(start, u, length, positionOf(object), object->getPhysicBoundingRadius(), true, from, part))
            continue;
        // The collision service gets the clipped piece, so its start is from, not the start of the
        // ray.
        collision->collectObjectLineHits(object, collisionType, from, part, collectorA, collectorB);
    }
    scratch.clear();
    return hadPairs;
}

void ObjectManager::collectCandidateTree(IObject* object, ObjectFilter* filter, ObjectFilter* stop, ObjectList& out)
{
    // A filter limited to roots needs no walk through the tree: the object alone is tested, and
    // stop isn't consulted.
    if (filter && (filter->getFlags() & OFIsRoot)) {
        if (filter->test(object))
            out.push_back(object);
        return;
    }
    ObjectUtils::collectObjectTree(object, out, filter, stop);
}

// Answers yes or no, so the first hit ends the search and the order of the pairs doesn't matter.
// An invalid segment counts as not blocked.
bool ObjectManager::isLineBlocked(const math::Vec3& start, const math::Vec3& delta, ObjectFilter* filter,
                                  ObjectFilter* stop)
{
    if (!isValidSegment(start, delta))
        return false;
    const float length = delta.length();
    const math::Vec3 u = delta / length;
    m_pairList.clear();
    collectPairs(m_staticCuller, start, delta, false);
    collectPairs(m_dynamicCuller, start, delta, false);
    std::vector<CullerLinePair> pairs;
    // Moves the pairs out of the shared member, so that filter or collision calls that use
    // m_pairList can't change the list being walked.
    pairs.swap(m_pairList);
    IWorldCollision* collision = getWorldCollision();
    ObjectList tree;
    bool blocked = false;
    for (const CullerLinePair& pair : pairs) {
        tree.clear();
        collectCandidateTree(pair.object, filter, stop, tree);
        for (IObject* object : tree) {
            // Uses type 0 whatever m_rayCastCollisionType says.
            if (!collision || !object->hasCollisionOfType(0))
                continue;
            math::Vec3 from, part, point, normal;
            // Clips against the general bounding radius, where the ray casts use the physics
            // radius.
            if (!clipToSphere(start, u, length, positionOf(object), object->getBoundingRadius(), false, from, part))
                continue;
            if (collision->queryObjectLine(object, 0, from, part, true, false, point, normal)) {
                blocked = true;
                break;
            }
        }
        if (blocked)
            break;
    }
    pairs.clear();
    // Hands the emptied buffer back to the member, so that its memory is reused by the next query.
    pairs.swap(m_pairList);
    return blocked;
}

bool ObjectManager::findNearMiss(IObject** outObject, math::Vec3* outPosition, math::Vec3* outDirection, int,
                                 const math::Vec3& start, const math::Vec3& delta, ObjectFilter* filter,
                                 ObjectFilter* stop, float chance)
{
    m_scratchList.clear();
    // Nothing has been written yet: here and when no pair is found, outObject keeps the caller's
    // value.
    if (!isValidSegment(start, delta))
        return false;
    m_pairList.clear();
    // Both culler kinds in one unit, so that the order is by distance.
    collectPairs(m_staticCuller, start, delta, true);
    collectPairs(m_dynamicCuller, start, delta, true);
    if (m_pairList.empty())
        return false;
    // Brings the nearest pairs to the front, as the first accepted candidate ends the search. The
    // stable sort keeps static pairs before dynamic ones at equal distance, so the order is
    // repeatable.
    std::stable_sort(m_pairList.begin(), m_pairList.end(),
                     [](const CullerLinePair& a, const CullerLinePair& b) { return a.distance < b.distance; });
    std::vector<CullerLinePair> pairs;
    pairs.swap(m_pairList);
    if (outObject)
        *outObject = nullptr;
    ObjectList tree;
    bool found = false;
    for (const CullerLinePair& pair : pairs) {
        tree.clear();
        collectCandidateTree(pair.object, filter, stop, tree);
        for (IObject* candidate : tree) {
            const float r = candidate->getPhysicBoundingRadius();
            // Turns away a zero, negative or NaN radius before the division below.
            if (!(r > 0.0f))
                continue;
            const math::Vec3 position = positionOf(candidate);
            // delta is not normalised, so m grows with its length. n < 1 holds when |m| is below
            // r: m = 1 and r = 2 give n = 0.25.
            const float m = math::Vec3::dot(math::Vec3::vectorTo(start, position), delta);
            const float n = m * m / (r * r);
            if (!(n < 1.0f))
                continue;
            // Runs from chance at n = 0 down towards a quarter of it as n nears 1. With n = 0.25
            // and chance = 0.8, p is (0.5625 + 0.25) * 0.8 = 0.65.
            const float p = ((1.0f - n) * 0.75f + 0.25f) * chance;
            const std::uint32_t k = static_cast<std::uint32_t>(nearMissRandom().next());
            // Setting bit 7 before the shift keeps the draw above zero: k = 0 gives (1 + 1) /
            // 16777216.
            const float x = static_cast<float>(((k | 0x80u) >> 7) + 1u) * (1.0f / 16777216.0f);
            // The candidate is taken when the draw exceeds p, so a larger chance lets fewer
            // through. Each candidate that gets this far uses up one draw.
            if (!(x > p))
                continue;
            if (outObject)
                *outObject = candidate;
            if (outPosition)
                *outPosition = position;
            if (outDirection) {
                // The unit vector from the candidate to the start, turned a quarter about the y
                // axis with its height kept: (1, 0, 0) becomes (0, 0, 1).
                math::Vec3 d = math::Vec3::vectorTo(position, start);
                d.normalize();
                *outDirection = math::Vec3(-d.z, d.y, d.x);
            }
            found = true;
            break;
        }
        if (found)
            break;
    }
    pairs.clear();
    // Returns the buffer to the member, as in isLineBlocked.
    pairs.swap(m_pairList);
    return found;
}

} // namespace world

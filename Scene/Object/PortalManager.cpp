/*
 * Detects when registered movers go through portal openings and tells listeners about it. A mover
 * and a portal each carry an extension on their world object, and the manager keeps one record per
 * mover. Registration comes first, since the per-object listener functions look those extensions
 * up and return false without them. For each mover, update() then builds the segment since the
 * last step, collects crossings through findCrossing, sorts them by distance, calls the listeners
 * and stores the end point as the next start.
 */
#include "Scene/Object/PortalManager.h"

#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFilters.h"

#include <algorithm>

namespace world {

PortalManager* g_portalManager = nullptr;

namespace {

// Each further search starts this far past the last hit.
constexpr float kStepPastHit = 0.01f;
// A geometry that keeps reporting crossings is asked no more often than this
// per portal and step.
constexpr int kMaxCrossingsPerPortal = 64;

// Accepts objects that carry a portal cell.
class PortalCellFilter final : public ObjectFilter {
public:
    bool test(IObject* object) override { return object && object->getExtension(kExtPortalCell, kExtPortalCell); }
};

} // namespace

void* PortalCell::queryInterface(int interfaceId)
{
    return interfaceId == core::kIdRefCounted || interfaceId == kExtPortalCell ? this : nullptr;
}

void PortalCell::onCrossAlongNormal(IObject*)
{
    ++crossingsAlong;
}

void PortalCell::onCrossAgainstNormal(IObject*)
{
    ++crossingsAgainst;
}

void* PortalPassing::queryInterface(int interfaceId)
{
    return interfaceId == core::kIdRefCounted || interfaceId == kExtPortalPassing ? this : nullptr;
}

PortalManager::PortalManager() = default;

PortalManager::~PortalManager()
{
    for (auto& entry : m_passing)
        entry.second.extension->release();
    m_passing.clear();
    m_portals.clear();
    m_crossings.clear();
}

void* PortalManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdPortalManager)
        return this;
    return nullptr;
}

void PortalManager::addPortalPassingObject(IObject* object, const math::Vec3& passingPoint)
{
    if (!object)
        return;
    // Registering an object again starts it afresh: the old extension goes with its listeners and
    // current portal, and the last position is taken anew.
    removePortalPassingObject(object);
    auto* extension = new PortalPassing(passingPoint);
    object->setExtension(kExtPortalPassing, extension);
    PassingRecord& record = m_passing[object];
    record.extension = extension; // the record keeps the creation reference
    record.lastPosition = object->getAbsolutePosition();
}

void PortalManager::removePortalPassingObject(IObject* object)
{
    auto it = m_passing.find(object);
    if (it == m_passing.end())
        return;
    object->setExtension(kExtPortalPassing, nullptr);
    it->second.extension->release();
    m_passing.erase(it);
}

void PortalManager::addPortalObject(IObject* object)
{
    if (!object || m_portals.count(object))
        return;
    auto* cell = new PortalCell();
    object->setExtension(kExtPortalCell, cell);
    // Drops the creation reference: the manager keeps only the object's pointer and fetches the
    // cell through getExtension when it needs it.
    cell->release();
    m_portals.insert(object);
}

void PortalManager::removePortalObject(IObject* object)
{
    if (!object || !object->getExtension(kExtPortalCell, kExtPortalCell))
        return;
    object->setExtension(kExtPortalCell, nullptr);
    m_portals.erase(object);
}

void PortalManager::addListener(int index, IPortalListener* listener)
{
    if ((index == 0 || index == 1) && listener)
        m_listeners[index].insert(listener);
}

void PortalManager::removeListener(int index, IPortalListener* listener)
{
    if (index == 0 || index == 1)
        m_listeners[index].erase(listener);
}

bool PortalManager::addPassingListener(IObject* object, int index, IPortalListener* listener)
{
    auto it = m_passing.find(object);
    if (it == m_passing.end() || (index != 0 && index != 1))
        return false;
    // A null listener is not stored, yet the call returns true, because the result only tells
    // whether object and index were valid.
    if (listener)
        it->second.extension->listeners[index].insert(listener);
    return true;
}

bool PortalManager::removePassingListener(IObject* object, int index, IPortalListener* listener)
{
    auto it = m_passing.find(object);
    if (it == m_passing.end() || (index != 0 && index != 1))
        return false;
    it->second.extension->listeners[index].erase(listener);
    return true;
}

bool PortalManager::addPortalListener(int index, IObject* portalObject, IPortalListener* listener)
{
    auto* cell = portalObject ? static_cast<PortalCell*>(portalObject->getExtension(kExtPortalCell, kExtPortalCell))
                              : nullptr;
    if (!cell || (index != 0 && index != 1))
        return false;
    if (listener)
        cell->listeners[index].insert(listener);
    return true;
}

bool PortalManager::removePortalListener(int index, IObject* portalObject, IPortalListener* listener)
{
    auto* cell = portalObject ? static_cast<PortalCell*>(portalObject->getExtension(kExtPortalCell, kExtPortalCell))
                              : nullptr;
    if (!cell || (index != 0 && index != 1))
        return false;
    cell->listeners[index].erase(listener);
    return true;
}

math::Vec3 PortalManager::getLastPosition(IObject* object) const
{
    auto it = m_passing.find(object);
    // Until update() first handles the object this is its own position; afterwards it is the
    // passing point in world space.
    return it == m_passing.end() ? math::Vec3() : it->second.lastPosition;
}

bool PortalManager::findCrossing(IObject* portal, const math::Vec3& a, const math::Vec3& b, Crossing& out)
{
    auto* cell = static_cast<PortalCell*>(portal->getExtension(kExtPortalCell, kExtPortalCell));
    auto* geometry = static_cast<IPortalGeometry*>(portal->getExtension(kExtGeometry, kIdPortalGeometry));
    // A portal needs both its cell and a geometry with the portal interface; lacking either, it
    // has no crossings. out.along is left to the caller, which knows where the whole segment
    // began.
    if (!cell || !geometry)
        return false;
    PortalHit hit;
    if (!geometry->findPortalCrossing(portal->getAbsoluteTransformation(), a, b, hit))
        return false;
    out.portalId = hit.portalId;
    out.normal = hit.normal;
    out.point = hit.point;
    out.portalObject = portal;
    out.cell = cell;
    out.value = hit.value;
    return true;
}

void PortalManager::update()
{
    // Copied: a listener may register or remove passing objects.
    std::vector<IObject*> objects;
    objects.reserve(m_passing.size());
    for (auto& entry : m_passing)
        objects.push_back(entry.first);

    for (IObject* object : objects) {
        auto it = m_passing.find(object);
        if (it == m_passing.end())
            continue;
        PortalPassing* passing = it->second.extension;
        // Held through the step so that the extension outlives a listener that unregisters the
        // object; released at the end of the loop body.
        passing->addRef();
        const math::Vec3 origin = it->second.lastPosition;
        math::Vec3 b;
        object->getAbsoluteTransformation().transformPoint(passing->passingPoint, b);
        math::Vec3 direction = b - origin;
        direction.normalize();
        // As direction is the unit vector of the same segment, this is its length. An object that
        // has not moved fails the length test below and starts no portal search.
        const float length = math::Vec3::dot(b - origin, direction);

        m_crossings.clear();
        math::Vec3 start = origin;
        bool search = true;
        // While a current portal is set, it is asked first. If the segment does not cross it, no
        // other portal is searched in this step; if it does, the search goes on from just past the
        // hit, so a mover can leave one portal and enter another in a single step.
        if (passing->currentPortal) {
            Crossing crossing;
            if (findCrossing(passing->currentPortal, start, b, crossing)) {
                crossing.along = math::Vec3::dot(crossing.point - origin, direction);
                m_crossings.push_back(crossing);
                start = crossing.point + direction * kStepPastHit;
            } else {
                search = false;
            }
        }
        if (search && g_objectManager && length > 0.0f) {
            PortalCellFilter filter;
            ObjectList portals;
            g_objectManager->queryLine(start, b - start, portals, &filter, false, 0, false);
            for (IObject* portal : portals) {
                math::Vec3 from = start;
                float lastAlong = -1.0f;
                for (int i = 0; i < kMaxCrossingsPerPortal; ++i) {
                    Crossing crossing;
                    if (!findCrossing(portal, from, b, crossing))
                        break;
                    crossing.along = math::Vec3::dot(crossing.point - origin, direction);
                    // A hit that does not move on along the segment ends the search.
                    if (!(crossing.along > lastAlong) || crossing.along > length)
                        break;
                    lastAlong = crossing.along;
                    m_crossings.push_back(crossing);
                    // Without this offset the same opening could be found again. With a segment of
                    // length 5 and a hit at 4.995, the next start lies at 5.005, past the end,
                    // which is why hits beyond length are refused above.
                    from = crossing.point + direction * kStepPastHit;
                }
            }
        }

        // Portals are searched one after another, so hits arrive grouped by portal. Sorting puts
        // them in travel order, and stability leaves the current portal's hit first among equals.
        std::stable_sort(m_crossings.begin(), m_crossings.end(),
                         [](const Crossing& x, const Crossing& y) { return x.along < y.along; });
        const std::vector<Crossing> crossings = m_crossings;
        for (const Crossing& crossing : crossings) {
            PortalEvent event;
            event.passingObject = object;
            event.portalObject = crossing.portalObject;
            event.portalId = crossing.portalId;
            // Crossing against the normal makes this portal the current one and crossing along it
            // clears it, so the last crossing of the step decides: events 0 then 1 leave no
            // current portal. Movement at right angles to the normal counts as along.
            if (math::Vec3::dot(direction, crossing.normal) >= 0.0f) {
                event.direction = 1;
                crossing.cell->onCrossAlongNormal(object);
                passing->currentPortal = nullptr;
            } else {
                event.direction = 0;
                crossing.cell->onCrossAgainstNormal(object);
                passing->currentPortal = crossing.portalObject;
            }
            const int index = event.direction;
            for (const PortalListenerSet* set :
                 {&m_listeners[index], &crossing.cell->listeners[index], &passing->listeners[index]}) {
                // The manager's, the portal's and the object's sets are called in that order. Each
                // is copied just before its calls, so a listener may add or remove listeners
                // meanwhile; one that is in two sets is called twice.
                const PortalListenerSet copy = *set;
                for (IPortalListener* listener : copy)
                    listener->onPortalEvent(event);
            }
        }
        m_crossings.clear();
        // Looked up anew because a callback may have erased the record; only a record that is
        // still there gets the end point.
        it = m_passing.find(object);
        if (it != m_passing.end())
            it->second.lastPosition = b;
        passing->release();
    }
}

} // namespace world

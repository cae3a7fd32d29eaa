#pragma once
// The portal manager: tracks objects that pass through the openings of portal
// objects (such as the doors of a titan's interior). Each step it moves every
// passing point from its last position to its current one, finds the portal
// openings the segment crosses and tells the listeners, in the order of
// crossing, through which portal and in which direction the object passed.
// Published as the singleton "PortalManager" (g_portalManager).

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace math {
struct Mat4;
}

namespace world {

class IObject;

constexpr int kIdPortalManager = static_cast<int>(3779117819u);
constexpr int kClassIdPortalManager = 283933184;
constexpr int kExtPortalPassing = static_cast<int>(0xEAA654FBu);
constexpr int kExtPortalCell = 2064630781;
// The portal interface of an object's geometry.
constexpr int kIdPortalGeometry = static_cast<int>(2152245501u);

// What a listener is told of one crossing.
struct PortalEvent {
    int direction = 0; // 1 along the portal's normal, 0 against it
    IObject* passingObject = nullptr;
    IObject* portalObject = nullptr;
    std::uint32_t portalId = 0;
};

class IPortalListener {
public:
    virtual void onPortalEvent(const PortalEvent& event) = 0;

protected:
    ~IPortalListener() = default;
};

// One crossing of a segment through a portal opening, as the geometry
// reports it.
struct PortalHit {
    std::uint32_t portalId = 0;
    math::Vec3 normal;
    math::Vec3 point;
    std::uint32_t value = 0;
};

// The portal part of a geometry: finds the first crossing of the segment
// from a to b through an opening of the geometry placed with transformation.
class IPortalGeometry {
public:
    virtual bool findPortalCrossing(const math::Mat4& transformation, const math::Vec3& a, const math::Vec3& b,
                                    PortalHit& hit) = 0;

protected:
    ~IPortalGeometry() = default;
};

using PortalListenerSet = std::set<IPortalListener*>;

// The extension of a portal object: its listeners by direction index and the
// count of crossings each way.
class PortalCell final : public core::RefCounted<core::IRefCounted> {
public:
    void* queryInterface(int interfaceId) override;
    void onCrossAlongNormal(IObject* object);
    void onCrossAgainstNormal(IObject* object);
    PortalListenerSet listeners[2];
    int crossingsAlong = 0;
    int crossingsAgainst = 0;
};

// The extension of a portal-passing object.
class PortalPassing final : public core::RefCounted<core::IRefCounted> {
public:
    explicit PortalPassing(const math::Vec3& point) : passingPoint(point) {}
    void* queryInterface(int interfaceId) override;
    math::Vec3 passingPoint;
    IObject* currentPortal = nullptr;
    PortalListenerSet listeners[2];
};

class PortalManager final : public core::RefCounted<core::IRefCounted> {
public:
    PortalManager();

    // Answers 1 and 3779117819.
    void* queryInterface(int interfaceId) override;

    // The passing point is in the object's frame; the object's current
    // absolute position becomes its last position.
    void addPortalPassingObject(IObject* object, const math::Vec3& passingPoint);
    void removePortalPassingObject(IObject* object);
    void addPortalObject(IObject* object);
    void removePortalObject(IObject* object);
    // index 0 or 1 (the event's direction); other indices do nothing.
    void addListener(int index, IPortalListener* listener);
    void removeListener(int index, IPortalListener* listener);
    // False when the object is not registered.
    bool addPassingListener(IObject* object, int index, IPortalListener* listener);
    bool removePassingListener(IObject* object, int index, IPortalListener* listener);
    // False when the object is no portal object.
    bool addPortalListener(int index, IObject* portalObject, IPortalListener* listener);
    bool removePortalListener(int index, IObject* portalObject, IPortalListener* listener);
    // The crossing step; once per simulation step.
    void update();
    void hook() {}

    bool isPassingObject(IObject* object) const { return m_passing.count(object) != 0; }
    bool isPortalObject(IObject* object) const { return m_portals.count(object) != 0; }
    // The last position recorded for a passing object (0/0/0 when none).
    math::Vec3 getLastPosition(IObject* object) const;

protected:
    ~PortalManager() override;

private:
    struct PassingRecord {
        math::Vec3 lastPosition;
        PortalPassing* extension = nullptr;
    };
    struct Crossing {
        std::uint32_t portalId = 0;
        math::Vec3 normal;
        math::Vec3 point;
        IObject* portalObject = nullptr;
        PortalCell* cell = nullptr;
        std::uint32_t value = 0;
        float along = 0.0f; // distance from the segment's start
    };

    // Crossings of one portal from a to b, each found from the last hit on.
    bool findCrossing(IObject* portal, const math::Vec3& a, const math::Vec3& b, Crossing& out);

    std::map<IObject*, PassingRecord> m_passing;
    std::set<IObject*> m_portals;
    PortalListenerSet m_listeners[2];
    std::vector<Crossing> m_crossings;
};

// The program's portal manager; null until one is published.
extern PortalManager* g_portalManager;

} // namespace world

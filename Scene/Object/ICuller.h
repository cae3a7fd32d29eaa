#pragma once
// The culler interface: a spatial index of world objects, each stored as a
// sphere, answering which objects lie in a sphere, a box, a frustum or along
// a line segment. The object manager keeps five of them.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <vector>

namespace math {
class Frustum;
}

namespace world {

class IObject;
class ICullerObject;
class ObjectFilter;

constexpr int kIdCuller = 50005;
constexpr int kClassIdQuadTreeCuller = 50006;
constexpr int kClassIdBinTreeCuller = 50007;

// One result of a line query: a distance along the segment and the object.
struct CullerLinePair {
    float distance;
    IObject* object;
};
using CullerObjectList = std::vector<IObject*>;
using CullerLinePairList = std::vector<CullerLinePair>;

class ICuller : public core::IRefCounted {
public:
    virtual int getCullerClassId() = 0;
    // Stores an object; null when it is refused.
    virtual ICullerObject* insert(const math::Vec3& position, float radius, IObject* object) = 0;
    virtual int getNumberOfObjects() = 0;
    virtual void init(const math::Vec3& centre, float unused, float minNodeRadius, float radius) = 0;
    // Removes and frees an entry.
    virtual void remove(ICullerObject* entry) = 0;
    // Moves an entry; the result replaces the argument.
    virtual ICullerObject* update(ICullerObject* entry, const math::Vec3& position, float radius) = 0;
    virtual void optimize() = 0;
    // Frees every node.
    virtual void clear() = 0;
    virtual void collectAll(CullerObjectList& list) = 0;
    // The lists are the caller's: queries append and never clear them. A null
    // filter accepts every object.
    virtual void queryFrustum(const math::Frustum& frustum, CullerObjectList& inside, CullerObjectList& toTest,
                              ObjectFilter* filter) = 0;
    virtual void queryBox(const math::Vec3& min, const math::Vec3& max, CullerObjectList& list,
                          ObjectFilter* filter) = 0;
    virtual void querySphere(const math::Vec3& centre, float radius, CullerObjectList& list,
                             ObjectFilter* filter) = 0;
    virtual void queryLine(const math::Vec3& start, const math::Vec3& delta, CullerLinePairList& pairs) = 0;
    virtual void nextQueryStamp() = 0;
    virtual void querySphereSameStamp(const math::Vec3& centre, float radius, CullerObjectList& list,
                                      ObjectFilter* filter) = 0;

protected:
    ~ICuller() override = default;
};

} // namespace world

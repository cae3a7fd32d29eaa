/*
 * Reads a tracked object's position, radius and forward axis and hands them out only when all
 * three are finite.
 */
#include "AI/Main/LibraryTrackedGeometry.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

bool LibraryTrackedGeometry::getGeometry(IAIObject* object, math::Vec3& position, float& radius, math::Vec3& forward)
{
    if (!object)
        return false;
    math::Vec3 p;
    float r = 0.0f;
    // Position and radius are taken from the same source, never one from each.
    if (const ObjectInformation* record = objectInformationOf(object->getKnowledgeHandle(1))) {
        p = record->getPosition();
        r = record->getCollisionRadius();
    } else {
        p = object->getPosition();
        r = object->getBoundingRadius();
    }
    const math::Vec3 axis = object->getTransform().getRow(2);
    if (!math::isFiniteVector(p) || !std::isfinite(r) || !math::isFiniteVector(axis))
        return false;
    // Outputs are written only after every test has passed, so a failed call leaves the caller's
    // values as they were.
    position = p;
    radius = r;
    forward = axis;
    return true;
}

LibraryTrackedGeometry& LibraryTrackedGeometry::instance()
{
    static LibraryTrackedGeometry geometry;
    return geometry;
}

} // namespace ai

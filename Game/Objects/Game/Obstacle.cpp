/*
 * Creates obstacles from their template and answers a hit with event 0 and false, without reading
 * the hit's arguments.
 */
#include "Game/Objects/Game/Obstacle.h"

namespace game {

void* ObstacleTemplate::queryInterface(int interfaceId)
{
    // The cast is needed because the result is a void pointer: the interface is a second base and
    // may lie at another address than the template.
    if (interfaceId == kIdObstacleTemplateAccess)
        return static_cast<IObstacleTemplateAccess*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int ObstacleTemplate::getClassId()
{
    return kClassIdObstacleTemplate;
}

world::IObjectTemplate* ObstacleTemplate::castToClass(int classId)
{
    if (classId == kClassIdObstacleTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* ObstacleTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new Obstacle(this);
}

bool Obstacle::onHit(world::IObject*, const math::Vec3&, const math::Vec3&, const math::Vec3&, int, int,
                     const world::CollisionHit*, const world::CollisionHit*)
{
    handleEvent(0, 0, 0);
    return false;
}

} // namespace game

/*
 * Decides which world objects a query or ray may return, and finds the AI object that stands for a
 * world object. AIObjectFilter and the environment's collectors both go through aiCounterpart, so
 * the object a predicate judged is the one later handed out. SeeThroughFilter also carries a
 * result: it notes the nearest see-through object while it is being asked.
 */
#include "AI/AIInterface/AIObjectFilters.h"

#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

namespace ai {

namespace {

int filterTemplateClass(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getClassId() : 0;
}

world::IPlayerControlObject* filterPlayerControl(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

// Accepts the soldier class itself and also objects of other classes that offer the soldier
// interface.
bool isSoldierObject(world::IObject* object)
{
    return filterTemplateClass(object) == world::kClassIdSoldierTemplate ||
           (object && object->queryInterface(world::kIdSoldier));
}

} // namespace

// An object's own AI object comes first. Failing that, a ladder container stands for the first
// child with an AI object, and a parachute for the soldier in it. Otherwise the result is null.
IAIObject* aiCounterpart(world::IObject* object)
{
    if (!object)
        return nullptr;
    if (IAIObject* own = AIObject::of(object))
        return own;
    switch (filterTemplateClass(object)) {
    case world::kClassIdLadderContainerTemplate:
        // The ladder it holds.
        for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
            if (IAIObject* ladder = AIObject::of(child))
                return ladder;
        return nullptr;
    case world::kClassIdParachuteTemplate:
        if (world::IPlayerControlObject* control = filterPlayerControl(object))
            return AIObject::of(control->getOccupyingSoldier());
        return nullptr;
    default:
        return nullptr;
    }
}

bool AIObjectFilter::test(world::IObject* object)
{
    // With a counterpart the predicate alone decides and the flags are not looked at. The flags
    // count only for objects without one.
    if (IAIObject* counterpart = aiCounterpart(object))
        return !m_predicate || m_predicate->accept(counterpart);
    return testFlags(object);
}

bool DestroyableFilter::test(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    if (!t || t->getClassId() != game::kClassIdDestroyableObjectTemplate)
        return false;
    auto* access = static_cast<game::IDestroyableObjectTemplateAccess*>(
        t->queryInterface(game::kIdDestroyableObjectTemplateAccess));
    return access && access->getUsedByAi();
}

bool CollidableFilter::test(world::IObject* object)
{
    if (!object || !object->hasCollisionOfType(0))
        return false;
    world::IPlayerControlObject* control = filterPlayerControl(object);
    // Objects that cannot be controlled pass, but one that is occupied is refused.
    return !control || !control->isOccupied(false);
}

bool SpawnerFilter::test(world::IObject* object)
{
    return filterTemplateClass(object) == game::kClassIdObjectSpawnerTemplate;
}

bool isSeeThrough(world::IObject* object)
{
    game::MaterialManager* materials = game::g_materialManager;
    if (!object || !materials)
        return false;
    // A negative id means that the object has no material, so it is not see-through.
    const int id = object->getMaterial();
    const game::Material* material = id >= 0 ? materials->getMaterialById(static_cast<unsigned>(id)) : nullptr;
    return material && material->getIsSeeThrough();
}

bool SeeThroughFilter::test(world::IObject* object)
{
    if (!object)
        return false;
    // This check and the soldier check come before the see-through test, so objects dropped here
    // do not affect the nearest distance.
    if (m_excluded && world::getRoot(object) == m_excluded)
        return false;
    if (!m_soldiersToo && isSoldierObject(object))
        return false;
    if (isSeeThrough(object)) {
        const float d = math::Vec3::vectorTo(m_start, object->getPosition()).lengthSquared();
        // The minimum builds up over the calls, whatever order the objects come in, so each ray
        // needs a fresh filter. Distances stay squared, which saves the root and suits the
        // comparison in rayTestNearest.
        if (d < m_nearest)
            m_nearest = d;
        return false;
    }
    return true;
}

} // namespace ai

/*
 * Answers questions about a world object's body (hit points, collision box, footprint, contact,
 * wreck state) and switches its physics on and off. refresh() caches the physics node that
 * lacksGroundContact(), isPhysicsActive() and switchPhysics() rely on, has the plug-in filled from
 * the object, and then reports a destroyable object to the event courier as a path obstacle; the
 * destructor withdraws it under the same id. The armour, mesh and contact queries look the object
 * up at each call instead. The box, corner and footprint queries share getCollisionBox().
 */
#include "AI/AIInterface/QVKnowledge/AIObjectPhysical.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/AIInterface/AITemplatePlugInFills.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/Interface/IAI.h"
#include "AI/Interface/IAIEventCourier.h"
#include "AI/Interface/IInformationFactory.h"
#include "Core/DebugMessage.h"
#include "Game/Common/AISystem.h"
#include "Game/Common/PhysicsUpdate.h"
#include "Game/GameLogic/Player.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>

namespace ai {

namespace {

// The interface comes back as an untyped pointer, so the cast is right only for the id asked for
// here; id and type have to change together.
game::IDestroyableObjectTemplateAccess* destroyableOf(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    if (!t || !t->castToClass(game::kClassIdDestroyableObjectTemplate))
        return nullptr;
    return static_cast<game::IDestroyableObjectTemplateAccess*>(
        t->queryInterface(game::kIdDestroyableObjectTemplateAccess));
}

world::IArmorComponent* armorOf(world::IObject* object)
{
    return object ? static_cast<world::IArmorComponent*>(object->getExtension(world::kExtArmor, world::kExtArmor))
                  : nullptr;
}

IAIEventCourier* eventCourier()
{
    return AIInterfaceCache::get<IAIEventCourier>(AIInterfaceCache::IAIEventCourier2);
}

} // namespace

IAIObjectComponent* PhysicalPlugIn::createComponent(IAIObject* aiObject)
{
    return new AIObjectPhysical(aiObject, this);
}

AIObjectPhysical::AIObjectPhysical(IAIObject* aiObject, PhysicalPlugIn* plugIn)
    : m_aiObject(aiObject), m_plugIn(plugIn)
{
}

// Tests the same plug-in flag and library state as the report in refresh(), so an object whose
// template does not take part sends no removal. The AI object's pointer is handed to the courier,
// so it must still be valid at this point.
AIObjectPhysical::~AIObjectPhysical()
{
    if (m_plugIn && m_plugIn->templateFlag && obstaclesServed())
        if (IAIEventCourier* courier = eventCourier())
            courier->onPathObstacleRemoved(m_obstacleId, m_aiObject);
}

world::IObject* AIObjectPhysical::object() const
{
    return m_aiObject ? m_aiObject->getObject() : nullptr;
}

// Guards both the report and the removal of an obstacle, so neither is sent to a library that is
// absent, not yet initialised or limited.
bool AIObjectPhysical::obstaclesServed()
{
    ai::IAI* library = game::getAIObject();
    return library && library->isInitialized() && !library->isLimited();
}

void AIObjectPhysical::createRecord(int handle, bool own)
{
    if (auto* f = AIInterfaceCache::get<IInformationFactory>(AIInterfaceCache::IInformationFactory))
        f->createComponent(handle, Physical, own);
}

void AIObjectPhysical::refresh()
{
    // 1.
    m_cachedValue1 = m_plugIn ? m_plugIn->armorValue : 0.0f;
    world::IObject* o = object();
    m_physicsNode = o ? physics::getPhysicsNode(o) : nullptr;
    // 2.
    fillPlugIn();
    // 3.
    if (!m_plugIn || !m_plugIn->templateFlag || aiGameFlag() || !obstaclesServed())
        return;
    IAIEventCourier* courier = eventCourier();
    game::IDestroyableObjectTemplateAccess* destroyable = destroyableOf(o);
    if (!courier || !destroyable)
        return;
    courier->onPathObstacleA(m_obstacleId, destroyable->getInitiallyWalkable(), destroyable->getMinCorner(),
                             destroyable->getMaxCorner(), m_aiObject->getTransform());
    courier->onStrategicObjectChanged(m_aiObject);
}

// The values go into the plug-in that created this component, so every component created from the
// same plug-in reads them. The cast requires the AI object to be an AIObject, since the template
// is not reached through the interface.
void AIObjectPhysical::fillPlugIn()
{
    auto* aiObject = static_cast<AIObject*>(m_aiObject);
    if (m_plugIn && aiObject && aiObject->getAITemplate())
        fillPhysicalFromObject(*m_plugIn, object(), *aiObject->getAITemplate());
}

float AIObjectPhysical::getHitPoints()
{
    world::IArmorComponent* armor = armorOf(object());
    // Without armour the answer is a very high figure rather than 0, so the object does not look
    // as if it had no hit points left.
    return armor ? armor->getHitPoints() : 1000000.0f;
}

float AIObjectPhysical::getPhysicalValue1()
{
    return m_plugIn ? m_plugIn->armorValue : 0.0f;
}

float AIObjectPhysical::getPhysicalValue2()
{
    return m_plugIn ? m_plugIn->physicalMass : 0.0f;
}

float AIObjectPhysical::getPhysicalValue3()
{
    return m_plugIn ? m_plugIn->physicalValue3 : 0.0f;
}

float AIObjectPhysical::getPhysicalValue4()
{
    return m_plugIn ? m_plugIn->physicalValue4 : 0.0f;
}

// The result refers to m_box, which each call writes again: a caller that needs the box beyond the
// next call has to copy it.
const math::AABB& AIObjectPhysical::getCollisionBox()
{
    world::IObject* o = object();
    physics::ICollisionMesh* mesh = o ? physics::getCollisionMeshWithLod(o, 1) : nullptr;
    if (!mesh) {
        // Content may name a Physical plug-in for an object without one.
        world::IObjectTemplate* t = o ? o->getTemplate() : nullptr;
        core::DebugMessage(core::DLLog, "AI/AIInterface/QVKnowledge/AIObjectPhysical", 327,
                           "m_object->getObject()->hasCollisionLod(1)")
                .stream()
            << "Object " << (t ? t->getName() : std::string()) << " has no collisionMesh.";
        // With a box of no size the callers can carry on: footprintOf(), for one, finds both sides
        // 0 and gives the centre as its single point.
        m_box.set(math::Vec3(), math::Vec3());
        return m_box;
    }
    const math::AABB& box = mesh->getBoundingBox(1);
    m_box.set(box.getMin(), box.getMax());
    return m_box;
}

math::BoxCorners AIObjectPhysical::createWorldBoxCorners()
{
    return createBoxCorners(m_aiObject->getTransform());
}

// The box is in the object's own space until the matrix is applied, so passing a matrix other than
// the current transform gives the corners as they would lie at that place.
math::BoxCorners AIObjectPhysical::createBoxCorners(const math::Mat4& matrix)
{
    math::BoxCorners corners;
    getCollisionBox().getCorners(corners);
    corners.transform(matrix);
    return corners;
}

// Unlike getCollisionBox(), a missing mesh is not logged here and simply gives 0.
float AIObjectPhysical::getCollisionLodRadius()
{
    world::IObject* o = object();
    physics::ICollisionMesh* mesh = o ? physics::getCollisionMeshWithLod(o, 1) : nullptr;
    return mesh ? mesh->getRadius(1) : 0.0f;
}

void AIObjectPhysical::getBoxCentre(math::Vec3& out)
{
    out = getCollisionBox().getCentre();
}

float AIObjectPhysical::getBoxRadius()
{
    return getCollisionBox().getRadiusAboutCentre();
}

float AIObjectPhysical::fillFootprintPoints(std::vector<math::Vec2>& points)
{
    return footprintOf(getCollisionBox(), points);
}

// Covers the box seen from above with points along the middle of its longer side and returns their
// spacing. A box 2 wide and 6 long has r = 3 and step = 6 / 4 = 1.5, which puts points at 1.5, 3
// and 4.5 from the near end. Points are added to the vector, which is not emptied first.
float AIObjectPhysical::footprintOf(const math::AABB& box, std::vector<math::Vec2>& points)
{
    const math::Vec3 minimum = box.getMin();
    const math::Vec3 maximum = box.getMax();
    const float dx = maximum.x - minimum.x;
    const float dz = maximum.z - minimum.z;
    // The zero test comes before the division; a box with no width but some length falls through
    // to the single centre point.
    if (dx < dz && dx != 0.0f && dz / dx > 1.0f) {
        const float r = dz / dx;
        const float step = dz / (r + 1.0f);
        const float x = minimum.x + dx * 0.5f;
        float z = minimum.z;
        // A fractional r is rounded up: sides 2 and 5 give r = 2.5 and three points. The last one
        // still lies inside the box, because the rounded count is always below r + 1.
        for (int appended = 0; static_cast<float>(appended) < r; ++appended) {
            z += step;
            points.emplace_back(x, z);
        }
        return step;
    }
    // The same with the axes exchanged, for a box longer along x.
    if (dx > dz && dz != 0.0f && dx / dz > 1.0f) {
        const float r = dx / dz;
        const float step = dx / (r + 1.0f);
        const float z = minimum.z + dz * 0.5f;
        float x = minimum.x;
        for (int appended = 0; static_cast<float>(appended) < r; ++appended) {
            x += step;
            points.emplace_back(x, z);
        }
        return step;
    }
    // As wide as long, flat, or r at most 1: the centre.
    const math::Vec3& centre = box.getCentre();
    points.emplace_back(centre.x, centre.z);
    // In this case the result is the box's radius, not a spacing, as there is only one point.
    return box.getRadiusAboutCentre();
}

int AIObjectPhysical::getStrengthType()
{
    return m_plugIn ? m_plugIn->strengthType : 0;
}

bool AIObjectPhysical::getContact(math::Vec3& out)
{
    world::IObject* o = object();
    physics::IResponsePhysics* response = o ? physics::getResponse(o) : nullptr;
    return response && response->getTerrainContact(out);
}

// A missing or sleeping node answers false, so only a body that is awake and unsupported counts as
// off the ground.
bool AIObjectPhysical::lacksGroundContact()
{
    if (!m_physicsNode || m_physicsNode->isSleeping())
        return false;
    return !m_physicsNode->isSupported();
}

bool AIObjectPhysical::isPhysicsValuePositive()
{
    return false;
}

// 0 covers several cases: no occupant, an occupant who is not man down, and a player that is not a
// game::Player, the class that holds the time.
float AIObjectPhysical::getManDownTimeLeft()
{
    world::IObject* o = object();
    auto* control =
        o ? static_cast<world::IPlayerControlObject*>(o->queryInterface(world::kIdPlayerControlObject)) : nullptr;
    world::IPlayer* player = control ? control->getOccupingPlayer() : nullptr;
    if (!player || !player->isManDown())
        return 0.0f;
    auto* gamePlayer = dynamic_cast<game::Player*>(player);
    return gamePlayer ? gamePlayer->getManDownTimeToSpawn() : 0.0f;
}

// Read from the armour component of the template, not from the live object; a template without one
// gives 1.
float AIObjectPhysical::getWreckStayTime()
{
    world::IObject* o = object();
    world::IObjectTemplate* t = o ? o->getTemplate() : nullptr;
    auto* armor = t ? dynamic_cast<game::ArmorTemplate*>(t->getComponentByClassId(game::ArmorTemplate::kClassId))
                    : nullptr;
    return armor ? armor->getTimeToStayAsWreck() : 1.0f;
}

bool AIObjectPhysical::isWreck()
{
    world::IArmorComponent* armor = armorOf(object());
    return armor && armor->isWreck();
}

bool AIObjectPhysical::isUsedByAi()
{
    return m_plugIn && m_plugIn->templateFlag;
}

bool AIObjectPhysical::isPhysicsActive()
{
    return m_physicsNode && m_physicsNode->isActive();
}

// Another team's call is refused. A state that already matches returns true with nothing touched,
// and because a missing node counts as inactive, switching such an object off ends there, while
// switching it on goes on to the response physics.
bool AIObjectPhysical::switchPhysics(int team, bool active)
{
    if (!m_aiObject || team != m_aiObject->getTeam())
        return false;
    if (isPhysicsActive() == active)
        return true;
    world::IObject* o = object();
    if (m_physicsNode)
        m_physicsNode->setIsActive(active);
    if (physics::IResponsePhysics* response = o ? physics::getResponse(o) : nullptr)
        response->setIsActive(active);
    // Only switching on resets the object tree, and it comes last, once the node and the response
    // have both been set active.
    if (active && o)
        game::resetObjectTreePhysics(o, true);
    return true;
}

bool AIObjectPhysical::activatePhysics(int team)
{
    return switchPhysics(team, true);
}

bool AIObjectPhysical::deactivatePhysics(int team)
{
    return switchPhysics(team, false);
}

} // namespace ai

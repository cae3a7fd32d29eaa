/*
 * Gives squad orders and beacons an object in the world that lives as long as its marker instance.
 * The constructors find a template by name, take the ground height, create the object and add a
 * reference; the destructors have the object destroyed and drop that reference. Order markers come
 * from the object manager and also feed the name-tag display by slot, while beacons come from the
 * game server. When a template or service is absent, the marker simply has no object.
 */
#include "Game/GameLogic/OrderMarker.h"

#include "Core/Math/Matrix.h"
#include "Game/GameLogic/MarkerGround.h"
#include "Game/Common/IGameServer.h"
#include "Game/GameLogic/INametagManager.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"

namespace game {

namespace {

constexpr float kOrderNametagLift = 1.5f;
constexpr float kBeaconLift = 0.2f;

world::IObjectTemplate* orderMarkerTemplate(const char* name)
{
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    return name && templates ? templates->findTemplate(name) : nullptr;
}

// The object's height as its bounding box gives it (0 without one).
float orderMarkerHeight(world::IObject* object)
{
    const world::BoundingBox* box = object ? object->getBoundingBox(true) : nullptr;
    const float height = box ? box->max.y - box->min.y : 0.0f;
    // A box with max below min, or a NaN height, fails this comparison and also counts as 0.
    return height > 0.0f ? height : 0.0f;
}

void orderMarkerDestroy(world::IObject*& object)
{
    // The pointer is passed by reference and ends up null, so a second call does nothing. An
    // object that is already destroyed is not destroyed again, but the reference held on it is
    // still released.
    if (!object)
        return;
    // A client has no game server: its marker leaves through the object
    // manager.
    if (!object->isObjectDestroyed()) {
        if (IGameServer* server = findGameServer())
            server->destroyObject(object);
        else if (world::IObjectManager* objects = world::g_objectManager)
            objects->deleteObject(object);
    }
    object->release();
    object = nullptr;
}

} // namespace

const char* orderMarkerTemplateName(int orderType)
{
    switch (orderType) {
    case 4:
        return "ordermarker_move";
    case 5:
    case 8:
    case 9:
        return "ordermarker_attack";
    case 6:
    case 7:
        return "ordermarker_defend";
    default:
        return nullptr;
    }
}

OrderMarker::OrderMarker(const SquadOrder& order, int slot) : m_order(order), m_slot(slot)
{
    INametagManager* nametags = g_nametagManager;
    // Without a server or a matching object, the display still receives the order, with a null
    // target.
    if (order.targetId != 0) {
        IGameServer* server = findGameServer();
        world::IObject* target = server ? server->findObject(order.targetId) : nullptr;
        if (nametags)
            nametags->setTargetOrder(order.typeCode, slot, target);
        return;
    }
    world::IObjectTemplate* t = orderMarkerTemplate(orderMarkerTemplateName(order.typeCode));
    world::IObjectManager* objects = world::g_objectManager;
    const math::Vec3& at = order.targetPosition;
    if (!t || !objects)
        return;
    const float ground = markerGroundHeight(at.x, at.y, at.z);
    math::Mat4 placement;
    placement.setTranslation(math::Vec3(at.x, ground, at.z));
    m_object = objects->createObject(t, 0, &placement);
    if (!m_object)
        return;
    // This reference is the one orderMarkerDestroy releases.
    m_object->addRef();
    const float height = ground + orderMarkerHeight(m_object) * 0.5f;
    const math::Vec3 markerPosition(at.x, height, at.z);
    m_object->setAbsolutePosition(markerPosition);
    const math::Vec3 d = at - markerPosition;
    // The tag sits above the marker unless the ordered point is more than 1.5 away from it. With
    // ground and order at height 10 and a marker 2 high, the marker goes to 11, the distance is 1
    // and the tag goes to 12.5; an order at height 20 keeps its tag at 20.
    m_nametagPosition = d.x * d.x + d.y * d.y + d.z * d.z <= kOrderNametagLift * kOrderNametagLift
                            ? math::Vec3(at.x, height + kOrderNametagLift, at.z)
                            : at;
    if (nametags)
        nametags->setOrderPosition(order.typeCode, slot, m_nametagPosition);
}

OrderMarker::~OrderMarker()
{
    orderMarkerDestroy(m_object);
    // Runs for target orders too, where there was no object to destroy.
    if (INametagManager* nametags = g_nametagManager)
        nametags->clearOrder(m_slot);
}

SquadBeaconMarker::SquadBeaconMarker(const math::Vec3& position, int team, int squad)
    : m_position(position), m_team(team), m_squad(squad)
{
    world::IObjectTemplate* t = orderMarkerTemplate("squad_beacon");
    IGameServer* server = findGameServer();
    if (!t || !server)
        return;
    ObjectCreationRecord record;
    record.objectTemplate = t;
    record.position =
        math::Vec3(position.x, markerGroundHeight(position.x, position.y, position.z) + kBeaconLift, position.z);
    m_object = server->createObject(record);
    if (m_object)
        m_object->addRef();
}

SquadBeaconMarker::~SquadBeaconMarker()
{
    orderMarkerDestroy(m_object);
}

} // namespace game

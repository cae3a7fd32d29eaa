/*
 * Runs a wheel between its physics node, which holds spin and compression, and the sound, effects
 * and network code that read them. The constructor attaches the node and makes the sound, and
 * initialize then gives the node its rest position. Contacts arrive through onHit and last until
 * update consumes them, so a contact not renewed between two updates is forgotten. The driving
 * engine is found by walking up the parents and remembered by object id rather than by pointer.
 */
#include "Game/Objects/Vehicle/SpringObject.h"

#include "Game/Objects/Networkables/SpringNetworkable.h"
#include "Game/Objects/Vehicle/EngineBase.h"
#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/PartPhysicsNodes.h"
#include "Game/Objects/Vehicle/SpringTemplate.h"
#include "Physics/SpringPhysicsNode.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"
#include "Scene/Sound/RotationSoundComponent.h"

#include <cmath>

namespace game {

namespace {

// Object events of a wheel.
constexpr int kSpringEventOccupied = 2;
constexpr int kSpringEventUnoccupied = 3;
constexpr int kSpringEventDeactivate = 1;

// Returns null unless the object's template is an engine template and the object itself is an
// EngineBase; a null object is allowed.
EngineBase* springEngineOf(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    if (!t || !t->castToClass(kClassIdEngineTemplate))
        return nullptr;
    return dynamic_cast<EngineBase*>(object);
}

} // namespace

SpringObject::SpringObject(SpringTemplate* objectTemplate) : Bundle(objectTemplate), m_template(objectTemplate)
{
    updateFlags(world::OFHasUpdate, 0);
    attachPartPhysicsNode(this, new physics::SpringPhysicsNode(this), *objectTemplate, true);
    // The name "Rotation" matches the sub-template SpringTemplate::postCreate prepares. update
    // uses m_wheelSound without a null check, so it has to be made here.
    m_wheelSound = std::make_unique<sound::RotationSoundComponent>(
        this, static_cast<sound::ISound*>(objectTemplate->createSound(this, "Rotation")));
}

// Defined here because the header only forward-declares RotationSoundComponent, and the unique_ptr
// needs the full type to delete it.
SpringObject::~SpringObject() = default;

void SpringObject::initialize()
{
    Bundle::initialize();
    // The position the wheel has at this moment becomes the spring's rest position, so it has to
    // be in place before initialize runs.
    if (auto* node = dynamic_cast<physics::SpringPhysicsNode*>(physics::getPhysicsNode(this)))
        node->setRestPosition(getTransformation().getTranslation());
    // The wheel's effects start switched off.
    for (world::IObject* child = getFirstChild(); child; child = child->getNextSibling()) {
        world::IObjectTemplate* t = child->getTemplate();
        if (t && (t->castToClass(world::kClassIdEffectBundleTemplate) ||
                  t->castToClass(world::kClassIdWheelEffectBundleTemplate)))
            child->handleEvent(kSpringEventDeactivate, 0, 0);
    }
}

void SpringObject::onInitialize()
{
    // A template with no networkable info gets no networkable, so such a wheel sends no spring
    // state through one.
    if (!m_template->getNetworkableInfo().empty())
        world::ObjectUtils::createNetworkable(this, kClassIdSpringNetworkable);
}

void SpringObject::handleEvent(int event, int a, int b)
{
    if (event == kSpringEventOccupied) {
        m_isOccupied = true;
    } else if (event == kSpringEventUnoccupied) {
        m_isOccupied = false;
        m_wheelState = 0;
    }
    Bundle::handleEvent(event, a, b);
}

void SpringObject::update(float dt, int flags)
{
    Bundle::update(dt, flags);
    if (flags & 4)
        return;
    // A hit since the last update publishes its material and clears the flag. If the next update
    // finds no new hit, both materials fall back to -1, so material 5 hit once is the effect
    // material for one update.
    if (m_hasContact) {
        m_effectMaterial = m_contactMaterial;
        m_hasContact = false;
    } else if (m_effectMaterial != -1) {
        m_contactMaterial = m_effectMaterial = -1;
    }
    // The wheel turns at its rim speed over its radius.
    auto* node = dynamic_cast<physics::SpringPhysicsNode*>(physics::getPhysicsNode(this));
    const float radius = node ? node->getWheelRadius() : 0.0f;
    // A rim speed of 10 at radius 0.5 gives 20. A missing node or a radius of 0 gives 0, which
    // avoids dividing by zero.
    m_wheelSound->update(node && radius > 0.0f ? node->getWheelSpin() / radius : 0.0f);
}

bool SpringObject::onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                         const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
                         const world::CollisionHit* otherHit)
{
    m_hasContact = true;
    physics::IPhysicsNode* node = physics::getPhysicsNode(this);
    // In water the recorded material is 1 whatever was hit; the destroying test below still looks
    // at the material passed in.
    m_contactMaterial = node && node->getWaterDepth() > 0.0f ? 1 : material;
    m_contactNormal = normal;
    m_contactPoint = getAbsolutePosition() + offset;
    if (material == kDestroyingWheelMaterial) {
        // Only the server destroys, and it takes the root, so the whole vehicle goes and not just
        // the wheel. The contact is already recorded by then, and the base's onHit is skipped on
        // server and client alike.
        if (world::isServerGame())
            if (world::IWorldGame* game = world::getWorldGame())
                if (world::IObject* root = world::getRoot(this))
                    game->destroyObject(root);
        return true;
    }
    return Bundle::onHit(other, velocity, normal, offset, material, otherMaterial, hit, otherHit);
}

// This and the next two getters read the template on each call, so a changed template value
// reaches its existing wheels too.
float SpringObject::getStrength()
{
    return m_template->m_strength;
}

float SpringObject::getDamping()
{
    return m_template->m_damping;
}

bool SpringObject::getRotateUV()
{
    return m_template->m_rotateUV;
}

// The remembered id counts only while its object is still one of the wheel's parents and still an
// engine. Otherwise it is dropped and the search starts again from the nearest parent. When no
// engine is found the id stays -1, so the next call searches again.
physics::IWheelEngine* SpringObject::getEngine()
{
    if (m_engineId >= 0 && world::g_objectManager) {
        world::IObject* cached = world::g_objectManager->getObjectById(static_cast<std::uint32_t>(m_engineId));
        for (world::IObject* o = getParent(); o; o = o->getParent())
            if (o == cached)
                if (EngineBase* engine = springEngineOf(cached))
                    return engine;
        m_engineId = -1;
    }
    for (world::IObject* o = getParent(); o; o = o->getParent())
        if (EngineBase* engine = springEngineOf(o)) {
            m_engineId = static_cast<int>(o->getObjectId());
            return engine;
        }
    return nullptr;
}

// Sets the angle outright: 30 given twice leaves the wheel at 30, and any other rotation it had is
// lost. The position is kept.
void SpringObject::setRotationAngle(float degrees)
{
    if (!std::isfinite(degrees))
        return;
    math::Mat4 m;
    m.setRotationX(degrees);
    m.setTranslation(getTransformation().getTranslation());
    setTransformation(m);
}

// Adds to the present rotation: 30 given twice turns the wheel by 60. The translation is put back
// from the old transformation, so the wheel turns in place.
void SpringObject::rotateByDegrees(float degrees)
{
    if (!std::isfinite(degrees))
        return;
    math::Mat4 turn;
    turn.setRotationX(degrees);
    math::Mat4 m;
    m.multiplyRotation(turn, getTransformation());
    m.setTranslation(getTransformation().getTranslation());
    setTransformation(m);
}

bool SpringObject::hasSpringNode()
{
    return physics::getPhysicsNode(this) != nullptr;
}

// The node's live compression wins. The vector stored by setSpringVector is returned only when the
// wheel has no spring node, and it is never passed to a node here.
math::Vec3 SpringObject::getSpringVector()
{
    if (auto* node = dynamic_cast<physics::SpringPhysicsNode*>(physics::getPhysicsNode(this)))
        return node->getCompression();
    return m_receivedSpringVector;
}

void SpringObject::setSpringVector(const math::Vec3& vector)
{
    m_receivedSpringVector = vector;
}

float SpringObject::getSpringValue()
{
    if (auto* node = dynamic_cast<physics::SpringPhysicsNode*>(physics::getPhysicsNode(this)))
        return node->getWheelSpin();
    return 0.0f;
}

void SpringObject::setSpringValue(float value)
{
    // A NaN or infinite value is dropped here, before it can reach the wheel's physics.
    if (!std::isfinite(value))
        return;
    if (auto* node = dynamic_cast<physics::SpringPhysicsNode*>(physics::getPhysicsNode(this)))
        node->setWheelSpin(value);
}

} // namespace game

/*
 * Gives every simple object its physics, AI counterpart, glow, moving texture coordinates and hit
 * reporting, as its template asks. The constructor copies the glow values and has the template
 * create the physics node, the response and the collision; the destructor hands response and node
 * back in reverse order. The AI counterpart is dropped when the object goes into the cache and
 * attached again when it comes back. The texture-coordinate state exists only for templates that
 * use it, and updateVisual feeds it the distance moved since the last pass.
 */
#include "Game/Objects/Base/SimpleObject.h"

#include "Core/System.h"
#include "Game/Objects/Base/ObjectHitRules.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IRadioEvents.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"
#include "Scene/Object/WorldServices.h"

#include <cmath>

namespace world {

namespace {

constexpr float kTwoPi = 6.2831855f;

} // namespace

float wrapUVOffset(float value, float max)
{
    // fmod yields NaN for a max of 0 or an infinite value, and a NaN offset would stay NaN through
    // every later step. Starting again at 0 ends that.
    if (max == 0.0f || !std::isfinite(value) || !std::isfinite(max))
        return 0.0f;
    // A remainder, so a tiny max never loops once per unit of offset.
    float r = std::fmod(value, max);
    if (max > 0.0f) {
        // fmod keeps the sign of the value: -0.25 with a max of 1 leaves -0.25, which becomes 0.75
        // here.
        if (r < 0.0f)
            r += max;
        // Adding max to a tiny negative remainder can round up to max itself, as -1e-9 + 1 does in
        // float, and max lies outside the range.
        if (r >= max)
            r = 0.0f;
    } else {
        // The mirror case: 0.25 with a max of -1 becomes -0.75.
        if (r > 0.0f)
            r += max;
        if (r <= max)
            r = 0.0f;
    }
    return r;
}

void AnimatedUVState::advance(const SimpleObjectTemplate& t, float distance)
{
    if (t.m_animatedUVTranslation) {
        // The four arrays are matched by index, V first and U second, so their order has to change
        // together.
        float* offsets[2] = {&offsetV, &offsetU};
        const float sizes[2] = {t.m_animatedUVTranslationSize.y, t.m_animatedUVTranslationSize.x};
        const float speeds[2] = {t.m_animatedUVTranslationSpeed.y, t.m_animatedUVTranslationSpeed.x};
        const float maxima[2] = {t.m_animatedUVTranslationMax.y, t.m_animatedUVTranslationMax.x};
        for (int i = 0; i < 2; ++i) {
            float& offset = *offsets[i];
            // A size of 0 would divide by zero; such an axis moves by its speed alone. With size
            // 2, speed 0 and max 1, a distance of 3 adds 1.5 to an offset of 0, which wraps to
            // 0.5.
            if (sizes[i] != 0.0f) {
                if (t.m_animatedUVTranslationReverse)
                    offset -= distance / sizes[i];
                else
                    offset += distance / sizes[i];
            }
            // The speed is an amount per call; no time step enters here.
            offset += speeds[i];
            offset = wrapUVOffset(offset, maxima[i]);
        }
    }
    if (t.m_animatedUVRotation && t.m_animatedUVRotationRadius != 0.0f) {
        // The turn of a wheel rolling over the distance, in radians: with radius 0.5 a distance of
        // 1 is 1 / 3.14 of a turn, which is 2 radians.
        const float step = distance / (t.m_animatedUVRotationRadius * kTwoPi) * kTwoPi;
        angle += t.m_animatedUVRotationReverse ? -step : step;
        // Wrapping keeps the angle from growing until small steps are lost: a reverse step of 1
        // from 0 ends at about 5.28.
        angle = wrapUVOffset(angle, kTwoPi);
    }
}

SimpleObject::SimpleObject(SimpleObjectTemplate* t) : Object(t)
{
    // Without a template the glow members keep their defaults and no physics is made.
    if (!t)
        return;
    m_hasGlow = t->m_hasGlow;
    m_glowFrequency = t->m_glowFrequency;
    m_glowType = t->m_glowType;
    m_glowOffset = t->m_glowOffset;
    // The object is still under construction here and in the calls below. A virtual call the
    // physics side makes on it reaches SimpleObject's version, not that of a derived class.
    t->createPhysicsNode(this);
    m_physicsFrequency = t->m_physicsFrequency;
    if (t->getHasCollisionPhysics())
        updateFlags(OFHasCollision, 0);
    t->createResponsePhysics(this);
    if (t->usesAnimatedUV())
        m_animatedUV = new AnimatedUVState();
    // The geometry hook of the drawing side does nothing on the server.
    const std::string mesh = t->getCollisionMesh();
    // A mesh name alone is not enough: objects without physics and both point kinds get no
    // collision here.
    if (!mesh.empty() && t->m_physicsType != PTNone && t->m_physicsType != PTPoint &&
        t->m_physicsType != PTRotationalPoint) {
        if (ITemplatePhysics* physics = getTemplatePhysics()) {
            if (core::IRefCounted* collision = physics->createCollision(mesh, t->m_collisionPart, *t)) {
                // The collision is stored before the reference from createCollision is given up,
                // so it cannot vanish in between.
                setExtension(kExtCollision, collision);
                collision->release();
            }
        }
    }
    if (m_hasGlow)
        updateFlags(OFHasUpdate, 0);
    if (m_animatedUV)
        updateFlags(OFHasVisualUpdate, 0);
}

SimpleObject::~SimpleObject()
{
    delete m_animatedUV;
    m_attachedObject = nullptr;
    // The response goes before the node, the reverse of their creation. The template is still
    // reachable because the base destructor runs after this body.
    if (IObjectTemplate* t = getTemplate()) {
        t->destroyResponsePhysics(this);
        t->destroyPhysicsNode(this);
    }
}

SimpleObjectTemplate* SimpleObject::getSimpleTemplate() const
{
    IObjectTemplate* t = getTemplate();
    // The class check comes before the static_cast, which checks nothing itself. Callers have to
    // handle null, for an object without a template or with one of another kind.
    return t && t->castToClass(kClassIdSimpleObjectTemplate) ? static_cast<SimpleObjectTemplate*>(t) : nullptr;
}

void SimpleObject::attachAIObject()
{
    SimpleObjectTemplate* t = getSimpleTemplate();
    if (!t || t->m_aiTemplate.empty())
        return;
    if (IWorldAI* ai = getWorldAI())
        ai->attachAIObject(this, t->m_aiTemplate);
}

void SimpleObject::initialize()
{
    Object::initialize();
    // An object that already has a counterpart keeps it, so a second initialisation attaches
    // nothing twice.
    if (!getExtension(kExtAICounterpart, kExtAICounterpart))
        attachAIObject();
}

void SimpleObject::disableCachedObject()
{
    // Cleared before the object is cached, so restoreFromObjectCache finds the slot empty and
    // attaches a new counterpart.
    if (getExtension(kExtAICounterpart, kExtAICounterpart))
        setExtension(kExtAICounterpart, nullptr);
    Object::disableCachedObject();
}

void SimpleObject::restoreFromObjectCache()
{
    if (!getExtension(kExtAICounterpart, kExtAICounterpart) &&
        !getExtension(kExtAIWeaponInformation, kExtAIWeaponInformation))
        attachAIObject();
    Object::restoreFromObjectCache();
}

void SimpleObject::destroy(bool calledDirectly)
{
    Object::destroy(calledDirectly);
}

void SimpleObject::onInitialize()
{
    SimpleObjectTemplate* t = getSimpleTemplate();
    // Only templates that name a networkable info get a networkable.
    if (t && !t->getNetworkableInfo().empty())
        ObjectUtils::createNetworkable(this, 39000);
}

void SimpleObject::update(float dt, int flags)
{
    (void)flags;
    if (getFlags() & OFHasExtensionUpdate) {
        updateObjectExtensions(dt);
        // An extension may have destroyed the object during its update, in which case the rest
        // must not touch it.
        if (isObjectDestroyed())
            return;
    }
    // Only the root passes its response on for effects; objects below it skip this.
    if (getFlags() & OFIsRoot) {
        void* response = getExtension(kExtResponse, kExtResponse);
        if (response)
            if (IWorldPhysics* physics = getWorldPhysics())
                physics->updateResponseEffects(response, dt);
    }
    // The glow byte lives on the geometry, which the server does not have;
    // the object still tracks whether it has pushed a glow state.
    if (m_hasGlow) {
        (void)isGlowing();
        m_glowApplied = true;
    } else if (m_glowApplied) {
        m_glowApplied = false;
    }
}

bool SimpleObject::isGlowing(double seconds)
{
    if (m_glowForced)
        return true;
    SimpleObjectTemplate* t = getSimpleTemplate();
    // On each of these three values -1 means the template's value, so an object cannot hold -1 as
    // a value of its own.
    const float f = (m_glowFrequency == -1.0f && t) ? t->m_glowFrequency : m_glowFrequency;
    const int type = (m_glowType == -1 && t) ? t->m_glowType : m_glowType;
    const float o = (m_glowOffset == -1.0f && t) ? t->m_glowOffset : m_glowOffset;
    // 6.283 is about two pi, so the frequency counts cycles per second. With frequency 0.5 and
    // offset 0 the sine is 1 at 0.5 seconds and -1 at 1.5 seconds.
    const double x = std::sin((seconds + o) * f * 6.283);
    switch (type) {
    case 1:
        return true;
    // Types 2 to 4 differ in how long they glow in each cycle: half of it, a third (sine above
    // 0.5) and about a fifth (sine above 0.8).
    case 2:
        return x > 0.0;
    case 3:
        return x > 0.5;
    case 4:
        return x > 0.8;
    default:
        return false;
    }
}

bool SimpleObject::isGlowing()
{
    // Without a system clock the time stands at 0, so the result depends on the glow values alone.
    return isGlowing(core::g_system ? core::g_system->getTime() : 0.0);
}

void SimpleObject::updateVisual(float, int)
{
    SimpleObjectTemplate* t = getSimpleTemplate();
    if (!t || !m_animatedUV)
        return;
    AnimatedUVState& uv = *m_animatedUV;
    if (t->m_rotateAsAnimatedUV) {
        // The search runs once, even if it finds nothing, so the named object has to be in the
        // hierarchy by the first visual update.
        if (!uv.rotateAsLookedUp) {
            uv.rotateAsLookedUp = true;
            uv.rotateAsObject = ObjectUtils::findObjectByTemplateName(getRoot(this),
                                                                      t->m_rotateAsAnimatedUVObject);
        }
        if (uv.rotateAsObject) {
            auto* other = dynamic_cast<SimpleObject*>(uv.rotateAsObject);
            // 0.15915494 is 1 / (two pi): an angle of 1.5708 is 0.25 of a turn and gives 90
            // degrees. An object without texture-coordinate state counts as 0 degrees.
            float degrees = other && other->m_animatedUV ? other->m_animatedUV->angle * 0.15915494f * 360.0f : 0.0f;
            if (t->m_rotateAsAnimatedUVReverse)
                degrees = -degrees;
            // The transformation is built anew from the angle and the position, so it replaces the
            // earlier rotation and no error adds up over the updates.
            math::Mat4 m;
            m.setRotationX(degrees);
            m.setTranslation(getPosition());
            setTransformation(m);
        }
    }
    if (!t->m_animatedUVTranslation && !t->m_animatedUVRotation)
        return;
    // Texture coordinates move only on a drawn geometry.
    IObject* root = getRoot(this);
    if (!root || !root->getExtension(kExtGeometry, kExtGeometry))
        return;
    const math::Vec3 position = getAbsolutePosition();
    float distance = 0.0f;
    // The first pass has no earlier position to measure from; a distance of 0 avoids a jump.
    if (uv.firstUpdate) {
        uv.firstUpdate = false;
    } else {
        math::Vec3 d(position.x - uv.lastAbsolutePosition.x, position.y - uv.lastAbsolutePosition.y,
                     position.z - uv.lastAbsolutePosition.z);
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0.0f) {
            const math::Vec3 forward = getAbsoluteTransformation().getRow(2);
            // The length cancels out, leaving the movement along the forward axis with its sign
            // turned: 2 units forward give -2, and a purely sideways move gives 0.
            distance = -length * ((d.x * forward.x + d.y * forward.y + d.z * forward.z) / length);
        }
    }
    uv.advance(*t, distance);
    uv.lastAbsolutePosition = position;
}

bool SimpleObject::onHit(IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                         const math::Vec3& offset, int material, int otherMaterial, const CollisionHit* hit,
                         const CollisionHit* otherHit)
{
    // A material that stops hits would turn the striker away here; no
    // material of this game stops hits short of being solid, so no contact
    // is refused for its material.
    ObjectHitReport report;
    report.object = this;
    report.attacker = other;
    report.velocity = velocity;
    report.normal = normal;
    report.offset = offset;
    report.material = material;
    report.attackerMaterial = otherMaterial;
    report.hit = hit;
    report.attackerHit = otherHit;
    IObjectHitRules* rules = getObjectHitRules();
    if (IArmorComponent* armor = findArmorComponent(this)) {
        // The armor is asked first, so it hears of the contact even when no hit rules are set.
        if (armor->acceptsHit(material, otherMaterial, other) && rules)
            rules->onObjectHit(report);
        // Set for refused hits as well, and after the report, so the rules still see the earlier
        // height. The value is the height of the object, not of the contact point.
        armor->setHitHeight(getAbsolutePosition().y);
    } else if (rules && queryInterface(physics::kIdProjectile)) {
        rules->onProjectileHit(report);
    }
    return true;
}

int SimpleObject::getGeometryPart()
{
    SimpleObjectTemplate* t = getSimpleTemplate();
    return t ? t->m_geometryPart : -1;
}

int SimpleObject::getMaterial()
{
    SimpleObjectTemplate* t = getSimpleTemplate();
    return t ? t->m_material : -1;
}

IObject* SimpleObject::getAttachedObject()
{
    return m_attachedObject;
}

namespace {

constexpr int kSimpleEventDestroyed = 24;
constexpr int kSimpleEventRestored = 25;
constexpr int kSimpleEventRemove = 33;

IRadioEvents* simpleObjectRadioOf(IObject* object)
{
    // The extension comes back untyped, so whoever sets it has to store it as an IRadioEvents
    // pointer.
    return static_cast<IRadioEvents*>(object->getExtension(kExtRadio, kExtRadio));
}

} // namespace

void SimpleObject::handleEvent(int event, int a, int)
{
    // Only armor (here or up the parent chain) destroys and restores an
    // object; its radio hears of both. The list of radio receivers and the
    // destruction event of runtime components are not kept by this server,
    // so a radio's message id reaches nobody else.
    switch (event) {
    case kSimpleEventDestroyed:
        if (!findArmor(this))
            return;
        if (IRadioEvents* radio = simpleObjectRadioOf(this))
            radio->onDestroyed();
        return;
    case kSimpleEventRestored:
        if (!findArmor(this))
            return;
        if (IRadioEvents* radio = simpleObjectRadioOf(this))
            radio->onEvent(a);
        return;
    case kSimpleEventRemove:
        // Only the server removes objects. The object may be gone after destroyObject, so nothing
        // below may use its members.
        if (isServerGame())
            if (IWorldGame* game = getWorldGame())
                game->destroyObject(this);
        return;
    default:
        return;
    }
}

std::string SimpleObject::getDebugText()
{
    return std::string();
}

} // namespace world

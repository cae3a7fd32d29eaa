/*
 * Replicates a projectile: its pose while it is free, its detonation, its hit points and its
 * no-collision period. captureState marks the fields that differ from the previous record, and
 * writeUpdate drops those the owner cannot carry before writing. readUpdate checks an update on a
 * copy, commits it and acts at once on detonation, hit points and no-collision. Ordinary movement
 * waits for update, which places the owner from the history and, if there is a local prediction,
 * blends that object towards the owner. m_detonationFired, m_lerpStart and m_hasBlendStart carry
 * the progress between calls, and resetState starts them over.
 */
#include "Game/Objects/Networkables/GenericProjectileNetworkable.h"

#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Objects/Networkables/NetworkableFields.h"
#include "Game/Common/IProjectile.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/ResponsePhysics.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>

namespace game {

namespace {

// A null result tells the callers that hit points do not apply to this object.
world::IArmorComponent* projectileArmorOf(world::IObject* object)
{
    return object ? static_cast<world::IArmorComponent*>(object->getExtension(world::kExtArmor, world::kExtArmor))
                  : nullptr;
}

// The mobile-mesh response of the object, whose timed no-collision object
// the state carries; null for any other kind.
physics::ResponsePhysics* projectileMeshResponse(world::IObject* object)
{
    physics::IResponsePhysics* response = object ? physics::getResponse(object) : nullptr;
    // The class id has to be tested before the cast, because static_cast does not check the type
    // itself.
    if (!response || response->getClassId() != physics::kClassIdResponsePhysics)
        return nullptr;
    return static_cast<physics::ResponsePhysics*>(response);
}

// Climbs to the topmost parent, so a hit on a part names the whole object. Null in gives null out.
world::IObject* projectileRootOf(world::IObject* object)
{
    while (object && object->getParent())
        object = object->getParent();
    return object;
}

// Clears the contact accelerations as well, so that no motion left from local physics carries the
// node away from the place the network gave it.
void projectileStopMotion(physics::IPhysicsNode* node)
{
    const math::Vec3 zero;
    node->setVelocity(zero);
    node->setAcceleration(zero);
    node->setAngularVelocity(zero);
    node->setAngularAcceleration(zero);
    node->setContactAngularAcceleration(zero);
    node->setContactAcceleration(zero);
}

// The hit-point field: value + L over [0, L + M] of the armor's wreck and
// maximum hit points.
void projectileHitPointRange(world::IArmorComponent* armor, int& low, int& high)
{
    // The casts drop fractions. Wreck hit points of 10 and a maximum of 100 give low 10 and high
    // 110, so -10 travels as 0 and 100 as 110. Both sides must get the same numbers from their
    // armor, since high sizes the field.
    low = static_cast<int>(armor->getWreckHitPoints());
    high = low + static_cast<int>(armor->getMaxHitPoints());
}

} // namespace

GenericProjectileNetworkable::GenericProjectileNetworkable() : HistoryNetworkable("GenericProjectileNetworkable") {}

// Looked up on each call and not stored. The result can be null, so callers test it.
IProjectile* GenericProjectileNetworkable::projectile()
{
    return owner ? static_cast<IProjectile*>(owner->queryInterface(kIdProjectile)) : nullptr;
}

// Tells whether the network should leave the projectile's place alone. An attached one goes where
// its parent goes, and a missing owner or physics node counts as passive too.
bool GenericProjectileNetworkable::isPassive()
{
    if (!owner || owner->getParent())
        return true;
    physics::IPhysicsNode* node = physics::getPhysicsNode(owner);
    // A frozen node (switched off and out of the simulated list) leaves the
    // projectile where it is.
    return !node || (node->isDisabled() && !node->isInNodeList());
}

void GenericProjectileNetworkable::attach(world::IObject* object)
{
    // The base class has to take the object first, because resetState samples the owner.
    HistoryNetworkable::attach(object);
    resetState();
}

// Fills r from the live object. The hit object is cleared first, so it is named only after a
// detonation on something with a network id. Fields without a source, such as hit points without
// an armor, keep what r held before, so the caller must pass a filled record.
void GenericProjectileNetworkable::sample(GenericProjectileState& r)
{
    const math::Mat4 m = networkableOwnerTransformation(owner);
    math::Quat q;
    q.fromMatrix(m);
    q.normalize();
    r.rotation = q;
    r.position = m.getTranslation();
    r.hasHitObject = false;
    r.hitObjectId = 0;
    if (IProjectile* p = projectile()) {
        r.detonated = p->getHasDetonated();
        r.detonationMaterial = p->getDetonationMaterial();
        r.detonationPoint = p->getDetonationPoint();
        if (r.detonated) {
            world::IObject* root = projectileRootOf(p->getHitObject());
            NetworkableBase* hit = root ? networkableOf(root) : nullptr;
            // An id of 0 counts as having no id, and the hit is then sent as hitting no object.
            if (hit && hit->id != 0) {
                r.hasHitObject = true;
                r.hitObjectId = hit->id;
            }
        }
    }
    // Rounds up, so 0.4 hit points travel as 1 and a projectile with some left is not reported as
    // having 0.
    if (world::IArmorComponent* armor = projectileArmorOf(owner))
        r.hitPoints = static_cast<int>(std::ceil(armor->getHitPoints()));
    if (physics::ResponsePhysics* response = projectileMeshResponse(owner))
        r.noCollisionActive = response->isNoCollisionPeriodRunning();
}

void GenericProjectileNetworkable::resetState()
{
    Networkable::resetState();
    m_lerpStart = -1.0f;
    m_hasBlendStart = false;
    m_detonationFired = false;
    if (!hasRecords())
        return;
    // With no valid record to compare against, the next capture marks every field this owner
    // carries.
    invalidateRecords();
    if (owner)
        sample(*record(0));
}

void GenericProjectileNetworkable::setActive(bool on)
{
    HistoryNetworkable::setActive(on);
    // A negative start makes the next update that gets as far as blending take a new start time
    // and, with a prediction, a new start position.
    m_lerpStart = -1.0f;
}

bool GenericProjectileNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || !hasRecords())
        return true;
    history.stepCapture();
    const GenericProjectileState& prev = *previousRecord();
    GenericProjectileState& cur = *currentRecord();
    const bool valid = prev.valid;
    // Seeded from the previous record because sample leaves fields without a source untouched, and
    // those must not look changed.
    GenericProjectileState now = prev;
    sample(now);
    cur = prev;
    cur.valid = true;

    // Only a free (root) projectile carries its transformation.
    if (owner->getFlags() & world::OFIsRoot) {
        if (!valid || networkableRotationChanged(now.rotation, prev.rotation)) {
            cur.rotation = now.rotation;
            mask |= kRotation;
        }
        if (!valid || networkableMoved(now.position, prev.position)) {
            cur.position = now.position;
            mask |= kPosition;
        }
    }
    // The flag, the material and the point share one bit, so a change in one sends the whole
    // group.
    if (!valid || now.detonated != prev.detonated || now.detonationMaterial != prev.detonationMaterial ||
        networkableMoved(now.detonationPoint, prev.detonationPoint))
        mask |= kDetonation;
    cur.detonated = now.detonated;
    cur.detonationMaterial = now.detonationMaterial;
    cur.detonationPoint = now.detonationPoint;
    cur.hasHitObject = now.hasHitObject;
    cur.hitObjectId = now.hitObjectId;
    if (projectileArmorOf(owner) && (!valid || now.hitPoints != prev.hitPoints))
        mask |= kHitPoints;
    cur.hitPoints = now.hitPoints;
    if (projectileMeshResponse(owner) && (!valid || now.noCollisionActive != prev.noCollisionActive))
        mask |= kNoCollision;
    cur.noCollisionActive = now.noCollisionActive;
    return true;
}

bool GenericProjectileNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer*, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    const GenericProjectileState* r = newestRecord();
    if (!r || !owner)
        return false;
    world::IArmorComponent* armor = projectileArmorOf(owner);
    // Only the fields this projectile has go out: nothing of the
    // transformation while attached, no hit points without an armor.
    mask &= (1u << kMaskBits) - 1u;
    mask &= ~kUnused;
    if (!(owner->getFlags() & world::OFIsRoot))
        mask &= ~(kRotation | kPosition);
    if (!armor)
        mask &= ~kHitPoints;
    // Stored after the trimming, so it holds the fields chosen for writing and not the ones asked
    // for.
    m_lastWrittenMask = mask;
    writeNetworkableBits(s, mask, kMaskBits);
    if (mask & kPosition)
        s.writePosition(r->position, 0.01f);
    if (mask & kRotation)
        s.writeRotation(r->rotation, 12);
    if (mask & kDetonation) {
        s.writeBool(r->detonated);
        // Nothing follows a false flag, and the reader stops at the same place.
        if (r->detonated) {
            writeNetworkableSignedInt(s, r->detonationMaterial, 16);
            // The delta is taken from the zero vector. The reader must use the same base and
            // precision.
            s.writePositionDeltaB(r->detonationPoint, math::Vec3(), 0.01f);
            s.writeBool(r->hasHitObject);
            if (r->hasHitObject)
                writeNetworkableBits(s, r->hitObjectId, 16);
        }
    }
    if (mask & kHitPoints) {
        int low = 0;
        int high = 0;
        projectileHitPointRange(armor, low, high);
        // Shifts the value so that the field starts at 0. With low 10 and high 110, hit points of
        // -11 give -1, which raises the stream's error instead of being clamped.
        const int value = r->hitPoints + low;
        if (value < 0 || value > high)
            s.setError(net::BitStream::kErrorRange);
        else
            s.writeRangedInt(value, 0, high);
    }
    if (mask & kNoCollision)
        s.writeBool(r->noCollisionActive);
    return endUpdate(s, start);
}

bool GenericProjectileNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer*,
                                              int)
{
    const std::uint32_t start = s.getPosition();
    // Saved before beginRead, which may change the history, so that refuseRead can put it back.
    const NetworkableHistory before = history;
    bool full = false;
    GenericProjectileState* target = beginRead(time, forceFull, full);
    // Read into a copy: a refused update leaves the record as it was.
    GenericProjectileState r = target ? *target : GenericProjectileState();
    world::IArmorComponent* armor = projectileArmorOf(owner);
    const std::uint32_t mask = s.readUInt(kMaskBits);
    // Hit points are sized by this side's armor: without one the update
    // cannot be read.
    bool ok = !s.hasError() && !((mask & kHitPoints) && !armor);
    if (ok && (mask & kPosition))
        r.position = s.readPosition(0.01f);
    if (ok && (mask & kRotation))
        r.rotation = s.readRotation(12);
    if (ok && (mask & kDetonation)) {
        r.detonated = s.readBool();
        // The copy may hold a hit object from an earlier update, which must not survive if this
        // one names none.
        r.hasHitObject = false;
        r.hitObjectId = 0;
        if (r.detonated) {
            r.detonationMaterial = s.readSignedInt(16);
            r.detonationPoint = s.readPositionDeltaB(math::Vec3(), 0.01f);
            r.hasHitObject = s.readBool();
            if (r.hasHitObject)
                r.hitObjectId = static_cast<std::uint16_t>(s.readUInt(16));
            // Checked before the commit, so a material outside the limits refuses the whole update
            // and does not reach setDetonation.
            ok = r.detonationMaterial >= kMinMaterial && r.detonationMaterial <= kMaxMaterial;
        }
    }
    if (ok && (mask & kHitPoints)) {
        int low = 0;
        int high = 0;
        projectileHitPointRange(armor, low, high);
        const int value = s.readRangedInt(0, high);
        ok = value >= 0 && value <= high;
        r.hitPoints = value - low;
    }
    if (ok && (mask & kNoCollision))
        r.noCollisionActive = s.readBool();
    countBits(s.getPosition() - start);
    // Raw floats may carry anything: places stay finite.
    ok = ok && !s.hasError() && networkableFinite(r.position) && networkableFinite(r.rotation) &&
         networkableFinite(r.detonationPoint);
    // Nothing on the owner has been touched so far, so refusing concerns only the stream and the
    // history.
    if (!ok)
        return refuseRead(s, before);
    if (!target)
        return true;
    *target = r;
    if (!owner)
        return true;

    const bool passive = isPassive();
    physics::IPhysicsNode* node = physics::getPhysicsNode(owner);
    // A full update puts a free projectile in place at once and stops it, without waiting for
    // update.
    if (full && !passive && node && (owner->getFlags() & world::OFIsRoot)) {
        networkablePlace(owner, r.rotation, r.position);
        projectileStopMotion(node);
    }
    // Fires once: the flag stays set until resetState, so a detonation sent again is ignored. It
    // is set only when the projectile interface is found.
    if ((mask & kDetonation) && r.detonated && !m_detonationFired) {
        if (IProjectile* p = projectile()) {
            m_detonationFired = true;
            // Moves the projectile to the received pose first, so that it detonates there and not
            // at the delayed place update last gave it.
            if (!passive)
                networkablePlace(owner, r.rotation, r.position);
            world::IObject* hit = nullptr;
            // An id this side does not know names no object.
            if (r.hasHitObject && g_networkManager)
                hit = g_networkManager->findObject(r.hitObjectId);
            p->setDetonation(r.detonationMaterial, r.detonationPoint, core::getTick(), hit);
            p->detonate(true);
        }
    }
    if ((mask & kHitPoints) && armor)
        armor->setHitPoints(static_cast<float>(r.hitPoints));
    // Only the end of the period is acted on here; a running one is just kept in the record.
    if ((mask & kNoCollision) && !r.noCollisionActive)
        if (physics::ResponsePhysics* response = projectileMeshResponse(owner))
            response->setNoCollisionObject(nullptr);
    return true;
}

// Places the owner by the prediction mode. PMNone, also used without info, shows the newest record
// as it is; PMUsePhysics works from the history; other modes leave the owner alone. The node may
// be null.
void GenericProjectileNetworkable::placeFromHistory(float time, physics::IPhysicsNode* node)
{
    GenericProjectileState& newest = *newestRecord();
    const int mode = info ? info->getPredictionMode() : net::PMNone;
    if (mode == net::PMNone) {
        networkablePlace(owner, newest.rotation, newest.position);
        if (node)
            projectileStopMotion(node);
        m_lastUpdateMode = 0;
        return;
    }
    if (mode != net::PMUsePhysics)
        return;
    const float renderTime = time - networkableInterpolationTime();
    // The velocity the two newest positions give.
    const math::Vec3 velocity = velocityFromNewest();
    if (node) {
        // Stops everything before setting the velocity, so spin and accelerations from local
        // physics do not bend the path.
        projectileStopMotion(node);
        node->setVelocity(velocity);
    }
    if (renderTime > newest.time) {
        // With time 2100, an interpolation time of 60 and the newest record at 2000, renderTime is
        // 2040 and e is 40: the owner goes 0.04 of the velocity past the newest position.
        const float e = renderTime - newest.time;
        if (e <= networkableExtrapolationTime()) {
            math::Vec3 at = velocity;
            at *= e * 0.001f;
            at += newest.position;
            networkablePlace(owner, newest.rotation, at);
            m_lastUpdateMode = 1;
            return;
        }
    } else {
        math::Quat q;
        math::Vec3 at;
        if (interpolateAt(renderTime, q, at)) {
            networkablePlace(owner, q, at);
            m_lastUpdateMode = 2;
            return;
        }
    }
    // Holds the newest pose when it is too old to carry on from or when interpolation fails.
    networkablePlace(owner, newest.rotation, newest.position);
    m_lastUpdateMode = 0;
}

// Draws the predicted object onto the served pose as f goes from 0 to 1. The position runs from
// the fixed m_blendStart, the rotation from the object's present one. With a start x of 10, a
// served x of 14 and f 0.25, x becomes 11.
void GenericProjectileNetworkable::blendPrediction(world::IObject* predicted, float f)
{
    const math::Mat4 served = owner->getAbsoluteTransformation();
    if (f < 1.0f && m_hasBlendStart) {
        math::Quat from;
        from.fromMatrix(predicted->getAbsoluteTransformation());
        from.normalize();
        math::Quat to;
        to.fromMatrix(served);
        to.normalize();
        math::Quat q;
        q.slerp(from, to, f);
        math::Vec3 at = served.getTranslation();
        at -= m_blendStart;
        at *= f;
        at += m_blendStart;
        networkablePlace(predicted, q, at);
    } else {
        predicted->setAbsoluteTransformation(served);
        // Later calls then copy the served pose directly until a new blend start is stored.
        m_hasBlendStart = false;
    }
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(predicted))
        projectileStopMotion(node);
    // The predicted copy shows the served projectile's hit points.
    world::IArmorComponent* from = nullptr;
    for (world::IObject* o = owner; o && !from; o = o->getParent())
        from = projectileArmorOf(o);
    world::IArmorComponent* to = projectileArmorOf(predicted);
    if (from && to)
        to->setHitPoints(from->getHitPoints());
}

void GenericProjectileNetworkable::update(float time)
{
    if (!owner || !hasRecords())
        return;
    IProjectile* p = projectile();
    float spawnTime = 0.0f;
    world::IObject* predicted = p ? p->getLocalPrediction(spawnTime) : nullptr;
    // Tested before firstUpdate, so a passive projectile is shown and its prediction deleted even
    // if no update has come in yet.
    if (isPassive()) {
        // A projectile that stuck or rides on something: the served one is
        // the one shown.
        if (predicted && world::g_objectManager)
            world::g_objectManager->deleteObject(predicted);
        owner->updateFlags(world::OFIsVisible, 0);
        return;
    }
    if (history.firstUpdate)
        return;
    if (predicted) {
        // predicted can only come from p, so p is not null here.
        p->stopFlight();
        // While a prediction exists it is the object on view, so the served projectile gives up
        // its visibility and collision.
        owner->updateFlags(0, world::OFHasCollision | world::OFIsVisible);
        const float minDelay = *core::Vars::getFloat("local-prediction-minDelay", 0.15f);
        // The delay is in seconds and the times are in milliseconds: with 0.15 and a spawn time of
        // 5000, nothing is placed before 5150.
        if (time < spawnTime + minDelay * 1000.0f)
            return;
    } else {
        owner->updateFlags(world::OFIsVisible, 0);
    }
    // Runs once per blend and remembers where the prediction was at that moment.
    if (m_lerpStart < 0.0f) {
        m_lerpStart = time;
        if (predicted) {
            m_blendStart = predicted->getAbsoluteTransformation().getTranslation();
            m_hasBlendStart = true;
        }
    }
    // With a blend time of 1 second, f is 0 at the start and 0.25 after 250 milliseconds. It is
    // not clamped, since blendPrediction takes 1 or more as finished.
    const float lerpTime = *core::Vars::getFloat("local-prediction-lerpTime", 1.0f);
    // A blend time that is not positive blends at once.
    const float f = lerpTime > 0.0f ? (time - m_lerpStart) / (lerpTime * 1000.0f) : 1.0f;
    // Must come before the blend, which reads the owner's new transformation as its goal.
    placeFromHistory(time, physics::getPhysicsNode(owner));
    if (predicted)
        blendPrediction(predicted, f);
}

} // namespace game

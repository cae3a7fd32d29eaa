#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"

#include "Core/Math/Matrix.h"

#include "Core/Vars.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/IPlayerControlObject.h"

#include <cmath>
#include <cstring>

namespace game {

namespace {

constexpr float kSimpleObjectTolerance = 1.1920929e-7f;

bool simpleObjectMoved(const math::Vec3& a, const math::Vec3& b)
{
    return std::fabs(a.x - b.x) > kSimpleObjectTolerance || std::fabs(a.y - b.y) > kSimpleObjectTolerance ||
           std::fabs(a.z - b.z) > kSimpleObjectTolerance;
}

bool simpleObjectQuatChanged(const math::Quat& a, const math::Quat& b)
{
    return std::memcmp(&a.x, &b.x, 4) != 0 || std::memcmp(&a.y, &b.y, 4) != 0 || std::memcmp(&a.z, &b.z, 4) != 0 ||
           std::memcmp(&a.w, &b.w, 4) != 0;
}

bool simpleObjectFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Sets the field's bit when the value changed (or nothing is known of the
// previous one), else keeps the previous value.
void simpleObjectCompare(math::Vec3& field, const math::Vec3& now, const math::Vec3& previous, bool valid,
                         std::uint32_t bit, std::uint32_t& mask)
{
    if (valid && !simpleObjectMoved(now, previous)) {
        field = previous;
        return;
    }
    field = now;
    mask |= bit;
}

struct SimpleObjectReference {
    math::Vec3 position, velocity, angularVelocity;
};

bool simpleObjectTakeReference(ReferenceStateBuffer* reference, SimpleObjectReference& out)
{
    float values[9];
    if (!reference->consume(values, sizeof(values)))
        return false;
    out.position = math::Vec3(values[0], values[1], values[2]);
    out.velocity = math::Vec3(values[3], values[4], values[5]);
    out.angularVelocity = math::Vec3(values[6], values[7], values[8]);
    return true;
}

// Keeps every physics node of the tree awake: the received states decide
// when it rests.
void simpleObjectHoldTreeAwake(world::IObject* object)
{
    for (; object; object = object->getNextSibling()) {
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(object))
            node->setSleepCounter(-1);
        simpleObjectHoldTreeAwake(object->getFirstChild());
    }
}

} // namespace

SimpleObjectNetworkable::SimpleObjectNetworkable() : HistoryNetworkable("SimpleObjectNetworkable") {}

void SimpleObjectNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    resetState();
}

physics::IPhysicsNode* SimpleObjectNetworkable::dynamicNode()
{
    physics::IPhysicsNode* node = owner ? physics::getPhysicsNode(owner) : nullptr;
    return node && node->isMobile() ? node : nullptr;
}

std::uint32_t SimpleObjectNetworkable::carriedBits()
{
    return owner && world::findPlayerControlAncestor(owner) ? kCarried : kCarried | kControlBits;
}

math::Mat4 SimpleObjectNetworkable::ownerTransformation()
{
    return owner->getParent() ? owner->getTransformation() : owner->getAbsoluteTransformation();
}

void SimpleObjectNetworkable::place(const math::Quat& rotation, const math::Vec3& position)
{
    // Carrying extreme received states on can leave the numbers: the object
    // then keeps its last finite place.
    if (!simpleObjectFinite(position) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
        !std::isfinite(rotation.z) || !std::isfinite(rotation.w))
        return;
    math::Mat4 m;
    rotation.toMatrix(m);
    m.setTranslation(position);
    if (owner->getParent())
        owner->setTransformation(m);
    else
        owner->setAbsoluteTransformation(m);
}

void SimpleObjectNetworkable::sample(SimpleObjectState& r, physics::IPhysicsNode* node)
{
    const math::Mat4 m = ownerTransformation();
    math::Quat q;
    q.fromMatrix(m);
    q.normalize();
    r.rotation = q;
    r.position = m.getTranslation();
    if (node) {
        r.velocity = node->getVelocity();
        r.force = node->getAcceleration();
        r.contactForce = node->getContactAcceleration();
        r.angularVelocity = node->getAngularVelocity();
        r.torque = node->getAngularAcceleration();
        r.contactTorque = node->getContactAngularAcceleration();
        r.syncVectorA = node->getLastAcceleration();
        r.syncVectorB = node->getLastAngularAcceleration();
        r.atRest = node->isSleeping();
    }
}

void SimpleObjectNetworkable::resetState()
{
    Networkable::resetState();
    if (!hasRecords())
        return;
    for (int i = 0; i < NetworkableHistory::kRecords; ++i)
        record(i)->valid = false;
    history.current = 0;
    if (owner) {
        SimpleObjectState& r = *record(0);
        physics::IPhysicsNode* node = dynamicNode();
        const math::Vec3 syncA = r.syncVectorA;
        const math::Vec3 syncB = r.syncVectorB;
        sample(r, node);
        r.syncVectorA = syncA;
        r.syncVectorB = syncB;
    }
}

std::uint32_t SimpleObjectNetworkable::getStateMask(int)
{
    return kStateMask;
}

bool SimpleObjectNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || (owner->getFlags() & world::OFIsDisabled) || !hasRecords())
        return true;
    history.stepCapture();
    const SimpleObjectState& prev = *previousRecord();
    SimpleObjectState& cur = *currentRecord();
    const bool valid = prev.valid;
    physics::IPhysicsNode* node = dynamicNode();
    SimpleObjectState now = prev;
    sample(now, node);
    cur.time = prev.time;
    cur.valid = true;

    if (valid && !simpleObjectQuatChanged(now.rotation, prev.rotation)) {
        cur.rotation = prev.rotation;
    } else {
        cur.rotation = now.rotation;
        mask |= kRotation;
    }
    simpleObjectCompare(cur.position, now.position, prev.position, valid, kPosition, mask);
    if (node) {
        simpleObjectCompare(cur.velocity, now.velocity, prev.velocity, valid, kVelocity, mask);
        simpleObjectCompare(cur.force, now.force, prev.force, valid, kForce, mask);
        simpleObjectCompare(cur.contactForce, now.contactForce, prev.contactForce, valid, kContactForce, mask);
        simpleObjectCompare(cur.angularVelocity, now.angularVelocity, prev.angularVelocity, valid, kAngularVelocity,
                            mask);
        simpleObjectCompare(cur.torque, now.torque, prev.torque, valid, kTorque, mask);
        simpleObjectCompare(cur.contactTorque, now.contactTorque, prev.contactTorque, valid, kContactTorque, mask);
        std::uint32_t sync = 0;
        simpleObjectCompare(cur.syncVectorA, now.syncVectorA, prev.syncVectorA, valid, kSyncVectors, sync);
        simpleObjectCompare(cur.syncVectorB, now.syncVectorB, prev.syncVectorB, valid, kSyncVectors, sync);
        if (sync) {
            cur.syncVectorA = now.syncVectorA;
            cur.syncVectorB = now.syncVectorB;
            mask |= sync;
        }
        if (!valid || now.atRest != prev.atRest)
            mask |= kAtRest;
        cur.atRest = now.atRest;
    }
    return true;
}

bool SimpleObjectNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer* reference, unsigned mask, int mode)
{
    const std::uint32_t start = s.getPosition();
    const SimpleObjectState* r = newestRecord();
    if (!r || !owner)
        return false;
    if (reference && mode == 3 && *core::Vars::getInt("OptimizeSimpleObjectNetworking", 1) == 1 &&
        owner->getTemplate()) {
        const std::string& infoName = owner->getTemplate()->getNetworkableInfo();
        const std::uint32_t control = kRotation | kPosition | kVelocity | kAngularVelocity | (1u << 13) |
                                      (1u << 14) | (1u << 19) | kReserved;
        if (infoName == "GroundPhysicsNodeInfo")
            mask = control | kForce | kTorque | kContactForce | kContactTorque | kSyncVectors;
        else if (infoName == "AirPhysicsNodeInfo")
            mask = control;
    }
    // Only the fields this build carries go on the wire.
    mask &= carriedBits();
    m_lastWrittenMask = mask;
    const bool dynamic = dynamicNode() != nullptr;
    writeNetworkableBits(s, mask, kMaskBits);
    s.writeBool(false);
    if (reference) {
        SimpleObjectReference ref;
        if (!simpleObjectTakeReference(reference, ref)) {
            s.clearError();
            return false;
        }
        if (mask & kPosition)
            s.writePositionDeltaA(r->position, ref.position, 0.0005f);
        if (dynamic && (mask & kVelocity))
            s.writePositionDeltaA(r->velocity, ref.velocity, 0.001f);
        if (dynamic && (mask & kAngularVelocity))
            s.writePositionDeltaA(r->angularVelocity, ref.angularVelocity, 0.001f);
    } else {
        if (mask & kPosition)
            s.writePosition(r->position, 0.0005f);
        if (dynamic && (mask & kVelocity))
            s.writePositionDeltaA(r->velocity, math::Vec3(), 0.001f);
        if (dynamic && (mask & kAngularVelocity)) {
            if (mode == 3)
                s.writePositionDeltaA(r->angularVelocity, math::Vec3(), 0.001f);
            else
                s.writePositionDelta(r->angularVelocity, math::Vec3(), 0.01f);
        }
    }
    if (mask & kRotation)
        s.writeRotation(r->rotation, 14);
    if (dynamic) {
        if (mask & kSyncVectors) {
            s.writePositionDeltaA(r->syncVectorA, math::Vec3(), 0.001f);
            s.writePositionDeltaA(r->syncVectorB, math::Vec3(), 0.001f);
        }
        if (mask & kForce)
            s.writePositionDeltaA(r->force, math::Vec3(), 0.0001f);
        if (mask & kTorque)
            s.writePositionDeltaA(r->torque, math::Vec3(), 0.0001f);
        if (mask & kContactForce)
            s.writePositionDeltaA(r->contactForce, math::Vec3(), 0.0001f);
        if (mask & kContactTorque)
            s.writePositionDeltaA(r->contactTorque, math::Vec3(), 0.0001f);
        if (mask & kAtRest)
            s.writeBool(r->atRest);
        if (mask & kSupplyFlag)
            s.writeBool(r->supplyFlag);
    }
    return endUpdate(s, start);
}

bool SimpleObjectNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull,
                                         ReferenceStateBuffer* reference, int mode)
{
    const std::uint32_t start = s.getPosition();
    const NetworkableHistory before = history;
    bool full = false;
    SimpleObjectState* target = beginRead(time, forceFull, full);
    // Read into a copy: a refused update leaves the record as it was.
    SimpleObjectState r = target ? *target : SimpleObjectState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    const bool titan = s.readBool();
    physics::IPhysicsNode* node = dynamicNode();
    const bool dynamic = node && !titan;
    bool ok = !s.hasError() && (mask & ~carriedBits()) == 0;
    if (ok && reference) {
        SimpleObjectReference ref;
        ok = simpleObjectTakeReference(reference, ref);
        if (ok) {
            if (mask & kPosition)
                r.position = s.readPositionDeltaA(ref.position, 0.0005f);
            if (dynamic && (mask & kVelocity))
                r.velocity = s.readPositionDeltaA(ref.velocity, 0.001f);
            if (dynamic && (mask & kAngularVelocity))
                r.angularVelocity = s.readPositionDeltaA(ref.angularVelocity, 0.001f);
        }
    } else if (ok) {
        if (mask & kPosition)
            r.position = s.readPosition(0.0005f);
        if (dynamic && (mask & kVelocity))
            r.velocity = s.readPositionDeltaA(math::Vec3(), 0.001f);
        if (dynamic && (mask & kAngularVelocity))
            r.angularVelocity = mode == 3 ? s.readPositionDeltaA(math::Vec3(), 0.001f)
                                          : s.readPositionDelta(math::Vec3(), 0.01f);
    }
    if (ok && (mask & kRotation)) {
        r.rotation = s.readRotation(14);
        r.rotation.normalize();
    }
    if (ok && dynamic) {
        if (mask & kSyncVectors) {
            r.syncVectorA = s.readPositionDeltaA(math::Vec3(), 0.001f);
            r.syncVectorB = s.readPositionDeltaA(math::Vec3(), 0.001f);
        }
        if (mask & kForce)
            r.force = s.readPositionDeltaA(math::Vec3(), 0.0001f);
        if (mask & kTorque)
            r.torque = s.readPositionDeltaA(math::Vec3(), 0.0001f);
        if (mask & kContactForce)
            r.contactForce = s.readPositionDeltaA(math::Vec3(), 0.0001f);
        if (mask & kContactTorque)
            r.contactTorque = s.readPositionDeltaA(math::Vec3(), 0.0001f);
        if (mask & kAtRest)
            r.atRest = s.readBool();
        if (mask & kSupplyFlag)
            r.supplyFlag = s.readBool();
    }
    countBits(s.getPosition() - start);
    // Raw floats may carry anything: positions and motion stay finite.
    ok = ok && !s.hasError() && simpleObjectFinite(r.position) && simpleObjectFinite(r.velocity) &&
         simpleObjectFinite(r.angularVelocity) && simpleObjectFinite(r.force) && simpleObjectFinite(r.torque) &&
         simpleObjectFinite(r.contactForce) && simpleObjectFinite(r.contactTorque) &&
         simpleObjectFinite(r.syncVectorA) && simpleObjectFinite(r.syncVectorB);
    if (!ok) {
        // Refused whole: the history is as it was before the update came.
        s.clearError();
        history = before;
        return false;
    }
    if (!target)
        return true;
    *target = r;
    if (full && owner) {
        place(r.rotation, r.position);
        if (dynamic) {
            if (mask & kVelocity)
                node->setVelocity(r.velocity);
            if (mask & kForce)
                node->setAcceleration(r.force);
            if (mask & kAngularVelocity)
                node->setAngularVelocity(r.angularVelocity);
            if (mask & kTorque)
                node->setAngularAcceleration(r.torque);
            if (mask & kContactForce)
                node->setContactAcceleration(r.contactForce);
            if (mask & kContactTorque)
                node->setContactAngularAcceleration(r.contactTorque);
        }
        m_lastUpdateMode = -1;
    }
    return true;
}

bool SimpleObjectNetworkable::storeState(ReferenceStateBuffer& buffer)
{
    const SimpleObjectState* r = newestRecord();
    if (!r)
        return false;
    history.current = history.newest;
    const float values[9] = {r->position.x,        r->position.y,        r->position.z,
                             r->velocity.x,        r->velocity.y,        r->velocity.z,
                             r->angularVelocity.x, r->angularVelocity.y, r->angularVelocity.z};
    return buffer.appendRecord(values, sizeof(values));
}

void SimpleObjectNetworkable::update(float time)
{
    if (history.firstUpdate || !hasRecords() || !owner)
        return;
    history.current = history.newest;
    SimpleObjectState& newest = *newestRecord();
    physics::IPhysicsNode* node = dynamicNode();
    if (node) {
        if (!newest.atRest && !m_keepAwake) {
            node->wakeUp();
        } else if (node->getSleepCounter() != -1) {
            node->setSleepCounter(-1);
            simpleObjectHoldTreeAwake(owner->getFirstChild());
        }
    }
    const int mode = info ? info->getPredictionMode() : net::PMNone;
    const math::Vec3 zero;
    if (mode == net::PMNone) {
        place(newest.rotation, newest.position);
        if (node) {
            node->setAcceleration(zero);
            node->setAngularVelocity(zero);
            node->setAngularAcceleration(zero);
            node->setContactAngularAcceleration(zero);
            node->setContactAcceleration(zero);
        }
        m_lastUpdateMode = 0;
        return;
    }
    if (mode != net::PMUsePhysics)
        return;
    const float renderTime = time - networkableInterpolationTime();
    m_renderTime = renderTime;
    const math::Vec3 velocity = newestVelocity();
    newest.velocity = velocity;
    if (node) {
        node->setVelocity(velocity);
        node->setAcceleration(zero);
        node->setAngularVelocity(newest.angularVelocity);
        node->setAngularAcceleration(zero);
        node->setContactAngularAcceleration(zero);
        node->setContactAcceleration(zero);
    }
    if (renderTime > newest.time) {
        const float e = renderTime - newest.time;
        if (e <= networkableExtrapolationTime()) {
            math::Vec3 at = velocity;
            at *= e * 0.001f;
            at += newest.position;
            place(newest.rotation, at);
            m_lastUpdateMode = 1;
        }
        // Beyond the extrapolation time the object stays where it is.
        return;
    }
    math::Quat q;
    math::Vec3 at;
    if (interpolatedPose(renderTime, q, at)) {
        place(q, at);
        m_lastUpdateMode = 2;
        return;
    }
    place(newest.rotation, newest.position);
    m_lastUpdateMode = 0;
}

} // namespace game

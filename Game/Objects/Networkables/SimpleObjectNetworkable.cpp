/*
 * Carries an object's place, motion and game values from the sending side to the receiving one.
 * captureState samples the owner into the next history record and marks what changed, and
 * writeUpdate sends the marked fields. readUpdate decodes them and hands the game values to the
 * owner, but leaves place and motion to update unless the update is full. Apart from the mask and
 * a titan flag the stream does not say which fields it holds, so the write and read methods must
 * make the same tests in the same order. storeState saves the values that later updates are coded
 * against.
 */
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"

#include "Core/Math/Matrix.h"
#include "Core/DebugMessage.h"
#include "Core/Vars.h"
#include "Game/Common/ISupplyObjectState.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Game/IParachuteTemplate.h"
#include "Game/Objects/Networkables/NetworkableFields.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/ResponsePhysics.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ITeamChangeComponent.h"
#include "Scene/Object/WorldQueryServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game {

namespace {

// The base for delta coding, in the order storeState appends it.
struct SimpleObjectReference {
    math::Vec3 position, velocity, angularVelocity;
};

// Takes one record of 36 bytes, the size storeState appends; another size would make later records
// start in the wrong place. On failure out is not written. reference must not be null.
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
    // The loop covers the object and the siblings after it, and the recursion covers their
    // children. A caller that wants what lies below one object therefore passes its first child;
    // null ends the walk at once.
    for (; object; object = object->getNextSibling()) {
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(object))
            node->setSleepCounter(-1);
        simpleObjectHoldTreeAwake(object->getFirstChild());
    }
}

// The owner's own game-logic component with a value (its team-change
// points); null when it has none.
world::ITeamChangeComponent* simpleObjectComponent(world::IObject* object)
{
    // The pointer arrives as void, so it is first taken as IRefCounted; the second cast can then
    // adjust the address to the component.
    void* found = object ? object->getExtension(world::kExtTeamChange, world::kExtTeamChange) : nullptr;
    return found ? static_cast<world::ITeamChangeComponent*>(static_cast<core::IRefCounted*>(found)) : nullptr;
}

// The component's value rounded up into the byte the state carries.
int simpleObjectComponentValue(world::ITeamChangeComponent* component)
{
    // Rounding up keeps a small remainder visible: 0.2 is sent as 1, while 300 is cut to 255. The
    // negated test turns negative values and NaN into 0. The upper limit is tested before the
    // cast, because converting a float outside the int range is undefined.
    const float value = std::ceil(component->getValue());
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : static_cast<int>(value);
}

// The owner's landed flag when it is a supply object; null otherwise.
ISupplyObjectState* simpleObjectSupply(world::IObject* object)
{
    return object ? static_cast<ISupplyObjectState*>(object->queryInterface(kIdSupplyObjectState)) : nullptr;
}

world::IArmorComponent* simpleObjectArmor(world::IObject* object)
{
    void* found = object ? object->getExtension(world::kExtArmor, world::kExtArmor) : nullptr;
    return static_cast<world::IArmorComponent*>(found);
}

// A whole number of hit points from an armor value: rounded up, kept well
// inside the int range (not a number counts as 0).
int simpleObjectWhole(float value)
{
    // NaN needs its own test, since fmin returns its other argument for it and the result would be
    // a billion. 12.1 becomes 13 and -4.7 becomes -4.
    return std::isnan(value) ? 0 : static_cast<int>(std::ceil(std::fmax(std::fmin(value, 1e9f), -1e9f)));
}

// The range of the hit points field: the wreck limit L and the maximum M
// (neither below 0 nor above a million), sent as hit points + L in [0, L + M].
void simpleObjectArmorRange(world::IArmorComponent* armor, int& limit, int& maximum)
{
    // Truncating first leaves nothing to round up, so 99.9 gives 99. With L = 20 and M = 100, -5
    // hit points travel as 15 in a range of 0 to 120. The range itself is not sent, so the armor
    // on both sides needs the same limits.
    limit = std::clamp(simpleObjectWhole(std::trunc(armor->getWreckHitPoints())), 0, 1000000);
    maximum = std::clamp(simpleObjectWhole(std::trunc(armor->getMaxHitPoints())), 0, 1000000);
}

// The player-controllable owner (itself or its nearest ancestor), or null;
// parachute tells whether the owner's template is a parachute.
world::IPlayerControlObject* simpleObjectControl(world::IObject* owner, bool& parachute)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(owner, &control);
    // owner is dereferenced only after a control has been found; without one, parachute is false.
    parachute = control && owner->getTemplate() &&
                owner->getTemplate()->getClassId() == world::kClassIdParachuteTemplate;
    return control;
}

// The index of the position's active weapon in its list, -1 for none.
int simpleObjectWeaponIndex(world::IPlayerControlObject* control, int position)
{
    world::IObject* active = control->getWeapon(position);
    const std::vector<world::IObject*>& weapons = control->getWeapons(position);
    const auto found = std::find(weapons.begin(), weapons.end(), active);
    // The test of active keeps a null weapon from matching a null entry in the list.
    return active && found != weapons.end() ? static_cast<int>(found - weapons.begin()) : -1;
}

// The armors of the children the state carries (the first ones of the
// list; null for a child without one); more tells that the list is longer.
int simpleObjectChildArmors(world::IObject* owner, world::IArmorComponent* (&armors)[kSimpleObjectMaxChildren],
                            bool& more)
{
    int n = 0;
    more = false;
    // Children without armor take a slot too, so an index names the same child on both sides as
    // long as their child lists agree. more is set on meeting a child past the last slot, so a
    // list that fits exactly leaves it false.
    for (world::IObject* c = owner->getFirstChild(); c; c = c->getNextSibling()) {
        if (n == kSimpleObjectMaxChildren) {
            more = true;
            break;
        }
        armors[n++] = simpleObjectArmor(c);
    }
    return n;
}

physics::ResponsePhysics* simpleObjectMeshResponse(world::IObject* owner)
{
    physics::IResponsePhysics* response = physics::getResponse(owner);
    // The class id is checked before the cast; a response of another class gives null.
    return response && response->getClassId() == physics::kClassIdResponsePhysics
               ? static_cast<physics::ResponsePhysics*>(response)
               : nullptr;
}

// Indexed by weapon position, so capturing, writing, reading and applying use the same bit for a
// position.
constexpr std::uint32_t kSimpleObjectWeaponBits[3] = {SimpleObjectNetworkable::kWeapon0,
                                                      SimpleObjectNetworkable::kWeapon1,
                                                      SimpleObjectNetworkable::kWeapon2};

} // namespace

SimpleObjectNetworkable::SimpleObjectNetworkable() : HistoryNetworkable("SimpleObjectNetworkable") {}

void SimpleObjectNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    resetState();
}

// Gives null for a node that is not mobile. The result decides whether velocities and forces are
// captured, written and read, so both sides must agree on mobility or the fields after them would
// be read from the wrong place.
physics::IPhysicsNode* SimpleObjectNetworkable::dynamicNode()
{
    physics::IPhysicsNode* node = owner ? physics::getPhysicsNode(owner) : nullptr;
    return node && node->isMobile() ? node : nullptr;
}

// Asked anew on each call, so the answer can change between two updates. Without an owner or the
// titan service it is false.
bool SimpleObjectNetworkable::isTitan()
{
    world::IWorldTitans* titans = world::getWorldTitans();
    return owner && titans && titans->isTitan(owner);
}

world::IArmorComponent* SimpleObjectNetworkable::ownArmor()
{
    return simpleObjectArmor(owner);
}

math::Mat4 SimpleObjectNetworkable::ownerTransformation()
{
    return networkableOwnerTransformation(owner);
}

void SimpleObjectNetworkable::place(const math::Quat& rotation, const math::Vec3& position)
{
    // A titan's place comes from the titan synchronisation.
    if (isTitan())
        return;
    // Carrying extreme received states on can leave the numbers: the object
    // then keeps its last finite place.
    networkablePlace(owner, rotation, position);
}

// Fills r from the owner's transformation and, if a node is given, from its motion. Without a node
// the motion fields keep what r held, so a copy of the previous record shows no change in them.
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
        // The sync vectors take the node's last accelerations, while force and torque above take
        // the present ones.
        r.syncVectorA = node->getLastAcceleration();
        r.syncVectorB = node->getLastAngularAcceleration();
        r.atRest = node->isSleeping();
    }
}

// Marks the records invalid, so the next capture reports what it compares as changed, then seeds
// record 0 from the owner. The seeded record itself stays invalid.
void SimpleObjectNetworkable::resetState()
{
    Networkable::resetState();
    if (!hasRecords())
        return;
    invalidateRecords();
    if (owner) {
        SimpleObjectState& r = *record(0);
        physics::IPhysicsNode* node = isTitan() ? nullptr : dynamicNode();
        // sample overwrites both vectors when there is a node, so their earlier values are set
        // aside here and put back after it.
        const math::Vec3 syncA = r.syncVectorA;
        const math::Vec3 syncB = r.syncVectorB;
        sample(r, node);
        r.syncVectorA = syncA;
        r.syncVectorB = syncB;
        if (world::IArmorComponent* armor = ownArmor())
            r.hitPoints = simpleObjectWhole(armor->getHitPoints());
        ISupplyObjectState* supply = node ? simpleObjectSupply(owner) : nullptr;
        r.supplyFlag = supply && supply->getHasLanded();
        if (world::ITeamChangeComponent* component = simpleObjectComponent(owner))
            r.componentValue = simpleObjectComponentValue(component);
        r.objectState = 0;
    }
}

std::uint32_t SimpleObjectNetworkable::getStateMask(int)
{
    return isTitan() ? kTitanStateMask : kStateMask;
}

bool SimpleObjectNetworkable::captureState(std::uint32_t& mask)
{
    // Having nothing to capture is no failure: the result is true, and mask and history stay as
    // they are.
    if (!owner || (owner->getFlags() & world::OFIsDisabled) || !hasRecords())
        return true;
    history.stepCapture();
    const SimpleObjectState& prev = *previousRecord();
    SimpleObjectState& cur = *currentRecord();
    const bool valid = prev.valid;
    const bool titan = isTitan();
    physics::IPhysicsNode* node = titan ? nullptr : dynamicNode();
    // Starts as a copy, so the fields that sample leaves alone compare as unchanged.
    SimpleObjectState now = prev;
    sample(now, node);
    // A capture has no time of its own and passes on the one of the previous record.
    cur.time = prev.time;
    cur.valid = true;

    // A rotation that does not count as changed keeps the previous value, not the new one. Small
    // turns thus add up against the last reported rotation until they count as a change.
    if (valid && !networkableRotationChanged(now.rotation, prev.rotation)) {
        cur.rotation = prev.rotation;
    } else {
        cur.rotation = now.rotation;
        mask |= kRotation;
    }
    compareNetworkableVector(cur.position, now.position, prev.position, valid, kPosition, mask);
    if (node) {
        compareNetworkableVector(cur.velocity, now.velocity, prev.velocity, valid, kVelocity, mask);
        compareNetworkableVector(cur.force, now.force, prev.force, valid, kForce, mask);
        compareNetworkableVector(cur.contactForce, now.contactForce, prev.contactForce, valid, kContactForce, mask);
        compareNetworkableVector(cur.angularVelocity, now.angularVelocity, prev.angularVelocity, valid, kAngularVelocity,
                            mask);
        compareNetworkableVector(cur.torque, now.torque, prev.torque, valid, kTorque, mask);
        compareNetworkableVector(cur.contactTorque, now.contactTorque, prev.contactTorque, valid, kContactTorque, mask);
        // One bit stands for both vectors, and writeUpdate sends them as a pair. The separate mask
        // tells whether either changed; if so, both are stored anew, so the record holds what will
        // be sent.
        std::uint32_t sync = 0;
        compareNetworkableVector(cur.syncVectorA, now.syncVectorA, prev.syncVectorA, valid, kSyncVectors, sync);
        compareNetworkableVector(cur.syncVectorB, now.syncVectorB, prev.syncVectorB, valid, kSyncVectors, sync);
        if (sync) {
            cur.syncVectorA = now.syncVectorA;
            cur.syncVectorB = now.syncVectorB;
            mask |= sync;
        }
        if (!valid || now.atRest != prev.atRest)
            mask |= kAtRest;
        cur.atRest = now.atRest;
        // Carried over first, so that an owner that is no supply object does not keep whatever
        // this slot held before.
        cur.supplyFlag = prev.supplyFlag;
        if (ISupplyObjectState* supply = simpleObjectSupply(owner)) {
            cur.supplyFlag = supply->getHasLanded();
            if (!valid || cur.supplyFlag != prev.supplyFlag)
                mask |= kSupplyFlag;
        }
    }
    // Runs for titans as well. Their motion bits are taken out afterwards, which also removes
    // those the caller had set.
    captureValues(cur, prev, valid, mask);
    // Titan motion travels by its own channel.
    if (titan)
        mask &= ~kTitanMotion;
    return true;
}

// Compares the game values with the previous record. Where the owner lacks the component behind a
// value, its field in r is not written and gets no bit.
void SimpleObjectNetworkable::captureValues(SimpleObjectState& r, const SimpleObjectState& prev, bool valid,
                                            std::uint32_t& mask)
{
    // Stores the value whether or not it changed, and marks it when it differs or when the
    // previous record was not valid.
    auto compare = [&](int& field, int now, int previous, std::uint32_t bit) {
        field = now;
        if (!valid || now != previous)
            mask |= bit;
    };
    if (world::IArmorComponent* armor = ownArmor()) {
        // Whole points are compared, so a fall from 40.7 to 40.2 stays at 41 and sends nothing.
        compare(r.hitPoints, simpleObjectWhole(armor->getHitPoints()), prev.hitPoints, kHitPoints);
        compare(r.empLevel, armor->getEmpLevel(), prev.empLevel, kEmpLevel);
    }
    if (world::ITeamChangeComponent* component = simpleObjectComponent(owner))
        compare(r.componentValue, simpleObjectComponentValue(component), prev.componentValue, kComponentValue);
    // The object's own state value: no object keeps one, so it stays 0.
    compare(r.objectState, 0, prev.objectState, kObjectState);
    bool parachute = false;
    if (world::IPlayerControlObject* control = simpleObjectControl(owner, parachute)) {
        // A parachute uses one field and other controllable objects use the weapon and control
        // fields. writeValues and readValues branch on the same test.
        if (parachute) {
            auto* chute = static_cast<IParachuteObject*>(owner->queryInterface(kIdParachuteObject));
            compare(r.parachuteState, chute ? chute->getDescentState() : 0, prev.parachuteState, kParachuteState);
        } else {
            for (int p = 0; p < 3; ++p)
                compare(r.activeWeapon[p], simpleObjectWeaponIndex(control, p), prev.activeWeapon[p],
                        kSimpleObjectWeaponBits[p]);
            compare(r.controlValue, control->getControlValue(), prev.controlValue, kControlValue);
            const bool a = control->isDucking();
            const bool b = control->getAuxiliaryFlag();
            if (!valid || a != prev.controlFlagA)
                mask |= kControlFlagA;
            if (!valid || b != prev.controlFlagB)
                mask |= kControlFlagB;
            r.controlFlagA = a;
            r.controlFlagB = b;
        }
    }
    world::IArmorComponent* armors[kSimpleObjectMaxChildren] = {};
    bool more = false;
    const int n = simpleObjectChildArmors(owner, armors, more);
    // The flag limits the message to one for each networkable.
    if (more && !m_childrenReported) {
        m_childrenReported = true;
        QV_DEBUG_MESSAGE(core::DLLog, "children <= 16")
            << "object has more children than its network state holds; only the first "
            << kSimpleObjectMaxChildren << " are synchronised";
    }
    bool childChanged = false;
    for (int i = 0; i < n; ++i) {
        world::IArmorComponent* armor = armors[i];
        const float hp = armor ? armor->getHitPoints() : 0.0f;
        // With full sync a child is stored in eighths of its maximum, and childDamage counts the
        // health left, not lost. Of 100 points, 60 give 4.8 and are stored as 4, while 5 give 0.4,
        // raised to 1 so that a living child is not taken for a wreck. Zero, negative and NaN
        // results become 0, and the cap of a million keeps the cast to int defined. Other children
        // are stored as alive or not; one without armor counts as not alive.
        if (armor && armor->getFullChildSync()) {
            const float maximum = armor->getMaxHitPoints();
            const float g = maximum > 0.0f ? hp * 8.0f / maximum : 0.0f;
            const int damage = !(g > 0.0f) ? 0 : (g < 1.0f ? 1 : static_cast<int>(std::floor(std::fmin(g, 1e6f))));
            childChanged = childChanged || damage != prev.childDamage[i];
            r.childDamage[i] = damage;
        } else {
            const bool alive = hp > 0.0f;
            childChanged = childChanged || alive != prev.childAlive[i];
            r.childAlive[i] = alive;
        }
    }
    // One bit covers the whole list, so a change in one child sends the entries of the others too.
    // Without children it is not set here.
    if (n > 0 && (!valid || childChanged))
        mask |= kChildren;
    if (physics::ResponsePhysics* response = simpleObjectMeshResponse(owner)) {
        const bool active = response->isNoCollisionActive();
        if (!valid || active != prev.noCollisionActive)
            mask |= kNoCollision;
        r.noCollisionActive = active;
    }
}

// For most component values a mask bit alone does not put a field into the stream: the owner must
// also have the component. readValues makes the same tests, so the owner must be built alike on
// both sides.
bool SimpleObjectNetworkable::writeValues(net::BitStream& s, const SimpleObjectState& r, std::uint32_t mask)
{
    if (world::IArmorComponent* armor = ownArmor()) {
        int limit = 0;
        int maximum = 0;
        simpleObjectArmorRange(armor, limit, maximum);
        // Adding the limit lifts negative hit points into a range that starts at 0.
        if (mask & kHitPoints)
            writeNetworkableRanged(s, r.hitPoints + limit, 0, limit + maximum);
        if (mask & kEmpLevel)
            writeNetworkableBits(s, static_cast<std::uint32_t>(r.empLevel), 4);
    }
    if ((mask & kComponentValue) && simpleObjectComponent(owner))
        writeNetworkableBits(s, static_cast<std::uint32_t>(r.componentValue), 8);
    if (mask & kObjectState)
        writeNetworkableBits(s, static_cast<std::uint32_t>(r.objectState), 2);
    bool parachute = false;
    if (simpleObjectControl(owner, parachute)) {
        if (parachute) {
            if (mask & kParachuteState)
                writeNetworkableRanged(s, r.parachuteState, 0, 7);
        } else {
            // Shifted by one, so -1 for no weapon travels as 0 and the indices 0 to 7 as 1 to 8.
            for (int p = 0; p < 3; ++p)
                if (mask & kSimpleObjectWeaponBits[p])
                    writeNetworkableRanged(s, r.activeWeapon[p] + 1, 0, 8);
            if (mask & kControlValue)
                writeNetworkableRanged(s, r.controlValue, 0, 15);
            if (mask & kControlFlagA)
                s.writeBool(r.controlFlagA);
            if (mask & kControlFlagB)
                s.writeBool(r.controlFlagB);
        }
    }
    if (mask & kChildren) {
        world::IArmorComponent* armors[kSimpleObjectMaxChildren] = {};
        bool more = false;
        const int n = simpleObjectChildArmors(owner, armors, more);
        for (int i = 0; i < n; ++i) {
            world::IArmorComponent* armor = armors[i];
            // The form follows the child's armor at this moment, not the record, so it has to
            // agree with the choice made in captureValues and on the reading side.
            if (armor && armor->getFullChildSync())
                writeNetworkableRanged(s, r.childDamage[i], 0, 8);
            else
                s.writeBool(r.childAlive[i]);
        }
    }
    if (mask & kNoCollision)
        s.writeBool(r.noCollisionActive);
    return !s.hasError();
}

// Mirrors writeValues and puts the results into r without changing the owner. ok is handed to the
// ranged reads and returned; errors in the plain reads are left to the caller, which asks the
// stream through hasError.
bool SimpleObjectNetworkable::readValues(net::BitStream& s, SimpleObjectState& r, std::uint32_t mask)
{
    bool ok = true;
    if (world::IArmorComponent* armor = ownArmor()) {
        int limit = 0;
        int maximum = 0;
        simpleObjectArmorRange(armor, limit, maximum);
        // Takes off the limit the sender added: with a limit of 20, a received 15 becomes -5.
        if (mask & kHitPoints)
            r.hitPoints = readNetworkableRanged(s, 0, limit + maximum, ok) - limit;
        if (mask & kEmpLevel)
            r.empLevel = static_cast<int>(s.readUInt(4));
    }
    if ((mask & kComponentValue) && simpleObjectComponent(owner))
        r.componentValue = static_cast<int>(s.readUInt(8));
    if (mask & kObjectState)
        r.objectState = static_cast<int>(s.readUInt(2));
    bool parachute = false;
    if (simpleObjectControl(owner, parachute)) {
        if (parachute) {
            if (mask & kParachuteState)
                r.parachuteState = readNetworkableRanged(s, 0, 7, ok);
        } else {
            for (int p = 0; p < 3; ++p)
                if (mask & kSimpleObjectWeaponBits[p])
                    r.activeWeapon[p] = readNetworkableRanged(s, 0, 8, ok) - 1;
            if (mask & kControlValue)
                r.controlValue = readNetworkableRanged(s, 0, 15, ok);
            if (mask & kControlFlagA)
                r.controlFlagA = s.readBool();
            if (mask & kControlFlagB)
                r.controlFlagB = s.readBool();
        }
    }
    if (mask & kChildren) {
        world::IArmorComponent* armors[kSimpleObjectMaxChildren] = {};
        bool more = false;
        const int n = simpleObjectChildArmors(owner, armors, more);
        for (int i = 0; i < n; ++i) {
            world::IArmorComponent* armor = armors[i];
            // A child without armor still has its bit read, otherwise the entries after it would
            // shift.
            if (armor && armor->getFullChildSync())
                r.childDamage[i] = readNetworkableRanged(s, 0, 8, ok);
            else
                r.childAlive[i] = s.readBool();
        }
    }
    if (mask & kNoCollision)
        r.noCollisionActive = s.readBool();
    return ok;
}

// Hands the received values to the owner, limited to the marked ones. This happens for partial
// updates too, so these values take effect on arrival and do not wait for the interpolation time.
void SimpleObjectNetworkable::applyValues(const SimpleObjectState& r, std::uint32_t mask)
{
    if (world::IArmorComponent* armor = ownArmor()) {
        if (mask & kHitPoints)
            armor->setHitPoints(static_cast<float>(r.hitPoints));
        if (mask & kEmpLevel)
            armor->setEmpLevel(r.empLevel);
    }
    if (mask & kComponentValue)
        if (world::ITeamChangeComponent* component = simpleObjectComponent(owner))
            component->setValue(static_cast<float>(r.componentValue));
    if (mask & kSupplyFlag)
        if (ISupplyObjectState* supply = simpleObjectSupply(owner))
            supply->setHitFlag(r.supplyFlag);
    bool parachute = false;
    world::IPlayerControlObject* control = simpleObjectControl(owner, parachute);
    if (control && parachute && (mask & kParachuteState))
        if (auto* chute = static_cast<IParachuteObject*>(owner->queryInterface(kIdParachuteObject)))
            chute->setDescentState(r.parachuteState);
    if (control && !parachute) {
        for (int p = 0; p < 3; ++p) {
            // An index of -1 leaves the active weapon as it is. The test also keeps a negative
            // index from becoming a huge one in the cast to size_t below.
            if (!(mask & kSimpleObjectWeaponBits[p]) || r.activeWeapon[p] < 0)
                continue;
            const std::vector<world::IObject*>& weapons = control->getWeapons(p);
            // An index this side's list does not have is ignored.
            if (static_cast<std::size_t>(r.activeWeapon[p]) < weapons.size())
                control->setActiveWeapon(weapons[static_cast<std::size_t>(r.activeWeapon[p])], p);
        }
        if (mask & kControlValue)
            control->setControlValue(r.controlValue);
        if (mask & kControlFlagA)
            control->setDucking(r.controlFlagA);
        if (mask & kControlFlagB)
            control->setAuxiliaryFlag(r.controlFlagB);
    }
    if (mask & kChildren) {
        world::IArmorComponent* armors[kSimpleObjectMaxChildren] = {};
        bool more = false;
        const int n = simpleObjectChildArmors(owner, armors, more);
        for (int i = 0; i < n; ++i) {
            world::IArmorComponent* armor = armors[i];
            if (!armor)
                continue;
            const float maximum = armor->getMaxHitPoints();
            const float wrecked = -armor->getWreckHitPoints();
            // Turns the stored form back into hit points: 3 eighths of a maximum of 80 give 30,
            // and 0 gives the negated wreck limit, such as -20 for a limit of 20. Without full
            // sync a living child gets its whole maximum.
            if (armor->getFullChildSync())
                armor->setHitPoints(r.childDamage[i] >= 1 ? maximum * static_cast<float>(r.childDamage[i]) * 0.125f
                                                          : wrecked);
            else
                armor->setHitPoints(r.childAlive[i] ? maximum : wrecked);
        }
    }
    // Acts on the end of the state by clearing the no-collision object. An active flag just stays
    // in the record, because the update does not carry which object is meant.
    if ((mask & kNoCollision) && !r.noCollisionActive)
        if (physics::ResponsePhysics* response = simpleObjectMeshResponse(owner))
            response->setNoCollisionObject(nullptr);
}

// Writes the mask and the titan flag, then place and motion, then the game values. Without a
// record or an owner it returns false before writing a bit.
bool SimpleObjectNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer* reference, unsigned mask, int mode)
{
    const std::uint32_t start = s.getPosition();
    const SimpleObjectState* r = newestRecord();
    if (!r || !owner)
        return false;
    // With a reference in mode 3, and this setting at 1, two kinds of physics info get a fixed
    // mask. It replaces the caller's mask and does not narrow it, so the listed fields go out even
    // if unchanged, and changes outside the list are not sent in this update. The ground kind adds
    // forces, torques and sync vectors to the common set.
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
    // Bits above the width that is written are dropped first. The reader could not see them, and a
    // field sent for one would shift what follows.
    mask &= (1u << kMaskBits) - 1u;
    m_lastWrittenMask = mask;
    const bool titan = isTitan();
    const bool dynamic = !titan && dynamicNode() != nullptr;
    writeNetworkableBits(s, mask, kMaskBits);
    // The reader goes by this flag, not by its own isTitan, when it decides whether motion fields
    // are present.
    s.writeBool(titan);
    if (reference) {
        SimpleObjectReference ref;
        // The record is taken even if none of the three fields is marked, which keeps later
        // records in step.
        if (!simpleObjectTakeReference(reference, ref)) {
            s.clearError();
            return false;
        }
        // The reader needs the same base and the same precision, 0.0005 for the position and 0.001
        // for both velocities, to rebuild a value from its difference.
        if (mask & kPosition)
            s.writePositionDeltaA(r->position, ref.position, 0.0005f);
        if (dynamic && (mask & kVelocity))
            s.writePositionDeltaA(r->velocity, ref.velocity, 0.001f);
        if (dynamic && (mask & kAngularVelocity))
            s.writePositionDeltaA(r->angularVelocity, ref.angularVelocity, 0.001f);
    } else {
        // Without a reference the position is sent by itself and the velocities as differences
        // from zero.
        if (mask & kPosition)
            s.writePosition(r->position, 0.0005f);
        if (dynamic && (mask & kVelocity))
            s.writePositionDeltaA(r->velocity, math::Vec3(), 0.001f);
        if (dynamic && (mask & kAngularVelocity)) {
            // The two encodings differ in form and precision, so readUpdate has to choose by the
            // same mode.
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
    writeValues(s, *r, mask);
    return endUpdate(s, start);
}

bool SimpleObjectNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull,
                                         ReferenceStateBuffer* reference, int mode)
{
    const std::uint32_t start = s.getPosition();
    // Taken before beginRead, which may already move the history on; refuseRead gets this copy.
    const NetworkableHistory before = history;
    bool full = false;
    SimpleObjectState* target = beginRead(time, forceFull, full);
    // Read into a copy: a refused update leaves the record as it was.
    SimpleObjectState r = target ? *target : SimpleObjectState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    const bool titan = s.readBool();
    physics::IPhysicsNode* node = dynamicNode();
    // The titan flag is the sender's, while mobility is judged by the node on this side.
    const bool dynamic = node && !titan;
    // If the mask or the flag could not be read, nothing after them can be interpreted, so the
    // decoding steps below are skipped.
    bool ok = !s.hasError();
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
        // Brings the decoded rotation back to unit length, from which coding may have moved it
        // slightly.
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
    if (ok)
        ok = readValues(s, r, mask);
    // Counted ahead of the checks, so the bits of refused updates are included.
    countBits(s.getPosition() - start);
    // Raw floats may carry anything: positions and motion stay finite.
    ok = ok && !s.hasError() && networkableFinite(r.position) && networkableFinite(r.velocity) &&
         networkableFinite(r.angularVelocity) && networkableFinite(r.force) && networkableFinite(r.torque) &&
         networkableFinite(r.contactForce) && networkableFinite(r.contactTorque) &&
         networkableFinite(r.syncVectorA) && networkableFinite(r.syncVectorB);
    if (!ok) // refused whole: the history is as it was before the update came
        return refuseRead(s, before);
    // Without a target record the fields were read just to move the stream past them; nothing is
    // stored or applied, yet the update counts as accepted.
    if (!target)
        return true;
    *target = r;
    if (owner)
        applyValues(r, mask);
    // A full update does not wait for interpolation: the object goes to the received place now.
    // Motion fields the mask left out keep the node's present values, and the sync vectors stay in
    // the record.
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
        // Tells a place set by a full update apart from the 0, 1 and 2 that update stores.
        m_lastUpdateMode = -1;
    }
    return true;
}

// Appends nine floats in the order simpleObjectTakeReference reads them and makes the newest
// record the current one. Without a record it appends nothing and returns false.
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

// Wakes or holds the physics node, then places the owner. m_lastUpdateMode becomes 0 for the
// newest state, 1 for an extrapolated and 2 for an interpolated one; it stays unchanged when the
// object is left where it is.
void SimpleObjectNetworkable::update(float time)
{
    if (history.firstUpdate || !hasRecords() || !owner)
        return;
    history.current = history.newest;
    SimpleObjectState& newest = *newestRecord();
    physics::IPhysicsNode* node = isTitan() ? nullptr : dynamicNode();
    if (node) {
        // A moving object is woken in each update unless m_keepAwake is set. Otherwise the sleep
        // counter is held at -1, and testing it first saves the walk through the children as long
        // as it still has that value.
        if (!newest.atRest && !m_keepAwake) {
            node->wakeUp();
        } else if (node->getSleepCounter() != -1) {
            node->setSleepCounter(-1);
            // The first child is passed because the helper also walks siblings; starting at the
            // owner would draw in the objects beside it.
            simpleObjectHoldTreeAwake(owner->getFirstChild());
        }
    }
    const int mode = info ? info->getPredictionMode() : net::PMNone;
    const math::Vec3 zero;
    if (mode == net::PMNone) {
        place(newest.rotation, newest.position);
        if (node) {
            // Clearing the accelerations and the angular velocity keeps physics from speeding up
            // or turning the object after it was placed.
            node->setAcceleration(zero);
            node->setAngularVelocity(zero);
            node->setAngularAcceleration(zero);
            node->setContactAngularAcceleration(zero);
            node->setContactAcceleration(zero);
        }
        m_lastUpdateMode = 0;
        return;
    }
    // In other prediction modes the node has been woken or held above, but the place is left
    // alone.
    if (mode != net::PMUsePhysics)
        return;
    const float renderTime = time - networkableInterpolationTime();
    m_renderTime = renderTime;
    const math::Vec3 velocity = velocityFromNewest();
    // Written over the received velocity, so the node, the extrapolation below and a later
    // storeState work with the same value.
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
            // The factor turns milliseconds into seconds: 50 past the newest state at a velocity
            // of 10 moves the object by 0.5. The rotation is not carried on.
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
    // When interpolateAt yields no result, the newest state below is used.
    if (interpolateAt(renderTime, q, at)) {
        place(q, at);
        m_lastUpdateMode = 2;
        return;
    }
    place(newest.rotation, newest.position);
    m_lastUpdateMode = 0;
}

} // namespace game

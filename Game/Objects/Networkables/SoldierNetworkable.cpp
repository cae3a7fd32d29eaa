/*
 * Carries a soldier's movement, pose, armor, ladder and item state across the network. On the
 * sending side captureState fills the current history record and marks the changes, and
 * writeUpdate then encodes the newest record. On the receiving side readUpdate decodes into a
 * copy, checks it, stores it and applies it through applyRecord, while update runs per time step
 * and places the soldier between stored records or just past the newest. The two sides share one
 * bit layout without field tags, so writeUpdate and readUpdate must keep the same field order,
 * widths and mode tests.
 */
#include "Game/Objects/Networkables/SoldierNetworkable.h"

#include "Animation/BoneAnimation/RagDoll.h"
#include "Core/Math/Matrix.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Game/ISoldier.h"
#include "IO/Network/BitStream.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace game {

namespace {

// Compares one field of a capture: an unchanged value (with a valid
// previous record) is kept and marks nothing.
template <class T>
void soldierCompare(T& field, const T& now, const T& previous, bool valid, std::uint32_t bit, std::uint32_t& mask)
{
    // Without a valid previous record the bit is marked even if the values are equal. Bits are
    // only added, so two fields may share one: pose and targetPose both mark kPose, and either
    // change sends both.
    if (valid && now == previous) {
        field = previous;
        return;
    }
    field = now;
    mask |= bit;
}

// The shortest turn from a to b, in degrees.
float soldierYawBetween(float a, float b)
{
    // From 350 to 10 the difference is -340, which is below -180 and becomes +20. From 10 to 350
    // it is 340 and becomes -20. fmod comes first so that angles several turns apart need at most
    // one correction.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    return d;
}

} // namespace

SoldierNetworkable::SoldierNetworkable() : HistoryNetworkable("SoldierNetworkable") {}

void SoldierNetworkable::attach(world::IObject* object)
{
    // Fresh records; no reset here (the first capture finds none valid).
    HistoryNetworkable::attach(object);
}

ISoldier* SoldierNetworkable::soldier()
{
    return asGameSoldier(owner);
}

// Gives null when there is no owner or the owner has no armor extension, so each caller tests the
// result before using it.
world::IArmorComponent* SoldierNetworkable::armor()
{
    void* found = owner ? owner->getExtension(world::kExtArmor, world::kExtArmor) : nullptr;
    return static_cast<world::IArmorComponent*>(found);
}

// Clearing the valid flags makes the next capture treat its previous record as unusable, so each
// field it compares is marked as changed.
void SoldierNetworkable::resetState()
{
    if (hasRecords())
        for (int i = 0; i < NetworkableHistory::kRecords; ++i)
            record(i)->valid = false;
    Networkable::resetState();
}

// The mode is ignored: the complete set is the same one that captureState forces when the soldier
// asks for a full resend.
std::uint32_t SoldierNetworkable::getStateMask(int)
{
    return kStateMask;
}

// Stores nothing in the buffer; the answer depends only on whether its used size is still below
// 512.
bool SoldierNetworkable::storeState(ReferenceStateBuffer& buffer)
{
    return buffer.getUsed() < 512;
}

// Passes the id on to the items the soldier carries, as far as they have a networkable that offers
// the update interface. The id is kept here first, so it is stored even when the owner is not a
// soldier.
void SoldierNetworkable::setOwnerPlayerId(int playerId)
{
    ownerPlayerId = playerId;
    ISoldier* s = soldier();
    if (!s)
        return;
    for (world::IObject* item : s->getItems()) {
        NetworkableBase* n = networkableOf(item);
        if (auto* hook = n ? static_cast<INetworkableUpdate*>(n->queryInterface(kIdNetworkableUpdate)) : nullptr)
            hook->setOwnerPlayerId(playerId);
    }
}

// Compares the soldier's live values with the previous record and adds a bit to mask for each
// difference. Without a soldier or records it still returns true and leaves mask untouched.
bool SoldierNetworkable::captureState(std::uint32_t& mask)
{
    ISoldier* s = soldier();
    if (!s || !hasRecords())
        return true;
    // Moves the history on before the records are fetched, so that previousRecord and
    // currentRecord refer to the right slots for this capture.
    history.stepCapture();
    const SoldierNetworkState prev = *previousRecord();
    SoldierNetworkState& cur = *currentRecord();
    const bool valid = prev.valid;
    // Starting from the previous record keeps the fields that are not captured this time. A
    // soldier with a parent, for example, keeps its last free position and motion.
    cur = prev;
    cur.valid = true;

    // Position, motion and move inputs are captured only while the soldier stands on its own; with
    // a parent none of their bits are set here.
    if (!owner->getParent()) {
        compareNetworkableVector(cur.position, owner->getAbsoluteTransformation().getTranslation(), prev.position, valid,
                          kPosition, mask);
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(owner)) {
            compareNetworkableVector(cur.velocity, node->getVelocity(), prev.velocity, valid, kVelocity, mask);
            compareNetworkableVector(cur.acceleration, node->getAcceleration(), prev.acceleration, valid, kAcceleration,
                              mask);
            compareNetworkableVector(cur.contactAcceleration, node->getContactAcceleration(), prev.contactAcceleration,
                              valid, kContactAcceleration, mask);
            compareNetworkableVector(cur.angularVelocity, node->getAngularVelocity(), prev.angularVelocity, valid,
                              kAngularVelocity, mask);
        }
        soldierCompare(cur.moveInputA, s->getSmoothedForward(), prev.moveInputA, valid, kMoveInputA, mask);
        soldierCompare(cur.moveInputB, s->getSmoothedStrafe(), prev.moveInputB, valid, kMoveInputB, mask);
        if (s->hasVisualAttachment())
            cur.visualFlag = s->getVisualFlag();
    }
    soldierCompare(cur.controlLevel, s->getControlLevel(), prev.controlLevel, valid, kControl, mask);
    soldierCompare(cur.controlFlag, s->getControlFlag(), prev.controlFlag, valid, kControl, mask);

    soldierCompare(cur.yaw, s->getYaw(), prev.yaw, valid, kYaw, mask);
    soldierCompare(cur.secondPitch, s->getSecondPitch(), prev.secondPitch, valid, kSecondPitch, mask);
    soldierCompare(cur.roll, s->getRoll(), prev.roll, valid, kRoll, mask);
    soldierCompare(cur.pitch, s->getPitch(), prev.pitch, valid, kPitch, mask);
    soldierCompare(cur.pose, s->getPose(), prev.pose, valid, kPose, mask);
    soldierCompare(cur.targetPose, s->getWantedPose(), prev.targetPose, valid, kPose, mask);

    int a = 0;
    int b = 0;
    if (!s->getHandFireArmValues(a, b))
        a = b = 0;
    // These four values mark no bit because writeUpdate sends them in every update that is not a
    // ragdoll update.
    cur.fireArmValueA = a;
    cur.fireArmValueB = b;
    cur.poseBlockA = s->getPoseBlockFlag(0);
    cur.poseBlockB = s->getPoseBlockFlag(1);
    soldierCompare(cur.itemRaised, s->isItemRaised(), prev.itemRaised, valid, kActiveItem, mask);

    if (world::IArmorComponent* armor = this->armor()) {
        const float maximum = armor->getMaxHitPoints();
        int fraction = 0;
        if (maximum > 0.0f) {
            // Rounds the hit points up before scaling them to 0 to 255, then truncates. With 49.2
            // of 100, 49.2 becomes 50, 50 / 100 * 255 is 127.5, and 127 is stored; the receiver
            // turns that into about 49.8. The cap at 255 keeps hit points above the maximum within
            // the 8 bits written.
            const float h = std::ceil(std::fmax(armor->getHitPoints(), 0.0f));
            fraction = static_cast<int>(std::fmin(h / maximum * 255.0f, 255.0f));
        }
        soldierCompare(cur.hitPointsFraction, fraction, prev.hitPointsFraction, valid, kHitPoints, mask);
        cur.armorFlag = armor->isWreck() ? 1 : 0;
        // The clamp to 0 to 15 matches the 4 bits that writeUpdate gives the level.
        const int level = std::min(std::max(armor->getEmpLevel(), 0), 15);
        soldierCompare(cur.armorLevel, level, prev.armorLevel, valid, kArmorLevel, mask);
    } else {
        cur.hitPointsFraction = 0;
        cur.armorFlag = 0;
    }
    soldierCompare(cur.activeItem, s->getActiveItemIndex(), prev.activeItem, valid, kActiveItem, mask);
    soldierCompare(cur.moveFlags, s->getInputEdgeFlags(), prev.moveFlags, valid, kMoveFlags, mask);

    soldierCompare(cur.ladderId, s->getLadderId(), prev.ladderId, valid, kLadder, mask);
    // An id of 0 means no ladder, and then the position is neither compared here nor written. On a
    // ladder with a carrier, the carrier's z angle replaces the roll captured above, while a kRoll
    // bit already set by that first comparison stays set.
    if (cur.ladderId != 0) {
        soldierCompare(cur.ladderPosition, s->getLadderPosition(), prev.ladderPosition, valid, kLadder, mask);
        if (world::IObject* carrier = s->getCarrier()) {
            math::Vec3 angles;
            carrier->getAbsoluteTransformation().getRotation(angles);
            soldierCompare(cur.roll, angles.z, prev.roll, valid, kRoll, mask);
        }
    }
    cur.signedValue = s->getSignedValue();
    // Forces the whole state set into the mask, whatever the comparisons found.
    if (s->takeFullResend())
        mask |= kStateMask;
    soldierCompare(cur.itemState, s->getItemState(), prev.itemState, valid, kItemState, mask);
    return true;
}

// Writes the mask first and then the fields it announces, in the order readUpdate expects. The
// reference buffer is not used. Fails before writing anything if there is no record or no soldier.
bool SoldierNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer*, unsigned mask, int mode)
{
    const std::uint32_t start = s.getPosition();
    const SoldierNetworkState* r = newestRecord();
    ISoldier* so = soldier();
    if (!r || !so)
        return false;
    anim::RagDoll* ragdoll = so->getRagdoll();
    // An active ragdoll replaces the requested mask entirely; otherwise the ragdoll bit is
    // removed, so the reader never looks for ragdoll data that was not written.
    if (ragdoll && so->isRagdollActive() && so->allowsRagdollUpdate())
        mask = kRagDollMask;
    else
        mask &= ~kRagDoll;
    world::IArmorComponent* armor = this->armor();
    // The reader reads the armor fields whenever their bits are set: a
    // soldier without armor never sets them.
    if (!armor)
        mask &= ~(kHitPoints | kArmorLevel);
    // Limits the mask to the bits the header can carry, so the fields written below agree with the
    // mask the reader receives.
    mask &= (1u << kMaskBits) - 1u;
    m_lastWrittenMask = mask;
    // Mode 3 uses finer steps and adds fields that the other modes leave out even when their bits
    // are set. The reader must therefore be called with the same mode, or it loses its place in
    // the stream.
    const bool full = mode == 3;
    // Vector deltas are taken against zero and not against a reference record, so decoding one
    // needs no earlier update.
    const math::Vec3 zero;

    writeNetworkableBits(s, mask, kMaskBits);
    if (mask & kHitPoints) {
        writeNetworkableBits(s, static_cast<std::uint32_t>(r->hitPointsFraction), 8);
        s.writeBool(r->armorFlag != 0);
    }
    if (mask & kArmorLevel)
        writeNetworkableBits(s, static_cast<std::uint32_t>(r->armorLevel), 4);
    if (mask & kPose) {
        writeNetworkableRanged(s, r->pose, 0, 4);
        writeNetworkableRanged(s, r->targetPose, 0, 4);
    }
    // A ragdoll update ends here. Even the fields below that are sent without a bit are absent,
    // and the reader skips the same block.
    if (mask & kRagDoll) {
        ragdoll->writeNetState(s);
        return endUpdate(s, start);
    }
    if (mask & kPosition)
        s.writePosition(r->position, 0.001f);
    if (mask & kVelocity)
        s.writePositionDeltaA(r->velocity, zero, full ? 0.001f : 0.01f);
    if (full) {
        if (mask & kAcceleration)
            s.writePositionDeltaA(r->acceleration, zero, 0.0001f);
        if (mask & kContactAcceleration)
            s.writePositionDeltaA(r->contactAcceleration, zero, 0.0001f);
        if (mask & kAngularVelocity)
            s.writePositionDeltaA(r->angularVelocity, zero, 0.001f);
        if (mask & kYaw)
            writeNetworkableBits(s, std::bit_cast<std::uint32_t>(r->yaw), 32);
        if (mask & kSecondPitch)
            writeNetworkableBits(s, std::bit_cast<std::uint32_t>(r->secondPitch), 32);
        if (mask & kRoll)
            writeNetworkableBits(s, std::bit_cast<std::uint32_t>(r->roll), 32);
        if (mask & kPitch)
            writeNetworkableBits(s, std::bit_cast<std::uint32_t>(r->pitch), 32);
    } else {
        // Each angle is divided by its largest expected size to fit the range -1 to 1, and the
        // reader multiplies by the same number. A pitch of 45 is written as 0.5 and read back as
        // about 45.
        if (mask & kYaw)
            s.writeSignedUnitFloat(r->yaw / 360.0f, 12);
        if (mask & kSecondPitch)
            s.writeSignedUnitFloat(r->secondPitch / 90.0f, 12);
        if (mask & kRoll)
            s.writeSignedUnitFloat(r->roll / 180.0f, 12);
        if (mask & kPitch)
            s.writeSignedUnitFloat(r->pitch / 90.0f, 12);
    }
    writeNetworkableRanged(s, r->fireArmValueA, 0, 3);
    writeNetworkableRanged(s, r->fireArmValueB, 0, 1);
    s.writeBool(r->poseBlockA);
    s.writeBool(r->poseBlockB);
    s.writeBool(r->itemRaised);
    const int inputBits = full ? 16 : 10;
    // The factor 0.02 maps -50 to 50 onto -1 to 1: an input of 25 goes out as 0.5, and the reader
    // multiplies by 50.
    if (mask & kMoveInputA)
        s.writeSignedUnitFloat(r->moveInputA * 0.02f, inputBits);
    if (mask & kMoveInputB)
        s.writeSignedUnitFloat(r->moveInputB * 0.02f, inputBits);
    s.writeBool(r->visualFlag);
    if (mask & kControl) {
        s.writeUnitFloat(r->controlLevel, full ? 7 : 5);
        if (full)
            s.writeBool(r->controlFlag);
    }
    // Shifted by one so that -1, no active item, becomes 0. With three slots the range is 0 to 4.
    // The upper limit comes from the soldier's slot count, so both ends must hold the same count.
    if (mask & kActiveItem)
        writeNetworkableRanged(s, r->activeItem + 1, 0, std::max(so->getItemSlotCount(), 0) + 1);
    if (mask & kMoveFlags)
        writeNetworkableBits(s, static_cast<std::uint32_t>(r->moveFlags), 2);
    if (full && (mask & kSignedValue))
        s.writeSignedUnitFloat(r->signedValue, 7);
    if (mask & kLadder) {
        writeNetworkableRanged(s, r->ladderId, 0, 255);
        if (r->ladderId != 0)
            s.writeUnitFloat(r->ladderPosition, 12);
    }
    if (mask & kItemState)
        writeNetworkableRanged(s, r->itemState, 0, 15);
    return endUpdate(s, start);
}

// Decodes a whole update before changing the record, the armor or the movement state. Hit points
// and EMP level are applied at once for every accepted update; the rest goes through applyRecord,
// unless the update carries a ragdoll.
bool SoldierNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer*, int mode)
{
    const std::uint32_t start = s.getPosition();
    // Copied before beginRead can change the history, so that refuseRead can be given the earlier
    // state.
    const NetworkableHistory before = history;
    bool full = false;
    SoldierNetworkState* target = beginRead(time, forceFull, full);
    // Read into a copy: a refused update leaves the record as it was.
    SoldierNetworkState r = target ? *target : SoldierNetworkState();
    r.valid = true;
    ISoldier* so = soldier();
    const bool fullMode = mode == 3;
    const math::Vec3 zero;
    const std::uint32_t mask = s.readUInt(kMaskBits);
    bool ok = true;
    if (mask & kHitPoints) {
        r.hitPointsFraction = static_cast<int>(s.readUInt(8));
        r.armorFlag = s.readBool() ? 1 : 0;
    }
    if (mask & kArmorLevel)
        r.armorLevel = static_cast<int>(s.readUInt(4));
    if (mask & kPose) {
        r.pose = readNetworkableRanged(s, 0, 4, ok);
        r.targetPose = readNetworkableRanged(s, 0, 4, ok);
    }
    if (mask & kRagDoll) {
        // Without a ragdoll on this side its data is still skipped, so the stream stays aligned.
        // Nothing is passed on once an earlier field has failed.
        anim::RagDoll* ragdoll = so ? so->getRagdoll() : nullptr;
        if (ok && !s.hasError()) {
            if (ragdoll)
                ok = ragdoll->readNetState(s);
            else
                anim::RagDoll::skipNetState(s);
        }
    } else {
        if (mask & kPosition)
            r.position = s.readPosition(0.001f);
        if (mask & kVelocity)
            r.velocity = s.readPositionDeltaA(zero, fullMode ? 0.001f : 0.01f);
        if (fullMode) {
            if (mask & kAcceleration)
                r.acceleration = s.readPositionDeltaA(zero, 0.0001f);
            if (mask & kContactAcceleration)
                r.contactAcceleration = s.readPositionDeltaA(zero, 0.0001f);
            if (mask & kAngularVelocity)
                r.angularVelocity = s.readPositionDeltaA(zero, 0.001f);
            if (mask & kYaw)
                r.yaw = std::bit_cast<float>(s.readUInt(32));
            if (mask & kSecondPitch)
                r.secondPitch = std::bit_cast<float>(s.readUInt(32));
            if (mask & kRoll)
                r.roll = std::bit_cast<float>(s.readUInt(32));
            if (mask & kPitch)
                r.pitch = std::bit_cast<float>(s.readUInt(32));
        } else {
            if (mask & kYaw)
                r.yaw = s.readSignedUnitFloat(12) * 360.0f;
            if (mask & kSecondPitch)
                r.secondPitch = s.readSignedUnitFloat(12) * 90.0f;
            if (mask & kRoll)
                r.roll = s.readSignedUnitFloat(12) * 180.0f;
            if (mask & kPitch)
                r.pitch = s.readSignedUnitFloat(12) * 90.0f;
        }
        r.fireArmValueA = readNetworkableRanged(s, 0, 3, ok);
        r.fireArmValueB = readNetworkableRanged(s, 0, 1, ok);
        r.poseBlockA = s.readBool();
        r.poseBlockB = s.readBool();
        r.itemRaised = s.readBool();
        const int inputBits = fullMode ? 16 : 10;
        if (mask & kMoveInputA)
            r.moveInputA = s.readSignedUnitFloat(inputBits) * 50.0f;
        if (mask & kMoveInputB)
            r.moveInputB = s.readSignedUnitFloat(inputBits) * 50.0f;
        r.visualFlag = s.readBool();
        if (mask & kControl) {
            r.controlLevel = s.readUnitFloat(fullMode ? 7 : 5);
            if (fullMode)
                r.controlFlag = s.readBool();
        }
        if (mask & kActiveItem) {
            const int slots = so ? std::max(so->getItemSlotCount(), 0) : 0;
            r.activeItem = readNetworkableRanged(s, 0, slots + 1, ok) - 1;
        }
        if (mask & kMoveFlags)
            r.moveFlags = static_cast<int>(s.readUInt(2));
        if (fullMode && (mask & kSignedValue))
            r.signedValue = s.readSignedUnitFloat(7);
        if (mask & kLadder) {
            r.ladderId = readNetworkableRanged(s, 0, 255, ok);
            if (r.ladderId != 0)
                r.ladderPosition = s.readUnitFloat(12);
        }
        if (mask & kItemState)
            r.itemState = readNetworkableRanged(s, 0, 15, ok);
    }
    // Counted before the checks, so the bits of refused updates are included.
    countBits(s.getPosition() - start);
    // Raw floats may carry anything: positions, motion and angles stay
    // finite.
    ok = ok && !s.hasError() && networkableFinite(r.position) && networkableFinite(r.velocity) &&
         networkableFinite(r.acceleration) && networkableFinite(r.contactAcceleration) && networkableFinite(r.angularVelocity) &&
         std::isfinite(r.yaw) && std::isfinite(r.secondPitch) && std::isfinite(r.roll) && std::isfinite(r.pitch);
    if (!ok)
        return refuseRead(s, before);
    // With no record to fill, the update has still been read to its end, which keeps the stream in
    // step; it is dropped without being an error.
    if (!target)
        return true;
    *target = r;
    if (!so)
        return true;
    if (world::IArmorComponent* armor = this->armor()) {
        if (mask & kHitPoints) {
            armor->setIsWreck(r.armorFlag != 0);
            armor->setHitPoints(static_cast<float>(r.hitPointsFraction) * (1.0f / 255.0f) * armor->getMaxHitPoints());
        }
        if (mask & kArmorLevel)
            armor->setEmpLevel(r.armorLevel);
    }
    // A ragdoll update carries no position, angles or item fields, so there is nothing for
    // applyRecord to apply.
    if (mask & kRagDoll)
        return true;
    // The flag is set only while applyRecord runs, which lets the soldier tell these changes from
    // local ones. applyRecord has no early return, so the flag is cleared again afterwards.
    so->setUpdatedFromNetwork(true);
    applyRecord(r, mask, full, mode);
    so->setUpdatedFromNetwork(false);
    return true;
}

// A position that is not finite is ignored and the owner stays where it is. The matrix is built
// from the position alone, so the owner's previous rotation is not carried over.
void SoldierNetworkable::placeAt(const math::Vec3& position)
{
    if (!networkableFinite(position))
        return;
    math::Mat4 m;
    m.setTranslation(position);
    owner->setAbsoluteTransformation(m);
}

// Applies what must take effect on arrival. A full update also sets position, angles and motion
// directly; after any other update those are left to update, which moves the soldier smoothly.
void SoldierNetworkable::applyRecord(const SoldierNetworkState& r, std::uint32_t mask, bool full, int mode)
{
    ISoldier* so = soldier();
    // Leaves the old ladder before entering the new one, and places the soldier at the received
    // position in between. Moving from ladder 3 to ladder 5 therefore runs all three steps, while
    // leaving for 0 runs the first two.
    if (r.ladderId != so->getLadderId()) {
        if (so->getLadderId() != 0)
            so->leaveLadder();
        placeAt(r.position);
        if (r.ladderId != 0)
            so->enterLadder(r.ladderId);
    }
    if (full) {
        if (so->getLadderId() != 0)
            so->setLadderPosition(r.ladderPosition);
        if (!owner->getParent() && !so->getRagdoll())
            placeAt(r.position);
        if (mask & kYaw)
            so->setYaw(r.yaw);
        if (mask & kSecondPitch)
            so->setSecondPitch(r.secondPitch);
        if (mask & kRoll)
            so->setRoll(r.roll);
        if (mask & kPitch)
            so->setPitch(r.pitch);
        if (mask & kPose) {
            so->setPose(r.pose);
            so->setWantedPose(r.targetPose);
        }
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(owner)) {
            const math::Vec3 zero;
            if (node->isActive())
                node->setVelocity(r.velocity);
            if (mask & kAcceleration)
                node->setAcceleration(r.acceleration);
            if (mask & kContactAcceleration)
                node->setContactAcceleration(r.contactAcceleration);
            // Clears all turning motion first, so that a rate remains only if this update carried
            // one.
            node->setAngularVelocity(zero);
            node->setAngularAcceleration(zero);
            node->setContactAngularAcceleration(zero);
            if (mask & kAngularVelocity)
                node->setAngularVelocity(r.angularVelocity);
        }
        if (mask & kMoveInputA)
            so->setSmoothedForward(r.moveInputA);
        if (mask & kMoveInputB)
            so->setSmoothedStrafe(r.moveInputB);
        if (so->hasVisualAttachment())
            so->setVisualFlag(r.visualFlag);
        // A small drop of the level is the receiver's own use running ahead.
        const float level = so->getControlLevel();
        // With a local level of 1.0, a received 0.97 is ignored, while 0.94 or anything from 1.0
        // up is taken over.
        if (r.controlLevel >= level || r.controlLevel < level * 0.95f)
            so->setControlLevel(r.controlLevel);
        // Only mode 3 carries this flag; in other modes the record holds no newly received value.
        if (mode == 3)
            so->setControlFlag(r.controlFlag);
        if (mask & kSignedValue)
            so->setSignedValue(r.signedValue);
        so->updateTransformFromYaw();
        so->updateCamera();
    }
    // Must run before the flags are set below, because it detects the change by comparing the
    // received flag with the soldier's current one.
    if (r.poseBlockA != so->getPoseBlockFlag(0) && so->getItemInHands())
        so->setWantedPose(0);
    so->setPoseBlockFlag(0, r.poseBlockA);
    so->setPoseBlockFlag(1, r.poseBlockB);
    // itemRaised marks this same bit when captured, so a mere raise or lower also arrives here.
    // The item is selected first, so that raising or lowering acts on the one now in the hands. If
    // no carried item has the index, nothing is selected but the index is still stored.
    if (mask & kActiveItem) {
        if (r.activeItem != -1) {
            for (world::IObject* item : so->getItems()) {
                world::IItem* it = world::asItem(item);
                if (it && it->getItemIndex() == r.activeItem) {
                    if (item != so->getItemInHands())
                        so->selectItem(item);
                    break;
                }
            }
        }
        so->setActiveItemIndex(r.activeItem);
        so->setItemRaised(r.itemRaised);
        if (world::IItem* inHands = world::asItem(so->getItemInHands())) {
            if (r.itemRaised)
                inHands->raiseItem();
            else
                inHands->lowerItem();
        }
    }
    if (mask & kMoveFlags)
        so->setInputEdgeFlags(r.moveFlags);
    so->setHandFireArmValues(r.fireArmValueA, r.fireArmValueB);
    if (mask & kItemState)
        so->setItemState(r.itemState);
}

// Only the control level and the ladder position are blended; angles, poses and the visual flag
// are taken straight from b. Levels of 0.2 and 0.6 with f at 0.5 give 0.4. A null a means there is
// nothing to blend from, and b is used as it is.
void SoldierNetworkable::applyValues(const SoldierNetworkState* a, const SoldierNetworkState& b, float f)
{
    ISoldier* so = soldier();
    so->setYaw(b.yaw);
    so->setSecondPitch(b.secondPitch);
    so->setRoll(b.roll);
    so->setPitch(b.pitch);
    so->setPose(b.pose);
    so->setWantedPose(b.targetPose);
    if (so->hasVisualAttachment())
        so->setVisualFlag(b.visualFlag);
    so->setControlLevel(a ? a->controlLevel + f * (b.controlLevel - a->controlLevel) : b.controlLevel);
    if (so->getLadderId() != 0)
        so->setLadderPosition(a ? a->ladderPosition + f * (b.ladderPosition - a->ladderPosition)
                                : b.ladderPosition);
    so->updateTransformFromYaw();
    so->updateCamera();
}

// Shows the soldier slightly in the past so that two records usually surround the shown time. It
// interpolates between them, carries on from the newest for a limited time, or else holds the
// newest position.
void SoldierNetworkable::update(float time)
{
    ISoldier* so = soldier();
    if (history.firstUpdate || !hasRecords() || !so || history.count < 1)
        return;
    const SoldierNetworkState& newest = *newestRecord();
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(owner)) {
        float yawRate = 0.0f;
        if (history.count > 1) {
            // The turn rate comes from the last two records, in degrees per second, as times are
            // in milliseconds. From 350 to 10 within 100 ms is 20 / 0.1 = 200. Equal or reversed
            // times leave it at 0, which avoids a division by zero.
            const SoldierNetworkState& earlier = *record(NetworkableHistory::before(history.newest));
            const float t = newest.time - earlier.time;
            if (t > 0.0f)
                yawRate = soldierYawBetween(earlier.yaw, newest.yaw) / (t * 0.001f);
        }
        if (node->isActive()) {
            node->setVelocity(newest.velocity);
            node->setAngularVelocity(math::Vec3(0.0f, std::isfinite(yawRate) ? yawRate : 0.0f, 0.0f));
        }
    }
    // With a parent or a ragdoll the position is not set here, but applyValues still runs.
    const bool free = !owner->getParent() && !so->getRagdoll();
    const float renderTime = time - networkableInterpolationTime();
    if (renderTime <= newest.time) {
        int earlier = 0;
        int later = 0;
        // If no pair of records surrounds the time, or the fraction is negative, control falls
        // through to the end of the method and the newest record is used.
        if (findBracket(renderTime, earlier, later)) {
            const float f = bracketFraction(renderTime, earlier, later);
            if (f >= 0.0f) {
                const SoldierNetworkState& a = *record(earlier);
                const SoldierNetworkState& b = *record(later);
                if (free) {
                    // The yaw takes the shorter way round.
                    math::Mat4 m;
                    // Halfway from 350 to 10 this gives 350 + 0.5 * 20 = 360, the same heading as
                    // 0, where plain blending would swing round to 180.
                    m.setRotationDegrees(a.yaw + f * soldierYawBetween(a.yaw, b.yaw),
                                         a.pitch + f * (b.pitch - a.pitch), 0.0f);
                    math::Vec3 at = b.position;
                    at -= a.position;
                    at *= f;
                    at += a.position;
                    if (networkableFinite(at)) {
                        m.setTranslation(at);
                        owner->setAbsoluteTransformation(m);
                    }
                    m_lastUpdateMode = 2;
                }
                applyValues(&a, b, f);
                return;
            }
        }
    } else if (renderTime - newest.time < networkableExtrapolationTime()) {
        // Moves on in a straight line at the newest velocity. At 2 units per second, 50 ms past
        // the record adds 0.1 units.
        if (free) {
            math::Vec3 at = newest.velocity;
            at *= (renderTime - newest.time) / 1000.0f;
            at += newest.position;
            placeAt(at);
            m_lastUpdateMode = 1;
        }
        applyValues(nullptr, newest, 1.0f);
        return;
    }
    // Reached when no bracket was usable or the newest record is too old to carry on from. The
    // soldier then stays at the last received position and does not drift further.
    if (!owner->getParent()) {
        if (!so->getRagdoll())
            placeAt(newest.position);
        m_lastUpdateMode = 0;
    }
    applyValues(nullptr, newest, 1.0f);
}

} // namespace game

/*
 * Turns a target handle or a fixed position into a look point, written into plan variables that
 * the caller lends. For a target, execute starts from the sensed aim point, measures how far the
 * target and the weapon's reference point lie from the eye, and uses those two distances to decide
 * whether to lower the point, lead it or leave it. The members are not changed by a step, so each
 * result is worked out afresh from the current state of bot and target.
 */
#include "AI/AIBotActionPlan/BAPLookAtWrapper.h"

#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TargetRecord.h"

namespace ai {

namespace {

// How far a moving soldier is looked at below its aim point, by pose
// (standing, crouching, lying).
float poseDrop(int pose)
{
    switch (pose) {
    case 1:
        return 1.21f;
    case 2:
        return 0.73f;
    case 3:
        return 0.1f;
    // An unlisted pose gives no drop, so the aim point stays as sensed.
    default:
        return 0.0f;
    }
}

} // namespace

BAPLookAtWrapper::BAPLookAtWrapper(int target, Vec3Variable* lookTargetOut, bool neverFinish, bool leadTarget,
                                   Vec3Variable* directionOut, BoolVariable* validOut)
    : BAPStatement(0), m_target(target), m_lookTargetOut(lookTargetOut), m_directionOut(directionOut),
      m_validOut(validOut), m_neverFinish(neverFinish), m_leadTarget(leadTarget)
{
}

BAPLookAtWrapper* BAPLookAtWrapper::BAPLookAtWrapperAtPosition(const math::Vec3& position,
                                                               Vec3Variable* lookTargetOut, bool neverFinish,
                                                               Vec3Variable* directionOut, BoolVariable* validOut)
{
    // The handle -1 is the marker execute tests for first; it makes the step publish
    // m_fixedPosition and skip the target logic.
    auto* wrapper = new BAPLookAtWrapper(-1, lookTargetOut, neverFinish, false, directionOut, validOut);
    wrapper->m_fixedPosition = position;
    return wrapper;
}

int BAPLookAtWrapper::getType() const
{
    return BAPSTLookAtWrapper;
}

void BAPLookAtWrapper::publishDirection(const math::Vec3& eye, const math::Vec3& point) const
{
    if (!m_directionOut)
        return;
    math::Vec3 direction = point - eye;
    // When eye and point coincide there is no direction to normalise, so the variable keeps its
    // earlier value.
    if (direction.length() > 0.0f) {
        direction.normalize();
        m_directionOut->set(direction);
    }
}

bool BAPLookAtWrapper::execute(Bot& bot, bool& ok, bool& finished)
{
    if (m_target == -1) {
        ok = true;
        finished = !m_neverFinish;
        if (m_lookTargetOut)
            m_lookTargetOut->set(m_fixedPosition);
        return ok;
    }
    const ObjectInformation* target = plan::object(m_target);
    if (!target) {
        // A target that no longer resolves ends the statement even with neverFinish set.
        ok = false;
        finished = true;
        return ok;
    }
    ok = true;
    finished = !m_neverFinish;
    if (m_validOut)
        m_validOut->set(true);
    // Without a sensing record the step still succeeds, but the look target and direction keep
    // what an earlier step wrote.
    const TargetRecord* record = bot.getSensingRecord(m_target);
    if (!record)
        return ok;

    math::Vec3 aim = plan::aimedPoint(*target, *record);
    const ObjectInformation* own = plan::ownObject(bot);
    const ControlInformation* controls = own ? own->getControlInfo() : nullptr;
    const math::Mat4 view = controls ? controls->getViewTransform() : math::Mat4();
    // The eye falls back from the view to the own object's position, and then to the aim point
    // itself, which makes dTarget 0.
    const math::Vec3 eye = controls ? view.getTranslation() : (own ? own->getPosition() : aim);
    // The weapon's reference: its velocity (a vector and whether there is
    // one) and, when it moves, its position.
    math::Vec3 r;
    math::Vec3 refPoint = eye;
    ArmamentInformation* armament = own ? own->getArmament() : nullptr;
    if (armament && armament->getCurrentWeaponPointB(r)) {
        math::Vec3 point;
        if (r.length() > 0.0f && armament->getCurrentWeaponPointA(point))
            refPoint = point;
    } else {
        // Clears whatever a failed query may have left in r, because the length tests below take a
        // non-zero r as a moving reference.
        r = math::Vec3();
    }
    const float dTarget = (aim - eye).length();
    const float dRef = (refPoint - eye).length();

    const bool soldier = (target->getTypes() & informationTypeBit(ITSoldier)) != 0;
    const MobileInformation* mobile = target->getMobile();
    const math::Vec3 velocity = mobile ? mobile->getVelocity() : math::Vec3();
    // Both distances were taken before this drop, so the leading tests below still compare the
    // undropped aim point.
    if (soldier && dTarget - r.length() < dRef && velocity.lengthSquared() > 1.0f)
        aim.y -= poseDrop(target->getSoldierPose());

    if (m_leadTarget) {
        // With dTarget 30 and dRef 55, 55 > 50 holds: the point goes 10 lower and the step ends
        // without leading.
        if (dRef > dTarget + 20.0f) {
            aim.y -= 10.0f;
            if (m_lookTargetOut)
                m_lookTargetOut->set(aim);
            publishDirection(eye, aim);
            return ok;
        }
        if (dTarget >= dRef + 0.5f) {
            const math::Vec3 w = r.length() > 0.0f ? r : view.getRow(2) * 20.0f;
            // No lead without a closing speed.
            const float closing = (w - velocity).length();
            // Time to cover the gap at the relative speed: 100 units at 50 per second give t = 2,
            // so a target moving 3 per second along x is led by 6. The fallback of 2.5 fails the
            // test below, which avoids dividing by almost zero and leaves the point unled.
            const float t = closing >= 1e-6f ? (aim - refPoint).length() / closing : 2.5f;
            if (t < 2.5f) {
                aim.x += velocity.x * t;
                aim.z += velocity.z * t;
            }
        }
    }
    if (m_lookTargetOut)
        m_lookTargetOut->set(aim);
    publishDirection(eye, aim);
    return ok;
}

} // namespace ai

/*
 * Works out where a weapon must point to hit an object or a fixed point, and keeps the answer for
 * later queries. computeAim gets the world point and its velocity from the derived class through
 * aimedPoint, solves relative to the muzzle and stores the solver, the solution and the fire
 * transform. The getters and predictions read that stored state, so computeAim has to run before
 * their values mean anything.
 */
#include "AI/AIBotActionPlan/BAPAAimAt3d.h"

#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TargetRecord.h"


namespace ai {

BAPAAimAt3d::BAPAAimAt3d(const math::Vec3& offset, BAPCondition* stopCondition, std::uint64_t inputMask, int tag,
                         float rangeA, float rangeB)
    : BAPStatement(tag), m_stopCondition(adoptCondition(stopCondition, this)), m_offset(offset), m_rangeA(rangeA),
      m_rangeB(rangeB)
{
    setInputMask(inputMask);
}

BAPAAimAt3d::~BAPAAimAt3d()
{
    delete m_stopCondition;
}

bool BAPAAimAt3d::execute(Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return false;
}

int BAPAAimAt3d::getType() const
{
    return BAPSTAimAt;
}

// Both limits mean a speed of 0.1, since the shooter's is compared squared (0.1 * 0.1 = 0.01). An
// early false leaves direction and the last solution as they were.
bool BAPAAimAt3d::computeAim(const math::Mat4& fireTransform, const math::Vec3& shooterVelocity,
                             math::Vec3& direction, float effort, float drag, float muzzleSpeed, float gravityModifier,
                             bool indirect)
{
    // A bomb from a standing shooter cannot be solved.
    if (!(muzzleSpeed > 0.1f) && !(shooterVelocity.lengthSquared() > 0.01f))
        return false;
    math::Vec3 aimed;
    math::Vec3 velocity;
    if (!aimedPoint(aimed, velocity))
        return false;
    // Kept because the later predictions need the muzzle position and forward row that belong to
    // this solve.
    m_fireTransform = fireTransform;
    plan::loadSolver(m_solver, drag, muzzleSpeed, gravityModifier);
    // The solver takes the muzzle as its origin: a target at (110, 5, 0) with the muzzle at (100,
    // 2, 0) goes in as (10, 3, 0).
    m_solution.solve(m_solver, aimed - fireTransform.getTranslation(), velocity, shooterVelocity, fireTransform,
                     effort, indirect);
    direction = m_solution.direction;
    return m_solution.hasSolution;
}

bool BAPAAimAt3d::getAimDirection(math::Vec3& out) const
{
    out = m_solution.direction;
    return m_solution.hasSolution;
}

void BAPAAimAt3d::predictTargetAt(float seconds, math::Vec3& out) const
{
    // The solver expects an absolute time, and its answer is relative to the muzzle.
    m_solver.predictTarget(plan::now() + seconds, out);
    out += m_fireTransform.getTranslation();
}

bool BAPAAimAt3d::getPredictedTarget(math::Vec3& out) const
{
    out = m_solution.predictedTarget;
    return m_solution.hasSolution;
}

bool BAPAAimAt3d::getImpactTime(double& out) const
{
    out = m_solution.impactTime;
    return m_solution.hasSolution;
}

bool BAPAAimAt3d::trajectoryPoint(math::Vec3& out, float time) const
{
    // Follows the weapon's forward row as of the last computeAim, not the solved direction.
    if (!m_solver.trajectoryPoint(out, m_fireTransform.getRow(2), time))
        return false;
    out += m_fireTransform.getTranslation();
    return true;
}

bool BAPAAimAt3d::solveIntercept(math::Vec3& outPoint, double& outTime) const
{
    if (!m_solver.solveIntercept(m_fireTransform.getRow(2), outPoint, outTime))
        return false;
    outPoint += m_fireTransform.getTranslation();
    return true;
}

BAPAAimAt3dObject::BAPAAimAt3dObject(Bot* bot, int target, const math::Vec3& offset, BAPCondition* stopCondition,
                                     std::uint64_t inputMask, int tag, float rangeA, float rangeB)
    : BAPAAimAt3d(offset, stopCondition, inputMask, tag, rangeA, rangeB), m_bot(bot), m_target(target)
{
}

bool BAPAAimAt3dObject::directionToTarget(const math::Vec3& from, math::Vec3& out) const
{
    const ObjectInformation* target = plan::object(m_target);
    if (!target)
        return false;
    // Uses the plain object position, without offset or aim point; the vector is not normalised,
    // so its length is the distance.
    out = target->getPosition() - from;
    return true;
}

bool BAPAAimAt3dObject::aimedPoint(math::Vec3& point, math::Vec3& velocity) const
{
    const ObjectInformation* target = plan::object(m_target);
    if (!target)
        return false;
    const TargetRecord* record = m_bot ? m_bot->getSensingRecord(m_target) : nullptr;
    // Without a bot or a sensing record, the object's own position serves as the aim point.
    point = record ? plan::aimedPoint(*target, *record) : target->getPosition();
    point += getOffset();
    velocity = plan::targetVelocity(*target, m_bot ? plan::sideOf(*m_bot) : -1);
    return true;
}

// The offset is folded into the point here, so aimedPoint must not add getOffset again: (10, 0, 0)
// with offset (0, 1, 0) is kept as (10, 1, 0).
BAPAAimAt3dPoint::BAPAAimAt3dPoint(const math::Vec3& point, const math::Vec3& offset, BAPCondition* stopCondition,
                                   std::uint64_t inputMask, int tag, float rangeA, float rangeB)
    : BAPAAimAt3d(offset, stopCondition, inputMask, tag, rangeA, rangeB), m_targetPoint(point + offset)
{
}

bool BAPAAimAt3dPoint::directionToTarget(const math::Vec3& from, math::Vec3& out) const
{
    out = m_targetPoint - from;
    return true;
}

bool BAPAAimAt3dPoint::aimedPoint(math::Vec3& point, math::Vec3& velocity) const
{
    point = m_targetPoint;
    velocity = math::Vec3();
    return true;
}

} // namespace ai

#include "AI/AIBotActionPlan/BAPAAimAt3d.h"

#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TargetRecord.h"

#include <cmath>
#include <limits>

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
    m_fireTransform = fireTransform;
    plan::loadSolver(m_solver, drag, muzzleSpeed, gravityModifier);
    const math::Vec3 muzzle = fireTransform.getTranslation();
    const math::Vec3 offset = aimed - muzzle;
    if (!m_directionWritten) {
        math::Vec3 sight = offset;
        if (sight.normalize() == 0)
            m_aimDirection = sight;
    }
    const double now = plan::now();
    m_solver.prepare(offset, velocity, shooterVelocity, &fireTransform, now);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    math::Vec3 solved(nan, nan, nan);
    double impact = std::numeric_limits<double>::quiet_NaN();
    const bool found = m_solver.solveElevation(now, effort, indirect, solved, m_predictedTarget, &impact);
    if (found && std::isfinite(solved.x) && std::isfinite(solved.y) && std::isfinite(solved.z)) {
        m_aimDirection = solved;
        m_impactTime = impact;
        m_directionWritten = true;
    }
    m_hasSolution = found && m_directionWritten;
    m_predictedTarget += muzzle;
    direction = m_aimDirection;
    return m_hasSolution;
}

bool BAPAAimAt3d::getAimDirection(math::Vec3& out) const
{
    out = m_aimDirection;
    return m_hasSolution;
}

void BAPAAimAt3d::predictTargetAt(float seconds, math::Vec3& out) const
{
    m_solver.predictTarget(plan::now() + seconds, out);
    out += m_fireTransform.getTranslation();
}

bool BAPAAimAt3d::getPredictedTarget(math::Vec3& out) const
{
    out = m_predictedTarget;
    return m_hasSolution;
}

bool BAPAAimAt3d::getImpactTime(double& out) const
{
    out = m_impactTime;
    return m_hasSolution;
}

bool BAPAAimAt3d::trajectoryPoint(math::Vec3& out, float time) const
{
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
    out = target->getPosition() - from;
    return true;
}

bool BAPAAimAt3dObject::aimedPoint(math::Vec3& point, math::Vec3& velocity) const
{
    const ObjectInformation* target = plan::object(m_target);
    if (!target)
        return false;
    const TargetRecord* record = m_bot ? m_bot->getSensingRecord(m_target) : nullptr;
    point = record ? plan::aimedPoint(*target, *record) : target->getPosition();
    point += getOffset();
    velocity = plan::targetVelocity(*target, m_bot ? plan::sideOf(*m_bot) : -1);
    return true;
}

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

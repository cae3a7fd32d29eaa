/*
 * Holds what a weapon must point at and the latest firing solution for it. computeAim refreshes
 * that solution, either by running the solver on the sensed target or by copying two shared plan
 * variables. The getters only read the stored result, so they are as fresh as the last computeAim
 * call. trajectoryPoint also depends on that call, since it uses the solver settings and fire
 * transform saved there.
 */
#include "AI/AIBotActionPlan/BAPAAimAt.h"

#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TargetRecord.h"


namespace ai {

BAPAAimAt::BAPAAimAt(Bot* bot, int target, const math::Vec3& offset, BAPCondition* stopCondition,
                     std::uint64_t inputMask, int tag, BoolVariable* sharedValid, Vec3Variable* sharedDirection)
    : BAPStatement(tag), m_offset(offset), m_stopCondition(adoptCondition(stopCondition, this)),
      m_sharedValid(sharedValid), m_sharedDirection(sharedDirection), m_bot(bot), m_target(target)
{
    setInputMask(inputMask);
    // The direction starts as the line of sight from the bot's object.
    const ObjectInformation* own = bot ? plan::ownObject(*bot) : nullptr;
    const ObjectInformation* aimed = plan::object(target);
    if (own && aimed) {
        math::Vec3 sight = aimed->getPosition() - own->getPosition();
        // A result of 0 is taken as success; otherwise the direction keeps its default. No
        // solution is flagged, so the getters still answer false.
        if (sight.normalize() == 0)
            m_solution.direction = sight;
    }
}

BAPAAimAt::~BAPAAimAt()
{
    // The condition was adopted in the constructor; the shared variables are not owned and stay.
    delete m_stopCondition;
}

bool BAPAAimAt::execute(Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return false;
}

int BAPAAimAt::getType() const
{
    return BAPSTAimAt;
}

bool BAPAAimAt::computeAim(const math::Mat4& fireTransform, const math::Vec3& shooterVelocity, math::Vec3& direction,
                           float effort, float drag, float muzzleSpeed, float gravityModifier, bool indirect, Bot& bot)
{
    // Both variables are needed to mirror. This path skips the target lookup and leaves the solver
    // and the fire transform as they were.
    if (m_sharedValid && m_sharedDirection) {
        m_solution.direction = m_sharedDirection->get();
        m_solution.hasSolution = m_sharedValid->get();
        direction = m_solution.direction;
        return m_solution.hasSolution;
    }
    // Without a target or a sensing record the method answers false and leaves both direction and
    // the stored solution unchanged.
    const ObjectInformation* target = plan::object(m_target);
    if (!target)
        return false;
    m_fireTransform = fireTransform;
    plan::loadSolver(m_solver, drag, muzzleSpeed, gravityModifier);
    const TargetRecord* record = bot.getSensingRecord(m_target);
    if (!record)
        return false;

    math::Vec3 aimed = plan::aimedPoint(*target, *record);
    bot.setAimOffset(math::Vec3());
    aimed += *bot.getAimOffset();
    // Measured from the fire transform's position, with the statement's own offset added in world
    // axes.
    const math::Vec3 offset = aimed - fireTransform.getTranslation() + m_offset;
    const math::Vec3 velocity = plan::targetVelocity(*target, plan::sideOf(bot));
    m_solution.solve(m_solver, offset, velocity, shooterVelocity, fireTransform, effort, indirect);
    // Written even when the solve found nothing, so callers must check the answer before using it.
    direction = m_solution.direction;
    return m_solution.hasSolution;
}

bool BAPAAimAt::directionToTarget(const math::Vec3& from, math::Vec3& out) const
{
    const ObjectInformation* target = plan::object(m_target);
    if (!target)
        return false;
    // Not normalised: its length is the distance. It uses the object's position, without the
    // statement's offset.
    out = target->getPosition() - from;
    return true;
}

bool BAPAAimAt::getAimDirection(math::Vec3& out) const
{
    if (!m_solution.hasSolution)
        return false;
    out = m_solution.direction;
    return true;
}

bool BAPAAimAt::getPredictedTarget(math::Vec3& out) const
{
    if (!m_solution.hasSolution)
        return false;
    out = m_solution.predictedTarget;
    return true;
}

bool BAPAAimAt::getImpactTime(double& out) const
{
    if (!m_solution.hasSolution)
        return false;
    out = m_solution.impactTime;
    return true;
}

bool BAPAAimAt::trajectoryPoint(math::Vec3& out, float time) const
{
    if (!m_solver.trajectoryPoint(out, m_fireTransform.getRow(2), time))
        return false;
    // The solver's point is relative to the muzzle; adding the translation makes it a world point.
    out += m_fireTransform.getTranslation();
    return true;
}

float BAPAAimAt::meanPitchError() const
{
    float sum = 0.0f;
    for (float error : m_pitchErrors)
        sum += error;
    // Divides by the ring's size of ten even before it is full: a single error of 0.5 gives 0.05.
    return sum * 0.1f;
}

void BAPAAimAt::pushPitchError(float error)
{
    m_pitchErrors[m_pitchErrorIndex] = error;
    // The index names the next slot to overwrite, which is the oldest once the ring is full.
    // newestPitchError relies on this when it steps back one slot.
    m_pitchErrorIndex = (m_pitchErrorIndex + 1) % 10;
}

} // namespace ai

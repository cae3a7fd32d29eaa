/*
 * Builds the small statements from which support plans are put together: combiners, a key press, a
 * look and a move to the patient. The builders return newly allocated statements, which a caller
 * nests by passing them as children to parallel or serial. Before building, a caller can ask
 * keptTargetPlan whether the running plan already serves the target, and usesPointApproach
 * supplies the choice that moveToPatient takes as its flag.
 */
#include "AI/AIBotBehaviourPattern/SupportPlans.h"

#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPAMoveToObjectFinding.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/Main/Bot.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"

#include <cmath>

namespace ai::support_plans {

namespace {
// The look statements' tolerance: 5 degrees.
constexpr float kSupportLookTolerance = 5.0f * 3.14159265358979f / 180.0f;
} // namespace

std::uint64_t maskOf(int input)
{
    // Input 3 gives 8. The one is 64 bits wide so that inputs from 32 up work, and the range test
    // is needed because a shift by a negative count or by 64 and more is undefined.
    return input >= 0 && input < 64 ? std::uint64_t{1} << input : 0;
}

BAPParallel* parallel(int tag, bool all, std::initializer_list<BAPStatement*> children)
{
    BAPParallel* combiner = BAPParallel::BAPParallelWithMode(tag, all, -1, false);
    for (BAPStatement* child : children)
        if (child)
            combiner->addStatement(child);
    return combiner;
}

BAPSerial* serial(int tag, std::initializer_list<BAPStatement*> children)
{
    BAPSerial* combiner = new BAPSerial(tag, -1);
    for (BAPStatement* child : children)
        if (child)
            combiner->addStatement(child);
    return combiner;
}

BAPStatement* press(int input, int tag, bool releaseAfterPress)
{
    // The start condition is constantly true and the other constantly false, so neither depends on
    // the state of the bot. An input outside 0 to 63 gets an empty mask.
    return new BAPATrigger(input, new BAPConditionTrue(), new BAPConditionFalse(), maskOf(input), tag, 0.0,
                           releaseAfterPress);
}

BAPStatement* lookAt(Bot& bot, int target, int tag)
{
    return new BAPALookAt(target, kSupportLookTolerance, new BAPConditionFalse(), patterns::lookControls(plan::ownObject(bot)),
                          tag, nullptr, 0.0f);
}

float boundsOf(const ObjectInformation* record)
{
    const PhysicalInformation* physical = record ? record->getPhysical() : nullptr;
    const float bounds = physical ? physical->getBoundsRadius() : 0.0f;
    return std::isfinite(bounds) ? bounds : 0.0f;
}

bool usesPointApproach(const ObjectInformation& patient, int side)
{
    // A patient that is mobile and does not rule out path finding is approached as an object.
    // Failing that, a vehicle is approached as a point, and anyone else according to whether the
    // vehicle they are linked to can move.
    const UnitInformation* unit = patient.getUnit();
    if (unit && !unit->getUseNoPathfindingToGetToObject() && patient.getMobile())
        return false;
    if (patient.isVehicle())
        return true;
    // A patient without a vehicle record has no path data to follow either.
    const ObjectInformation* vehicle = plan::object(patient.getVehicleHandle(side));
    return !vehicle || !vehicle->getMobile();
}

BAPStatement* moveToPatient(Bot& bot, int target, bool pointApproach, int tag)
{
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* patient = plan::object(target);
    const float speed = patterns::maxSpeed(own);
    const std::uint64_t drive = patterns::driveControls(own);
    if (pointApproach) {
        // The position is read once, when the plan is built, so this move aims at a fixed point,
        // whereas the object move below is given the patient's handle.
        const math::Vec3 point = patient ? patient->getPosition() : math::Vec3();
        return new BAPAMoveToFinding(bot, point, speed, speed, nullptr, patterns::lowWord(drive),
                                     patterns::highWord(drive), tag, 0.5f, 0.0f);
    }
    // The bot stops where the two bounds meet: radii of 1 and 3 give an arrival distance of 4. A
    // missing record adds 0.
    const float arrival = boundsOf(own) + boundsOf(patient);
    return new BAPAMoveToObjectFinding(bot, target, arrival, speed, speed, nullptr, patterns::lowWord(drive),
                                       patterns::highWord(drive), tag, nullptr, 0.0f, -1);
}

BAPStatement* keptTargetPlan(Bot& bot, int tag, int target)
{
    BAPStatement* plan = bot.getCurrentPlan();
    if (!plan || !bot.isPlanRunning() || plan->getTag() != tag)
        return nullptr;
    // The tag alone does not tell whom the plan serves, so the target handle must match too. A
    // plan of another class makes the cast null and is not kept.
    auto* wrapper = dynamic_cast<BAPInfoWrapper::BAPInfoWrapperForTarget*>(plan);
    return wrapper && wrapper->getTargetHandle() == target ? plan : nullptr;
}

} // namespace ai::support_plans

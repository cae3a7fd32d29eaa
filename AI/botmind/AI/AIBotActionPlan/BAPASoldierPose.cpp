/*
 * Carries a pose request for an interpreter to read; getPose works out the pose at the moment it
 * is asked, so the answer can change as the reference soldier enters or leaves a vehicle.
 */
#include "AI/AIBotActionPlan/BAPASoldierPose.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

BAPASoldierPose::BAPASoldierPose(int pose, int tag, bool force, int reference)
    : BAPStatement(tag), m_pose(pose), m_force(force), m_reference(reference)
{
    // The ones are 64 bits wide because bits 37 and 38 lie beyond a 32-bit int.
    setInputMask(std::uint64_t{1} << kLieInput | std::uint64_t{1} << kCrouchInput);
}

bool BAPASoldierPose::execute(Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return ok;
}

int BAPASoldierPose::getType() const
{
    return BAPSTSoldierPose;
}

int BAPASoldierPose::getPose() const
{
    // A reference of -1 means none, and the pose given at construction stands.
    if (m_reference == -1)
        return m_pose;
    const ObjectInformation* record = plan::object(m_reference);
    if (!record || !(record->getTypes() & informationTypeBit(ITSoldier)))
        return m_pose;
    IAIPlayer* player = record->getPlayer();
    if (!player)
        return m_pose;
    IAIObject* vehicle = player->getVehicleAIObject();
    // A player's default object does not count as a vehicle.
    const bool inVehicle = vehicle && vehicle != player->getDefaultAIObject();
    return inVehicle && player->getVehicleControlValue() != 1 ? 2 : m_pose;
}

} // namespace ai

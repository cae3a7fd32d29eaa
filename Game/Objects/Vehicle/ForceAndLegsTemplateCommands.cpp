// The property commands of the mech legs and force object templates, in
// their registration order after the wing's, and the reader of the force
// object's saved isCounterForce line, which no property command reads.

#include "Game/Objects/Vehicle/ForceObjectTemplate.h"
#include "Game/Objects/Vehicle/MechLegsTemplate.h"
#include "Game/Objects/Vehicle/PartTemplateCommands.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Input/InputConsoleTypes.h"

namespace game {

namespace {

// Needed for the input command alone, which is bound to free functions and not to an accessor.
bool forceObjectCommandsActive()
{
    return activeForceObjectTemplate() != nullptr;
}

io::PlayerInputMap forceObjectCommandGetInput()
{
    // With no active force object the answer is kNoInput, the same value the runtime treats as no
    // input at all.
    ForceObjectTemplate* t = activeForceObjectTemplate();
    return static_cast<io::PlayerInputMap>(t ? t->getInput() : ForceObjectTemplate::kNoInput);
}

// Values outside 0..64 are clamped into it.
void forceObjectCommandSetInput(io::PlayerInputMap value)
{
    if (ForceObjectTemplate* t = activeForceObjectTemplate())
        t->setInput(static_cast<int>(value));
}

} // namespace

// One builder serves two unrelated templates. Each group has its own accessor, so the legs
// commands work on an active mech legs template and the force commands on an active force object.
// The order of the calls is the registration order.
void addForceAndLegsTemplateCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kVehiclePartCommandCategory);

    using M = MechLegsTemplate;
    // The leg settings are all bound through getters and setters, so none of them bypasses the
    // template's own handling.
    auto legs = b.on(&activeMechLegsTemplate);
    legs.property("length", &M::getLength, &M::setLength);
    legs.property("stepHeight", &M::getStepHeight, &M::setStepHeight);
    legs.property("spacing", &M::getSpacing, &M::setSpacing);
    legs.property("footWidth", &M::getFootWidth, &M::setFootWidth);
    legs.property("footLength", &M::getFootLength, &M::setFootLength);
    legs.property("testCount", &M::getTestCount, &M::setTestCount);
    legs.property("legEnableMask", &M::getLegEnableMask, &M::setLegEnableMask);
    legs.property("radius", &M::getRadius, &M::setRadius);

    using F = ForceObjectTemplate;
    auto force = b.on(&activeForceObjectTemplate);
    b.property("input", &forceObjectCommandGetInput, &forceObjectCommandSetInput)
        .activeWhen(&forceObjectCommandsActive);
    // Bound straight to the members. The runtime reads force, direction and delay from the
    // template on each update, so a change also reaches objects that already exist.
    force.field("force", &F::m_force);
    force.field("rotationalForce", &F::m_rotationalForce);
    force.field("constantForce", &F::m_constantForce);
    force.field("useAbsoluteDirection", &F::m_useAbsoluteDirection);
    force.field("onlyWhenOccupied", &F::m_onlyWhenOccupied);
    force.field("startDelay", &F::m_startDelay);
    // The regulator gains go through setters because the runtime keeps its own copy in the
    // regulators and renews it only when the template's m_regulationChanged is set. A pair of (0,
    // 0) means no regulator for that axis.
    force.property("regulatePitch", &F::getRegulatePitch, &F::setRegulatePitch);
    force.property("regulateRoll", &F::getRegulateRoll, &F::setRegulateRoll);
    force.property("regulatePosX", &F::getRegulatePosX, &F::setRegulatePosX);
    force.property("regulatePosY", &F::getRegulatePosY, &F::setRegulatePosY);
    force.property("regulatePosZ", &F::getRegulatePosZ, &F::setRegulatePosZ);
    // A target of exactly (0, 0, 0) is read by the runtime as no target set, and the controller's
    // position is used if there is one.
    force.property("targetPosition", &F::getTargetPosition, &F::setTargetPosition);
    force.property("regulationTolerance", &F::getRegulationTolerance, &F::setRegulationTolerance);
    force.property("keepUp", &F::getKeepUp, &F::setKeepUp);
    force.field("destroyWhenTargetLost", &F::m_destroyWhenTargetLost);
    force.field("enableOnStartMessage", &F::m_enableOnStartMessage);
    // Chooses how the runtime finds the target height: 0 takes the target as it is, 1 measures
    // from the heightmap, and 2 or more casts a ray, with bits of the value passed on as ray
    // options.
    force.property("relativeYCollisionGroupInverse", &F::getRelativeYCollisionGroupInverse,
                   &F::setRelativeYCollisionGroupInverse);
    force.property("positionToleranceXZ", &F::getPositionToleranceXZ, &F::setPositionToleranceXZ);
    // The runtime skips its distance check when this and destroyDistance are both 0.
    force.field("warningDistance", &F::m_warningDistance);
    force.field("destroyDistance", &F::m_destroyDistance);
    force.property("stopRegulateWhenUnoccupied", &F::getStopRegulateWhenUnoccupied,
                   &F::setStopRegulateWhenUnoccupied);
}

void addForceAndLegsTemplateReaders(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kVehiclePartCommandCategory);
    // The single force object setting that has no entry among the commands above, so the accessor
    // is bound in place.
    b.on(&activeForceObjectTemplate).field("isCounterForce", &ForceObjectTemplate::m_isCounterForce);
}

} // namespace game

/*
 * Holds a soldier on a ladder and moves him along it. enter() seats him and puts the container on
 * the ladder, handlePlayerInput() feeds the controls into m_climber, and update() on the server
 * turns that state into a new transform or a release through the ladder. The ladder is kept as an
 * id and looked up again at each use, so setLadder() has to come before enter(), which otherwise
 * refuses.
 */
#include "Game/Objects/Game/LadderContainer.h"

#include "Core/ClassManager.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/Ladder.h"
#include "Game/Objects/Game/TriggerAreaTemplateAccess.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace game {

namespace {

bool ladderContainerInputValid(const io::PlayerInputFrame& input, int action)
{
    // The shift binds tighter than the &, so this tests one bit: action 3 with mask 8 gives 1,
    // with mask 4 gives 0.
    return input.validMask >> action & 1u;
}

} // namespace

// The returned test captures the raw soldier pointer, so it must not outlive the soldier; update()
// builds a fresh one for each step. A non-soldier yields an empty test.
LadderPlacementTest ladderSoldierPlacementTest(world::IObject* soldierObject)
{
    ISoldier* soldier = asGameSoldier(soldierObject);
    if (!soldier)
        return {};
    return [soldier](const math::Mat4& transform) { return soldier->fitsAt(0, transform, true); };
}

// ------------------------------------------------------------ LadderContainerTemplate

LadderContainerTemplate::LadderContainerTemplate()
{
    updateFlags(kLadderContainerTemplateFlag, 0);
}

void* LadderContainerTemplate::createInstance(int interfaceId, core::IRefCounted* outer)
{
    // Creation as part of an outer object is refused with null.
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<world::BundleTemplate*>(new LadderContainerTemplate()), interfaceId);
}

int LadderContainerTemplate::getClassId()
{
    return kClassIdLadderContainerTemplate;
}

world::IObjectTemplate* LadderContainerTemplate::castToClass(int classId)
{
    if (classId == kClassIdLadderContainerTemplate)
        return this;
    return PlayerControlObjectTemplate::castToClass(classId);
}

world::IObject* LadderContainerTemplate::createObject()
{
    // A refused tree gives null, so callers have to check the result.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new LadderContainer(this);
}

// -------------------------------------------------------------------- LadderContainer

LadderContainer::LadderContainer(LadderContainerTemplate* t) : PlayerControlObject(t)
{
    updateFlags(kLadderContainerObjectFlags, 0);
}

void LadderContainer::setLadder(Ladder* ladder)
{
    // Id 0 stands for no ladder; getLadder() relies on that and skips the lookup.
    m_ladderId = ladder ? ladder->getLadderId() : 0;
}

Ladder* LadderContainer::getLadder() const
{
    return m_ladderId != 0 ? Ladder::findLadder(m_ladderId) : nullptr;
}

float LadderContainer::lookDownDegrees()
{
    ISoldier* soldier = asGameSoldier(occupant());
    // The sign is turned round: a pitch of -30 becomes 30 degrees of looking down. Without a
    // soldier the view counts as level.
    return soldier ? -soldier->getPitch() : 0.0f;
}

void* LadderContainer::getNetworkable()
{
    world::IObject* seated = occupant();
    return seated ? seated->getNetworkable() : nullptr;
}

world::IObject* LadderContainer::getCamera()
{
    world::IObject* seated = occupant();
    auto* control = seated ? static_cast<world::IPlayerControlObject*>(
                                 seated->queryInterface(world::kIdPlayerControlObject))
                           : nullptr;
    // If the occupant's control interface is this container itself, asking it for the camera would
    // call this method again without end, so the base class answers then.
    return control && control != static_cast<world::IPlayerControlObject*>(this) ? control->getCamera()
                                                                                : PlayerControlObject::getCamera();
}

int LadderContainer::getTeam()
{
    return m_player ? m_player->getTeam() : 0;
}

bool LadderContainer::getSoldierExitPoint(math::Vec3& out)
{
    // The exit type is the one m_climber holds at the time of the call; exit() leaves it alone and
    // the next enter() resets it.
    out = Ladder::getExitPosition(getLadder(), getAbsolutePosition(), m_climber.exitType);
    return true;
}

void LadderContainer::handlePlayerInput(world::IPlayer* player, const io::PlayerInputFrame& input, float dt,
                                        int flags)
{
    PlayerControlObject::handlePlayerInput(player, input, dt, flags);
    Ladder* ladder = getLadder();
    if (!ladder)
        return;
    // An action whose valid bit is clear reads as 0, whatever its value slot holds.
    const float action = ladderContainerInputValid(input, io::PIAction) ? input.values[io::PIAction] : 0.0f;
    // The two sprint inputs have different thresholds: 0.4 on PISprint is not a sprint, while 0.4
    // on PIAltSprint is.
    const bool sprint = (ladderContainerInputValid(input, io::PISprint) && input.values[io::PISprint] > 0.5f) ||
                        (ladderContainerInputValid(input, io::PIAltSprint) && input.values[io::PIAltSprint] != 0.0f);
    const float throttle = ladderContainerInputValid(input, io::PIThrottle) ? input.values[io::PIThrottle] : 0.0f;
    ladderTakeInput(m_climber, *ladder, getAbsolutePosition().y, action, sprint, throttle);
}

bool LadderContainer::enter(world::IPlayer* player)
{
    Ladder* ladder = getLadder();
    world::IObject* soldier = player ? player->getVehicle() : nullptr;
    if (!ladder || !soldier)
        return false;
    // The height is read before the base class seats the soldier, since seating may change his
    // position. If seating then fails, the container has not been moved.
    const float h = ladder->clampToLadder(soldier->getAbsolutePosition()).y;
    if (!PlayerControlObject::enter(player))
        return false;
    const math::Vec3 l = ladder->getAbsolutePosition();
    math::Mat4 m = getAbsoluteTransformation();
    // Only the height comes from the soldier: a ladder at (10, 0, 20) and a clamped height of 3
    // give (10, 3, 20). The container keeps its rotation.
    m.setTranslation(math::Vec3(l.x, h, l.z));
    setAbsoluteTransformation(m);
    if (world::IObject* seated = occupant()) {
        seated->updateFlags(0, world::OFIsDisabled);
        updateFlags(world::OFHasUpdate, 0);
    }
    // A fresh climber drops the slide, impulse and exit type of an earlier climb.
    m_climber = LadderClimber();
    m_justLeft = false;
    return true;
}

void LadderContainer::exit()
{
    PlayerControlObject::exit();
    m_climber.sliding = false;
    // Stays true until the next enter(), or the next update() that still finds the ladder.
    m_justLeft = true;
}

void LadderContainer::eject()
{
    world::IObject* seated = occupant();
    Ladder* ladder = getLadder();
    if (seated && ladder)
        ladder->releaseSoldier(seated);
}

void LadderContainer::update(float dt, int flags)
{
    // With the ladder gone, the base update is skipped too and m_justLeft keeps its value.
    Ladder* ladder = getLadder();
    if (!ladder)
        return;
    PlayerControlObject::update(dt, flags);
    m_justLeft = false;
    // The climb is the server's; a client shows what the soldier's network
    // state says.
    if (!vehicleRulesSayServer())
        return;
    world::IObject* seated = occupant();
    if (!seated)
        return;
    math::Mat4 next;
    const LadderStepResult result = ladderClimbStep(m_climber, *ladder, getAbsoluteTransformation(),
                                                    lookDownDegrees(), dt, ladderSoldierPlacementTest(seated), next);
    if (result == LSRMoved)
        setAbsoluteTransformation(next);
    // Done after the move, so the soldier's fraction belongs to the container's new place.
    if (ISoldier* soldier = asGameSoldier(seated))
        soldier->setLadderPosition(ladder->getClimbFraction(this));
    // Kept as the last step, because releasing the soldier may lead to the container's
    // destruction.
    if (result == LSRExited)
        ladder->releaseSoldier(seated);
}

} // namespace game

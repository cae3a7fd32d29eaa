// The soldier's sound hooks: the values its sound component reads each
// step, the step itself and the step cycle of its movement animation.
#include "Game/Objects/Game/Soldier.h"

#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/SoldierResponse.h"
#include "Game/Objects/Game/SoldierTemplate.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"

#include <cmath>

namespace game {

namespace {

// A listener obstruction at most this small counts as none.
constexpr float kUnobstructedListener = 1.1920929e-7f;

} // namespace

void Soldier::getStepCycle(float& length, float& position)
{
    // The walk cycle is the last looping bundle that a movement trigger
    // started (and marked synchronised) on the animation of the current
    // view; without one there is no cycle.
    length = 0.0f;
    position = 0.0f;
    anim::AnimationSystemInstance* animation =
        m_characterMode == CMFirstPerson ? m_animation1P.get() : m_animation3P.get();
    if (!animation)
        return;
    float cycleLength = -1.0f;
    float cyclePosition = -1.0f;
    animation->getPlaybackPosition(cycleLength, cyclePosition, true);
    if (cycleLength < 0.0f || !std::isfinite(cycleLength) || !std::isfinite(cyclePosition))
        return;
    length = cycleLength;
    position = cyclePosition;
}

SoldierSoundView Soldier::soundView()
{
    SoldierSoundView v;
    world::IPlayer* player = getOccupingPlayer();
    v.hasPlayer = player != nullptr;
    v.localFirstPerson = false;
    world::IObject* vehicle = player ? player->getVehicle() : nullptr;
    if (world::IObjectTemplate* t = vehicle ? vehicle->getTemplate() : nullptr) {
        auto* control =
            static_cast<world::IPlayerControlObjectTemplate*>(t->queryInterface(world::kIdPlayerControlObjectTemplate));
        v.listenerUnobstructed = control ? control->getListenerObstruction() <= kUnobstructedListener
                                         : t->getClassId() == kClassIdSoldierTemplate;
    }
    // The soldier climbs on nothing in this build: riding is riding.
    v.climbing = false;
    v.ridingWithoutClimbing = getParent() != nullptr && !v.climbing;
    v.pose = m_state.pose;
    v.sprinting = m_sprint.isActive();
    v.groundMaterial = m_body.lastContactMaterial;
    physics::IPhysicsNode* node = physics::getPhysicsNode(this);
    v.hasPhysicsNode = node != nullptr;
    if (node)
        v.velocity = node->getVelocity();
    physics::IResponsePhysics* response = physics::getResponse(this);
    v.hasResponseNode = response != nullptr;
    auto* soldierResponse = dynamic_cast<physics::SoldierResponse*>(response);
    v.contact = soldierResponse && soldierResponse->isOnGround();
    getStepCycle(v.cycleLength, v.cyclePosition);
    return v;
}

void Soldier::updateSound()
{
    // A body in a ragdoll is heard only through its impacts (followRagdoll).
    // Without a player the component's step ends before it reads anything,
    // so the view is not gathered for it.
    if (!m_sound || m_ragdoll || !getOccupingPlayer())
        return;
    m_sound->update(soundView());
}

} // namespace game

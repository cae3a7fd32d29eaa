// The soldier's sound hooks: the values its sound component reads each
// step, the step itself and the step cycle of its movement animation.
#include "Game/Objects/Game/Soldier.h"

#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/SoldierResponse.h"
#include "Scene/Object/IPlayer.h"

namespace game {

void Soldier::getStepCycle(float& length, float& position)
{
    // No movement animation of this build reports a step cycle.
    length = 0.0f;
    position = 0.0f;
}

SoldierSoundView Soldier::soundView()
{
    SoldierSoundView v;
    world::IPlayer* player = getOccupingPlayer();
    v.hasPlayer = player != nullptr;
    v.localFirstPerson = false;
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
    if (m_sound)
        m_sound->update(soundView());
}

} // namespace game

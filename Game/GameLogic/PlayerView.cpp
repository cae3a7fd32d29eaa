// The player's cameras, view and network-facing state: the free camera, the
// camera it looks through, the view distance, and the control state and
// weapon figures that travel to its own client. These belong with the
// player's cameras and network state; until those are built each operation
// here reports that it is not available and refuses.

#include "Game/GameLogic/Player.h"

#include "Core/DebugMessage.h"

#include <set>
#include <string>

namespace game {

namespace {

void playerViewNotBuilt(const char* operation)
{
    static std::set<std::string> logged;
    if (!logged.insert(operation).second)
        return;
    QV_LOG << "Player: " << operation << " is not available on this server yet";
}

} // namespace

void Player::updateViewDistance(float dt)
{
    if (m_respawnLevel > 0.0f) {
        m_respawnLevel -= 3.0f * dt;
        if (m_respawnLevel < 0.0001f)
            m_respawnLevel = 0.0f;
    }
}

world::IObject* Player::getCamera(bool ignoreFreeCamera)
{
    if (!ignoreFreeCamera && m_freeCameraActive && m_freeCamera.get())
        return m_freeCamera.get();
    return m_activeCamera;
}

bool Player::isLocalFirstPerson()
{
    return false;
}

bool Player::createFreeCamera()
{
    playerViewNotBuilt("createFreeCamera");
    return false;
}

bool Player::getCameraTransform(math::Mat4&)
{
    return false;
}

float Player::getFieldOfView()
{
    return 0.0f;
}

void Player::setFieldOfView(float, float)
{
    playerViewNotBuilt("setFieldOfView");
}

int Player::getNetworkId()
{
    return 0;
}

} // namespace game

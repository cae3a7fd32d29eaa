#pragma once
// "AI player": the game-side view of one bot's game player that the AI
// library works through: the player's name, index, team, life, kit and
// spawn group, its soldier's and vehicle's AI objects, its view distance
// and zoom factor. It touches its player only while the player manager
// still holds that player at its index; otherwise it answers as one made
// without a player (index -1, team -1, no objects, false, 0).

#include "AI/Interface/AIPlayerInputRecord.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <string>

namespace world {
class IPlayer;
}

namespace ai {

class IAIObject;

class IAIPlayer {
public:
    virtual ~IAIPlayer() = default;
    // The player while it is current, else null.
    virtual world::IPlayer* getPlayer() = 0;
    // Leaves the factory's table under the old player, enters it under the
    // new one (null: none).
    virtual void setPlayer(world::IPlayer* player) = 0;
    virtual void setPlayerByIndex(int index) = 0;
    virtual std::string getName() = 0;
    virtual int getIndex() = 0;
    virtual bool isAlive() = 0;
    virtual void setAlive(bool alive) = 0;
    virtual bool isManDown() = 0;
    virtual bool isOnLadder() = 0;
    virtual bool isInParachute() = 0;
    virtual void setKitIndex(int kit) = 0;
    virtual int getSpawnGroup() = 0;
    virtual int getKitIndex() = 0;
    // The soldier's AI object; without a soldier a level-8 report and null.
    virtual IAIObject* getDefaultVehicleAIObject() = 0;
    // The soldier's AI object without the report (null without a soldier).
    virtual IAIObject* getDefaultAIObject() = 0;
    // The vehicle's AI object; in a ladder or parachute that of the object
    // it belongs to.
    virtual IAIObject* getVehicleAIObject() = 0;
    virtual float getFieldOfView() = 0;
    // 1.0 without a camera; 1.0 at the field of view 1.2, more as it narrows.
    virtual float getZoomFactor() = 0;
    virtual float getDefaultFieldOfView() = 0;
    virtual float getViewDistance() = 0;
    virtual void setViewDistance(float distance) = 0;
    virtual int getTeam() = 0;
    virtual void setTeam(int team) = 0;
    virtual void setName(const std::string& name) = 0;
    virtual bool isAI() = 0;
    // The camera's world transform; the identity without a camera.
    virtual const math::Mat4& getCameraTransform() = 0;
    // The vehicle's world position; the origin without one.
    virtual math::Vec3 getPosition() = 0;
    // The player's AI input record, which the bot bound to it writes; null
    // while the player is not an AI player or the game keeps no record for
    // it (the bot then writes no input).
    virtual PlayerInputRecord* getAIInput() { return nullptr; }
};

} // namespace ai

#pragma once
// "AI player": the game-side view of one bot's game player that the AI
// library works through: the player's name, index, team, life, kit and
// spawn group, its soldier's and vehicle's AI objects, its view distance
// and zoom factor, the random choice of its kit's items and its death. It
// touches its player only while the player manager still holds that player
// at its index; otherwise it answers as one made without a player (index
// -1, team -1, no objects, false, 0).

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <string>

namespace world {
class IPlayer;
class IObjectTemplate;
} // namespace world

namespace game {
struct PlayerInput;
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
    // The position the player holds in its vehicle.
    virtual int getSeat() = 0;
    virtual bool isAlive() = 0;
    virtual void setAlive(bool alive) = 0;
    virtual bool isManDown() = 0;
    virtual bool isOnLadder() = 0;
    virtual bool isInParachute() = 0;
    virtual void setSpawnGroup(int group) = 0;
    virtual void setKitIndex(int kit) = 0;
    virtual int getSpawnGroup() = 0;
    virtual int getKitIndex() = 0;
    // The control value of the player-control object the player drives (in
    // a ladder or parachute that of the object it belongs to); 0 without a
    // vehicle.
    virtual int getVehicleControlValue() = 0;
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
    // Kills a living player through the server's game logic; nothing while
    // the AI library initialises.
    virtual void killPlayer() = 0;
    virtual void setName(const std::string& name) = 0;
    // The first value of the player's score record; 0 without one.
    virtual int getScore() = 0;
    // Switching on gives the player a zeroed AI input record.
    virtual void setIsAI(bool isAI) = 0;
    virtual bool isAI() = 0;
    // The camera's world transform; the identity without a camera.
    virtual const math::Mat4& getCameraTransform() = 0;
    // The player's AI input record; null while it is no AI player.
    virtual game::PlayerInput* getAIInput() = 0;
    // Hidden by a camouflage, or in a vehicle whose armour reports a level.
    virtual bool isCamouflaged() = 0;
    // The vehicle's world position; the origin without one.
    virtual math::Vec3 getPosition() = 0;
    // The word of item bits of that kind the player holds for the kit.
    virtual int getKitItemSelection(int kit, int team, int kind) = 0;
    // The object template of the kit's item of that kind and number, null
    // when there is none or it names no AI template. matchesKitSlot: the
    // item's slot is the kit's; isAntiAir: its weapon template is an
    // anti-aircraft one.
    virtual world::IObjectTemplate* getKitItemTemplate(int kit, int team, int kind, int number, bool& matchesKitSlot,
                                                       bool& isAntiAir) = 0;
    // Chooses at random the items of the kit the player carries: a squad
    // leader's item, up to two plain items, and an anti-aircraft or slot
    // item. The fourth count is not read.
    virtual void chooseKitItems(int kit, int count0, int count1, int count2, int count3) = 0;
    // The name of the kit template of the player's team and kit; empty
    // without one.
    virtual std::string getKitName() = 0;
    // Tells every client that the player's vehicle fires its automatic
    // controller.
    virtual void fireAutoController() = 0;
};

} // namespace ai

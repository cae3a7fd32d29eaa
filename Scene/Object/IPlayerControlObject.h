#pragma once
// The controllable-object interface (50373) as world objects reach it: the
// object a player is in (vehicles, soldiers and the free camera answer it).
// The vehicles and soldiers implement it; the world's parts and cameras ask
// it who occupies the object and for the view settings of its template.

#include "Core/IRefCounted.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "IO/Input/InputFrame.h"
#include "Scene/Object/IObject.h"

#include <map>
#include <string>
#include <vector>

namespace world {

class IPlayer;

class IPlayerControlObject : public core::IRefCounted {
public:
    // The occupying player or null.
    virtual IPlayer* getOccupingPlayer() = 0;
    // True with an occupant; with includePositions also when any of the
    // object's positions has one.
    virtual bool isOccupied(bool includePositions) = 0;
    virtual int getTeam() = 0;
    // The active weapon of a position (0: the first), or null.
    virtual IObject* getWeapon(int position) = 0;
    // The id number cameras take when their template gives none.
    virtual int getIdNumber() = 0;
    // The follow view's offset and scale of the object's template.
    virtual math::Vec3 getFollowViewOffset() = 0;
    virtual float getFollowViewScale() = 0;
    // The inside view's default level of detail and sub-geometry.
    virtual int getInsideViewLod() = 0;
    virtual int getInsideViewSubGeometry() = 0;
    // The objects of the object's positions.
    virtual const std::vector<IObject*>& getPositionObjects() = 0;
    // The camera object its occupant looks through (none by default).
    virtual IObject* getCamera() { return nullptr; }
    // One step's input of the controlling player (ignored by default).
    virtual void handlePlayerInput(IPlayer*, const io::PlayerInputFrame&, float, int) {}
    // The index of the player who owns the object (a deployed object, a
    // squad vehicle); -1 for none.
    virtual int getOwnerId() { return -1; }

    // Seating. The vehicles, soldiers and cameras that seat players answer
    // these; an object that does not keeps the neutral answers, and the
    // game server then moves the player itself.
    // Takes the player in (quiet: without the entry's own notices); true
    // when the object seated the player (its controlled object is set).
    virtual bool seatPlayer(IPlayer* player, bool quiet)
    {
        (void)player;
        (void)quiet;
        return false;
    }
    // Lets the player out, alive or dead; true when the object put the
    // player in its next object.
    virtual bool unseatPlayer(IPlayer* player)
    {
        (void)player;
        return false;
    }
    virtual bool unseatDeadPlayer(IPlayer* player)
    {
        (void)player;
        return false;
    }
    // The seat below this one lets the player go.
    virtual void releaseSeat(IPlayer* player) { (void)player; }
    // The player of this object is about to move into the target.
    virtual void onPlayerMovingTo(IObject* target) { (void)target; }
    // The soldier sitting in this position, or null.
    virtual IObject* getOccupyingSoldier() { return nullptr; }
    virtual void setTeam(int team) { (void)team; }
    // The position lets its player use the infantry controls.
    virtual bool allowsInfantryControls() { return false; }

    // The rules of the object and its template as the game rules read them;
    // an object without such rules answers with these values.
    virtual bool allowsLeaving() { return true; }
    virtual bool allowsDeploying() { return false; }
    // -1: the template has no such setting.
    virtual int allowsPositionChange() { return -1; }
    // A position that a player may take when it is free.
    virtual bool allowsEntering() { return true; }
    // Object actions: 6 deploy, 10 reload, 12 select function, 26 drop, 41
    // and 42 state changes.
    virtual void performAction(int, IPlayer*) {}
    // The control value (0 to 15), ammunition of the support rules.
    virtual int getControlValue() { return 15; }
    virtual void setControlValue(int value) { (void)value; }
    // The position's auxiliary flag (beside the ducking flag below).
    virtual bool getAuxiliaryFlag() { return false; }
    virtual void setAuxiliaryFlag(bool on) { (void)on; }
    // Ammunition offered to the weapons of a position: the part of the
    // amount that they would not take (the whole amount when they take none);
    // with carryOut false nothing changes.
    virtual float offerAmmunition(int, float amount, bool) { return amount; }
    // The occupants of positions that the ammunition reached get their
    // resupply time.
    virtual void stampResupplyTimes(float) {}
    // Game seconds of the object's own time stamp, against which a supply
    // crate landing on it is judged; long ago for an object without one.
    virtual float getTimeStamp() { return -1.0e9f; }
    // A remote-controlled object keeps the team of the one who placed it.
    virtual bool isRemoteControlled() { return false; }

    // Weapons of a position, as its network state reads and sets them. A
    // position without weapons of its own answers empty lists.
    // The weapons of a fire group (0 to 2).
    virtual const std::vector<IObject*>& getWeapons(int group)
    {
        (void)group;
        return noControlObjects();
    }
    // Every weapon of the position.
    virtual const std::vector<IObject*>& getAllWeapons() { return noControlObjects(); }
    // Makes the weapon the active one of its fire group.
    virtual void setActiveWeapon(IObject* weapon, int group)
    {
        (void)weapon;
        (void)group;
    }
    // A soldier sits visibly in the position and uses his own weapons.
    virtual bool hasVisibleSoldier() { return false; }
    // The position's ducking flag.
    virtual bool isDucking() { return false; }
    virtual void setDucking(bool ducking) { (void)ducking; }

    // The positions of a vehicle. Operations above answer some of them under
    // the names other parts use: the id number is the position id, the
    // follow view's offset and scale are the template's first offset and its
    // scale, the inside view's settings the cockpit's, the control value the
    // ammunition status, the seated soldier the seated object when it is a
    // soldier. Objects that are not positions keep the neutral answers.
    using CameraMap = std::map<int, IObject*>;
    using PositionMap = std::map<int, IObject*>;
    // The object that sits in the position (the occupant's soldier), or null.
    virtual IObject* getChildVehicle() { return nullptr; }
    // Entering and leaving (true: the player is now in the position).
    virtual bool enter(IPlayer* player)
    {
        (void)player;
        return false;
    }
    virtual bool enterFromPosition(IPlayer* player)
    {
        (void)player;
        return false;
    }
    virtual void exit() {}
    virtual void exitKilled() {}
    virtual void resetControl() {}
    // Writes only while the id is -1.
    virtual void setPcoId(int id) { (void)id; }
    // Cameras keyed by their camera index: those a seated object answers
    // when the position has none of its own, and the position's own.
    virtual const CameraMap& getCameras() { return noCameras(); }
    virtual const CameraMap& getOwnCameras() { return noCameras(); }
    virtual void nextCamera() {}
    virtual IObject* getActiveCamera() { return nullptr; }
    virtual void setActiveCamera(int index) { (void)index; }
    virtual void addCamera(IObject* camera) { (void)camera; }
    virtual void removeCamera(IObject* camera) { (void)camera; }
    // Exit points: the soldier's exit point (kind 0) and the position the
    // last exit search found.
    virtual bool getSoldierExitPoint(math::Vec3& out)
    {
        (void)out;
        return false;
    }
    virtual bool getExitPosition(math::Vec3& out)
    {
        (void)out;
        return false;
    }
    virtual bool isControllable() { return false; }
    // The root's positions by id (empty on other positions) and the
    // template's list of position ids.
    virtual const PositionMap& getPositions() { return noCameras(); }
    virtual const std::vector<int>& getPcoPositionIds()
    {
        static const std::vector<int> none;
        return none;
    }
    virtual void addWeapon(IObject* weapon) { (void)weapon; }
    // Makes the weapon active in the first fire group that holds it.
    virtual void activateWeapon(IObject* weapon) { (void)weapon; }
    virtual bool isArtPos() { return false; }
    // The special toggle input: true on the first step of a press only.
    virtual bool checkSpecialToggleWeaponInput(const io::PlayerInputFrame& input)
    {
        (void)input;
        return false;
    }
    virtual bool isSpecialToggleWeaponInput(int action)
    {
        (void)action;
        return false;
    }
    virtual int getSpecialToggleWeaponInput() { return 64; }
    // Team ownership.
    virtual void setDefaultTeam(int team) { (void)team; }
    virtual int getDefaultTeam() { return 0; }
    // The abandoned-vehicle countdown.
    virtual float getTimeToLive() { return -1.0f; }
    virtual void setTimeToLive(float seconds) { (void)seconds; }
    // The restricted exit search; false: the occupant may not leave.
    virtual bool computeExitPosition() { return true; }
    // The parts that receive the occupant's input.
    virtual void addInputPart(IObject* part) { (void)part; }
    virtual void removeInputPart(IObject* part) { (void)part; }
    virtual void rebuildInputParts() {}
    // What the spawner that made the object stored.
    virtual void setSpawnTime(float time) { (void)time; }
    virtual float getSpawnTime() { return -1.0f; }
    virtual void setSpawnerId(int id) { (void)id; }
    virtual int getSpawnerId() { return -1; }
    virtual void setSpawnerAttached(bool attached) { (void)attached; }
    virtual bool isSpawnerAttached() { return false; }
    virtual math::Vec3 getTemplateOffsetB() { return math::Vec3(); }
    virtual int getTemplateIndex() { return -1; }
    virtual float getTemplateFactor() { return 0.0f; }
    // Counters of kinds 1 to 8; other kinds change nothing and read 0.
    virtual void incrementCounter(int kind) { (void)kind; }
    virtual void decrementCounter(int kind) { (void)kind; }
    virtual int getCounter(int kind)
    {
        (void)kind;
        return 0;
    }
    virtual std::string getSoundFilter() { return std::string(); }
    virtual float getShakeFactor() { return 1.0f; }
    // The camera transform seen through the object (its shake, a dead
    // body's view) into out; false, out untouched, when the object changes
    // nothing.
    virtual bool applyCameraShake(const math::Mat4& in, math::Mat4& out)
    {
        (void)in;
        (void)out;
        return false;
    }
    // The position's sprint state.
    virtual bool isSprinting() { return false; }
    virtual void setSprinting(bool on) { (void)on; }
    virtual float getSprintEnergy() { return 1.0f; }
    virtual void setSprintEnergy(float energy) { (void)energy; }
    virtual void setSprintDrainFactor(float factor) { (void)factor; }
    virtual float getSprintFactor() { return 0.0f; }
    // Tag decals of the occupant (a client feature).
    virtual void setDecalHolder(IObject* holder) { (void)holder; }
    virtual IObject* getDecalHolder() { return nullptr; }
    virtual void addDecalRequest(const math::Mat4& request) { (void)request; }
    virtual IObject* getAuxiliaryObject() { return nullptr; }
    virtual bool getAutoUseAbility() { return false; }
    virtual bool hasAuxiliaryView() { return false; }
    virtual bool getNeverDrawAs1p() { return false; }
    // Releases the seated object when it is that one.
    virtual void clearChildVehicle(IObject* object) { (void)object; }
    // Schedules the ground settling once.
    virtual void scheduleSettle() {}
    virtual void setRandomDrive(bool on) { (void)on; }
    virtual void forwardInputToRotationalBundles(const io::PlayerInputFrame& input, float value)
    {
        (void)input;
        (void)value;
    }
    virtual int getSpawnerValueA() { return -1; }
    virtual int getSpawnerValueB() { return -1; }
    virtual int getLinkedObjectPlayerId() { return -1; }
    virtual bool getExitThroughPodLauncher() { return false; }
    // Throttle, yaw, pitch and roll are forced to 0 while frozen.
    virtual void setInputFrozen(bool frozen) { (void)frozen; }
    virtual float getAbilityInVehicleStrengthModifier() { return 1.0f; }
    virtual void setAuxiliaryInt(int value) { (void)value; }
    virtual int getAuxiliaryInt() { return -1; }
    // Soldiers do not collide with the object for a while after a launch.
    virtual void startNoSoldierCollision() {}
    virtual bool isMissileSilo() { return false; }
    // A soldier whose kit names this vehicle's template hands over the
    // kit's value as it enters and as it leaves (ignored by default).
    virtual void onKitEntering(float value) { (void)value; }
    virtual void onKitLeaving(float value) { (void)value; }

protected:
    static const std::map<int, IObject*>& noCameras()
    {
        static const std::map<int, IObject*> none;
        return none;
    }
    static const std::vector<IObject*>& noControlObjects()
    {
        static const std::vector<IObject*> none;
        return none;
    }

protected:
    ~IPlayerControlObject() override = default;
};

// The nearest object from this one upward that answers the interface, and
// that interface; null for none.
inline IObject* findPlayerControlAncestor(IObject* object, IPlayerControlObject** control = nullptr)
{
    for (IObject* o = object; o; o = o->getParent()) {
        if (void* found = o->queryInterface(kIdPlayerControlObject)) {
            if (control)
                *control = static_cast<IPlayerControlObject*>(found);
            return o;
        }
    }
    if (control)
        *control = nullptr;
    return nullptr;
}

} // namespace world

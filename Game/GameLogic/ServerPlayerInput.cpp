// The server's rules of a player's input each step: using and leaving
// objects, firing, dropping, taking deployed objects and kits, reloading,
// selecting functions and changing seats; and the searches behind them (the
// nearest object to enter, the nearest kit).

#include "Game/GameLogic/ServerGameLogic.h"

#include "Core/SimulationClock.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/InputRoutines.h"
#include "Game/Objects/Game/ObjectTreeFunctions.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Common/IGameServer.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/IViewServices.h"
#include "Scene/Object/ObjectUtils.h"

#include "Core/Math/Matrix.h"

#include <algorithm>
#include <cmath>

namespace game {

using world::IObject;
using world::IPlayerControlObject;

namespace {

// Seconds that must pass after an entry or exit stamped by enterNearestObject before it acts
// again. Without the wait, a use key seen in two successive steps could put the player out and
// straight back in.
constexpr float kInputUseDelay = 1.0f;
// Seconds between two kit pickups, counted from the stamp pickUpNearestKit sets on success. Taking
// back a deployed object does not wait for it.
constexpr float kInputKitPickupDelay = 2.0f;
constexpr float kInputKitRadius = 3.0f;
// Reach for a player who pressed use. The search compares squared distances, so this one acts as 9
// and the wider one below as 25.
constexpr float kInputEnterRadiusUse = 3.0f;
// Reach when the search is not started by the use key, as when a spawn point seats a player at
// once.
constexpr float kInputEnterRadius = 5.0f;
// The share of a left object's velocity a soldier takes along.
constexpr float kInputExitVelocityShare = 0.7f;
// Parachutes and pods hand their velocity over themselves.
constexpr int kInputParachuteTemplateClass = 50600;

float inputNow()
{
    return static_cast<float>(core::getGameTime());
}

bool inputIsAi(world::IPlayer* player)
{
    return player->hasFlags({world::PFIsAi, 0});
}

// Leaves out the square root, so callers must compare the result with a squared radius: offsets of
// 1, 2 and 2 give 9, which is just within a radius of 3.
float inputDistanceSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The seats of the object's root: its positions, or the root itself.
std::vector<IObject*> inputSeatsOf(IObject* object)
{
    // Starting at the root makes the list the same whichever seat of the vehicle is passed in.
    // changeSeat relies on that, because a seat's place in the list plus one is the number of its
    // select key.
    IObject* root = world::getRoot(object);
    IPlayerControlObject* control = inputControlOf(root);
    // A root that nobody can control yields an empty list, which callers read as no seat at all.
    if (!control)
        return {};
    std::vector<IObject*> seats = control->getPositionObjects();
    if (seats.empty())
        seats.push_back(root);
    return seats;
}

// The first free seat of the object that may be entered, or null.
IObject* inputFreeSeat(IObject* object)
{
    // List order decides here, not distance: with seat 1 taken and seats 2 and 3 free, seat 2 is
    // returned.
    for (IObject* seat : inputSeatsOf(object)) {
        IPlayerControlObject* control = inputControlOf(seat);
        if (control && !control->getOccupingPlayer() && control->allowsEntering())
            return seat;
    }
    return nullptr;
}

void inputSendFailedSeatChange(world::IPlayer* player)
{
    IGameServerServices* services = getGameServerServices();
    // Checked before the notice is created, so nothing has to be released on this early way out.
    if (!services)
        return;
    auto* notice =
        new PostRemoteEvent(core::kEventCategoryGameLogic, ECGameLogicGLFailedToChangePosition, false, nullptr, 0, 0.0f);
    services->sendEventToConnectedPlayer(notice, player->getIndex());
    // Gives up this function's own reference once the notice has been handed over for sending.
    notice->release();
}

// A soldier leaving a moving object takes part of its motion: the speed
// the template gives a leaving soldier, turned as the object stands, when
// it names one; else 0.7 of the object's velocity. A parachute hands its
// own velocity over in its exit.
void giveExitMotion(IObject* soldier, IObject* left, const math::Vec3& velocity, const math::Mat4& leftMatrix)
{
    // The soldier may be null, since the caller passes whatever the player controls after the
    // exit.
    if (!soldier || !left || world::templateClassOf(left) == kInputParachuteTemplateClass)
        return;
    physics::IPhysicsNode* node = physics::getPhysicsNode(soldier);
    if (!node)
        return;
    world::IObjectTemplate* leftTemplate = left->getTemplate();
    auto* rules = leftTemplate ? static_cast<world::IPlayerControlObjectTemplate*>(
                                     leftTemplate->queryInterface(world::kIdPlayerControlObjectTemplate))
                               : nullptr;
    // A template without the player control interface counts as one with a zero exit speed, so
    // both cases fall through to the shared velocity at the end.
    const math::Vec3 exitSpeed = rules ? rules->getSoldierExitSpeed() : math::Vec3();
    if (exitSpeed.lengthSquared() > 0.0f) {
        math::Vec3 turned;
        // The template's speed is given in the object's own axes. It has to be turned by the
        // object's matrix, or a soldier would be thrown the same world direction however the
        // vehicle stands.
        leftMatrix.rotateVector(exitSpeed, turned);
        node->setVelocity(turned);
        return;
    }
    // Replaces the soldier's velocity instead of adding to it: leaving a vehicle that moves at 20
    // starts him at 14.
    node->setVelocity(velocity * kInputExitVelocityShare);
}

} // namespace

// Runs one step of input in a fixed order. Use comes first because it can change what the player
// controls, and the later steps must act on the new object. The object may be null, so each step
// that needs it or its control interface tests for that.
void ServerGameLogic::handlePlayerInput(world::IPlayer* player, IObject* object, const PlayerInput& input)
{
    // 1.
    if (!player || player->isUsingOverheadView())
        return;
    // A dead player gets through just when the object passed in is his own free camera.
    if (!player->isAlive() && (!object || player->getFreeCamera() != object))
        return;
    world::ISoldier* ownSoldier = world::asSoldier(player->getDefaultVehicle());
    // 2. Deploying takes a deploying weapon, which no object reports yet;
    // every use leaves or enters.
    if (input.isPressed(PIUse) && !(ownSoldier && ownSoldier->isActiveItemBlocking())) {
        // The object is read again after the attempt. Otherwise fire, drop and seat keys of the
        // same step would go to the vehicle just left or the soldier just seated.
        enterNearestObject(player, true);
        object = player->getVehicle();
    }
    IPlayerControlObject* control = inputControlOf(object);
    world::ISoldier* soldier = world::asSoldier(object);
    // 4. Fire.
    const bool fire = input.isPressed(PIFire);
    const bool altFire = input.isPressed(PIAltFire);
    const bool flareFire = input.isPressed(PIFlareFire);
    // One bit for each trigger, so several can be held together: fire with flares gives 1 + 4 = 5.
    const int flags = (fire ? 1 : 0) | (altFire ? 2 : 0) | (flareFire ? 4 : 0);
    if (object && flags != 0) {
        player->setFireFlags(flags);
        forwardFireInputs(flags, player, object, 0);
    }
    // Runs even when no trigger is pressed, which is how released triggers are cleared. A soldier
    // who does not accept firing loses the main fire state, while the other two pass unchanged.
    player->setFireStates(fire && !(soldier && !soldier->acceptsFiring()), altFire, flareFire);
    // 5. Drop.
    if (input.isPressed(PIDrop) && object) {
        // Anything other than a soldier receives the drop key as a plain action, if it can be
        // controlled at all.
        if (!soldier) {
            if (control)
                control->performAction(26, player);
        } else if (soldier->mayDrop()) {
            // Retrieval goes first, and a success rules out the kit pickup, so one press does not
            // do both. The squad beacon is asked for in either case.
            const bool retrieved = retrieveDeployedObject(player, object);
            if (!retrieved && inputNow() - player->getKitPickupTime() > kInputKitPickupDelay && soldier->mayPickUp())
                pickUpNearestKit(player, object, kInputKitRadius);
            if (g_squadManager)
                g_squadManager->retrieveBeacon(player->getIndex());
        }
    }
    // 6., 7.
    if (input.isPressed(PIReload) && control) {
        control->performAction(10, player);
        player->noteReloadRequest();
    }
    if (input.isPressed(PISelectFunc) && control)
        control->performAction(12, player);
    // 8. Weapon keys.
    handleWeaponSelection(player, object, input, 0);
    // 9.
    changeSeat(player, object, input);
    // 10. Views of the camera of an object other than the soldier.
    if (player->isAlive() && !player->isManDown() && object && object != player->getDefaultVehicle())
        selectCameraView(player, input);
}

void ServerGameLogic::selectCameraView(world::IPlayer* player, const PlayerInput& input)
{
    IObject* cameraObject = player->getCamera();
    auto* camera = cameraObject ? static_cast<world::ICamera*>(cameraObject->queryInterface(world::kIdCamera)) : nullptr;
    if (!camera)
        return;
    // Zero stands for no camera key pressed and leaves the view alone. When several keys are down,
    // the earliest in this chain wins.
    int view = 0;
    if (input.isPressed(PICameraMode1)) {
        world::IViewServices* settings = world::getViewServices();
        const bool noseAllowed = settings && settings->getAllowNoseCam();
        // Pressing the first key repeatedly alternates: from inside it goes to the nose view if
        // the settings allow it, and from the nose, or any other view, back to inside. Without
        // view settings the nose view counts as not allowed.
        view = camera->getViewMode() == world::CVMInside && noseAllowed ? world::CVMNose : world::CVMInside;
    } else if (input.isPressed(PICameraMode2)) {
        view = world::CVMChase;
    } else if (input.isPressed(PICameraMode3)) {
        view = world::CVMFrontChase;
    } else if (input.isPressed(PICameraMode4)) {
        view = world::CVMFlyBy;
    }
    if (view != 0)
        camera->setViewMode(view, 0, false);
}

// Moves a seated player to the seat whose number he pressed. Requests that make no sense, such as
// no key, a soldier on foot or a number beyond the last seat, end silently; a request that is
// valid but cannot be met sends the player a failure notice.
void ServerGameLogic::changeSeat(world::IPlayer* player, IObject* object, const PlayerInput& input)
{
    int requested = 0;
    // The lowest pressed number wins. The select keys must have consecutive values, since the loop
    // counts up from the first: i = 2 tests the third key and requests seat 3.
    for (int i = 0; i < 8 && requested == 0; ++i) {
        if (input.isPressed(PIPositionSelect1 + i))
            requested = i + 1;
    }
    IPlayerControlObject* control = inputControlOf(object);
    // A soldier on foot has no seats to change.
    if (requested == 0 || !control || control->allowsPositionChange() == 0 || object == player->getDefaultVehicle())
        return;
    const std::vector<IObject*> seats = inputSeatsOf(object);
    const auto current = std::find(seats.begin(), seats.end(), object);
    world::ISoldier* soldier = world::asSoldier(player->getDefaultVehicle());
    // Seat numbers start at 1 and list places at 0, so a player at place 2 who asks for seat 3 is
    // already there. The test against end() comes first because the difference means nothing when
    // the object is not in the list.
    if ((current != seats.end() && current - seats.begin() + 1 == requested) ||
        (soldier && soldier->isActiveItemBlocking())) {
        inputSendFailedSeatChange(player);
        return;
    }
    // Guards the index below: key 5 in a vehicle of four seats stops here.
    if (requested > static_cast<int>(seats.size()))
        return;
    IObject* target = seats[requested - 1];
    IPlayerControlObject* seat = inputControlOf(target);
    IGameServer* server = findGameServer();
    world::IPlayer* occupant = seat ? seat->getOccupingPlayer() : nullptr;
    if (seat && server && !occupant && seat->allowsEntering()) {
        if (server->setPlayerControlObject(player, target, false, false)) {
            // Stamping zero instead of the present time lifts the wait of enterNearestObject, so a
            // player can leave right after changing seats once the game clock has passed one
            // second.
            player->setLastExitTime(0.0f);
            return;
        }
    } else if (seat && server && occupant && !inputIsAi(player) && inputIsAi(occupant) &&
               !occupant->isAutoController()) {
        // The AI player takes the human's old seat.
        server->exitVehicle(occupant, true, false);
        // The occupant had to leave first to free the target. If the human still cannot be seated,
        // the AI player is put back where he was and the human gets the failure notice below.
        if (server->setPlayerControlObject(player, target, false, false)) {
            server->setPlayerControlObject(occupant, object, false, false);
            return;
        }
        server->setPlayerControlObject(occupant, target, false, false);
    }
    inputSendFailedSeatChange(player);
}

// Does both halves of the use key: a player in a vehicle leaves it, and a player on foot enters
// the closest object with a free seat. Returns true when he changed place, and then stamps the
// time so that the next call has to wait.
bool ServerGameLogic::enterNearestObject(world::IPlayer* player, bool fromUse)
{
    if (!player)
        return false;
    IObject* vehicle = player->getVehicle();
    IObject* soldierObject = player->getDefaultVehicle();
    IObject* freeCamera = player->getFreeCamera();
    if ((freeCamera && vehicle == freeCamera) || player->isFreeCameraView())
        return false;
    world::IArmorComponent* soldierArmor = findArmor(soldierObject);
    // A soldier whose damage state is anything but 0 can neither enter nor leave.
    if (soldierArmor && soldierArmor->getDamageState() != 0)
        return false;
    const float now = inputNow();
    // With a stamp of 10.0 seconds, a call at 10.9 is refused and one at 11.0 goes through.
    if (now - player->getLastExitTime() < kInputUseDelay)
        return false;
    IGameServer* server = findGameServer();
    if (!server)
        return false;
    if (vehicle && vehicle != soldierObject) {
        IPlayerControlObject* control = inputControlOf(vehicle);
        // A refused exit reaches nobody: the game server has nothing to say.
        if (control && !control->allowsLeaving())
            return false;
        // The motion the soldier takes along, read before he is out: the
        // vehicle's as a whole (its root's node).
        physics::IPhysicsNode* vehicleNode = physics::getPhysicsNode(world::getRoot(vehicle));
        const math::Vec3 vehicleVelocity = vehicleNode ? vehicleNode->getVelocity() : math::Vec3();
        // Kept as a copy, together with the velocity, because the exit may change what the vehicle
        // reports.
        const math::Mat4 vehicleMatrix = vehicle->getAbsoluteTransformation();
        if (!server->exitVehicle(player, true, true))
            return false;
        player->setLastExitTime(now);
        // After the exit getVehicle names what the player controls now, normally his soldier, and
        // that object receives the motion.
        giveExitMotion(player->getVehicle(), vehicle, vehicleVelocity, vehicleMatrix);
        return true;
    }
    world::ISoldier* soldier = world::asSoldier(soldierObject);
    if (!soldierObject || (soldier && !soldier->mayEnterObjects()))
        return false;
    const float radius = fromUse ? kInputEnterRadiusUse : kInputEnterRadius;
    const math::Vec3 from = soldierObject->getAbsolutePosition();
    // Holds the squared reach at first and then the squared distance of the best find, so one
    // comparison checks both the range and the nearest.
    float best = radius * radius;
    IObject* chosen = nullptr;
    // A bot gets in through the vehicles' entry points, which the finder
    // lets it reach from farther away: its walk up to a vehicle ends where
    // the vehicle's body stops it, often beyond the reach a human has.
    if (player->hasFlags({world::PFIsAi, 0}))
        if (IPlayerControlObject* seat =
                findEnterableVehicle(from, player->getTeam(), radius, player, fromUse, true, true))
            chosen = static_cast<IObject*>(seat->queryInterface(world::kIdObject));
    // Skipped at once if the finder gave a bot a seat. A bot for whom it found none goes through
    // the same search as a human.
    for (const auto& entry : getPlayerControlObjects()) {
        if (chosen)
            break;
        IObject* candidate = entry.second;
        // Soldiers can be controlled too, so they are sorted out here, or a player could be
        // offered another soldier as a vehicle.
        if (!candidate || candidate == soldierObject || world::asSoldier(candidate))
            continue;
        IPlayerControlObject* control = inputControlOf(candidate);
        // Team 0 is open to both sides; any other team must be the player's own.
        if (!control || (control->getTeam() != 0 && control->getTeam() != player->getTeam()))
            continue;
        const float d = inputDistanceSquared(candidate->getAbsolutePosition(), from);
        // Seats are looked up just for candidates within reach. A full vehicle returns no seat and
        // leaves the best distance as it was, so a farther one with room can still be chosen.
        IObject* seat = d <= best ? inputFreeSeat(candidate) : nullptr;
        if (seat) {
            best = d;
            chosen = seat;
        }
    }
    if (!chosen || !server->setPlayerControlObject(player, chosen, false, false))
        return false;
    // Entering is stamped like leaving, so the next press cannot throw the player out within the
    // same second.
    player->setLastExitTime(now);
    return true;
}

IObject* ServerGameLogic::findNearestKit(const math::Vec3& position, float radius)
{
    if (!world::g_objectManager)
        return nullptr;
    float best = 100000.0f;
    IObject* nearest = nullptr;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        IObject* object = entry.second;
        world::IItem* item = world::asItem(object);
        // A kit whose parent is a soldier is being carried and must not be taken from him.
        if (!item || !item->isKit() || world::asSoldier(object->getParent()))
            continue;
        const float d = inputDistanceSquared(object->getAbsolutePosition(), position);
        // Both limits are squared. The strict comparison keeps the first of two kits at equal
        // distance.
        if (d <= radius * radius && d < best) {
            best = d;
            nearest = object;
        }
    }
    return nearest;
}

bool ServerGameLogic::pickUpNearestKit(world::IPlayer* player, IObject* soldierObject, float radius)
{
    IPlayerControlObject* control = inputControlOf(soldierObject);
    if (!player || !control)
        return false;
    IObject* kit = findNearestKit(soldierObject->getAbsolutePosition(), radius);
    world::IItem* item = world::asItem(kit);
    // Just the nearest kit is considered: if it belongs to the other team nothing is picked up,
    // even with a kit of the own team a little farther off.
    if (!item || item->getItemTeam() != control->getTeam())
        return false;
    giveKit(kit, player, soldierObject);
    player->setKitPickupTime(inputNow());
    return true;
}

// Takes back a deployed object that lies within reach and in front of the soldier, and returns its
// round to the weapon that deployed it. The result tells the drop key whether it still has to look
// for a kit.
bool ServerGameLogic::retrieveDeployedObject(world::IPlayer* player, IObject* soldierObject)
{
    world::ISoldier* soldier = world::asSoldier(soldierObject);
    if (!player || !soldier || !world::g_objectManager)
        return false;
    constexpr float kRetrievalRadius = 3.0f;
    const math::Vec3 from = soldierObject->getAbsolutePosition();
    const math::Mat4& transform = soldierObject->getAbsoluteTransformation();
    // The view direction (the third row) on the ground plane.
    float fx = transform.r(2, 0), fz = transform.r(2, 2);
    const float length = std::sqrt(fx * fx + fz * fz);
    // A view straight up or down has no direction on the ground. It stays zero, and then just an
    // object exactly above or below the soldier can pass the angle test.
    if (length > 0.0f) {
        fx /= length;
        fz /= length;
    }
    float best = kRetrievalRadius * kRetrievalRadius;
    IObject* chosen = nullptr;
    IObject* weapon = nullptr;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        IObject* object = entry.second;
        if (!object || object == soldierObject)
            continue;
        IPlayerControlObject* control = inputControlOf(object);
        // Objects of the player's team pass, and so do those of team 0 unless they are remote
        // controlled. Objects without a control interface have no team to compare and pass as
        // well.
        if (control && control->getTeam() != player->getTeam() &&
            (control->getTeam() != 0 || control->isRemoteControlled()))
            continue;
        const math::Vec3 p = object->getAbsolutePosition();
        const float d = inputDistanceSquared(p, from);
        if (d > best)
            continue;
        float dx = p.x - from.x, dz = p.z - from.z;
        const float flat = std::sqrt(dx * dx + dz * dz);
        // The quotient is the cosine of the angle between view and object, and 0.9 allows about 26
        // degrees to either side. Looking along x, an offset of (2, 0.5) gives 0.97 and passes,
        // while (1, 1) gives 0.71 and is skipped. Height plays no part.
        if (flat > 0.0f && (dx * fx + dz * fz) / flat < 0.9f)
            continue;
        IObject* deployer = soldier->findRetrievingWeapon(object->getTemplate());
        if (!deployer)
            continue;
        // Set after the last test, so a near object that no weapon can take back does not hide a
        // farther one that can be.
        best = d;
        chosen = object;
        weapon = deployer;
    }
    if (!chosen)
        return false;
    soldier->addRound(weapon);
    // The armor is told while the object still exists; deleting comes last.
    if (world::IArmorComponent* armor = findArmor(chosen))
        armor->onRetrieved();
    world::g_objectManager->deleteObject(chosen);
    return true;
}

void ServerGameLogic::moveFreeCameraToVehicle()
{
    // Only a local player has a free camera to move; a dedicated server has
    // none.
}

} // namespace game

// The game server's control objects and world objects: seating players in
// objects and taking them out, and making and removing objects on behalf of
// the game with the events that tell the clients.

#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/Math/Matrix.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PhysicsUpdate.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Common/ITitanManager.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Game/Objects/GameLogicComp/GameEventNames.h"
#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"
#include "Game/Objects/GameLogicComp/PythonTemplate.h"
#include "IO/Input/InputManager.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"

namespace game {

namespace {

constexpr int kObjectsClassIdFreeCamera = 38027;
constexpr int kObjectsClassIdLadder = 40006;
constexpr std::uint32_t kObjectsCreatedFlag = 0x20000;

// The game events of this file (channel 1).
constexpr int kObjectsGameEventDestroyObject = 1;
constexpr int kObjectsGameEventCreateObject = 3;
constexpr int kObjectsGameEventEnterVehicle = 9;
constexpr int kObjectsGameEventExitVehicle = 11;

// The script events of entering and leaving.
constexpr int kObjectsScriptEnterVehicle = 22;
constexpr int kObjectsScriptExitVehicle = 23;
constexpr int kObjectsScriptPlayerSpawn = 24;

// An object without a template gives 0, as a null object does, so callers can compare with a class
// id without checking first.
int objectsClassOf(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getClassId() : 0;
}

// The component belongs to the object's template, not to the object. What is set on it is
// therefore not tied to one object, which is why setPlayerControlObject restores the exit flag.
world::IPlayerControlObjectTemplate* objectsVehicleComponent(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? static_cast<world::IPlayerControlObjectTemplate*>(t->queryInterface(world::kIdPlayerControlObjectTemplate))
             : nullptr;
}

// Zero means either that the object is not networkable or that it has not been given an id yet. In
// both cases clients have no id by which to find it.
int objectsNetworkId(world::IObject* object)
{
    NetworkableBase* n = networkableOf(object);
    return n ? n->id : 0;
}

void objectsGameEvent(int id, void* data)
{
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryGame, id, data);
}

bool objectsIsLocalPlayer(world::IPlayer* player)
{
    return world::g_playerManager && player && world::g_playerManager->getLocalPlayer() == player;
}

// For a player who is not the local one this does nothing, so callers need not ask first.
void objectsActivateControlMap(world::IPlayer* player, const char* name)
{
    if (objectsIsLocalPlayer(player) && io::g_inputManager)
        io::g_inputManager->setPlayerInputControlMap(name);
}

// The nearer titan (teams 1 and 2) to a position in the horizontal plane,
// with its horizontal distance; null without titans.
world::IObject* objectsNearestTitan(const math::Vec3& from, float& distance)
{
    world::IObject* nearest = nullptr;
    if (!g_titanManager)
        return nullptr;
    for (int team : {1, 2}) {
        world::IObject* titan = g_titanManager->getTitanObject(team);
        if (!titan)
            continue;
        const math::Vec3 at = titan->getAbsolutePosition();
        // Height is left out: a titan 30 away in x and 40 in z is at distance 50, however high it
        // stands.
        const float d = std::hypot(at.x - from.x, at.z - from.z);
        // The first finite distance is taken without looking at the caller's value, so distance
        // needs no start value. On a tie team 1 stays, and a titan with a broken position is
        // passed over. With a null result, distance is left untouched.
        if (std::isfinite(d) && (!nearest || d < distance)) {
            nearest = titan;
            distance = d;
        }
    }
    return nearest;
}

// Turns an object, where it stands, to look horizontally toward a point.
void objectsFaceToward(world::IObject* object, const math::Vec3& target)
{
    const math::Vec3 at = object->getAbsolutePosition();
    math::Mat4 turned;
    // Giving the target the object's own height keeps the look level. A nonzero result means that
    // no rotation could be built, and the object then stays as it was.
    if (turned.setLookAt(at, math::Vec3(target.x, at.y, target.z), math::Vec3(0.0f, 1.0f, 0.0f)) != 0)
        return;
    // The translation is written again so that only the rotation of the look-at matrix takes
    // effect and the object does not move.
    turned.setTranslation(at);
    object->setAbsoluteTransformation(turned);
}

// Turns an object, where it stands, to the heading of another: it looks
// horizontally the way the other faces.
void objectsTakeHeading(world::IObject* object, world::IObject* from)
{
    // Row 2 is the forward axis. Its x and z give a point just ahead of the object: a forward of
    // (0.6, 0.8, 0) leads to a point 0.6 along x at the same height, so the pitch is not taken
    // over.
    const math::Vec3 forward = from->getAbsoluteTransformation().getRow(2);
    const math::Vec3 at = object->getAbsolutePosition();
    objectsFaceToward(object, math::Vec3(at.x + forward.x, at.y, at.z + forward.z));
}

} // namespace

const char* inputControlMapFor(bool infantry, int firstKind, int secondKind)
{
    if (infantry)
        return "InfantryPlayerInputControlMap";
    // A first kind of 4 hands the choice to the second kind. The pair (4, 2) gives the air map and
    // (2, 1) does too, while (4, 4) falls through to the land map.
    switch (firstKind == 4 ? secondKind : firstKind) {
    case 1:
        return "SeaPlayerInputControlMap";
    case 2:
        return "AirPlayerInputControlMap";
    case 3:
        return "HelicopterPlayerInputControlMap";
    default:
        return "LandPlayerInputControlMap";
    }
}

// The class test accepts any free camera, whoever owns it. The second test also accepts the
// player's own camera object when its class is a different one.
bool GameServer::isFreeCameraOf(world::IPlayer* player, world::IObject* object)
{
    if (!object)
        return false;
    if (objectsClassOf(object) == kObjectsClassIdFreeCamera)
        return true;
    IServerPlayer* face = player ? playerAt(player->getIndex()) : nullptr;
    return face && face->getFreeCamera() == object;
}

// Leaves the old object, turns the new one, seats the player, and then tells the game, the clients
// and the scripts. False means that the request was refused before anything changed. quiet is
// passed to the seat and holds back the enter event to the clients, but not the scripts.
bool GameServer::setPlayerControlObject(world::IPlayer* player, world::IObject* object, bool makeDefault, bool quiet)
{
    if (!player || !object) {
        QV_DEBUG_MESSAGE(core::DLLog, "player && vehicle") << "setPlayerControlObject without a player or an object";
        return false;
    }
    // A ladder is climbed through its own seat, never entered this way.
    if (objectsClassOf(object) == kObjectsClassIdLadder) {
        QV_DEBUG_MESSAGE(core::DLLog, "vehicle->getTemplate()->getClassID() != CID_LadderContainerTemplate")
            << "refused to seat player " << player->getIndex() << " in a ladder container";
        return false;
    }
    world::IObject* soldier = player->getDefaultVehicle();
    const bool targetIsFreeCamera = isFreeCameraOf(player, object);

    // Leave the object the player sits in first, keeping that object's exit
    // flag as it was.
    world::IObject* current = player->getVehicle();
    // There is nothing to leave when the player is in his own soldier. Going to the soldier or to
    // the free camera skips this exit too, so no exit event is sent from here for those moves.
    if (current && current != soldier && object != soldier && !targetIsFreeCamera) {
        if (world::IPlayerControlObjectTemplate* leaving = objectsVehicleComponent(current)) {
            const bool savedExitFlag = leaving->getExitFlag();
            // exitVehicle takes no argument for this flag, so it is raised on the component just
            // for the duration of the call and put back afterwards.
            if (leaving->exitsWithFlagOnSwitch())
                leaving->setExitFlag(true);
            // Clients get the exit event before the enter event, and they get it even when quiet
            // is set. A living player is normally back in his soldier after this line.
            exitVehicle(player, true, true);
            leaving->setExitFlag(savedExitFlag);
        }
    }

    world::IPlayerControlObject* seat = nullptr;
    // The seat can belong to an object further up, while the component below comes from the given
    // object itself. Either of them can be null without the other being so.
    world::findPlayerControlAncestor(object, &seat);
    world::IPlayerControlObjectTemplate* component = objectsVehicleComponent(object);

    // The object turns as the soldier faces and stays where it is.
    if (component && component->takesOccupantOrientation() && soldier && soldier != object) {
        math::Mat4 turned = soldier->getAbsoluteTransformation();
        turned.setTranslation(object->getAbsolutePosition());
        object->setAbsoluteTransformation(turned);
    }

    // Boarding near a titan: the object, its seat camera and a soldier's
    // look face the nearer titan.
    const float boarding = component ? component->getBoardingDistance() : 0.0f;
    // A boarding distance of 0 turns this off. The distance is measured from the soldier, not from
    // the object: with a boarding distance of 20, a titan at 15 counts and one at exactly 20 does
    // not.
    if (boarding != 0.0f && soldier) {
        float distance = 0.0f;
        world::IObject* titan = objectsNearestTitan(soldier->getAbsolutePosition(), distance);
        if (titan && distance < boarding) {
            const math::Vec3 toward = titan->getAbsolutePosition();
            objectsFaceToward(object, toward);
            if (world::IObject* camera = seat ? seat->getCamera() : nullptr)
                objectsTakeHeading(camera, object);
            if (ISoldier* looking = asGameSoldier(object))
                looking->setPitch(0.0f);
        }
    }

    // A seat left holding a soldier of its own without a player drops it.
    if (seat && !seat->getOccupingPlayer()) {
        // This has to happen before the player is seated, because afterwards the seat has an
        // occupant and the leftover soldier would no longer be recognised.
        if (world::IObject* leftover = seat->getOccupyingSoldier())
            destroyObject(leftover);
    }

    world::IPlayerControlObject* from = nullptr;
    world::findPlayerControlAncestor(player->getVehicle(), &from);
    // The old object is told while the player still sits in it, so this has to stay ahead of the
    // seating.
    if (from)
        from->onPlayerMovingTo(object);

    // The player is put into the object directly if there is no seat, if the seat refuses, or if
    // seating left him without a vehicle. One of the two ways must set it, as the code below goes
    // by getVehicle.
    if (!seat || !seat->seatPlayer(player, quiet) || !player->getVehicle())
        player->setVehicle(object, -1, false);

    // The seat camera keeps the soldier's heading and a soldier seat his
    // look pitch.
    world::IObject* seatCamera = seat ? seat->getCamera() : nullptr;
    if (seatCamera && component && component->getMaintainCameraOnEnter() && soldier) {
        objectsTakeHeading(seatCamera, soldier);
        // These two are soldiers and hide the outer from, which is the seat being left. Comparing
        // them avoids copying a soldier's pitch onto itself.
        ISoldier* from = asGameSoldier(soldier);
        ISoldier* to = asGameSoldier(object);
        if (from && to && to != from)
            to->setPitch(from->getPitch());
    }

    // From here on the code goes by what the player really controls, which need not be the object
    // that was asked for.
    world::IObject* controlled = player->getVehicle();
    if (controlled)
        disableObjectTreePhysics(controlled, false);
    if (makeDefault)
        player->setDefaultVehicle(controlled);

    objectsGameEvent(kObjectsGameEventEnterVehicle, player);

    const int networkId = objectsNetworkId(controlled);
    const bool infantry = seat && seat->allowsInfantryControls();
    // Without a network id clients could not find the object, so neither they nor the scripts are
    // told. Moves into a free camera stay silent as well.
    if (networkId != 0 && !isFreeCameraOf(player, controlled)) {
        if (!quiet) {
            auto* entered = new EnterVehicleEvent(player->getIndex(), networkId, makeDefault);
            sendEventToReadyClients(entered);
            entered->release();
        }
        // Taking control of a soldier is reported to the scripts as a spawn, and of anything else
        // as entering a vehicle. A handler for one does not see the other.
        if (objectsClassOf(controlled) == world::kClassIdSoldierTemplate)
            dispatchScriptEvent(kObjectsScriptPlayerSpawn, {ScriptValue::player(player), ScriptValue::object(controlled)});
        else
            dispatchScriptEvent(kObjectsScriptEnterVehicle,
                                {ScriptValue::player(player), ScriptValue::object(controlled), infantry ? 1 : 0});
    }

    if (objectsIsLocalPlayer(player)) {
        // soldier was read before makeDefault could replace the default vehicle. On a first spawn
        // this comparison can therefore fail, and the infantry map then depends on the seat or on
        // a missing component.
        const bool toSoldier = controlled && controlled == soldier;
        world::IPlayerControlObjectTemplate* kinds = objectsVehicleComponent(controlled);
        objectsActivateControlMap(player, inputControlMapFor(infantry || toSoldier || !kinds,
                                                             kinds ? kinds->getVehicleCategory() : 0,
                                                             kinds ? kinds->getSecondVehicleCategory() : 0));
    }
    return true;
}

// Gets the player out of the seat, returns him to his soldier if he is alive, and then reports the
// exit. The two switches work separately: one for the clients' event, one for the script event.
// The game event goes out whatever they say.
bool GameServer::exitVehicle(world::IPlayer* player, bool sendEvent, bool notifyScripts)
{
    if (!player)
        return false;
    world::IObject* object = player->getVehicle();
    world::IPlayerControlObject* seat = nullptr;
    world::IObject* seatObject = world::findPlayerControlAncestor(object, &seat);
    objectsActivateControlMap(player, "InfantryPlayerInputControlMap");

    if (seatObject)
        enableObjectTreePhysics(seatObject, false);

    world::IObject* soldier = player->getDefaultVehicle();
    if (player->isAlive()) {
        if (seat) {
            world::IPlayerControlObject* above = nullptr;
            world::findPlayerControlAncestor(seatObject->getParent(), &above);
            // If the seat hangs below another controllable object, that one gives up its place for
            // the player first, while he is still in the seat.
            if (above)
                above->releaseSeat(player);
            seat->unseatPlayer(player);
        }
        // A seat that let the player out into nothing hands it back to its
        // soldier.
        world::IObject* now = player->getVehicle();
        // Unseating may leave the player with nothing or still in the old object, and both cases
        // need the soldier. The last test keeps a player who is leaving his soldier from being put
        // straight back into it.
        if ((!now || now == object) && soldier && soldier != object)
            player->setVehicle(soldier, -1, false);
        if (world::IObject* controlled = player->getVehicle()) {
            disableObjectTreePhysics(controlled, false);
            resetObjectTreePhysics(controlled, false);
        }
    } else if (seat) {
        // A dead player is not handed back to his soldier, and no physics is reset for him.
        seat->unseatDeadPlayer(player);
    }

    const bool automatic = player->isAutoController();
    // object was read at the top, since the player may control something else by now. The report
    // has to name what was left, not what was entered.
    if (object && !isFreeCameraOf(player, object) && objectsClassOf(object) != kObjectsClassIdLadder) {
        objectsGameEvent(kObjectsGameEventExitVehicle, player);
        if (sendEvent && !automatic) {
            // The second value tells the clients that the player left because he is dead. In
            // pregame sendsAllowed drops the event, while the game event above has already gone
            // out.
            auto* exited = new ExitVehicleEvent(player->getIndex(), !player->isAlive());
            sendEventToReadyClients(exited);
            exited->release();
        }
        if (notifyScripts && !automatic && objectsClassOf(object) != world::kClassIdSoldierTemplate)
            dispatchScriptEvent(kObjectsScriptExitVehicle, {ScriptValue::player(player), ScriptValue::object(object)});
        // The script triggers see the player's new object at once.
        if (!automatic && g_pythonHost && g_pythonHost->isEnabled())
            g_pythonHost->dispatchTriggerEvents(player->getVehicle());
    }
    // A player under automatic control ends without a vehicle, even if the steps above gave him
    // his soldier. This comes last so that the report above is finished first.
    if (automatic)
        player->setVehicle(nullptr, -1, false);
    return true;
}

// Creates, places and marks the object, sets its team, and then tells the game, the clients and
// the scripts in that order. A spawn handler therefore finds the object already registered and
// announced. Null means that no object was made.
world::IObject* GameServer::createObject(const ObjectCreationRecord& record)
{
    if (!record.objectTemplate || !world::g_objectManager)
        return nullptr;
    math::Mat4 transform;
    // The angles go in negated and in reverse order: a rotation of (10, 20, 30) is passed as -30,
    // -20, -10.
    transform.setRotationDegrees(-record.rotation.z, -record.rotation.y, -record.rotation.x);
    transform.setTranslation(record.position);
    world::IObject* object = world::g_objectManager->createObject(record.objectTemplate, 0, &transform);
    if (!object)
        return nullptr;
    object->updateFlags(kObjectsCreatedFlag, 0);
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    // The team is set before the create event, so a listener that asks the object for its team
    // gets the new one.
    if (control)
        control->setTeam(record.team);

    objectsGameEvent(kObjectsGameEventCreateObject, object);

    announceCreatedObject(record, object);

    // The template's spawn event reaches the scripts; its once-only marks
    // start afresh.
    if (ScriptEventRuntime* scriptEvents = findScriptEventsUp(object)) {
        PythonTemplate* scriptTemplate = scriptEvents->getTemplate();
        const int spawnEvent = scriptTemplate ? scriptTemplate->getOnSpawnEvent() : kNoGameEvent;
        if (spawnEvent != kNoGameEvent)
            dispatchScriptEvent(spawnEvent, {ScriptValue::object(object)});
        // The marks are cleared after the spawn event, so whatever its handler did to them is
        // undone as well.
        scriptEvents->setFirstFlag(false);
        scriptEvents->setSecondFlag(false);
    }
    return object;
}

// A networked object reaches the connections and the clients hear of it.
void GameServer::announceCreatedObject(const ObjectCreationRecord& record, world::IObject* object)
{
    NetworkableBase* networkable = networkableOf(object);
    if (!networkable)
        return;
    if (networkable->id != 0) {
        // Known already: the ready connections take it up at their next
        // scoping.
        for (auto& entry : m_connections) {
            if (entry.second->state >= 3)
                entry.second->dirty = true;
        }
    } else if (g_networkManager) {
        g_networkManager->registerObject(object, 0);
    }
    // The id has to be read after the registration, which may have just assigned it. If it is
    // still 0, nothing is sent.
    const int networkId = networkable->id;
    if (networkId == 0)
        return;
    const int templateId = record.objectTemplate->getTemplateId();
    // A kit has its own event, which takes neither team nor rotation. It goes to ready clients
    // whatever readyClientsOnly says; that switch counts for other objects.
    if (record.objectTemplate->getClassId() == kClassIdKitTemplate) {
        auto* kit = CreateKitEvent::forKit(object, templateId, networkId, record.position);
        sendEventToReadyClients(kit);
        kit->release();
    } else {
        auto* created = new CreateObjectEvent(templateId, networkId, record.team, record.position, record.rotation);
        // Ready means state 3 or higher; the other way also reaches connections in states 1 and 2.
        if (record.readyClientsOnly)
            sendEventToReadyClients(created);
        else
            sendEventToAll(created);
        created->release();
    }
}

void GameServer::renewPlayerKit(int kitIndex, int playerIndex)
{
    world::IPlayer* player = world::g_playerManager ? world::g_playerManager->getPlayer(playerIndex) : nullptr;
    // The game logic takes the player first and the kit second, the reverse of this method. An
    // unknown player or missing logic makes the call do nothing.
    if (GameLogic* logic = getGameLogic(); logic && player)
        logic->renewPlayerKit(player, kitIndex);
}

// Makes one object of the template without a transform, registers it if this side is the server,
// and destroys it at once. None of the events of createObject are sent for it.
void GameServer::registerObject(world::IObjectTemplate* objectTemplate)
{
    if (!objectTemplate || !world::g_objectManager)
        return;
    world::IObject* object = world::g_objectManager->createObject(objectTemplate, 0, nullptr);
    if (!object)
        return;
    NetworkableBase* networkable = networkableOf(object);
    // An id other than 0 shows that creation has already registered the object, and a second
    // registration is avoided.
    if (networkable && networkable->id == 0 && g_networkManager && g_gameLogic && g_gameLogic->isServer())
        g_networkManager->registerObject(object, 0);
    destroyObject(object);
}

// Has to run before destroyLeavingPlayersCamera, because it clears the player's pointer to the
// camera that the other method deletes.
void GameServer::unseatLeavingPlayer(IServerPlayer* player)
{
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* seated = players && player ? players->getPlayer(player->getIndex()) : nullptr;
    if (!seated)
        return;
    world::IObject* camera = player->getFreeCamera();
    // 1. A living player, or one still seated in something other than its
    // free camera, dies first.
    world::IObject* vehicle = seated->getVehicle();
    // A dead player in his free camera is not killed again. One who is dead but still sits in a
    // tank goes through killPlayer, as does anyone alive.
    if (((vehicle && vehicle != camera) || seated->isAlive()) && g_gameLogic)
        g_gameLogic->killPlayer(seated, true, false);
    // 2. Whatever it still sits in, it leaves. Only the free camera is
    // expected here; any other object stays in the world (others may use
    // it), the player just gets out.
    vehicle = seated->getVehicle();
    // The vehicle was read again because killPlayer may have moved the player; the value from
    // before could name an object he has already left.
    if (vehicle) {
        if (vehicle != camera) {
            world::IObjectTemplate* t = vehicle->getTemplate();
            // Reported, not fatal: the player is going either way.
            core::DebugMessage(core::DLWarning, "Game/GameServer/GameServer", __LINE__,
                               "vehicle == player->getFreeCamera()")
                    .stream()
                << "not freeCamera at destroyPlayer, currentVehicle:" << (t ? t->getName() : std::string("?"));
        }
        exitVehicle(seated, true, true);
    }
    // 3.
    vehicle = seated->getVehicle();
    // This goes by class and not by the player's own camera, so any free camera passes. It only
    // reports; nothing is changed here.
    if (vehicle && objectsClassOf(vehicle) != kObjectsClassIdFreeCamera) {
        world::IObjectTemplate* t = vehicle->getTemplate();
        core::DebugMessage(core::DLWarning, "Game/GameServer/GameServer", __LINE__,
                           "!vehicle || vehicle->getTemplate()->getClassID() == CID_FreeCameraTemplate")
                .stream()
            << "destroyPlayer, sitting in illegal vehicle:" << (t ? t->getName() : std::string("?"));
    }
    // The free camera goes with the player (destroyLeavingPlayersCamera);
    // nothing may point at it afterwards.
    if (camera && seated->getVehicle() == camera)
        seated->setVehicle(nullptr, -1, false);
}

void GameServer::destroyLeavingPlayersCamera(IServerPlayer* player)
{
    if (world::IObject* camera = player ? player->getFreeCamera() : nullptr)
        destroyObject(camera);
}

bool GameServer::destroyObject(world::IObject* object)
{
    if (!object || !world::g_objectManager)
        return false;
    // The manager's own answer is not looked at, so true means that the deletion was requested,
    // not that it was confirmed.
    world::g_objectManager->deleteObject(object);
    return true;
}

void GameServer::onNetworkableDestroyed(world::IObject* object)
{
    if (!object)
        return;
    // This comes before the check of the id, so the game also hears of objects that are not
    // networked. The object must still be usable here, as its parent is asked for at the end.
    objectsGameEvent(kObjectsGameEventDestroyObject, object);
    NetworkableBase* networkable = networkableOf(object);
    const int networkId = networkable ? networkable->id : 0;
    if (networkId == 0)
        return;
    // The entry has to be looked up before the object is unregistered, because the ghost managers
    // need it to mark their ghosts for removal.
    RegistrationEntry* entry = g_networkManager ? g_networkManager->lookupIdEntry(networkable->id) : nullptr;
    for (auto& item : m_connections) {
        GhostManager* ghosts = item.second->getGhostStream();
        if (!ghosts)
            continue;
        if (entry)
            ghosts->markForRemoval(entry);
        // The object stops being sendable: its id may be given to another.
        ghosts->removeFromReleaseSet(static_cast<std::uint16_t>(networkId));
    }
    // The keep flag is the AI's description of the root; without the AI it
    // is always set.
    auto* destroyed = new DestroyObjectEvent(networkId, true);
    // In pregame this event is dropped by sendsAllowed, but the ghosts above are marked and the
    // registration below is ended all the same.
    sendEventToReadyClients(destroyed);
    destroyed->release();
    // Only an object without a parent is unregistered here; for a child this method leaves the
    // registration alone. It stands last because the steps above still work with the id and its
    // entry.
    if (!object->getParent() && g_networkManager)
        g_networkManager->unregisterObject(networkable->id);
}

} // namespace game

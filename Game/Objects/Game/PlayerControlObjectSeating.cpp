// The player-controlled object's entering and leaving: entry from outside
// and from another position, exit alive or dead, the exit points and the
// restricted exit search, and the team the vehicle takes from its
// occupants.

#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/AutoControllerLink.h"

#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Game/Common/AIEvents.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Game/Kit.h"
#include "Game/Objects/Game/ObjectTreeFunctions.h"
#include "Game/Objects/Game/RemoteControlledObject.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Game/Objects/Weapons/WeaponRuntimeComponents.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ITeamChangeComponent.h"
#include "Scene/Object/ObjectCollisionUtils.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <sstream>
#include <string>

namespace game {

namespace {

void* pcoSeatingCounterpart(world::IObject* object)
{
    return object ? object->getExtension(world::kExtAICounterpart, world::kExtAICounterpart) : nullptr;
}

// Registers every remote-controlled object of the tree below the object
// again, so the rules see the team it now stands for.
void pcoSeatingReRegisterRemoteControlled(world::IObject* object)
{
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling()) {
        if (auto* remote = dynamic_cast<RemoteControlledObject*>(child))
            remote->reRegister(true);
        pcoSeatingReRegisterRemoteControlled(child);
    }
}

// Every spawn point of the object's tree, the object included.
template <class F>
void pcoSeatingForEachSpawnPoint(world::IObject* object, F&& visit)
{
    if (!object)
        return;
    if (auto* point = static_cast<ISpawnPoint*>(object->queryInterface(kIdSpawnPoint)))
        visit(point);
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        pcoSeatingForEachSpawnPoint(child, visit);
}

// The spawn points a player's soldier carries are told whether he sits in a
// vehicle.
void pcoSeatingTellCarriedSpawnPoints(world::IPlayer* player, bool inside)
{
    pcoSeatingForEachSpawnPoint(player ? player->getDefaultVehicle() : nullptr,
                                [inside](ISpawnPoint* point) { point->setObjectEnterOnSpawn(inside); });
}

// Takes the object out of its parent's tree, when it has one.
void pcoSeatingDetach(world::IObject* object)
{
    if (world::IObject* parent = object->getParent())
        parent->removeChild(object);
}

// The occupants of the root's positions for the seating traces: one line
// each, with the player's team and the position's.
std::string pcoSeatingOccupants(world::IObject* object)
{
    std::ostringstream out;
    auto* root = static_cast<world::IPlayerControlObject*>(world::getPlayerControlObject(world::getRoot(object)));
    if (!root)
        return out.str();
    for (const auto& entry : root->getPositions()) {
        auto* position = asPlayerControlObject(entry.second);
        world::IPlayer* occupant = position ? position->getOccupingPlayer() : nullptr;
        if (!occupant)
            continue;
        out << '\n'
            << occupant->getName() << " Id: " << occupant->getIndex() << " Team: " << occupant->getTeam()
            << " in position " << (position->pcoTemplate() ? position->pcoTemplate()->getName() : std::string())
            << " with team " << position->getTeam();
    }
    return out.str();
}

// The first lines of the enter and exit traces.
void pcoSeatingTraceHead(const char* banner, const char* verb, world::IPlayer* player, PlayerControlObject& position,
                         const char* before)
{
    QV_DEBUG_MESSAGE(core::DLDebug, "")
        << banner << '\n'
        << (player->hasFlags({world::PFIsAi, 0}) ? "Bot " : "Player ") << player->getName() << " Id: "
        << player->getIndex() << verb
        << (position.pcoTemplate() ? position.pcoTemplate()->getName() : std::string()) << '\n'
        << "Pco team: " << position.getTeam() << " Player team: " << player->getTeam() << '\n'
        << before << pcoSeatingOccupants(&position);
}

void pcoSeatingTraceTail(const char* after, PlayerControlObject& position)
{
    QV_DEBUG_MESSAGE(core::DLDebug, "")
        << after << '\n'
        << "Pco team: " << position.getTeam() << '\n'
        << "Players in vehicle:" << pcoSeatingOccupants(&position) << '\n'
        << "-----------------------------";
}

} // namespace

bool PlayerControlObject::seatPlayer(world::IPlayer* player, bool quiet)
{
    return quiet ? enterFromPosition(player) : enter(player);
}

bool PlayerControlObject::unseatPlayer(world::IPlayer* player)
{
    if (!m_player || m_player != player)
        return false;
    exit();
    return true;
}

bool PlayerControlObject::unseatDeadPlayer(world::IPlayer* player)
{
    if (!m_player || m_player != player)
        return false;
    exitKilled();
    return true;
}

bool PlayerControlObject::enter(world::IPlayer* player)
{
    if (!player)
        return false;
    pcoSeatingTraceHead("------ENTER VEHICLE------------------", " enters ", player, *this,
                        "Players in vehicle before enter:");
    m_enteredFlag = true;
    if (m_isOccupied && m_player) {
        if (!m_player->hasFlags({world::PFIsAi, 0})) {
            // A human holds the position.
            return false;
        }
        // A bot makes room: the game server takes it out with its notices.
        world::IPlayer* bot = m_player;
        bot->addRef();
        if (IGameServer* server = findGameServer())
            server->exitVehicle(bot, true, true);
        if (m_player == bot)
            exit();
        bot->release();
    }
    return enterCommon(player, false);
}

bool PlayerControlObject::enterFromPosition(world::IPlayer* player)
{
    if (!player)
        return false;
    m_enteredFlag = true;
    return enterCommon(player, true);
}

bool PlayerControlObject::enterCommon(world::IPlayer* player, bool fromPosition)
{
    if (m_pcoTemplate)
        m_sprint.configure(m_pcoTemplate->m_sprintDissipationTime, m_pcoTemplate->m_sprintRecoverTime,
                           m_pcoTemplate->m_sprintLimit, 1.0f, 1.0f);
    m_sprint.reset();
    m_keepAwakeTimer = -1.0f;
    updateFlags(world::OFHasUpdate, 0);
    setDucking(false);
    player->addRef();
    if (m_player)
        m_player->release();
    m_player = player;
    m_isOccupied = true;
    world::IObject* seated = player->getVehicle();
    if (seated && seated != this) {
        m_childVehicle = world::ObjectHandlePtr(seated->getHandle());
        // The soldier sits down upright, as the position now is; the duck
        // state he brought from another seat does not come with him.
        if (Soldier* soldier = seatedSoldier())
            soldier->setInVehicleDucking(m_ducking);
    }
    m_randomDrive = false;
    for (int g = 0; g < kWeaponGroups; ++g)
        if (!m_weaponGroups[g].empty())
            setActiveWeapon(m_weaponGroups[g].front(), g);
    if (world::IObject* object = m_childVehicle.get()) {
        world::IObject* seat = fromPosition ? nullptr : m_seatObject.get();
        pcoSeatingDetach(object);
        if (seat) {
            seat->addChild(object);
            if (m_pcoTemplate)
                object->setTransformation(m_pcoTemplate->getSeatTransform());
        } else {
            addChild(object);
            object->updateFlags(world::OFIsDisabled, 0);
        }
    }
    if (m_seatAnimation)
        m_seatAnimation->reset();
    // A crew position dresses the seated soldier's kit in its crew parts.
    if (!fromPosition && m_pcoTemplate && m_pcoTemplate->m_crewKitIndex != -1)
        if (Soldier* soldier = seatedSoldier())
            if (Kit* kit = asKit(soldier->getKit()))
                kit->selectGeometry(m_pcoTemplate->m_crewKitIndex);
    if (!player->setVehicle(this, m_pcoId, fromPosition)) {
        // The player was turned away: his soldier, told he was boarding this
        // position, is no longer marked in it nor hides his kit.
        if (Soldier* soldier = seatedSoldier()) {
            world::IPlayerControlObject* usedPosition = nullptr;
            world::findPlayerControlAncestor(soldier->getUsedVehicle(), &usedPosition);
            if (usedPosition == static_cast<world::IPlayerControlObject*>(this))
                soldier->exitVehicle();
        }
        return false;
    }
    for (world::IObject* w : m_allWeapons)
        if (IFireArm* f = asFireArm(w))
            f->setOwner(player);
    // The seated object rides along with the vehicle.
    if (world::IObject* object = m_childVehicle.get())
        setPhysicsAttachedRecursive(object);
    if (!fromPosition || pcoSeatingCounterpart(this))
        postAIEvent(kPcoAIEventEntered, player, false);
    if (m_pcoTemplate && m_pcoTemplate->m_disableSpawnPointsOnEnter)
        switchSpawnPoints(false);
    // Tag decals are drawn by clients alone. A squad leader who boards
    // takes his squad's spawn point along: they spawn into his vehicle.
    if (!fromPosition) {
        auto* root = static_cast<world::IPlayerControlObject*>(world::getPlayerControlObject(world::getRoot(this)));
        if (player->isSquadLeader() && root && !root->getPositions().empty())
            pcoSeatingTellCarriedSpawnPoints(player, true);
        updateTeamOwnership();
    }
    m_timeToLive = m_timeToLiveReset;
    if (world::IObject* object = m_childVehicle.get())
        if (hasVisibleSoldier() && object->getParent() != this)
            reportVehicleCheck("m_childVehicle.extractPtr()->getParent() == this").stream()
                << " Soldier with visible weapons must sit directly under playercontrolObject";
    pcoSeatingTraceTail("After enter:", *this);
    return true;
}

void PlayerControlObject::postAIEvent(int eventId, world::IPlayer* player, bool teamCleared)
{
    // Without an AI counterpart the vehicle is not known to the AI.
    auto* vehicle = static_cast<ai::IAIObject*>(pcoSeatingCounterpart(this));
    if (!vehicle)
        return;
    auto* seated = static_cast<ai::IAIObject*>(pcoSeatingCounterpart(m_childVehicle.get()));
    const int team = player ? player->getTeam() : 0;
    const int index = player ? player->getIndex() : -1;
    if (eventId == kPcoAIEventEntered) {
        const int cls = m_pcoTemplate ? m_pcoTemplate->getClassId() : 0;
        const bool ladderOrParachute = cls == PCPLadderContainer || cls == PCPParachute;
        ai::AIPlayerTookControlRecord record{vehicle, seated, team, index, static_cast<std::uint8_t>(ladderOrParachute)};
        game::postAIEvent(ai::AIEPlayerTookControl, &record);
    } else {
        ai::AIPlayerLeftObjectRecord record{seated, vehicle, team, index, 0, static_cast<std::uint8_t>(teamCleared)};
        game::postAIEvent(ai::AIEPlayerLeftObject, &record);
        ai::AIPlayerExitedVehicleRecord exited{index, vehicle};
        game::postAIEvent(ai::AIEPlayerExitedVehicle, &exited);
    }
}

void PlayerControlObject::exit()
{
    if (!m_player)
        return;
    exitRoutine(false);
}

void PlayerControlObject::exitKilled()
{
    // An empty position has nobody to let out.
    if (!m_player)
        return;
    exitRoutine(true);
}

void PlayerControlObject::exitRoutine(bool killed)
{
    world::IPlayer* player = m_player;
    player->addRef();
    pcoSeatingTraceHead("--------EXIT VEHICLE----------", " exits ", player, *this, "Players in vehicle before exit:");
    // A zoomed weapon of the position is brought back to no zoom while its
    // owner still holds it (the next occupant finds it unzoomed).
    for (world::IObject* w : m_allWeapons)
        if (auto* zoom = w ? static_cast<IZoomComp*>(w->getExtension(kIdZoomComp, kIdZoomComp)) : nullptr)
            zoom->resetShot();
    float exitYaw = m_pcoTemplate ? m_pcoTemplate->m_soldierExitRotation.x : 0.0f;
    float exitPitch = m_pcoTemplate ? m_pcoTemplate->m_soldierExitRotation.y : 0.0f;
    // With the camera kept, the soldier turns from the vehicle as the
    // camera looks relative to it (its yaw relative to the root's world).
    bool cameraKept = false;
    math::Mat4 cameraMatrix;
    if (m_pcoTemplate && m_pcoTemplate->m_maintainCameraOnExit) {
        if (world::IObject* camera = getActiveCamera()) {
            float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
            cameraMatrix = camera->getAbsoluteTransformation();
            cameraMatrix.getYawPitchRoll(yaw, pitch, roll);
            exitYaw = -yaw;
            exitPitch = -pitch;
            cameraKept = true;
        } else {
            exitYaw = 0.0f;
            exitPitch = 0.0f;
        }
    }
    handleEvent(5, player->getIndex(), 0);
    handleEvent(3, player->getIndex(), 0);
    if (!(getFlags() & kPcoNoKeepAwakeFlag))
        m_keepAwakeTimer = kPcoKeepAwakeSeconds;
    postAIEvent(kPcoAIEventLeft, player, !(m_pcoTemplate && m_pcoTemplate->m_dontClearTeamOnExit));

    world::IObject* seated = m_childVehicle.get();
    if (killed) {
        if (seated) {
            world::IPlayerControlObject* own = nullptr;
            world::findPlayerControlAncestor(seated, &own);
            if (own && own != static_cast<world::IPlayerControlObject*>(this))
                own->exitKilled();
            leaveDeadSoldier(seated);
        }
    } else {
        if (seated) {
            // The player goes back to the seated object under its own
            // position id.
            world::IPlayerControlObject* seatedControl = nullptr;
            world::findPlayerControlAncestor(seated, &seatedControl);
            player->setVehicle(seated, seatedControl ? seatedControl->getIdNumber() : -1, false);
        }
        if (seated) {
            pcoSeatingDetach(seated);
            seated->updateFlags(0, world::OFIsDisabled);
            world::IObject* root = world::getRoot(this);
            // The turn about the vertical axis, as an object's yaw turns it:
            // the exit yaw from the template, or the kept camera's yaw
            // relative to the vehicle.
            float turnYaw = exitYaw;
            if (cameraKept) {
                math::Mat4 rootInverse;
                rootInverse.setInverseOrthonormal(root->getAbsoluteTransformation());
                math::Mat4 relative;
                relative.multiply(cameraMatrix, rootInverse);
                math::Vec3 angles;
                relative.getRotation(angles);
                turnYaw = angles.x;
            }
            math::Mat4 turn;
            turn.setRotationDegrees(0.0f, 0.0f, -turnYaw);
            math::Mat4 transform;
            transform.multiply(turn, root->getAbsoluteTransformation());
            math::Vec3 point;
            if (m_exitPositionSet)
                point = m_exitPosition;
            else
                getSoldierExitPoint(point);
            m_exitPositionSet = false;
            transform.setTranslation(point);
            seated->setAbsoluteTransformation(transform);
            applyExitPitch(seated, exitPitch);
            // Set down, it moves on its own again (a soldier the game server
            // steps for his player stays with the server). The game server's
            // exit then switches the tree of the object the player controls
            // and resets it as well; an exit that does not go through it (a
            // wrecked vehicle, a reset) leaves it free rather than frozen.
            setPhysicsDetachedRecursive(seated);
            world::IPlayerControlObject* own = nullptr;
            world::findPlayerControlAncestor(seated, &own);
            if (own)
                own->enter(player);
        }
        m_childVehicle = world::ObjectHandlePtr();
        pcoSeatingTellCarriedSpawnPoints(player, false);
    }
    for (world::IObject* w : m_allWeapons)
        if (IFireArm* f = asFireArm(w)) {
            f->setOwner(nullptr);
            f->deselect();
        }
    m_activeCamera = m_cameras.empty() ? nullptr : m_cameras.begin()->second;
    for (world::IObject*& active : m_activeWeapons)
        active = nullptr;
    m_isOccupied = false;
    m_player->release();
    m_player = nullptr;
    if (m_pcoTemplate && m_pcoTemplate->m_disableSpawnPointsOnEnter)
        switchSpawnPoints(true);
    if (!killed && m_pcoTemplate && m_pcoTemplate->m_destroyOnExit && getGameServerServices())
        if (ISoldierRules* rules = getSoldierRules())
            rules->applyDamage(this, kPcoKillDamage, nullptr, getAbsolutePosition());
    pcoSeatingTraceTail("After exit:", *this);
    updateTeamOwnership();
    player->release();
}

void PlayerControlObject::switchSpawnPoints(bool enabled)
{
    // A spawn point destroyed or broken off since it was collected reads null.
    for (const world::ObjectHandlePtr& handle : m_spawnPoints)
        if (world::IObject* object = handle.get())
            if (auto* point = static_cast<ISpawnPoint*>(object->queryInterface(kIdSpawnPoint)))
                point->setEnabled(enabled);
}

bool PlayerControlObject::slumpsDeadOccupant()
{
    return !m_seatObject.get() || (m_seatAnimation && m_seatAnimation->playTrigger("die", false));
}

void PlayerControlObject::leaveDeadSoldier(world::IObject* seated)
{
    if (seated->getFlags() & world::OFIsDisabled)
        return;
    Soldier* soldier = dynamic_cast<Soldier*>(seated);
    world::IObject* seat = m_seatObject.get();
    if (slumpsDeadOccupant()) {
        // He slumps where he sat.
        if (soldier) {
            soldier->setVehicleDiedIn(this);
            soldier->setInVehicleDucking(true);
        }
        return;
    }
    // He falls from the seat where he is.
    seated->addRef();
    const math::Mat4 where = seated->getAbsoluteTransformation();
    seat->removeChild(seated);
    seated->setAbsoluteTransformation(where);
    clearChildVehicle(seated);
    disablePhysicsRecursive(seated);
    if (soldier) {
        soldier->setDiedInVehicle(true);
        // Fallen from the seat, he is no longer in the vehicle.
        soldier->exitVehicle();
    }
    seated->release();
}

void PlayerControlObject::applyExitPitch(world::IObject* seated, float exitPitch)
{
    Soldier* soldier = dynamic_cast<Soldier*>(seated);
    if (!soldier)
        return;
    // His own camera only: the occupant's may still be another object's.
    world::IObject* camera = soldier->getCamera();
    if (!camera || camera->getParent() != seated)
        return;
    const math::Vec3 rotation(0.0f, exitPitch, 0.0f);
    if (auto* rotational = dynamic_cast<world::RotationalBundle*>(camera)) {
        rotational->setRotation(rotation);
        rotational->applyRotation(rotation);
    } else {
        math::Mat4 turn;
        turn.setRotationDegrees(rotation.x, rotation.y, rotation.z);
        turn.setTranslation(camera->getTransformation().getTranslation());
        camera->setTransformation(turn);
    }
    soldier->setPitch(exitPitch);
}

// --- exit points ------------------------------------------------------------------

bool PlayerControlObject::getExitPoint(math::Vec3& out, int kind)
{
    if (!m_pcoTemplate || kind < 0 || kind > 3)
        return false;
    const bool alternative = kind >= 2;
    math::Vec3 point = alternative ? m_pcoTemplate->m_altSoldierExitPosition : m_pcoTemplate->m_soldierExitPosition;
    world::IObject* frame = this;
    if (point.x == 0.0f && point.y == 0.0f && point.z == 0.0f) {
        world::IObject* root = world::getRoot(this);
        PlayerControlObject* r = asPlayerControlObject(root);
        if (r && r->m_pcoTemplate)
            point = alternative ? r->m_pcoTemplate->m_altSoldierExitPosition
                                : r->m_pcoTemplate->m_soldierExitPosition;
        frame = root;
    }
    if (kind == 1 || kind == 3)
        point.x = -point.x;
    const bool found = point.x != 0.0f || point.y != 0.0f || point.z != 0.0f;
    math::Vec3 world;
    frame->getAbsoluteTransformation().transformPoint(point, world);
    world.y += 0.5f;
    out = world;
    return found;
}

bool PlayerControlObject::getExitPosition(math::Vec3& out)
{
    out = m_exitPosition;
    return true;
}

bool PlayerControlObject::computeExitPosition()
{
    if (!m_pcoTemplate || m_pcoTemplate->m_dontAllowExit)
        return false;
    if (!m_pcoTemplate->m_hasRestrictedExit) {
        getAbsoluteTransformation().transformPoint(m_pcoTemplate->m_soldierExitPosition, m_exitPosition);
        return true;
    }
    world::IObject* soldier = getOccupyingSoldier();
    if (!soldier)
        return false;
    world::IObject* root = world::getRoot(this);
    const math::Vec3 from = getAbsolutePosition();
    bool haveFallback = false;
    math::Vec3 fallback;
    for (int kind = 0; kind < 4; ++kind) {
        math::Vec3 candidate;
        if (!getExitPoint(candidate, kind))
            continue;
        math::Vec3 direction = candidate - from;
        const float length = direction.length();
        if (length > 0.0f)
            direction = direction * (1.0f / length);
        // Nothing but the vehicle and soldiers between the vehicle and the
        // point.
        if (world::ObjectUtils::findFirstObjectOnLine(root, true, root->getAbsolutePosition(), candidate))
            continue;
        if (physics::g_heightmapCluster &&
            !(physics::g_heightmapCluster->getHeight(candidate.x, candidate.z) < candidate.y - 0.5f))
            continue;
        // The soldier must fit standing at the point.
        if (ISoldier* body = asGameSoldier(soldier)) {
            math::Mat4 at;
            at.setTranslation(candidate);
            if (!body->fitsAt(SPStanding, at, false))
                continue;
        }
        const int category = m_pcoTemplate->m_vehicleCategory;
        if (category == 2 || category == 3) {
            m_exitPosition = candidate;
            m_exitPositionSet = true;
            return true;
        }
        fallback = candidate;
        haveFallback = true;
        const math::Vec3 probe = candidate + direction * 0.25f;
        const math::Vec3 below = probe - math::Vec3(0.0f, 5.0f, 0.0f);
        world::IObject* hit = nullptr;
        if (world::ObjectUtils::rayTest(probe, below, root, hit, true) ||
            world::ObjectUtils::findFirstObjectOnLine(root, true, probe, below)) {
            m_exitPosition = candidate;
            m_exitPositionSet = true;
            return true;
        }
    }
    if (!haveFallback)
        return false;
    m_exitPosition = fallback;
    m_exitPositionSet = true;
    return true;
}

// --- team ownership -----------------------------------------------------------------

void PlayerControlObject::updateTeamOwnership()
{
    if (!vehicleRulesSayServer())
        return;
    PlayerControlObject* root = asPlayerControlObject(world::getRoot(this));
    if (!root || !root->m_pcoTemplate)
        return;
    int teamFound = m_defaultTeam;
    int playersFound = 0;
    for (const auto& entry : root->m_positions) {
        PlayerControlObject* p = asPlayerControlObject(entry.second);
        world::IPlayer* occupant = p ? p->m_player : nullptr;
        if (!occupant || occupant->isAutoController())
            continue;
        ++playersFound;
        if (teamFound > 0 && teamFound != occupant->getTeam())
            reportVehicleCheck("!(playersTeam > 0 && playersTeam != player->getTeam())").stream()
                << "Someone of team " << occupant->getTeam() << " is in a vehicle owned by team " << teamFound
                << ". Object=" << (m_pcoTemplate ? m_pcoTemplate->getName() : std::string())
                << " m_defaultTeam:" << m_defaultTeam << " playersFound:" << playersFound;
        teamFound = occupant->getTeam();
    }
    if (m_pcoTemplate && m_pcoTemplate->m_dontClearTeamOnExit && playersFound == 0)
        return;
    for (const auto& entry : root->m_positions)
        if (PlayerControlObject* p = asPlayerControlObject(entry.second))
            p->setTeam(teamFound);
}

void PlayerControlObject::setTeam(int team)
{
    if (team != m_team) {
        // The AI counterpart and team-bound parts are told by their owners'
        // sides, which have no such calls yet; the AI's auto controller
        // follows below.
        if (world::ITeamChangeComponent* teamChange = world::findTeamChange(this))
            teamChange->onTeamChanged(m_team, team);
        m_team = team;
        tellAIAutoControllerTeam(this, team);
        if (world::IObject* root = world::getRoot(this))
            pcoSeatingReRegisterRemoteControlled(root);
        if (m_pcoTemplate && !m_pcoTemplate->m_autoControllerTemplateName.empty())
            if (IGameServerServices* server = getGameServerServices()) {
                NetworkableBase* networkable = networkableOf(this);
                auto* event = new ChangePcoTeamEvent(networkable ? networkable->id : 0, team);
                server->sendEventToAll(event);
                event->release();
            }
    }
    // The spawn group of the vehicle's spawn points follows in every case.
    PlayerControlObject* root = asPlayerControlObject(world::getRoot(this));
    if (root && root->m_spawnGroupId >= 0)
        if (ISpawnManager* spawns = g_spawnManager)
            spawns->setGroupTeam(root->m_spawnGroupId, team);
}

} // namespace game

// The client's game logic: choices forwarded to the server, the status the
// server sends, the long press of the use input.

#include "Game/GameLogic/ClientGameLogic.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/Connection.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/IGameClient.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RequestEvents.h"
#include "Game/GameLogic/ExplosionDamage.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/RemoteFireList.h"
#include "Game/GameLogic/SquadManager/ClientSquadManager.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ISoldier.h"

#include <cstdint>
#include <cstring>

namespace game {

namespace {

// The test in handlePlayerInput is strict: use held from tick 100 is no long press at tick 115 and
// becomes one at 116.
constexpr unsigned kClientLongPressTicks = 15;
constexpr unsigned kClientLongPressActiveTicks = 60;

// reset() runs once at a time in the process, however it is reached.
bool g_clientResetRunning = false;

world::IPlayer* clientLocalPlayer()
{
    return world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
}

// Builds an event that the caller owns until sendToServer releases it. The value goes in lowest
// byte first whatever the machine's byte order, so 258 becomes 2, 1, 0, 0; the unsigned copy keeps
// the shifts well defined for negative values. A null value makes an event without payload.
PostRemoteEvent* clientChoice(int eventId, const std::int32_t* value)
{
    std::uint8_t payload[4];
    if (value) {
        const auto v = static_cast<std::uint32_t>(*value);
        for (int b = 0; b < 4; ++b)
            payload[b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return new PostRemoteEvent(core::kEventCategoryNetwork, eventId, false, value ? payload : nullptr,
                               value ? 4 : 0, 0.0f);
}

// The announced fire state goes to the client game logic of the program.
void clientRemoteFireState(world::IObject* vehicle, bool primary, bool secondary, bool repeat)
{
    // The cast gives null when there is no game logic or it is of another class, and the
    // announcement is then ignored.
    if (auto* logic = dynamic_cast<ClientGameLogic*>(g_gameLogic))
        logic->applyRemoteFireState(vehicle, primary, secondary, repeat);
}

} // namespace

// The blasts go to the game logic's two entries; everything else keeps
// the neutral answers.
class ClientGameLogic::ProjectileBlasts final : public IProjectileRules {
public:
    explicit ProjectileBlasts(ClientGameLogic& logic) : m_logic(logic) {}
    // The blast comes back through explosionDamage, so a projectile's detonation and a direct call
    // to the game logic show their effects by the same path.
    void explode(const ProjectileExplosion& explosion) override
    {
        HitRecord hit;
        if (ExplosionDamage::hitOf(explosion, hit))
            m_logic.explosionDamage(hit);
    }
    void explodeEMP(const ProjectileExplosion& explosion) override
    {
        HitRecord hit;
        if (ExplosionDamage::hitOf(explosion, hit))
            m_logic.empExplosionDamage(hit);
    }

private:
    ClientGameLogic& m_logic;
};

ClientGameLogic::ClientGameLogic()
{
    // A free function is registered, which looks up g_gameLogic at every call instead of holding
    // this object.
    g_remoteFireStateHandler = &clientRemoteFireState;
    m_isServer = false;
    m_explosions = std::make_unique<ExplosionDamage>(*this);
    m_projectileBlasts = std::make_unique<ProjectileBlasts>(*this);
    if (!getProjectileRules())
        setProjectileRules(m_projectileBlasts.get());
    reset();
    if (core::ClassManager* classes = core::g_classManager) {
        auto* squads =
            static_cast<ISquadManager*>(classes->createObject(kClassIdClientSquadManager, kIdSquadManager, nullptr));
        m_squads = dynamic_cast<ClientSquadManager*>(squads);
        // An object of another class is given back at once, so m_squads is either a usable manager
        // that this class must release or null.
        if (squads && !m_squads)
            squads->release();
    }
    if (m_squads) {
        // Squad events leave by the same path as the player's choices, with the same choice of
        // connection and the same release of the event.
        m_squads->setSender([this](NetworkEvent* event) { return sendToServer(event); });
        if (!g_squadManager) {
            g_squadManager = m_squads;
            m_squadsPublished = true;
        }
    }
}

ClientGameLogic::~ClientGameLogic()
{
    // Only this object's own rules are withdrawn; rules registered by someone else stay. The squad
    // manager below is treated the same way.
    if (getProjectileRules() == m_projectileBlasts.get())
        setProjectileRules(nullptr);
    // The list was built on the internal player, so it has to go before that player is released.
    m_remoteFire.reset();
    if (m_remoteFirePlayer)
        m_remoteFirePlayer->release();
    if (m_squadsPublished && g_squadManager == m_squads)
        g_squadManager = nullptr;
    if (m_squads)
        m_squads->release();
}

// Takes over the caller's reference: the event is released whether or not it was queued, so pass a
// fresh, non-null event and do not touch it afterwards. A connection set by setServerConnection
// goes before the game client's. True means that the stream accepted the event, not that the
// server did what it asks.
bool ClientGameLogic::sendToServer(NetworkEvent* event)
{
    Connection* connection = m_connection;
    if (!connection && g_gameClient)
        connection = g_gameClient->getConnection();
    EventStreamManager* stream = connection ? connection->getEventStream() : nullptr;
    const bool queued = stream && stream->queueEvent(event);
    event->release();
    return queued;
}

void ClientGameLogic::update(float dt)
{
    // No round logic runs on a client: the clock goes on while playing.
    if (m_gameStatus == 1)
        core::advanceTicks(1);
    if (m_remoteFire)
        m_remoteFire->update(dt);
}

void ClientGameLogic::applyRemoteFireState(world::IObject* vehicle, bool primary, bool secondary, bool repeat)
{
    if (!m_remoteFire) {
        m_remoteFirePlayer = new Player(-1);
        m_remoteFire = std::make_unique<RemoteFireList>(m_remoteFirePlayer);
    }
    m_remoteFire->applyFireState(vehicle, primary, secondary, repeat);
}

void ClientGameLogic::reset()
{
    // The flag is shared by the whole process, so a reset reached again from inside the base reset
    // returns here instead of recursing.
    if (g_clientResetRunning)
        return;
    g_clientResetRunning = true;
    storeGameStatus(3);
    GameLogic::reset();
    // Without this, choosing the same kit again after a reset would be taken for a repeat by
    // selectPlayerKit and not be sent.
    m_sentKit = -1;
    for (int& mask : m_sentMasks)
        mask = -1;
    g_clientResetRunning = false;
}

void ClientGameLogic::clearLevel()
{
    reset();
}

void ClientGameLogic::useFieldUnlock(world::IPlayer* player, int kit, int type)
{
    // The unlock counter is only checked here, not lowered.
    if (!player || player->getUnlockCounter() < 1)
        return;
    sendToServer(new FieldUnlockEvent(1, player->getIndex(), 0, kit, type));
}

bool ClientGameLogic::killPlayer(world::IPlayer* player, bool scriptEvents, bool flag)
{
    // Cleared before the base class handles the kill; a null player is still passed on to it.
    if (player)
        player->setSpawnTick(0);
    return GameLogic::killPlayer(player, scriptEvents, flag);
}

bool ClientGameLogic::suicide()
{
    return sendToServer(clientChoice(12, nullptr));
}

// The player is only tested for null. The event carries just the spawn group, so it does not say
// which player was given; selectTeam works the same way.
bool ClientGameLogic::setPlayerSgr(world::IPlayer* player, int spawnGroup)
{
    if (!player)
        return false;
    const std::int32_t value = spawnGroup;
    return sendToServer(clientChoice(6, &value));
}

bool ClientGameLogic::selectTeam(world::IPlayer* player, int team)
{
    if (!player)
        return false;
    const std::int32_t value = team;
    return sendToServer(clientChoice(7, &value));
}

// masks must point to at least four ints, as the comparison and the copy read the full size of
// m_sentMasks. A repeated choice returns true although nothing is sent.
bool ClientGameLogic::selectPlayerKit(world::IPlayer* player, int kit, const int* masks)
{
    if (!player || !masks)
        return false;
    if (kit == m_sentKit && std::memcmp(masks, m_sentMasks, sizeof m_sentMasks) == 0)
        return true;
    m_sentKit = kit;
    std::memcpy(m_sentMasks, masks, sizeof m_sentMasks);
    return sendToServer(new SelectKitEvent(kit, masks, player->getKitVariantFlag()));
}

bool ClientGameLogic::explosionDamage(const HitRecord& hit)
{
    m_explosions->applyExplosionEffects(ExplosionDamage::recordOf(hit));
    return false;
}

bool ClientGameLogic::empExplosionDamage(const HitRecord& hit)
{
    m_explosions->applyEmpEffects(ExplosionDamage::recordOf(hit));
    return false;
}

// Does nothing unless the soldier object really is a soldier and both the kit and the player are
// given; dropKit has the same conditions.
void ClientGameLogic::giveKit(world::IObject* kit, world::IPlayer* player, world::IObject* soldier)
{
    if (world::ISoldier* holder = world::asSoldier(soldier); holder && kit && player)
        holder->takeKit(kit, player);
}

void ClientGameLogic::dropKit(world::IObject* kit, world::IPlayer* player, world::IObject* soldier)
{
    if (world::ISoldier* holder = world::asSoldier(soldier); holder && kit && player)
        holder->dropKit(kit, player);
}

void ClientGameLogic::moveFreeCameraToVehicle()
{
    world::IPlayer* player = clientLocalPlayer();
    if (!player)
        return;
    // The flip and the event need only the local player; placing the camera at the vehicle also
    // needs both objects to exist.
    player->flipFreeCameraView();
    sendToServer(new ToggleFreeCameraEvent());
    world::IObject* camera = player->getFreeCamera();
    world::IObject* vehicle = player->getVehicle();
    if (camera && vehicle)
        camera->setAbsoluteTransformation(vehicle->getAbsoluteTransformation());
}

void ClientGameLogic::handlePlayerInput(world::IPlayer* player, world::IObject* object, const PlayerInput& input)
{
    if (!player)
        return;
    auto* control =
        object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
               : nullptr;
    // Handled before the use input, because the returns below would otherwise skip the reload
    // whenever use is not pressed.
    if (control && input.isPressed(PIReload) && !input.flag)
        control->performAction(10, player);
    const unsigned now = core::getTick();
    // Letting go ends the press but not a long press already reached, which runs out by itself in
    // isLongPressActive.
    if (!input.isPressed(PIUse)) {
        m_usePressed = false;
        return;
    }
    if (!m_usePressed) {
        m_usePressed = true;
        m_pressStartTick = now;
    }
    // In an object that cannot be left in place the press asks the server
    // for the exit instead.
    if (object && object != player->getDefaultVehicle() && control && !control->allowsLeaving())
        return;
    // Counting from the later of the two makes a reset during a held press start the wait again:
    // pressed at tick 100 and reset at 110, the long press comes at 126.
    const unsigned since = m_pressStartTick > m_resetTick ? m_pressStartTick : m_resetTick;
    if (now - since > kClientLongPressTicks) {
        // Set again on each call while the input stays down, so the 60 active ticks run from the
        // last held call and not from the moment the threshold was passed.
        m_longPressTick = now;
        m_longPressSet = true;
    }
}

bool ClientGameLogic::isLongPressActive() const
{
    // The flag is needed because tick 0 is also the cleared value: at tick 30 the comparison
    // alone, 30 < 0 + 60, would report a long press that never happened.
    return m_longPressSet && core::getTick() < m_longPressTick + kClientLongPressActiveTicks;
}

void ClientGameLogic::resetLongPress()
{
    m_longPressTick = 0;
    m_longPressSet = false;
    m_resetTick = core::getTick();
}

void ClientGameLogic::handleEvent(int category, int eventId, core::Event* event, void* data)
{
    if (category == core::kEventCategoryGameLogic) {
        if (eventId == ECGameLogicGLGameStatus) {
            std::int32_t status = 0;
            auto* remote = dynamic_cast<RemoteEngineEvent*>(event);
            // The status comes from data when that is given, which must then hold four bytes, or
            // else from the payload of a remote event. With neither, or with a payload under four
            // bytes, the event is dropped and the old status stays. Both status and reset events
            // end here and do not reach the base class.
            if (data) {
                std::memcpy(&status, data, 4);
            } else if (remote && remote->payload && remote->length >= 4) {
                std::memcpy(&status, remote->payload, 4);
            } else {
                return;
            }
            storeGameStatus(status);
            return;
        }
        if (eventId == ECGameLogicGLReset) {
            reset();
            return;
        }
    }
    GameLogic::handleEvent(category, eventId, event, data);
}

} // namespace game

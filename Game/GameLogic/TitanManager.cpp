/*
 * Keeps the two titans' movement in step between server and clients by replaying it from the last
 * tick known for both. Each update rewinds the pair, simulates forward to the current tick and, on
 * the server, sends states at intervals. On a client, handleEvent passes received records to
 * handleSync, which feeds them to the syncs that the next update starts from. The syncs exist only
 * between init and destroySyncs or shutdown, so code here checks them for null. Obstacles and
 * titan objects are looked up again lazily, behind dirty flags.
 */
#include "Game/GameLogic/TitanManager.h"

#include "Core/SimulationClock.h"
#include "Core/StringUtils.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RoundEventSupport.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/ITitanWorld.h"
#include "Game/GameLogic/TitanSyncState.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

// Stands in for a manager that has no world of its own. It may be null, so users of getWorld test
// the result.
ITitanWorld* g_titanWorld = nullptr;

namespace {

constexpr const char* kTitanSyncEventName = "ECPhysicsETitanSync";

} // namespace

TitanManager::TitanManager() = default;

TitanManager::~TitanManager()
{
    // Clears the global pointer only when it names this manager, so the end of another instance
    // leaves the active one in place.
    if (g_titanManager == this)
        g_titanManager = nullptr;
    m_obstacles.clear();
}

TitanManager& TitanManager::getInstance()
{
    static TitanManager instance;
    return instance;
}

ITitanWorld* TitanManager::getWorld() const
{
    return m_world ? m_world : g_titanWorld;
}

bool TitanManager::isServerRole() const
{
    // An explicit role wins. Without one the game logic is asked, and having no game logic counts
    // as a client.
    if (m_role >= 0)
        return m_role == 1;
    return g_gameLogic && g_gameLogic->isServer();
}

std::string TitanManager::currentGameMode() const
{
    if (!m_gameMode.empty())
        return m_gameMode;
    IGameServer* server = findGameServer();
    return server ? server->getGameModeName() : std::string();
}

void TitanManager::init()
{
    // Since init runs again on each round reset, this flag keeps the handler from being registered
    // twice.
    if (!m_registered) {
        if (core::EventManager* events = core::g_eventManager) {
            events->registerEvent(kTitanSyncChannel, kTitanSyncOrder, kTitanSyncEventName);
            events->registerEventHandler(kTitanSyncChannel, this, 0);
        }
        m_registered = true;
    }
    // The first manager to be initialised keeps the global pointer; a later one does not replace
    // it.
    if (!g_titanManager)
        g_titanManager = this;
    destroySyncs();
    m_syncs[0] = std::make_unique<TitanPhysicsSync>(*this, 1);
    m_syncs[1] = std::make_unique<TitanPhysicsSync>(*this, 2);
    m_titansDirty = false;
    // Obstacles of the earlier round no longer hold; the next getObstacles call collects them
    // anew.
    m_obstaclesDirty = true;
    // Without this reset, a tick counter that starts again would have to pass the old send tick
    // before the next state went out.
    m_lastSyncSendTick = 0;
}

void TitanManager::destroySyncs()
{
    m_syncs[0].reset();
    m_syncs[1].reset();
}

void TitanManager::shutdown()
{
    // Calling this a second time does no harm to the registration, as the flag is already down.
    if (m_registered) {
        if (core::EventManager* events = core::g_eventManager) {
            events->unregisterEvent(kTitanSyncChannel, kTitanSyncOrder);
            events->unregisterEventHandler(kTitanSyncChannel, this);
        }
        m_registered = false;
    }
    m_obstacles.clear();
    destroySyncs();
    if (g_titanManager == this)
        g_titanManager = nullptr;
}

void TitanManager::refreshTitans()
{
    for (auto& sync : m_syncs)
        if (sync)
            sync->refreshObjects();
    m_titansDirty = false;
}

TitanPhysicsSync* TitanManager::getSync(int team)
{
    if (team != 1 && team != 2)
        return nullptr;
    // A pending refresh is done before the sync is handed out, so callers do not see an outdated
    // titan object.
    if (m_titansDirty)
        refreshTitans();
    return m_syncs[team - 1].get();
}

ITitanPhysicsSync* TitanManager::getTitan(int team)
{
    return getSync(team);
}

bool TitanManager::isTitan(world::IObject* object)
{
    if (!object)
        return false;
    if (m_titansDirty)
        refreshTitans();
    // Only the root matches here; a part further down gives false, which is why isTitanPart climbs
    // to the root first.
    for (auto& sync : m_syncs)
        if (sync && sync->getObject() && world::getRoot(sync->getObject()) == object)
            return true;
    return false;
}

bool TitanManager::isTitanPart(world::IObject* object)
{
    return object && isTitan(world::getRoot(object));
}

bool TitanManager::titanExists(TitanPhysicsSync* sync) const
{
    return sync && sync->getObject();
}

// Does nothing outside the titan mode or while neither titan exists. Attachments are moved last,
// after the titans have reached their place for this tick.
void TitanManager::update(unsigned tick)
{
    // 1.
    if (!core::equalsNoCase(currentGameMode(), "gpm_ti"))
        return;
    if (m_titansDirty)
        refreshTitans();
    TitanPhysicsSync* first = m_syncs[0].get();
    TitanPhysicsSync* second = m_syncs[1].get();
    const bool firstExists = titanExists(first);
    const bool secondExists = titanExists(second);
    // 2.
    if (!firstExists && !secondExists)
        return;
    // A single titan is just stepped by one tick, with no rewind, no state sending and no pruning.
    if (firstExists != secondExists) {
        (firstExists ? first : second)->simulateTick(tick);
    } else {
        // 3.
        unsigned a = 0;
        unsigned b = 0;
        if (!first->lastStateTick(a))
            a = 0;
        if (!second->lastStateTick(b))
            b = 0;
        // The older of the two last state ticks is the latest point covered for both. With 95 and
        // 90 at tick 100, both go back to 90 and run 91 to 100 together. A titan without a state
        // counts as 0.
        const unsigned t = std::min(a, b);
        // 4.
        first->rewindTo(t);
        second->rewindTo(t);
        first->applyStateAt(t);
        second->applyStateAt(t);
        // 5.
        const bool server = isServerRole();
        // The two titans advance side by side, one tick at a time. The test i > t ends the loop if
        // the unsigned counter wraps round to 0.
        for (unsigned i = t + 1; i <= tick && i > t; ++i) {
            first->simulateTick(i);
            second->simulateTick(i);
            const unsigned now = core::getTick();
            // Measured by the clock rather than by the replayed tick i, so a long replay does not
            // send once for each 30 ticks it repeats. After a send at 60 the next is due at 90.
            if (server && now >= m_lastSyncSendTick + kSyncInterval) {
                m_lastSyncSendTick = now;
                for (TitanPhysicsSync* sync : {first, second}) {
                    TitanSyncState record;
                    sync->fillState(record);
                    sendSync(kTitanSyncState, record);
                }
            }
        }
        // 6.
        if (tick >= kHistoryTicks) {
            // The guard above keeps the unsigned subtraction from wrapping early in a round. At
            // tick 1500 the value passed is 500.
            first->pruneAt(tick - kHistoryTicks);
            second->pruneAt(tick - kHistoryTicks);
        }
    }
    // 7.
    for (auto& sync : m_syncs)
        if (sync)
            sync->moveAttachments();
}

void TitanManager::sendSync(int type, const TitanSyncState& record)
{
    // The sender type takes a reference to exactly 36 bytes, so changing kBytes without changing
    // SyncSender does not compile.
    std::uint8_t bytes[TitanSyncState::kBytes];
    record.write(bytes);
    // A sender that has been set replaces the network path completely.
    if (m_sender) {
        m_sender(type, bytes, m_senderContext);
        return;
    }
    if (IGameServerServices* services = getGameServerServices())
        sendRemoteNoticeToReadyClients(*services, kTitanSyncChannel, type, bytes, static_cast<int>(sizeof bytes));
}

void TitanManager::handleEvent(int category, int eventId, core::Event* event, void*)
{
    if (category != kTitanSyncChannel)
        return;
    // A null event or one of another type gives null here and is dropped.
    auto* remote = dynamic_cast<RemoteEngineEvent*>(event);
    if (!remote)
        return;
    handleSync(eventId, remote->payload, remote->length);
}

void TitanManager::handleSync(int type, const void* payload, int length)
{
    // The server only sends these; what reaches it from elsewhere is
    // ignored.
    if (isServerRole()) {
        ++m_ignoredEvents;
        return;
    }
    if (type != kTitanSyncOrder && type != kTitanSyncState)
        return;
    TitanSyncState record;
    // The sign is tested before the cast, because a negative length would turn into a huge size.
    // Records that cannot be read or are not plausible are dropped before they reach a sync.
    if (length < 0 || !record.read(payload, static_cast<std::size_t>(length)) || !record.isPlausible())
        return;
    TitanPhysicsSync* titan = getSync(record.team);
    if (!titan)
        return;
    // The velocity pair comes first and the position pair second; swapping them would still
    // compile.
    const TitanState state{{record.velocityX, record.velocityZ}, {record.positionX, record.positionZ}};
    if (type == kTitanSyncOrder) {
        // An order record carries two ticks: the one the order belongs to and the one its
        // accompanying state belongs to.
        titan->addOrder(record.orderTick, TitanXZ{record.orderX, record.orderZ});
        titan->setState(record.stateTick, state, true);
    } else {
        titan->onStateSync(record.stateTick, state);
    }
}

void TitanManager::attachObject(world::IObject* object, world::IObject* hitObject)
{
    if (!object || !hitObject)
        return;
    world::IObject* root = world::getRoot(hitObject);
    // Roots are compared, so hitting any part of a titan attaches the object to it. A hit on
    // something else does nothing.
    for (int team = 1; team <= 2; ++team) {
        TitanPhysicsSync* sync = getSync(team);
        if (sync && sync->getObject() && world::getRoot(sync->getObject()) == root) {
            sync->attach(object);
            return;
        }
    }
}

void TitanManager::detachObject(world::IObject* object)
{
    // Both syncs are told, as the manager does not record which titan carries the object.
    for (auto& sync : m_syncs)
        if (sync)
            sync->detach(object);
}

void TitanManager::rebuildObstacles()
{
    m_obstacles.clear();
    ITitanWorld* world = getWorld();
    float bottoms[2] = {0.0f, 0.0f};
    for (int t = 0; t < 2; ++t) {
        TitanPhysicsSync* sync = getSync(t + 1);
        world::IObject* body = sync ? sync->getBody() : nullptr;
        if (!body)
            continue;
        float lower = 0.0f;
        float upper = 0.0f;
        if (world && world->getCollisionBoxY(body, lower, upper))
            bottoms[t] = body->getAbsolutePosition().y + lower;
        // The titans' bodies go in first, and do so even without a world, so each can be an
        // obstacle to the other.
        m_obstacles.emplace_back(body->getHandle());
    }
    // Things that end below the lower titan's underside cannot be in the way. With undersides at
    // 40 and 55, an object whose top is at 35 is skipped and one whose top is at 40 is kept.
    const float threshold = std::min(bottoms[0], bottoms[1]);
    if (!world)
        return;
    std::vector<world::IObject*> candidates;
    world->collectObstacleCandidates(candidates);
    for (world::IObject* o : candidates) {
        float lower = 0.0f;
        float upper = 0.0f;
        if (!o || !world->getCollisionBoxY(o, lower, upper))
            continue;
        if (o->getAbsolutePosition().y + upper < threshold)
            continue;
        world::IObject* root = world::getRoot(o);
        // Several candidates may be parts of one object; the list holds their root once.
        const bool known = std::any_of(m_obstacles.begin(), m_obstacles.end(),
                                       [root](const world::ObjectHandlePtr& h) { return h.get() == root; });
        if (!known)
            m_obstacles.emplace_back(root->getHandle());
    }
}

const std::vector<world::ObjectHandlePtr>& TitanManager::getObstacles()
{
    if (m_obstaclesDirty) {
        rebuildObstacles();
        m_obstaclesDirty = false;
    }
    // Handles whose object has gone are removed on each call, not only on a rebuild. The returned
    // reference is to the live list, which later calls may change.
    std::erase_if(m_obstacles, [](const world::ObjectHandlePtr& h) { return h.get() == nullptr; });
    return m_obstacles;
}

void TitanManager::findObstaclesNear(world::IObject* object, float margin, std::vector<TitanXZ>& positions,
                                     std::vector<float>& radii)
{
    ITitanWorld* world = getWorld();
    if (!object || !world)
        return;
    const math::Vec3 p = object->getAbsolutePosition();
    const float r = world->getObjectRadius(object);
    for (const world::ObjectHandlePtr& handle : getObstacles()) {
        world::IObject* o = handle.get();
        if (!o || o == object)
            continue;
        const math::Vec3 q = o->getAbsolutePosition();
        const float dx = q.x - p.x;
        const float dy = q.y - p.y;
        const float dz = q.z - p.z;
        const float radius = getObjectRadius(o);
        // The distance is measured in three dimensions although only x and z are returned. With
        // radii 20 and 30 and a margin of 50, an obstacle is included up to 100 away, centre to
        // centre.
        if (radius + r + margin >= std::sqrt(dx * dx + dy * dy + dz * dz)) {
            // Both lists grow together, so equal indices belong to one obstacle. They are appended
            // to, not cleared.
            positions.push_back(TitanXZ{q.x, q.z});
            radii.push_back(radius);
        }
    }
}

float TitanManager::getObjectRadius(world::IObject* object)
{
    ITitanWorld* world = getWorld();
    return object && world ? world->getCollisionRadius(object) : 0.0f;
}

} // namespace game

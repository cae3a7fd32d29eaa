/*
 * Tracks each team's command assets and runs the UAV and satellite scan orders that depend on
 * them. update rebuilds counts and health from the registry, and the orders and availability
 * queries read those results, so a station counts as working only once an update has seen it. An
 * accepted order starts two timers: the time left, which update counts down by dt, and the ready
 * time, which is compared with the game clock. Orders arrive through handleEvent or by direct call
 * and pass the same checks.
 */
#include "Game/GameLogic/CommanderAssets.h"

#include "Core/SimulationClock.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RoundEventSupport.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/NoticeRecords.h"
#include "Game/GameLogic/RemoteControlRegistry.h"
#include "Game/GameLogic/RemoteControlledParts.h"
#include "Game/GameLogic/UAVManager.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace game {

CommanderAssets* g_commanderAssets = nullptr;

namespace {

constexpr int kAssetsNoticeChannel = 2;
constexpr int kAssetsServerSender = 255;

// The block slot of a remote-control type 1 to 4, else -1.
int assetsSlotOfType(int type)
{
    // The type numbers do not follow the order of the slots: type 2 goes to slot 3 and type 4 to
    // slot 1, so a plain subtraction would mix up the assets.
    switch (type) {
    case 1:
        return CATArtillery;
    case 2:
        return CATSatelliteStation;
    case 3:
        return CATUavStation;
    case 4:
        return CATOrbitalStrike;
    default:
        return -1;
    }
}

// The ordering player: -1 (and the server's own 255) is the local player.
world::IPlayer* assetsOrderingPlayer(int index)
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return nullptr;
    if (index == -1 || index == kAssetsServerSender)
        return players->getLocalPlayer();
    return players->getPlayer(index);
}

// A commander of team 1 or 2 (the blocks hold no other team).
int assetsOrderTeam(world::IPlayer* player)
{
    if (!player || !player->isCommander())
        return 0;
    const int team = player->getTeam();
    return team == 1 || team == 2 ? team : 0;
}

} // namespace

CommanderAssets::CommanderAssets(const RemoteControlRegistry& registry, GameLogic* logic)
    : m_registry(registry), m_logic(logic)
{
    if (core::g_eventManager)
        m_registered = core::g_eventManager->registerEventHandler(core::kEventCategoryGameLogic, this, 0);
}

CommanderAssets::~CommanderAssets()
{
    // The event manager may be gone by now, or may not have existed at construction. While it
    // exists it must not keep a pointer to this object.
    if (m_registered && core::g_eventManager)
        core::g_eventManager->unregisterEventHandler(core::kEventCategoryGameLogic, this);
}

CommanderAssetBlock* CommanderAssets::block(int team)
{
    return team == 1 || team == 2 ? &m_blocks[team - 1] : nullptr;
}

const CommanderAssetBlock* CommanderAssets::getBlock(int team) const
{
    return team == 1 || team == 2 ? &m_blocks[team - 1] : nullptr;
}

float CommanderAssets::uavReloadTime() const
{
    return m_logic ? m_logic->getUavReloadTime() : 5.0f;
}

float CommanderAssets::scanReloadTime() const
{
    return m_logic ? m_logic->getSatelliteScanReloadTime() : 16.0f;
}

void CommanderAssets::reset()
{
    // Ready times return to 0, but the counts do too, so orders are refused until the next update
    // finds a station.
    m_blocks[0] = CommanderAssetBlock();
    m_blocks[1] = CommanderAssetBlock();
}

void CommanderAssets::update(float dt)
{
    // Sums are gathered locally first and the blocks written afterwards, so an asset that has
    // vanished from the registry drops out without any bookkeeping.
    float hitPoints[2][4] = {};
    float maximum[2][4] = {};
    int counts[2][4] = {};
    for (const auto& [id, entry] : m_registry.getEntries()) {
        world::IObject* object = entry.object;
        if (!object || object->isObjectDestroyed())
            continue;
        const int slot = assetsSlotOfType(remoteControlTypeOf(object));
        const int team = remoteRootTeamOf(object);
        // Both values index the arrays below, so anything outside slots 0 to 3 and teams 1 and 2
        // has to be dropped here.
        if (slot < 0 || (team != 1 && team != 2))
            continue;
        if (world::IArmorComponent* armor = findArmor(object)) {
            // Negative hit points count as 0 so that one wreck does not eat into another asset's
            // share: -20 and 100, each of 100, give 0.5 and not 0.4.
            hitPoints[team - 1][slot] += std::max(armor->getHitPoints(), 0.0f);
            maximum[team - 1][slot] += armor->getMaxHitPoints();
        }
        // Counted even without armor.
        ++counts[team - 1][slot];
    }
    const float now = static_cast<float>(core::getGameTime());
    for (int t = 0; t < 2; ++t) {
        CommanderAssetBlock& b = m_blocks[t];
        for (int slot = 0; slot < 4; ++slot) {
            b.count[slot] = counts[t][slot];
            // With no armor to measure, health is 1. That also holds for a slot with no assets at
            // all, which is why stationWorking tests the count as well.
            b.health[slot] = maximum[t][slot] != 0.0f ? hitPoints[t][slot] / maximum[t][slot] : 1.0f;
        }
        // May end slightly below 0, so readers test for greater than 0 and not for equality.
        if (b.uavTimeLeft > 0.0f)
            b.uavTimeLeft -= dt;
        if (b.scanTimeLeft > 0.0f)
            b.scanTimeLeft -= dt;
        // A clock set back by a new round leaves no reload behind.
        if (b.uavReadyTime - now > kUavDuration + uavReloadTime())
            b.uavReadyTime = now;
        // With a reload of 16 a fresh order is ready 11 + 16 = 27 seconds ahead. If it was given
        // at 500 and the clock restarts at 5, the gap is 522, so the ready time becomes 5 instead
        // of blocking scans until 527.
        if (b.scanReadyTime - now > kSatelliteScanDuration + scanReloadTime())
            b.scanReadyTime = now;
    }
}

void CommanderAssets::handleEvent(int category, int eventId, core::Event*, void* data)
{
    if (category != core::kEventCategoryGameLogic || !data)
        return;
    // The result of the order is dropped here; a refused order changes nothing and sends no
    // notice.
    if (eventId == kUavOrderEvent)
        orderUav(*static_cast<const CommanderOrderNotice*>(data));
    else if (eventId == kScanOrderEvent)
        orderScan(*static_cast<const CommanderOrderNotice*>(data));
}

bool CommanderAssets::stationWorking(const CommanderAssetBlock& b, int type) const
{
    return b.count[type] > 0 && b.health[type] > 0.0f;
}

bool CommanderAssets::orderUav(const CommanderOrderNotice& order)
{
    // The team is the ordering commander's own, whatever the order names.
    world::IPlayer* player = assetsOrderingPlayer(order.player);
    // A missing player, one who is no commander and one of another team all yield team 0 and so a
    // null block. Past the test below, player is therefore not null.
    CommanderAssetBlock* b = block(assetsOrderTeam(player));
    if (!b || !std::isfinite(order.x) || !std::isfinite(order.z))
        return false;
    const float now = static_cast<float>(core::getGameTime());
    if (!stationWorking(*b, CATUavStation) || now < b->uavReadyTime)
        return false;
    const int team = player->getTeam();
    b->uavTimeLeft = kUavDuration;
    // The flight time is part of the wait, so a second UAV cannot be ordered while the first is
    // up. Ordered at 100 with a reload of 5, it flies until 130 and the next is accepted from 135.
    b->uavReadyTime = now + kUavDuration + uavReloadTime();
    // An order carries ground coordinates, so the height is set to 0.
    b->uavPosition = math::Vec3(order.x, 0.0f, order.z);
    IGameServerServices* services = getGameServerServices();
    if (services && world::g_playerManager) {
        std::uint8_t payload[12];
        // The floats travel as their exact bit patterns, x, y, z, in three 32-bit words that fill
        // the 12 bytes.
        const std::uint32_t words[3] = {std::bit_cast<std::uint32_t>(b->uavPosition.x),
                                        std::bit_cast<std::uint32_t>(b->uavPosition.y),
                                        std::bit_cast<std::uint32_t>(b->uavPosition.z)};
        writeNoticeWords(payload, words, 3);
        const std::vector<world::IPlayer*> players = world::g_playerManager->getPlayers();
        for (world::IPlayer* p : players) {
            // The other team must not learn the position, and the server's own player index gets
            // no notice.
            if (!p || p->getTeam() != team || p->getIndex() == kAssetsServerSender)
                continue;
            auto* notice = new PostRemoteEvent(kAssetsNoticeChannel, kUavOrderedNotice, false, payload,
                                               static_cast<int>(sizeof payload), 0.0f);
            services->sendEventToReadyPlayer(p->getIndex(), notice);
            notice->release();
        }
    }
    // Independent of the notices: the UAV is created even when no server services exist, and the
    // order stands even without a UAV manager.
    if (m_uavs)
        m_uavs->createUav(team, b->uavPosition);
    return true;
}

// Follows the same steps as orderUav, but a scan has no position, so the order's coordinates are
// not read or checked.
bool CommanderAssets::orderScan(const CommanderOrderNotice& order)
{
    world::IPlayer* player = assetsOrderingPlayer(order.player);
    CommanderAssetBlock* b = block(assetsOrderTeam(player));
    if (!b)
        return false;
    const float now = static_cast<float>(core::getGameTime());
    if (!stationWorking(*b, CATSatelliteStation) || now < b->scanReadyTime)
        return false;
    b->scanTimeLeft = kSatelliteScanDuration;
    b->scanReadyTime = now + kSatelliteScanDuration + scanReloadTime();
    IGameServerServices* services = getGameServerServices();
    // The notice goes to the ordering player alone, and not at all when he is the local player.
    if (services && player != findLocalPlayer()) {
        auto* notice = new PostRemoteEvent(kAssetsNoticeChannel, kScanStartedNotice, false, nullptr, 0, 0.0f);
        services->sendEventToReadyPlayer(player->getIndex(), notice);
        notice->release();
    }
    return true;
}

// Applies the same station and time tests as orderUav but not the commander check, so true does
// not mean that any player of the team may order.
bool CommanderAssets::isUavAvailable(int team) const
{
    const CommanderAssetBlock* b = getBlock(team);
    return b && stationWorking(*b, CATUavStation) && static_cast<float>(core::getGameTime()) >= b->uavReadyTime;
}

bool CommanderAssets::isScanAvailable(int team) const
{
    const CommanderAssetBlock* b = getBlock(team);
    return b && stationWorking(*b, CATSatelliteStation) && static_cast<float>(core::getGameTime()) >= b->scanReadyTime;
}

// Looks at the timer alone: a scan already running goes on when its station is destroyed.
bool CommanderAssets::isScanActive(int team) const
{
    const CommanderAssetBlock* b = getBlock(team);
    return b && b->scanTimeLeft > 0.0f;
}

bool CommanderAssets::getUavPosition(int team, math::Vec3& out) const
{
    const CommanderAssetBlock* b = getBlock(team);
    // When this returns false, out is left untouched.
    if (!b || !(b->uavTimeLeft > 0.0f))
        return false;
    out = b->uavPosition;
    return true;
}

// Ignores the reload, so it can be true while isUavAvailable is false.
bool CommanderAssets::isUavStationWorking(int team) const
{
    const CommanderAssetBlock* b = getBlock(team);
    return b && stationWorking(*b, CATUavStation);
}

} // namespace game

// The player's per-step update: on the server the commander ability values,
// the kit abilities that work from inside a vehicle and the warnings of
// marked objects near the player's vehicle; everywhere the local player's
// first voice setting, the radio-spam block and the decaying value.

#include "Game/GameLogic/Player.h"

#include "Core/SimulationClock.h"
#include "Game/Common/RoundEventSupport.h"
#include "Game/GameLogic/CommanderAssets.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/IProximityWarningSource.h"
#include "Game/GameLogic/NoticeRecords.h"
#include "Game/Common/IGameServer.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "Game/Common/IProjectile.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/WorldServices.h"

#include <cmath>
#include <cstdint>

namespace game {

namespace {

constexpr float kProximityInterval = 0.2f;
// Added to the vehicle's bounding radius for the object query.
constexpr float kProximityReach = 200.0f;
constexpr int kProximityNoticeChannel = 2;
constexpr int kProximityNear = 62;
constexpr int kProximityGone = 63;
constexpr int kUpdateServerSender = 255;

// Notice 62 or 63 with (player index, network id) for the player's HUD.
void updateProximityNotice(Player& player, int id, int networkId)
{
    const std::uint32_t fields[2] = {static_cast<std::uint32_t>(player.getIndex()), static_cast<std::uint32_t>(networkId)};
    std::uint8_t payload[8];
    writeNoticeWords(payload, fields, 2);
    world::IPlayerManager* players = world::g_playerManager;
    // The local human player gets the notice directly; for the rest it goes through the server
    // services, or nowhere when there are none.
    if (players && players->getLocalPlayer() == &player && !player.isAIPlayer()) {
        postLocalNotice(kProximityNoticeChannel, id, payload);
        return;
    }
    if (IGameServerServices* services = getGameServerServices())
        sendRemoteNotice(*services, player.getIndex(), kProximityNoticeChannel, id, payload,
                         static_cast<int>(sizeof payload), false);
}

} // namespace

void Player::update(float dt)
{
    if (!m_isAlive && m_isInsideCP)
        m_isInsideCP = false;
    // The field of view glides towards what a zoom asked for.
    updateFieldOfView(dt);
    if (isOnServer()) {
        if (m_isAlive) {
            updateKitAbilities();
            // The timer runs only while the player lives. It restarts from the full interval, so a
            // long step causes one scan and not several.
            m_proximityTimer -= dt;
            if (m_proximityTimer <= 0.0f) {
                updateProximityWarnings();
                m_proximityTimer = kProximityInterval;
            }
        } else {
            clearProximityWarnings();
        }
        // Runs for dead players too, so their ability values stay current.
        refreshCommanderAbilities();
    }
    // The flag stays set until this player turns out to be the local one, so the setting is taken
    // over once, however late the local player is known.
    if (getVoiceStartFlag()) {
        world::IPlayerManager* players = world::g_playerManager;
        if (players && players->getLocalPlayer() == this) {
            VoipServerInfo voice;
            if (g_gameLogic)
                g_gameLogic->getVoipServerInfo(voice);
            m_voipOn = voice.enabled;
            setVoiceStartFlag(false);
        }
    }
    // Radio spam, in game seconds.
    const IGameSettings* settings = findGameSettings();
    // These fallbacks apply when no settings object is found.
    const int interval = settings ? settings->getRadioSpamInterval() : 6;
    const int maximum = settings ? settings->getRadioMaxSpamFlagCount() : 6;
    const int blocked = settings ? settings->getRadioBlockedDurationTime() : 30;
    const float now = static_cast<float>(core::getGameTime());
    // With a maximum of 6, a block of 30 and a last radio time of 100, a count of 6 blocks until
    // 130. The return inside also holds back the decay at the end of the method.
    if (m_radioSpamCount >= maximum) {
        // While the block lasts nothing more is done in the step.
        if (now - m_lastRadioTime < static_cast<float>(blocked))
            return;
        // The block has run out, so counting starts afresh.
        resetRadioSpam();
    } else if (m_lastRadioTime != now && now - m_lastRadioTime >= static_cast<float>(interval)) {
        resetRadioSpam();
    }
    // Falls linearly and stops at 0: with a rate of 2, a step of 0.5 takes off 1.
    m_decayingValue -= dt * m_decayRate;
    if (m_decayingValue < 0.0f)
        m_decayingValue = 0.0f;
}

void Player::refreshCommanderAbilities()
{
    // The AI library's strategic side refreshes every player; it is not
    // loaded here, so only commanders and squad leaders are refreshed.
    if (!m_isCommander && !m_isSquadLeader) {
        // Only the two availability flags are cleared here; the station flags and the levels keep
        // their last values.
        m_abilities[CAUavAvailable] = false;
        m_abilities[CAScanAvailable] = false;
        return;
    }
    const CommanderAssets* assets = g_commanderAssets;
    const CommanderAssetBlock* block = assets ? assets->getBlock(m_team) : nullptr;
    // Without a block for the team the earlier values stay. A block also proves that assets is not
    // null, which the calls below rely on.
    if (!block)
        return;
    m_abilities[CAUavAvailable] = assets->isUavAvailable(m_team);
    m_abilities[CAScanAvailable] = assets->isScanAvailable(m_team);
    m_abilities[CASatelliteStation] = block->count[CATSatelliteStation] > 0;
    m_abilities[CAArtillery] = block->count[CATArtillery] > 0;
    m_abilities[CAUavStation] = block->count[CATUavStation] > 0;
    m_abilities[CAOrbitalStrike] = block->count[CATOrbitalStrike] > 0;
    m_abilityLevels[0] = block->health[CATSatelliteStation];
    m_abilityLevels[1] = block->health[CATArtillery];
    m_abilityLevels[2] = block->health[CATUavStation];
    m_abilityLevels[3] = block->health[CATOrbitalStrike];
}

// One scan in two passes over m_proximity. Entry state 0 is new, 1 is seen again, and 2 is left
// over from the scan before. The first pass marks what is in range; the second reports new
// entries, sets marked ones back to 2 and removes those still at 2.
void Player::updateProximityWarnings()
{
    world::IObject* vehicle = getVehicle();
    world::IObjectManager* objects = world::g_objectManager;
    if (!vehicle || !objects)
        return;
    // Only warning sources are ever taken: with none in existence the scan
    // can take nothing, and its result is known without the query.
    if (IProximityWarningSource::liveCount() == 0) {
        clearProximityWarnings();
        return;
    }
    const math::Vec3 centre = vehicle->getAbsolutePosition();
    const float vehicleRadius = vehicle->getBoundingRadius();
    world::ObjectList found;
    // This only gathers candidates; the distance test below decides with each source's own radius.
    objects->querySphere(centre, vehicleRadius + kProximityReach, found, nullptr, false);
    // Without this flag, projectiles whose launcher value differs from the player's team are
    // skipped. Sources that are not projectiles are not filtered by it.
    const bool fullWarnings = m_unlockList.ability.leadingFlags[1];
    bool anyTaken = false;
    for (world::IObject* object : found) {
        auto* source = object ? static_cast<IProximityWarningSource*>(object->queryInterface(kIdProximityWarningSource))
                              : nullptr;
        const float radius = source ? source->getWarningRadius() : 0.0f;
        // A null source has radius 0 and leaves here, so source can be used freely below. Written
        // this way round, the test rejects a NaN radius as well.
        if (!(radius > 0.0f))
            continue;
        const math::Vec3 p = object->getAbsolutePosition();
        // A horizontal source ignores height, so it warns at any altitude within its radius.
        const float dx = p.x - centre.x, dy = source->isWarningHorizontal() ? 0.0f : p.y - centre.y,
                    dz = p.z - centre.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A warning radius of 10 and a vehicle radius of 3 take objects up to 13 away. Without a
        // default vehicle nothing is taken, and the list is then cleared.
        if (distance > radius + vehicleRadius || !getDefaultVehicle())
            continue;
        if (!fullWarnings)
            if (IProjectile* projectile = asProjectile(object))
                if (projectile->getLauncherValue() != m_team)
                    continue;
        anyTaken = true;
        bool known = false;
        for (ProximityEntry& entry : m_proximity) {
            // The pointer alone is not enough: the entry's handle must still resolve to this
            // object.
            if (entry.object == object && entry.handle.get() == object) {
                entry.state = 1;
                known = true;
                break;
            }
        }
        if (!known) {
            ProximityEntry entry;
            entry.handle = world::ObjectHandlePtr(object->getHandle());
            entry.object = object;
            // Kept in the entry because the notice that the object is gone is sent without
            // touching the object.
            entry.networkId = objectNetworkId(object);
            entry.state = 0;
            m_proximity.push_back(std::move(entry));
        }
    }
    // One notice for the whole list replaces a separate one for each entry.
    if (!anyTaken) {
        clearProximityWarnings();
        return;
    }
    // The index advances only past entries that stay, since an erase moves the next entry into the
    // same place.
    for (std::size_t i = 0; i < m_proximity.size();) {
        ProximityEntry& entry = m_proximity[i];
        if (entry.state == 0) {
            updateProximityNotice(*this, kProximityNear, entry.networkId);
            entry.state = 2;
        } else if (entry.state == 1) {
            entry.state = 2;
        } else {
            // Not seen in this pass: gone, reported once the last entry of
            // its network id goes.
            const int networkId = entry.networkId;
            // The erase ends the use of entry, which is why its network id was copied first.
            m_proximity.erase(m_proximity.begin() + static_cast<std::ptrdiff_t>(i));
            bool shared = false;
            for (const ProximityEntry& other : m_proximity)
                shared = shared || other.networkId == networkId;
            if (!shared)
                updateProximityNotice(*this, kProximityGone, networkId);
            continue;
        }
        ++i;
    }
}

void Player::clearProximityWarnings()
{
    // Dead players come here on each server step, so an empty list must not send a notice again.
    if (m_proximity.empty())
        return;
    m_proximity.clear();
    // The id -1 stands for all entries at once.
    updateProximityNotice(*this, kProximityGone, -1);
}

} // namespace game

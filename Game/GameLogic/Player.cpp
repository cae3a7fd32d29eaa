/*
 * Keeps the state of one player, human or AI, and checks much of what is written to it. The
 * bounded setters refuse a bad value, keep the old one and log each kind of refusal once per
 * player. Spawn, penalty and no-movement deadlines are stored as ticks, 30 to the second, and
 * compared with the current tick, while connection and talk times are game-clock seconds. Changes
 * of team, squad or leadership are passed on to the event manager, the name tags or the voice
 * server. Scoring is delegated to the score record.
 */
#include "Game/GameLogic/Player.h"

#include "Game/Common/AIEvents.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/PlayerInputHistory.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IndicatedMines.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/PlayerNetworkable.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/GameLogic/VoiceOverIP/VoipServerConnection.h"
#include "Game/GameLogic/INametagManager.h"
#include "Game/GameLogic/IGamePlayerManager.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "Game/Common/IProjectile.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/PlayersFile.h"

#include <cmath>
#include <ostream>

namespace game {

namespace {

// The refusal kinds of the bounded setters, one bit each in the logged set.
enum PlayerRefusal : int {
    PRTeam = 0,
    PRSquad,
    PRKit,
    PRKiller,
    PRCount,
};

// The tick that lies the seconds ahead of the current one (whole ticks);
// false for a time that is not finite or does not fit a tick count.
bool playerTickAhead(float seconds, unsigned& tick)
{
    if (!std::isfinite(seconds))
        return false;
    // Truncation drops part ticks: 1.99 seconds are 59.7 ticks and count as 59. The range is
    // tested before the cast to int, because converting a double that does not fit is undefined
    // behaviour.
    const double ticks = std::trunc(static_cast<double>(seconds) * 30.0);
    if (ticks > 2147483647.0 || ticks < -2147483648.0)
        return false;
    // A negative count wraps in unsigned arithmetic and lands on a past tick: at tick 100, -1
    // second gives 70.
    tick = core::getTick() + static_cast<unsigned>(static_cast<int>(ticks));
    return true;
}

// The game clock: connection, talk and command times are game seconds.
// sv.radioMaxSpamFlagCount while no server settings exist.
constexpr int kPlayerDefaultRadioMaxSpam = 6;

double playerClockSeconds()
{
    return core::getGameTime();
}

} // namespace

Player::Player(int index)
    : m_saveFace(std::make_unique<world::ConsoleSaveableOf<Player>>(*this)), m_input(std::make_unique<PlayerInput>()),
      m_inputHistory(std::make_unique<PlayerInputHistory>()), m_score(std::make_unique<PlayerScore>())
{
    m_serverFace = makeServerFace(*this);
    m_kitAllowed.fill(true);
    // Kits 0 to 6 hold a record (all words 0) from the start.
    for (int team = 0; team < 2; ++team) {
        for (int kit = 0; kit <= 6; ++kit) {
            m_selectedUnlocks[team].at(kit);
            m_fieldUnlocks[team].at(kit);
            m_unlockLevels[team].at(kit);
        }
    }
    resetUnlockList();
    // Held by a raw pointer and deleted in the destructor, after its id has left the network
    // manager.
    m_networkable = new PlayerNetworkable(*this);
    m_networkable->attachPlayer();
    m_networkable->priority = -1.0f;
    setIndex(index);
}

Player::~Player()
{
    // The event carries a pointer to this player, so it goes out before any of the player's state
    // is torn down.
    postAIEventWhileRegistered(ai::AIEPlayerDestroyed, static_cast<world::IPlayer*>(this));
    if (setVehicleInternal(nullptr, -1))
        releaseOwnedObjects();
    destroyFreeCamera();
    // Its network state leaves the network manager before it goes.
    if (m_networkable->id != 0 && g_networkManager) {
        RegistrationEntry* entry = g_networkManager->lookupIdEntry(m_networkable->id);
        // The id is removed only while its entry still points at this player's networkable; an
        // entry that belongs to another one stays registered.
        if (entry && entry->first() == m_networkable)
            g_networkManager->removeId(m_networkable->id);
    }
    delete m_networkable;
    deleteServerFace(m_serverFace);
}

int Player::addRef()
{
    return ++m_refs;
}

int Player::getRefCount()
{
    return m_refs;
}

int Player::release()
{
    // The last release deletes the player, so the result comes from a local copy; reading m_refs
    // after the delete would touch freed memory.
    const int count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

void* Player::queryInterface(int interfaceId)
{
    // Each pointer is converted to its exact interface type before it becomes void*, since base
    // classes can lie at different addresses. The caller must cast back to that same type. No
    // reference is added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == world::kIdPlayer)
        return static_cast<world::IPlayer*>(this);
    if (interfaceId == world::kIdConsoleSaveable)
        return static_cast<world::IConsoleSaveable*>(m_saveFace.get());
    if (interfaceId == kIdServerPlayer)
        return m_serverFace;
    if (interfaceId == kIdNetworkablePart)
        return static_cast<NetworkableBase*>(m_networkable);
    return nullptr;
}

void Player::setIndex(int index)
{
    m_index = index;
    // An index of -1 or above 255 makes this an auto controller, whose free camera is off. Any
    // other index switches the camera on and creates it if there is none yet, so 255 is the last
    // index that gets one.
    m_isAutoController = index == -1 || index > 255;
    m_freeCameraActive = !m_isAutoController;
    if (!m_isAutoController && !m_freeCamera.get())
        createFreeCamera();
}

void Player::logRefusal(int which, const char* what, double value)
{
    // One bit per kind: PRKit is 2, so its bit is 4, and after the first bad kit index later ones
    // are refused without a log line.
    const std::uint32_t bit = 1u << which;
    if (m_refusalsLogged & bit)
        return;
    m_refusalsLogged |= bit;
    QV_LOG << "Player " << m_name << " (id: " << m_index << "): " << what << " " << value
           << " is outside its range and is refused";
}

// 2.
void Player::setName(const std::string& name)
{
    IGamePlayerManager* manager = findGamePlayerManager();
    // A name for which the manager already finds a player is dropped silently. Otherwise
    // renamePlayer runs while m_name still holds the old name. Without a manager the name is taken
    // unchecked.
    if (manager) {
        if (manager->getPlayerByName(name))
            return;
        manager->renamePlayer(this, name);
    }
    m_name = name;
}

// 3.
void Player::changeFlags(world::PlayerFlagMasks setClear)
{
    // Clearing wins for a bit that is in both masks: flags 1 with set 6 and clear 4 become 3.
    m_flags = (m_flags | setClear.first) & ~setClear.second;
}

bool Player::hasFlags(world::PlayerFlagMasks requiredForbidden)
{
    // All required bits must be set and no forbidden one; a pair of zero masks therefore matches
    // any flags.
    return (m_flags & requiredForbidden.first) == requiredForbidden.first && !(m_flags & requiredForbidden.second);
}

// 7.
void Player::setIsAI(bool ai)
{
    // Leaves one of the two inputs allocated, and a new one even when the kind does not change.
    // Earlier input state is lost, and a raw pointer to the old input must not be used after this.
    if (ai) {
        m_input.reset();
        m_aiInput = std::make_unique<PlayerInput>();
        // Its controller drives what it controls: no client of its own
        // switches its free camera off, and while on that camera would take
        // every input.
        setFreeCameraActive(false);
    } else {
        m_input = std::make_unique<PlayerInput>();
        m_aiInput.reset();
    }
    m_isAI = ai;
}

void Player::setIsAlive(bool alive)
{
    if (!alive) {
        m_isManDown = false;
        m_spectatorGroupFlag = true;
    }
    m_isAlive = alive;
    // Reset on death as well as on revival, so a killer has to be recorded after this call, not
    // before it.
    m_killerIndex = -1;
}

void Player::setIsConnected(bool connected)
{
    m_isConnected = connected;
    if (connected)
        m_connectTime = playerClockSeconds();
}

// 10.
void Player::getKnownMines(std::vector<world::IObject*>& out)
{
    IndicatedMines& mines = IndicatedMines::shared();
    // Brings the shared mine list up to the current game time before it is read. The vector is not
    // cleared here.
    mines.refresh(playerClockSeconds());
    mines.append(out);
}

bool Player::setCountValue(float value)
{
    // NaN would slip through both range comparisons, since each is false for it, so finiteness is
    // tested separately.
    if (!std::isfinite(value) || value < 0.0f || value > kMaxCountValue) {
        logRefusal(PRCount, "count value", value);
        return false;
    }
    m_countValue = value;
    return true;
}

// 11.
bool Player::setTeam(int team)
{
    if (team < kMinTeam || team > kMaxTeam) {
        logRefusal(PRTeam, "team", team);
        return false;
    }
    // An unchanged team counts as success but sends no event and leaves m_sgr alone.
    if (team == m_team)
        return true;
    QV_LOG << (m_isAutoController ? "AutoController " : "Player ") << m_name << " (id: " << m_index
             << ") is changing team to " << team;
    if (!m_isAutoController) {
        PlayerTeamChange change;
        change.playerIndex = m_index;
        change.team = team;
        // Sent while m_team still holds the old team, so a listener can see both the old and the
        // new one. The name-tag notice carries only the player and therefore has to follow the
        // assignment.
        if (core::g_eventManager)
            core::g_eventManager->sendEvent(core::kEventCategoryGameLogic, ECGameLogicGLChangedTeam, &change);
        m_team = team;
        notifyNametagManager();
    } else {
        m_team = team;
    }
    m_sgr = 0;
    return true;
}

float Player::getTimeToSpawn()
{
    // Both ticks become doubles before the subtraction, because an unsigned difference would wrap
    // to a huge wait once the spawn tick has passed. Spawn tick 160 gives 2 seconds at tick 100
    // and 0 from tick 160 on.
    const double ticks = static_cast<double>(m_spawnTick) - static_cast<double>(core::getTick());
    return ticks > 0.0 ? static_cast<float>(ticks / 30.0) : 0.0f;
}

float Player::getManDownTimeToSpawn()
{
    return m_isManDown ? getTimeToSpawn() : 0.0f;
}

void Player::setTimeToSpawn(float seconds)
{
    // A time that cannot be turned into a tick is ignored and the previous spawn tick stays.
    playerTickAhead(seconds, m_spawnTick);
}

void Player::setIsManDown(bool manDown)
{
    // Repeating the current state must not restart m_manDownTick.
    if (manDown == m_isManDown)
        return;
    QV_LOG << "SetIsManDown: Player: " << m_name << " ManDown: " << manDown;
    m_isManDown = manDown;
    if (manDown)
        m_manDownTick = core::getTick();
}

// 12.
bool Player::setSquadId(int squad)
{
    if (squad < 0 || squad > kMaxSquadId) {
        logRefusal(PRSquad, "squad id", squad);
        return false;
    }
    // Stored before the voice routing goes out, because that call is handed the player itself and
    // not the new id.
    m_squadId = squad;
    // A client's own player would have its squad view refreshed here; the
    // server has no local player.
    if (isOnServer() && !m_isAI)
        sendVoiceRouting();
    return true;
}

void Player::setIsCommander(bool commander)
{
    // m_isCommander still holds the old role in this block, so only a commander who steps down
    // gets the time stamp and leaves the overhead view. Assigning the field earlier would make
    // that branch unreachable.
    if (commander) {
        m_commanderBarMinutes = 0.0;
    } else if (m_isCommander) {
        m_commanderBarTime = playerClockSeconds();
        if (isOnServer() && g_squadManager)
            g_squadManager->leaveOverheadView(m_index);
    }
    m_isCommander = commander;
    sendVoiceRouting();
}

void Player::setIsSquadLeader(bool leader)
{
    m_isSquadLeader = leader;
    // A leader who steps down would have a leader-only weapon in the
    // soldier's hands swapped for the fallback weapon: that needs the
    // soldier's weapon queries, which soldiers answer once they exist.
    if (isOnServer() && !m_isAI)
        sendVoiceRouting();
}

// 14.
void Player::setViewDelay(int ms)
{
    // Negative input is caught before the cast, which would turn -1 into 4294967295 and clamp it
    // to the maximum instead of 0. setPing works the same way.
    m_viewDelay = ms < 0 ? 0u : std::min(static_cast<std::uint32_t>(ms), kMaxViewDelay);
}

void Player::setPing(int ms)
{
    m_ping = ms < 0 ? 0u : std::min(static_cast<std::uint32_t>(ms), kMaxPing);
}

bool Player::setKitIndex(int kit)
{
    if (kit < 0 || kit > kMaxKitIndex) {
        logRefusal(PRKit, "kit index", kit);
        return false;
    }
    m_kitIndex = kit;
    return true;
}

// 16.
void Player::resetForRound()
{
    // Team, squad, kit and name are not assigned here. The commander role is cleared by writing
    // the field, so the steps of setIsCommander do not run.
    m_secondLifeFlag = true;
    m_weaponChangeCounter = 0;
    m_markerFloat = -99999.0;
    m_countValue = 0.0f;
    m_countValueBeside = 0.0f;
    m_score->reset();
    setVehicle(nullptr, -1, false);
    setDefaultVehicle(nullptr);
    m_doubles18[0] = 0.0;
    m_activeCamera = nullptr;
    m_sgr = 0;
    m_statusBits = 0;
    m_isInsideCP = false;
    m_isCommander = false;
    m_float22 = 1.0f;
    // Tick 0 reads as no penalty in isPenaltyOver.
    m_penaltyTick = 0;
    m_penaltyValue = 0;
    m_specialTick = ~0u;
    m_specialCached = false;
    m_spectatorGroupFlag = true;
}

// 17.
void Player::setWeaponSlotActive(int slot, bool active)
{
    if (slot >= 0 && slot < 3)
        m_weaponSlots[slot].active = active;
}

bool Player::getWeaponSlotActive(int slot) const
{
    // Slot 0 is answered by its own query; slots 1 and 2 report the stored flag, and any other
    // number gives false.
    if (slot == 0)
        return getWeaponSlot0State();
    return slot > 0 && slot < 3 && m_weaponSlots[slot].active;
}

bool Player::takeWeaponStateResend()
{
    // Reading clears the request, so a second caller gets false until it is raised again.
    // takeRespawnPulse follows the same pattern.
    const bool was = m_weaponResend;
    m_weaponResend = false;
    return was;
}

void Player::setRespawnPulse(bool on)
{
    m_respawnPulse = on;
    // Switching the pulse off, here or by taking it, leaves the level as it is.
    if (on)
        m_respawnLevel = 1.0f;
}

bool Player::takeRespawnPulse()
{
    const bool was = m_respawnPulse;
    m_respawnPulse = false;
    return was;
}

// 18.
void Player::setMarkerDirection(const math::Vec3& direction)
{
    m_directionMarker.value = direction;
    m_directionMarker.sendCount = 2;
}

void Player::setMarkerRange(float range)
{
    m_rangeMarker.value = range;
    m_rangeMarker.sendCount = 2;
}

// 19.
void Player::setEventA(unsigned tick, bool flag1, bool flag2)
{
    m_eventTicks[0] = tick;
    m_eventFlags[0] = flag1;
    m_eventFlags[1] = flag2;
}

void Player::setNoMovementTime(float seconds)
{
    // A time outside any sensible range holds nobody.
    const float ticks = seconds * 30.0f;
    // The negated comparison rejects NaN along with zero and negative times, and the upper limit,
    // about 33333 seconds, keeps the cast below in range. A refused time leaves an earlier hold in
    // force.
    if (!(ticks > 0.0f) || ticks > 1.0e6f)
        return;
    m_noMovementUntilTick = core::getTick() + static_cast<unsigned>(ticks);
}

bool Player::isHeldStill()
{
    // The end tick itself is free: half a second set at tick 100 gives 115, so the player is held
    // through tick 114.
    return core::getTick() < m_noMovementUntilTick;
}

void Player::setEventB(unsigned tick, bool flag)
{
    m_eventTicks[1] = tick;
    m_eventFlags[2] = flag;
}

void Player::setEventC(unsigned tick, bool flag)
{
    m_eventTicks[2] = tick;
    m_eventFlags[3] = flag;
}

// 21.
bool Player::isTalking()
{
    // Talking ends by itself when m_talkTimeout seconds pass without another setTalking(true); no
    // stop call is required.
    return playerClockSeconds() - m_lastTalkTime <= m_talkTimeout;
}

void Player::setVoipMuted(bool muted)
{
    m_voipMuted = muted;
    // The talk time is reset as well, so that muting does not have to wait for the timeout.
    if (muted)
        setTalking(false);
}

void Player::setTalking(bool talking)
{
    m_lastTalkTime = talking ? playerClockSeconds() : 0.0;
}

void Player::setVoipOn(bool on)
{
    // A client tells the server about its own player; the server only
    // stores.
    m_voipOn = on;
}

bool Player::setKillerIndex(int index)
{
    if (index < kMinKillerIndex || index > kMaxKillerIndex) {
        logRefusal(PRKiller, "killer index", index);
        return false;
    }
    m_killerIndex = index;
    return true;
}

// 22.
bool Player::isRadioBlocked() const
{
    const IGameSettings* settings = findGameSettings();
    const int limit = settings ? settings->getRadioMaxSpamFlagCount() : kPlayerDefaultRadioMaxSpam;
    // Reaching the limit already blocks: with the default of 6, a count of 5 still passes and 6
    // does not.
    return m_radioSpamCount >= limit;
}

void Player::setRadioSpamCount(int count)
{
    // A commander is never blocked.
    m_radioSpamCount = m_isCommander ? 0 : count;
}

void Player::resetRadioSpam()
{
    m_radioSpamCount = 0;
    m_radioSecondCount = 0;
    m_lastRadioTime = -1.0f;
}

void Player::collectProximityObjects(std::vector<world::IObject*>& out)
{
    for (const ProximityEntry& entry : m_proximity)
        if (world::IObject* object = entry.handle.get())
            out.push_back(object);
}

void Player::setPenaltyTime(float seconds)
{
    playerTickAhead(seconds, m_penaltyTick);
}

bool Player::isPenaltyOver()
{
    // The comparison is strict: a penalty that ends at tick 130 still holds at 130 and is over at
    // 131.
    return m_penaltyTick == 0 || core::getTick() > m_penaltyTick;
}

// 23.
void Player::setKitAllowed(bool allowed)
{
    if (m_kitIndex >= 0 && m_kitIndex < kKitFlagCount)
        m_kitAllowed[m_kitIndex] = allowed;
}

bool Player::isKitAllowed(int kit)
{
    // -1 asks about the current kit. Either index is checked against the size of the table before
    // the flag is read.
    const int index = kit == -1 ? m_kitIndex : kit;
    return index >= 0 && index < kKitFlagCount && m_kitAllowed[index];
}

bool Player::saveConsoleLines(std::ostream& stream)
{
    world::IPlayerManager* manager = world::g_playerManager;
    // Without a player manager the block is still written, under the plain class name "Player".
    const std::string className = manager ? manager->getPlayerClassName(getClassId()) : std::string("Player");
    stream << world::playerBlockText(*this, className);
    // Reports the state of the stream, so a failure from before this call also gives false.
    return static_cast<bool>(stream);
}

world::IPlayer::ScoreKeys Player::getScoreKeys()
{
    ScoreKeys keys;
    keys.score = m_score->score;
    keys.skillScore = m_score->skillScore;
    keys.deaths = m_score->deaths;
    keys.rank = m_score->getRank();
    keys.teamKills = m_score->teamKills;
    return keys;
}

bool Player::isInvitedToSquad(int squad)
{
    // Bit n stands for squad n: the value 8 means an invitation to squad 3. The range is tested
    // first because shifting by a negative count or by the full width is undefined.
    return squad >= 0 && squad < 32 && (m_squadInvites >> squad) & 1u;
}

// The per-step update (proximity warnings, radio spam, commander assets)
// belongs to the players' step; a player has nothing of its own to advance.
bool Player::isLocalPlayer()
{
    world::IPlayerManager* manager = world::g_playerManager;
    return manager && manager->getLocalPlayer() == this;
}

bool Player::isOnServer()
{
    // Without game logic the answer is true, so callers then take the server path.
    return !g_gameLogic || g_gameLogic->isServer();
}

void Player::sendVoiceRouting()
{
    // Only the server has a voice-server connection.
    if (VoipServerConnection* voip = VoipServerConnection::getIfExists())
        voip->sendPlayerRouting(*this);
}

void Player::notifyNametagManager()
{
    if (g_nametagManager)
        g_nametagManager->playerChanged(this);
}

void Player::countShot(int weaponTemplateId, int rounds)
{
    m_score->countShot(weaponTemplateId, rounds);
}

namespace {

// A projectile's first-hit record as the score record asks it: counted once
// its first-hit tick is set.
class ProjectileHitRecord final : public IProjectileHitCount {
public:
    // Only a reference is kept, so the projectile has to outlive this adapter.
    explicit ProjectileHitRecord(IProjectile& projectile) : m_projectile(projectile) {}
    bool countsHits() override { return m_projectile.countsHits(); }
    bool isHitCounted() override { return m_projectile.getFirstHitTick() != 0; }
    void setHitCountedTick(unsigned tick) override { m_projectile.setFirstHitTick(tick); }

private:
    IProjectile& m_projectile;
};

} // namespace

void Player::countProjectileHit(int launcherTemplateId, world::IObject* projectile)
{
    auto* shell = projectile ? static_cast<IProjectile*>(projectile->queryInterface(physics::kIdProjectile)) : nullptr;
    // A null object, or one without the projectile interface, is still passed on as one hit, but
    // with no first-hit record to consult or mark.
    if (!shell) {
        m_score->countProjectileHit(launcherTemplateId, 1, nullptr);
        return;
    }
    // Lives on the stack for this one call, so its address is valid only until countProjectileHit
    // returns.
    ProjectileHitRecord record(*shell);
    m_score->countProjectileHit(launcherTemplateId, 1, &record);
}

void Player::addScorePoints(int pool, float points)
{
    // A NaN or infinity could spoil a running total for good, so it is dropped before any pool
    // sees it. An unknown pool is ignored below.
    if (!std::isfinite(points))
        return;
    switch (pool) {
    case world::SPHeal:
        m_score->addHealPoints(points);
        break;
    case world::SPRepair:
        m_score->addRepairPoints(points);
        break;
    case world::SPReplenish:
        m_score->addReplenishPoints(points);
        break;
    default:
        break;
    }
}

bool Player::takeScorePoints(int pool, float points)
{
    // False means nothing was taken; a non-finite amount and an unknown pool both get that answer
    // without reaching the score record.
    if (!std::isfinite(points))
        return false;
    switch (pool) {
    case world::SPHeal:
        return m_score->takeHealPoints(points);
    case world::SPRepair:
        return m_score->takeRepairPoints(points);
    case world::SPReplenish:
        return m_score->takeReplenishPoints(points);
    default:
        return false;
    }
}

} // namespace game

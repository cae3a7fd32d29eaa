/*
 * Keeps a firearm's magazines and runs its reload against the simulation tick. The loaded magazine
 * is the front of the list, spares follow, and -1 stands for unlimited. Firing takes rounds
 * through spend, onShotComplete then sets the earliest reload tick, and update raises a pending
 * flag that takePendingReload hands out once. The first reload call requests a reload and a second
 * one starts it, after which update swaps the magazine and ends the reload as their ticks pass.
 * Comparisons such as "above ASReloadRequested" pick out a running reload, so the order of the
 * state values matters.
 */
#include "Game/Objects/Weapons/AmmoCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Core/StringUtils.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/IRemoteControlledTemplate.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace game {

namespace {

// At a thirtieth of a second per tick, this is about one second.
constexpr unsigned kAmmoReplenishWindowTicks = 30;
constexpr float kAmmoSecondsPerTick = 0.033333335f;
// Remote-controlled cannons (10) and kind 11 take the reload notice.
constexpr int kAmmoRemoteCannon = 10;
constexpr int kAmmoRemoteCannonOther = 11;
// Past this a replenish remainder is not a sensible number of rounds.
constexpr float kAmmoRemainderLimit = 1.0e6f;

// A magazine size below -1 (unlimited) holds nothing: no magazine may read
// below -1.
int ammoUsableSize(int size)
{
    return size < -1 ? 0 : size;
}

unsigned ammoNow()
{
    return core::getTick();
}

// A negative step count turned straight into unsigned would become a huge delay, so it counts as
// no delay.
unsigned ammoTicks(int steps)
{
    return static_cast<unsigned>(std::max(steps, 0));
}

} // namespace

core::IRefCounted* AmmoCompRuntime::create(AmmoComp* component, bool answersReplenishFlag)
{
    return asCreated(new AmmoCompRuntime(component, answersReplenishFlag));
}

AmmoCompRuntime::AmmoCompRuntime(AmmoComp* component, bool answersReplenishFlag)
    : ComponentRuntime(component), m_answersReplenishFlag(answersReplenishFlag)
{
    // With 4 magazines of 30 the list starts as four entries of 30; an unlimited count with size
    // 30 stores a single entry. These are the template's numbers, without a player's bonus.
    const int count = component->getNrOfMagsForUse();
    const int size = ammoUsableSize(component->getMagSize());
    if (count != -1)
        m_magazines.assign(static_cast<std::size_t>(std::max(count, 0)), size);
    else if (size != -1)
        m_magazines.push_back(size);
    // The other methods read front() without checking, so the list must hold at least one entry
    // from here on.
    if (m_magazines.empty())
        m_magazines.push_back(-1);
}

// --- effective numbers ------------------------------------------------------------------

const world::IPlayer::WeaponBonus* AmmoCompRuntime::findWeaponBonus()
{
    // The bonus is looked up afresh on each call, so the effective numbers follow whichever player
    // owns the firearm at that moment. A null result means the template's numbers apply unchanged.
    world::IObject* holder = getHolder();
    GenericFireArm* fireArm = asGenericFireArm(holder);
    if (!fireArm || !getOwner())
        return nullptr;
    world::IPlayer* player = fireArm->getOwner(false);
    world::IObjectTemplate* weaponTemplate = holder->getTemplate();
    if (!player || !weaponTemplate)
        return nullptr;
    for (const world::IPlayer::WeaponBonus& bonus : player->getWeaponBonuses())
        if (bonus.weaponTemplateName == weaponTemplate->getName())
            return &bonus;
    return nullptr;
}

int AmmoCompRuntime::getNrOfMags()
{
    const int count = getTemplate()->getNrOfMagsForUse();
    // Unlimited must skip the bonus: -1 plus 2 extra magazines would turn into a finite count of
    // 1.
    const world::IPlayer::WeaponBonus* bonus = count == -1 ? nullptr : findWeaponBonus();
    if (!bonus)
        return count;
    // The bonus never takes the count past the cap or below none.
    const long long total = static_cast<long long>(count) + bonus->extraMagazines;
    return static_cast<int>(std::clamp<long long>(total, 0, AmmoComp::kMaxMagazines));
}

int AmmoCompRuntime::getMagSize()
{
    const int size = ammoUsableSize(getTemplate()->getMagSize());
    // As with the count, -1 must not be added to. The sum is made in 64 bits so it can't overflow
    // before the clamp, and a size of 30 with a bonus of -40 ends at 0 rather than -10, which
    // would break the rule that only -1 lies below zero.
    const world::IPlayer::WeaponBonus* bonus = size == -1 ? nullptr : findWeaponBonus();
    if (!bonus)
        return size;
    const long long total = static_cast<long long>(size) + bonus->extraMagazineSize;
    return static_cast<int>(std::clamp<long long>(total, 0, INT_MAX / 2));
}

// --- magazines -----------------------------------------------------------------------------

int AmmoCompRuntime::getMagazineRounds(int index)
{
    // An index outside the list reads as an empty magazine, while an unlimited one reads as -1.
    return index >= 0 && index < storedCount() ? m_magazines[static_cast<std::size_t>(index)] : 0;
}

void AmmoCompRuntime::setMagazineRounds(int index, int rounds)
{
    // The value is stored unchecked, so the caller must pass -1 or a sensible round count; a bad
    // index is ignored.
    if (index >= 0 && index < storedCount())
        m_magazines[static_cast<std::size_t>(index)] = rounds;
}

void AmmoCompRuntime::setMagazineCount(int count)
{
    // The loaded magazine always stays; new entries are full.
    const int wanted = std::clamp(count, 1, AmmoComp::kMaxMagazines);
    // Resizing works at the back, where the spares are. An unlimited count of -1 is clamped as
    // well and leaves one stored magazine.
    m_magazines.resize(static_cast<std::size_t>(wanted), getMagSize());
}

bool AmmoCompRuntime::needsAmmo()
{
    const int size = getMagSize();
    const int loaded = m_magazines.front();
    // An unlimited magazine needs nothing.
    if (size == -1 || loaded == -1)
        return false;
    const int count = getNrOfMags();
    // With a single or unlimited supply of magazines, need is measured in rounds; otherwise it is
    // measured in whole magazines.
    if (count == 1 || count == -1)
        return loaded < size;
    // An empty loaded magazine doesn't count as held. With 4 allowed and 4 stored, 12 of 30 rounds
    // loaded means no need, but 0 loaded gives 3 held and so a need for one.
    const int have = storedCount() - (loaded == 0 ? 1 : 0);
    return have < count;
}

bool AmmoCompRuntime::canReload()
{
    const bool notFull = m_magazines.front() != getMagSize() || getTemplate()->getAllowReloadWithFullMag();
    // A finite supply needs a second stored entry, because refillMagazine pays for the reload by
    // removing one from the back.
    return notFull && (storedCount() >= 2 || getNrOfMags() == -1);
}

bool AmmoCompRuntime::needsManualReload()
{
    return m_state == ASReady && isMagazineEmpty() && canReload() && !getTemplate()->getAutoReload();
}

void AmmoCompRuntime::refillMagazine()
{
    if (getNrOfMags() != -1) {
        if (storedCount() <= 1) {
            // Without a spare nothing is loaded, but the change is still marked done so that
            // update doesn't try again on each tick.
            m_magChanged = true;
            return;
        }
        // One stored entry pays for the refill. With 12 rounds loaded and 3 spares, a
        // whole-magazine reload leaves 30 loaded and 2 spares, and the 12 rounds are gone. In
        // round-by-round mode each entry paid adds a single round.
        m_magazines.pop_back();
    }
    int& loaded = m_magazines.front();
    if (getTemplate()->getReloadAmount() == 0)
        loaded = getMagSize();
    else if (loaded != -1)
        ++loaded;
    m_magChanged = true;
    mirrorToLink();
    // A round-by-round reload passes here several times, and the emptied mark stays until the
    // magazine is full.
    if (loaded == getMagSize())
        m_emptied = false;
}

// --- spending --------------------------------------------------------------------------------

bool AmmoCompRuntime::onFireInput(bool, bool)
{
    // An unlimited magazine passes because -1 is not 0. A reload that is already running isn't
    // refused here; it shows through getBusyTimeLeft instead.
    return m_magazines.front() != 0 && m_state != ASReloadRequested;
}

void AmmoCompRuntime::onFired(int, int rounds)
{
    spend(rounds);
}

void AmmoCompRuntime::spend(int count)
{
    int& loaded = m_magazines.front();
    if (loaded != -1) {
        // Firing on an empty magazine leaves before the link, the spend tick and the reload flags
        // are touched.
        if (loaded == 0 && count > 0)
            return;
        // A shot never takes more than is loaded, so a magazine never goes
        // below 0 (which would never read empty again).
        loaded -= std::clamp(count, 0, std::max(loaded, 0));
    }
    // The link may not have been found in init, for instance when the firearm had no parent yet,
    // so the search is repeated until it succeeds.
    if (!getTemplate()->getMagLinkWeapon().empty() && !m_linkedWeapon.get())
        resolveLink();
    mirrorToLink();
    if (getTemplate()->getMinimumStepsUntilReload() > 0)
        m_lastSpendTick = ammoNow();
    if (loaded == 0)
        m_emptied = true;
    // onShotComplete reads this flag, so the rounds must be spent before the shot is completed for
    // the automatic reload to follow.
    m_autoReloadWanted = getTemplate()->getAutoReload() && loaded == 0;
}

void AmmoCompRuntime::noteSpendTick()
{
    if (getTemplate()->getMinimumStepsUntilReload() > 0)
        m_lastSpendTick = ammoNow();
}

void AmmoCompRuntime::spendSimple(int rounds)
{
    if (rounds < 1)
        return;
    // Unlike spend, this neither mirrors to the linked weapon nor marks the magazine emptied or
    // the automatic reload wanted.
    int& loaded = m_magazines.front();
    if (loaded != -1)
        loaded -= std::clamp(rounds, 0, std::max(loaded, 0));
    noteSpendTick();
}

bool AmmoCompRuntime::allowReloadSimple(int manualOnly)
{
    if (manualOnly && getTemplate()->getAutoReload())
        return false;
    // Unlike allowReload, this leaves the reload step counters alone and also refuses while a
    // reload is pending.
    if (m_state >= ASReloadRequested || m_reloadPending)
        return false;
    return canReload();
}

void AmmoCompRuntime::onShotComplete(int tick)
{
    if (getTemplate()->getToggleWhenNoAmmo() && isMagazineEmpty() && !canReload())
        putAwayEmptyWeapon();
    // A shot at tick 100 with 15 minimum steps allows the reload from tick 115.
    m_earliestReloadTick = static_cast<unsigned>(tick) + ammoTicks(getTemplate()->getMinimumStepsUntilReload());
    m_state = ASShotFired;
    const bool reloadable = isMagazineEmpty() && canReload();
    if (m_emptied && reloadable)
        m_autoReloadArmTick = m_earliestReloadTick;
    if (m_autoReloadWanted && reloadable) {
        // When the earliest tick has already passed, the reload starts at once but is dated from
        // that tick, so the late call doesn't lengthen it. Otherwise it is left pending, and
        // takePendingReload holds it back until the tick comes.
        if (m_earliestReloadTick < ammoNow()) {
            m_state = ASReloadRequested;
            startReloadAt(m_earliestReloadTick);
            if (getTemplate()->getForceSoundPostReloadOnReload())
                if (world::IObject* holder = getHolder())
                    if (auto* sound = static_cast<ISoundComp*>(holder->getExtension(kIdSoundComp, kIdSoundComp)))
                        sound->playPostReloadSound();
        } else {
            m_reloadPending = true;
        }
    }
}

void AmmoCompRuntime::putAwayEmptyWeapon()
{
    GenericFireArm* fireArm = asGenericFireArm(getHolder());
    // The weapon is switched only when the firearm as a whole reports itself unselectable and has
    // an owning player. The template check below then limits this to weapons held by a soldier.
    if (!fireArm || fireArm->isSelectable() || !fireArm->getOwner(false))
        return;
    world::IObject* networked = world::ObjectUtils::findNetworkableObject(fireArm->getParent());
    world::IObjectTemplate* t = networked ? networked->getTemplate() : nullptr;
    if (!t || t->getClassId() != world::kClassIdSoldierTemplate)
        return;
    if (ISoldier* soldier = asGameSoldier(networked))
        fireArm->setSwitchToWeapon(soldier->getFallbackWeapon());
}

// --- reloading ----------------------------------------------------------------------------------

bool AmmoCompRuntime::allowReload(int manualOnly)
{
    if (manualOnly && getTemplate()->getAutoReload())
        return false;
    if (m_state > ASShotFired)
        return false;
    // This is more than a question: it also sets up the step counters that startReloadAt uses. A
    // whole-magazine reload is one step. Round by round, a size of 8 with 3 loaded gives 5 steps,
    // and a count still above 0 belongs to an unfinished sequence and is kept.
    if (getTemplate()->getReloadAmount() == 0) {
        m_reloadStepsLeft = m_reloadStepsTotal = 1;
    } else if (m_reloadStepsLeft == 0) {
        const int loaded = std::max(m_magazines.front(), 0);
        m_reloadStepsLeft = m_reloadStepsTotal = std::max(getMagSize() - loaded, 0);
    }
    return canReload();
}

void AmmoCompRuntime::reload()
{
    // The first call only requests the reload. Update then raises the pending flag once the
    // firearm isn't busy, and the next call, finding the request, starts the reload.
    if (m_state == ASReloadRequested)
        startReloadAt(ammoNow());
    else
        m_state = ASReloadRequested;
}

void AmmoCompRuntime::startReloadAt(unsigned tick)
{
    const AmmoComp* t = getTemplate();
    const unsigned reloadTicks = ammoTicks(t->getReloadSteps());
    // The magazine changes part of the way through: 90 reload ticks with a change point of 0.5 put
    // the change 45 ticks after the start.
    const auto change = static_cast<unsigned>(static_cast<float>(reloadTicks) * t->getChangeMagAt());
    const unsigned before = m_reloadEndTick;
    if (t->getReloadAmount() == 0) {
        m_state = ASWholeMagazine;
        m_magChanged = false;
        m_magChangeTick = tick + change;
        m_reloadEndTick = tick + reloadTicks;
    } else if (m_reloadStepsLeft == m_reloadStepsTotal && m_reloadStepsLeft > 0) {
        const unsigned first = ammoTicks(t->getFirstShotExtraSteps());
        m_state = ASFirstRound;
        m_magChanged = false;
        m_magChangeTick = tick + change + first;
        m_reloadEndTick = tick + first + reloadTicks;
    } else if (m_reloadStepsLeft <= 0) {
        m_state = ASClosingStep;
        // The closing step loads nothing, so the change is marked done beforehand and update only
        // waits for the end.
        m_magChanged = true;
        m_reloadEndTick = tick + ammoTicks(t->getLastShotExtraSteps());
    } else {
        m_state = ASMiddleRound;
        m_magChanged = false;
        m_magChangeTick = tick + change;
        m_reloadEndTick = tick + reloadTicks;
    }
    // Counting down here, after the branch is chosen, lets the first start see equal counters. For
    // a whole magazine the count reaches 0, so update asks for no further step.
    m_reloadStepsLeft = std::max(m_reloadStepsLeft - 1, 0);
    m_autoReloadWanted = false;
    if (m_reloadEndTick != before && projectileRules().isServer())
        sendReloadUpdate();
}

void AmmoCompRuntime::update(float, int)
{
    const unsigned now = ammoNow();
    if (m_state > ASReloadRequested) {
        // The refill is tested before the end, so when one update finds both ticks passed, the
        // rounds still go in before the state returns to ready.
        if (!m_magChanged && now >= m_magChangeTick)
            refillMagazine();
        if (now >= m_reloadEndTick) {
            m_reloadFinished = true;
            // The state is tested as well as the counter because after the last round no steps are
            // left, yet the closing step must still be asked for.
            if (m_reloadStepsLeft > 0 || m_state == ASFirstRound || m_state == ASMiddleRound)
                m_reloadPending = true;
            m_state = ASReady;
        }
    }
    GenericFireArm* fireArm = asGenericFireArm(getHolder());
    if (m_state == ASReloadRequested && !(fireArm && fireArm->isBusy(this, false)))
        m_reloadPending = true;
    // This catches an empty weapon that should reload by itself but has no request under way, and
    // repeats on later updates while the conditions hold.
    if (getTemplate()->getAutoReload() && m_earliestReloadTick < now && m_state < ASReloadRequested &&
        !(fireArm && fireArm->isBusy(nullptr, false)) && isMagazineEmpty() && canReload()) {
        m_autoReloadArmTick = now;
        m_reloadPending = true;
    }
    if (m_earliestReloadTick < now && m_state == ASShotFired)
        m_state = ASReady;
}

bool AmmoCompRuntime::takeReloadDone()
{
    // The result is handed out once; reading it clears it.
    const bool finished = m_reloadFinished;
    m_reloadFinished = false;
    return finished;
}

bool AmmoCompRuntime::takePendingReload()
{
    if (!m_reloadPending)
        return false;
    if (m_earliestReloadTick != 0) {
        // Asking too early leaves the flag set, so the reload isn't lost and a later call can
        // still take it. Once the tick is reached it is cleared to 0, which stands for no waiting.
        if (ammoNow() < m_earliestReloadTick)
            return false;
        m_earliestReloadTick = 0;
    }
    m_reloadPending = false;
    return true;
}

int AmmoCompRuntime::getReloadSecondsLeft()
{
    const unsigned now = ammoNow();
    // Testing the end tick first keeps the unsigned subtraction below from wrapping round. With 45
    // ticks left the answer is 1, as part seconds are dropped.
    if (m_state < ASReloadRequested || m_reloadEndTick <= now)
        return 0;
    return static_cast<int>(std::floor(static_cast<float>(m_reloadEndTick - now) * kAmmoSecondsPerTick));
}

float AmmoCompRuntime::getBusyTimeLeft()
{
    const unsigned now = ammoNow();
    // A reload that is only requested gives 0 here, unlike in getReloadSecondsLeft. Update waits
    // for the firearm to be free before starting a request, so the request itself mustn't count as
    // busy time.
    if (m_state <= ASReloadRequested || m_reloadEndTick <= now)
        return 0.0f;
    return static_cast<float>(m_reloadEndTick - now) * kAmmoSecondsPerTick;
}

float AmmoCompRuntime::getUseDelayTime(bool)
{
    return getTemplate()->getReloadTime() + getTemplate()->getMinimumTimeUntilReload();
}

bool AmmoCompRuntime::isSelectable()
{
    // The same test as in onShotComplete: an empty weapon stays selectable if it can still reload
    // or its template doesn't ask for the switch.
    return !(getTemplate()->getToggleWhenNoAmmo() && isMagazineEmpty() && !canReload());
}

// --- activation ------------------------------------------------------------------------------------

bool AmmoCompRuntime::hasSoldierParent(bool& hasParent)
{
    world::IObject* holder = getHolder();
    world::IObject* parent = holder ? holder->getParent() : nullptr;
    // Reported separately so that callers can tell a firearm without a parent from one mounted on
    // something other than a soldier.
    hasParent = parent != nullptr;
    return parent && parent->getTemplate() && parent->getTemplate()->getClassId() == world::kClassIdSoldierTemplate;
}

void AmmoCompRuntime::discardReload()
{
    // Magazines and the step counters are left as they are; only the timing, the state and the
    // pending flag are reset.
    m_earliestReloadTick = 0;
    m_autoReloadArmTick = 0;
    m_magChangeTick = 0;
    m_reloadEndTick = 0;
    m_state = ASReady;
    m_reloadPending = false;
}

void AmmoCompRuntime::activate()
{
    bool hasParent = false;
    const bool soldier = hasSoldierParent(hasParent);
    // Only a firearm mounted on something other than a soldier, whose template allows reloading
    // without a player, keeps its reload. Dating the start from the earliest tick counts the time
    // away: due at 200 with 90 reload ticks and activated at 250, a whole-magazine reload ends at
    // 290.
    if (!getTemplate()->getReloadWithoutPlayer() || !hasParent || soldier) {
        discardReload();
    } else if (m_state == ASShotFired && m_reloadPending && m_earliestReloadTick != 0 &&
               m_earliestReloadTick < ammoNow()) {
        // A vehicle weapon's reload that fell due while it was away starts.
        m_state = ASReloadRequested;
        startReloadAt(m_earliestReloadTick);
    }
    if (world::IObject* holder = getHolder())
        holder->updateFlags(world::OFIsVisible, 0);
    // This fills the magazine without any reload time, but a finite supply still pays with a
    // spare.
    if (m_state == ASReady && getTemplate()->getAutoReload() && getTemplate()->getInstantReloadOnEnable() &&
        isMagazineEmpty() && canReload())
        refillMagazine();
}

void AmmoCompRuntime::deactivate(bool keepVehicleReload)
{
    bool hasParent = false;
    const bool soldier = hasSoldierParent(hasParent);
    // Returning here lets a mounted weapon's reload keep its state and ticks while nobody uses it.
    // In the other cases the reload is dropped: rounds already loaded stay, and a change that
    // hadn't happened yet is lost.
    if (keepVehicleReload && getTemplate()->getReloadWithoutPlayer() && hasParent && !soldier)
        return;
    m_state = ASReady;
    m_reloadStepsLeft = 0;
    m_reloadEndTick = 0;
}

// --- restocking and resupply ---------------------------------------------------------------------

void AmmoCompRuntime::restock()
{
    // A player without permission blocks the restock, while a firearm with no owning player is
    // still filled.
    if (GenericFireArm* fireArm = asGenericFireArm(getHolder()))
        if (world::IPlayer* player = fireArm->getOwner(false); player && !player->hasRestockPermission())
            return;
    const int size = getMagSize();
    m_magazines.front() = size;
    const int count = getNrOfMags();
    // Missing spares are added full; spares already stored keep their rounds. With an unlimited
    // count only the loaded magazine is filled.
    while (count != -1 && storedCount() < count)
        m_magazines.push_back(size);
}

void AmmoCompRuntime::applyTemplateLimits()
{
    // This only cuts down, by the template's numbers without the bonus. With a limit of 3
    // magazines of 30, five stored become three and 40 rounds become 30, while an unlimited -1
    // stays because it is the smaller value.
    const int count = getTemplate()->getNrOfMagsForUse();
    const int size = ammoUsableSize(getTemplate()->getMagSize());
    // The loaded magazine always stays.
    if (count != -1)
        while (storedCount() > std::max(count, 1))
            m_magazines.pop_back();
    if (size != -1)
        for (int& rounds : m_magazines)
            rounds = std::min(rounds, size);
}

unsigned AmmoCompRuntime::addAmmo(unsigned count, bool testOnly, bool asMagazines, bool asRounds)
{
    // The return value is the part of the gift that was not used, and a test run gives the same
    // answer without changing anything.
    if (!needsAmmo())
        return count;
    const int size = getMagSize();
    const int mags = getNrOfMags();
    int& loaded = m_magazines.front();
    if (asRounds || (!asMagazines && (mags == 1 || mags == -1))) {
        // With size 30 and 10 loaded there is space for 20: a gift of 5 makes 15 and returns 0,
        // and a gift of 25 fills the magazine and returns 5.
        const auto space = static_cast<unsigned>(std::max(size - std::max(loaded, 0), 0));
        if (count < space) {
            if (!testOnly)
                loaded = std::max(loaded, 0) + static_cast<int>(count);
            count = 0;
        } else {
            count -= space;
            if (!testOnly) {
                loaded = size;
                m_emptied = false;
            }
        }
    } else {
        // An empty loaded magazine is made up for with an extra spare. With 4 allowed and 4 stored
        // the list grows to 5, and the next reload takes it back to 4.
        const int have = storedCount() - (loaded == 0 && size > 0 ? 1 : 0);
        int missing = mags - have;
        while (missing > 0 && count > 0) {
            // Adding an entry may move the whole list in memory, so the reference to the loaded
            // magazine must not be used after this.
            if (!testOnly)
                m_magazines.push_back(size);
            --count;
            --missing;
        }
    }
    if (!testOnly)
        mirrorToLink();
    return count;
}

float AmmoCompRuntime::replenishAmmo(float percent, bool testOnly)
{
    float result = percent;
    // A percentage that isn't finite must not reach the stored remainder, where it would spoil
    // later gifts. The need check also rules out an unlimited size, which would turn into a huge
    // capacity below.
    if (!std::isfinite(percent) || !needsAmmo())
        return result;
    const unsigned now = ammoNow();
    float remainder = m_replenishRemainder;
    // Fractions add up only while gifts keep coming; after more than 30 ticks without one, the
    // saved part is forgotten.
    if (m_lastReplenishTick + kAmmoReplenishWindowTicks < now)
        remainder = 0.0f;
    const int mags = getNrOfMags();
    const auto capacity = static_cast<unsigned>(mags == 1 || mags == -1 ? getMagSize() : mags);
    // For 4 magazines, 10 percent is worth 0.4. Three such gifts in quick succession reach 0.4,
    // 0.8 and 1.2; the third hands out one magazine and keeps 0.2.
    const float gift = static_cast<float>(capacity) * percent * 0.01f;
    remainder = std::min(remainder + gift, kAmmoRemainderLimit);
    unsigned rounds = 0;
    if (remainder > 1.0f) {
        rounds = static_cast<unsigned>(remainder);
        remainder -= static_cast<float>(rounds);
        if (rounds > 0)
            result = static_cast<float>(addAmmo(rounds, testOnly, false, false));
    }
    // A result of 0 means the gift was of use, either because the saved fraction grew or because
    // at least one round or magazine was accepted.
    if (m_replenishRemainder < remainder || static_cast<float>(rounds) > result)
        result = 0.0f;
    // A test must leave before the player is told and before the remainder and its tick are
    // stored.
    if (testOnly)
        return gift > 0.0f ? 0.0f : result;
    if (gift > 0.0f && projectileRules().isServer())
        if (GenericFireArm* fireArm = asGenericFireArm(getHolder()))
            if (world::IPlayer* player = fireArm->getOwner(false); player && !player->isAiPlayer())
                player->noteResupplied(now, true);
    m_replenishRemainder = remainder;
    if (gift > 0.0f)
        m_lastReplenishTick = now;
    return result;
}

// --- linked magazine ---------------------------------------------------------------------------------

void AmmoCompRuntime::init(const WeaponComponentInitArgs&)
{
    resolveLink();
}

void AmmoCompRuntime::resolveLink()
{
    const std::string& name = getTemplate()->getMagLinkWeapon();
    world::IObject* holder = getHolder();
    world::IObject* parent = holder ? holder->getParent() : nullptr;
    if (name.empty() || !parent)
        return;
    // Only children of the same parent are searched, ignoring case in the name. The first match
    // ends the search even if it isn't a firearm.
    for (world::IObject* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        world::IObjectTemplate* t = child->getTemplate();
        if (t && core::equalsNoCase(t->getName(), name)) {
            if (asFireArm(child))
                m_linkedWeapon = world::ObjectHandlePtr(child->getHandle());
            return;
        }
    }
}

void AmmoCompRuntime::mirrorToLink()
{
    // The linked weapon is held by handle, so it is looked up and checked on each use. The copy
    // goes one way and carries the number of magazines and the loaded rounds, not the contents of
    // the spares.
    world::IObject* linked = m_linkedWeapon.get();
    if (!linked || linked->isObjectDestroyed())
        return;
    if (IFireArm* fireArm = asFireArm(linked)) {
        fireArm->setMagazineCount(getMagazineCount());
        fireArm->setMagazineRounds(0, m_magazines.front());
    }
}

// --- reload notice --------------------------------------------------------------------------------------

void AmmoCompRuntime::sendReloadUpdate()
{
    world::IObject* holder = getHolder();
    world::IObject* root = holder ? world::getRoot(holder) : nullptr;
    world::IPlayerControlObject* control = nullptr;
    world::IObject* controlled = root ? world::findPlayerControlAncestor(root, &control) : nullptr;
    // The notice describes the first weapon of the control object found from the root, which need
    // not be the firearm that started this reload. Its own end tick is what gets sent.
    world::IObject* firstWeapon = control ? control->getWeapon(0) : nullptr;
    GenericFireArm* fireArm = asGenericFireArm(firstWeapon);
    if (!controlled || !fireArm)
        return;
    std::vector<world::IObject*> tree;
    world::ObjectUtils::collectObjectTree(root, tree, nullptr, nullptr);
    // One object anywhere under the root with a matching remote-control type is enough for the
    // notice to go out.
    const bool hasCannon = std::any_of(tree.begin(), tree.end(), [](world::IObject* object) {
        world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
        auto* remote =
            t ? static_cast<IRemoteControlledTemplate*>(t->queryInterface(kClassIdRemoteControlledTemplate)) : nullptr;
        if (!remote)
            return false;
        const int kind = remote->getRemoteControlType();
        return kind == kAmmoRemoteCannon || kind == kAmmoRemoteCannonOther;
    });
    IGameServerServices* services = getGameServerServices();
    auto* ammo = static_cast<IAmmoComp*>(fireArm->getExtension(kIdAmmoComp, kIdAmmoComp));
    NetworkableBase* networkable = networkableOf(controlled);
    // All conditions are settled before the event is created, so no path leaves without releasing
    // it.
    if (!hasCannon || !services || !ammo || !networkable)
        return;
    auto* event = new ReloadUpdateEvent(networkable->id, static_cast<int>(ammo->getReloadEndTick()));
    services->sendEventToAll(event);
    event->release();
}

} // namespace game

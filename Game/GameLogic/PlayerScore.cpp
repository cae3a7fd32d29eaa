/*
 * Keeps a player's score values, counters and point pools. Game rules write the plain values
 * directly, or by script name through the get and set pair, while shots and hits pass through one
 * shared counting helper into maps keyed by weapon and launcher. Fractions of a point gather in
 * their own total until applyFractionalScore moves the whole part into the score.
 */
#include "Game/GameLogic/PlayerScore.h"

#include "Core/DebugMessage.h"
#include "Core/SimulationClock.h"
#include "Game/GameLogic/INametagManager.h"

#include <cmath>
#include <limits>

namespace game {

namespace {

// A 16-bit counter entry: a new key starts at 1, an existing one grows by
// n and stays within 16 bits.
void playerScoreCount(std::map<int, std::uint16_t>& counts, int key, int n)
{
    const auto it = counts.find(key);
    if (it == counts.end()) {
        counts.emplace(key, std::uint16_t{1});
        return;
    }
    // The sum is formed in a wider type so that it can't wrap: 65530 plus 10 gives 65540, which is
    // stored as 65535. A negative n stops at 0.
    const long next = static_cast<long>(it->second) + n;
    it->second = static_cast<std::uint16_t>(
        next < 0 ? 0 : std::min<long>(next, std::numeric_limits<std::uint16_t>::max()));
}

int playerScoreSum(const std::map<int, std::uint16_t>& counts)
{
    int sum = 0;
    for (const auto& entry : counts)
        sum += entry.second;
    return sum;
}

} // namespace

void PlayerScore::reset()
{
    score = rplScore = skillScore = cmdScore = deaths = kills = teamKills = extraCount = 0;
    m_healPoints = m_repairPoints = m_replenishPoints = 0.0f;
    m_fracScore = 0.0f;
    counterMap.clear();
    shotsByWeapon.clear();
    hitsByProjectile.clear();
    idList.clear();
    keyCounts.clear();
}

bool PlayerScore::setRank(int rank, world::IPlayer* player)
{
    if (rank < kMinRank || rank > kMaxRank) {
        // The flag is set once and reset() doesn't clear it, so a record logs one refused rank at
        // most, however often a bad one arrives.
        if (!m_rankRefusalLogged) {
            m_rankRefusalLogged = true;
            QV_LOG << "Player score: rank " << rank << " is outside " << kMinRank << ".." << kMaxRank
                   << " and is refused";
        }
        return false;
    }
    m_rank = rank;
    // The rank is stored before this call, so the manager already finds the new value; without a
    // manager or a player it is stored silently.
    if (g_nametagManager && player)
        g_nametagManager->rankChanged(player);
    return true;
}

bool PlayerScore::takeFrom(float& pool, float x)
{
    // All or nothing: a pool of 5 gives 3 and keeps 2, and a second request for 3 is refused with
    // the 2 untouched. The negated test also refuses when either value is NaN.
    if (!(pool >= x))
        return false;
    pool -= x;
    return true;
}

bool PlayerScore::applyFractionalScore()
{
    if (!(std::fabs(m_fracScore) >= 1.0f))
        return false;
    // Truncation works the same both ways: 2.75 adds 2 and leaves 0.75, -1.5 takes 1 away and
    // leaves -0.5.
    const float whole = std::trunc(m_fracScore);
    score += static_cast<int>(whole);
    m_fracScore -= whole;
    return true;
}

void PlayerScore::countShot(int weaponId, int n)
{
    playerScoreCount(shotsByWeapon, weaponId, n);
}

void PlayerScore::countProjectileHit(int launcherId, int n, IProjectileHitCount* projectile)
{
    // With a projectile, the hit counts once: it is marked here before counting, so a second call
    // for it returns early. A null projectile skips both checks and counts every call.
    if (projectile) {
        if (!projectile->countsHits() || projectile->isHitCounted())
            return;
        projectile->setHitCountedTick(core::getTick());
    }
    playerScoreCount(hitsByProjectile, launcherId, n);
}

bool PlayerScore::getValue(const std::string& name, int& out) const
{
    if (name == "score")
        out = score;
    else if (name == "rplScore")
        out = rplScore;
    else if (name == "skillScore")
        out = skillScore;
    else if (name == "cmdScore")
        out = cmdScore;
    else if (name == "deaths")
        out = deaths;
    else if (name == "kills")
        out = kills;
    else if (name == "TKs")
        out = teamKills;
    else if (name == "rank")
        out = m_rank;
    else if (name == "bulletsFired")
        out = playerScoreSum(shotsByWeapon);
    else if (name == "bulletsGivingDamage")
        out = playerScoreSum(hitsByProjectile);
    else
        return false;
    return true;
}

bool PlayerScore::setValue(const std::string& name, int value, world::IPlayer* player)
{
    if (name == "score")
        score = value;
    else if (name == "rplScore")
        rplScore = value;
    else if (name == "skillScore")
        skillScore = value;
    else if (name == "cmdScore")
        cmdScore = value;
    else if (name == "deaths")
        deaths = value;
    else if (name == "kills")
        kills = value;
    else if (name == "TKs")
        teamKills = value;
    else if (name == "rank")
        return setRank(value, player);
    else
        return false;
    return true;
}

} // namespace game

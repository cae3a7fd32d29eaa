#pragma once
// A player's score record: the score values and combat counters that the
// game rules write when they award points, kills and deaths, the shots the
// firearms count, the hits that hurt an enemy, and the three point pools
// (heal, repair, replenish) that the repair and supply routines fill and
// take from. Owned by its player; the scripts read and write the values by
// name.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace world {
class IPlayer;
}

namespace game {

// What the score record asks of a projectile whose hit it counts (the
// player answers it from the projectile's own first-hit record; it is no
// interface an object answers).
class IProjectileHitCount {
public:
    // Whether the projectile's hits count at all.
    virtual bool countsHits() = 0;
    // Whether this projectile's hit was counted already.
    virtual bool isHitCounted() = 0;
    // Marks the hit counted at the tick.
    virtual void setHitCountedTick(unsigned tick) = 0;

protected:
    ~IProjectileHitCount() = default;
};

class PlayerScore {
public:
    static constexpr int kMinRank = -1;
    static constexpr int kMaxRank = 47;

    struct Record {
        int a = 0;
        int b = 0;
        int c = 0;
    };

    PlayerScore() = default;

    // The eight values, the three pools and the fractional score to 0, the
    // maps and lists emptied; the rank is kept.
    void reset();

    // Stores the rank and tells the nametag manager about the player. A
    // rank outside -1..47 is refused (logged once) and the old one kept.
    bool setRank(int rank, world::IPlayer* player);
    int getRank() const { return m_rank; }

    void addHealPoints(float x) { m_healPoints += x; }
    bool takeHealPoints(float x) { return takeFrom(m_healPoints, x); }
    void addRepairPoints(float x) { m_repairPoints += x; }
    bool takeRepairPoints(float x) { return takeFrom(m_repairPoints, x); }
    void addReplenishPoints(float x) { m_replenishPoints += x; }
    bool takeReplenishPoints(float x) { return takeFrom(m_replenishPoints, x); }
    float getHealPoints() const { return m_healPoints; }
    float getRepairPoints() const { return m_repairPoints; }
    float getReplenishPoints() const { return m_replenishPoints; }

    void addFractionalScore(float x) { m_fracScore += x; }
    // Moves the whole part of the fractional score (towards zero) into the
    // score once it reaches 1 either way.
    bool applyFractionalScore();

    void countShot(int weaponId, int n);
    void countProjectileHit(int launcherId, int n, IProjectileHitCount* projectile);
    void addRecord(int a, int b, int c) { m_records.push_back({a, b, c}); }

    // The values by their script names ("score", "rplScore", "skillScore",
    // "cmdScore", "deaths", "kills", "TKs", "rank", and the sums
    // "bulletsFired" and "bulletsGivingDamage"); false for another name.
    bool getValue(const std::string& name, int& out) const;
    // The settable values by script name (the eight counters and the
    // rank); false for another name or a refused rank.
    bool setValue(const std::string& name, int value, world::IPlayer* player);
    float getFracScore() const { return m_fracScore; }

    int score = 0;
    int rplScore = 0;
    int skillScore = 0;
    int cmdScore = 0;
    int deaths = 0;
    int kills = 0;
    int teamKills = 0;
    // The eighth counter of the record, kept for the game rules.
    int extraCount = 0;

    std::map<int, std::uint16_t> counterMap;
    std::map<int, std::uint16_t> shotsByWeapon;
    std::map<int, std::uint16_t> hitsByProjectile;
    std::vector<int> idList;
    std::map<int, int> keyCounts;
    const std::vector<Record>& getRecords() const { return m_records; }

private:
    static bool takeFrom(float& pool, float x);

    float m_fracScore = 0.0f;
    int m_rank = -1;
    float m_healPoints = 0.0f;
    float m_repairPoints = 0.0f;
    float m_replenishPoints = 0.0f;
    std::vector<Record> m_records;
    bool m_rankRefusalLogged = false;
};

} // namespace game

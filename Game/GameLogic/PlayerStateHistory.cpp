/*
 * Keeps successive snapshots of a player's state for both ends of replication. On the sending end
 * attach fills the snapshots, then capture compares the new state with the last one and adds the
 * differences to the caller's mask, holding team changes back through a countdown. On the
 * receiving end advanceForRead steps a ring and carries the previous values forward. The team
 * repeat counter is one variable for the process, so one player's team send affects the captures
 * of others.
 */
#include "Game/GameLogic/PlayerStateHistory.h"

namespace game {

namespace {

int g_playerTeamRepeat = 0;

} // namespace

int PlayerStateHistory::getSharedTeamRepeat()
{
    return g_playerTeamRepeat;
}

void PlayerStateHistory::resetSharedTeamRepeat()
{
    g_playerTeamRepeat = 0;
}

void PlayerStateHistory::attach(const PlayerSnapshot& state)
{
    for (PlayerSnapshot& s : m_snapshots)
        s = state;
    m_current = m_captureIndex;
    m_previous = m_captureIndex;
}

void PlayerStateHistory::capture(const PlayerSnapshot& state, bool hasCamera, std::uint32_t tick,
                                 const std::uint32_t eventTicks[3], std::uint32_t& mask)
{
    m_previous = m_current;
    m_current = (m_current - 1) & 1;
    m_captureIndex = m_current;
    PlayerSnapshot& now = m_snapshots[m_current];
    const PlayerSnapshot& before = m_snapshots[m_previous];
    // The snapshot's own receive time has to survive the copy of the whole state.
    const float receiveTime = now.receiveTime;
    now = state;
    now.receiveTime = receiveTime;
    if (!hasCamera)
        now.cameraMode = before.cameraMode;
    mask |= comparePlayerSnapshots(before, now, hasCamera);
    if (m_weaponResend) {
        mask |= PSBAllWeaponSlots;
        m_weaponResend = false;
    }
    if (mask & PSBAllWeaponSlots)
        mask |= PSBWeaponSlot0 | PSBWeaponSlot1 | PSBWeaponSlot2;
    const std::uint32_t pulses[3] = {PSBEventA, PSBEventB, PSBEventC};
    for (int i = 0; i < 3; ++i)
        if (tick < eventTicks[i] + kPulseTicks)
            mask |= pulses[i];
    // The team goes out late, and then a few times.
    if (mask & PSBTeam) {
        mask &= ~static_cast<std::uint32_t>(PSBTeam);
        // This same capture already counts 20 down to 19, so the bit goes out at 2, 1 and 0: the
        // 18th, 19th and 20th captures, counting this one.
        m_teamCountdown = kTeamDelay;
    }
    if (m_teamCountdown > 0) {
        --m_teamCountdown;
        if (m_teamCountdown < kTeamSends)
            mask |= PSBTeam;
    }
    // Every team send makes the next captures of any players send theirs.
    if (mask & PSBTeam)
        g_playerTeamRepeat = kTeamRepeat;
    if (g_playerTeamRepeat > 0) {
        // The sending capture uses up one of the ten. Repeats set the bit after the check above,
        // so they do not re-arm the counter.
        --g_playerTeamRepeat;
        mask |= PSBTeam;
    }
}

bool PlayerStateHistory::advanceForRead(bool forceFull, float receiveTime)
{
    bool full = forceFull;
    if (m_firstRead) {
        m_firstRead = false;
        m_count = 0;
        full = true;
    } else if (forceFull) {
        m_count = 0;
    }
    if (m_count == 0) {
        m_previous = m_oldest = m_newest = m_current = 0;
        m_count = 1;
    } else {
        // A full ring gives up its oldest entry: with newest 3 and oldest 0, oldest becomes 1 and
        // slot 0 is reused.
        if (m_count == kSnapshots) {
            m_oldest = (m_oldest + 1) % kSnapshots;
            m_count = kSnapshots - 1;
        }
        m_previous = m_newest;
        m_newest = (m_newest + 1) % kSnapshots;
        m_current = m_newest;
        ++m_count;
    }
    if (m_previous != m_current)
        m_snapshots[m_current] = m_snapshots[m_previous];
    m_snapshots[m_current].receiveTime = receiveTime;
    return full;
}

} // namespace game

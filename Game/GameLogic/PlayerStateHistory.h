#pragma once
// The snapshots of a player's replicated state on either end. The sending
// end captures into two alternating snapshots and marks what changed, with
// the team's late and repeated sending; the receiving end steps a ring of
// four snapshots per update read, so that values an update leaves out keep
// their last received value.

#include "Game/GameLogic/PlayerSnapshot.h"

#include <cstdint>

namespace game {

class PlayerStateHistory {
public:
    static constexpr int kSnapshots = 4;
    // Captures after a team change before the team goes out, and how many
    // captures in a row then send it.
    static constexpr int kTeamDelay = 20;
    static constexpr int kTeamSends = 3;
    // Captures of any players that send their team after a team send.
    static constexpr int kTeamRepeat = 10;
    // Ticks an event pulse keeps its bit set.
    static constexpr std::uint32_t kPulseTicks = 10;

    // Every snapshot takes the state; the capture index becomes current.
    void attach(const PlayerSnapshot& state);

    // One capture: the state goes into the next of the two alternating
    // snapshots and the bits of what changed are set in mask (never cleared,
    // bit 9 aside). Without a camera the camera mode keeps its last value.
    // eventTicks are the player's ticks of the events A, B and C.
    void capture(const PlayerSnapshot& state, bool hasCamera, std::uint32_t tick, const std::uint32_t eventTicks[3],
                 std::uint32_t& mask);

    // Receiving side: steps the ring (restarting it when forced or on the
    // first update) and makes the current snapshot a copy of the previous
    // one. True when the update is a full one.
    bool advanceForRead(bool forceFull, float receiveTime);

    const PlayerSnapshot& current() const { return m_snapshots[m_current]; }
    PlayerSnapshot& current() { return m_snapshots[m_current]; }
    const PlayerSnapshot& previous() const { return m_snapshots[m_previous]; }
    int getCurrentIndex() const { return m_current; }
    int getPreviousIndex() const { return m_previous; }

    // The next capture sends all three weapon slots in full.
    void requestWeaponResend() { m_weaponResend = true; }
    bool isWeaponResendPending() const { return m_weaponResend; }
    int getTeamCountdown() const { return m_teamCountdown; }

    // The team repeat counter shared by every player of the process.
    static int getSharedTeamRepeat();
    static void resetSharedTeamRepeat();

private:
    PlayerSnapshot m_snapshots[kSnapshots];
    int m_current = 0;
    int m_previous = 0;
    int m_captureIndex = 0;
    bool m_weaponResend = false;
    int m_teamCountdown = 0;
    // Receiving ring.
    bool m_firstRead = true;
    int m_count = 0;
    int m_newest = 0;
    int m_oldest = 0;
};

} // namespace game

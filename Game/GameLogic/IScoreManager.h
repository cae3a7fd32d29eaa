#pragma once
// The score manager as the game logic reaches it (interface 50360): it keeps
// the round's winner and victory type and the two team records with their
// ticket counts. The score module makes the program's one score manager and
// publishes it in g_scoreManager; while none exists findScoreManager answers
// null and the game logic skips what needs it (no tickets, no winner).

#include "Core/IRefCounted.h"

namespace game {

constexpr int kIdScoreManager = 50360;

class IScoreManager : public core::IRefCounted {
public:
    // Team 1 or 2. The count is kept between 0 and 9999: setting clamps,
    // subtracting floors at 0.
    virtual int getTickets(int team) = 0;
    virtual void setTickets(int team, int tickets) = 0;
    virtual void subtractTickets(int team, int tickets) = 0;
    virtual int getTicketState(int team) = 0;
    virtual void setTicketState(int team, int state) = 0;
    virtual void setTicketChangeActive(int team, bool active) = 0;
    // Rounds won by team 1 or 2.
    virtual int getRoundsWon(int /*team*/) { return 0; }
    virtual void setRoundsWon(int /*team*/, int /*rounds*/) {}
    // Sets the winner and counts a won round for team 1 or 2; ignored while
    // the game status is 2 or 5.
    virtual void setWinner(int team) = 0;
    virtual int getWinner() = 0;
    virtual void setVictoryType(int type) = 0;
    virtual int getVictoryType() = 0;
    // The round scores' reset: winner 0, victory type 4.
    virtual void reset() = 0;
    // The score settings' limits (percent) of support and team damage; a
    // score manager without score settings answers their defaults.
    virtual float getHealScoreLimit() { return 100.0f; }
    virtual float getRepairScoreLimit() { return 100.0f; }
    virtual float getAmmoScoreLimit() { return 100.0f; }
    virtual float getTeamVehicleDamageLimit() { return 25.0f; }

protected:
    ~IScoreManager() = default;
};

// The program's score manager (owning one reference), or null.
extern IScoreManager* g_scoreManager;

// The program's score manager, or null.
IScoreManager* findScoreManager();

} // namespace game

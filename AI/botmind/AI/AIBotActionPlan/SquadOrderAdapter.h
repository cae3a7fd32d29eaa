#pragma once
// A bot's link between the game's squads and the AI's: through it the bot
// joins a game squad (and remembers the number), and the squad orders the
// game reports for the bot's squad reach the AI squad of that number. It
// remembers the kind of the last order relayed so that a respawned bot can
// relay it again. Made by the bot and living as long as it.

namespace ai {

class Bot;

class SquadOrderAdapter {
public:
    static constexpr int kNoOrder = 4;

    explicit SquadOrderAdapter(Bot& bot) : m_bot(bot) {}
    SquadOrderAdapter(const SquadOrderAdapter&) = delete;
    SquadOrderAdapter& operator=(const SquadOrderAdapter&) = delete;

    // Asks the game to put the bot's player in the squad (1-based); the
    // number is kept when the game accepts. The game's answer.
    bool joinSquad(int squad);
    int getSquad() const { return m_squad; }
    int getOrderState() const { return m_orderState; }
    bool isAttacking() const { return m_orderState == 0; }
    bool isDefending() const { return m_orderState == 1; }
    bool isMoving() const { return m_orderState == 2; }
    void relayAttack() { relay(0); }
    void relayDefend() { relay(1); }
    void relayMove() { relay(2); }
    // The last order relayed once more (nothing when none was).
    void reissue();

private:
    void relay(int kind);

    Bot& m_bot;
    int m_squad = 0;
    int m_orderState = kNoOrder;
};

} // namespace ai

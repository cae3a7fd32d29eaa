#pragma once
// A bot's radio: an inbox per message kind of the messages other players
// sent to the bot's side, a queue of the messages the bot wants to send
// (sent at most once a second, each kind with its cooldown), and the two
// automatic calls for help (a medic when the soldier is badly hurt, a
// repair when the vehicle is damaged). Behaviour patterns read the inbox
// and fill the queue; the team radio delivers and broadcasts.

#include <cstdint>
#include <list>
#include <queue>
#include <vector>

namespace ai {

class Bot;
class RadioWorld;
class TeamRadioHandler;

// A received message.
struct BotMessage {
    std::int32_t value = 1;
    int sender = -1;
    double time = 0.0;
    bool handled = false;
    bool muted = false;
    int kind = 22;
};

// A message queued for sending.
struct OutgoingMessage {
    int kind = 22;
    int a = 0;
    int b = 0;
    int recipient = -1;
    double dueTime = 0.0;
    // Order of queueing among equal due times.
    std::uint64_t sequence = 0;
};

class BotMessaging {
public:
    static constexpr int kKinds = 22;
    static constexpr int kNoKind = 22;
    static constexpr double kOutgoingInterval = 1.0;
    static constexpr float kSoldierCallBelow = 0.5f;
    static constexpr float kVehicleCallBelow = 0.75f;
    static constexpr float kStaticMovingSpeed = 3.0f;
    static constexpr double kCallOutAIInterval = 20.0;
    static constexpr double kCallOutInterval = 5.0;
    static constexpr double kHornHold = 2.0;
    static constexpr int kKindMedic = 3;
    static constexpr int kKindRepair = 4;
    static constexpr int kKindCallOut = 11;

    // Reads each kind's lifetime and cooldown (0 for a kind the game does
    // not know), then resets.
    BotMessaging(Bot& bot, RadioWorld& world);
    BotMessaging(const BotMessaging&) = delete;
    BotMessaging& operator=(const BotMessaging&) = delete;

    // Empties the inboxes and the queue and clears every cooldown.
    void reset();
    // From the team radio. A kind outside 0 to 21 is dropped.
    void receive(int kind, std::int32_t value, int sender, bool muted);
    // Queues a message unless the kind is cooling down (a delay that is not
    // finite counts as none).
    void send(int kind, int a, int b, double delay, int recipient);
    // Sends at once, bypassing the queue and the cooldown.
    void sendNow(int kind, int a, int b, int recipient);
    // Expires inbox messages; at most once a second the outgoing pass.
    void update();

    // Null for a kind outside 0 to 21.
    const std::list<BotMessage>* getInbox(int kind) const;
    bool findMessageFrom(BotMessage& out, int kind, int sender) const;
    bool takeAll(int kind);
    bool take(const BotMessage& message);
    bool takeFrom(int kind, int sender);
    // A message from the sender (any sender for -1).
    bool hasMessage(int kind, int sender) const;
    bool isCoolingDown(int kind) const;
    std::size_t getOutgoingCount() const { return m_outgoing.size(); }
    float getLifetime(int kind) const;
    float getCooldown(int kind) const;

    void reportEnemy(int targetHandle);
    // Honks the vehicle's horn or calls out to the target's player (-1:
    // none, nothing happens).
    void callOut(int targetPlayer);
    bool isHornPressed() const { return m_hornPressed; }
    // The driver the bot last called to wait for it: his player id when he
    // is a bot's, else 255 (a human's or nobody's); 255 at start.
    void setLastCalledDriver(int playerId) { m_lastCalledDriver = playerId; }
    int getLastCalledDriver() const { return m_lastCalledDriver; }

private:
    struct Later {
        bool operator()(const OutgoingMessage& a, const OutgoingMessage& b) const
        {
            return a.dueTime != b.dueTime ? a.dueTime > b.dueTime : a.sequence > b.sequence;
        }
    };

    void outgoingPass(double now);
    void healthCheck();
    void transmit(const OutgoingMessage& message);
    std::list<BotMessage>* inbox(int kind);

    Bot& m_bot;
    RadioWorld& m_world;
    TeamRadioHandler* m_radio = nullptr;
    std::vector<std::list<BotMessage>> m_inboxes;
    std::priority_queue<OutgoingMessage, std::vector<OutgoingMessage>, Later> m_outgoing;
    double m_nextSendTime[kKinds] = {};
    double m_lastUpdate = 0.0;
    float m_lifetime[kKinds] = {};
    float m_cooldown[kKinds] = {};
    double m_lastHornTime = -1000.0;
    bool m_hornPressed = false;
    int m_lastCalledDriver = 255;
    std::uint64_t m_sequence = 0;
};

} // namespace ai

#pragma once
// The statements that change one bot setting and finish in one step (ok,
// finished): override the look controller, ask for a vehicle update, set
// the vehicle to change to, set the turn lock, set the look focus, send a
// radio message (once only when asked), fire a flare when a missile locks
// on, and honk at an object.

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Vector.h"

namespace ai {

class BAPAOverrideSensingAgent final : public BAPStatement {
public:
    BAPAOverrideSensingAgent();
    // Answers false (the step still succeeds).
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }
};

class BAPAUpdateVehicle final : public BAPStatement {
public:
    explicit BAPAUpdateVehicle(int tag);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }
};

class BAPAICChangeVehicle final : public BAPStatement {
public:
    explicit BAPAICChangeVehicle(int vehicle);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    int m_vehicle;
};

class BAPAICTurnLock final : public BAPStatement {
public:
    explicit BAPAICTurnLock(bool lock);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    bool m_lock;
};

class BAPASetSensingAgentFocus final : public BAPStatement {
public:
    BAPASetSensingAgentFocus(float weight, const math::Vec3& position, int tag, bool refresh);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    float m_weight;
    math::Vec3 m_position;
    bool m_refresh;
};

class BAPASendRadioMessage final : public BAPStatement {
public:
    // value3 is the delay, value4 the recipient.
    BAPASendRadioMessage(int kind, int value1, int value2, float value3, int tag, int value4, bool onceOnly);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }
    bool wasSent() const { return m_sent; }

private:
    int m_kind;
    int m_value1;
    int m_value2;
    float m_value3;
    int m_value4;
    bool m_onceOnly;
    bool m_sent = false;
};

// Fires a flare when the Unit reports missiles locked on the bot: at once,
// or 1 s after the lock was first seen by an aircraft; a ground vehicle
// fires with probability 0.2 and otherwise ignores locks for 15 s.
class BAPAUseFlareOnMissileLock final : public BAPStatement {
public:
    BAPAUseFlareOnMissileLock(Bot& bot, std::uint64_t mask, int tag);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }
    bool isArmed() const { return m_armed; }
    double getLockSeenTime() const { return m_lockSeenTime; }

private:
    double m_lockSeenTime = -1.0;
    bool m_armed = false;
};

class BAPAHonkHorn final : public BAPStatement {
public:
    BAPAHonkHorn(int handle, int tag);
    // Answers false (the step still succeeds).
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    int m_handle;
};

} // namespace ai

#pragma once
// SprintState: the energy-limited boost (a soldier's sprint, a vehicle's
// boost). The energy (0..1) drains while the boost runs and recovers while
// it does not; the boost starts only on a request with enough energy and
// must be requested again before every step to keep running. Each step
// reports a start (42), a stop (43) or nothing (73).

namespace game {

enum SprintStateEvent : int {
    SSEStarted = 42,
    SSEStopped = 43,
    SSENone = 73,
};

class SprintState {
public:
    // Dissipation time (seconds a full charge lasts), recover time (seconds
    // from empty to full), the least energy to start, and the two rate
    // factors.
    void configure(float dissipationTime, float recoverTime, float startLimit, float dissipationFactor,
                   float recoverFactor);
    // Clears the request and stops the boost; the energy stays.
    void reset();
    // Asks for the boost in the next update. onlyContinue keeps a running
    // boost going but never starts one.
    void setRequested(bool onlyContinue);
    // One simulation step of dt seconds. forceStop stops (or keeps off) the
    // boost; a positive recoveryBlock holds the energy while inactive.
    int update(bool forceStop, float recoveryBlock, float dt);

    float getEnergy() const { return m_energy; }
    void setEnergy(float energy) { m_energy = energy; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    bool isRequested() const { return m_requested; }
    float getFullCharge() const { return m_fullCharge; }
    void setFullCharge(float charge) { m_fullCharge = charge; }
    float getDissipationTime() const { return m_dissipationTime; }
    float getRecoverTime() const { return m_recoverTime; }
    float getStartLimit() const { return m_startLimit; }
    float getDissipationFactor() const { return m_dissipationFactor; }
    float getRecoverFactor() const { return m_recoverFactor; }

private:
    float m_dissipationTime = 0.0f;
    float m_recoverTime = 0.0f;
    float m_startLimit = 0.0f;
    float m_dissipationFactor = 1.0f;
    float m_recoverFactor = 1.0f;
    float m_fullCharge = 1.0f;
    float m_energy = 1.0f;
    bool m_requested = false;
    bool m_active = false;
};

} // namespace game

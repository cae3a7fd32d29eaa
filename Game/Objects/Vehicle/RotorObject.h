#pragma once
// RotorObject: the visible rotor of a helicopter. It finds the engine its
// template names in its vehicle, spins one of its axes with the engine's
// turning (running down over 3 s after the engine stops) and switches to
// its blurred look above an engine speed, with a band of hysteresis.

#include "Game/Objects/Base/Bundle.h"

namespace game {

class EngineBase;
class RotorTemplate;

class RotorObject : public world::Bundle {
public:
    explicit RotorObject(RotorTemplate* objectTemplate);

    void restoreFromObjectCache() override;
    void update(float dt, int flags) override;
    // The spin, then the base's visual step.
    void updateVisual(float dt, int flags) override;
    // The spin of one frame.
    void spin(float dt);
    // The engine named by the template in the rotor's vehicle, looked up on
    // first use and checked before each use; null when none.
    EngineBase* getEngine();
    // 0 sharp, 1 blurred, -1 not decided yet.
    int getLodState() const { return m_lodState; }
    float getAngle(int axis) const { return m_angles[axis < 0 || axis > 2 ? 0 : axis]; }
    float getSpinDownTimer() const { return m_spinDownTimer; }

protected:
    ~RotorObject() override = default;

    void setLodLevel(int level);

    RotorTemplate* m_template;
    bool m_needsEngineLookup = true;
    int m_lodState = -1;
    float m_spinDownTimer = 3.0f;
    float m_lastSpinRate = 0.0f;
    // The engine as an object id; -1 none.
    int m_engineId = -1;
    float m_angles[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace game

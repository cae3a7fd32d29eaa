#pragma once
// ForceObjectRuntime: the running part of a ForceObject template. One
// player input drives a force along the part's forward axis and a set of
// turning couples; a constant force pushes without input; up to five
// regulators hold the vehicle level in pitch and roll and drive it towards a
// target position (hovering remote-controlled aircraft), or, with keepUp,
// keep a walker's body upright. A controlled aircraft follows its
// controller, warns the controller's player when it strays beyond the
// warning distance and removes itself beyond the destroy distance.

#include "Core/Math/Regulator.h"
#include "Core/Math/Vector.h"
#include "Game/Objects/Base/IControlledObject.h"
#include "Game/Objects/Base/IInputPart.h"
#include "Game/Objects/Base/SimpleObject.h"
#include "Scene/Object/ObjectHandle.h"

#include <memory>

namespace game {

class ForceObjectTemplate;

// Object events the part reacts to.
enum ForceObjectEvent : int {
    FOEActivate = 0,
    FOEDeactivate = 1,
    FOEDestroyed = 24,
    FOERevived = 25,
};

class ForceObjectRuntime : public world::SimpleObject, public world::IInputPart, public IControlledObject {
public:
    explicit ForceObjectRuntime(ForceObjectTemplate* objectTemplate);

    void initialize() override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    void update(float dt, int flags) override;
    void handleEvent(int event, int a, int b) override;

    // Takes the value of the template's input action, clamped to -1..1 (a
    // packed axis from a client reaches far beyond).
    void handlePlayerInput(world::IPlayer* player, const io::PlayerInputFrame& record, float dt, int flags) override;

    void* queryInterface(int interfaceId) override;
    // The object the vehicle follows and whose player it warns; null clears.
    void setController(world::IObject* object) override;
    world::IObject* getController() const { return m_controller.get(); }
    // The index of the controller's player, -1 for none.
    int getControllerPlayer() const { return m_controllerPlayer; }

    math::Vec3 getTargetPosition();
    bool getKeepUp();
    std::uint32_t getRelativeYCollisionGroupInverse();
    float getRegulationTolerance();

    float getInputValue() const { return m_inputValue; }
    bool isActive() const { return m_isActive; }
    bool isWarningSent() const { return m_warningSent; }
    int getStartTick() const { return m_startTick; }
    bool hasPitchRegulator() const { return m_pitchRegulator != nullptr; }
    bool hasRollRegulator() const { return m_rollRegulator != nullptr; }
    bool hasPositionRegulator(int axis) const { return axis >= 0 && axis < 3 && m_positionRegulators[axis]; }
    const math::Vec3& getPositionOutput() const { return m_positionOutput; }

protected:
    ~ForceObjectRuntime() override;

    void setupRegulators();
    // Creates, keeps or removes the regulators after the template's gains.
    void applyRegulatorGains();
    void regulate(float dt);
    // Switches the controller's warning on or off.
    void switchWarning(bool on);
    // Removes the vehicle; the part must not be touched afterwards.
    void destroyVehicle();
    void resetState();

    ForceObjectTemplate* m_template;
    float m_inputValue = 0.0f;
    int m_startTick = -1;
    float m_pitchAngle = 0.0f;
    float m_pitchRate = 0.0f;
    float m_pitchOutput = 0.0f;
    std::unique_ptr<math::AngularRegulator> m_pitchRegulator;
    float m_rollAngle = 0.0f;
    float m_rollRate = 0.0f;
    float m_rollOutput = 0.0f;
    std::unique_ptr<math::AngularRegulator> m_rollRegulator;
    world::ObjectHandlePtr m_controller;
    // The regulators read these by address: x, y, z.
    float m_position[3] = {};
    float m_positionRate[3] = {};
    float m_positionOutputs[3] = {};
    math::Vec3 m_positionOutput;
    std::unique_ptr<math::Regulator> m_positionRegulators[3];
    bool m_isActive = true;
    bool m_warningSent = false;
    bool m_controllerIsLocal = false;
    int m_controllerPlayer = -1;
};

} // namespace game

#pragma once
// What an engine part offers its network state: the engine is a rotational
// bundle (its angles and turning speed are the bundle's), and beside them it
// keeps a gear, four values of its own, a network throttle, the wheel-speed
// samples that make its engine speed, its speed fraction, the gear change in
// progress and a few flags. The networkable finds this interface on its owner
// and reads or sets the state through it; the template values it needs come
// with it.

namespace game {

// Engine type bits the network state tests.
constexpr int kEngineTypeReportsSpeed = 0x80;
constexpr int kEngineTypeHasFourthValue = 0x20;

class IEngine {
public:
    // Template values.
    virtual int getEngineType() = 0;
    virtual int getNumberOfGears() = 0;
    virtual float getMinRpm() = 0;
    virtual float getMaxRpm() = 0;
    // The scale of the fourth value (a value of the template's drive part).
    virtual float getFourthValueScale() = 0;

    virtual int getGear() = 0;
    virtual void setGear(int gear) = 0;
    // The engine's four values, 1 to 4.
    virtual float getEngineValue(int which) = 0;
    virtual void setEngineValue(int which, float value) = 0;
    // The throttle input the engine takes this step.
    virtual float getThrottleInput() = 0;
    // A throttle given by the network state (-1, 0 or 1).
    virtual void setExternalInput(float input) = 0;
    // The wheel-speed samples of the step: their sum and count.
    virtual float getWheelSpeedSum() = 0;
    virtual int getWheelSpeedCount() = 0;
    virtual void setWheelSpeedSamples(float sum, int count) = 0;
    // The normalised engine speed.
    virtual float getRpm() = 0;
    virtual void setRpm(float rpm) = 0;
    // The gear change in progress (-1, 0 or 1).
    virtual int getGearChange() = 0;
    virtual void setGearChange(int change) = 0;
    // Set while the engine is driven by the network state.
    virtual bool hasExternalInput() = 0;
    virtual void setCriticalDamage(bool damaged) = 0;
    // The last state came as a delta update (not a full one).
    virtual void setDeltaUpdate(bool delta) = 0;

protected:
    ~IEngine() = default;
};

} // namespace game

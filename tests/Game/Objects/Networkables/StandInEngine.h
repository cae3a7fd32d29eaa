#pragma once
// An engine part reduced to the state its network side reads and sets: a
// rotational bundle with the engine's values in public fields, for the
// engine network state's tests and fuzz target.

#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Vehicle/IEngine.h"

namespace networkabletest {

class StandInEngine final : public world::RotationalBundle, public game::IEngine {
public:
    explicit StandInEngine(world::RotationalBundleTemplate* t) : RotationalBundle(t) {}

    int getEngineType() override { return type; }
    int getNumberOfGears() override { return gears; }
    float getMinRpm() override { return minRpm; }
    float getMaxRpm() override { return maxRpm; }
    float getFourthValueScale() override { return fourthScale; }
    int getGear() override { return gear; }
    void setGear(int value) override { gear = value; }
    float getEngineValue(int which) override { return values[which - 1]; }
    void setEngineValue(int which, float value) override { values[which - 1] = value; }
    float getThrottleInput() override { return throttle; }
    void setExternalInput(float value) override { externalInput = value; }
    float getWheelSpeedSum() override { return speedSum; }
    int getWheelSpeedCount() override { return speedCount; }
    void setWheelSpeedSamples(float sum, int count) override
    {
        speedSum = sum;
        speedCount = count;
    }
    float getRpm() override { return rpm; }
    void setRpm(float value) override { rpm = value; }
    int getGearChange() override { return gearChange; }
    void setGearChange(int value) override { gearChange = value; }
    bool hasExternalInput() override { return networkDriven; }
    void setCriticalDamage(bool value) override { criticalDamage = value; }
    void setDeltaUpdate(bool value) override { deltaUpdate = value; }

    int type = 0;
    int gears = 5;
    float minRpm = 500.0f;
    float maxRpm = 6000.0f;
    float fourthScale = 20.0f;
    int gear = 1;
    float values[4] = {};
    float throttle = 0.0f;
    float externalInput = 0.5f;
    float speedSum = 0.0f;
    int speedCount = 0;
    float rpm = 0.0f;
    int gearChange = 0;
    bool networkDriven = false;
    bool criticalDamage = false;
    bool deltaUpdate = false;

protected:
    ~StandInEngine() override = default;
};

} // namespace networkabletest

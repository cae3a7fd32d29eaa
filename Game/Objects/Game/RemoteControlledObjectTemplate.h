#pragma once
// RemoteControlledObjectTemplate ("RemoteControlledObject") and
// TurnableRemoteControlledObjectTemplate ("TurnableRemoteControlledObject"):
// bundles whose objects are markers inside a vehicle or structure telling
// the game rules that it offers a remote-controlled service of a type
// (artillery, satellite, UAV, turning, titan ...). The template keeps the
// type, the time between activations and the UAV values the rules' services
// read; the turnable kind adds the speed at which it turns its mount.

#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/IRemoteControlledTemplate.h"

#include <string>

namespace game {

class RemoteControlledObjectTemplate : public world::BundleTemplate, public IRemoteControlledTemplate {
public:
    RemoteControlledObjectTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    // Types outside 0..10 are refused with a log line.
    int getRemoteControlType() override { return m_rcType; }
    void setRemoteControlType(int type) override;
    float getMinTimeBetweenActivation() override { return m_minTimeBetweenActivation; }
    void setMinTimeBetweenActivation(float value) override;
    std::string getUavVehicleTemplate() override { return m_uavVehicleTemplate; }
    void setUavVehicleTemplate(const std::string& value) override { m_uavVehicleTemplate = value; }
    float getUavVehicleSpeed() override { return m_uavVehicleSpeed; }
    void setUavVehicleSpeed(float value) override;
    float getUavVehicleRadius() override { return m_uavVehicleRadius; }
    void setUavVehicleRadius(float value) override;
    float getUavVehicleFlightHeight() override { return m_uavVehicleFlightHeight; }
    void setUavVehicleFlightHeight(float value) override;
    float getUavVehicleSampleResolution() override { return m_uavVehicleSampleResolution; }
    void setUavVehicleSampleResolution(float value) override;

protected:
    ~RemoteControlledObjectTemplate() override;

private:
    int m_rcType = 0;
    float m_minTimeBetweenActivation = 0.0f;
    std::string m_uavVehicleTemplate;
    float m_uavVehicleSpeed = 0.0f;
    float m_uavVehicleRadius = 0.0f;
    float m_uavVehicleFlightHeight = 0.0f;
    float m_uavVehicleSampleResolution = 0.0f;
};

class TurnableRemoteControlledObjectTemplate : public RemoteControlledObjectTemplate {
public:
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    float getTurnVelocity() override { return m_turnVelocity; }
    void setTurnVelocity(float value) override;

protected:
    ~TurnableRemoteControlledObjectTemplate() override;

private:
    float m_turnVelocity = 0.0f;
};

} // namespace game

#pragma once
// TargetObjectTemplate ("TargetObject"): a bundle whose objects are parts of
// a vehicle or structure that guided weapons and the game rules lock on to.
// The template keeps how the target is tracked (its target type), how long a
// target stays on after it was switched on (-1 or anything not above 0: for
// ever; kept also in simulation steps) and whether a wreck or an empty
// vehicle switches it off, after a delay for the empty vehicle.

#include "Game/Objects/Base/BundleTemplate.h"

namespace game {

constexpr int kClassIdTargetObjectTemplate = 38078;
// The face the target template's property commands fill (answered under the
// class id).
class ITargetObjectTemplate {
public:
    virtual int getTargetType() = 0;
    virtual void setTargetType(int type) = 0;
    virtual float getTimeToLive() = 0;
    // Also sets the steps: 1 minus (seconds x -30, truncated).
    virtual void setTimeToLive(float seconds) = 0;
    virtual bool getDisableWhenEmptyVehicle() = 0;
    virtual void setDisableWhenEmptyVehicle(bool value) = 0;
    virtual float getDisableWhenEmptyVehicleDelay() = 0;
    virtual void setDisableWhenEmptyVehicleDelay(float seconds) = 0;
    virtual bool getDisableWhenWreck() = 0;
    virtual void setDisableWhenWreck(bool value) = 0;

protected:
    ~ITargetObjectTemplate() = default;
};

class TargetObjectTemplate : public world::BundleTemplate, public ITargetObjectTemplate {
public:
    TargetObjectTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override { return world::TFPreCacheObject; }

    // Types outside 0..5 and values that are not finite are refused with a
    // log line.
    int getTargetType() override { return m_targetType; }
    void setTargetType(int type) override;
    float getTimeToLive() override { return m_timeToLive; }
    void setTimeToLive(float seconds) override;
    int getTimeToLiveSteps() const { return m_timeToLiveSteps; }
    bool getDisableWhenEmptyVehicle() override { return m_disableWhenEmptyVehicle; }
    void setDisableWhenEmptyVehicle(bool value) override { m_disableWhenEmptyVehicle = value; }
    float getDisableWhenEmptyVehicleDelay() override { return m_disableWhenEmptyVehicleDelay; }
    void setDisableWhenEmptyVehicleDelay(float seconds) override;
    bool getDisableWhenWreck() override { return m_disableWhenWreck; }
    void setDisableWhenWreck(bool value) override { m_disableWhenWreck = value; }

protected:
    ~TargetObjectTemplate() override;

private:
    int m_targetType = 2;
    float m_timeToLive = 5.0f;
    int m_timeToLiveSteps = 151;
    bool m_disableWhenWreck = false;
    bool m_disableWhenEmptyVehicle = false;
    float m_disableWhenEmptyVehicleDelay = 0.0f;
};

} // namespace game

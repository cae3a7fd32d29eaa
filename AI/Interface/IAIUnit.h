#pragma once
// The Unit component of an AI object (kind 4): what the object is worth in
// combat, who sits in it and how a bot selects it.

#include "AI/Interface/IAIObjectComponent.h"

namespace world {
class IObject;
}

namespace ai {

class IAIUnit : public IAIObjectComponent {
public:
    ~IAIUnit() override = default;
    virtual float getBattleStrength(int index) = 0;
    virtual int getStrategicStrength(int index) = 0;
    virtual float setBattleStrength(int index, float value) = 0;
    virtual void setStrategicStrength(int index, int value) = 0;
    // The sum of the weapons' strategic strengths (-1 once one is negative).
    virtual int getStrategicStrengthSum() = 0;
    virtual int equipmentType() = 0;
    virtual bool useNoPathfindingToGetToObject() = 0;
    virtual bool hasExposedSoldier() = 0;
    // The flag after hasExposedSoldier; nothing sets it.
    virtual bool exposedSoldierFlag() = 0;
    // The first player-controlled object up the parent chain has its driver.
    virtual bool isOccupied() = 0;
    virtual int countSeatsTaken() = 0;
    virtual float cullDistance() = 0;
    virtual float cullDistanceSquared() = 0;
    virtual float getDefaultRange() = 0;
    virtual world::IObject* getDriverData() = 0;
    virtual world::IObject* getRootData() = 0;
    // Sides 1 and 2; other sides answer -1000 and store nothing.
    virtual double getSideTime(int side) = 0;
    virtual void setSideTime(double time, int side) = 0;
    virtual float getControlValue() = 0;
    virtual bool isEmpty() = 0;
    virtual int getDriverIndex() = 0;
    virtual int selectKey() = 0;
    // The hostile locks on the object the bots inside have not answered:
    // the game raises it at each lock warning, the AI clears it.
    virtual int getLockCount() = 0;
    virtual void setLockCount(int count) = 0;
};

} // namespace ai

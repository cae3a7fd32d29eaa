#pragma once
// The Unit component of an AI object: what the object is worth in combat
// (battle strength per combat strength type, strategic strengths and their
// sum), who sits in it and how a bot selects it. A soldier's strengths come
// from his kit and weapons, any other object's from the Unit plug-in.

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AITemplatePlugInFills.h"
#include "AI/Interface/IAIUnit.h"

namespace world {
class IPlayerControlObject;
}

namespace ai {

class IAIObject;
class UnitPlugIn;

class AIUnitInformation final : public IAIUnit {
public:
    AIUnitInformation(IAIObject* aiObject, UnitPlugIn* plugIn);

    // How a weapon's AI weapon information is read (the game AI manager
    // registers it with its template managers; without one no weapon
    // counts).
    static void setWeaponStrengthLookup(WeaponStrengthLookup lookup);
    static WeaponStrengthLookup getWeaponStrengthLookup();

    int getKind() override { return Unit; }
    void createRecord(int handle, bool own) override;
    void refresh() override;
    void update() override { refresh(); }
    // Indexes outside the tables read 0 and write nothing.
    float getBattleStrength(int index) override;
    int getStrategicStrength(int index) override;
    float setBattleStrength(int index, float value) override;
    void setStrategicStrength(int index, int value) override;
    int getStrategicStrengthSum() override { return m_strategicStrengthSum; }
    int equipmentType() override;
    bool useNoPathfindingToGetToObject() override;
    bool hasExposedSoldier() override;
    bool exposedSoldierFlag() override { return false; }
    bool isOccupied() override;
    int countSeatsTaken() override;
    float cullDistance() override;
    float cullDistanceSquared() override;
    float getDefaultRange() override { return 10.0f; }
    world::IObject* getDriverData() override;
    world::IObject* getRootData() override;
    double getSideTime(int side) override;
    void setSideTime(double time, int side) override;
    float getControlValue() override;
    bool isEmpty() override;
    int getDriverIndex() override;
    int selectKey() override;
    int getLockCount() override { return m_lockCount; }
    void setLockCount(int count) override { m_lockCount = count; }

private:
    world::IObject* object() const;
    world::IPlayerControlObject* controlAbove(world::IObject** found = nullptr) const;
    void refreshSoldier();

    IAIObject* m_aiObject;
    UnitPlugIn* m_plugIn;
    int m_battleCount;
    int m_strategicCount;
    float m_battleStrength[CSTNumberOfTypes] = {};
    int m_strategicStrength[2] = {};
    int m_strategicStrengthSum = 0;
    double m_sideTime[2] = {-1000.0, -1000.0};
    int m_lockCount = 0;
};

} // namespace ai

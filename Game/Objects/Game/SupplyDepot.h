#pragma once
// SupplyDepot: the object of a supply depot template. On the server it joins
// the game logic's depots, starts at a random phase of its update interval
// and, whenever more than that interval has passed, runs a supply update:
// nothing while the object it sits on is a wreck; otherwise each ammunition
// type's stock refills and its delivery timer releases whole units, which go
// to the matching firearms of the soldiers and vehicles of its team within
// reach, and vehicles of listed types are repaired out of their stock. A
// depot mounted on a vehicle works only while that carrier's supply values
// (kinds 2 for ammunition and 3 for repair) are set.

#include "Game/Objects/Base/SimpleObject.h"

#include <vector>

namespace game {

class SupplyDepotTemplate;

class SupplyDepot : public world::SimpleObject {
public:
    // The carrier's per-kind values that open the ammunition and repair.
    static constexpr int kAmmunitionGate = 2;
    static constexpr int kRepairGate = 3;

    explicit SupplyDepot(SupplyDepotTemplate* objectTemplate);

    void initialize() override;
    void destroy(bool calledDirectly) override;
    void update(float dt, int flags) override;

    // Stocks, timers and the phase back to the round's start.
    void resetSupplies();
    // One supply update over dt seconds.
    void supplyUpdate(float dt);

    int getTeam() const { return m_team; }
    float getLastUpdate() const { return m_lastUpdate; }
    void setLastUpdate(float seconds) { m_lastUpdate = seconds; }
    const std::vector<float>& getAmmoStocks() const { return m_ammoStock; }
    const std::vector<int>& getAmmoCounts() const { return m_ammoCount; }
    const std::vector<float>& getVehicleStocks() const { return m_vehicleStock; }
    const std::vector<int>& getVehicleTemplateIds() const { return m_vehicleTemplateIds; }
    float getHealStock() const { return m_healStock; }
    float getHealPerUpdate() const { return m_healPerUpdate; }
    SupplyDepotTemplate* getDepotTemplate() const { return m_depotTemplate; }

protected:
    ~SupplyDepot() override;

private:
    void restock();
    void supplySoldiers(bool ammunition);
    void supplyVehicles(bool ammunition, bool repair);
    bool inReach(world::IObject* target);
    void giveAmmunition(world::IObject* target);
    void repairVehicle(world::IObject* vehicle);

    SupplyDepotTemplate* m_depotTemplate;
    int m_team;
    std::vector<float> m_ammoStock;
    std::vector<int> m_ammoCount;
    std::vector<float> m_ammoTimer;
    float m_healStock = 0.0f;
    std::vector<float> m_vehicleStock;
    std::vector<int> m_vehicleTemplateIds;
    float m_healPerUpdate = 0.0f;
    bool m_hasVehicleTypes = false;
    bool m_ammoDue = false;
    bool m_heals = false;
    float m_lastUpdate = 0.0f;
};

// The object as a supply depot; null for any other object.
SupplyDepot* asSupplyDepot(world::IObject* object);

// The depots' phase generator, the C library's (draws of 0..32767), and its
// seed.
int nextSupplyDepotDraw();
void seedSupplyDepotDraws(int seed);

} // namespace game

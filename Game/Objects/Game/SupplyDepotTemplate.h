#pragma once
// SupplyDepotTemplate ("SupplyDepot"): a simple object whose objects, every
// half second, refill their stocks and hand ammunition to the firearms and
// repair to the vehicles of their team within reach. The template holds the
// reach, the team served, what is served, one entry per ammunition type and
// per vehicle type (start stock, maximum, rate or amount and refill), the
// healing values and the interval between two supply updates.

#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Game/GameTemplateAccess.h"

#include <limits>
#include <string>
#include <vector>

namespace game {

// One ammunition type: id, start stock, maximum (the start stock), units per
// second and its inverse, refill per second. A stock of -1 is unlimited.
struct SupplyDepotAmmoType {
    int id = 0;
    float stock = 0.0f;
    float maxStock = 0.0f;
    float rate = 0.0f;
    float interval = 0.0f;
    float refill = 0.0f;
};

// One vehicle type: template name, start stock, maximum, repair per update
// and its inverse, refill per second.
struct SupplyDepotVehicleType {
    std::string name;
    float stock = 0.0f;
    float maxStock = 0.0f;
    float amount = 0.0f;
    float interval = 0.0f;
    float refill = 0.0f;
    // The stock as the script gave it (a float does not hold every whole
    // number), which the save writes back.
    int givenStock = 0;
};

class SupplyDepotTemplate : public world::SimpleObjectTemplate, public ISupplyDepotTemplateAccess {
public:
    static constexpr float kUnlimited = -1.0f;

    SupplyDepotTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    // The property commands' face; values that are not finite are refused
    // with a log line and change nothing.
    void setRadius(float value) override;
    float getRadius() override { return m_radius; }
    void setTeam(int value) override { m_team = value; }
    int getTeam() override { return m_team; }
    void addVehicleType(const std::string& name, int stock, float amount, float refill) override;
    void setWorkOnVehicles(bool value) override { m_workOnVehicles = value; }
    bool getWorkOnVehicles() override { return m_workOnVehicles; }
    void setWorkOnSoldiers(bool value) override { m_workOnSoldiers = value; }
    bool getWorkOnSoldiers() override { return m_workOnSoldiers; }
    void setHealth(float stock, float rate, float refill) override;

    // Appends an ammunition type (code only: no command adds one).
    void addAmmoType(int id, float stock, float rate, float refill);
    const std::vector<SupplyDepotAmmoType>& getAmmoTypes() const { return m_ammoTypes; }
    const std::vector<SupplyDepotVehicleType>& getVehicleTypes() const { return m_vehicleTypes; }
    float getHealRate() const { return m_healRate; }
    float getHealInterval() const { return m_healInterval; }
    float getHealStock() const { return m_healStock; }
    float getHealStockMax() const { return m_healStockMax; }
    float getHealRefill() const { return m_healRefill; }
    float getUpdateInterval() const { return m_updateInterval; }

protected:
    ~SupplyDepotTemplate() override;

private:
    float m_radius = 2.0f;
    int m_team = 0;
    bool m_workOnVehicles = false;
    bool m_workOnSoldiers = true;
    std::vector<SupplyDepotAmmoType> m_ammoTypes;
    float m_healRate = 0.5f;
    float m_healInterval = 2.0f;
    float m_healStock = kUnlimited;
    // No command sets a cap: the stock grows without one.
    float m_healStockMax = std::numeric_limits<float>::max();
    float m_healRefill = 0.25f;
    std::vector<SupplyDepotVehicleType> m_vehicleTypes;
    float m_updateInterval = 0.5f;
};

} // namespace game

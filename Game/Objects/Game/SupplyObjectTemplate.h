#pragma once
// SupplyObjectTemplate ("SupplyObject"): a bundle whose objects heal or
// damage the soldiers and vehicles near them and refill their weapons, five
// times a second, out of limited storages that may regrow. The template
// holds the reach, the team served, what is served (soldiers, vehicles, the
// vehicle categories), the speeds, the storage sizes, the 3D-map settings
// and whether an empty object destroys itself.

#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/GameTemplateAccess.h"

#include <vector>

namespace game {

class SupplyObjectTemplate : public world::BundleTemplate, public ISupplyObjectTemplateAccess {
public:
    // A storage size of exactly this value is unlimited.
    static constexpr float kUnlimited = -1.0f;

    SupplyObjectTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override { return world::TFPreCacheObject; }

    // The property commands' face. Values that are not finite are refused
    // with a log line; the old value stays.
    void setRadius(float value) override;
    float getRadius() override { return m_radius; }
    void setTeam(int value) override { m_team = value; }
    int getTeam() override { return m_team; }
    void setWorkOnVehicles(bool value) override { m_workOnVehicles = value; }
    bool getWorkOnVehicles() override { return m_workOnVehicles; }
    void setWorkOnSoldiers(bool value) override { m_workOnSoldiers = value; }
    bool getWorkOnSoldiers() override { return m_workOnSoldiers; }
    void setHealSpeed(float value) override;
    float getHealSpeed() override { return m_healSpeed; }
    void setDamageSpeed(float value) override;
    float getDamageSpeed() override { return m_damageSpeed; }
    void setRefillAmmoSpeed(float value) override;
    float getRefillAmmoSpeed() override { return m_refillAmmoSpeed; }
    void setRestoreSpeed(float value) override;
    float getRestoreSpeed() override { return m_restoreSpeed; }
    void setHealStorageSize(float value) override;
    float getHealStorageSize() override { return m_healStorageSize; }
    void setAmmoStorageSize(float value) override;
    float getAmmoStorageSize() override { return m_ammoStorageSize; }
    void setSharedStorageSize(float value) override;
    float getSharedStorageSize() override { return m_sharedStorageSize; }
    void setDestroyWhenEmptyStorage(bool value) override { m_destroyWhenEmptyStorage = value; }
    bool getDestroyWhenEmptyStorage() override { return m_destroyWhenEmptyStorage; }
    void setTeamFromClosestCP(bool value) override { m_teamFromClosestCP = value; }
    bool getTeamFromClosestCP() override { return m_teamFromClosestCP; }
    void setVisibleOn3dMap(bool value) override { m_visibleOn3dMap = value; }
    bool getVisibleOn3dMap() override { return m_visibleOn3dMap; }
    void set3dMapIcon(int value) override { m_3dMapIcon = value; }
    int get3dMapIcon() override { return m_3dMapIcon; }
    void setBarIcon(int value) override { m_barIcon = value; }
    int getBarIcon() override { return m_barIcon; }
    void addVehicleType(VehicleCategory category) override { m_vehicleCategories.push_back(category); }

    const std::vector<int>& getVehicleCategories() const { return m_vehicleCategories; }
    // An empty list allows every category.
    bool allowsVehicleCategory(int category) const;

protected:
    ~SupplyObjectTemplate() override;

private:
    float m_radius = 2.0f;
    int m_team = 0;
    bool m_workOnVehicles = false;
    bool m_workOnSoldiers = true;
    float m_damageSpeed = 0.0f;
    float m_healSpeed = 0.0f;
    float m_refillAmmoSpeed = 0.0f;
    float m_restoreSpeed = 0.0f;
    float m_healStorageSize = kUnlimited;
    float m_ammoStorageSize = kUnlimited;
    float m_sharedStorageSize = 0.0f;
    bool m_visibleOn3dMap = false;
    int m_3dMapIcon = -1;
    int m_barIcon = -1;
    bool m_destroyWhenEmptyStorage = false;
    std::vector<int> m_vehicleCategories;
    bool m_teamFromClosestCP = false;
};

// Stores value in field when it is finite; otherwise logs the refusal with
// the command and the active template's name and keeps the field.
void storeFiniteTemplateValue(float& field, float value, const char* command, const std::string& templateName);

} // namespace game

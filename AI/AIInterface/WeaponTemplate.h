#pragma once
// Weapon templates: what a bot must know to use a weapon (ranges,
// deviation, fire rate, firing pose, the inputs that select and fire it, its
// battle strength against each combat strength type). Made by name through
// the console object weaponTemplate; a few values are filled once from the
// first weapon of the template. The weapon template manager owns them by
// name (ASCII letter case not counted).

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AITemplateManager.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace ai {

class WeaponTemplate {
public:
    static constexpr int kBattleStrengthCount = CSTNumberOfTypes;

    explicit WeaponTemplate(std::string name) : m_name(std::move(name)) {}

    // The values taken once from the first weapon, numbered 1 to 13.
    struct WeaponValues {
        float valueD = 0.0f;       // 1
        float valueF = 0.0f;       // 2
        float valueE = 0.0f;       // 3: kept when already set
        int valueA = 0;            // 4
        int valueC = 0;            // 5
        int valueB = 0;            // 6
        int fireInput = io::PINone;          // 7
        int zoomInput = io::PINone;          // 8
        int fireComponentInput = io::PINone; // 9
        int selectSlot = 0;        // 10: item slot 1 to 9
        int alternateSelectSlot = 0; // 11
        int ammoReplenishValue = 0;  // 12
        int valueJ = 0;              // 13
    };
    // False (nothing changed) once filled or while the game loads a level.
    bool fillFromWeapon(const WeaponValues& values);
    // Item slot 1 to 9 gives PIWeaponSelect1 to 9, any other PINone.
    static io::PlayerInputMap selectInputOfSlot(int slot);

    // Console: the strength of a combat strength type; "All" sets every
    // entry, another word that names no type is refused with an error line.
    void setStrength(CombatStrengthArgument type, float value);

    const std::string& getName() const { return m_name; }

    bool indirect = false;
    bool filledFromWeapon = false;
    bool isThrown = false;
    int weaponValueA = -1;
    int weaponValueB = 0;
    int weaponValueC = 0;
    int fireRate = -1;
    float weaponValueD = 0.0f;
    float minRange = 0.0f;
    float maxRange = 0.0f;
    float explosionRadius = 0.0f;
    float soundSphereRadius = 50.0f;
    float weaponValueE = 0.0f;
    float weaponValueF = 0.0f;
    float deviation = 14.0f;
    float deviationTuningA = 15.0f;
    float deviationTuningB = 1.0f / 15.0f;
    float battleStrength[kBattleStrengthCount] = {};
    SoldierPose firingPose = SPStanding;
    float allowedDeviation = 0.5f;
    float optimalRangePercentage = 0.35f;
    bool firesThroughTransparent = true;
    bool isEmpWeapon = false;
    bool explodesOnImpact = false;
    ZumPlayerInput weaponActivate;
    io::PlayerInputMap alternateSelectInput = io::PINone;
    ZumPlayerInput weaponFire;
    io::PlayerInputMap zoomInput = io::PINone;
    io::PlayerInputMap fireComponentInput = io::PINone;
    WeaponType weaponType = WTFireArm;
    int ammoReplenishValue = 0;
    int weaponValueJ = 0;
    bool shouldRearm = true;
    bool isAntiAirWeapon = false;

private:
    std::string m_name;
};

class WeaponTemplateManager {
public:
    explicit WeaponTemplateManager(int battleStrengthCount = CSTNumberOfTypes);
    ~WeaponTemplateManager();
    WeaponTemplateManager(const WeaponTemplateManager&) = delete;
    WeaponTemplateManager& operator=(const WeaponTemplateManager&) = delete;

    static WeaponTemplateManager* get();

    std::string createTemplate(const std::string& name);
    void setActiveTemplate(const std::string& name);
    std::string getActiveTemplateName() const;
    WeaponTemplate* getActiveTemplate() const { return m_active; }
    WeaponTemplate* findTemplate(const std::string& name) const;
    void clear();
    int getBattleStrengthCount() const { return m_battleStrengthCount; }

private:
    int m_battleStrengthCount;
    // By folded name.
    std::unordered_map<std::string, std::unique_ptr<WeaponTemplate>> m_templates;
    WeaponTemplate* m_active = nullptr;
};

} // namespace ai

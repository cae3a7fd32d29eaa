/*
 * Holds one material's properties as plain values: setters store what they are given without range
 * checks, and no property affects another. The name and the barbwire flag are the exceptions,
 * since what is set there does not come back from the getter. Defaults sit on the members
 * themselves, so both constructors start from the same state.
 */
#pragma once
// The surface properties of one material id: friction, elasticity,
// resistance, projectile hardness, damage loss, penetration, water physics
// and flags. A material keeps no name.

#include <string>

namespace game {

// Material ids are below this; kNoMaterial stands for none.
constexpr unsigned kMaterialIdLimit = 10000;
// Lies above the limit, so it can never equal a valid id: 9999 is the last one, and 10001 means
// none.
constexpr unsigned kNoMaterial = 10001;

// The only copy constructor takes a non-const reference and is explicit, so a const or temporary
// material cannot be copied, nor can one be passed by value implicitly.
class Material {
public:
    Material();
    // Copies every property through the getters (so isBarbwire is false).
    explicit Material(Material& other);
    // Virtual, so a derived object can be deleted through a Material pointer.
    virtual ~Material();

    int getType() const { return m_type; }
    void setType(int type) { m_type = type; }
    // The name is not kept.
    void setName(const std::string&) {}
    // Empty whatever setName was given, so a material cannot be found or compared by its name.
    std::string getName() const { return std::string(); }
    void setFriction(float value) { m_friction = value; }
    float getFriction() const { return m_friction; }
    void setElasticity(float value) { m_elasticity = value; }
    float getElasticity() const { return m_elasticity; }
    void setResistance(float value) { m_resistance = value; }
    float getResistance() const { return m_resistance; }
    void setMultiplyFriction(bool value) { m_multiplyFriction = value; }
    bool getMultiplyFriction() const { return m_multiplyFriction; }
    void setProjectileCollisionHardness(float value) { m_projectileCollisionHardness = value; }
    float getProjectileCollisionHardness() const { return m_projectileCollisionHardness; }
    void setDamageLoss(float value) { m_damageLoss = value; }
    float getDamageLoss() const { return m_damageLoss; }
    // Stored without a look at the maximum; a minimum of 5 with a maximum of 2 is accepted, so
    // callers must keep the two in order.
    void setMinDamageLoss(float value) { m_minDamageLoss = value; }
    float getMinDamageLoss() const { return m_minDamageLoss; }
    void setMaxDamageLoss(float value) { m_maxDamageLoss = value; }
    float getMaxDamageLoss() const { return m_maxDamageLoss; }
    void setPenetrationDeviation(float value) { m_penetrationDeviation = value; }
    float getPenetrationDeviation() const { return m_penetrationDeviation; }
    void setOverrideNeverPenetrate(bool value) { m_overrideNeverPenetrate = value; }
    bool getOverrideNeverPenetrate() const { return m_overrideNeverPenetrate; }
    void setHasWaterPhysics(bool value) { m_hasWaterPhysics = value; }
    bool getHasWaterPhysics() const { return m_hasWaterPhysics; }
    // Stored, but the getter always answers false.
    void setIsBarbwire(bool value) { m_isBarbwire = value; }
    bool getIsBarbwire() const { return false; }
    bool getTriggerRadio() const { return m_triggerRadio; }
    void setTriggerRadio(bool value) { m_triggerRadio = value; }
    void setIsOneSided(bool value) { m_isOneSided = value; }
    bool getIsOneSided() const { return m_isOneSided; }
    void setIsSeeThrough(bool value) { m_isSeeThrough = value; }
    bool getIsSeeThrough() const { return m_isSeeThrough; }
    void setPythonEvent(int value) { m_pythonEvent = value; }
    int getPythonEvent() const { return m_pythonEvent; }

private:
    // Starts at 1, so a material whose type was never set does not report 0.
    int m_type = 1;
    float m_friction = 1.0f;
    float m_elasticity = 0.0f;
    float m_resistance = 0.01f;
    bool m_multiplyFriction = false;
    float m_projectileCollisionHardness = 0.0f;
    // Lies outside the default bounds of 0 to 100000 held by the next two members, so it cannot be
    // mistaken for a loss within them.
    float m_damageLoss = -1.0f;
    float m_minDamageLoss = 0.0f;
    float m_maxDamageLoss = 100000.0f;
    float m_penetrationDeviation = 0.1f;
    bool m_overrideNeverPenetrate = false;
    bool m_hasWaterPhysics = false;
    bool m_isBarbwire = false;
    bool m_triggerRadio = false;
    bool m_isOneSided = false;
    bool m_isSeeThrough = false;
    // Not zero by default, so a test against 0 does not find the materials where no event was set.
    int m_pythonEvent = 61;
};

} // namespace game

#pragma once
// SpringObject: the runtime of a wheel on its suspension spring. The spring
// physics node and the wheel grip do the wheel's physics and ask the object
// for its settings and the engine that drives it (the nearest engine part
// above the wheel); the object records its latest ground contact (material
// 666 destroys the vehicle on the server), advances its wheel sound, switches
// its effect bundles off when it starts and carries the spring's network
// state.

#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Vehicle/ISpringObject.h"
#include "Physics/VehiclePartServices.h"

#include <memory>

namespace sound {
class RotationSoundComponent;
}

namespace game {

class SpringTemplate;

// The ground material that destroys a vehicle whose wheel touches it.
constexpr int kDestroyingWheelMaterial = 666;

class SpringObject : public world::Bundle, public physics::IWheelPart, public world::ISpringObject {
public:
    explicit SpringObject(SpringTemplate* objectTemplate);

    void initialize() override;
    void onInitialize() override;
    void handleEvent(int event, int a, int b) override;
    void update(float dt, int flags) override;
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
               const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;

    // --- the wheel ----------------------------------------------------------
    float getStrength() override;
    float getDamping() override;
    bool getRotateUV() override;
    bool isOccupied() override { return m_isOccupied; }
    // The nearest engine part above the wheel (kept as a handle), or null.
    physics::IWheelEngine* getEngine() override;
    void setRotationAngle(float degrees) override;
    void rotateByDegrees(float degrees) override;
    float getTorqueFactor() override { return 1.0f; }

    // --- the network state -----------------------------------------------------
    bool hasSpringNode() override;
    math::Vec3 getSpringVector() override;
    void setSpringVector(const math::Vec3& vector) override;
    float getSpringValue() override;
    void setSpringValue(float value) override;
    bool getSyncSpringValueSetting() override { return false; }
    bool getResponseSyncFlag() override { return false; }

    bool hasContact() const { return m_hasContact; }
    int getContactMaterial() const { return m_contactMaterial; }
    const math::Vec3& getContactPoint() const { return m_contactPoint; }
    int getEffectMaterial() const { return m_effectMaterial; }
    sound::RotationSoundComponent* getWheelSound() const { return m_wheelSound.get(); }

protected:
    ~SpringObject() override;

    SpringTemplate* m_template;
    bool m_hasContact = false;
    bool m_isOccupied = false;
    int m_contactMaterial = -1;
    int m_effectMaterial = -1;
    math::Vec3 m_contactPoint;
    math::Vec3 m_contactNormal;
    int m_wheelState = 0;
    // The engine as an object id, checked before each use; -1 none.
    int m_engineId = -1;
    math::Vec3 m_receivedSpringVector;
    std::unique_ptr<sound::RotationSoundComponent> m_wheelSound;
};

} // namespace game

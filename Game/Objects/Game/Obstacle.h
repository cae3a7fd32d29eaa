#pragma once
// Obstacle ("Obstacle"): a bundle of the level that answers every hit by
// passing object event 0 to its parts and vetoing the contact. Its template
// carries a damage value for the game's content; the bundle save is kept
// unchanged, so the value is not written.

#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/GameTemplateAccess.h"

namespace game {

class ObstacleTemplate : public world::BundleTemplate, public IObstacleTemplateAccess {
public:
    ObstacleTemplate() = default;

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;

    void setDamage(float value) override { m_damage = value; }
    float getDamage() override { return m_damage; }

protected:
    ~ObstacleTemplate() override = default;

private:
    float m_damage = 5.0f;
};

class Obstacle : public world::Bundle {
public:
    explicit Obstacle(ObstacleTemplate* objectTemplate) : Bundle(objectTemplate) {}

    // Event 0 to every part; the contact is vetoed and the bundle's own hit
    // handling does not run.
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
               const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;

protected:
    ~Obstacle() override = default;
};

} // namespace game

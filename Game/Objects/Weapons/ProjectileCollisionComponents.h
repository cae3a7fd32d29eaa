#pragma once
// The collision components of a projectile template (family 50507): whether
// a hit plays the collision effect and whether the projectile bounces off,
// and per kind what a hit hands on: a heal, ammunition or team effect
// (replenish), a revival with damage and restored health (resurrect), or
// sticking to what was hit (sticky: the steepest surface and the kinds of
// surface it sticks to). Each class answers its own class id only and
// makes its runtime half for every projectile.

#include "Game/Objects/Weapons/ProjectileTemplateComponent.h"

namespace game {

class CollisionComp : public ProjectileTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdCollisionComp;

    bool m_hasCollisionEffect = false;
    bool m_bouncing = false;

protected:
    explicit CollisionComp(int classId) : ProjectileTemplateComponent(kFamilyId, classId) {}
    void appendSaveLines(WeaponSaveText& text) override;
};

class DefaultCollisionComp : public CollisionComp {
public:
    static constexpr int kClassId = kClassIdDefaultCollisionComp;

    DefaultCollisionComp() : CollisionComp(kClassId) {}
    core::IRefCounted* createRuntimeComponent() override;
};

class ReplenishCollisionComp : public CollisionComp {
public:
    static constexpr int kClassId = kClassIdReplenishCollisionComp;

    ReplenishCollisionComp() : CollisionComp(kClassId) {}
    core::IRefCounted* createRuntimeComponent() override;

    float m_replenishingStrength = 0.0f;
    int m_replenishingType = 0;

protected:
    void appendSaveLines(WeaponSaveText& text) override;
};

class ResurrectCollisionComp : public CollisionComp {
public:
    static constexpr int kClassId = kClassIdResurrectCollisionComp;

    ResurrectCollisionComp() : CollisionComp(kClassId) {}
    core::IRefCounted* createRuntimeComponent() override;

    float m_resurrectDamage = 0.0f;
    float m_restoreHP = 0.1f;

protected:
    void appendSaveLines(WeaponSaveText& text) override;
};

class StickyCollisionComp : public CollisionComp {
public:
    static constexpr int kClassId = kClassIdStickyCollisionComp;

    StickyCollisionComp() : CollisionComp(kClassId) {}
    core::IRefCounted* createRuntimeComponent() override;

    // The largest angle in degrees between a surface's normal and straight
    // up that the projectile sticks to, held within -180..180 and kept as
    // its cosine.
    void setMaxStickAngle(float degrees);
    float getMaxStickAngle() const;
    float getMaxStickAngleCos() const { return m_maxStickAngleCos; }

    bool m_stickToTerrain = true;
    bool m_stickToStaticObjects = true;
    bool m_stickToVehicles = true;

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_maxStickAngleCos = -1.0f;
};

} // namespace game

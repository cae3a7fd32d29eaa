#pragma once
// DestroyableObject ("DestroyableObject"): level scenery that players can
// destroy and that the level spawns again after its template's respawn
// delay, a limited number of times. Its hits follow its armor: a wreck takes
// hits only while it still collides, and a client takes none on an object
// that no longer collides. Its network state is a simple object's when it
// moves, else the destroyable object's.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/GameTemplateAccess.h"

namespace game {

class DestroyableObjectTemplate : public world::BundleTemplate, public IDestroyableObjectTemplateAccess {
public:
    DestroyableObjectTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    std::uint32_t getDefaultFlags() const override { return world::TFSaveInSeparateFile; }
    // The simple object's lines (no child lines), then the object's own.
    bool saveConsoleLines(std::ostream& stream) override;

    void setRespawnDelay(float value) override;
    float getRespawnDelay() override { return m_respawnDelay; }
    void setNrOfRespawns(int value) override { m_nrOfRespawns = value; }
    int getNrOfRespawns() override { return m_nrOfRespawns; }
    void setUsedByAi(bool value) override { m_usedByAi = value; }
    bool getUsedByAi() override { return m_usedByAi; }
    void setInitiallyWalkable(bool value) override { m_initiallyWalkable = value; }
    bool getInitiallyWalkable() override { return m_initiallyWalkable; }
    // Corners whose components are not all finite are refused.
    void setMinCorner(const math::Vec3& value) override;
    math::Vec3 getMinCorner() override { return m_minCorner; }
    void setMaxCorner(const math::Vec3& value) override;
    math::Vec3 getMaxCorner() override { return m_maxCorner; }

protected:
    ~DestroyableObjectTemplate() override = default;

private:
    float m_respawnDelay = 0.0f;
    int m_nrOfRespawns = 1;
    bool m_usedByAi = false;
    bool m_initiallyWalkable = true;
    math::Vec3 m_minCorner;
    math::Vec3 m_maxCorner;
};

class DestroyableObject : public world::Bundle {
public:
    explicit DestroyableObject(DestroyableObjectTemplate* objectTemplate);

    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
               const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;
    void onInitialize() override;

protected:
    ~DestroyableObject() override = default;
};

} // namespace game

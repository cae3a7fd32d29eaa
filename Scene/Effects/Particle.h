#pragma once
// The particle template (type "Particle"): a physical particle with its own
// geometry, collision mesh, physics settings, life and transparency. On the
// dedicated server it is data only: it makes no object, so no particle,
// physics node or collision response ever exists; the values are kept,
// answered and saved.

#include "Core/Math/Random.h"
#include "Core/Math/Vector.h"
#include "Scene/Effects/ValueGraph.h"
#include "Scene/Object/ObjectTemplate.h"

#include <string>
#include <vector>

namespace world {

constexpr int kClassIdParticle = 38011;
// The particle's geometry interface: the geometry name.
constexpr int kIdParticleGeometry = 50390;

class IParticleGeometry : public core::IRefCounted {
public:
    virtual void setGeometry(const std::string& name) = 0;
    virtual const std::string& getGeometry() = 0;

protected:
    ~IParticleGeometry() override = default;
};

struct MaterialMapping {
    std::string name;
    int id = 0;
};

class Particle final : public ObjectTemplate, public IParticleGeometry {
public:
    Particle();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    void setGeometry(const std::string& name) override { m_geometry = name; }
    const std::string& getGeometry() override { return m_geometry; }
    // Stores the name and announces it to the collision manager.
    void setCollisionMesh(const std::string& name) override;
    std::string getCollisionMesh() override { return m_collisionMesh; }
    // Grows the mappings to index + 1 entries (empty name, id 0) and stores
    // name and id at the index. An index above 1023 is refused (false) and
    // nothing is allocated.
    bool setMapMaterial(unsigned index, const std::string& name, int id);
    const std::vector<MaterialMapping>& getMaterialMappings() const { return m_materialMappings; }
    void* getMaterialMap() override { return &m_materialMappings; }
    // On the first request: the id of the first mapping with a name (0 when
    // there is none), kept from then on.
    int getMaterialId();
    int getMaterial() override { return getMaterialId(); }
    // Replaces the kept material id.
    void setMaterial(int id) override { m_materialId = id; }
    // Point when point physics is set, else rotational point, else mesh when
    // response physics is set; otherwise the type stays.
    void updatePhysicsType();
    void setHasResponsePhysics(bool value);
    // Stores types 0 to 4; other values change nothing.
    void setPhysicsType(int value);
    int getPhysicsType() const { return m_physicsType; }

    // Values the property commands read and write directly.
    std::string m_geometry;
    std::string m_collisionMesh;
    bool m_hasCollisionPhysics = false;
    unsigned m_collisionGroups = 56;
    bool m_hasPointPhysics = true;
    bool m_hasRotationalPointPhysics = false;
    bool m_hasResponsePhysics = false;
    int m_physicsType = 1;
    bool m_hasMobilePhysics = false;
    int m_grip = 2;
    int m_geometryPart = -1;
    int m_collisionPart = 0;
    math::Vec3 m_dragOffset;
    float m_mass = 0.001f;
    math::Vec3 m_centerOfCollisionOffset;
    math::Vec3 m_inertiaModifier{1.0f, 1.0f, 1.0f};
    bool m_isSleeping = false;
    bool m_usedOnTransparentSurface = false;
    float m_floaterMod = 0.0f;
    int m_otherCollisionLod = -1;
    math::Vec3 m_sizeModifier{1.0f, 1.0f, 1.0f};
    math::RandomDistribution m_timeToLive{math::RandomDistribution::CRD_NONE, 10.0f, 0.0f, false};
    math::RandomDistribution m_size{math::RandomDistribution::CRD_NONE, 1.0f, 0.0f, false};
    math::RandomDistribution m_transparency;
    math::RandomDistribution m_gravityModifier{math::RandomDistribution::CRD_NONE, 1.0f, 0.0f, false};
    math::RandomDistribution m_drag;
    ValueGraph m_alphaOverTime{1.0f};
    ValueGraph m_sizeOverTime{1.0f};
    ValueGraph m_gravityModifierOverTime{1.0f};
    ValueGraph m_dragOverTime{1.0f};
    math::Vec4 m_transparencyGraph{0.0f, 0.0f, 0.0f, 1.0f};
    std::string m_collisionEffectName;

private:
    ~Particle() override;

    int m_refCount = 1;
    std::vector<MaterialMapping> m_materialMappings;
    int m_materialId = -1;
};

} // namespace world

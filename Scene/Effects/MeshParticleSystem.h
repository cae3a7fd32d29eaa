#pragma once
// The mesh particle-system template (type "MeshParticleSystem", definition
// kind 1): particles that are pieces of a geometry, with a blend mode, a
// draw order, depth writing and rotations given as vectors. Its values live
// in the definition.

#include "Scene/Effects/RenderedParticleSystemBase.h"

namespace world {

class MeshParticleSystem final : public RenderedParticleSystemBase {
public:
    MeshParticleSystem();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    // With a manager: a definition of kind 1, set to the emitter type
    // "Standard" and the blend mode "AlphaBlend", then refreshed.
    void postCreate() override;
    // The first call marks the template used and then pre-caches it (which
    // the used mark makes a no-op); no call makes an object.
    IObject* createObject() override;
    // The rendered lines, then the rotations, the directional scale, the
    // blend mode, the draw order, depth writing and the geometry.
    bool saveConsoleLines(std::ostream& stream) override;

    // "AlphaBlend" or "Additive" in any case; another gives index 0.
    virtual void setBlendMode(const std::string& name);
    virtual std::string getBlendModeName();
    virtual int getBlendMode();
    // "Front" or "Back" in any case; another gives index 0.
    virtual void setDrawOrder(const std::string& name);
    virtual std::string getDrawOrderName();
    virtual int getDrawOrder();
    virtual void setGeometry(const std::string& value);
    virtual std::string getGeometry();
    virtual void setRandomRotation(const math::Vec3& value);
    virtual math::Vec3 getRandomRotation();
    virtual void setRandomRotationSpeed(const math::Vec3& value);
    virtual math::Vec3 getRandomRotationSpeed();
    virtual void setRotationSpeed(const math::Vec3& value);
    virtual math::Vec3 getRotationSpeed();

    void setWriteZ(bool value);
    bool getWriteZ();
    void setDirectionalScale(float value);
    float getDirectionalScale();

private:
    ~MeshParticleSystem() override;
};

} // namespace world

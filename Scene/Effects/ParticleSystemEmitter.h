#pragma once
// The particle-system emitter template (type "ParticleSystemEmitter",
// definition kind 3): emits the particle-system template it names, with the
// emission, motion and collision values of every particle system, a speed
// taken from the particle and rotations given as vectors; it draws nothing
// itself. Its values live in the definition; the name it is given is not
// looked up.

#include "Scene/Effects/ParticleSystemBase.h"

namespace world {

class ParticleSystemEmitter final : public ParticleSystemBase {
public:
    ParticleSystemEmitter();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    // With a manager: a definition of kind 3, set to the emitter type
    // "Standard", then refreshed.
    void postCreate() override;
    // The particle-system lines, then the rotations, the speed from the
    // particle and the emitted template's name.
    bool saveConsoleLines(std::ostream& stream) override;

    virtual void setParticleSystemTemplate(const std::string& name);
    virtual std::string getParticleSystemTemplate();
    virtual void setRandomRotation(const math::Vec3& value);
    virtual math::Vec3 getRandomRotation();
    virtual void setRandomRotationSpeed(const math::Vec3& value);
    virtual math::Vec3 getRandomRotationSpeed();
    virtual void setRotationSpeed(const math::Vec3& value);
    virtual math::Vec3 getRotationSpeed();
    virtual void setSpeedFromParticle(float value);
    virtual float getSpeedFromParticle();

private:
    ~ParticleSystemEmitter() override;
};

} // namespace world

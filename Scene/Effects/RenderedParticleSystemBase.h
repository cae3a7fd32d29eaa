#pragma once
// The base of the four particle-system templates that draw their particles
// (sprites, non-screen-aligned sprites, meshes, trails): their size,
// colour, intensity and alpha values and the static-system flag, all kept
// in the definition, and the second block of save lines.

#include "Scene/Effects/ParticleSystemBase.h"

namespace world {

class RenderedParticleSystemBase : public ParticleSystemBase {
public:
    // The lines of the particle-system base, then the rendered values; the
    // light affection line only for a value of 0 or more, the static-system
    // line only when it is set.
    bool saveConsoleLines(std::ostream& stream) override;

    virtual void setIsStaticSystem(bool value);
    virtual bool getIsStaticSystem();

    void setColor1(const math::Vec3& value);
    math::Vec3 getColor1();
    void setColor2(const math::Vec3& value);
    math::Vec3 getColor2();
    void setColorBlendGraph(const math::Vec4& value);
    math::Vec4 getColorBlendGraph();
    void setRandomIntensity(float value);
    float getRandomIntensity();
    void setLightMapIntensityOffset(float value);
    float getLightMapIntensityOffset();
    void setLightAffectionFactor(float value);
    float getLightAffectionFactor();
    void setAlphaCull(float value);
    float getAlphaCull();
    void setParticleMaxSize(float value);
    float getParticleMaxSize();
    void setRandomSize(float value);
    float getRandomSize();
    void setSizeGraph(const math::Vec4& value);
    math::Vec4 getSizeGraph();

protected:
    RenderedParticleSystemBase();
    ~RenderedParticleSystemBase() override;
};

} // namespace world

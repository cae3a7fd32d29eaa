#pragma once
// The sprite particle-system template (type "SpriteParticleSystem",
// definition kind 0): camera-facing textured particles with a particle
// type, a draw order, near culling, wind ageing, texture animation and
// rotations given as single angles. Its values live in the definition.

#include "Scene/Effects/RenderedParticleSystemBase.h"

namespace world {

class SpriteParticleSystem final : public RenderedParticleSystemBase {
public:
    SpriteParticleSystem();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    // With a manager: a definition of kind 0, set to the particle type
    // "Sorted" and the emitter type "Standard", then refreshed.
    void postCreate() override;
    // The rendered lines, then the sprite's own; near culling only when
    // set, the two wind lines only for a wind ageing factor above 0.
    bool saveConsoleLines(std::ostream& stream) override;

    // A name of the particle-type list in any case; another gives index 0.
    virtual void setParticleType(const std::string& name);
    virtual std::string getParticleTypeName();
    virtual int getParticleType();
    // "Front" or "Back" in any case; another gives index 0.
    virtual void setDrawOrder(const std::string& name);
    virtual std::string getDrawOrderName();
    virtual int getDrawOrder();

    void setNearCullingEnable(bool value);
    bool getNearCullingEnable();
    void setWindAgingFactor(float value);
    float getWindAgingFactor();
    void setWindSpeedAgeDistance(float value);
    float getWindSpeedAgeDistance();
    void setTextureName(const std::string& value);
    std::string getTextureName();
    void setParticleShaderType(int value);
    int getParticleShaderType();
    void setAnimationEnable(bool value);
    bool getAnimationEnable();
    void setAnimationPlayOnce(bool value);
    bool getAnimationPlayOnce();
    void setAnimationSpeed(float value);
    float getAnimationSpeed();
    void setAnimationFrameWidth(int value);
    int getAnimationFrameWidth();
    void setAnimationFrameHeight(int value);
    int getAnimationFrameHeight();
    void setAnimationFrameWidthRelative(float value);
    float getAnimationFrameWidthRelative();
    void setAnimationFrameHeightRelative(float value);
    float getAnimationFrameHeightRelative();
    void setAnimationRandomizedStartFrame(bool value);
    bool getAnimationRandomizedStartFrame();
    void setAnimationFrameCount(int value);
    int getAnimationFrameCount();
    void setAnimationFrameCountX(int value);
    int getAnimationFrameCountX();
    void setSelfShadowIntensity(float value);
    float getSelfShadowIntensity();
    void setRandomRotation(float value);
    float getRandomRotation();
    void setRandomRotationSpeed(float value);
    float getRandomRotationSpeed();
    void setRotationSpeed(float value);
    float getRotationSpeed();
    void setPivotOffset(const math::Vec2& value);
    math::Vec2 getPivotOffset();

private:
    ~SpriteParticleSystem() override;
};

} // namespace world

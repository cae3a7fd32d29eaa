#pragma once
// The non-screen-aligned particle-system template (type
// "NonScreenAlignedParticleSystem", definition kind 4): textured particles
// that keep their own orientation, with texture animation and rotations
// given as single angles. Its values live in the definition.

#include "Scene/Effects/RenderedParticleSystemBase.h"

namespace world {

class NonScreenAlignedParticleSystem final : public RenderedParticleSystemBase {
public:
    NonScreenAlignedParticleSystem();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    // With a manager: a definition of kind 4, nothing set on it.
    void postCreate() override;
    // The rendered lines, then the texture, animation and rotation lines.
    bool saveConsoleLines(std::ostream& stream) override;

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
    ~NonScreenAlignedParticleSystem() override;
};

} // namespace world

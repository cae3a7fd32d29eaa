#pragma once
// The trail particle-system template (type "TrailSystem", definition kind
// 2): textured trails with texture animation, a tile factor, an offset
// velocity, fading, a number of planes and a minimum trail velocity. Its
// values live in the definition.

#include "Scene/Effects/RenderedParticleSystemBase.h"

namespace world {

class TrailSystem final : public RenderedParticleSystemBase {
public:
    TrailSystem();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    // With a manager: a definition of kind 2, set to the emitter type
    // "Standard" and the emit radius (1, 1, 0), then refreshed.
    void postCreate() override;
    // The rendered lines, then the trail's own.
    bool saveConsoleLines(std::ostream& stream) override;

    void setTextureName(const std::string& value);
    std::string getTextureName();
    void setParticleShaderType(int value);
    int getParticleShaderType();
    void setAnimationEnable(bool value);
    bool getAnimationEnable();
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
    void setAnimationFrameCount(int value);
    int getAnimationFrameCount();
    void setAnimationFrameCountX(int value);
    int getAnimationFrameCountX();
    void setFadeInFactor(float value);
    float getFadeInFactor();
    void setFadeOutFactor(float value);
    float getFadeOutFactor();
    void setTextureTileFactor(float value);
    float getTextureTileFactor();
    void setTextureOffsetVelocity(float value);
    float getTextureOffsetVelocity();
    void setNumPlanes(int value);
    int getNumPlanes();
    void setMinTrailVelocity(float value);
    float getMinTrailVelocity();

private:
    ~TrailSystem() override;
};

} // namespace world

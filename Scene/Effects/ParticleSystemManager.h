#pragma once
// What the particle-system templates rely on from the renderer's particle
// systems: the manager (the named singleton "ParticleSystemManager", looked
// up at each use and never owned by a template) and the run-time definition
// it makes for one template. The dedicated server registers no such
// manager, so its particle-system templates live without a definition.
//
// A definition answers a get with the value last set through it; the
// template calls refresh after each change except those its property tables
// mark otherwise. Vector, graph and distribution values are read through an
// out parameter, as the rotations are a float for the sprite kinds and a
// vector for the mesh and the particle-system emitter.

#include "Core/Math/Random.h"
#include "Core/Math/Vector.h"

#include <string>

namespace world {

// The definition kinds, one per concrete template type.
enum ParticleSystemKind {
    PSKSprite = 0,
    PSKMesh = 1,
    PSKTrail = 2,
    PSKEmitter = 3,
    PSKNonScreenAligned = 4,
};

class IParticleSystemDefinition {
public:
    // Takes the values set since the last refresh into use.
    virtual void refresh() = 0;

    // Every particle system. The emitter type is kept by the template; the
    // definition is handed its index. The priorities are indexes.
    virtual void setEmitterType(int index) = 0;
    virtual void setIsLocalSystem(bool value) = 0;
    virtual bool getIsLocalSystem() = 0;
    virtual void setNoRotationFromParent(bool value) = 0;
    virtual bool getNoRotationFromParent() = 0;
    virtual void setEmitFrequency(float value) = 0;
    virtual float getEmitFrequency() = 0;
    virtual void setEmitTime(float value) = 0;
    virtual float getEmitTime() = 0;
    virtual void setEmitDelay(float value) = 0;
    virtual float getEmitDelay() = 0;
    virtual void setIsLooping(bool value) = 0;
    virtual bool getIsLooping() = 0;
    virtual void setEmitPrio(int index) = 0;
    virtual int getEmitPrio() = 0;
    virtual void setLodDistance(int index) = 0;
    virtual int getLodDistance() = 0;
    virtual void setQualityLevel(int index) = 0;
    virtual int getQualityLevel() = 0;
    virtual void setPreWarmTime(float value) = 0;
    virtual float getPreWarmTime() = 0;
    virtual void setRandomSpeed(float value) = 0;
    virtual float getRandomSpeed() = 0;
    virtual void setEmitSpeed(float value) = 0;
    virtual float getEmitSpeed() = 0;
    virtual void setEmitSpeedGraph(const math::Vec4& value) = 0;
    virtual void getEmitSpeedGraph(math::Vec4& value) = 0;
    virtual void setEmitDirection(const math::Vec3& value) = 0;
    virtual void getEmitDirection(math::Vec3& value) = 0;
    virtual void setRandomDirectionAngle(const math::Vec3& value) = 0;
    virtual void getRandomDirectionAngle(math::Vec3& value) = 0;
    virtual void setEmitRangeX(const math::RandomDistribution& value) = 0;
    virtual void getEmitRangeX(math::RandomDistribution& value) = 0;
    virtual void setEmitRangeY(const math::RandomDistribution& value) = 0;
    virtual void getEmitRangeY(math::RandomDistribution& value) = 0;
    virtual void setEmitRangeZ(const math::RandomDistribution& value) = 0;
    virtual void getEmitRangeZ(math::RandomDistribution& value) = 0;
    virtual void setEmitRadius(const math::Vec3& value) = 0;
    virtual void getEmitRadius(math::Vec3& value) = 0;
    virtual void setRadialDirection(float value) = 0;
    virtual float getRadialDirection() = 0;
    virtual void setRandomRadialDirection(float value) = 0;
    virtual float getRandomRadialDirection() = 0;
    virtual void setTimeToLive(float value) = 0;
    virtual float getTimeToLive() = 0;
    virtual void setRandomTimeToLive(float value) = 0;
    virtual float getRandomTimeToLive() = 0;
    virtual void setAlignRotationToSpeed(bool value) = 0;
    virtual bool getAlignRotationToSpeed() = 0;
    virtual void setRotationGraph(const math::Vec4& value) = 0;
    virtual void getRotationGraph(math::Vec4& value) = 0;
    virtual void setGravity(float value) = 0;
    virtual float getGravity() = 0;
    virtual void setGravityGraph(const math::Vec4& value) = 0;
    virtual void getGravityGraph(math::Vec4& value) = 0;
    virtual void setAirResistance(float value) = 0;
    virtual float getAirResistance() = 0;
    virtual void setAirResistanceGraph(const math::Vec4& value) = 0;
    virtual void getAirResistanceGraph(math::Vec4& value) = 0;
    virtual void setWindAffectionFactor(float value) = 0;
    virtual float getWindAffectionFactor() = 0;
    virtual void setCollisionEnable(bool value) = 0;
    virtual bool getCollisionEnable() = 0;
    virtual void setCollisionSpeedAlongNormal(float value) = 0;
    virtual float getCollisionSpeedAlongNormal() = 0;
    virtual void setCollisionSpeedAlongPlane(float value) = 0;
    virtual float getCollisionSpeedAlongPlane() = 0;
    virtual void setForceToWaterSurface(bool value) = 0;
    virtual bool getForceToWaterSurface() = 0;
    virtual void setWaterSurfaceOffset(float value) = 0;
    virtual float getWaterSurfaceOffset() = 0;
    virtual void setTransparencyGraph(const math::Vec4& value) = 0;
    virtual void getTransparencyGraph(math::Vec4& value) = 0;

    // The particle systems that draw their particles.
    virtual void setIsStaticSystem(bool value) = 0;
    virtual bool getIsStaticSystem() = 0;
    virtual void setColor1(const math::Vec3& value) = 0;
    virtual void getColor1(math::Vec3& value) = 0;
    virtual void setColor2(const math::Vec3& value) = 0;
    virtual void getColor2(math::Vec3& value) = 0;
    virtual void setColorBlendGraph(const math::Vec4& value) = 0;
    virtual void getColorBlendGraph(math::Vec4& value) = 0;
    virtual void setRandomIntensity(float value) = 0;
    virtual float getRandomIntensity() = 0;
    virtual void setLightMapIntensityOffset(float value) = 0;
    virtual float getLightMapIntensityOffset() = 0;
    virtual void setLightAffectionFactor(float value) = 0;
    virtual float getLightAffectionFactor() = 0;
    virtual void setAlphaCull(float value) = 0;
    virtual float getAlphaCull() = 0;
    virtual void setParticleMaxSize(float value) = 0;
    virtual float getParticleMaxSize() = 0;
    virtual void setRandomSize(float value) = 0;
    virtual float getRandomSize() = 0;
    virtual void setSizeGraph(const math::Vec4& value) = 0;
    virtual void getSizeGraph(math::Vec4& value) = 0;

    // Sprites (the particle type, near culling and wind ageing), sprites and
    // meshes (the draw order), and the textured kinds.
    virtual void setParticleType(int index) = 0;
    virtual int getParticleType() = 0;
    virtual void setDrawOrder(int index) = 0;
    virtual int getDrawOrder() = 0;
    virtual void setNearCullingEnable(bool value) = 0;
    virtual bool getNearCullingEnable() = 0;
    virtual void setWindAgingFactor(float value) = 0;
    virtual float getWindAgingFactor() = 0;
    virtual void setWindSpeedAgeDistance(float value) = 0;
    virtual float getWindSpeedAgeDistance() = 0;
    virtual void setTextureName(const std::string& value) = 0;
    virtual std::string getTextureName() = 0;
    virtual void setParticleShaderType(int value) = 0;
    virtual int getParticleShaderType() = 0;
    virtual void setAnimationEnable(bool value) = 0;
    virtual bool getAnimationEnable() = 0;
    virtual void setAnimationPlayOnce(bool value) = 0;
    virtual bool getAnimationPlayOnce() = 0;
    virtual void setAnimationSpeed(float value) = 0;
    virtual float getAnimationSpeed() = 0;
    virtual void setAnimationFrameWidth(int value) = 0;
    virtual int getAnimationFrameWidth() = 0;
    virtual void setAnimationFrameHeight(int value) = 0;
    virtual int getAnimationFrameHeight() = 0;
    virtual void setAnimationFrameWidthRelative(float value) = 0;
    virtual float getAnimationFrameWidthRelative() = 0;
    virtual void setAnimationFrameHeightRelative(float value) = 0;
    virtual float getAnimationFrameHeightRelative() = 0;
    virtual void setAnimationRandomizedStartFrame(bool value) = 0;
    virtual bool getAnimationRandomizedStartFrame() = 0;
    virtual void setAnimationFrameCount(int value) = 0;
    virtual int getAnimationFrameCount() = 0;
    virtual void setAnimationFrameCountX(int value) = 0;
    virtual int getAnimationFrameCountX() = 0;
    virtual void setSelfShadowIntensity(float value) = 0;
    virtual float getSelfShadowIntensity() = 0;
    virtual void setPivotOffset(const math::Vec2& value) = 0;
    virtual void getPivotOffset(math::Vec2& value) = 0;
    // The rotations as one angle (the sprite kinds) or a vector (meshes and
    // particle-system emitters).
    virtual void setRandomRotation(float value) = 0;
    virtual float getRandomRotation() = 0;
    virtual void setRandomRotationSpeed(float value) = 0;
    virtual float getRandomRotationSpeed() = 0;
    virtual void setRotationSpeed(float value) = 0;
    virtual float getRotationSpeed() = 0;
    virtual void setRandomRotation(const math::Vec3& value) = 0;
    virtual void getRandomRotation(math::Vec3& value) = 0;
    virtual void setRandomRotationSpeed(const math::Vec3& value) = 0;
    virtual void getRandomRotationSpeed(math::Vec3& value) = 0;
    virtual void setRotationSpeed(const math::Vec3& value) = 0;
    virtual void getRotationSpeed(math::Vec3& value) = 0;

    // Meshes.
    virtual void setBlendMode(int index) = 0;
    virtual int getBlendMode() = 0;
    virtual void setWriteZ(bool value) = 0;
    virtual bool getWriteZ() = 0;
    virtual void setGeometry(const std::string& value) = 0;
    virtual std::string getGeometry() = 0;
    virtual void setDirectionalScale(float value) = 0;
    virtual float getDirectionalScale() = 0;

    // Trails.
    virtual void setFadeInFactor(float value) = 0;
    virtual float getFadeInFactor() = 0;
    virtual void setFadeOutFactor(float value) = 0;
    virtual float getFadeOutFactor() = 0;
    virtual void setTextureTileFactor(float value) = 0;
    virtual float getTextureTileFactor() = 0;
    virtual void setTextureOffsetVelocity(float value) = 0;
    virtual float getTextureOffsetVelocity() = 0;
    virtual void setNumPlanes(int value) = 0;
    virtual int getNumPlanes() = 0;
    virtual void setMinTrailVelocity(float value) = 0;
    virtual float getMinTrailVelocity() = 0;

    // Particle-system emitters.
    virtual void setParticleSystemTemplate(const std::string& value) = 0;
    virtual std::string getParticleSystemTemplate() = 0;
    virtual void setSpeedFromParticle(float value) = 0;
    virtual float getSpeedFromParticle() = 0;

protected:
    virtual ~IParticleSystemDefinition() = default;
};

// What the singleton "ParticleSystemManager" holds.
class IParticleSystemManager {
public:
    // A definition of the kind for the template of that name, or null. The
    // template owns it until it hands it back.
    virtual IParticleSystemDefinition* createDefinition(int kind, const std::string& templateName) = 0;
    virtual void releaseDefinition(IParticleSystemDefinition* definition) = 0;

protected:
    virtual ~IParticleSystemManager() = default;
};

// The registered manager, or null (always null on the dedicated server).
IParticleSystemManager* findParticleSystemManager();

} // namespace world

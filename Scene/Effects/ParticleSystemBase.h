#pragma once
// The base of the five particle-system templates. A particle-system
// template is a facade: it keeps its emitter type and three view flags
// itself, and every other property in the run-time definition that the
// particle-system manager makes for it (ParticleSystemManager.h). Without a
// definition (always so on the dedicated server) a setter drops its value
// and a getter answers the zero value of its type, or the first name of a
// named value. The templates make no objects and have no binary form.

#include "Core/Math/Random.h"
#include "Core/Math/Vector.h"
#include "Scene/Object/ObjectTemplate.h"

#include <string>

namespace world {

class IParticleSystemDefinition;

constexpr int kClassIdSpriteParticleSystem = 38095;
constexpr int kClassIdMeshParticleSystem = 38096;
constexpr int kClassIdTrailSystem = 38097;
constexpr int kClassIdParticleSystemEmitter = 38098;
constexpr int kClassIdNonScreenAlignedParticleSystem = 38199;

class ParticleSystemBase : public ObjectTemplate {
public:
    int addRef() override;
    int getRefCount() override;
    int release() override;
    // The binary form is not kept: both answer false and touch nothing.
    bool write(io::IStream& stream) override;
    bool read(io::IStream& stream) override;
    // Marks the template used and makes nothing: particle systems are
    // started by the effect bundles through the manager.
    IObject* createObject() override;
    // The template lines, then the view flags, the priorities, the emitter
    // type and the definition's values (zero values without one). Refused,
    // with a note, once a property command dropped a value.
    bool saveConsoleLines(std::ostream& stream) override;

    virtual void setIsLocalSystem(bool value);
    virtual bool getIsLocalSystem();
    virtual void setNoRotationFromParent(bool value);
    virtual bool getNoRotationFromParent();
    virtual void setRadialDirection(float value);
    virtual float getRadialDirection();
    virtual void setRandomRadialDirection(float value);
    virtual float getRandomRadialDirection();
    // A name of the emitter-type list, in any case: keeps its index and the
    // text as given; another text changes nothing. The definition is handed
    // the current index either way.
    virtual void setEmitterType(const std::string& text);
    virtual const std::string& getEmitterTypeText();
    virtual int getEmitterType();
    virtual void setEmitRangeX(const math::RandomDistribution& value);
    virtual math::RandomDistribution getEmitRangeX();
    virtual void setEmitRangeY(const math::RandomDistribution& value);
    virtual math::RandomDistribution getEmitRangeY();
    virtual void setEmitRangeZ(const math::RandomDistribution& value);
    virtual math::RandomDistribution getEmitRangeZ();

    void setEmitFrequency(float value);
    float getEmitFrequency();
    void setEmitTime(float value);
    float getEmitTime();
    void setEmitDelay(float value);
    float getEmitDelay();
    void setIsLooping(bool value);
    bool getIsLooping();
    // The priorities: a name of the priority list, in any case, hands its
    // index to the definition; another name changes nothing. The getters
    // answer the list name of the definition's index.
    void setEmitPrio(const std::string& name);
    std::string getEmitPrio();
    void setLodDistance(const std::string& name);
    std::string getLodDistance();
    void setQualityLevel(const std::string& name);
    std::string getQualityLevel();
    void setPreWarmTime(float value);
    float getPreWarmTime();
    void setRandomSpeed(float value);
    float getRandomSpeed();
    void setEmitSpeed(float value);
    float getEmitSpeed();
    void setEmitSpeedGraph(const math::Vec4& value);
    math::Vec4 getEmitSpeedGraph();
    void setEmitDirection(const math::Vec3& value);
    math::Vec3 getEmitDirection();
    void setRandomDirectionAngle(const math::Vec3& value);
    math::Vec3 getRandomDirectionAngle();
    void setEmitRadius(const math::Vec3& value);
    math::Vec3 getEmitRadius();
    void setTimeToLive(float value);
    float getTimeToLive();
    void setRandomTimeToLive(float value);
    float getRandomTimeToLive();
    void setAlignRotationToSpeed(bool value);
    bool getAlignRotationToSpeed();
    void setRotationGraph(const math::Vec4& value);
    math::Vec4 getRotationGraph();
    void setGravity(float value);
    float getGravity();
    void setGravityGraph(const math::Vec4& value);
    math::Vec4 getGravityGraph();
    void setAirResistance(float value);
    float getAirResistance();
    void setAirResistanceGraph(const math::Vec4& value);
    math::Vec4 getAirResistanceGraph();
    void setWindAffectionFactor(float value);
    float getWindAffectionFactor();
    void setCollisionEnable(bool value);
    bool getCollisionEnable();
    void setCollisionSpeedAlongNormal(float value);
    float getCollisionSpeedAlongNormal();
    void setCollisionSpeedAlongPlane(float value);
    float getCollisionSpeedAlongPlane();
    void setForceToWaterSurface(bool value);
    bool getForceToWaterSurface();
    void setWaterSurfaceOffset(float value);
    float getWaterSurfaceOffset();
    void setTransparencyGraph(const math::Vec4& value);
    math::Vec4 getTransparencyGraph();

    // The view flags, kept by the template: what the effect bundles read
    // when they start the system.
    void setShowInFirstPerson(bool value) { m_showInFirstPerson = value; }
    bool getShowInFirstPerson() const { return m_showInFirstPerson; }
    void setShowInThirdPerson(bool value) { m_showInThirdPerson = value; }
    bool getShowInThirdPerson() const { return m_showInThirdPerson; }
    void setShowInZoomedMode(bool value) { m_showInZoomedMode = value; }
    bool getShowInZoomedMode() const { return m_showInZoomedMode; }

    // The definition the effect bundles hand to the manager; null without.
    IParticleSystemDefinition* getDefinition() const { return m_definition; }

    // A value set through a property command that the template could not
    // keep: the first one refuses the save, whose text would lose it.
    void noteDroppedValue(const char* property);
    const std::string& getDroppedValue() const { return m_droppedValue; }

protected:
    ParticleSystemBase();
    ~ParticleSystemBase() override;

    // The first steps of every kind's postCreate: with a manager, hands
    // back the definition held and asks for one of the kind under the
    // template's name. True when a definition was made.
    bool makeDefinition(int kind);

    IParticleSystemDefinition* m_definition = nullptr;

private:
    int m_refCount = 1;
    int m_emitterType = 0;
    std::string m_emitterTypeText = "Standard";
    bool m_showInFirstPerson = true;
    bool m_showInThirdPerson = true;
    bool m_showInZoomedMode = true;
    std::string m_droppedValue;
};

} // namespace world

#pragma once
// The emitter template (type "Emitter"): one element of an effect. It names
// the template it emits (and up to five alternates), after which delay, for
// how long and how strongly, with which relative positions, speeds and
// rotations, and in which views it shows. The server keeps, answers and
// saves these values and pre-caches the named templates; it makes no object.

#include "Core/Math/Random.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Scene/Effects/ValueGraph.h"

#include <string>

namespace world {

constexpr int kClassIdEmitter = 38005;
constexpr int kEmitterAlternateCount = 5;

class Emitter final : public SimpleObjectTemplate {
public:
    Emitter();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    // Pre-caches the emitted template and the alternates (each: its own
    // pre-cache, then one object made, initialised and destroyed at once).
    // A template already met in this pass is skipped, so a closed chain of
    // emitters ends.
    void preCache() override;
    // The simple object lines, the emitter's own lines, and then, after a
    // blank line, the emitted template's own definition when that template
    // is not saved in a file of its own (once per save pass).
    bool saveConsoleLines(std::ostream& stream) override;

    // The number of alternate names that are not empty.
    void countAlternateTemplates();
    // Values below 1 store 1.
    void setZRotationSnap(float value);
    float getZRotationSnap() const { return m_zRotationSnap; }
    void setAlternateTemplate(int index, const std::string& name);
    const std::string& getAlternateTemplate(int index) const { return m_alternateTemplates[index]; }
    int getAlternateTemplateCount() const { return m_alternateTemplateCount; }

    // Values the property commands read and write directly.
    bool m_looping = false;
    bool m_addEmitterSpeed = false;
    float m_emitterSpeedScale = 1.0f;
    bool m_startAtCreation = false;
    float m_startProbability = 1.0f;
    float m_intensityAtSpeed = 0.0f;
    float m_lodDistance = 300.0f;
    math::RandomDistribution m_delay;
    math::RandomDistribution m_timeToLive{math::RandomDistribution::CRD_NONE, 0.1f, 0.0f, false};
    math::RandomDistribution m_intensity{math::RandomDistribution::CRD_NONE, 11.0f, 0.0f, false};
    ValueGraph m_intensityOverTime{1.0f};
    std::string m_template;
    bool m_useCameraOrientation = false;
    math::RandomDistribution m_relativePositionInDof;
    math::RandomDistribution m_relativePositionInUp;
    math::RandomDistribution m_relativePositionInRight;
    math::RandomDistribution m_positionalSpeedInDof;
    math::RandomDistribution m_positionalSpeedInUp;
    math::RandomDistribution m_positionalSpeedInRight;
    math::RandomDistribution m_rotationalSpeedInDof;
    math::RandomDistribution m_rotationalSpeedInUp;
    math::RandomDistribution m_rotationalSpeedInRight;
    math::RandomDistribution m_startRotation;
    math::RandomDistribution m_zRotation;
    bool m_hasOverDamage = false;
    bool m_noPhysics = false;
    bool m_addChild = false;
    bool m_showInFirstPerson = false;
    bool m_showInThirdPerson = false;
    bool m_showInZoomedMode = false;
    bool m_moveToWaterSurface = false;
    bool m_randomizeGeomPart = false;
    int m_useGeomPart = -1;

private:
    ~Emitter() override;

    void preCacheNamed(const std::string& name);

    int m_ownRefCount = 1;
    float m_zRotationSnap = 1.0f;
    std::string m_alternateTemplates[kEmitterAlternateCount];
    int m_alternateTemplateCount = 0;
};

} // namespace world

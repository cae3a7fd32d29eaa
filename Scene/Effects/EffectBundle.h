#pragma once
// The effect bundle template (type "EffectBundle"): a bundle of effect
// elements (emitters, particle systems, decals, sounds) named as child
// templates, with its effect properties block and its own playback values.
// When made it ensures its "Start" sound template exists as a child. The
// server keeps, answers and saves the values; it makes no object.

#include "Core/Math/Random.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Scene/Effects/EffectProperties.h"

#include <string>
#include <vector>

namespace world {

constexpr int kClassIdEffectBundle = kClassIdEffectBundleTemplate;

class EffectBundle final : public BundleTemplate, public EffectProperties {
public:
    EffectBundle();

    int getClassId() override;
    // Makes (or finds) the "Start" sound template, a child of the bundle,
    // and marks its sound as 3-D, played once.
    void postCreate() override;
    // Its own id, then the bundle's answers (bundle, simple object, object
    // template).
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override { return TFPreCacheObject; }
    bool save(std::ostream& stream) override { return saveConsoleLines(stream); }

    void setEmitFrequencyScaleFactorLowerBound(float value) { m_emitFrequencyScaleFactorLowerBound = value; }
    float getEmitFrequencyScaleFactorLowerBound() const { return m_emitFrequencyScaleFactorLowerBound; }

    // Values the property commands read and write directly.
    float m_minDistanceUnderWaterSurface = -1.0f;
    float m_maxDistanceUnderWaterSurface = -1.0f;
    math::RandomDistribution m_timeToLive{math::RandomDistribution::CRD_NONE, 1.0f, 0.0f, false};
    math::RandomDistribution m_randomAgeFactor{math::RandomDistribution::CRD_NONE, 1.0f, 0.0f, false};
    float m_lodDistance = 501.0f;
    float m_emitFrequencyScaleFactorLowerBound = 0.05f;
    float m_startLodPercentageOfLodDistance = -1.0f;
    bool m_startAtCreation = false;
    std::vector<int> m_workOnMaterials;
    int m_startOnEffects = 0;
    int m_stopOnEffects = 0;
    bool m_speedFromPhysics = false;
    bool m_cameraShake = false;
    float m_cameraShakeRadius = 0.0f;
    float m_cameraShakeForce = 0.0f;

private:
    ~EffectBundle() override;
};

} // namespace world

#include "Game/Objects/Weapons/RecoilComponents.h"

#include "Game/Objects/Weapons/AimComponents/RecoilCompRuntime.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace game {

namespace {

// The angle over the speed; a speed so small that the rate would not be a
// finite number gives the largest finite rate.
float recoilRateFor(float angle, float speed)
{
    if (speed == 0.0f)
        return 0.0f;
    const float rate = angle / speed;
    if (std::isfinite(rate))
        return rate;
    return speed > 0.0f ? FLT_MAX : -FLT_MAX;
}

} // namespace

RecoilComp::RecoilComp(int classId) : WeaponTemplateComponent(kFamilyId, classId)
{
    answersClass(kClassIdRecoilComp);
}

SoldierBasedRecoilComp::SoldierBasedRecoilComp() : RecoilComp(kClassId) {}

core::IRefCounted* SoldierBasedRecoilComp::createRuntimeComponent()
{
    return static_cast<world::IObjectExtension*>(new SoldierBasedRecoilCompRuntime(this));
}

void SoldierBasedRecoilComp::buildGraphs()
{
    // Entry i is (i + 1)^exponent scaled so that the entries add up to
    // minus the total movement.
    const int frames = std::min(m_recoilGraphFrameCount, kMaxGraphFrames);
    m_recoilGraph.assign(static_cast<size_t>(frames), 0.0f);
    float sum = 0.0f;
    for (int i = 0; i < frames; ++i)
        sum += std::pow(static_cast<float>(i + 1), m_recoilGraphExponent);
    const float scale = -1.0f / (sum / m_recoilGraphTotalMovement);
    for (int i = 0; i < frames; ++i)
        m_recoilGraph[static_cast<size_t>(i)] = std::pow(static_cast<float>(i + 1), m_recoilGraphExponent) * scale;

    m_goBackGraph.clear();
    if (!m_goBackOnRecoil)
        return;
    // The aim goes up along the graph, then comes back: a quarter of the
    // frames mirrored ahead of it, the positive part scaled to balance the
    // negative part.
    const float base = m_recoilGraph.back() * -0.5f;
    const int lead = static_cast<int>(static_cast<float>(frames) * 0.25f);
    m_goBackGraph.resize(static_cast<size_t>(frames + lead));
    for (int i = 0; i < frames + lead; ++i)
        m_goBackGraph[static_cast<size_t>(i)] = i < lead ? base - 1.5f * m_recoilGraph[static_cast<size_t>(lead - i)]
                                                         : base + 1.5f * m_recoilGraph[static_cast<size_t>(i - lead)];
    float positive = 0.0f;
    float negative = 0.0f;
    for (float entry : m_goBackGraph)
        (entry > 0.0f ? positive : negative) += entry;
    const float ratio = positive / -negative;
    // A graph with no negative part (or nothing to scale) stays as it is.
    if (!std::isfinite(ratio) || ratio == 0.0f)
        return;
    for (float& entry : m_goBackGraph)
        if (entry > 0.0f)
            entry /= ratio;
}

bool SoldierBasedRecoilComp::setRecoilGraphFrameCount(int frames)
{
    if (frames < 1)
        return false;
    m_recoilGraphFrameCount = frames;
    return true;
}

void SoldierBasedRecoilComp::setRecoilGraphExponent(float exponent)
{
    // NaN fails both tests and is held at the upper end.
    if (exponent < 0.0f)
        m_recoilGraphExponent = 0.0f;
    else if (exponent <= kMaxGraphExponent)
        m_recoilGraphExponent = exponent;
    else
        m_recoilGraphExponent = kMaxGraphExponent;
}

void SoldierBasedRecoilComp::appendSaveLines(WeaponSaveText& text)
{
    // Without a recoil force nothing of this component is written.
    if (!m_hasRecoilForce)
        return;
    text.flag("recoil.hasRecoilForce");
    if (!m_goBackOnRecoil)
        text.raw("recoil.goBackOnRecoil", "0");
    if (m_recoilForceUp.type != math::RandomDistribution::CRD_NONE || m_recoilForceUp.a != 1.0f)
        text.raw("recoil.recoilForceUp", math::toString(m_recoilForceUp));
    if (m_recoilForceLeftRight.type != math::RandomDistribution::CRD_NONE || m_recoilForceLeftRight.a != 0.0f)
        text.raw("recoil.recoilForceLeftRight", math::toString(m_recoilForceLeftRight));
    text.valueUnless("recoil.zoomModifier", m_zoomModifier, 1.0f);
    text.valueUnless("recoil.recoilGraphFrameCount", m_recoilGraphFrameCount, 8);
    text.valueUnless("recoil.recoilGraphExponent", m_recoilGraphExponent, 2.0f);
    text.valueUnless("recoil.recoilGraphTotalMovement", m_recoilGraphTotalMovement, 2.0f);
}

WeaponBasedRecoilComp::WeaponBasedRecoilComp() : RecoilComp(kClassId) {}

core::IRefCounted* WeaponBasedRecoilComp::createRuntimeComponent()
{
    return static_cast<world::IObjectExtension*>(new WeaponBasedRecoilCompRuntime(this));
}

void WeaponBasedRecoilComp::setRecoilSpeed(float speed)
{
    m_recoilSpeed = speed;
    m_recoilRate = recoilRateFor(3.14f, speed);
}

void WeaponBasedRecoilComp::setRecoilSpeedGB(float speed)
{
    m_recoilSpeedGB = speed;
    m_recoilRateGB = recoilRateFor(1.57f, speed);
}

void WeaponBasedRecoilComp::appendSaveLines(WeaponSaveText& text)
{
    text.valueUnless("recoil.recoilSize", m_recoilSize, 0.0f);
    text.valueUnless("recoil.recoilSpeed", m_recoilSpeed, 0.0f);
    if (m_recoilRateGB != 0.0f)
        text.value("recoil.recoilSpeedGB", m_recoilSpeedGB);
    text.valueUnless("recoil.recoilForce", m_recoilForce, 0.0f);
    text.valueUnless("recoil.cameraRecoilSpeed", m_cameraRecoilSpeed, 0.0f);
    text.valueUnless("recoil.cameraRecoilSize", m_cameraRecoilSize, 0.0f);
}

} // namespace game

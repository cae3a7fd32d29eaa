#include "Game/Objects/Weapons/RecoilComponents.h"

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

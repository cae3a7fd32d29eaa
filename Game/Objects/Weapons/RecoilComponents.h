#pragma once
// The recoil components of a firearm template (family 50424): the kick a
// shot gives. The soldier-based variant pushes the soldier's aim up and
// sideways along a recoil graph and lets it settle back; the weapon-based
// variant moves the weapon and the camera at set speeds. The family base
// holds nothing of its own. Each makes its runtime half
// (AimComponents/RecoilCompRuntime.h) for every firearm.

#include "Core/Math/Random.h"
#include "Game/Objects/Weapons/WeaponTemplateComponent.h"

#include <vector>

namespace game {

class RecoilComp : public WeaponTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdRecoilComp;
    static constexpr int kClassId = kClassIdRecoilComp;

protected:
    explicit RecoilComp(int classId);
};

class SoldierBasedRecoilComp : public RecoilComp {
public:
    static constexpr int kClassId = kClassIdSoldierBasedRecoilComp;
    static constexpr float kMaxGraphExponent = 10.0f;

    // The longest graph built; a longer frame count is cut to it.
    static constexpr int kMaxGraphFrames = 4096;

    SoldierBasedRecoilComp();
    core::IRefCounted* createRuntimeComponent() override;

    // The graphs, built when the component is put into a template; later
    // changes of the graph settings do not rebuild them.
    const std::vector<float>& getRecoilGraph() const { return m_recoilGraph; }
    const std::vector<float>& getGoBackGraph() const { return m_goBackGraph; }
    void buildGraphs();

    // False, and nothing stored, for fewer than one frame: the settling
    // reads the graph's last frame.
    bool setRecoilGraphFrameCount(int frames);
    int getRecoilGraphFrameCount() const { return m_recoilGraphFrameCount; }
    // Held within 0 to 10.
    void setRecoilGraphExponent(float exponent);
    float getRecoilGraphExponent() const { return m_recoilGraphExponent; }

    math::RandomDistribution m_recoilForceUp{math::RandomDistribution::CRD_NONE, 1.0f, 0.0f, false};
    math::RandomDistribution m_recoilForceLeftRight{};
    bool m_hasRecoilForce = false;
    bool m_goBackOnRecoil = true;
    float m_zoomModifier = 1.0f;
    float m_recoilGraphTotalMovement = 2.0f;

protected:
    void appendSaveLines(WeaponSaveText& text) override;
    void onAttachToTemplate(world::IObjectTemplate*) override { buildGraphs(); }

private:
    int m_recoilGraphFrameCount = 8;
    float m_recoilGraphExponent = 2.0f;
    std::vector<float> m_recoilGraph;
    std::vector<float> m_goBackGraph;
};

class WeaponBasedRecoilComp : public RecoilComp {
public:
    static constexpr int kClassId = kClassIdWeaponBasedRecoilComp;

    WeaponBasedRecoilComp();
    core::IRefCounted* createRuntimeComponent() override;

    // The speeds also give the angular rates the weapon moves at: 3.14 /
    // speed out, 1.57 / speed back (0 while the speed is 0).
    void setRecoilSpeed(float speed);
    float getRecoilSpeed() const { return m_recoilSpeed; }
    float getRecoilRate() const { return m_recoilRate; }
    void setRecoilSpeedGB(float speed);
    float getRecoilSpeedGB() const { return m_recoilSpeedGB; }
    float getRecoilRateGB() const { return m_recoilRateGB; }

    float m_recoilForce = 0.0f;
    float m_recoilSize = 0.0f;
    float m_cameraRecoilSpeed = 0.0f;
    float m_cameraRecoilSize = 0.0f;

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_recoilSpeed = 0.0f;
    float m_recoilRate = 0.0f;
    float m_recoilSpeedGB = 0.0f;
    float m_recoilRateGB = 0.0f;
};

} // namespace game

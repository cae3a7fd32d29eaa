#pragma once
// Small ragdoll definitions for the ragdoll tests, and a guard that puts a
// tweak variable back after a test changed it.

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollSettings.h"
#include "Core/Math/Matrix.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace anim::test {

template <typename T>
class ScopedSetting {
public:
    ScopedSetting(T* slot, T value) : m_slot(slot), m_saved(*slot) { *slot = value; }
    ~ScopedSetting() { *m_slot = m_saved; }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    T* m_slot;
    T m_saved;
};

inline const RagDollSettings& settings() { return RagDollSettings::get(); }

// A particle per bone (mass 1 unless given), in the order given.
inline void addParticles(RagDollDefinition& definition, std::initializer_list<std::pair<int, float>> bones)
{
    for (const auto& [bone, mass] : bones) {
        std::string error;
        ASSERT_TRUE(definition.addParticle(bone, mass, error)) << error;
    }
}

// A ragdoll of the definition with its particles at rest at the positions.
inline std::unique_ptr<RagDoll> makeRagDoll(const RagDollDefinition& definition,
                                            std::initializer_list<math::Vec3> positions)
{
    auto ragdoll = std::make_unique<RagDoll>(definition, nullptr);
    ragdoll->initFromSkeleton(math::Mat4::identity(), math::Vec3());
    std::size_t i = 0;
    for (const math::Vec3& p : positions) {
        if (i >= ragdoll->particles().size())
            break;
        ragdoll->particles()[i].position = p;
        ragdoll->particles()[i].oldPosition = p;
        ++i;
    }
    return ragdoll;
}

inline void expectVecNear(const math::Vec3& expected, const math::Vec3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace anim::test

// Ragdoll sub-steps per second for 64 falling ragdolls of a humanoid-sized
// definition (constraints, joint limits and leg corrections, no world).

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollSettings.h"
#include "Core/Math/Matrix.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using anim::RagDoll;
using anim::RagDollDefinition;
using math::Vec3;

void buildDefinition(RagDollDefinition& d)
{
    // Bones: hips 1 and 6, knees 2 and 7, feet 4 and 9, spine 15, chest 31,
    // head 47, arms 11..14 and 16..19.
    const int bones[] = {6, 1, 2, 4, 7, 9, 15, 31, 47, 11, 12, 13, 16, 17, 18};
    std::string error;
    for (int bone : bones)
        d.addParticle(bone, bone == 6 || bone == 15 ? 2.0f : 1.0f, error);
    const int pairs[][2] = {{6, 1}, {1, 2}, {2, 4}, {6, 7}, {7, 9}, {6, 15}, {1, 15}, {15, 31},
                            {31, 47}, {31, 11}, {11, 12}, {12, 13}, {31, 16}, {16, 17}, {17, 18}, {1, 31}, {6, 31}};
    for (const auto& pair : pairs)
        d.distanceConstraints.push_back({d.particleOfBone(pair[0]), d.particleOfBone(pair[1]), 0.4f});
    d.angularConstraints.push_back({d.particleOfBone(1), d.particleOfBone(2), d.particleOfBone(4), 0.4f, 0.4f, 0.3f});
    d.angularConstraints.push_back({d.particleOfBone(6), d.particleOfBone(7), d.particleOfBone(9), 0.4f, 0.4f, 0.3f});
    d.angularConstraints.push_back(
        {d.particleOfBone(11), d.particleOfBone(12), d.particleOfBone(13), 0.4f, 0.4f, -0.75f});
    d.dihedralConstraints.push_back(
        {d.particleOfBone(47), d.particleOfBone(31), d.particleOfBone(15), d.particleOfBone(6), 0.4f, 0.4f, 0.4f, 0.2f});
    d.minDistanceConstraints.push_back({d.particleOfBone(4), d.particleOfBone(9), 0.2f});
}

void BM_RagDollSubSteps64(benchmark::State& state)
{
    const anim::RagDollSettings& settings = anim::RagDollSettings::get();
    const float savedSleep = *settings.sleep;
    *settings.sleep = 0.0f; // keep every ragdoll awake
    RagDollDefinition definition;
    buildDefinition(definition);
    std::vector<std::unique_ptr<RagDoll>> ragdolls;
    for (int i = 0; i < 64; ++i) {
        auto ragdoll = std::make_unique<RagDoll>(definition, nullptr);
        math::Mat4 world;
        world.m[12] = static_cast<float>(i);
        ragdoll->initFromSkeleton(world, Vec3(0, 0, 1));
        int k = 0;
        for (anim::RagDollParticle& p : ragdoll->particles()) {
            p.position += Vec3(0.1f * static_cast<float>(k % 3), 0.3f * static_cast<float>(k / 3), 0);
            p.oldPosition = p.position;
            ++k;
        }
        ragdolls.push_back(std::move(ragdoll));
    }
    const float step = settings.stepLength();
    for (auto _ : state) {
        for (auto& ragdoll : ragdolls)
            benchmark::DoNotOptimize(ragdoll->update(step * 1.0001f));
    }
    state.SetItemsProcessed(state.iterations() * 64);
    *settings.sleep = savedSleep;
}
BENCHMARK(BM_RagDollSubSteps64);

} // namespace

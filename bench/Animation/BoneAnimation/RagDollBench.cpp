// Ragdoll sub-steps per second for 64 ragdolls of a humanoid-sized
// definition (constraints, joint limits and leg corrections): falling in
// empty space, and lying on a terrain with boxes among them; and the middle
// position that 100 dead bodies read from their ragdolls each step.

#include "CollisionWorld.h"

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
    d.capsules.push_back({d.particleOfBone(6), d.particleOfBone(31)});
    d.capsules.push_back({d.particleOfBone(11), d.particleOfBone(12)});
    d.capsules.push_back({d.particleOfBone(16), d.particleOfBone(17)});
}

// The ragdoll at origin, its particles stacked in a loose column.
std::unique_ptr<RagDoll> makeRagDoll(const RagDollDefinition& definition, const Vec3& origin)
{
    auto ragdoll = std::make_unique<RagDoll>(definition, nullptr);
    math::Mat4 world;
    world.setTranslation(origin);
    ragdoll->initFromSkeleton(world, Vec3(0, 0, 1));
    int k = 0;
    for (anim::RagDollParticle& p : ragdoll->particles()) {
        p.position += Vec3(0.1f * static_cast<float>(k % 3), 0.3f * static_cast<float>(k / 3), 0);
        p.oldPosition = p.position;
        ++k;
    }
    return ragdoll;
}

void BM_RagDollSubSteps64(benchmark::State& state)
{
    const anim::RagDollSettings& settings = anim::RagDollSettings::get();
    const float savedSleep = *settings.sleep;
    *settings.sleep = 0.0f; // keep every ragdoll awake
    RagDollDefinition definition;
    buildDefinition(definition);
    std::vector<std::unique_ptr<RagDoll>> ragdolls;
    for (int i = 0; i < 64; ++i)
        ragdolls.push_back(makeRagDoll(definition, Vec3(static_cast<float>(i), 0, 0)));
    const float step = settings.stepLength();
    for (auto _ : state) {
        for (auto& ragdoll : ragdolls)
            benchmark::DoNotOptimize(ragdoll->update(step * 1.0001f));
    }
    state.SetItemsProcessed(state.iterations() * 64);
    *settings.sleep = savedSleep;
}
BENCHMARK(BM_RagDollSubSteps64);

// What a crowd's dead bodies ask of their ragdolls every step: the middle
// position each body follows (a negative time), for 100 ragdolls of the
// humanoid definition.
void BM_RagDollFollow100(benchmark::State& state)
{
    RagDollDefinition definition;
    buildDefinition(definition);
    std::vector<std::unique_ptr<RagDoll>> ragdolls;
    for (int i = 0; i < 100; ++i)
        ragdolls.push_back(makeRagDoll(definition, Vec3(static_cast<float>(i), 0, 0)));
    for (auto _ : state) {
        for (auto& ragdoll : ragdolls)
            benchmark::DoNotOptimize(ragdoll->update(-1.0f));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RagDollFollow100);

// 64 ragdolls dropped on hilly terrain, eight by eight 3 m apart, a box
// beside every fourth one; after a settling second each iteration advances
// every ragdoll by one sub-step (terrain, objects and capsules on).
void BM_RagDollSubSteps64OnTerrain(benchmark::State& state)
{
    const anim::RagDollSettings& settings = anim::RagDollSettings::get();
    const float savedSleep = *settings.sleep;
    *settings.sleep = 0.0f;
    {
        physicsscene::CollisionWorld scene;
        scene.makeHills();
        scene.meshes["box"] = physicsscene::makeBoxMesh("box", Vec3(0.5f, 0.5f, 0.5f), 0, 3);
        RagDollDefinition definition;
        buildDefinition(definition);
        std::vector<std::unique_ptr<RagDoll>> ragdolls;
        for (int i = 0; i < 64; ++i) {
            const float x = 3.0f * static_cast<float>(i % 8) - 12.0f;
            const float z = 3.0f * static_cast<float>(i / 8) - 12.0f;
            const float ground = scene.cluster->getHeight(x, z);
            if (i % 4 == 0)
                scene.meshObject("box", Vec3(x + 0.9f, scene.cluster->getHeight(x + 0.9f, z) + 0.3f, z), 200.0f);
            ragdolls.push_back(makeRagDoll(definition, Vec3(x, ground + 0.5f, z)));
        }
        scene.objects->processCullerUpdates();
        const float step = settings.stepLength();
        for (int frame = 0; frame < 90; ++frame)
            for (auto& ragdoll : ragdolls)
                ragdoll->update(step);
        for (auto _ : state) {
            for (auto& ragdoll : ragdolls)
                benchmark::DoNotOptimize(ragdoll->update(step * 1.0001f));
        }
        state.SetItemsProcessed(state.iterations() * 64);
        ragdolls.clear();
        RagDoll::s_nearbyObjects.clear();
    }
    *settings.sleep = savedSleep;
}
BENCHMARK(BM_RagDollSubSteps64OnTerrain)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

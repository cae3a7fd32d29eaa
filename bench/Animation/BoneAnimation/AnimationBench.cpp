// Speed of posing skeletons: the two-bone solver, sampling a bone animation
// and blending animations into a skeleton of 64 bones.

#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Animation/BoneAnimation/TwoBoneIK.h"
#include "IO/File/MemStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Low byte first, whatever the machine's own byte order: 0x1234 is written as 34 12.
void put16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Copying the bits with memcpy avoids reading a float through an integer pointer. 1.0f has the
// bits 0x3F800000 and is written as 00 00 80 3F.
void putFloat(std::string& out, float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    put32(out, u);
}

constexpr int kBones = 64;
constexpr int kFrames = 96;

// A chain of kBones bones.
std::string skeletonFile()
{
    std::string out;
    put32(out, 2);
    put32(out, kBones);
    for (int bone = 0; bone < kBones; ++bone) {
        const std::string name = "benchbone" + std::to_string(bone);
        // The length counts the terminating zero written after the name: "benchbone0" has 10
        // letters, so 11 is stored.
        put16(out, static_cast<std::uint16_t>(name.size() + 1));
        out += name;
        out.push_back('\0');
        // Each bone's parent is the bone before it. For bone 0 this is -1, stored as 0xFFFF.
        put16(out, static_cast<std::uint16_t>(bone - 1));
        // Seven values in the order the animation channels below use: a rotation x, y, z, w, here
        // the identity, then a position, here 0.1 along y.
        for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.1f, 0.0f})
            putFloat(out, f);
    }
    return out;
}

// Every bone turns about z over kFrames frames; one value per frame.
std::string animationFile(float degrees)
{
    std::string out;
    put32(out, 4);
    put16(out, kBones);
    for (int bone = 0; bone < kBones; ++bone)
        put16(out, static_cast<std::uint16_t>(bone));
    put32(out, kFrames);
    out.push_back(15);
    for (int bone = 0; bone < kBones; ++bone) {
        std::string channels;
        int total = 0;
        for (int c = 0; c < 7; ++c) {
            std::string words;
            int count = 0;
            // The inner loop writes 96 values per run, so kFrames has to stay a multiple of 96; at
            // 96 each channel is a single run.
            for (int start = 0; start < kFrames; start += 96) {
                // A run header holds the number of frames in its low byte and the number of words
                // including the header in its high byte: 96 and 97 give 0x6160.
                put16(words, static_cast<std::uint16_t>(96 | ((97) << 8)));
                ++count;
                for (int f = start; f < start + 96; ++f) {
                    // A quaternion takes half the turn. At 90 degrees, frame 48 of 96 is turned 45
                    // degrees, so half is about 0.3927; the sine, 0.3827, is stored as 12539 and
                    // the cosine, 0.9239, as 30273.
                    const float half = 0.5f * degrees * 0.0174533f * static_cast<float>(f) / kFrames;
                    const float value = c == 2 ? std::sin(half) : (c == 3 ? std::cos(half) : (c == 5 ? 0.1f : 0.0f));
                    put16(words, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32767.0f))));
                    ++count;
                }
            }
            // The word count precedes the words, which is why they are gathered in a string of
            // their own first. Here it is 97 per channel, and the bone's total of 7 x 97 = 679
            // leaves out these count words.
            put16(channels, static_cast<std::uint16_t>(count));
            channels += words;
            total += count;
        }
        put16(out, static_cast<std::uint16_t>(total));
        out += channels;
    }
    return out;
}

// The caller owns the skeleton and must delete it. The stream is only needed while the constructor
// reads it.
anim::Skeleton* makeSkeleton()
{
    const std::string bytes = skeletonFile();
    io::MemStream* stream = new io::MemStream;
    stream->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Writing leaves the position at the end, so it goes back to the start before the skeleton
    // reads.
    stream->seek(io::SeekSet, 0);
    bool ok = false;
    auto* skeleton = new anim::Skeleton("bench", ok, stream);
    stream->release();
    return skeleton;
}

void BM_SolveTwoBoneIK(benchmark::State& state)
{
    math::Mat4 root, middle;
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.001f;
        // The target circles slowly, giving the solver new input on each pass. It stays between
        // about 0.98 and 1.57 from the origin, within the 1.96 that the two segments between the
        // given points add up to.
        const math::Vec3 target(1.2f + 0.3f * std::sin(t), 0.4f, 0.2f * std::cos(t));
        anim::solveTwoBoneIK(math::Vec3(0, 0, 1), math::Vec3(0, 0, 0), math::Vec3(1, 0.2f, 0),
                             math::Vec3(1.8f, -0.3f, 0), target, root, middle);
        benchmark::DoNotOptimize(root);
        benchmark::DoNotOptimize(middle);
    }
}
BENCHMARK(BM_SolveTwoBoneIK);

void BM_SampleBone(benchmark::State& state)
{
    const std::string bytes = animationFile(90.0f);
    anim::BoneAnimation animation;
    animation.read("bench.baf", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    float time = 0.0f;
    for (auto _ : state) {
        time += 0.013f;
        math::Quat q;
        math::Vec3 p;
        animation.sample(static_cast<int>(state.iterations() % kBones), time, q, p, 1.0f);
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_SampleBone);

// Two animations, one at half weight, blended into every bone, then posed.
void BM_BlendAndPose64Bones(benchmark::State& state)
{
    const std::string a = animationFile(90.0f), b = animationFile(-45.0f);
    anim::BoneAnimation first, second;
    first.read("a.baf", reinterpret_cast<const std::uint8_t*>(a.data()), a.size());
    second.read("b.baf", reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
    anim::Skeleton* skeleton = makeSkeleton();
    math::Mat4 world;
    float time = 0.0f;
    for (auto _ : state) {
        time += 1.0f / 30.0f;
        skeleton->addAnimation(&first, time, 1.0f, 1.0f);
        // The second animation runs at 0.7 of the first one's time, so the two drift apart instead
        // of being sampled at the same moment.
        skeleton->addAnimation(&second, time * 0.7f, 0.5f, 1.0f);
        skeleton->computeBoneTransforms(&world, -1);
        // The last bone hangs below the other 63 in the chain, so its absolute transform depends
        // on all of them.
        benchmark::DoNotOptimize(skeleton->getAbsolute(kBones - 1));
    }
    // Deleted while both animations still exist, since the skeleton was given pointers to them.
    delete skeleton;
}
BENCHMARK(BM_BlendAndPose64Bones);

// One bone over many frames in runs of runFrames frames (one value per
// frame), all seven channels alike.
std::string longAnimationFile(int frames, int runFrames)
{
    std::string out;
    put32(out, 4);
    put16(out, 1);
    put16(out, 0);
    put32(out, static_cast<std::uint32_t>(frames));
    out.push_back(15);
    std::string channels;
    int total = 0;
    for (int c = 0; c < 7; ++c) {
        std::string words;
        int count = 0;
        for (int start = 0; start < frames; start += runFrames) {
            // The last run may be shorter: 4,600 frames in runs of 127 make 36 full runs and one
            // of 28.
            const int n = std::min(runFrames, frames - start);
            put16(words, static_cast<std::uint16_t>(n | ((n + 1) << 8)));
            ++count;
            for (int f = start; f < start + n; ++f) {
                // Channel 3 stays at 32767, the value animationFile stores for 1.0, while the
                // others cycle through 0 to 99, so the rotation stays close to the identity.
                put16(words, static_cast<std::uint16_t>(c == 3 ? 32767 : (f % 100)));
                ++count;
            }
        }
        put16(channels, static_cast<std::uint16_t>(count));
        channels += words;
        total += count;
    }
    put16(out, static_cast<std::uint16_t>(total));
    out += channels;
    return out;
}

// Sampling near the first frame against the last frame of a long
// animation (arguments: run length in frames, 0 = first frame / 1 = last):
// each costs about the same.
void BM_SampleFirstAgainstLastFrame(benchmark::State& state)
{
    const int runFrames = static_cast<int>(state.range(0));
    // The word total of a bone is stored in 16 bits. Runs of one frame take two words each, so
    // seven channels need 7 x 9,200 = 64,400, which fits; 4,682 frames would need 65,548 and would
    // not.
    const int frames = 4600;
    const std::string bytes = longAnimationFile(frames, runFrames);
    anim::BoneAnimation animation;
    if (!animation.read("long.baf", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
        state.SkipWithError("the animation did not load");
        return;
    }
    // Not looping: the end of the animation samples its last two frames.
    animation.setLooping(false);
    const float end = static_cast<float>(frames) * anim::BoneAnimation::kSecondsPerFrame;
    const float time = state.range(1) ? end : 0.0f;
    for (auto _ : state) {
        math::Quat q;
        math::Vec3 p;
        animation.sample(0, time, q, p, 1.0f);
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(p);
    }
}
// Runs of 1 and of 127 frames give 4,600 and 37 runs per channel. A search that walked the runs
// from the start would show up as a gap between the first and last frame, widest with runs of 1.
BENCHMARK(BM_SampleFirstAgainstLastFrame)->Args({1, 0})->Args({1, 1})->Args({127, 0})->Args({127, 1});

} // namespace

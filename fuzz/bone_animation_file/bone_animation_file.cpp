// Fuzz target: arbitrary bytes read as a bone animation file, then every
// bone is sampled over the animation's length, looping and not, and the
// animation is blended into a skeleton of 256 bones.

#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "IO/File/MemStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A chain of 256 bones, the largest skeleton, read from a file image.
const anim::Skeleton& bigSkeleton()
{
    // Built on the first call and kept for the whole process, so later inputs don't pay for it
    // again.
    static const anim::Skeleton* skeleton = [] {
        std::string bytes;
        // Writes the low byte first whatever the machine's byte order: 256 becomes 00 01 00 00.
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<char>(v >> (8 * i)));
        };
        auto u16 = [&](std::uint16_t v) {
            bytes.push_back(static_cast<char>(v));
            bytes.push_back(static_cast<char>(v >> 8));
        };
        u32(2);
        // The bone count, which must match the loop below.
        u32(256);
        for (int bone = 0; bone < 256; ++bone) {
            const std::string name = "fuzzbone" + std::to_string(bone);
            // The stored length counts the terminating zero: "fuzzbone0" has 9 characters and is
            // written as 10.
            u16(static_cast<std::uint16_t>(name.size() + 1));
            bytes += name;
            bytes.push_back('\0');
            // Each bone names the one before it, which makes the chain; bone 0 gives -1, stored as
            // 0xFFFF.
            u16(static_cast<std::uint16_t>(bone - 1));
            const float numbers[7] = {0, 0, 0, 1, 0, 0.1f, 0};
            for (float f : numbers) {
                std::uint32_t u;
                std::memcpy(&u, &f, 4);
                u32(u);
            }
        }
        io::MemStream* stream = new io::MemStream;
        stream->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // Rewinds so that the skeleton reads the image from its first byte.
        stream->seek(io::SeekSet, 0);
        bool ok = false;
        auto* s = new anim::Skeleton("fuzz/big.skeleton", ok, stream);
        stream->release();
        return s;
    }();
    return *skeleton;
}

} // namespace

// Sampled values and transforms are discarded: no property is checked here, so only a crash or a
// sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace anim;
    BoneAnimation animation;
    if (!animation.read("fuzz/input.baf", data, size))
        return 0;
    const float length = animation.getLength();
    for (bool looping : {true, false}) {
        animation.setLooping(looping);
        // Times run from a quarter length before the start to a quarter past the end: a length of
        // 4 gives -1 to 5.
        for (int step = -2; step <= 10; ++step) {
            const float time = length * static_cast<float>(step) / 8.0f;
            // Goes one past the highest bone, to ask for a bone the animation doesn't have.
            for (int bone = 0; bone <= animation.getMaxBone() + 1; ++bone) {
                math::Quat q;
                math::Vec3 p;
                animation.sample(bone, time, q, p, 1.0f);
            }
        }
    }
    animation.setNoiseFrequency(10);
    animation.setNoiseAmplitude(1.0f);
    // Without tracks there is no track 0 to ask, so -1 is passed.
    animation.setMotherBone(animation.getTrackCount() > 0 ? animation.getTrackBone(0) : -1);

    Skeleton skeleton;
    // Animations and weight go to this local skeleton, leaving the shared one as built for the
    // next input.
    skeleton = bigSkeleton();
    skeleton.addAnimation(&animation, 0.3f, 1.0f, 1.0f);
    skeleton.addBlendedAnimations(&animation, &animation, 0.1f, 0.7f, 0.5f, 0.5f, 0.8f);
    skeleton.setWeight(0.5f);
    skeleton.computeBoneTransforms(nullptr, -1);
    // Must stay after computeBoneTransforms, which works on the animations added above.
    animation.free();
    return 0;
}

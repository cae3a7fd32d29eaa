// Fuzz target: arbitrary bytes read as a skeleton file from an open stream,
// then the skeleton is copied, posed with IK targets and overrides, given
// collision bones and shot at.

#include "Animation/BoneAnimation/BoneNameTable.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "IO/File/MemStream.h"

#include <cstddef>
#include <cstdint>

// Loads the input once and, if the constructor reports success, runs one fixed series of calls on
// a copy of the skeleton. Results are not compared with anything, so only a crash or a checker
// built into the run reports a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace anim;
    io::MemStream* stream = new io::MemStream;
    stream->write(data, static_cast<std::uint32_t>(size));
    // Rewinds, so that the skeleton is read from the first byte written.
    stream->seek(io::SeekSet, 0);
    bool ok = false;
    Skeleton loaded("fuzz/input.skeleton", ok, stream);
    // Released before the test of ok, so both outcomes drop this reference.
    stream->release();
    if (!ok)
        return 0;

    Skeleton skeleton;
    skeleton = loaded;
    const int count = skeleton.getBoneCount();
    for (int bone = 0; bone < count; ++bone)
        skeleton.setCollisionBone(getBoneName(skeleton.getBoneInfo(bone).nameIndex), bone, math::Vec3(0.1f, 0, 0.2f),
                                  0.3f, bone % 2 ? 1.0f : -1.0f);
    math::Mat4 world;
    world.setRotationY(30.0f);
    world.setTranslation(math::Vec3(1, 2, 3));
    math::Mat4 target;
    target.setTranslation(math::Vec3(0.5f, 1.0f, -0.5f));
    // With 8 bones, bone 3 is paired with 4, and bone 7 with itself because 8 is out of range.
    for (int bone = 3; bone < count; bone += 4)
        skeleton.setIKTarget(bone, bone + 1 < count ? bone + 1 : bone, math::Vec3(0, 0, 1), target);
    math::Mat4 turn;
    turn.setRotationX(20.0f);
    skeleton.setBoneOverride(count / 2, turn);
    skeleton.computeBoneTransforms(&world, -1);
    skeleton.computeBoneTransforms(nullptr, 2);
    skeleton.updateSelectedBones(&world, {count - 1});
    math::Vec3 point, normal;
    int material = 0, hitBone = 0;
    float angle = 0.0f;
    // At x = 1 the segment is at y = 1.6, 0.4 below the world matrix's origin.
    skeleton.intersectCollisionBones(&point, &normal, &material, &hitBone, &angle, math::Vec3(-5, 1, 3),
                                     math::Vec3(5, 2, 3), world);
    math::Mat4 inverse;
    // World holds only a rotation and a translation, as an orthonormal inverse requires.
    inverse.setInverseOrthonormal(world);
    skeleton.setLocalsFromAbsolutes(inverse);
    skeleton.clearIKTargets();
    return 0;
}

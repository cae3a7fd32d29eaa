/*
 * Checks the decoding, timing and bookkeeping of bone animations against files prepared
 * beforehand. Most tests load a file into a BoneAnimation, sample one bone at a time in seconds,
 * and compare the rotation and position with known values. Sampling also records the two frames
 * used and the fraction between them, and the tests read these back to check the timing. The last
 * tests turn to the manager, which collects requests by name and reads the files later, and to the
 * table of bone names.
 */
#include "AnimationFixtures.h"
#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Animation/BoneAnimation/BoneAnimationManager.h"
#include "Animation/BoneAnimation/BoneNameTable.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "IO/File/IArchive.h"
#include "IO/File/IFileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

using anim::BoneAnimation;
using anim::BoneAnimationManager;
using anim::test::animationFixtures;
using math::Quat;
using math::Vec3;

namespace {

// The seven values of every frame of every track, as the writer encoded them.
using Frames = std::map<int, std::vector<std::vector<float>>>;

// Reads the reference text: a line "track 5" makes 5 the current bone, and each other line adds
// the seven values of that bone's next frame. A row's position in the vector is thus its frame
// number.
Frames readFrames(const std::string& name)
{
    Frames frames;
    std::ifstream in(animationFixtures() + name + ".frames");
    std::string line;
    int bone = -1;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        if (line.rfind("track ", 0) == 0) {
            std::string word;
            fields >> word >> bone;
            continue;
        }
        std::vector<float> values(7);
        for (float& v : values)
            fields >> v;
        frames[bone].push_back(values);
    }
    return frames;
}

class BoneAnimations : public ::testing::Test {
protected:
    void SetUp() override { animationFixtures(); }
    std::string path(const std::string& name) { return animationFixtures() + name; }
    iotest::ManagerFixture files;
};

// Samples at full weight into fresh values, so that nothing left by an earlier call can pass for a
// result.
void sampleAt(BoneAnimation& a, int bone, float time, Quat& q, Vec3& p)
{
    q = Quat();
    p = Vec3();
    a.sample(bone, time, q, p, 1.0f);
}

TEST_F(BoneAnimations, FilesDeclaringAHugeSizeAreReadToTheirRealEnd)
{
    // Entries of a few bytes that declare 1 GiB: nothing of that size is
    // allocated, and the short data is refused as damaged.
    const std::string zip = std::filesystem::path(iotest::fixtures("declared")).filename().string() + "/declared.zip";
    // Mounting is allowed just for the one call that needs it and forbidden again straight after.
    files->setMountingAllowed(true);
    ASSERT_NE(files->mountArchive(zip, "declared", true), nullptr);
    files->setMountingAllowed(false);
    iotest::LogCapture log;
    // Measuring starts after the archive is mounted, so the growth checked below comes from the
    // two loads.
    iotest::PeakMemory peak;
    BoneAnimation a;
    EXPECT_FALSE(a.load("declared/lie.baf"));
    // Starts as true so that the false seen below must have been written by the constructor.
    bool ok = true;
    anim::Skeleton skeleton("declared/lie.ske", ok);
    // The limit is 64 MiB, far below the 1 GiB declared but with room for ordinary allocations.
    EXPECT_LT(peak.growth(), std::size_t{64} << 20);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.count("Bone animation declared/lie.baf is damaged"), 1) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.count("declared/lie.ske"), 1) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(files->unmountArchive(zip));
}

// Compares each bone and frame with the reference rows by blending two neighbouring rows in the
// same way sampling should.
TEST_F(BoneAnimations, DecodesEveryFrameTheWriterEncoded)
{
    // Each animation is paired with its reference. walk-gaps is held against the rows of walk, so
    // the two files must decode to the same motion.
    const std::pair<const char*, const char*> files[] = {
        {"walk.baf", "walk"}, {"walk-gaps.baf", "walk"}, {"coarse.baf", "coarse"}};
    for (const auto& [name, encoded] : files) {
        BoneAnimation a;
        ASSERT_TRUE(a.load(path(name))) << name;
        const Frames frames = readFrames(encoded);
        ASSERT_FALSE(frames.empty()) << name;
        for (const auto& [bone, rows] : frames) {
            // With 48 frames in 2 seconds, frame 10 is sampled at 10.25 * 2 / 48, about 0.427 s.
            // Staying off the exact frame keeps rounding from tipping the result into the frame
            // before.
            for (std::size_t f = 0; f < rows.size(); ++f) {
                // A quarter of the way from frame f to the next.
                const float time = (static_cast<float>(f) + 0.25f) * a.getLength() / a.getFrameCount();
                Quat q;
                Vec3 p;
                sampleAt(a, bone, time, q, p);
                // This stops the test on a mismatch, since the expected values below rest on the
                // frame and fraction of this very sample.
                ASSERT_EQ(a.getFrameA(), static_cast<int>(f)) << name;
                const auto& r0 = rows[f];
                // The animation loops, so the last row blends into row 0.
                const auto& r1 = rows[(f + 1) % rows.size()];
                Quat expected;
                expected.slerp(Quat(r0[0], r0[1], r0[2], r0[3]), Quat(r1[0], r1[1], r1[2], r1[3]), a.getFraction());
                EXPECT_NEAR(q.x, expected.x, 1e-5f) << name << " bone " << bone << " frame " << f;
                EXPECT_NEAR(q.y, expected.y, 1e-5f) << name << " bone " << bone << " frame " << f;
                EXPECT_NEAR(q.z, expected.z, 1e-5f) << name << " bone " << bone << " frame " << f;
                EXPECT_NEAR(q.w, expected.w, 1e-5f) << name << " bone " << bone << " frame " << f;
                for (int c = 0; c < 3; ++c) {
                    // Values 0 to 3 of a row are the rotation as x, y, z, w, and values 4 to 6 are
                    // the position, which is blended linearly.
                    const float e = r0[4 + c] + (r1[4 + c] - r0[4 + c]) * a.getFraction();
                    EXPECT_NEAR((&p.x)[c], e, 1e-5f) << name << " bone " << bone << " frame " << f << " c " << c;
                }
            }
        }
    }
}

TEST_F(BoneAnimations, ConstantRunAndFullScalePositions)
{
    BoneAnimation a;
    ASSERT_TRUE(a.load(path("walk.baf")));
    // Bone 2 holds one rotation for its first 20 frames (one constant run),
    // and its y position alternates between the extremes 32767 and -32767.
    Quat first, q;
    Vec3 p;
    sampleAt(a, 2, 0.0f, first, p);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    // The samples lie halfway between frames, and the last one blends frames 18 and 19, both
    // inside the run. One step more would already mix in frame 20.
    for (int f = 0; f < 19; ++f) {
        sampleAt(a, 2, (static_cast<float>(f) + 0.5f) / 24.0f, q, p);
        EXPECT_NEAR(q.x, first.x, 1e-4f) << f;
        EXPECT_NEAR(q.w, first.w, 1e-4f) << f;
    }
    sampleAt(a, 2, 21.0f / 24.0f, q, p);
    EXPECT_NE(q.x, first.x) << "the bend begins after the run";
    // Frame 13 is odd and so at the lower extreme. The tolerance is wider because the position
    // swings by 2 between frames, which doubles a small error in the fraction.
    sampleAt(a, 2, 13.0f / 24.0f, q, p);
    EXPECT_NEAR(p.y, -1.0f, 1e-3f);
    // A bone without a track answers the identity and zero.
    Quat none(0.5f, 0.5f, 0.5f, 0.5f);
    Vec3 moved(1, 2, 3);
    // The rotation and position start with other values, so the checks show that sampling
    // overwrites them for a bone without a track.
    a.sample(1, 0.3f, none, moved, 1.0f);
    EXPECT_EQ(none.w, 1.0f);
    EXPECT_EQ(moved, Vec3());
    a.sample(200, 0.3f, none, moved, 1.0f);
    EXPECT_EQ(none.w, 1.0f);
}

TEST_F(BoneAnimations, TimingAndLooping)
{
    BoneAnimation a;
    ASSERT_TRUE(a.load(path("walk.baf")));
    EXPECT_EQ(a.getFrameCount(), 48);
    EXPECT_FLOAT_EQ(a.getOriginalLength(), 2.0f);
    EXPECT_FLOAT_EQ(a.getLength(), 2.0f);
    EXPECT_TRUE(a.isLooping());

    // A looping animation spreads its length over 48 steps, one that does not loop over the 47
    // gaps between its frames. Halfway through, that gives frame 24 exactly, or 23.5. At the held
    // end the pair stays 46 and 47 with fraction 1, so the second frame never runs past the last.
    struct Case {
        bool looping;
        float time;
        int frameA, frameB;
        float fraction;
    } cases[] = {
        {true, 2.0f, 0, 1, 0.0f},       // the end wraps to the start
        {false, 2.0f, 46, 47, 1.0f},    // the end holds the last frame
        {false, 5.0f, 46, 47, 1.0f},
        {false, -1.0f, 0, 1, 0.0f},
        {true, -0.5f, 36, 37, 0.0f},    // u = -0.25: three quarters through
        {true, 47.5f / 24.0f, 47, 0, 0.5f}, // the last frame blends into the first
        {true, 1.0f, 24, 25, 0.0f},
        {false, 1.0f, 23, 24, 0.5f},    // 47 steps over the length when not looping
    };
    for (const Case& c : cases) {
        a.setLooping(c.looping);
        Quat q;
        Vec3 p;
        sampleAt(a, 0, c.time, q, p);
        EXPECT_EQ(a.getFrameA(), c.frameA) << c.time << " looping " << c.looping;
        EXPECT_EQ(a.getFrameB(), c.frameB) << c.time << " looping " << c.looping;
        EXPECT_NEAR(a.getFraction(), c.fraction, 1e-4f) << c.time << " looping " << c.looping;
    }

    // A new length stretches the timing; 0 is refused.
    a.setLooping(true);
    EXPECT_TRUE(a.setLength(4.0f));
    EXPECT_FLOAT_EQ(a.getInverseLength(), 0.25f);
    Quat q;
    Vec3 p;
    // 2 of now 4 seconds is half the length, so frame 24 of 48.
    sampleAt(a, 0, 2.0f, q, p);
    EXPECT_EQ(a.getFrameA(), 24);
    EXPECT_FALSE(a.setLength(0.0f));
    // A refused length leaves the earlier one in force, and the original length is kept apart from
    // both.
    EXPECT_FALSE(a.setLength(NAN));
    EXPECT_FLOAT_EQ(a.getLength(), 4.0f);
    EXPECT_FLOAT_EQ(a.getOriginalLength(), 2.0f);
}

TEST_F(BoneAnimations, SingleFrameAndManyTracks)
{
    BoneAnimation single;
    ASSERT_TRUE(single.load(path("single.baf")));
    // With one frame there is nothing to blend, so every time, before the start or past the end,
    // must give the same pose in both modes.
    for (bool looping : {true, false}) {
        single.setLooping(looping);
        for (float time : {-1.0f, 0.0f, 0.02f, 1.0f}) {
            Quat q;
            Vec3 p;
            sampleAt(single, 1, time, q, p);
            EXPECT_NEAR(p.y, 3000.0f / 32767.0f, 1e-6f) << time;
            EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-4f) << time;
        }
    }

    BoneAnimation every;
    ASSERT_TRUE(every.load(path("every-bone.baf")));
    // Bones 0 to 255 all have a track, the most a file can name, as a bone above 255 is refused.
    EXPECT_EQ(every.getTrackCount(), 256);
    EXPECT_EQ(every.getMaxBone(), 255);
    Quat q;
    Vec3 p;
    sampleAt(every, 255, 0.0f, q, p);
    EXPECT_NEAR(p.x, 255.0f / 32767.0f, 1e-7f);
    every.free();
    EXPECT_FALSE(every.isLoaded());
    EXPECT_EQ(every.getMemoryBytes(), 0);
    // Unlike a missing bone in a loaded animation, which gives the identity, an unloaded animation
    // leaves the caller's values alone.
    Quat untouched(0, 0, 1, 0);
    every.sample(255, 0.0f, untouched, p, 1.0f);
    EXPECT_EQ(untouched.z, 1.0f) << "a freed animation samples as nothing";
}

// Each file has one kind of damage. Loading must fail, leave the animation empty and log a single
// line with the file's name and the reason.
TEST_F(BoneAnimations, DamagedFilesStayUnloadedWithAMessage)
{
    // A frame count of 65536 is reported as 0, which is what its low 16 bits hold.
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"version3.baf", "not version 4"},
        {"frames0.baf", "frame count 0"},
        {"frames65536.baf", "frame count 0"},
        {"precision0.baf", "position precision 0"},
        {"bone256.baf", "a track bone above 255"},
        {"truncated.baf", ""},
        {"overrun.baf", "channel words overrun the track's total"},
        {"zero-run.baf", "a run of length zero"},
        {"short-runs.baf", "runs cover fewer frames than the frame count"},
        {"empty-channel.baf", "runs cover fewer frames than the frame count"},
        {"run-overruns-channel.baf", "a run overruns its channel"},
        {"size0-run.baf", "a run whose size is smaller than its values"},
        {"size-short-run.baf", "a run whose size is smaller than its values"},
        {"missing.baf", "could not be opened"},
    };
    for (const Case& c : cases) {
        // A new capture for each file keeps the counts of one line apart.
        iotest::LogCapture log;
        BoneAnimation a;
        EXPECT_FALSE(a.load(path(c.name))) << c.name;
        EXPECT_FALSE(a.isLoaded()) << c.name;
        EXPECT_EQ(a.getLength(), 0.0f) << c.name;
        EXPECT_EQ(log.count(c.name), 1) << c.name;
        EXPECT_EQ(log.count(c.reason), 1) << c.name;
        Quat q(1, 0, 0, 0);
        Vec3 p(1, 1, 1);
        a.sample(0, 0.5f, q, p, 1.0f);
        EXPECT_EQ(q.x, 1.0f) << c.name;
    }
}

TEST_F(BoneAnimations, RootNoiseFollowsItsFrequency)
{
    BoneAnimation a;
    ASSERT_TRUE(a.load(path("coarse.baf")));
    Quat q;
    Vec3 clean;
    // The position without noise is taken first, as the reference for everything below.
    sampleAt(a, 0, 0.01f, q, clean);
    a.setNoiseAmplitude(2.0f);
    // Frequency 0 switches the noise off even though an amplitude is set.
    a.setNoiseFrequency(0);
    for (int i = 0; i < 50; ++i) {
        Vec3 p;
        sampleAt(a, 0, 0.01f, q, p);
        EXPECT_EQ(p, clean);
    }
    a.setNoiseFrequency(10);
    int moved = 0;
    for (int i = 0; i < 50; ++i) {
        Vec3 p;
        // Calls sample directly because sampleAt always passes full weight. The time is the same
        // in every round, so any difference in position comes from the noise.
        a.sample(0, 0.01f, q, p, 0.5f);
        // weight 0.5 x amplitude 2 x (r - 128) / 256: within half a unit.
        EXPECT_LE(std::fabs(p.x - clean.x), 0.5f);
        EXPECT_LE(std::fabs(p.y - clean.y), 0.5f);
        // Noise moves x and y only, and the weight does not scale the position itself, or z would
        // differ too.
        EXPECT_EQ(p.z, clean.z);
        if (p.x != clean.x || p.y != clean.y)
            ++moved;
    }
    // A few of the 50 rounds may draw an offset of zero on both axes, so the limit leaves some
    // room.
    EXPECT_GE(moved, 45);
}

TEST_F(BoneAnimations, ManagerDefersLoadingAndDropsWhatIsNoLongerAskedFor)
{
    BoneAnimationManager manager;
    EXPECT_EQ(manager.getActiveAnimationName(), "no active animation");
    BoneAnimation* walk = manager.getOrCreateAnimation(path("walk.baf"));
    BoneAnimation* coarse = manager.getOrCreateAnimation(path("coarse.baf"));
    EXPECT_FALSE(walk->isLoaded()) << "read at the post-load, not at once";
    EXPECT_EQ(manager.getOrCreateAnimation(path("WALK.BAF")), walk) << "names compare without case";
    EXPECT_EQ(manager.getActiveAnimation(), walk);
    // Two requests are pending after three calls, because the repeated name counts once.
    EXPECT_EQ(manager.countUsedAnimations(), 2);
    // A name that is not known leaves the selection as it was.
    manager.setActiveAnimation("unknown");
    EXPECT_EQ(manager.getActiveAnimation(), walk);
    manager.setActiveAnimation(path("coarse.baf"));
    EXPECT_EQ(manager.getActiveAnimationName(), path("coarse.baf"));
    EXPECT_EQ(manager.listAnimations(), path("coarse.baf") + "\n" + path("walk.baf") + "\n");

    manager.loadUsedAnimations();
    EXPECT_TRUE(walk->isLoaded());
    EXPECT_TRUE(coarse->isLoaded());
    // Loading uses up the requests, so the next round starts with none.
    EXPECT_EQ(manager.countUsedAnimations(), 0);

    // The next level asks for walk only: coarse goes at its post-load.
    manager.getOrCreateAnimation(path("walk.baf"));
    // The animation about to be dropped is made active, to show that dropping it clears the
    // selection too.
    manager.setActiveAnimation(path("coarse.baf"));
    manager.loadUsedAnimations();
    EXPECT_EQ(manager.listAnimations(), path("walk.baf") + "\n");
    EXPECT_EQ(manager.getActiveAnimation(), nullptr);
    EXPECT_EQ(manager.getActiveAnimationName(), "no active animation");
    EXPECT_EQ(manager.getAnimationName(coarse), "no animation");
    EXPECT_EQ(manager.getAnimationName(walk), path("walk.baf"));
    // Walk was asked for three times by name, yet one release brings the count to 0.
    EXPECT_EQ(manager.releaseAnimation(walk), 0);

    // Without deferred loading a new animation is read at once.
    manager.setDeferredLoading(false);
    EXPECT_TRUE(manager.getOrCreateAnimation(path("single.baf"))->isLoaded());
    // An animation read at once leaves no request for a later loading round.
    EXPECT_EQ(manager.countUsedAnimations(), 0);
}

TEST(BoneAnimationNames, ShortNamesAndTheBoneNameTable)
{
    // These files need not exist: loading is deferred by default, so asking for a name opens
    // nothing here.
    BoneAnimationManager manager;
    struct Case {
        std::string name;
        std::string shortName;
    } cases[] = {
        {"Objects/Soldiers/Animations/run_fwd.baf", "run_fwd"},
        {"run_fwd.baf", "run_fwd"},
        {"Objects/run_fwd", "run_fwd"},
        {"plain", "plain"},
    };
    // The short name is what follows the last slash, without the .baf ending; a name with neither
    // comes back unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(manager.getShortName(manager.getOrCreateAnimation(c.name)), c.shortName) << c.name;
    EXPECT_EQ(manager.getShortName(nullptr), "no animation");

    // The bone name table is not part of a manager, so the test compares against the index it was
    // given and assumes no fixed number.
    const std::int16_t index = anim::getOrAddBoneNameIndex("Test_Bone_Name");
    EXPECT_EQ(anim::getOrAddBoneNameIndex("test_bone_NAME"), index);
    EXPECT_EQ(anim::findBoneNameIndex("TEST_BONE_NAME"), index);
    // The first spelling is the one kept; later ones in another case only find it.
    EXPECT_EQ(anim::getBoneName(index), "Test_Bone_Name");
    EXPECT_EQ(anim::findBoneNameIndex("no such bone name"), -1);
    // The count is one past the last valid index, so it tests the upper bound exactly, and -1 is
    // what a failed search returns.
    EXPECT_EQ(anim::getBoneName(anim::getBoneNameCount()), "Invalid bone name index");
    EXPECT_EQ(anim::getBoneName(-1), "Invalid bone name index");
}

} // namespace

#pragma once
// One recorded motion of a skeleton's bones, read from a .baf file: per-bone
// rotation and position tracks at 24 frames per second, kept compressed as
// runs of 16-bit values and decoded when a bone is sampled.

#include "Core/Math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace anim {

// The compressed channels of one bone: the rotation quaternion x, y, z, w
// (channels 0 to 3) and the position x, y, z (channels 4 to 6), one after
// another in words; channelEnd[j] is where channel j ends, cumulative.
struct BoneTrack {
    std::uint16_t channelEnd[6] = {};
    std::vector<std::uint16_t> words;
    // Where the runs start, so that any frame is found at once: run r
    // covers the frames from runFrame[r] on and its header is
    // words[runWord[r]]; the runs of channel c are runBegin[c] up to
    // runBegin[c + 1].
    std::uint32_t runBegin[8] = {};
    std::vector<std::uint16_t> runFrame;
    std::vector<std::uint16_t> runWord;
};

class BoneAnimation {
public:
    static constexpr int kFileVersion = 4;
    static constexpr float kSecondsPerFrame = 0.041666668f;
    // Track bones index the blending table of a skeleton's 256 bones.
    static constexpr int kMaxTrackBone = 255;

    BoneAnimation() = default;
    BoneAnimation(const BoneAnimation&) = delete;
    BoneAnimation& operator=(const BoneAnimation&) = delete;

    // Reads the file through the file manager; true at once when already
    // loaded. A file that cannot be opened or is damaged leaves the
    // animation unloaded, with a log line naming it.
    bool load(const std::string& path);
    // The same from a file image in memory.
    bool read(const std::string& path, const std::uint8_t* data, std::size_t size);

    // The bone's pose at a time in seconds. Unloaded: the outputs stay as the
    // caller set them. A bone without a track gets the identity and zero.
    // weight scales the root bone's noise.
    void sample(int bone, float time, math::Quat& rotation, math::Vec3& position, float weight);

    // Sets the playing length; false (nothing changed) for a length whose
    // reciprocal is no number, 0 above all.
    bool setLength(float length);
    // Frees the tracks; the animation is unloaded afterwards.
    void free();
    // The script lines that create the animation under its name and set what
    // differs from the file's values.
    void write(std::ostream& out, const std::string& name) const;

    bool isLoaded() const { return m_loaded; }
    bool isLooping() const { return m_looping; }
    void setLooping(bool looping);
    float getOriginalLength() const { return m_originalLength; }
    float getLength() const { return m_length; }
    float getInverseLength() const { return m_inverseLength; }
    float getFadeInTime() const { return m_fadeInTime; }
    void setFadeInTime(float time) { m_fadeInTime = time; }
    int getMotherBone() const { return m_motherBone; }
    void setMotherBone(int bone) { m_motherBone = bone; }
    int getNoiseFrequency() const { return m_noiseFrequency; }
    void setNoiseFrequency(int frequency) { m_noiseFrequency = frequency; }
    float getNoiseAmplitude() const { return m_noiseAmplitude; }
    void setNoiseAmplitude(float amplitude) { m_noiseAmplitude = amplitude; }

    int getTrackCount() const { return m_trackCount; }
    int getTrackBone(int track) const { return m_trackBones[static_cast<std::size_t>(track)]; }
    int getMaxBone() const { return m_maxBone; }
    int getFrameCount() const { return m_frameCount; }
    int getPositionPrecision() const { return m_positionPrecision; }
    int getMemoryBytes() const { return m_memoryBytes; }

    // The sampling cache of the last time asked for.
    int getFrameA() const { return m_frameA; }
    int getFrameB() const { return m_frameB; }
    float getFraction() const { return m_fraction; }

private:
    void computeFrames(float time);
    void forgetFrames();
    float decode(const BoneTrack& track, int frame, int channel) const;

    bool m_loaded = false;
    bool m_looping = true;
    float m_originalLength = 0.0f;
    float m_length = 0.0f;
    float m_inverseLength = 0.0f;
    float m_fadeInTime = 0.0f;
    float m_lastTime = -1.0f;
    int m_frameA = 0;
    float m_fraction = 0.0f;
    int m_frameB = 0;
    int m_motherBone = -1;
    int m_trackCount = 0;
    std::vector<std::uint16_t> m_trackBones;
    std::vector<std::int16_t> m_trackOfBone;
    int m_maxBone = 0;
    std::uint16_t m_frameCount = 0;
    std::uint8_t m_positionPrecision = 15;
    float m_positionScale = 1.0f / 32767.0f;
    std::vector<BoneTrack> m_tracks;
    int m_noiseFrequency = 0;
    float m_noiseAmplitude = 0.0f;
    int m_memoryBytes = 0;
};

} // namespace anim

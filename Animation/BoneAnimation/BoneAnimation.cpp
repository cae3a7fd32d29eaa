/*
 * Loads compressed bone animations and samples them at a given time. Each track has seven
 * channels, four for rotation and three for position, stored as runs of 16-bit words. Reading
 * validates the whole file into local variables and builds an index of the runs before it changes
 * the object, which lets decoding index the words without further checks. Sampling picks two
 * neighbouring frames and a fraction, keeps them for further bones asked at the same time, and
 * blends the decoded values. Whatever changes the length, the looping or the frames has to drop
 * those kept frames.
 */
#include "Animation/BoneAnimation/BoneAnimation.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Random.h"
#include "IO/File/Stream.h"
#include "IO/File/StreamReading.h"
#include "Core/ByteStream.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <limits>
#include <utility>

namespace anim {

namespace {

constexpr int kChannels = 7;
constexpr float kRotationScale = 1.0f / 32767.0f;
// The largest bone animation file read.
constexpr std::size_t kMaxFileBytes = 64u * 1024 * 1024;

// The C library's rand() range (0 to 32767) from the engine's own generator,
// so the noise does not change with the C library.
int noiseRandom()
{
    // One generator with a fixed seed serves all animations, so the noise sequence is the same in
    // each run of the program for the same order of calls.
    static math::RandomGenerator generator(1);
    return static_cast<int>(generator.next() & 0x7FFF);
}

// The decoded header of a run: how many frames it covers, whether one value serves them all, and
// how many words to step to the next header, this one included.
struct Run {
    int frames;
    bool constant;
    int size;
};

Run runAt(std::uint16_t header)
{
    // The low seven bits are the frames, the next bit the constant flag, the high byte the size.
    // For example 0x0385 is a constant run of 5 frames whose next run starts 3 words on.
    return Run{header & 0x7F, (header & 0x80) != 0, header >> 8};
}

// Walks the runs of one channel as the decoder will: every run covers at
// least one frame, its size spans at least its header and values, its
// values stay inside the channel, and the runs cover every frame. Records
// where each run starts in the track's run index.
const char* checkChannel(BoneTrack& track, std::size_t begin, std::size_t end, int frameCount)
{
    const std::vector<std::uint16_t>& words = track.words;
    std::size_t position = begin;
    int covered = 0;
    while (covered < frameCount) {
        if (position >= end)
            return "runs cover fewer frames than the frame count";
        const Run run = runAt(words[position]);
        if (run.frames == 0)
            return "a run of length zero";
        // One header word plus the values: a constant run of 5 frames needs 2 words, a varying one
        // needs 6.
        const std::size_t needed = 1 + static_cast<std::size_t>(run.constant ? 1 : run.frames);
        // position is below end here, so the subtraction cannot wrap.
        if (needed > end - position)
            return "a run overruns its channel";
        // A smaller size would start the next run inside this one's values.
        if (static_cast<std::size_t>(run.size) < needed)
            return "a run whose size is smaller than its values";
        // Both casts keep the value: covered is below a 16-bit frame count, and position lies
        // inside a track of at most 65535 words.
        track.runFrame.push_back(static_cast<std::uint16_t>(covered));
        track.runWord.push_back(static_cast<std::uint16_t>(position));
        covered += run.frames;
        // The step may land beyond the channel's end. That matters only if frames are still
        // uncovered, and then the test at the top of the loop refuses the channel.
        position += static_cast<std::size_t>(run.size);
    }
    return nullptr;
}

} // namespace

bool BoneAnimation::load(const std::string& path)
{
    // An animation already in memory is not read again; free has to come first.
    if (m_loaded)
        return true;
    io::FileHandle file;
    if (!file.open(path, io::FileOpenMode::OpenExisting, io::FileAccess::Read)) {
        QV_LOG << "Bone animation " << path << " could not be opened";
        return false;
    }
    // Read to the stream's end: the size an archive entry declares is not
    // trusted for the allocation.
    std::vector<std::uint8_t> bytes;
    const io::ReadToEndResult result = io::readToEnd(*file.get(), kMaxFileBytes, bytes);
    file.close();
    if (result == io::ReadToEndResult::TooLarge) {
        QV_LOG << "Bone animation " << path << " is larger than " << kMaxFileBytes / (1024 * 1024)
               << " MB; it was not loaded";
        return false;
    }
    return read(path, bytes.data(), bytes.size());
}

bool BoneAnimation::read(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    if (m_loaded)
        return true;
    core::ByteReader in(data, size);
    const char* error = nullptr;
    std::uint32_t version = 0, frames = 0;
    std::uint16_t trackCount = 0;
    std::uint8_t precision = 0;
    std::vector<std::uint16_t> trackBones;
    std::vector<BoneTrack> tracks;
    int maxBone = 0;

    if (!in.u32(version))
        error = "too short";
    else if (version != kFileVersion)
        error = "not version 4";
    else if (!in.u16(trackCount) || std::size_t{trackCount} * 2 > in.remaining())
        error = "track count";
    if (!error) {
        trackBones.resize(trackCount);
        // These reads cannot run short, because the track count was checked against the remaining
        // bytes above.
        for (auto& bone : trackBones) {
            in.u16(bone);
            if (bone > kMaxTrackBone)
                error = "a track bone above 255";
            else if (bone > maxBone)
                maxBone = bone;
        }
    }
    if (!error && (!in.u32(frames) || !in.u8(precision)))
        error = "too short";
    // Only the low 16 bits are kept, so a count of 65536 becomes 0 and is refused below.
    const auto frameCount = static_cast<std::uint16_t>(frames);
    if (!error && frameCount == 0)
        error = "frame count 0";
    else if (!error && precision == 0)
        error = "position precision 0";

    // A track takes at least 16 bytes, its total and seven channel counts, so this bounds the
    // allocation by the data that is really there.
    if (!error && std::size_t{trackCount} * (2 + 2 * kChannels) > in.remaining())
        error = "tracks missing";
    if (!error)
        tracks.resize(trackCount);
    for (std::size_t t = 0; !error && t < tracks.size(); ++t) {
        BoneTrack& track = tracks[t];
        std::uint16_t total = 0;
        if (!in.u16(total) || std::size_t{total} * 2 + 2 * kChannels > in.remaining()) {
            error = "track words missing";
            break;
        }
        track.words.resize(total);
        std::size_t filled = 0;
        for (int j = 0; j < kChannels; ++j) {
            std::uint16_t count = 0;
            if (!in.u16(count)) {
                error = "too short";
                break;
            }
            // filled never exceeds total, so the difference cannot wrap, and the writes below stay
            // inside track.words.
            if (count > total - filled) {
                error = "channel words overrun the track's total";
                break;
            }
            for (std::size_t k = 0; k < count; ++k)
                if (!in.u16(track.words[filled + k])) {
                    error = "too short";
                    break;
                }
            if (error)
                break;
            filled += count;
            // Six ends are stored; the seventh channel ends at filled, which the check below uses
            // directly.
            if (j < 6)
                track.channelEnd[j] = static_cast<std::uint16_t>(filled);
        }
        for (int j = 0; !error && j < kChannels; ++j) {
            const std::size_t begin = j == 0 ? 0 : track.channelEnd[j - 1];
            const std::size_t end = j < 6 ? track.channelEnd[j] : filled;
            track.runBegin[j] = static_cast<std::uint32_t>(track.runFrame.size());
            error = checkChannel(track, begin, end, frameCount);
        }
        // The extra entry closes the last channel, so decode can take runBegin[channel + 1] for
        // all seven.
        track.runBegin[kChannels] = static_cast<std::uint32_t>(track.runFrame.size());
    }
    if (error) {
        QV_LOG << "Bone animation " << path << " is damaged (" << error << "); it was not loaded";
        return false;
    }

    // From here nothing can be refused, so a damaged file leaves the members as they were.
    m_trackCount = trackCount;
    m_trackBones = std::move(trackBones);
    m_maxBone = maxBone;
    // Maps a bone to its track, with -1 for a bone that has none. If two tracks name the same
    // bone, the later one is used.
    m_trackOfBone.assign(static_cast<std::size_t>(maxBone) + 1, -1);
    for (int t = 0; t < m_trackCount; ++t)
        m_trackOfBone[m_trackBones[static_cast<std::size_t>(t)]] = static_cast<std::int16_t>(t);
    m_frameCount = frameCount;
    m_positionPrecision = precision;
    // The largest value of the given bit count maps to 1: a precision of 15 gives 1/32767, so a
    // stored 32767 decodes to about 1.0.
    m_positionScale = static_cast<float>(1.0 / (std::ldexp(1.0, precision) - 1.0));
    m_tracks = std::move(tracks);
    std::size_t bytes = m_trackBones.size() * 2 + m_trackOfBone.size() * 2;
    for (const auto& track : m_tracks)
        bytes += sizeof(BoneTrack) + track.words.size() * 2 + track.runFrame.size() * 4;
    m_memoryBytes = static_cast<int>(bytes);

    m_originalLength = static_cast<float>(m_frameCount) * kSecondsPerFrame;
    // A length set before loading is kept; the file's own length applies only while none has been
    // set. Since free leaves m_length alone, it also survives a reload.
    if (m_length == 0.0f) {
        m_length = m_originalLength;
        m_inverseLength = 1.0f / m_length;
    }
    forgetFrames();
    m_loaded = true;
    return true;
}

bool BoneAnimation::setLength(float length)
{
    // Besides zero, NaN and infinity this refuses lengths so small that the reciprocal overflows,
    // such as 1e-39. On refusal the old length stays.
    if (length == 0.0f || !std::isfinite(length) || !std::isfinite(1.0f / length))
        return false;
    m_length = length;
    m_inverseLength = 1.0f / length;
    forgetFrames();
    return true;
}

void BoneAnimation::setLooping(bool looping)
{
    m_looping = looping;
    // Looping changes how a time maps to frames, so frames kept for the same time would be wrong.
    forgetFrames();
}

void BoneAnimation::forgetFrames()
{
    // No time compares equal to NaN: the next sample computes its frames.
    m_lastTime = std::numeric_limits<float>::quiet_NaN();
}

// Drops the frame data but keeps the settings such as length, looping and noise. Until the next
// load, sample returns without touching its outputs.
void BoneAnimation::free()
{
    m_trackBones.clear();
    m_trackOfBone.clear();
    m_tracks.clear();
    m_trackCount = 0;
    m_maxBone = 0;
    m_memoryBytes = 0;
    m_loaded = false;
}

void BoneAnimation::computeFrames(float time)
{
    m_lastTime = time;
    float u = time * m_inverseLength;
    // A NaN or infinite time plays as the start, since converting such a value to an integer below
    // would be undefined.
    if (!std::isfinite(u))
        u = 0.0f;
    // A looping animation has one more interval, from the last frame back to the first. With 10
    // frames, u = 0.95 gives 9.5 when looping, halfway between frames 9 and 0; without looping, u
    // = 0.5 gives 4.5, between frames 4 and 5.
    const int last = m_looping ? m_frameCount : m_frameCount - 1;
    if (!m_looping && u >= 1.0f) {
        m_fraction = 1.0f;
        m_frameA = last - 1;
        m_frameB = last;
    } else if (!m_looping && u <= 0.0f) {
        m_fraction = 0.0f;
        m_frameA = 0;
        m_frameB = 1;
    } else {
        // Subtracting the floor wraps times outside one cycle, negative ones too: u = -0.25
        // becomes 0.75.
        const float scaled = (u - std::floor(u)) * static_cast<float>(last);
        int a = static_cast<int>(scaled);
        m_fraction = scaled - static_cast<float>(a);
        // Rounding can make the wrapped value exactly 1 for a tiny negative u, which would give a
        // frame one past the end.
        if (a >= m_frameCount)
            a = 0;
        int b = a + 1;
        if (b >= m_frameCount)
            b = 0;
        m_frameA = a;
        m_frameB = b;
    }
    // A single frame has no neighbour to blend with.
    const int top = m_frameCount - 1;
    // With one frame the branches above can yield -1 or 1, and both are brought back to 0.
    m_frameA = m_frameA < 0 ? 0 : (m_frameA > top ? top : m_frameA);
    m_frameB = m_frameB < 0 ? 0 : (m_frameB > top ? top : m_frameB);
}

float BoneAnimation::decode(const BoneTrack& track, int frame, int channel) const
{
    // The last run that starts at or before the frame.
    const auto first = track.runFrame.begin() + track.runBegin[channel];
    const auto last = track.runFrame.begin() + track.runBegin[channel + 1];
    // The first run of a channel starts at frame 0, so there is a run to step back to for a frame
    // of 0 or more. With runs starting at 0, 5 and 12, frame 7 finds 12 and steps back to 5,
    // leaving an offset of 2 within the run.
    const auto found = std::upper_bound(first, last, frame) - 1;
    const auto r = static_cast<std::size_t>(found - track.runFrame.begin());
    const std::size_t position = track.runWord[r];
    frame -= track.runFrame[r];
    const Run run = runAt(track.words[position]);
    // Skips the header word; a constant run has its single value right behind it, whatever the
    // frame.
    const std::size_t at = position + 1 + (run.constant ? 0 : static_cast<std::size_t>(frame));
    const auto value = static_cast<float>(static_cast<std::int16_t>(track.words[at]));
    // Channels 0 to 3 are the quaternion's components with a fixed scale, 4 to 6 the position with
    // the scale taken from the file.
    return value * (channel < 4 ? kRotationScale : m_positionScale);
}

void BoneAnimation::sample(int bone, float time, math::Quat& rotation, math::Vec3& position, float weight)
{
    if (!m_loaded)
        return;
    // Bones sampled one after another at the same time share the frames, so the division into
    // frames is done once per pose.
    if (time != m_lastTime)
        computeFrames(time);
    // A bone without a track gets the identity rotation and a zero position, and no noise.
    if (bone < 0 || bone > m_maxBone || m_trackOfBone[static_cast<std::size_t>(bone)] < 0) {
        rotation = math::Quat(0.0f, 0.0f, 0.0f, 1.0f);
        position = math::Vec3();
        return;
    }
    const BoneTrack& track = m_tracks[static_cast<std::size_t>(m_trackOfBone[static_cast<std::size_t>(bone)])];
    const math::Quat a(decode(track, m_frameA, 0), decode(track, m_frameA, 1), decode(track, m_frameA, 2),
                       decode(track, m_frameA, 3));
    const math::Quat b(decode(track, m_frameB, 0), decode(track, m_frameB, 1), decode(track, m_frameB, 2),
                       decode(track, m_frameB, 3));
    rotation.slerp(a, b, m_fraction);
    const math::Vec3 pa(decode(track, m_frameA, 4), decode(track, m_frameA, 5), decode(track, m_frameA, 6));
    const math::Vec3 pb(decode(track, m_frameB, 4), decode(track, m_frameB, 5), decode(track, m_frameB, 6));
    // Nearly equal positions are taken from the first frame without blending.
    if (std::fabs(pa.x - pb.x) <= math::kEpsilon && std::fabs(pa.y - pb.y) <= math::kEpsilon &&
        std::fabs(pa.z - pb.z) <= math::kEpsilon)
        position = pa;
    else
        position.lerp(pa, pb, m_fraction);

    // Noise touches bone 0 only, and by chance per call: a frequency of 3 lets it through in about
    // 3 of 10 samples, 10 or more in all of them.
    if (bone == 0 && m_noiseFrequency > 0 && noiseRandom() % 10 < m_noiseFrequency) {
        // The random part runs from -0.5 to just under 0.5 and is scaled by amplitude and weight.
        // The weight affects nothing else here; the sampled pose itself is not weighted.
        position.x += weight * m_noiseAmplitude * static_cast<float>(noiseRandom() % 256 - 128) / 256.0f;
        position.y += weight * m_noiseAmplitude * static_cast<float>(noiseRandom() % 256 - 128) / 256.0f;
    }
}

// Writes the animation as script commands, leaving out settings that a newly created animation is
// taken to have already. The length, for instance, is written only if it differs from the one
// computed from the file's frames.
void BoneAnimation::write(std::ostream& out, const std::string& name) const
{
    out << "animationSystem.createAnimation " << name << '\n';
    if (!m_looping)
        out << "animationManager.looping 0\n";
    if (m_motherBone >= 0)
        out << "animationManager.ignoreMotherOrientation " << m_motherBone << '\n';
    if (m_noiseFrequency > 0) {
        out << "animationManager.noiceFreq " << m_noiseFrequency << '\n';
        out << "animationManager.noiceAmplitude " << m_noiseAmplitude << '\n';
    }
    if (m_length != m_originalLength)
        out << "animationManager.length " << m_length << '\n';
    if (m_fadeInTime != 0.0f)
        out << "animationManager.fadeInTime " << m_fadeInTime << '\n';
}

} // namespace anim

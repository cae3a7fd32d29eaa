/*
 * Acts as sound manager and sound system at once and logs what is asked of it. createSoundData
 * adds a bank, createSound ties a PlayedSound to a bank, and that sound's play and stop write to
 * lists shared by the whole recorder. Banks are told apart by their index in order of creation.
 * The recorder owns banks and sounds, so releasing one merely leaves a trace and it stays readable
 * until the recorder is destroyed.
 */
#pragma once
// A recording sound manager and sound system for tests: every sound data it
// makes is a "bank" that keeps what it is given (file names, volume, 3-D flag,
// minimum distance, loop count, envelopes, flags); every sound it makes
// records its plays and stops. Quality, group volume, sample lengths and
// loop timings are set by the test. Installed as the current manager while
// a PublishedSound lives.

#include "Scene/Sound/InertSound.h"
#include "Scene/Sound/SoundModule.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace soundtest {

// The two classes below hold references to the recorder, so methods that use its members are
// defined after it is complete.
class RecordingSound;

// One call of play: variant is -1 if no sample was selected, and times is the bank's loop count at
// that moment. It is filled by position, so the order of the fields matters.
struct Play {
    int bank, variant, times;
    world::IObject* emitter;
};

// The set flag tells an envelope given as all zeros from one that was not given.
struct Envelope {
    bool set = false;
    float a = 0, b = 0, c = 0, d = 0;
    bool flag = false;
    std::vector<float> points;
};

class RecordingData final : public sound::InertSoundData {
public:
    RecordingData(RecordingSound& owner, int index) : m_owner(owner), index(index) {}
    int release() override;
    void setFileNames(const char* const* names, int count) override
    {
        // The names are copied, so the caller's array may go away afterwards. files holds the
        // latest set, while fileSets keeps each one in order.
        files.assign(names, names + count);
        fileSets.push_back(files);
    }
    const char* const* getFileNames(int* count) override
    {
        // The pointer list is rebuilt on each call and points into files, so a returned array
        // holds only until the next getFileNames or setFileNames. With no files the result is null
        // and the count 0.
        pointers.clear();
        for (const std::string& f : files)
            pointers.push_back(f.c_str());
        *count = static_cast<int>(files.size());
        return pointers.empty() ? nullptr : pointers.data();
    }
    void setVolume(float v) override { volume = v; }
    void setIs3dSound(bool v) override { is3d = v; }
    void setMinDistance(float v) override { minDistance = v; }
    void setHalfVolumeDistance(float v) override { halfVolumeDistance = v; }
    void setLoopCount(int v) override { loopCount = v; }
    int getLoopCount() override { return loopCount; }
    void setFlags(int v) override { flags = v; }
    int getFlags() override { return flags; }
    void load() override { ++loads; }
    void setVolumeEnvelope(float a, float b, float c, float d, bool flag, unsigned count, const float* p) override
    {
        // Each point takes three floats, so a count of 2 copies six. A null p gives an empty list
        // whatever the count.
        volumeEnvelope = {true, a, b, c, d, flag, p ? std::vector<float>(p, p + 3 * count) : std::vector<float>()};
    }
    float getSampleLength(int) override;
    bool getSampleLoop(int sample, float& start, float& loopLength) override;

    RecordingSound& m_owner;
    int index;
    std::vector<std::string> files;
    std::vector<std::vector<std::string>> fileSets;
    std::vector<const char*> pointers;
    float volume = 0.0f;
    bool is3d = false;
    float minDistance = 0.0f;
    float halfVolumeDistance = 0.0f;
    int loopCount = 0;
    int flags = 0;
    int loads = 0;
    Envelope volumeEnvelope;
};

class PlayedSound final : public sound::InertSound {
public:
    PlayedSound(RecordingSound& owner, RecordingData* data, world::IObject* emitter)
        : m_owner(owner), m_data(data), m_emitter(emitter)
    {
    }
    // Counts down without deleting, because the recorder owns the sound.
    int release() override { return --refs; }
    // The choice holds for later plays too, until another sample is selected.
    void selectSample(int sample) override { m_variant = sample; }
    void play() override;
    void stop() override;
    bool isPlaying() override { return playing; }
    int bank() const;

    bool playing = false;
    int refs = 1;

private:
    RecordingSound& m_owner;
    RecordingData* m_data;
    world::IObject* m_emitter;
    int m_variant = -1;
};

class RecordingSound final : public sound::InertSoundManager, public sound::InertSoundSystem {
public:
    sound::ISound* createSound(sound::ISoundData* data, world::IObject* owner) override
    {
        // The cast is unchecked: the data must be a RecordingData, and not null, since play and
        // stop read its index.
        auto* bank = static_cast<RecordingData*>(data);
        // The vector holds pointers, so its growth does not move the sounds and pointers handed
        // out earlier stay valid.
        sounds.push_back(std::make_unique<PlayedSound>(*this, bank, owner));
        return sounds.back().get();
    }
    sound::ISoundSystem* getSoundSystem() override { return this; }
    float getVolumeForGroup(int group) override
    {
        groupsAsked.push_back(group);
        return groupVolume;
    }
    void addMenuSound(const std::string& name, const std::string& text, float volume, bool a, bool b) override
    {
        // Joined into one string so that a test can compare a whole call at once: "a", "b", 0.5,
        // true, false gives "a|b|0.500000|1|0".
        menuSounds.push_back(name + "|" + text + "|" + std::to_string(volume) + "|" + (a ? "1" : "0") + "|" +
                             (b ? "1" : "0"));
    }
    int getQuality() override { return quality; }
    sound::ISoundData* createSoundData() override
    {
        // The index is the number of banks before this one is added, so the first is 0 and equals
        // its position in banks.
        banks.push_back(std::make_unique<RecordingData>(*this, static_cast<int>(banks.size())));
        return banks.back().get();
    }
    // The sounds of the bank stop by themselves.
    void silence(int bank)
    {
        // Changes playing directly instead of calling stop, so stops gets no entry and a test can
        // tell a sound that ran out from one that was stopped.
        for (auto& s : sounds)
            if (s->bank() == bank)
                s->playing = false;
    }

    std::vector<std::unique_ptr<RecordingData>> banks;
    std::vector<std::unique_ptr<PlayedSound>> sounds;
    std::vector<Play> plays;
    std::vector<int> stops;
    // Holds bank indexes as a set, so releasing a bank twice still shows one entry.
    std::set<int> released;
    std::vector<int> groupsAsked;
    std::vector<std::string> menuSounds;
    // One length for all banks and samples; a change takes effect at the next query.
    float length = 3.0f;
    float filterStart = 0.0f;
    float filterLoop = 0.0f;
    float groupVolume = 1.0f;
    int quality = 0;
};

inline int RecordingData::release()
{
    // Reports 0 references left, though the bank itself stays in banks for later checks.
    m_owner.released.insert(index);
    return 0;
}

inline float RecordingData::getSampleLength(int)
{
    return m_owner.length;
}

inline bool RecordingData::getSampleLoop(int sample, float& start, float& loopLength)
{
    // For a negative sample start and loopLength are left as the caller had them.
    if (sample < 0)
        return false;
    start = m_owner.filterStart;
    loopLength = m_owner.filterLoop;
    return true;
}

inline void PlayedSound::play()
{
    // The loop count is copied now, so changing it later does not alter this entry.
    m_owner.plays.push_back({m_data->index, m_variant, m_data->loopCount, m_emitter});
    playing = true;
}

inline int PlayedSound::bank() const
{
    return m_data->index;
}

inline void PlayedSound::stop()
{
    // Logged even if the sound was not playing, so surplus stops show up as well.
    m_owner.stops.push_back(m_data->index);
    playing = false;
}

// Installs the recorder as the current sound manager while it lives.
struct PublishedSound {
    PublishedSound() { previous = sound::replaceSoundManager(&sound); }
    // Runs before the sound member is destroyed, so the recorder is no longer current when it
    // goes. Nested instances must end in reverse order for the right manager to return.
    ~PublishedSound() { sound::replaceSoundManager(previous); }
    RecordingSound sound;
    sound::ISoundManager* previous = nullptr;
};

} // namespace soundtest

#pragma once
// A sound double for tests that logs what would be heard: play, stop,
// stopLooping, fade records, volume and pitch bindings and flags, with its
// own reference count. A logging manager hands out one such sound per
// createSound call and keeps them all.

#include "Scene/Sound/InertSound.h"

#include <memory>
#include <string>
#include <vector>

namespace soundtest {

class LoggingSound final : public sound::InertSound {
public:
    explicit LoggingSound(std::string name, std::vector<std::string>* journal = nullptr)
        : name(std::move(name)), m_journal(journal)
    {
    }

    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void setFlags(int value) override { flags = value; }
    int getFlags() override { return flags; }
    void play() override
    {
        ++plays;
        playing = true;
        note("play");
    }
    void stop() override
    {
        ++stops;
        playing = false;
        note("stop");
    }
    void stopLooping() override
    {
        ++stopLoopings;
        playing = false;
        note("stopLooping");
    }
    void setFade(const float record[3]) override
    {
        fades.push_back({record[0], record[1], record[2]});
        note("setFade");
    }
    bool isPlaying() override { return playing; }
    void setTransformProvider(sound::ISoundTransformProvider* value) override { provider = value; }
    void bindVolume(const void* parameters, const float* value) override
    {
        volumeParameters = parameters;
        volume = value;
    }
    void bindPitch(const void* parameters, const float* value) override
    {
        pitchParameters = parameters;
        pitch = value;
    }
    sound::ISoundData* getSoundData() override { return &data; }

    struct Data final : sound::InertSoundData {
        void setStopType(int value) override { stopType = value; }
        int stopType = -1;
    };

    std::string name;
    int refs = 1;
    int flags = 0;
    int plays = 0;
    int stops = 0;
    int stopLoopings = 0;
    bool playing = false;
    std::vector<std::vector<float>> fades;
    sound::ISoundTransformProvider* provider = nullptr;
    const void* volumeParameters = nullptr;
    const float* volume = nullptr;
    const void* pitchParameters = nullptr;
    const float* pitch = nullptr;
    Data data;

private:
    void note(const char* what)
    {
        if (m_journal)
            m_journal->push_back(name + " " + what);
    }
    std::vector<std::string>* m_journal;
};

// Logging sounds by name, kept alive for the whole test.
struct LoggingSounds {
    LoggingSound* make(const std::string& name)
    {
        all.push_back(std::make_unique<LoggingSound>(name, &journal));
        return all.back().get();
    }
    std::vector<std::unique_ptr<LoggingSound>> all;
    std::vector<std::string> journal;
};

} // namespace soundtest

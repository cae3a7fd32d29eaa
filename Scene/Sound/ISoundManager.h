#pragma once
// The sound manager as game code reaches it: banks built from lists of
// sound files, played by variant. On the dedicated server nothing is
// audible; while no sound manager is published in g_soundManager, callers
// build no banks and play nothing.

#include <string>
#include <vector>

namespace world {

class IObject;

struct SoundBankSettings {
    // Sounds placed in the world (played by an emitting object).
    bool positional = false;
    float volume = 1.0f;
    float distance = 0.0f;
    bool loop = false;
};

class ISoundManager {
public:
    // A bank of the files (one variant each), or -1.
    virtual int createBank(const std::vector<std::string>& files, const SoundBankSettings& settings) = 0;
    virtual void releaseBank(int bank) = 0;
    // The bank holds a playable variant at the index.
    virtual bool hasVariant(int bank, int variant) = 0;
    // Plays a variant the given number of times (positional banks from the
    // emitting object); false when it cannot.
    virtual bool play(int bank, int variant, int times, IObject* emitter) = 0;
    virtual void stop(int bank) = 0;
    virtual bool isPlaying(int bank) = 0;
    // Seconds; below 0 when unknown.
    virtual float getLength(int bank, int variant) = 0;
    // The start and loop length of a filter sound, in seconds; false when
    // unknown.
    virtual bool getFilterTiming(int bank, int variant, float& start, float& loopLength) = 0;
    // 2: one variant per message and voice, no positional banks.
    virtual int getMode() = 0;

protected:
    ~ISoundManager() = default;
};

extern ISoundManager* g_soundManager;

} // namespace world

#pragma once
// The sound interfaces game code talks to: the process-wide sound manager,
// the mixer behind it (the sound system), the sample definitions a sound
// template owns (sound data), the playable instances made from them (sounds)
// and the small interface through which a sound asks where it is. The
// dedicated server answers every call with the inert objects of
// InertSound.h, so callers keep their normal create, play, stop and release
// paths; the sound module (SoundModule.h) holds the current manager.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <string>

namespace math {
struct Mat4;
}

namespace world {
class IObject;
}

namespace sound {

constexpr int kIdSoundManager = 9985003;
constexpr int kClassIdInertSoundManager = 9985002;

// Quality levels of the sound system.
enum SoundQuality : int {
    SQHigh = 0,
    SQMedium = 1,
    SQLow = 2,
};

// Where a sound is: its owner's world matrix and, when known, its velocity.
// Whoever makes a provider owns it and frees it after releasing the sounds
// that use it.
class ISoundTransformProvider {
public:
    virtual ~ISoundTransformProvider() = default;
    virtual const math::Mat4& getTransform() = 0;
    // Null when the velocity is not known.
    virtual const math::Vec3* getVelocity() = 0;
};

class ISoundData;

// One playing or playable instance of a sound data.
class ISound : public core::IRefCounted {
public:
    virtual void setFlags(int flags) = 0;
    virtual int getFlags() = 0;
    virtual void selectSample(int sample) = 0;
    virtual void play() = 0;
    // A fade record {step, start, length}.
    virtual void setFade(const float record[3]) = 0;
    virtual bool selectSampleMode(int mode, bool on) = 0;
    virtual void stop() = 0;
    virtual void stopLooping() = 0;
    virtual bool isPlaying() = 0;
    virtual void setTransformProvider(ISoundTransformProvider* provider) = 0;
    // Binds the sound's volume or pitch to the value at the address (which
    // must outlive the binding); the record shapes the curve, null for none.
    virtual void bindVolume(const void* parameters, const float* value) = 0;
    virtual void bindPitch(const void* parameters, const float* value) = 0;
    virtual ISoundData* getSoundData() = 0;

protected:
    ~ISound() override = default;
};

// The sample definition one sound template owns.
class ISoundData : public core::IRefCounted {
public:
    // Null when the data has no name; the empty text for data that keeps
    // nothing (it writes no sound lines when saved).
    virtual const char* getName() = 0;
    // The names are copied; they need only live during the call.
    virtual void setFileNames(const char* const* names, int count) = 0;
    virtual const char* const* getFileNames(int* count) = 0;
    virtual void setLoopCount(int count) = 0;
    virtual int getLoopCount() = 0;
    virtual void setVolume(float value) = 0;
    virtual float getVolume() = 0;
    // An envelope: four floats, a flag and count points of three floats.
    virtual void setVolumeEnvelope(float a, float b, float c, float d, bool flag, unsigned count,
                                   const float* points) = 0;
    // The points (3 × count floats), or null when the data has no envelope.
    virtual const float* getVolumeEnvelope(float* a, float* b, float* c, float* d, bool* flag, unsigned* count) = 0;
    virtual void* getEnvelopeCurve() = 0;
    virtual void setPitch(float value) = 0;
    virtual float getPitch() = 0;
    virtual void setPitchEnvelope(float a, float b, float c, float d, bool flag, unsigned count,
                                  const float* points) = 0;
    virtual const float* getPitchEnvelope(float* a, float* b, float* c, float* d, bool* flag, unsigned* count) = 0;
    virtual void setVolumeGroup(int group) = 0;
    virtual int getVolumeGroup() = 0;
    virtual void setPan(float value) = 0;
    virtual float getPan() = 0;
    virtual void setMinDistance(float value) = 0;
    virtual float getMinDistance() = 0;
    virtual void setHalfVolumeDistance(float value) = 0;
    virtual float getHalfVolumeDistance() = 0;
    virtual void setIs3dSound(bool value) = 0;
    virtual bool getIs3dSound() = 0;
    virtual void setStopType(int value) = 0;
    virtual int getStopType() = 0;
    virtual void setReverbLevel(float value) = 0;
    virtual float getReverbLevel() = 0;
    virtual void setPosition(const math::Vec3* position) = 0;
    virtual const math::Vec3* getPosition() = 0;
    virtual void setConeDirection(const math::Vec3* direction) = 0;
    virtual const math::Vec3* getConeDirection() = 0;
    virtual void setSoundRadius(float value) = 0;
    virtual float getSoundRadius() = 0;
    virtual void setIsTitanAmbient(bool value) = 0;
    virtual bool getIsTitanAmbient() = 0;
    virtual void setConeInnerAngle(float value) = 0;
    virtual float getConeInnerAngle() = 0;
    virtual void setConeOuterAngle(float value) = 0;
    virtual float getConeOuterAngle() = 0;
    virtual void setConeOuterVolume(float value) = 0;
    virtual float getConeOuterVolume() = 0;
    virtual void setGlobalEffectLevel(float value) = 0;
    virtual float getGlobalEffectLevel() = 0;
    // Loads the samples.
    virtual void load() = 0;
    virtual void setSampleCount(int quality, int count) = 0;
    virtual int getSampleCount(int quality) = 0;
    virtual void setRandomMode(int mode) = 0;
    virtual int getRandomMode() = 0;
    virtual void setFlags(int flags) = 0;
    virtual int getFlags() = 0;
    virtual ISound* createSound() = 0;
    // Seconds of a sample; below 0 when unknown.
    virtual float getSampleLength(int sample) = 0;
    // The start and loop length of a sample, in seconds; false when unknown.
    virtual bool getSampleLoop(int sample, float& start, float& loopLength) = 0;

protected:
    ~ISoundData() override = default;
};

// The mixer behind the sound manager.
class ISoundSystem {
public:
    virtual int getQuality() = 0;
    // A new sound data (one reference for the caller).
    virtual ISoundData* createSoundData() = 0;
    virtual void setMasterVolume(float value) = 0;
    virtual float getMasterVolume() = 0;
    virtual void setListenerReverb(float value) = 0;
    virtual float getListenerReverb() = 0;
    virtual void setDopplerEffect(float value) = 0;
    virtual float getDopplerEffect() = 0;
    virtual void setListenerEnvironment(int environment) = 0;
    virtual void removeAllTriggers() = 0;
    virtual void setListenerParameter(const std::string& name, float value) = 0;
    virtual void setInteractiveMode(bool on) = 0;
    virtual bool getInteractiveMode() = 0;
    virtual bool playMusic() = 0;
    virtual bool stopMusic(float fadeTime) = 0;

protected:
    ~ISoundSystem() = default;
};

// The process-wide sound service.
class ISoundManager : public core::IRefCounted {
public:
    // A sound of the data, or null; the caller releases it.
    virtual ISound* createSound(ISoundData* data, world::IObject* owner) = 0;
    virtual ISoundSystem* getSoundSystem() = 0;
    virtual void playSound(const std::string& name) = 0;
    virtual void stopSound(const std::string& name) = 0;
    virtual void addSound(const std::string& name) = 0;
    virtual void addMenuSound(const std::string& name, const std::string& text, float volume, bool a, bool b) = 0;
    virtual int initialize(int a, const std::string& name, int b) = 0;
    virtual void addTrigger(const std::string& name) = 0;
    virtual void setProperty(const std::string& name, float value) = 0;
    virtual std::string getProperty(const std::string& name) = 0;
    virtual void setReverb(const std::string& name) = 0;
    virtual void tinnitusSetup(const std::string& name, float a, float b, float c, float d) = 0;
    virtual int getTinnitusLevel(int channel) = 0;
    virtual void startTinnitus() = 0;
    virtual void notifyLocalSoldierChange() = 0;
    virtual void notifyLocalSoldierDied() = 0;
    virtual void notifyLocalSoldierRevived() = 0;
    virtual void windSetup(const std::string& name, float value) = 0;
    virtual void setListenerUnobstructed() = 0;
    virtual void setListenerObstructed() = 0;
    virtual bool isPositionOutdoor(const math::Vec3* position) = 0;
    virtual void setShowStats(bool on) = 0;
    virtual bool getShowStats() = 0;
    virtual void setShowSoundSources(bool on) = 0;
    virtual bool getShowSoundSources() = 0;
    virtual void setVolumeForGroup(int group, float volume) = 0;
    virtual float getVolumeForGroup(int group) = 0;
    virtual void setGroupFlag(int group, bool on) = 0;
    virtual void setMuteLevel(int group, float level) = 0;
    virtual std::string getAllSoundTemplates() = 0;
    virtual void tweakTemplate(const std::string& name, float a, float b, float c, float d, float e, float f) = 0;
    virtual bool loadMusic(const std::string& name) = 0;

    // The sound module destroys its manager without consulting the count.
    ~ISoundManager() override = default;
};

} // namespace sound

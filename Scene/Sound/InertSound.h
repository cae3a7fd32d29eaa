/*
 * Most answers stand right here as one-line overrides; those needing a shared instance or an
 * interface check are defined in the source file. Setters drop their arguments, so a getter gives
 * the same answer whatever was set before. The sound and the data use a fixed reference count
 * because they are shared, while the manager takes its counting from core::RefCounted.
 */
#pragma once
// The inert sound objects of the dedicated server: a sound manager, sound
// system, sound data and sound whose every operation does nothing and answers
// zero, false, an empty text or one of the three shared inert objects. The
// manager is made by the sound module's init; the other three are shared
// instances that live as long as the program. Test doubles derive from them
// and override what they record.

#include "Scene/Sound/ISoundManager.h"

namespace sound {

// Holds no data of its own, so one instance can stand in for any number of sounds at once.
class InertSound : public ISound {
public:
    // The count is fixed at 1 and release never deletes, since the shared instance is a static
    // object. Callers can pair or repeat addRef and release as they would with a real sound. A
    // derived class inherits this too and is not freed by release unless it overrides it.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int interfaceId) override;
    void setFlags(int) override {}
    // Flags are not remembered: after setFlags(5) this still answers 0.
    int getFlags() override { return 0; }
    void selectSample(int) override {}
    void play() override {}
    void setFade(const float[3]) override {}
    bool selectSampleMode(int, bool) override { return false; }
    void stop() override {}
    void stopLooping() override {}
    // Stays false even after play. Code that starts a sound whenever it is not playing, such as
    // RotationSoundComponent::update, therefore calls play again on each step above its threshold,
    // which does nothing here.
    bool isPlaying() override { return false; }
    // The provider is not stored, so its lifetime does not matter to this object.
    void setTransformProvider(ISoundTransformProvider*) override {}
    // The address is neither kept nor read, here or in bindPitch.
    void bindVolume(const void*, const float*) override {}
    void bindPitch(const void*, const float*) override {}
    // Gives the shared data whichever data the caller made the sound from, so it cannot be used to
    // tell sounds apart.
    ISoundData* getSoundData() override;
};

// Sample definition that stores nothing. Since one instance serves all callers, keeping a value
// here would leak one template's settings into another.
class InertSoundData : public ISoundData {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    // Never reaches zero and never deletes, for the same reason as in InertSound.
    int release() override { return 1; }
    void* queryInterface(int interfaceId) override;
    const char* getName() override { return ""; }
    void setFileNames(const char* const*, int) override {}
    // Sets the count to 0 and returns null, so a loop over the names runs no steps.
    const char* const* getFileNames(int* count) override;
    void setLoopCount(int) override {}
    int getLoopCount() override { return 0; }
    void setVolume(float) override {}
    float getVolume() override { return 0.0f; }
    void setVolumeEnvelope(float, float, float, float, bool, unsigned, const float*) override {}
    // Zeroes the given outputs and returns null, the interface's answer for data without an
    // envelope.
    const float* getVolumeEnvelope(float* a, float* b, float* c, float* d, bool* flag, unsigned* count) override;
    void* getEnvelopeCurve() override { return nullptr; }
    void setPitch(float) override {}
    float getPitch() override { return 0.0f; }
    void setPitchEnvelope(float, float, float, float, bool, unsigned, const float*) override {}
    const float* getPitchEnvelope(float* a, float* b, float* c, float* d, bool* flag, unsigned* count) override;
    void setVolumeGroup(int) override {}
    int getVolumeGroup() override { return 0; }
    void setPan(float) override {}
    float getPan() override { return 0.0f; }
    void setMinDistance(float) override {}
    float getMinDistance() override { return 0.0f; }
    void setHalfVolumeDistance(float) override {}
    float getHalfVolumeDistance() override { return 0.0f; }
    void setIs3dSound(bool) override {}
    bool getIs3dSound() override { return false; }
    void setStopType(int) override {}
    int getStopType() override { return 0; }
    void setReverbLevel(float) override {}
    float getReverbLevel() override { return 0.0f; }
    void setPosition(const math::Vec3*) override {}
    // Returns an address rather than null, so callers may read the vector directly. It points into
    // this object and stays valid as long as the object does.
    const math::Vec3* getPosition() override { return &m_zero; }
    void setConeDirection(const math::Vec3*) override {}
    const math::Vec3* getConeDirection() override { return &m_zero; }
    void setSoundRadius(float) override {}
    float getSoundRadius() override { return 0.0f; }
    void setIsTitanAmbient(bool) override {}
    bool getIsTitanAmbient() override { return false; }
    void setConeInnerAngle(float) override {}
    float getConeInnerAngle() override { return 0.0f; }
    void setConeOuterAngle(float) override {}
    float getConeOuterAngle() override { return 0.0f; }
    void setConeOuterVolume(float) override {}
    float getConeOuterVolume() override { return 0.0f; }
    void setGlobalEffectLevel(float) override {}
    float getGlobalEffectLevel() override { return 0.0f; }
    void load() override {}
    void setSampleCount(int, int) override {}
    int getSampleCount(int) override { return 0; }
    void setRandomMode(int) override {}
    int getRandomMode() override { return 0; }
    void setFlags(int) override {}
    int getFlags() override { return 0; }
    ISound* createSound() override;
    // A negative length means unknown under the interface; 0 would read as a real, empty sample.
    float getSampleLength(int) override { return -1.0f; }
    // Leaves start and loopLength untouched, so a caller must test the result before reading them.
    bool getSampleLoop(int, float&, float&) override { return false; }

private:
    // Serves both getPosition and getConeDirection. Being const, it cannot be changed through
    // either, and it also rules out copy assignment of the class.
    const math::Vec3 m_zero{};
};

// Has no reference counting, as ISoundSystem declares none. The interface's destructor is
// protected, so nobody can delete it through an ISoundSystem pointer.
class InertSoundSystem : public ISoundSystem {
public:
    // SQHigh has the value 0, so this matches the zero answers elsewhere while being a valid
    // quality level.
    int getQuality() override { return SQHigh; }
    // Each call returns the same object, not a new one; the fixed count lets every caller release
    // its reference as usual.
    ISoundData* createSoundData() override;
    void setMasterVolume(float) override {}
    float getMasterVolume() override { return 0.0f; }
    void setListenerReverb(float) override {}
    float getListenerReverb() override { return 0.0f; }
    void setDopplerEffect(float) override {}
    float getDopplerEffect() override { return 0.0f; }
    void setListenerEnvironment(int) override {}
    void removeAllTriggers() override {}
    void setListenerParameter(const std::string&, float) override {}
    void setInteractiveMode(bool) override {}
    bool getInteractiveMode() override { return false; }
    // Reports success although nothing plays, whereas stopMusic reports false.
    bool playMusic() override { return true; }
    bool stopMusic(float) override { return false; }
};

// The one inert class with inherited counting, because the sound module makes it with new and
// deletes it in deinit.
class InertSoundManager : public core::RefCounted<ISoundManager> {
public:
    // Answers itself for 1 and kIdSoundManager.
    void* queryInterface(int interfaceId) override;
    // Ignores both arguments, so null data or a null owner is accepted and the result is still a
    // usable sound.
    ISound* createSound(ISoundData*, world::IObject*) override;
    ISoundSystem* getSoundSystem() override;
    void playSound(const std::string&) override {}
    void stopSound(const std::string&) override {}
    void addSound(const std::string&) override {}
    void addMenuSound(const std::string&, const std::string&, float, bool, bool) override {}
    int initialize(int, const std::string&, int) override { return 0; }
    void addTrigger(const std::string&) override {}
    void setProperty(const std::string&, float) override {}
    std::string getProperty(const std::string&) override { return std::string(); }
    void setReverb(const std::string&) override {}
    void tinnitusSetup(const std::string&, float, float, float, float) override {}
    int getTinnitusLevel(int) override { return 0; }
    void startTinnitus() override {}
    void notifyLocalSoldierChange() override {}
    void notifyLocalSoldierDied() override {}
    void notifyLocalSoldierRevived() override {}
    void windSetup(const std::string&, float) override {}
    void setListenerUnobstructed() override {}
    void setListenerObstructed() override {}
    // Counts every position as outdoors; the pointer is not read, so null is accepted.
    bool isPositionOutdoor(const math::Vec3*) override { return true; }
    void setShowStats(bool) override {}
    bool getShowStats() override { return false; }
    void setShowSoundSources(bool) override {}
    bool getShowSoundSources() override { return false; }
    void setVolumeForGroup(int, float) override {}
    float getVolumeForGroup(int) override { return 0.0f; }
    void setGroupFlag(int, bool) override {}
    void setMuteLevel(int, float) override {}
    std::string getAllSoundTemplates() override { return std::string(); }
    void tweakTemplate(const std::string&, float, float, float, float, float, float) override {}
    // Answers true without loading, so scripts or code that check for success carry on.
    bool loadMusic(const std::string&) override { return true; }
};

// The shared instances.
InertSound& inertSound();
InertSoundData& inertSoundData();
// Like its two siblings, it hands out a reference to an object the caller must not delete.
InertSoundSystem& inertSoundSystem();

} // namespace sound

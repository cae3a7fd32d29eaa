#pragma once
// The Sound template (type "Sound"): a thin front for one sound data, which
// it asks the sound system for when it is made. Most settings live in the
// sound data; volume, pitch, the two distances, reverb level, sound radius and
// the Titan-ambient flag are also cached here. It makes no world object: its
// createObject and preCache only load the samples. On the dedicated server
// the sound data is the inert one, which keeps nothing.

#include "Core/Math/Matrix.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Sound/ISoundManager.h"

#include <string>

namespace sound {

constexpr int kClassIdSoundTemplate = 9986001;
constexpr int kIdSoundTemplate = 9986002;
// Set on every sound template when it is made (no console property names
// it): the template manager numbers sound templates in the high id range.
constexpr std::uint32_t kSoundTemplateFlag = world::TFHighIdRange;

// The sound template's own operations.
class ISoundTemplate : public core::IRefCounted {
public:
    virtual void preload() = 0;
    virtual void setSoundFilename(const std::string& text) = 0;
    virtual std::string getSoundFilename() = 0;
    virtual void setVolumeEnvelope(const std::string& text) = 0;
    virtual std::string getVolumeEnvelope() = 0;
    virtual void setPitchEnvelope(const std::string& text) = 0;
    virtual std::string getPitchEnvelope() = 0;
    virtual void setLoopCount(int count) = 0;
    virtual int getLoopCount() = 0;
    virtual void setVolume(float value) = 0;
    virtual float getVolume() = 0;
    virtual void setPitch(float value) = 0;
    virtual float getPitch() = 0;
    virtual void setMinDistance(float value) = 0;
    virtual float getMinDistance() = 0;
    virtual void setHalfVolumeDistance(float value) = 0;
    virtual float getHalfVolumeDistance() = 0;
    virtual void setReverbLevel(float value) = 0;
    virtual float getReverbLevel() = 0;
    virtual void setSoundRadius(float value) = 0;
    virtual float getSoundRadius() = 0;
    virtual void setIsTitanAmbient(bool value) = 0;
    virtual bool getIsTitanAmbient() = 0;
    virtual void setLowSamples(int count) = 0;
    virtual int getLowSamples() = 0;
    virtual void setMediumSamples(int count) = 0;
    virtual int getMediumSamples() = 0;
    // Position from the matrix's translation row, cone direction from its
    // row 2; null does nothing.
    virtual void setTransformation(const math::Mat4* transformation) = 0;
    virtual ISoundData* getSoundData() = 0;

protected:
    ~ISoundTemplate() override = default;
};

class SoundTemplate final : public world::ObjectTemplate, public ISoundTemplate {
public:
    SoundTemplate();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    void postCreate() override;
    // The binary form is not kept: both answer false and touch nothing.
    bool write(io::IStream& stream) override;
    bool read(io::IStream& stream) override;
    // Loads the samples; makes no object.
    world::IObject* createObject() override;
    void preCache() override;
    bool saveConsoleLines(std::ostream& stream) override;

    void preload() override;
    void setSoundFilename(const std::string& text) override;
    std::string getSoundFilename() override;
    void setVolumeEnvelope(const std::string& text) override;
    std::string getVolumeEnvelope() override;
    void setPitchEnvelope(const std::string& text) override;
    std::string getPitchEnvelope() override;
    void setLoopCount(int count) override;
    int getLoopCount() override;
    void setVolume(float value) override;
    float getVolume() override { return m_volume; }
    void setPitch(float value) override;
    float getPitch() override { return m_pitch; }
    void setMinDistance(float value) override;
    float getMinDistance() override { return m_minDistance; }
    void setHalfVolumeDistance(float value) override;
    float getHalfVolumeDistance() override { return m_halfVolumeDistance; }
    void setReverbLevel(float value) override;
    float getReverbLevel() override { return m_reverbLevel; }
    void setSoundRadius(float value) override;
    float getSoundRadius() override { return m_soundRadius; }
    void setIsTitanAmbient(bool value) override;
    bool getIsTitanAmbient() override { return m_isTitanAmbient; }
    void setLowSamples(int count) override;
    int getLowSamples() override;
    void setMediumSamples(int count) override;
    int getMediumSamples() override;
    void setTransformation(const math::Mat4* transformation) override;
    ISoundData* getSoundData() override { return m_data; }

    void setRandomMode(int mode);
    int getRandomMode();
    bool getSkipLoad() const { return m_skipLoad; }
    // What setHalfVolumeDistance passes to the sound data for the value: a
    // value of (nearly) 0 stands for twice the minimum distance.
    float passedHalfVolumeDistance(float value) const;

    // A value set through a property command that the sound data did not
    // keep: the first such property refuses the template's save, since the
    // saved text would lose it.
    void noteDroppedValue(const char* property);
    const std::string& getDroppedValue() const { return m_droppedValue; }

private:
    ~SoundTemplate() override;

    // False (with an error line) for a value that is no finite number.
    bool acceptFinite(const char* property, float value);

    int m_refCount = 1;
    ISoundData* m_data = nullptr;
    float m_volume = 0.0f;
    float m_pitch = 0.0f;
    float m_minDistance = 0.0f;
    float m_halfVolumeDistance = 0.0f;
    float m_reverbLevel = 0.0f;
    float m_soundRadius = 0.0f;
    bool m_isTitanAmbient = false;
    // Multipliers of the cached values as they are passed on; nothing here
    // changes them.
    float m_volumeScale = 1.0f;
    float m_pitchScale = 1.0f;
    float m_minDistanceScale = 1.0f;
    float m_halfVolumeDistanceScale = 1.0f;
    float m_reverbLevelScale = 1.0f;
    float m_soundRadiusScale = 1.0f;
    bool m_skipLoad = false;
    std::string m_droppedValue;
};

} // namespace sound

/*
 * Holds a sound's settings between console text and one sound data, which the constructor gets
 * from the current manager's sound system and the destructor releases. Setters of the cached
 * floats refuse non-finite values, store the raw value and hand the data that value times its
 * multiplier; other settings go straight to the data. postCreate must run before the first
 * preload, because it decides from the name whether samples load. Saving reads the sound data
 * rather than the cached members, so a template without data cannot be saved.
 */
#include "Scene/Sound/SoundTemplate.h"

#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/SaveRefusal.h"
#include "Scene/Sound/SoundModule.h"
#include "Scene/Sound/SoundTextForms.h"

#include <cmath>
#include <ostream>
#include <vector>

namespace sound {

namespace {

// The machine epsilon of float; a magnitude no greater than this counts as zero in differs and in
// passedHalfVolumeDistance.
constexpr float kEpsilon = 1.1920929e-7f;
// Answered by the getters when the data has no envelope. The save does not use these defaults and
// simply leaves the line out.
const char* const kDefaultVolumeEnvelope = "0/1/0/1/0/0/";
const char* const kDefaultPitchEnvelope = "0/1/0.1/3.0/0/0/";

// The text must be longer than the suffix, so a name that is just "_Reload3P" does not match. The
// length test also keeps the subtraction from wrapping below zero.
bool endsWithNoCase(const std::string& text, const char* suffix)
{
    const std::size_t n = std::char_traits<char>::length(suffix);
    return text.size() > n && core::equalsNoCase(text.substr(text.size() - n), suffix);
}

using EnvelopeSetter = void (ISoundData::*)(float, float, float, float, bool, unsigned, const float*);
using EnvelopeGetter = const float* (ISoundData::*)(float*, float*, float*, float*, bool*, unsigned*);

// Volume and pitch envelopes share this through the setter pointer; property and templateName
// serve only the error line. The text is read in full before the data is touched, so a refused
// text changes nothing.
void applyEnvelope(ISoundData* data, EnvelopeSetter set, const std::string& text, const char* property,
                   const std::string& templateName)
{
    if (!data)
        return;
    SoundEnvelope e;
    switch (readSoundEnvelope(text, e)) {
    case EnvelopeRead::Applied:
        (data->*set)(e.a, e.b, e.c, e.d, e.flag, e.pointCount(), e.points.empty() ? nullptr : e.points.data());
        break;
    case EnvelopeRead::NotFinite:
        QV_LOG << "Error: ObjectTemplate." << property << ": " << templateName
               << ": a value that is not a finite number is refused; the envelope stays as it was";
        break;
    // An incomplete text is dropped without a message, and the data keeps its envelope.
    case EnvelopeRead::Incomplete:
        break;
    }
}

// The envelope's text, or empty when the data has none.
std::string envelopeText(ISoundData* data, EnvelopeGetter get)
{
    if (!data)
        return std::string();
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    bool flag = false;
    unsigned count = 0;
    // The returned pointer alone decides: null means no envelope, whatever was written to the
    // other outputs.
    const float* points = (data->*get)(&a, &b, &c, &d, &flag, &count);
    return points ? writeSoundEnvelope(a, b, c, d, flag, count, points) : std::string();
}

// Tells whether a vector is away from zero on at least one axis. Null answers false, so a caller
// may dereference the pointer after a true answer.
bool differs(const math::Vec3* v)
{
    return v && (std::fabs(v->x) > kEpsilon || std::fabs(v->y) > kEpsilon || std::fabs(v->z) > kEpsilon);
}

void appendLine(std::string& text, const char* name, const std::string& value)
{
    world::appendTemplateLine(text, name, value);
}

std::string floatText(float value)
{
    return world::templateFloatText(value);
}

std::string vecText(const math::Vec3& v)
{
    std::string out;
    const float values[3] = {v.x, v.y, v.z};
    io::appendConsoleFloats(out, values, 3);
    return out;
}

} // namespace

SoundTemplate::SoundTemplate()
{
    // Either step may yield null, and the template then lives on without data. The reference from
    // createSoundData is kept as it is, without an addRef, and balanced by the single release in
    // the destructor.
    if (ISoundManager* manager = getSoundManager())
        if (ISoundSystem* system = manager->getSoundSystem())
            m_data = system->createSoundData();
    // Seeds the cached values from the data's own defaults, so that the getters agree with the
    // data before the first set. Without data they stay 0 and false.
    if (m_data) {
        m_volume = m_data->getVolume();
        m_pitch = m_data->getPitch();
        m_minDistance = m_data->getMinDistance();
        m_halfVolumeDistance = m_data->getHalfVolumeDistance();
        m_reverbLevel = m_data->getReverbLevel();
        m_soundRadius = m_data->getSoundRadius();
        m_isTitanAmbient = m_data->getIsTitanAmbient();
    }
    updateFlags(kSoundTemplateFlag, 0);
}

SoundTemplate::~SoundTemplate()
{
    if (m_data)
        m_data->release();
}

// The count starts at 1, so whoever creates the template already owns a reference and must not add
// one for itself.
int SoundTemplate::addRef()
{
    return ++m_refCount;
}

int SoundTemplate::getRefCount()
{
    return m_refCount;
}

int SoundTemplate::release()
{
    // The count is copied first because the member no longer exists after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* SoundTemplate::queryInterface(int interfaceId)
{
    // The cast matters: with two base classes the ISoundTemplate part has its own address, and a
    // plain this would give the caller the wrong pointer. No reference is added here.
    if (interfaceId == kIdSoundTemplate)
        return static_cast<ISoundTemplate*>(this);
    return ObjectTemplate::queryInterface(interfaceId);
}

int SoundTemplate::getClassId()
{
    return kClassIdSoundTemplate;
}

world::IObjectTemplate* SoundTemplate::castToClass(int classId)
{
    return classId == kClassIdSoundTemplate || classId == world::kClassIdObjectTemplate ? this : nullptr;
}

void SoundTemplate::postCreate()
{
    ISoundManager* manager = getSoundManager();
    ISoundSystem* system = manager ? manager->getSoundSystem() : nullptr;
    // The name rules below apply only at low quality; at other levels, or without a sound system,
    // the template stays as made.
    if (!system || system->getQuality() != SQLow)
        return;
    // At low quality a name such as "Rifle_Reload3P", in any letter case, makes every later
    // preload return at once.
    for (const char* suffix : {"_Reload3P", "_Deploy3P"})
        if (endsWithNoCase(m_name, suffix)) {
            m_skipLoad = true;
            return;
        }
    // Adds the bit of value 2 and keeps the flags already set.
    if (m_data && endsWithNoCase(m_name, "_Fire1P_Outdoor"))
        m_data->setFlags(m_data->getFlags() | 2);
}

bool SoundTemplate::write(io::IStream&)
{
    return false;
}

bool SoundTemplate::read(io::IStream&)
{
    return false;
}

world::IObject* SoundTemplate::createObject()
{
    preload();
    return nullptr;
}

void SoundTemplate::preCache()
{
    preload();
}

void SoundTemplate::preload()
{
    // A skipped template is not marked as used either, since the return comes before updateFlags.
    if (m_skipLoad)
        return;
    if (m_data)
        m_data->load();
    // The mark is set even when there is no data to load.
    updateFlags(world::TFTemplateHasBeenUsed, 0);
}

// Setters call this before they touch anything, so a NaN or infinity reaches neither the cached
// member nor the data.
bool SoundTemplate::acceptFinite(const char* property, float value)
{
    if (std::isfinite(value))
        return true;
    QV_LOG << "Error: ObjectTemplate." << property << ": " << m_name
           << ": a value that is not a finite number is refused; the template keeps its value";
    return false;
}

void SoundTemplate::noteDroppedValue(const char* property)
{
    // Only the first property is remembered, and nothing in this class clears it, so one dropped
    // value blocks saving for the rest of the template's life.
    if (m_droppedValue.empty())
        m_droppedValue = property;
}

// --- file names and envelopes ----------------------------------------------------

void SoundTemplate::setSoundFilename(const std::string& text)
{
    if (!m_data)
        return;
    const std::vector<std::string> names = splitSoundFileNames(text);
    // These pointers borrow from names, which must stay alive and unchanged until setFileNames
    // returns.
    std::vector<const char*> pointers;
    pointers.reserve(names.size());
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    m_data->setFileNames(pointers.data(), static_cast<int>(pointers.size()));
}

std::string SoundTemplate::getSoundFilename()
{
    if (!m_data)
        return std::string();
    int count = 0;
    const char* const* names = m_data->getFileNames(&count);
    return joinSoundFileNames(names, count);
}

void SoundTemplate::setVolumeEnvelope(const std::string& text)
{
    applyEnvelope(m_data, &ISoundData::setVolumeEnvelope, text, "volumeEnvelope", m_name);
}

std::string SoundTemplate::getVolumeEnvelope()
{
    const std::string text = envelopeText(m_data, &ISoundData::getVolumeEnvelope);
    return text.empty() ? kDefaultVolumeEnvelope : text;
}

void SoundTemplate::setPitchEnvelope(const std::string& text)
{
    applyEnvelope(m_data, &ISoundData::setPitchEnvelope, text, "pitchEnvelope", m_name);
}

std::string SoundTemplate::getPitchEnvelope()
{
    const std::string text = envelopeText(m_data, &ISoundData::getPitchEnvelope);
    return text.empty() ? kDefaultPitchEnvelope : text;
}

// --- values ------------------------------------------------------------------------

void SoundTemplate::setLoopCount(int count)
{
    if (m_data)
        m_data->setLoopCount(count);
}

int SoundTemplate::getLoopCount()
{
    return m_data ? m_data->getLoopCount() : 0;
}

// The pattern of the cached floats: the raw value is stored and answered by the getter, while the
// data receives the product with the multiplier.
void SoundTemplate::setVolume(float value)
{
    if (!acceptFinite("volume", value))
        return;
    m_volume = value;
    if (m_data)
        m_data->setVolume(value * m_volumeScale);
}

void SoundTemplate::setPitch(float value)
{
    if (!acceptFinite("pitch", value))
        return;
    m_pitch = value;
    if (m_data)
        m_data->setPitch(value * m_pitchScale);
}

void SoundTemplate::setMinDistance(float value)
{
    if (!acceptFinite("minDistance", value))
        return;
    // A half-volume distance of 0 is resolved when it is set, not here, so the minimum distance
    // should be set first.
    m_minDistance = value;
    if (m_data)
        m_data->setMinDistance(value * m_minDistanceScale);
}

void SoundTemplate::setHalfVolumeDistance(float value)
{
    if (!acceptFinite("halfVolumeDistance", value))
        return;
    // The cache keeps what was asked for. With a minimum distance of 5, setting 0 leaves the
    // getter at 0 while the data receives 10.
    m_halfVolumeDistance = value;
    if (m_data)
        m_data->setHalfVolumeDistance(passedHalfVolumeDistance(value));
}

float SoundTemplate::passedHalfVolumeDistance(float value) const
{
    // With a minimum distance of 5 and multipliers of 1, a value of 0 gives 2 × 5 = 10, and 8
    // stays 8.
    const float distance = std::fabs(value) <= kEpsilon ? 2.0f * m_minDistance * m_minDistanceScale : value;
    return distance * m_halfVolumeDistanceScale;
}

void SoundTemplate::setReverbLevel(float value)
{
    if (!acceptFinite("reverbLevel", value))
        return;
    m_reverbLevel = value;
    if (m_data)
        m_data->setReverbLevel(value * m_reverbLevelScale);
}

void SoundTemplate::setSoundRadius(float value)
{
    if (!acceptFinite("soundRadius", value))
        return;
    m_soundRadius = value;
    if (m_data)
        m_data->setSoundRadius(value * m_soundRadiusScale);
}

void SoundTemplate::setIsTitanAmbient(bool value)
{
    m_isTitanAmbient = value;
    if (m_data)
        m_data->setIsTitanAmbient(value);
}

void SoundTemplate::setLowSamples(int count)
{
    // Sample counts have no cached copy, so without data the value is lost and the getter answers
    // 0.
    if (m_data)
        m_data->setSampleCount(SQLow, count);
}

int SoundTemplate::getLowSamples()
{
    return m_data ? m_data->getSampleCount(SQLow) : 0;
}

void SoundTemplate::setMediumSamples(int count)
{
    if (m_data)
        m_data->setSampleCount(SQMedium, count);
}

int SoundTemplate::getMediumSamples()
{
    return m_data ? m_data->getSampleCount(SQMedium) : 0;
}

void SoundTemplate::setTransformation(const math::Mat4* transformation)
{
    if (!transformation || !m_data)
        return;
    const float* m = transformation->m;
    // The direction is passed on without normalising, so a scaled matrix gives a vector of another
    // length. Both vectors are locals, and their addresses are valid only during the calls.
    const math::Vec3 position{m[12], m[13], m[14]};
    const math::Vec3 direction{m[8], m[9], m[10]};
    m_data->setPosition(&position);
    m_data->setConeDirection(&direction);
}

void SoundTemplate::setRandomMode(int mode)
{
    if (m_data)
        m_data->setRandomMode(mode);
}

int SoundTemplate::getRandomMode()
{
    return m_data ? m_data->getRandomMode() : 0;
}

// --- save --------------------------------------------------------------------------

bool SoundTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!m_data)
        return false;
    // Checked before the first line is written, so a refused template leaves no partial text in
    // the stream.
    if (!m_droppedValue.empty()) {
        world::noteSaveRefusal(m_name, m_droppedValue);
        return false;
    }
    if (!ObjectTemplate::saveConsoleLines(stream))
        return false;
    // An empty name ends the save successfully with only the base class's lines; a null name
    // carries on.
    const char* name = m_data->getName();
    if (name && !*name)
        return true;
    ISoundData* d = m_data;
    std::string text;
    // A negative count gets no line, while 0 is written.
    if (getLowSamples() >= 0)
        appendLine(text, "lowSamples", std::to_string(getLowSamples()));
    if (getMediumSamples() >= 0)
        appendLine(text, "mediumSamples", std::to_string(getMediumSamples()));
    appendLine(text, "soundFilename", "\"" + getSoundFilename() + "\"");
    // The cast writes a negative count as a large number: -1 becomes 4294967295 with a 32-bit
    // unsigned.
    appendLine(text, "loopCount", std::to_string(static_cast<unsigned>(d->getLoopCount())));
    const bool is3d = d->getIs3dSound();
    appendLine(text, "is3dSound", is3d ? "1" : "0");
    appendLine(text, "stopType", std::to_string(d->getStopType()));
    appendLine(text, "volume", floatText(d->getVolume()));
    appendLine(text, "pitch", floatText(d->getPitch()));
    if (!is3d)
        appendLine(text, "pan", floatText(d->getPan()));
    appendLine(text, "reverbLevel", floatText(d->getReverbLevel()));
    const std::string pitchEnvelope = envelopeText(d, &ISoundData::getPitchEnvelope);
    if (!pitchEnvelope.empty())
        appendLine(text, "pitchEnvelope", pitchEnvelope);
    const std::string volumeEnvelope = envelopeText(d, &ISoundData::getVolumeEnvelope);
    if (!volumeEnvelope.empty())
        appendLine(text, "volumeEnvelope", volumeEnvelope);
    if (differs(d->getPosition()))
        appendLine(text, "position", vecText(*d->getPosition()));
    // Written before halfVolumeDistance, so that text read back in order has the minimum in place
    // when a distance of 0 is resolved.
    if (d->getMinDistance() != 1.0f)
        appendLine(text, "minDistance", floatText(d->getMinDistance()));
    if (is3d) {
        appendLine(text, "halfVolumeDistance", floatText(d->getHalfVolumeDistance()));
        const float inner = d->getConeInnerAngle();
        // An inner angle of 360 or more drops all the cone lines. With inner 90, outer 360 and
        // outer volume 0.2, the angle 90 and the volume 0.2 are written and the outer angle is
        // left out.
        if (inner < 360.0f) {
            if (differs(d->getConeDirection()))
                appendLine(text, "coneDirection", vecText(*d->getConeDirection()));
            appendLine(text, "coneInnerAngle", floatText(inner));
            if (d->getConeOuterAngle() != 360.0f)
                appendLine(text, "coneOuterAngle", floatText(d->getConeOuterAngle()));
            if (d->getConeOuterVolume() != 1.0f)
                appendLine(text, "coneOuterVolume", floatText(d->getConeOuterVolume()));
        }
    }
    if (d->getSoundRadius() > 0.0f)
        appendLine(text, "soundRadius", floatText(d->getSoundRadius()));
    if (d->getGlobalEffectLevel() != 1.0f)
        appendLine(text, "globalEffectLevel", floatText(d->getGlobalEffectLevel()));
    // Mode 1 is the one left out; mode 0 is written.
    if (d->getRandomMode() != 1)
        appendLine(text, "randomMode", std::to_string(d->getRandomMode()));
    if (d->getIsTitanAmbient())
        appendLine(text, "isTitanAmbient", "1");
    // The sound's own lines are gathered in one string and written in a single call, whose result
    // becomes the result of the save.
    return world::writeConsoleText(stream, text);
}

} // namespace sound

// The Sound template's 24 property commands of the console object
// "ObjectTemplate" (category 17, "Sound"). Group A acts on the active
// template while it is a Sound template; group B also needs its sound data.
// A value set here that the sound data does not keep is noted on the
// template, whose save then refuses (its text would lose the value).

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Sound/SoundModule.h"
#include "Scene/Sound/SoundTemplate.h"
#include "Scene/Sound/SoundTextForms.h"

#include <cmath>

namespace sound {

namespace {


// The class id passed in is what makes the downcast valid, so the two must change together. The
// template is looked up afresh on each call and no reference is taken, so the pointer should not
// be kept beyond the command.
SoundTemplate* activeSound()
{
    return static_cast<SoundTemplate*>(world::getActiveTemplate(kClassIdSoundTemplate));
}

// Null has two causes: no active sound template, or one that was made without sound data.
ISoundData* activeSoundData()
{
    SoundTemplate* t = activeSound();
    return t ? t->getSoundData() : nullptr;
}

// The condition for commands that can work on the template alone, even when it has no data.
bool groupA()
{
    return activeSound() != nullptr;
}

// True only when groupA is true as well, since the data is reached through the active template.
bool groupB()
{
    return activeSoundData() != nullptr;
}

// The comparison is exact on purpose of the check: a value the data rounds or clamps counts as not
// kept. NaN, which never equals itself, is refused before a comparison is made.
bool same(float a, float b)
{
    return a == b;
}
bool same(int a, int b)
{
    return a == b;
}
bool same(bool a, bool b)
{
    return a == b;
}
// A difference on a single axis is enough to make the vectors differ.
bool same(const math::Vec3& a, const math::Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// One overload for each value type used by the command templates below, so that the same setter
// code compiles for float, int, bool and vector. A new value type needs its own overload here and
// in same.
bool finiteValue(float v)
{
    return std::isfinite(v);
}
bool finiteValue(int)
{
    return true;
}
bool finiteValue(bool)
{
    return true;
}
// One non-finite component refuses the whole vector; there is no partial set.
bool finiteValue(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Call it after the setter, with what the data answers now and what it was given. A mismatch does
// not undo the set; it only blocks a later save.
template <class V>
void keptOrNoted(SoundTemplate* t, const char* name, const V& kept, const V& wanted)
{
    if (!same(kept, wanted))
        t->noteDroppedValue(name);
}

// True means refused and already logged, so the caller must return. Because this runs before the
// template's own setter, which makes the same test, the error is logged once and not twice.
template <class V>
bool refuseNotFinite(SoundTemplate* t, const char* name, const V& value)
{
    if (finiteValue(value))
        return false;
    QV_LOG << "Error: ObjectTemplate." << name << ": " << t->getName()
           << ": a value that is not a finite number is refused; the template keeps its value";
    return true;
}

// --- group A: the template's own operations ---------------------------------------

template <const char* Name, class V, V (SoundTemplate::*Get)(), void (SoundTemplate::*Set)(V),
          V (ISoundData::*DataGet)()>
struct TemplateValue {
    // Asks the template, so for the cached properties it answers the raw value and not what the
    // data holds. Without an active sound template the answer is 0 or false.
    static V get()
    {
        SoundTemplate* t = activeSound();
        return t ? (t->*Get)() : V{};
    }
    static void set(V value)
    {
        SoundTemplate* t = activeSound();
        if (!t || refuseNotFinite(t, Name, value))
            return;
        (t->*Set)(value);
        // The unscaled value is compared with what the data answers, which holds only while the
        // multipliers are 1. With a volume multiplier of 2, setting 0.5 would make the data answer
        // 1.0, and the value would be noted as dropped. Without data nothing is noted, but such a
        // template cannot be saved anyway.
        if (ISoundData* d = t->getSoundData())
            keptOrNoted(t, Name, (d->*DataGet)(), value);
    }
};

// The cached values: the data is given value × multiplier (1 here).
constexpr char kVolume[] = "volume";
// The names are arrays because a string literal cannot be a template argument. Each must match the
// property name registered below, since it appears in the error line and in the save's refusal.
constexpr char kPitch[] = "pitch";
constexpr char kMinDistance[] = "minDistance";
constexpr char kReverbLevel[] = "reverbLevel";
constexpr char kSoundRadius[] = "soundRadius";
constexpr char kIsTitanAmbient[] = "isTitanAmbient";
constexpr char kLoopCount[] = "loopCount";
constexpr char kRandomMode[] = "randomMode";

using Volume = TemplateValue<kVolume, float, &SoundTemplate::getVolume, &SoundTemplate::setVolume, &ISoundData::getVolume>;
using Pitch = TemplateValue<kPitch, float, &SoundTemplate::getPitch, &SoundTemplate::setPitch, &ISoundData::getPitch>;
using MinDistance = TemplateValue<kMinDistance, float, &SoundTemplate::getMinDistance, &SoundTemplate::setMinDistance,
                                  &ISoundData::getMinDistance>;
using ReverbLevel = TemplateValue<kReverbLevel, float, &SoundTemplate::getReverbLevel, &SoundTemplate::setReverbLevel,
                                  &ISoundData::getReverbLevel>;
using SoundRadius = TemplateValue<kSoundRadius, float, &SoundTemplate::getSoundRadius, &SoundTemplate::setSoundRadius,
                                  &ISoundData::getSoundRadius>;
using IsTitanAmbient = TemplateValue<kIsTitanAmbient, bool, &SoundTemplate::getIsTitanAmbient,
                                     &SoundTemplate::setIsTitanAmbient, &ISoundData::getIsTitanAmbient>;
using LoopCount = TemplateValue<kLoopCount, int, &SoundTemplate::getLoopCount, &SoundTemplate::setLoopCount,
                                &ISoundData::getLoopCount>;
using RandomMode = TemplateValue<kRandomMode, int, &SoundTemplate::getRandomMode, &SoundTemplate::setRandomMode,
                                 &ISoundData::getRandomMode>;

float getHalfVolumeDistance()
{
    SoundTemplate* t = activeSound();
    return t ? t->getHalfVolumeDistance() : 0.0f;
}

// Kept apart from TemplateValue because the data may rightly hold something other than the value
// typed.
void setHalfVolumeDistance(float value)
{
    SoundTemplate* t = activeSound();
    if (!t || refuseNotFinite(t, "halfVolumeDistance", value))
        return;
    t->setHalfVolumeDistance(value);
    // Compared with the distance actually passed on: for 0 and a minimum distance of 5 the data
    // should answer 10. The minimum must not change between the set and this call, as the result
    // is computed from it again.
    const float passed = t->passedHalfVolumeDistance(value);
    if (ISoundData* d = t->getSoundData())
        keptOrNoted(t, "halfVolumeDistance", d->getHalfVolumeDistance(), passed);
}

// Reads and compares the data's count directly, but sets it through the template.
template <int Quality, const char* Name>
struct SampleCount {
    static int get()
    {
        ISoundData* d = activeSoundData();
        return d ? d->getSampleCount(Quality) : 0;
    }
    static void set(int count)
    {
        SoundTemplate* t = activeSound();
        if (!t)
            return;
        // Anything but SQLow goes to the medium setter, so the template fits only SQLow and
        // SQMedium. Another level would set one count and check a different one.
        if (Quality == SQLow)
            t->setLowSamples(count);
        else
            t->setMediumSamples(count);
        if (ISoundData* d = t->getSoundData())
            keptOrNoted(t, Name, d->getSampleCount(Quality), count);
    }
};
constexpr char kLowSamples[] = "lowSamples";
constexpr char kMediumSamples[] = "mediumSamples";

std::string getSoundFilename()
{
    SoundTemplate* t = activeSound();
    return t ? t->getSoundFilename() : std::string();
}

// Both sides of the check pass through joinSoundFileNames, so a difference in how the text was
// typed does not count as a loss; only a different list of names does.
void setSoundFilename(const std::string& text)
{
    SoundTemplate* t = activeSound();
    if (!t)
        return;
    t->setSoundFilename(text);
    // What the data should now answer: the names as the list joins them.
    const std::vector<std::string> names = splitSoundFileNames(text);
    // The pointers borrow from names, which must outlive the join below.
    std::vector<const char*> pointers;
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    // The data is tested first because without it getSoundFilename answers an empty text, which
    // would look like a dropped value.
    if (t->getSoundData() && t->getSoundFilename() != joinSoundFileNames(pointers.data(), static_cast<int>(pointers.size())))
        t->noteDroppedValue("soundFilename");
}

using EnvelopeGetter = const float* (ISoundData::*)(float*, float*, float*, float*, bool*, unsigned*);

// Whether the data answers the envelope it was given.
bool envelopeKept(ISoundData* d, EnvelopeGetter get, const SoundEnvelope& e)
{
    float a = 0.0f, b = 0.0f, c = 0.0f, dd = 0.0f;
    bool flag = false;
    unsigned count = 0;
    const float* points = (d->*get)(&a, &b, &c, &dd, &flag, &count);
    // The counts must agree before the loop below reads the data's points at the indexes of the
    // given ones.
    if (a != e.a || b != e.b || c != e.c || dd != e.d || flag != e.flag || count != e.pointCount())
        return false;
    // An envelope without points is kept once the other values match, even if the data answers a
    // null pointer.
    if (e.points.empty())
        return true;
    if (!points)
        return false;
    // Points are compared exactly, so one rounded value makes the envelope count as not kept.
    for (std::size_t i = 0; i < e.points.size(); ++i)
        if (points[i] != e.points[i])
            return false;
    return true;
}

// Serves both envelopes. The getter goes through the template and so shows the default text when
// the data has no envelope.
template <const char* Name, std::string (SoundTemplate::*Get)(), void (SoundTemplate::*Set)(const std::string&),
          EnvelopeGetter DataGet>
struct Envelope {
    static std::string get()
    {
        SoundTemplate* t = activeSound();
        return t ? (t->*Get)() : std::string();
    }
    static void set(const std::string& text)
    {
        SoundTemplate* t = activeSound();
        if (!t)
            return;
        (t->*Set)(text);
        // The setter reports nothing, so the text is read a second time to learn what should have
        // arrived. Only an applied reading is checked: a non-finite or incomplete text never
        // reached the data, so there is nothing to lose.
        SoundEnvelope e;
        ISoundData* d = t->getSoundData();
        if (d && readSoundEnvelope(text, e) == EnvelopeRead::Applied && !envelopeKept(d, DataGet, e))
            t->noteDroppedValue(Name);
    }
};
constexpr char kVolumeEnvelope[] = "volumeEnvelope";
constexpr char kPitchEnvelope[] = "pitchEnvelope";
using VolumeEnvelope = Envelope<kVolumeEnvelope, &SoundTemplate::getVolumeEnvelope, &SoundTemplate::setVolumeEnvelope,
                                &ISoundData::getVolumeEnvelope>;
using PitchEnvelope = Envelope<kPitchEnvelope, &SoundTemplate::getPitchEnvelope, &SoundTemplate::setPitchEnvelope,
                               &ISoundData::getPitchEnvelope>;

// --- group B: straight to the sound data --------------------------------------------

template <const char* Name, class V, V (ISoundData::*Get)(), void (ISoundData::*Set)(V)>
struct DataValue {
    static V get()
    {
        ISoundData* d = activeSoundData();
        return d ? (d->*Get)() : V{};
    }
    static void set(V value)
    {
        SoundTemplate* t = activeSound();
        ISoundData* d = t ? t->getSoundData() : nullptr;
        // A non-null d implies a non-null t, so t can be used for the messages. This is the only
        // finite check on this path, because the template's own setters are not involved.
        if (!d || refuseNotFinite(t, Name, value))
            return;
        (d->*Set)(value);
        // Reads back through the matching getter: if pan is set to 0.5 and the data still answers
        // 0, "pan" is noted and the save refuses.
        keptOrNoted(t, Name, (d->*Get)(), value);
    }
};
constexpr char kIs3dSound[] = "is3dSound";
constexpr char kStopType[] = "stopType";
constexpr char kPan[] = "pan";
constexpr char kConeInnerAngle[] = "coneInnerAngle";
constexpr char kConeOuterAngle[] = "coneOuterAngle";
constexpr char kConeOuterVolume[] = "coneOuterVolume";
constexpr char kGlobalEffectLevel[] = "globalEffectLevel";
constexpr char kVolumeGroup[] = "volumeGroup";

template <const char* Name, const math::Vec3* (ISoundData::*Get)(), void (ISoundData::*Set)(const math::Vec3*)>
struct DataVector {
    // Answers a copy, so the caller never holds a pointer into the sound data. A null answer
    // becomes a default vector.
    static math::Vec3 get()
    {
        ISoundData* d = activeSoundData();
        const math::Vec3* v = d ? (d->*Get)() : nullptr;
        return v ? *v : math::Vec3{};
    }
    // The value is a by-value parameter, so the pointer given to the data is valid only during the
    // call.
    static void set(math::Vec3 value)
    {
        SoundTemplate* t = activeSound();
        ISoundData* d = t ? t->getSoundData() : nullptr;
        if (!d || refuseNotFinite(t, Name, value))
            return;
        (d->*Set)(&value);
        const math::Vec3* kept = (d->*Get)();
        // A null answer is compared as a default vector, so setting that same vector is not noted
        // as a loss.
        keptOrNoted(t, Name, kept ? *kept : math::Vec3{}, value);
    }
};
constexpr char kPosition[] = "position";
constexpr char kConeDirection[] = "coneDirection";

} // namespace

void addSoundTemplateCommands(io::ConsoleMethodList& list)
{
    // The builder fills the given list. The object line comes first, as the properties that follow
    // belong to it.
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kSoundCommandCategory);
    b.property("soundFilename", &getSoundFilename, &setSoundFilename).activeWhen(&groupA);
    b.property("volumeEnvelope", &VolumeEnvelope::get, &VolumeEnvelope::set).activeWhen(&groupA);
    b.property("pitchEnvelope", &PitchEnvelope::get, &PitchEnvelope::set).activeWhen(&groupA);
    // Range and delta are only handed to the builder; the setters in this file do not check them.
    b.property("loopCount", &LoopCount::get, &LoopCount::set).range(0, 100000).delta("1").activeWhen(&groupA);
    // The lower bound lies above 0, so the doubled minimum used for a half-volume distance of 0 is
    // at least 0.02 within the range.
    b.property("minDistance", &MinDistance::get, &MinDistance::set).range(0.01, 30000).delta("0.5").activeWhen(&groupA);
    // This range starts at 0 because 0 is a meaningful request here: twice the minimum distance.
    b.property("halfVolumeDistance", &getHalfVolumeDistance, &setHalfVolumeDistance)
        .range(0, 30000)
        .delta("1")
        .activeWhen(&groupA);
    b.property("volume", &Volume::get, &Volume::set).range(0, 1).delta("0.01").activeWhen(&groupA);
    b.property("pitch", &Pitch::get, &Pitch::set).range(0.2, 5).delta("0.01").activeWhen(&groupA);
    b.property("reverbLevel", &ReverbLevel::get, &ReverbLevel::set).range(0, 1).delta("0.01").activeWhen(&groupA);
    b.property("soundRadius", &SoundRadius::get, &SoundRadius::set).activeWhen(&groupA);
    b.property("isTitanAmbient", &IsTitanAmbient::get, &IsTitanAmbient::set).activeWhen(&groupA);
    b.property("lowSamples", &SampleCount<SQLow, kLowSamples>::get, &SampleCount<SQLow, kLowSamples>::set)
        .activeWhen(&groupA);
    b.property("mediumSamples", &SampleCount<SQMedium, kMediumSamples>::get,
               &SampleCount<SQMedium, kMediumSamples>::set)
        .activeWhen(&groupA);
    // In group A although the mode lives in the data: without data the getter answers 0 and the
    // setter does nothing.
    b.property("randomMode", &RandomMode::get, &RandomMode::set).activeWhen(&groupA);

    using Is3d = DataValue<kIs3dSound, bool, &ISoundData::getIs3dSound, &ISoundData::setIs3dSound>;
    using StopType = DataValue<kStopType, int, &ISoundData::getStopType, &ISoundData::setStopType>;
    using Pan = DataValue<kPan, float, &ISoundData::getPan, &ISoundData::setPan>;
    using Position = DataVector<kPosition, &ISoundData::getPosition, &ISoundData::setPosition>;
    using ConeDirection = DataVector<kConeDirection, &ISoundData::getConeDirection, &ISoundData::setConeDirection>;
    using Inner = DataValue<kConeInnerAngle, float, &ISoundData::getConeInnerAngle, &ISoundData::setConeInnerAngle>;
    using Outer = DataValue<kConeOuterAngle, float, &ISoundData::getConeOuterAngle, &ISoundData::setConeOuterAngle>;
    using OuterVolume =
        DataValue<kConeOuterVolume, float, &ISoundData::getConeOuterVolume, &ISoundData::setConeOuterVolume>;
    using GlobalEffect =
        DataValue<kGlobalEffectLevel, float, &ISoundData::getGlobalEffectLevel, &ISoundData::setGlobalEffectLevel>;
    using VolumeGroup = DataValue<kVolumeGroup, int, &ISoundData::getVolumeGroup, &ISoundData::setVolumeGroup>;
    // From here on the commands need sound data. Their functions test for it again themselves, so
    // they do not depend on the condition having been asked first.
    b.property("is3dSound", &Is3d::get, &Is3d::set).activeWhen(&groupB);
    b.property("stopType", &StopType::get, &StopType::set).activeWhen(&groupB);
    b.property("pan", &Pan::get, &Pan::set).range(0, 1).delta("0.01").activeWhen(&groupB);
    b.property("position", &Position::get, &Position::set).activeWhen(&groupB);
    b.property("coneDirection", &ConeDirection::get, &ConeDirection::set).activeWhen(&groupB);
    b.property("coneInnerAngle", &Inner::get, &Inner::set).range(0, 360).delta("1").activeWhen(&groupB);
    b.property("coneOuterAngle", &Outer::get, &Outer::set).range(0, 360).delta("1").activeWhen(&groupB);
    b.property("coneOuterVolume", &OuterVolume::get, &OuterVolume::set).range(0, 1).delta("0.01").activeWhen(&groupB);
    b.property("globalEffectLevel", &GlobalEffect::get, &GlobalEffect::set)
        .range(0, 1)
        .delta("0.01")
        .activeWhen(&groupB);
    b.property("volumeGroup", &VolumeGroup::get, &VolumeGroup::set).activeWhen(&groupB);
}

} // namespace sound

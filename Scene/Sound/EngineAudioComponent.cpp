// The engine audio component: its sounds, their bindings, and the RPM model
// run every step of a running engine.
#include "Scene/Sound/EngineAudioComponent.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Core/System.h"
#include "Core/Vars.h"
#include "Scene/Object/IObject.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sound {

// The order must match the index constants kIdle to kLoad, since the constructor stores each sound
// under the index of its name.
const char* const kEngineSoundNames[kEngineSoundCount] = {"Idle", "Rpm1", "Rpm2", "Load"};

namespace {

constexpr int kIdle = 0;
constexpr int kRpm1 = 1;
constexpr int kRpm2 = 2;
constexpr int kLoad = 3;
// The model is handed no elapsed time, so its timings hold only if update runs 30 times a second.
constexpr float kStep = 1.0f / 30.0f;
// The most the load may change in one update: a full throttle change takes about five updates, a
// sixth of a second.
constexpr float kLoadRate = 0.2f;
// Old-style output is full at an RPM magnitude of 1.2, so an RPM of 0.6 gives 0.5; the new-style
// scale reaches full at 1.1.
constexpr float kOldStyleScale = 0.8333333f;
constexpr float kNewStyleScale = 0.9090909f;
constexpr float kSilent = 0.0001f;
constexpr float kSettled = 0.001f;

// The value a stopped idle sound's volume and pitch are bound to.
const float kZero = 0.0f;

float clampUnit(float value)
{
    // NaN would pass through std::clamp unchanged, so it is caught first. Infinity also becomes 0
    // here, not 1.
    if (!std::isfinite(value))
        return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

float rpmWheel()
{
    // The variable is looked up once, but its value is read through the pointer on each call.
    static const float* value = core::Vars::getFloat("rpm-wheel", 0.06f);
    return *value;
}

float smoothTime()
{
    static const float* value = core::Vars::getFloat("engine-sound-smooth-time", 0.1f);
    return *value;
}

math::RandomGenerator& defaultRandom()
{
    return math::sharedRandom();
}

} // namespace

EngineAudioComponent::EngineAudioComponent(world::IObject* engine, world::IObject* placement,
                                           const EngineAudioSettings* settings, const float* rpmSource,
                                           const int* gearSource, const SoundFactory& createSound)
    : m_settings(settings), m_rpmSource(rpmSource), m_gearSource(gearSource), m_engine(engine),
      m_placement(placement ? placement : engine), m_newStyleAudio(settings && settings->newStyleAudio)
{
    m_rpmCopy = rpm();
    if (createSound)
        for (int i = 0; i < kEngineSoundCount; ++i)
            m_sounds[i] = createSound(kEngineSoundNames[i]);
    for (int i : {kRpm1, kRpm2})
        if (m_sounds[i] && m_sounds[i]->getSoundData())
            m_sounds[i]->getSoundData()->setStopType(0);
    // Load is left out because m_outputs has only three entries; its volume and pitch are not
    // driven by the model. The bindings keep addresses of members, which is why the component must
    // stay where it was built.
    for (int i : {kIdle, kRpm1, kRpm2})
        if (ISound* s = m_sounds[i]) {
            m_modulators[i] = {s, 1.0f};
            s->bindVolume(&m_modulators[i], &m_outputs[i]);
            s->bindPitch(nullptr, &m_outputs[i]);
        }
    for (ISound* s : m_sounds)
        if (s)
            s->setTransformProvider(this);
}

EngineAudioComponent::~EngineAudioComponent()
{
    for (ISound*& s : m_sounds)
        if (s) {
            s->release();
            s = nullptr;
        }
}

const math::Mat4& EngineAudioComponent::getTransform()
{
    return m_placement->getAbsoluteTransformation();
}

float EngineAudioComponent::rpm() const
{
    return m_rpmSource ? finiteOr(*m_rpmSource, 0.0f) : 0.0f;
}

// A null or non-finite velocity leaves the last good one in place, which also feeds the wobble
// length in computeRpm.
void EngineAudioComponent::setVelocity(const math::Vec3* velocity)
{
    if (velocity && std::isfinite(velocity->x) && std::isfinite(velocity->y) && std::isfinite(velocity->z))
        m_velocity = *velocity;
}

void EngineAudioComponent::setRunning(bool running, bool stopByFade, bool idleFlag)
{
    ISound* idle = m_sounds[kIdle];
    if (!running) {
        if (idle) {
            // The idle sound is cut off from the model and reads zero while it fades; the RPM
            // sounds keep their bindings and fade at the last output.
            idle->bindVolume(&m_modulators[kIdle], &kZero);
            idle->bindPitch(nullptr, &kZero);
        }
        for (ISound* s : m_sounds)
            if (s && s->isPlaying()) {
                if (stopByFade)
                    s->stopLooping();
                else
                    s->stop();
            }
        return;
    }
    // A repeated start while either RPM sound plays changes nothing, so the model is not reset in
    // mid-run.
    for (int i : {kRpm1, kRpm2})
        if (m_sounds[i] && m_sounds[i]->isPlaying())
            return;
    if (idle && idle->isPlaying())
        idle->stopLooping();
    m_load = 0.0f;
    m_wobbleFrames = 0;
    m_wobble = 0.0f;
    m_smoothed = 0.0f;
    m_swayTime = 0.0f;
    // Gears count from 1 in sway, so 0 makes the first new-style step look like a gear change,
    // which starts a sway and replays Load.
    m_lastGear = 0;
    m_smoothVelocity = 0.0f;
    if (idle) {
        int flags = idle->getFlags();
        flags = idleFlag ? flags & ~0x200 : flags | 0x200;
        idle->setFlags(flags);
        // Undoes the zero binding that a previous stop left on the idle sound.
        idle->bindVolume(&m_modulators[kIdle], &m_outputs[kIdle]);
        idle->bindPitch(nullptr, &m_outputs[kIdle]);
    }
    m_velocity = math::Vec3();
    for (ISound* s : m_sounds)
        if (s)
            s->play();
}

void EngineAudioComponent::update(bool inputActive, float throttle, int contact)
{
    throttle = finiteOr(throttle, 0.0f);
    float value;
    if (m_newStyleAudio) {
        m_load += std::clamp(throttle * (inputActive ? 1.0f : 0.0f) - m_load, -kLoadRate, kLoadRate);
        // The two volumes add up to 1 for a load from 0 to 1: a load of 0.25 gives 0.75 and 0.25.
        // A negative load from reverse throttle is heard as Rpm1 alone.
        m_modulators[kRpm1].scale = clampUnit(1.0f - m_load);
        m_modulators[kRpm2].scale = clampUnit(m_load);
        value = clampUnit(computeRpm(inputActive, throttle, contact) * kNewStyleScale);
    } else {
        m_rpmCopy = rpm();
        value = clampUnit(std::fabs(m_rpmCopy * kOldStyleScale));
    }
    if (std::fabs(value) < kSilent)
        value = 0.0f;
    for (float& output : m_outputs)
        output = value;
}

// Adds sway and wobble to the RPM magnitude and smooths the sum. It advances counters and may draw
// random numbers, so it must run exactly once per step.
float EngineAudioComponent::computeRpm(bool inputActive, float throttle, int contact)
{
    const float rpmValue = std::fabs(rpm());
    math::RandomGenerator& random = m_sources.random ? *m_sources.random : defaultRandom();
    // Only the wobble is cleared, not its frame count: when input returns, the wobble stays 0
    // until the count has run out.
    if (!inputActive || throttle == 0.0f) {
        m_wobble = 0.0f;
    } else if (m_wobbleFrames <= 0) {
        const float tweak = m_settings ? m_settings->materialTweak : 10.0f;
        // The wobble weakens as RPM rises: with rpm-wheel 0.06 and a tweak of 10, the peak is 0.39
        // at RPM 0 and 0.065 at RPM 1.
        const float peak = rpmWheel() * (6.5f / (rpmValue * 5.0f + 1.0f)) * (tweak * 0.1f);
        m_wobble = finiteOr(random.uniform(-0.3f * peak, peak), 0.0f);
        const float speed = std::sqrt(m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y +
                                      m_velocity.z * m_velocity.z);
        // Drawn after the wobble; swapping the two draws would change a replayed run. At speed 30
        // the factor is 25, so faster vehicles tend to hold a wobble longer.
        const float frames = random.unit() * (speed * (1.0f / 30.0f) * 23.0f + 2.0f);
        // Converting a float that int cannot hold is undefined, hence the cap.
        m_wobbleFrames = std::isfinite(frames) && frames < static_cast<float>(INT_MAX / 2)
                             ? static_cast<int>(frames)
                             : INT_MAX / 2;
        if (contact < 0 && contact != -2)
            m_wobble += 0.3f;
    }
    m_wobbleFrames -= 1;
    float target = sway(inputActive) + m_wobble + rpmValue;
    if (!std::isfinite(target))
        target = rpmValue;
    // Close to the target the filter snaps and drops its velocity, so it neither creeps on nor
    // starts the next change with leftover motion.
    if (std::fabs(target - m_smoothed) < kSettled) {
        m_smoothed = target;
        m_smoothVelocity = 0.0f;
    } else {
        const float time = smoothTime();
        if (!std::isfinite(time)) {
            // A script value that is not a time smooths nothing.
            m_smoothed = target;
            m_smoothVelocity = 0.0f;
        } else {
            math::SmoothDamp damp{m_smoothVelocity};
            m_smoothed = damp.smoothDamp(m_smoothed, target, time, kStep);
            m_smoothVelocity = damp.velocity;
        }
    }
    return m_smoothed;
}

// Returns a sine that fades out after a gear change, or 0 once its time is used up.
float EngineAudioComponent::sway(bool inputActive)
{
    static const EngineAudioSettings defaults;
    const EngineAudioSettings& s = m_settings ? *m_settings : defaults;
    int gear = m_gearSource ? *m_gearSource : 1;
    if (gear < 1)
        gear = 1;
    // Kept before m_lastGear is overwritten, otherwise the downshift test below could not succeed.
    int oldGear = m_lastGear;
    if (gear != m_lastGear) {
        // Gear 1 gets the first time and gear 6 the last, since 5 * 0.2 is 1.
        m_swayTime = s.swayTimeFirst + (s.swayTimeLast - s.swayTimeFirst) * (static_cast<float>(gear - 1) * 0.2f);
        m_lastGear = gear;
        if (m_sounds[kLoad])
            m_sounds[kLoad]->play();
    } else {
        m_swayTime -= kStep;
    }
    // Written as a negation so that a NaN time also ends the sway.
    if (!(m_swayTime >= 0.0f))
        return 0.0f;
    const float g = static_cast<float>(gear);
    // Multiplying by the remaining time makes the swing shrink steadily to nothing.
    float amplitude = (s.swayAmplitudeFirst + (s.swayAmplitudeLast - s.swayAmplitudeFirst) * g) * m_swayTime;
    if (oldGear > gear)
        amplitude *= 0.5f;
    else
        amplitude *= inputActive ? 1.0f : 0.0f;
    const float frequency = s.swayFrequencyFirst + (s.swayFrequencyLast - s.swayFrequencyFirst) * g;
    const double t = m_sources.realTime ? m_sources.realTime() : (core::g_system ? core::g_system->getRealTime() : 0.0);
    // The reduction is done in double, before the cast, because a long-running clock would lose
    // its fine steps as a float.
    const float phase = static_cast<float>(std::fmod(t, 6.2831854820251465));
    const float value = std::sin(phase * frequency * 0.85f) * amplitude;
    return finiteOr(value, 0.0f);
}

} // namespace sound

/*
 * Keeps the playing state of one bundle and turns it into weighted animation layers on a skeleton.
 * start() and setActive() prepare the record, advance() moves its time, reports due events and
 * updates the fades, and sample() adds the layers for the time reached. advance() follows one of
 * two schemes, chosen by the bundle's useNewSystem: advanceFirst() fades by fadeProgress,
 * advanceSecond() by countdown timers and force stop points. A false result from advance() means
 * that the record has finished. Triggers may replace the plain time line with a blended pair
 * through setBlend() or with weighted entries through addWeight().
 */
#include "Animation/BoneAnimation/PlayingBundle.h"

#include "Animation/BoneAnimation/AnimationTweaks.h"
#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Animation/BoneAnimation/Bundle.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Scene/Object/IObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace anim {

namespace {

constexpr unsigned kSoundEventBase = 54;
constexpr unsigned kEffectEventBase = 44;

// The curve through evenly spaced values at x in [0, 1]; outside that range
// (and at 1 itself) the nearer end value.
float curve(const std::vector<float>& values, float x)
{
    // An empty curve is neutral: a factor of 1.
    if (values.empty())
        return 1.0f;
    if (values.size() == 1)
        return values[0];
    const float last = static_cast<float>(values.size() - 1);
    const float a = x * last;
    // The negated test also sends a NaN to the first value.
    if (!(a > 0.0f))
        return values.front();
    if (a >= last)
        return values.back();
    // Here a is below last, so i + 1 is a valid index. Values 1, 2, 4 at x 0.75 give a = 1.5 and a
    // result of 3.
    const auto i = static_cast<std::size_t>(a);
    return values[i] + (values[i + 1] - values[i]) * (a - static_cast<float>(i));
}

} // namespace

PlayingBundle::PlayingBundle(Bundle& bundle, Trigger* trigger) : m_bundle(&bundle), m_trigger(trigger)
{
    reset();
}

// Leaves the record inactive. With a fade-in time the weight starts at 0, otherwise at 1 straight
// away. blendA -1 means that no blend has been set, which MovementTrigger::fire() relies on.
void PlayingBundle::reset()
{
    stopPending = false;
    stopPoint = 0.0f;
    fadeOutRemaining = 0.0f;
    fadeInRemaining = m_bundle->fadeInTime;
    nextEvent = 0;
    time = 0.0f;
    overrideTime = 0.0f;
    overrideTimeSet = false;
    fadeProgress = 0.0f;
    weight1 = 1.0f;
    startWeight = 1.0f;
    fadeWeight = m_bundle->fadeInTime > 0.0f ? 0.0f : 1.0f;
    blendFade = 1.0f;
    loopShift = 0.0f;
    active = false;
    startWeightGiven = false;
    synchronised = false;
    fromPostRoot = false;
    speed = 1.0f;
    blend = 1.0f;
    blendA = -1;
    blendB = 0;
    loopCount = 0;
    stickRemaining = 0.0f;
    paused = false;
    ended = false;
    weights.clear();
}

float PlayingBundle::getNormalizedTime() const
{
    const float length = m_bundle->length;
    return length > 0.0f ? time / length : 0.0f;
}

// Does not activate the record; setActive() does that. A negative weight leaves the start weight
// as it was, and so does any weight for a bundle that does not loop.
void PlayingBundle::start(float weight, float requestedSpeed)
{
    const Bundle& b = *m_bundle;
    if (weight >= 0.0f && b.isLooping) {
        startWeightGiven = true;
        startWeight = weight;
    }
    speed = b.jumpToLastAnimationAtStop ? 1.0f : requestedSpeed;
    if (ended) {
        // A record that ended its pass plays again from its start.
        ended = false;
        active = false;
        time = 0.0f;
        nextEvent = 0;
        fadeOutRemaining = 0.0f;
        stickRemaining = 0.0f;
        fadeInRemaining = b.fadeInTime;
        fadeWeight = b.fadeInTime > 0.0f ? 0.0f : 1.0f;
    }
    // Full progress makes advanceFirst() bring a non-looping bundle to full weight on its first
    // step instead of fading it in. Backward play starts from the end, but only if the record is
    // inactive, so a running one does not jump.
    if (!b.isLooping) {
        fadeProgress = 1.0f;
        if (requestedSpeed < 0.0f && !active)
            time = b.length;
    }
    stopPending = false;
}

// Activating an active record again restarts an abrupt bundle, unless it holds a looping
// animation, which just goes on.
void PlayingBundle::setActive(bool on)
{
    if (on && active && m_bundle->abruptPlayback) {
        if (!m_bundle->hasLoopingAnimation)
            time = 0.0f;
        return;
    }
    active = on;
}

// Progress and weight are cleared together, so a later fade-in starts from nothing.
void PlayingBundle::deactivate()
{
    active = false;
    fadeWeight = 0.0f;
    fadeProgress = 0.0f;
}

// nextEvent is a cursor that relies on events being sorted by start time, as the loop stops at the
// first one not yet due. With events at 0.2, 0.5 and 0.9, time 0.6 reports the first two. Without
// an owner the events are still passed over.
void PlayingBundle::reportEvents(world::IObject* owner)
{
    const std::vector<BundleEvent>& events = m_bundle->events;
    while (nextEvent < events.size() && time >= events[nextEvent].startTime) {
        const BundleEvent& event = events[nextEvent];
        if (owner) {
            // Wrapping, not overflowing, for ids a script set near the limit.
            const auto id = static_cast<unsigned>(event.id);
            if (event.kind == BEKSound)
                owner->handleEvent(static_cast<int>(id + kSoundEventBase), 0, 0);
            else if (event.kind == BEKEffect)
                owner->handleEvent(static_cast<int>(id + kEffectEventBase), 0, 0);
        }
        ++nextEvent;
    }
}

bool PlayingBundle::advance(world::IObject* owner, float dt)
{
    if (!(m_bundle->length > 0.0f)) {
        // A bundle without length (its animations missing) has nothing to
        // play: it counts as finished.
        loopCount = std::max(loopCount, 1);
        active = false;
        return false;
    }
    if (m_bundle->useNewSystem) {
        // A paused record adds no time-line or weighted layers and has a speed factor of 1.
        paused = dt <= 0.0f;
        const Bundle& b = *m_bundle;
        if (!active && fadeOutRemaining <= 0.0f && fadeInRemaining <= 0.0f && stickRemaining <= 0.0f) {
            if (!stopPending) {
                if (b.forceStopPoints.empty())
                    return endSegment();
                // Stop points are fractions of the length, and the first one ahead is taken, so
                // they need ascending order. With length 2, time 1 and points 0.25 and 0.75, n is
                // 0.5 and the stop is at 0.75. If none lies ahead, stopPending stays false and the
                // search repeats on the next step, by which time a looping bundle may have
                // wrapped.
                const float n = time / b.length;
                stopPoint = n;
                for (float point : b.forceStopPoints) {
                    if (point > n) {
                        stopPoint = point;
                        stopPending = true;
                        break;
                    }
                }
            }
        } else if (active && stopPending) {
            // The record was activated again before reaching its stop point, so the stop is called
            // off.
            stopPending = false;
            if (fadeOutRemaining > 0.0f && b.fadeOutTime > 0.0f)
                fadeInRemaining = (1.0f - fadeOutRemaining / b.fadeOutTime) * b.fadeInTime;
        }
        // Events are reported before time moves, so one is reported on the step after time reaches
        // it.
        reportEvents(owner);
        return advanceSecond(dt);
    }
    // Time stands still while an ended bundle waits out its stick time, which advanceFirst() set
    // when the pass ended.
    if (!active && m_bundle->stickAround > 0.0f) {
        stickRemaining -= dt;
        return stickRemaining >= 0.0f;
    }
    reportEvents(owner);
    return advanceFirst(dt);
}

bool PlayingBundle::advanceFirst(float dt)
{
    const Bundle& b = *m_bundle;
    const float length = b.length;
    // Speed is a position here, not a rate: 0.25 with length 2 puts time at 0.5.
    if (b.useSpeedAsTime) {
        time = std::min(std::max(math::clamp01(speed) * length, 0.0f), length);
    } else {
        time += dt * speed;
        if (time > length) {
            if (b.isLooping) {
                ++loopCount;
                // The overshoot carries into the next pass: length 1 and time 1.05 continue at
                // 0.05. Resetting the cursor lets the events be reported again.
                time -= length;
                nextEvent = 0;
            } else {
                loopCount = 1;
                if (b.playForever) {
                    time = length;
                } else {
                    deactivate();
                    if (b.stickAround <= 0.0f)
                        return false;
                    stickRemaining = b.stickAround;
                }
            }
        } else if (time < 0.0f) {
            if (b.isLooping) {
                ++loopCount;
                time += length;
            } else {
                loopCount = 1;
                time = 0.0f;
                if (!b.playForever) {
                    deactivate();
                    if (b.stickAround <= 0.0f)
                        return false;
                    stickRemaining = b.stickAround;
                }
            }
        }
        if (b.hasLoopingAnimation) {
            if (active) {
                // While active, time cannot get past a looping entry. One starting at 0.5 with
                // length 1 sends time 1.6 back to 0.6.
                for (const BundleEntry& e : b.entries) {
                    const float animationLength = e.animation->getLength();
                    if (e.animation->isLooping() && e.startTime + animationLength < time)
                        time -= animationLength;
                }
            } else if (b.abruptPlayback) {
                // Once inactive, an abrupt bundle jumps to the end of its last looping entry, and
                // loopShift keeps what was skipped so that sample() does not jump in pose. With
                // start 0.5, length 1 and time 0.8, time becomes 1.5 and loopShift 0.7; the local
                // time is then 1.5 - 1.2 = 0.3, as before.
                for (auto e = b.entries.rbegin(); e != b.entries.rend(); ++e) {
                    if (!e->animation->isLooping())
                        continue;
                    const float end = e->startTime + e->animation->getLength();
                    if (end > time) {
                        loopShift = end - time;
                        time = end;
                    }
                    break;
                }
            }
        }
    }
    // A looping bundle fades only once inactive; a non-looping one fades in the last fadeOutTime
    // of its pass, which lies near 0 when played backwards.
    bool fadingOut;
    if (b.useSpeedAsTime || b.isLooping)
        fadingOut = !active;
    else if (speed < 0.0f)
        fadingOut = time < b.fadeOutTime;
    else
        fadingOut = time > length - b.fadeOutTime;
    if (b.stickAround <= 0.0f && fadingOut) {
        // Ending here for a zero fade time also protects the division below.
        if (fadeWeight <= 0.0f || b.fadeOutTime <= 0.0f) {
            deactivate();
            return false;
        }
        fadeProgress -= dt / b.fadeOutTime;
        if (fadeProgress <= 0.0f) {
            deactivate();
            return false;
        }
        // The weight is the square of the progress, so 0.5 gives 0.25. Fading in uses the same
        // progress, so a bundle reactivated midway continues from its current weight.
        fadeProgress = math::clamp01(fadeProgress);
        fadeWeight = fadeProgress * fadeProgress;
        return true;
    }
    if (b.fadeInTime > 0.0f && blendFade < 1.0f)
        blendFade = math::clamp01(blendFade + dt / b.fadeInTime);
    if (b.fadeInTime > 0.0f && fadeWeight < 1.0f) {
        fadeProgress = math::clamp01(fadeProgress + dt / b.fadeInTime);
        fadeWeight = fadeProgress * fadeProgress;
    } else {
        fadeProgress = 1.0f;
        fadeWeight = 1.0f;
    }
    return true;
}

bool PlayingBundle::advanceSecond(float dt)
{
    const Bundle& b = *m_bundle;
    const float length = b.length;
    // The fade and stick timers below also count in d, so at speed 2 they run out in half the
    // time.
    const float d = dt * speed;
    time += d;
    // The stop point is tested before the wrap, as wrapping would bring time back below it.
    if (stopPending && time / length > stopPoint) {
        stopPending = false;
        return endSegment();
    }
    if (time > length || time < 0.0f) {
        if (stopPending || !b.isLooping) {
            if (!ended) {
                loopCount = 1;
                ended = true;
                return endSegment();
            }
            // Past the end already: hold there while the fade-out that
            // ending started runs down.
            time = std::min(std::max(time, 0.0f), length);
        } else {
            // Time moves by one length against the playing direction, whichever end was passed.
            ++loopCount;
            time -= length * (speed > 0.0f ? 1.0f : (speed < 0.0f ? -1.0f : 0.0f));
            nextEvent = 0;
        }
    }
    // The timers are served in order: fade-out, stick, fade-in. The weight is linear and taken
    // before the countdown: 0.05 left of 0.1 gives 0.5.
    if (fadeOutRemaining > 0.0f) {
        fadeWeight = b.fadeOutTime > 0.0f ? fadeOutRemaining / b.fadeOutTime : 0.0f;
        fadeOutRemaining -= d;
        return fadeOutRemaining > 0.0f;
    }
    if (stickRemaining > 0.0f) {
        stickRemaining -= d;
        return stickRemaining > 0.0f;
    }
    if (fadeInRemaining > 0.0f) {
        fadeWeight = b.fadeInTime > 0.0f ? 1.0f - fadeInRemaining / b.fadeInTime : 1.0f;
        fadeInRemaining -= d;
        if (fadeInRemaining <= 0.0f)
            fadeInRemaining = 0.0f;
        return true;
    }
    fadeWeight = 1.0f;
    return true;
}

// Returns whether anything is left to play. Playing forever holds the last moment and stays
// active. A fade-out comes before sticking, so stickAround counts here only when fadeOutTime is 0.
bool PlayingBundle::endSegment()
{
    const Bundle& b = *m_bundle;
    ++loopCount;
    if (b.playForever) {
        time = b.length;
        return true;
    }
    active = false;
    if (b.fadeOutTime > 0.0f) {
        fadeOutRemaining = b.fadeOutTime;
        return true;
    }
    if (b.stickAround > 0.0f) {
        stickRemaining = b.stickAround;
        return true;
    }
    return false;
}

void PlayingBundle::addLayer(Skeleton& skeleton, BoneAnimation* animation, float start, float factor) const
{
    if (paused || !animation)
        return;
    const float d = getWeight() * factor;
    if (d <= 0.0f)
        return;
    // Backward play mirrors within the bundle's length, not the animation's: length 2, time 0.5
    // and start 0 give 1.5. An override replaces either result with a fraction of the animation's
    // own length.
    float t = m_bundle->playBackward ? m_bundle->length - (time - start) : time - start;
    if (overrideTimeSet)
        t = animation->getLength() * overrideTime;
    skeleton.addAnimation(animation, t, d, 1.0f);
}

void PlayingBundle::addBlendLayer(Skeleton& skeleton, BoneAnimation* a, BoneAnimation* b, float offset) const
{
    const float x = getWeight();
    if (x <= 0.001f)
        return;
    const float t = m_bundle->playBackward ? m_bundle->length - time : time;
    skeleton.addBlendedAnimations(a, b, t, t + offset, blend, x, blendFade);
}

// Uses one of three sources: explicit weights first, then a blended pair, then the time line.
// Weighted entries ignore their start times.
void PlayingBundle::sample(Skeleton& skeleton) const
{
    if (getWeight() <= 0.0f)
        return;
    const Bundle& b = *m_bundle;
    if (!weights.empty()) {
        for (const auto& [entry, weight] : weights)
            addLayer(skeleton, b.animationAt(entry), 0.0f, weight);
        return;
    }
    if (blendA >= 0) {
        BoneAnimation* first = b.animationAt(blendA);
        BoneAnimation* second = b.animationAt(blendB);
        if (!first || !second)
            return;
        const float offset =
            (!b.useSpeedAsTime && blendB == 1) ? first->getLength() * *animationTweaks().offsetBackwardTime : 0.0f;
        addBlendLayer(skeleton, first, second, offset);
        return;
    }
    const std::vector<BundleEntry>& entries = b.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BundleEntry& e = entries[i];
        // Entries must be sorted by start time for this break to be right.
        if (e.startTime > time)
            break;
        const float end = e.startTime + e.animation->getLength();
        float start = e.startTime;
        // A non-looping entry is dropped once time is past its end, though not exactly at it. A
        // looping one stays, shifted by any jump made in advanceFirst().
        if (time >= end && !b.playForever) {
            if (time > end && !e.animation->isLooping())
                continue;
            start = e.startTime + loopShift;
        }
        // An entry stays until the next one has fully faded in, so the two overlap: if the next
        // starts at 1.0 with fade 0.2, this one lasts to 1.2.
        if (i + 1 < entries.size() &&
            entries[i + 1].startTime + entries[i + 1].animation->getFadeInTime() < time)
            continue;
        const float local = time - start;
        const float fade = e.animation->getFadeInTime();
        // The entry's weight rises linearly over its own fade-in: 0.05 into a fade of 0.2 gives
        // 0.25.
        const float k = (fade > 0.0f && local < fade) ? local / fade : 1.0f;
        addLayer(skeleton, e.animation, start, k);
    }
}

float PlayingBundle::getSpeedFactor() const
{
    if (paused)
        return 1.0f;
    const Bundle& b = *m_bundle;
    // A fade's own curve replaces the normal one while its timer runs, read by the fade's
    // progress: 0.15 left of 0.2 reads it at 0.25.
    if (fadeInRemaining > 0.0f && !b.fadeInSpeedKeyPoints.empty() && b.fadeInTime > 0.0f)
        return curve(b.fadeInSpeedKeyPoints, 1.0f - fadeInRemaining / b.fadeInTime);
    if (fadeOutRemaining > 0.0f && !b.fadeOutSpeedKeyPoints.empty() && b.fadeOutTime > 0.0f)
        return curve(b.fadeOutSpeedKeyPoints, 1.0f - fadeOutRemaining / b.fadeOutTime);
    return curve(b.speedKeyPoints, getNormalizedTime());
}

bool PlayingBundle::isFinishing() const
{
    const Bundle& b = *m_bundle;
    if (!active || !(b.length > 0.0f))
        return true;
    return !b.useSpeedAsTime && !b.isLooping && time > b.length - b.fadeOutTime;
}

bool PlayingBundle::holdsForceStop() const
{
    return !m_bundle->forceStopPoints.empty() && fadeOutRemaining <= 0.0f && fadeInRemaining <= 0.0f;
}

void PlayingBundle::setBlend(float value, int a, int b)
{
    if (m_bundle->entries.size() < 2)
        return;
    blend = value;
    // The cross-fade restarts only if the changed entry matters at this value: at 0.9 a new b
    // restarts it and a new a does not. The first blend needs none. The comparison must come
    // before blendA and blendB are overwritten.
    if (blendA != -1 && ((value > 0.7f && b != blendB) || (value < 0.3f && a != blendA)) &&
        m_bundle->fadeInTime > 0.0f)
        blendFade = 0.0f;
    blendA = a;
    blendB = b;
}

void PlayingBundle::addWeight(int entry, float weight)
{
    if (m_bundle->entries.size() < 2)
        return;
    // Entry 0 acts as the base, so it gets full weight when another entry is added first.
    if (weights.empty() && entry != 0)
        weights.emplace(0, 1.0f);
    weights.emplace(entry, weight);
}

} // namespace anim

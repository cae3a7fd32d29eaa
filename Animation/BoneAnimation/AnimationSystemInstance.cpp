/*
 * Plays an animation system for one object. Each update evaluates the startup, root and postRoot
 * triggers, advances the records in m_playing and drops those that ended; applyToSkeleton then
 * samples what is left with the fade weight update computed. Bundles enter the list through
 * startBundle, which marks them as post-root or normal by the evaluation in progress. Bundles and
 * triggers belong to the system's tables, so the forget methods must run before a definition is
 * deleted. Messages, pose and movement are state kept here between updates.
 */
#include "Animation/BoneAnimation/AnimationSystemInstance.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationTweaks.h"
#include "Animation/BoneAnimation/Bundle.h"
#include "Animation/BoneAnimation/PlayingBundle.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Animation/BoneAnimation/Trigger.h"
#include "Core/SimulationClock.h"
#include "Core/System.h"
#include "IO/Network/BitStream.h"

#include <algorithm>
#include <cmath>

namespace anim {

namespace {

} // namespace

AnimationSystemInstance::AnimationSystemInstance(AnimationSystem& system) : m_system(&system)
{
    system.registerInstance(this);
}

// A detached instance has no system left to unregister from.
AnimationSystemInstance::~AnimationSystemInstance()
{
    clearPlayingBundles();
    m_switches.clear();
    if (m_system)
        m_system->unregisterInstance(this);
}

double AnimationSystemInstance::gameTime() const
{
    return core::g_system ? core::g_system->getTime() : core::getGameTime();
}

Trigger* AnimationSystemInstance::findTrigger(const char* name) const
{
    TriggerTable* triggers = m_system ? m_system->getTriggerTable() : nullptr;
    return triggers ? triggers->findTrigger(name) : nullptr;
}

// startBundle reads the flag to mark the records it starts. The old value is restored, so an
// evaluation nested in another does not change the outer one's marking. The trigger must not be
// null.
void AnimationSystemInstance::evaluate(Trigger* trigger, bool postRoot)
{
    const bool saved = m_evaluatingPostRoot;
    m_evaluatingPostRoot = postRoot;
    trigger->evaluate(*this);
    m_evaluatingPostRoot = saved;
}

// Arms the startup trigger again and lifts the lock. The root is looked up anew by the next
// update, while the postRoot trigger, the pose, the movement and the surface values stay as they
// are.
void AnimationSystemInstance::reset()
{
    clearPlayingBundles();
    m_switches.clear();
    m_startupPending = true;
    m_oneShotPlaying = false;
    m_locked = false;
    m_rootTrigger = nullptr;
    m_fadeTrigger = nullptr;
    m_fadeWeight = 1.0f;
    m_fadeRemaining = 0.0f;
    m_idleTime = 0.0f;
    m_postIdleTime = 0.0f;
    m_messages = 0;
    m_previousMessages = 0;
    m_pendingMessages = 0;
}

// The loss of a record also ends a one-shot, which lets update look for the root trigger again if
// there is none.
void AnimationSystemInstance::removeAt(std::size_t position)
{
    m_playing.erase(m_playing.begin() + static_cast<std::ptrdiff_t>(position));
    m_oneShotPlaying = false;
}

void AnimationSystemInstance::update(world::IObject* owner, float dt)
{
    if (!m_system)
        return;
    // The lookup is done once each time it is armed, not in every update. forgetAllDefinitions
    // arms it again, so the trigger of a reloaded script is found.
    if (m_postRootPending) {
        m_postRootPending = false;
        m_postRootTrigger = findTrigger("postRoot");
    }
    if (m_resetTime >= 0.0) {
        const double now = gameTime();
        const double due = m_resetTime;
        m_resetTime = -1.0;
        if (now > due) {
            reset();
        }
    }
    bool messagesChanged = false;
    // While locked, no trigger is evaluated and sent messages stay pending; records that already
    // play still advance below.
    if (!m_locked) {
        if (!m_rootTrigger && !m_oneShotPlaying) {
            if (m_startupPending) {
                m_startupPending = false;
                if (Trigger* startup = findTrigger("startup")) {
                    evaluate(startup, false);
                    m_oneShotPlaying = true;
                }
            }
            // The root is looked up right after the startup trigger has played, so both are
            // evaluated in the same update. If the system has no root, the lookup is repeated in
            // later updates.
            if (!m_rootTrigger)
                m_rootTrigger = findTrigger("root");
        }
        // Sent messages join the standing ones for one evaluation. With 4 standing and 1 sent, the
        // triggers see 5, which counts as a change from 4; afterwards 4 remains and is remembered,
        // so the next update sees no change. A bit that was both set and sent is cleared as well.
        m_messages |= m_pendingMessages;
        messagesChanged = m_messages != m_previousMessages;
        if (m_rootTrigger)
            evaluate(m_rootTrigger, false);
        if (m_postRootTrigger)
            evaluate(m_postRootTrigger, true);
        m_messages &= ~m_pendingMessages;
        m_previousMessages = m_messages;
        m_pendingMessages = 0;
    }

    // The weight rises from 0 to 1 over the trigger's fade-in time. With a time of 0.4 and a first
    // step of 0.1, 0.3 remains and the weight is 1 - 0.3 / 0.4 = 0.25. A one-shot cancels the fade
    // and plays at full weight.
    m_fadeWeight = 1.0f;
    if (m_oneShotPlaying) {
        m_fadeRemaining = 0.0f;
    } else if (m_fadeRemaining > 0.0f && m_fadeTrigger) {
        m_fadeRemaining -= dt;
        if (m_fadeRemaining <= 0.0f)
            m_fadeRemaining = 0.0f;
        const float length = m_fadeTrigger->fadeInTime;
        m_fadeWeight = length > 0.0f ? 1.0f - m_fadeRemaining / length : 1.0f;
    }

    // The last holding record in the list decides; 0 means that nothing is held.
    int holdPriority = 0;
    for (const auto& record : m_playing)
        if (record->holdsForceStop())
            holdPriority = record->priority;

    int normalCount = 0;
    int postRootCount = 0;
    for (std::size_t i = 0; i < m_playing.size();) {
        PlayingBundle& record = *m_playing[i];
        // Counted before the removal below, so a record that ends in this update still counts for
        // the idle times.
        if (record.fromPostRoot)
            ++postRootCount;
        else
            ++normalCount;
        if (m_oneShotPlaying && record.isFinishing())
            m_oneShotPlaying = false;
        if (m_timeOverrideSet) {
            record.overrideTime = m_timeOverride;
            record.overrideTimeSet = true;
        }
        // During a hold, records of other priorities get a step of 0 and stand still. Inactive and
        // fading records are exempt, so that they can still run out.
        const bool fadingOut = !record.active || record.fadeOutRemaining > 0.0f;
        const float step = (holdPriority == 0 || record.priority == holdPriority || fadingOut) ? dt : 0.0f;
        const bool alive = record.advance(owner, step);
        Trigger* trigger = record.getTrigger();
        const bool idleMark = trigger && trigger->idleSubtree;
        const bool last = i + 1 == m_playing.size();
        // A record from an idle subtree lasts only while it is at the end of the list and the
        // messages do not change. Its removal clears the fade trigger, because beginTriggerFade
        // ignores the trigger it already has and would not fade the idle in again.
        if (!alive || (idleMark && (messagesChanged || !last))) {
            if (idleMark)
                m_fadeTrigger = nullptr;
            removeAt(i);
            // The next record has moved into position i, so the index stays.
            continue;
        }
        const Bundle& bundle = record.getBundle();
        // Looping bundles have to be asked for again: unless a later evaluation starts them
        // through startBundle, which sets them active, they stay inactive.
        if (bundle.isLooping || bundle.hasLoopingAnimation)
            record.setActive(false);
        ++i;
    }
    // Time adds up only while exactly one record of the kind plays; none, or a second one, sets it
    // back to zero.
    m_idleTime = normalCount == 1 ? m_idleTime + dt : 0.0f;
    m_postIdleTime = postRootCount == 1 ? m_postIdleTime + dt : 0.0f;
}

// Normal and post-root records are sampled in separate calls, in list order, but both share the
// same fade weight.
void AnimationSystemInstance::applyToSkeleton(Skeleton& skeleton, bool postRoot)
{
    skeleton.setWeight(m_fadeWeight);
    for (const auto& record : m_playing)
        if (record->fromPostRoot == postRoot)
            record->sample(skeleton);
}

void AnimationSystemInstance::requestReset(bool delayed)
{
    if (!delayed) {
        reset();
        return;
    }
    m_resetTime = gameTime() + kDelayedResetTime;
}

// A locking call first removes what plays, and from then on update evaluates no triggers. Without
// the lock, the new bundles join the playing ones. An unknown name changes nothing.
bool AnimationSystemInstance::playTrigger(const std::string& name, bool lock)
{
    if (m_locked)
        return false;
    Trigger* trigger = findTrigger(name.c_str());
    if (!trigger)
        return false;
    if (lock)
        clearPlayingBundles();
    evaluate(trigger, false);
    m_locked = lock;
    m_oneShotPlaying = true;
    return true;
}

// Also refused during a one-shot, and it does not start one itself. Its bundles are marked as
// post-root.
bool AnimationSystemInstance::playPostTrigger(const std::string& name, bool lock)
{
    if (m_locked || m_oneShotPlaying)
        return false;
    Trigger* trigger = findTrigger(name.c_str());
    if (!trigger)
        return false;
    evaluate(trigger, true);
    m_locked = lock;
    return true;
}

void AnimationSystemInstance::setRootTrigger(const std::string& name, bool lock)
{
    if (m_locked)
        return;
    Trigger* trigger = findTrigger(name.c_str());
    if (!trigger)
        return;
    clearPlayingBundles();
    m_rootTrigger = trigger;
    m_locked = lock;
}

// Data flows both ways: the messages come from the other instance, while this one's pose and
// movement are given to it. The pose goes first, so the other picks its transition by the movement
// it had before. The negative time makes setMovement store the values without smoothing.
void AnimationSystemInstance::copyFrom(AnimationSystemInstance& other, bool withPose)
{
    m_messages = other.m_messages;
    m_pendingMessages = other.m_pendingMessages;
    if (withPose)
        other.setPose(m_pose);
    other.setMovement(-1.0f, m_direction, m_speed, m_rotationRates);
}

// Only entering or leaving pose 2 plays a transition; other changes are just stored. Above speed 2
// the direction picks the trigger, backward before the sides, so 0.7 right and -0.7 in z gives
// backwardToProne. At speed 2 or less it is stillToProne. If the trigger is missing, the playing
// bundles stay and the pose still changes.
void AnimationSystemInstance::setPose(int pose)
{
    if (pose == m_pose)
        return;
    const char* name = nullptr;
    if (pose == 2) {
        if (m_speed > 2.0f) {
            if (m_direction.z < -0.5f)
                name = "backwardToProne";
            else if (m_direction.x > 0.5f)
                name = "rightToProne";
            else if (m_direction.x < -0.5f)
                name = "leftToProne";
            else
                name = "forwardToProne";
        } else {
            name = "stillToProne";
        }
    } else if (m_pose == 2) {
        name = "fromProne";
    }
    if (name) {
        if (Trigger* trigger = findTrigger(name)) {
            clearPlayingBundles();
            evaluate(trigger, false);
        }
    }
    m_pose = pose;
}

// These bits stay until clearMessage removes them or the same bits are sent; sendMessage gives
// bits that last for one evaluation. Both return the bits from before the call.
std::uint32_t AnimationSystemInstance::setMessage(std::uint32_t bits)
{
    const std::uint32_t previous = m_messages;
    m_messages |= bits;
    return previous;
}

std::uint32_t AnimationSystemInstance::sendMessage(std::uint32_t bits)
{
    const std::uint32_t previous = m_pendingMessages;
    m_pendingMessages |= bits;
    return previous;
}

std::uint32_t AnimationSystemInstance::clearMessage(std::uint32_t bits)
{
    const std::uint32_t previous = m_messages;
    m_messages &= ~bits;
    return previous;
}

void AnimationSystemInstance::setMovement(float dt, const math::Vec3& direction, float speed,
                                          const math::Vec3& rotationRates)
{
    // No time has passed to smooth over or to divide by, so the values are stored as given and the
    // deceleration keeps its last value.
    if (dt <= 0.0f) {
        m_speed = speed;
        m_rotationRates = rotationRates;
        m_direction = direction;
        return;
    }
    const math::Vec3 oldVelocity = m_direction * m_speed;
    // Stopping and reversing take effect at once. Blending opposite directions could cancel out:
    // halfway from z 1 to z -1 is zero, which has no direction.
    const bool take = (direction.x == 0.0f && direction.z == 0.0f) || speed == 0.0f ||
                      (std::fabs(direction.z) > 0.9f && math::sign(direction.z) != math::sign(m_direction.z)) ||
                      (std::fabs(direction.x) > 0.9f && math::sign(direction.x) != math::sign(m_direction.x));
    if (take) {
        m_direction = direction;
    } else {
        // Only x and z are blended, then scaled back to length 1; y is taken as given. With f at
        // 0.5, going from x 0, z 1 to x 0.8, z 0.6 gives 0.4 and 0.8, normalized to about 0.447
        // and 0.894.
        const float f = std::min(std::max(dt * *animationTweaks().smoothSet, 0.0f), 1.0f);
        math::Vec2 v(m_direction.x * (1.0f - f) + f * direction.x, m_direction.z * (1.0f - f) + f * direction.z);
        v.normalize();
        m_direction = math::Vec3(v.x, direction.y, v.y);
    }
    m_speed = speed;
    m_rotationRates = rotationRates;
    // Velocity lost per second, positive along the motion when slowing: from 4 to 2 within 0.1
    // seconds gives 20.
    m_deceleration = (oldVelocity - m_direction * m_speed) * (1.0f / dt);
}

// Each call covers a fixed share of the remaining distance, whatever time has passed. With a
// factor of 0.1, a value going from 0 to 1 reads 0.1 and then 0.19.
void AnimationSystemInstance::setSurface(float value1, float value2)
{
    const float factor = *animationTweaks().surfaceInterpolate;
    m_surface1 += (value1 - m_surface1) * factor;
    m_surface2 += (value2 - m_surface2) * factor;
}

// The last matching record in the list is used; both results stay -1 when there is none. Backward
// playback is turned round so that time still counts up: speed -2, length 3 and time 1 give a
// length of 6 and a time of 6 - 2 = 4.
void AnimationSystemInstance::getPlaybackPosition(float& outLength, float& outTime, bool synchronisedOnly) const
{
    outLength = -1.0f;
    outTime = -1.0f;
    const PlayingBundle* chosen = nullptr;
    for (const auto& record : m_playing)
        if (!synchronisedOnly || record->synchronised)
            chosen = record.get();
    if (!chosen)
        return;
    const float s = chosen->speed;
    const float length = chosen->getBundle().length;
    const float t = chosen->time;
    if (s > 0.0f) {
        outLength = s * length;
        outTime = s * t;
    } else {
        outLength = std::fabs(s) * length;
        outTime = std::fabs(s) * length - std::fabs(s) * t;
    }
}

// Pairs the synchronised records of both lists in order and copies the times unscaled. Records
// left over here take the last time seen: times 0.2 and 0.5 against four records give 0.2, 0.5,
// 0.5, 0.5. If the other has none, nothing changes.
void AnimationSystemInstance::syncFrom(const AnimationSystemInstance& other)
{
    if (*animationTweaks().skipSync != 0)
        return;
    float taken = -1.0f;
    std::size_t next = 0;
    auto nextSynchronised = [&]() -> PlayingBundle* {
        while (next < m_playing.size()) {
            PlayingBundle* record = m_playing[next++].get();
            if (record->synchronised)
                return record;
        }
        return nullptr;
    };
    for (const auto& record : other.m_playing) {
        if (!record->synchronised)
            continue;
        taken = record->time;
        if (PlayingBundle* mine = nextSynchronised())
            mine->time = taken;
    }
    if (taken >= 0.0f)
        while (PlayingBundle* mine = nextSynchronised())
            mine->time = taken;
}

void AnimationSystemInstance::setTimeOverride(float time)
{
    m_timeOverride = time;
    m_timeOverrideSet = true;
}

bool AnimationSystemInstance::isInputBlocked() const
{
    for (const auto& record : m_playing)
        if (record->getBundle().blockInput)
            return true;
    return false;
}

// The factors multiply, so two records of 0.5 give 0.25; with nothing playing the result is 1.
float AnimationSystemInstance::getSpeedFactor() const
{
    float factor = 1.0f;
    for (const auto& record : m_playing)
        factor *= record->getSpeedFactor();
    return factor;
}

void AnimationSystemInstance::clearPlayingBundles()
{
    m_playing.clear();
}

void AnimationSystemInstance::clearPostRootBundles()
{
    m_playing.erase(std::remove_if(m_playing.begin(), m_playing.end(),
                                   [](const auto& record) { return record->fromPostRoot; }),
                    m_playing.end());
}

bool AnimationSystemInstance::getSwitch(int id) const
{
    const auto found = m_switches.find(id);
    return found != m_switches.end() && found->second;
}

int AnimationSystemInstance::getLastLoopCount() const
{
    return m_playing.empty() ? 0 : m_playing.back()->loopCount;
}

// The first record of that priority answers. A result of 0 can mean its start or that no such
// record plays.
float AnimationSystemInstance::getNormalizedTimeOfPriority(int priority) const
{
    for (const auto& record : m_playing)
        if (record->priority == priority)
            return record->getNormalizedTime();
    return 0.0f;
}

// Repeating the current trigger does not restart its fade, so it can be passed in every
// evaluation. Null ends a fade in progress.
void AnimationSystemInstance::beginTriggerFade(Trigger* trigger)
{
    if (trigger == m_fadeTrigger)
        return;
    m_fadeTrigger = trigger;
    m_fadeRemaining = trigger ? trigger->fadeInTime : 0.0f;
}

PlayingBundle* AnimationSystemInstance::startBundle(Trigger* trigger, Bundle* bundle, int priority, float weight,
                                                    float speed)
{
    // A priority from 9001 up clears the list first, so its bundle starts alone and always in a
    // new record.
    if (priority > 9000)
        clearPlayingBundles();
    std::size_t position = 0;
    PlayingBundle* record = nullptr;
    // The search ends at the first higher priority, where a new record is inserted: priority 3
    // added to 1, 3, 5 gives 1, 3, 3, 5. If the bundle already plays before that point, its record
    // is reused and keeps its place.
    for (; position < m_playing.size(); ++position) {
        PlayingBundle& candidate = *m_playing[position];
        if (candidate.priority > priority)
            break;
        if (!record && &candidate.getBundle() == bundle)
            record = &candidate;
    }
    if (!record) {
        auto created = std::make_unique<PlayingBundle>(*bundle, trigger);
        record = created.get();
        m_playing.insert(m_playing.begin() + static_cast<std::ptrdiff_t>(position), std::move(created));
    }
    record->start(weight, speed);
    record->setActive(true);
    record->priority = priority;
    record->fromPostRoot = m_evaluatingPostRoot;
    return record;
}

bool AnimationSystemInstance::writeState(net::BitStream& stream) const
{
    // The highest priorities are at the end of the list; the count field
    // holds at most seven.
    const std::size_t count = std::min<std::size_t>(m_playing.size(), kMaxStateRecords);
    stream.writeSignedInt(static_cast<std::int32_t>(count), 4);
    for (std::size_t i = m_playing.size() - count; i < m_playing.size(); ++i) {
        const PlayingBundle& record = *m_playing[i];
        // Records without a trigger, or with an index outside the field's range, are still
        // written, so that the count and the layout hold. The receiver matches by trigger index,
        // so both sides need the same numbering.
        int number = record.getTrigger() ? record.getTrigger()->index : kNoStateTrigger;
        if (number < 0 || number > kMaxStateTrigger)
            number = kNoStateTrigger;
        stream.writeSignedInt(number, 8);
        const float position = record.getNormalizedTime();
        stream.writeUnitFloat(std::isfinite(position) ? position : 0.0f, 16);
    }
    return !stream.hasError();
}

// Only moves records that already play and starts none. The 16-bit position is a fraction of the
// bundle's length: 13107 / 65535 is 0.2, so a length of 2 gives time 0.4. If the stream fails
// midway, the records moved before that keep their new times.
bool AnimationSystemInstance::readState(net::BitStream& stream)
{
    const std::int32_t count = stream.readSignedInt(4);
    if (stream.hasError())
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t number = stream.readSignedInt(8);
        const std::uint32_t position = stream.readUInt(16);
        if (stream.hasError())
            return false;
        // Skipped only after the position has been read, which keeps the stream in step for the
        // next entry.
        if (number < 0)
            continue;
        for (const auto& record : m_playing) {
            const Trigger* trigger = record->getTrigger();
            if (trigger && trigger->index == number)
                record->time = static_cast<float>(position) / 65535.0f * record->getBundle().length;
        }
    }
    return true;
}

void AnimationSystemInstance::forgetBundle(const Bundle* bundle)
{
    m_playing.erase(std::remove_if(m_playing.begin(), m_playing.end(),
                                   [&](const auto& record) { return &record->getBundle() == bundle; }),
                    m_playing.end());
}

// A cleared root is looked up again by name in a later update. A cleared postRoot is not, since
// only forgetAllDefinitions arms that lookup here.
void AnimationSystemInstance::forgetTrigger(const Trigger* trigger)
{
    m_playing.erase(std::remove_if(m_playing.begin(), m_playing.end(),
                                   [&](const auto& record) { return record->getTrigger() == trigger; }),
                    m_playing.end());
    if (m_rootTrigger == trigger)
        m_rootTrigger = nullptr;
    if (m_postRootTrigger == trigger)
        m_postRootTrigger = nullptr;
    if (m_fadeTrigger == trigger) {
        m_fadeTrigger = nullptr;
        m_fadeRemaining = 0.0f;
    }
}

// Does not arm the startup trigger, so a script reload goes on with the root and does not repeat
// the startup. Messages, pose and switches are kept.
void AnimationSystemInstance::forgetAllDefinitions()
{
    clearPlayingBundles();
    m_rootTrigger = nullptr;
    m_postRootTrigger = nullptr;
    m_postRootPending = true;
    m_fadeTrigger = nullptr;
    m_fadeRemaining = 0.0f;
}

// Without a system, update returns at once and trigger lookups find nothing, so the holder can
// keep the instance.
void AnimationSystemInstance::detachFromSystem()
{
    forgetAllDefinitions();
    m_system = nullptr;
}

} // namespace anim

/*
 * Turns an object's motion into running locomotion bundles. evaluate() first asks passes() whether
 * the motion fits the value holder and goes on to evaluatePlain() only if it does; fire() starts
 * the trigger's bundles through the instance and sets blends, weights or the synchronised mark on
 * the records it gets back. The kinds differ in the motion value they test and in how they derive
 * the speed. They share the instance's startOffset: one movement leaves a value there that a later
 * walk start or four-entry blend reads.
 */
#include "Animation/BoneAnimation/MovementTriggers.h"

#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/AnimationTweaks.h"
#include "Animation/BoneAnimation/PlayingBundle.h"
#include "Animation/BoneAnimation/ValueHolder.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace anim {

namespace {

float clampTo(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

} // namespace

void MovementTrigger::onActivated()
{
    if (valueHolder && g_valueHolderManager)
        g_valueHolderManager->setActive(valueHolder);
}

void MovementTrigger::write(std::ostream& out)
{
    writeBase(out);
    // The settings a saved system would otherwise lose.
    if (valueHolder)
        out << "animationTrigger.valueHolder " << getValueHolderName() << '\n';
    // Both flags default to false, so a line is written only for a flag that is set.
    if (useDirection)
        out << "animationTrigger.useDirection 1\n";
    if (triggerOnAcceleration)
        out << "animationTrigger.triggerOnAcceleration 1\n";
}

// With no manager the holder becomes null, and isInRange() then accepts every value.
void MovementTrigger::setValueHolder(const std::string& name)
{
    valueHolder = g_valueHolderManager ? g_valueHolderManager->findValueHolder(name) : nullptr;
}

std::string MovementTrigger::getValueHolderName() const
{
    return g_valueHolderManager ? g_valueHolderManager->getValueHolderName(valueHolder) : "ValueHolder not found";
}

// Without a holder, or with min equal to max, every value is accepted. A negative min makes the
// range run downwards from min to max: min -1 and max -3 accept -2 but not -0.5.
bool MovementTrigger::isInRange(float x) const
{
    if (!valueHolder || valueHolder->min == valueHolder->max)
        return true;
    if (valueHolder->min >= 0.0f)
        return valueHolder->min <= x && x <= valueHolder->max;
    return valueHolder->max <= x && x <= valueHolder->min;
}

// One shared bit is enough for either mask: passOnMessage 6 is met by message 2. The overrides in
// the other kinds replace this test and do not look at messages.
bool MovementTrigger::passes(AnimationSystemInstance& instance) const
{
    if (valueHolder) {
        const std::uint32_t messages = instance.getMessages();
        if (valueHolder->passOnMessage != 0 && (valueHolder->passOnMessage & messages) == 0)
            return false;
        if (valueHolder->stopOnMessage != 0 && (valueHolder->stopOnMessage & messages) != 0)
            return false;
    }
    return isInRange(instance.getSpeed());
}

bool MovementTrigger::evaluate(AnimationSystemInstance& instance)
{
    if (!passes(instance))
        return true;
    return evaluatePlain(instance);
}

// A zero normal counts as unset, which also keeps the division defined. Speed 3 with normal 2
// gives 1.5.
float MovementTrigger::holderSpeedFactor(const AnimationSystemInstance& instance) const
{
    if (valueHolder && valueHolder->normal != 0.0f)
        return instance.getSpeed() / valueHolder->normal;
    return 1.0f;
}

void MovementTrigger::startAll(AnimationSystemInstance& instance, float speed, bool sync)
{
    const int priority = getPriority();
    for (Bundle* bundle : bundles) {
        PlayingBundle* record = instance.startBundle(this, bundle, priority, -1.0f, speed);
        if (sync && bundle->isLooping)
            record->synchronised = true;
    }
}

void MovementTrigger::fire(AnimationSystemInstance& instance)
{
    const AnimationTweaks& tweaks = animationTweaks();
    const int priority = getPriority();
    if (!valueHolder && bundles.size() == 2) {
        // A walk start: the foot the previous movement left decides.
        const float offset = instance.startOffset;
        std::size_t chosen = 0;
        // With a test value of 0.25, an offset of 0.5 picks the second bundle and 0.9 the first.
        // The new startOffset then replaces the one just read.
        if (*tweaks.test <= offset && offset <= 1.0f - *tweaks.test) {
            chosen = 1;
            instance.startOffset = *tweaks.startRightOffset;
        } else {
            instance.startOffset = *tweaks.startLeftOffset;
        }
        instance.startBundle(this, bundles[chosen], priority, -1.0f, 1.0f);
        return;
    }
    if (bundles.empty())
        return;
    // Outside the walk start only the first bundle is played, however many there are.
    Bundle* bundle = bundles[0];
    PlayingBundle* record = instance.startBundle(this, bundle, priority, -1.0f, holderSpeedFactor(instance));
    if (bundle->isLooping)
        record->synchronised = true;
    if (bundle->entries.size() != 4)
        return;
    const math::Vec3& direction = instance.getDirection();
    // asin() is undefined above 1, so a slightly overlong direction is cut first. The factor is
    // 2/pi, which maps the angle to 0..1: |z| 0.5 gives 1/3, and 1 gives 1.
    const float s = clampTo(std::fabs(direction.z), -1.0f, 1.0f);
    const float u = std::asin(s) * 0.63661975f;
    // Entries 0 and 1 serve the sign of z, entries 2 and 3 that of x. An x of exactly 0 selects
    // entry 3.
    const int b = direction.z < -0.01f ? 1 : 0;
    const int a = direction.x < 0.01f ? 3 : 2;
    const float length = bundle->length;
    // blendA is -1 only until setBlend() has run, so a fresh record takes up the stored offset
    // once and a running one keeps its time. This must stay ahead of setBlend().
    if (record->blendA == -1)
        record->time = length * instance.startOffset;
    record->setBlend(u, a, b);
    // A bundle without length keeps the offset it had.
    if (length > 0.0f)
        instance.startOffset = record->time / length;
    // A strong sideways direction overrides the offset just stored with a fixed one.
    if (direction.x < -0.5f)
        instance.startOffset = *tweaks.startRightOffset;
    else if (direction.x > 0.5f)
        instance.startOffset = *tweaks.startLeftOffset;
}

// The product is signed: speed 4 with z -0.5 gives -2, which a holder with min -1 and max -3
// accepts.
bool ForwardTrigger::passes(AnimationSystemInstance& instance) const
{
    return isInRange(triggerOnAcceleration ? instance.getDeceleration().z
                                           : instance.getSpeed() * instance.getDirection().z);
}

void ForwardTrigger::fire(AnimationSystemInstance& instance)
{
    startAll(instance, holderSpeedFactor(instance), true);
}

bool SideTrigger::passes(AnimationSystemInstance& instance) const
{
    float value = triggerOnAcceleration ? instance.getDeceleration().x
                                        : instance.getSpeed() * instance.getDirection().x;
    // Dropping the sign lets one positive range cover both sides.
    if (useDirection)
        value = std::fabs(value);
    return isInRange(value);
}

void SideTrigger::fire(AnimationSystemInstance& instance)
{
    float speed = holderSpeedFactor(instance);
    if (useDirection)
        speed *= instance.getDirection().y;
    startAll(instance, speed, true);
}

// Unlike the forward and side kinds, this tests the direction component alone, not multiplied by
// speed.
bool UpTrigger::passes(AnimationSystemInstance& instance) const
{
    float value = triggerOnAcceleration ? instance.getDeceleration().y : instance.getDirection().y;
    if (useDirection)
        value = std::fabs(value);
    return isInRange(value);
}

// The speed is a magnitude unless useDirection gives it the sign of the vertical direction: up
// -0.5 with normal 0.25 plays at 2, or at -2 with useDirection.
void UpTrigger::fire(AnimationSystemInstance& instance)
{
    const float up = instance.getDirection().y;
    float speed = 1.0f;
    if (valueHolder && valueHolder->normal > 0.0f)
        speed = std::fabs(up / valueHolder->normal);
    if (useDirection)
        speed *= math::sign(up);
    startAll(instance, speed, true);
}

bool TurnTrigger::passes(AnimationSystemInstance& instance) const
{
    return isInRange(instance.getRotationRates().y);
}

// Both turning directions play forwards, as the rate's sign is dropped. The records are not marked
// synchronised, and the offset is set for the movement that follows the turn.
void TurnTrigger::fire(AnimationSystemInstance& instance)
{
    float speed = 1.0f;
    if (valueHolder && valueHolder->normal != 0.0f)
        speed = std::fabs(instance.getRotationRates().y / valueHolder->normal);
    startAll(instance, speed, false);
    instance.startOffset = *animationTweaks().startLeftOffset;
}

// Rates from -1 to 1 map to 0..1, so no turning gives 0.5. The x rate blends entries 0 and 1; the
// y rate goes in as the speed, which a bundle with useSpeedAsTime reads as a position along its
// length.
void LookAroundTrigger::fire(AnimationSystemInstance& instance)
{
    const math::Vec3& rates = instance.getRotationRates();
    const float u = clampTo(rates.x, -1.0f, 1.0f) * 0.5f + 0.5f;
    const float v = clampTo(rates.y, -1.0f, 1.0f) * 0.5f + 0.5f;
    const int priority = getPriority();
    for (Bundle* bundle : bundles) {
        PlayingBundle* record = instance.startBundle(this, bundle, priority, -1.0f, v);
        record->setBlend(u, 0, 1);
    }
}

void SlopeTrigger::fire(AnimationSystemInstance& instance)
{
    const AnimationTweaks& tweaks = animationTweaks();
    float speed = 1.0f;
    if (valueHolder && valueHolder->normal != 0.0f)
        speed = clampTo(instance.getSpeed() / valueHolder->normal, valueHolder->clamp.x, valueHolder->clamp.y);
    const float surface1 = instance.getSurface1();
    const float surface2 = instance.getSurface2();
    const int priority = getPriority();
    for (Bundle* bundle : bundles) {
        PlayingBundle* record = instance.startBundle(this, bundle, priority, -1.0f, speed);
        if (bundle->isLooping)
            record->synchronised = true;
        if (bundle->entries.size() != 5)
            continue;
        // Weights are rebuilt on each fire, so a slope that has changed leaves no old entry
        // behind. Entry 0 goes in first, because addWeight() would otherwise give it weight 1.
        record->weights.clear();
        record->addWeight(0, *tweaks.test2);
        // The sign chooses the entry and the size its weight: surface2 of -0.4 gives entry 2 a
        // weight of 0.4.
        if (surface2 != 0.0f)
            record->addWeight(surface2 > 0.0f ? 1 : 2, std::fabs(surface2));
        if (*tweaks.test3 != 0 && surface1 != 0.0f)
            record->addWeight(surface1 > 0.0f ? 3 : 4, std::fabs(surface1));
    }
}

} // namespace anim

#pragma once
// The movement triggers: the seven trigger kinds that choose and drive an
// object's locomotion bundles from the motion it gives its animation system
// instance (direction, speed, deceleration, turning rates, slope). Each
// compares one motion value with the range of an optional value holder and
// starts its bundles at a speed taken from the motion.

#include "Animation/BoneAnimation/Trigger.h"

namespace anim {

struct ValueHolder;

class MovementTrigger : public Trigger {
public:
    using Trigger::Trigger;

    int getType() const override { return TTMovement; }
    const char* getTypeName() const override { return "MovementTrigger"; }
    // The value holder becomes the active one, for the value holder commands.
    void onActivated() override;
    // Adds the movement settings to the lines of the base.
    void write(std::ostream& out) override;
    bool evaluate(AnimationSystemInstance& instance) override;
    void fire(AnimationSystemInstance& instance) override;

    virtual void setValueHolder(const std::string& name);
    virtual std::string getValueHolderName() const;
    virtual void setTriggerOnAcceleration(bool on) { triggerOnAcceleration = on; }
    virtual bool getTriggerOnAcceleration() const { return triggerOnAcceleration; }
    virtual void setUseDirection(bool on) { useDirection = on; }
    virtual bool getUseDirection() const { return useDirection; }
    virtual void clearValueHolder() { valueHolder = nullptr; }
    virtual bool isInRange(float x) const;

    ValueHolder* valueHolder = nullptr;
    bool triggerOnAcceleration = false;
    bool useDirection = false;

protected:
    // The kind's condition on the instance's motion.
    virtual bool passes(AnimationSystemInstance& instance) const;
    // 1, or the speed divided by the holder's normal.
    float holderSpeedFactor(const AnimationSystemInstance& instance) const;
    // Starts every bundle at one speed; looping bundles' records are marked
    // synchronised when sync is set.
    void startAll(AnimationSystemInstance& instance, float speed, bool sync);
};

class ForwardTrigger : public MovementTrigger {
public:
    using MovementTrigger::MovementTrigger;
    const char* getTypeName() const override { return "ForwardTrigger"; }
    void fire(AnimationSystemInstance& instance) override;

protected:
    bool passes(AnimationSystemInstance& instance) const override;
};

class SideTrigger : public MovementTrigger {
public:
    using MovementTrigger::MovementTrigger;
    const char* getTypeName() const override { return "SideTrigger"; }
    void fire(AnimationSystemInstance& instance) override;

protected:
    bool passes(AnimationSystemInstance& instance) const override;
};

class UpTrigger : public MovementTrigger {
public:
    using MovementTrigger::MovementTrigger;
    const char* getTypeName() const override { return "UpTrigger"; }
    void fire(AnimationSystemInstance& instance) override;

protected:
    bool passes(AnimationSystemInstance& instance) const override;
};

class TurnTrigger : public MovementTrigger {
public:
    using MovementTrigger::MovementTrigger;
    const char* getTypeName() const override { return "TurnTrigger"; }
    void fire(AnimationSystemInstance& instance) override;

protected:
    bool passes(AnimationSystemInstance& instance) const override;
};

class LookAroundTrigger : public MovementTrigger {
public:
    using MovementTrigger::MovementTrigger;
    const char* getTypeName() const override { return "LookAroundTrigger"; }
    void fire(AnimationSystemInstance& instance) override;

protected:
    bool passes(AnimationSystemInstance&) const override { return true; }
};

class SlopeTrigger : public MovementTrigger {
public:
    using MovementTrigger::MovementTrigger;
    const char* getTypeName() const override { return "SlopeTrigger"; }
    void fire(AnimationSystemInstance& instance) override;

protected:
    bool passes(AnimationSystemInstance&) const override { return true; }
};

} // namespace anim

#pragma once
// The per-object playing state of an animation system: the object's
// situation as its triggers read it (pose, message bits, movement, slope,
// idle time, switches), the bundles it plays in priority order, the
// whole-pose fade, and a compact network description of what it plays.

#include "Animation/BoneAnimation/IAnimationSystem.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace anim {

class Bundle;
class PlayingBundle;
class Trigger;

class AnimationSystemInstance final : public IAnimationSystemInstance {
public:
    // The network description carries at most this many records (the count
    // has three bits of magnitude) and trigger numbers up to this one.
    static constexpr int kMaxStateRecords = 7;
    static constexpr int kMaxStateTrigger = 127;
    static constexpr int kNoStateTrigger = -1;
    static constexpr float kDelayedResetTime = 0.3f;

    explicit AnimationSystemInstance(AnimationSystem& system);
    ~AnimationSystemInstance() override;
    AnimationSystemInstance(const AnimationSystemInstance&) = delete;
    AnimationSystemInstance& operator=(const AnimationSystemInstance&) = delete;

    AnimationSystem* getSystem() const override { return m_system; }
    void reset() override;
    void update(world::IObject* owner, float dt) override;
    void applyToSkeleton(Skeleton& skeleton, bool postRoot) override;
    void requestReset(bool delayed) override;
    bool playTrigger(const std::string& name, bool lock) override;
    bool playPostTrigger(const std::string& name, bool lock) override;
    void setRootTrigger(const std::string& name, bool lock) override;
    void copyFrom(AnimationSystemInstance& other, bool withPose) override;
    void setPose(int pose) override;
    std::uint32_t setMessage(std::uint32_t bits) override;
    std::uint32_t sendMessage(std::uint32_t bits) override;
    std::uint32_t clearMessage(std::uint32_t bits) override;
    void setMovement(float dt, const math::Vec3& direction, float speed, const math::Vec3& rotationRates) override;
    void setSurface(float value1, float value2) override;
    void getPlaybackPosition(float& outLength, float& outTime, bool synchronisedOnly) const override;
    void syncFrom(const AnimationSystemInstance& other) override;
    void setTimeOverride(float time) override;
    float getTimeOverride() const override { return m_timeOverride; }
    bool isInputBlocked() const override;
    float getSpeedFactor() const override;
    void clearPlayingBundles() override;
    void clearPostRootBundles() override;
    bool writeState(net::BitStream& stream) const override;
    bool readState(net::BitStream& stream) override;

    void setSwitch(int id) { m_switches[id] = true; }
    bool getSwitch(int id) const;
    int getLastLoopCount() const;
    float getNormalizedTimeOfPriority(int priority) const;

    // What the triggers call.
    PlayingBundle* startBundle(Trigger* trigger, Bundle* bundle, int priority, float weight, float speed);
    void beginTriggerFade(Trigger* trigger);
    float getIdleTime() const { return m_evaluatingPostRoot ? m_postIdleTime : m_idleTime; }
    int getPose() const { return m_pose; }
    std::uint32_t getMessages() const { return m_messages; }
    std::uint32_t getPreviousMessages() const { return m_previousMessages; }
    const math::Vec3& getDirection() const { return m_direction; }
    float getSpeed() const { return m_speed; }
    const math::Vec3& getDeceleration() const { return m_deceleration; }
    const math::Vec3& getRotationRates() const { return m_rotationRates; }
    float getSurface1() const { return m_surface1; }
    float getSurface2() const { return m_surface2; }
    float getFadeWeight() const { return m_fadeWeight; }
    bool isLocked() const { return m_locked; }
    bool isOneShotPlaying() const { return m_oneShotPlaying; }
    Trigger* getRootTrigger() const { return m_rootTrigger; }
    const std::vector<std::unique_ptr<PlayingBundle>>& getPlaying() const { return m_playing; }

    // The start phase the movement triggers share.
    float startOffset = 0.0f;

    // The system drops what it is about to destroy, or lets go of the
    // instance when it goes itself.
    void forgetBundle(const Bundle* bundle);
    void forgetTrigger(const Trigger* trigger);
    void forgetAllDefinitions();
    void detachFromSystem();

private:
    Trigger* findTrigger(const char* name) const;
    void evaluate(Trigger* trigger, bool postRoot);
    void removeAt(std::size_t position);
    double gameTime() const;

    int m_pose = 0;
    std::uint32_t m_messages = 0;
    std::uint32_t m_previousMessages = 0;
    std::uint32_t m_pendingMessages = 0;
    math::Vec3 m_direction;
    float m_speed = 0.0f;
    float m_surface1 = 0.0f;
    float m_surface2 = 0.0f;
    math::Vec3 m_deceleration;
    math::Vec3 m_rotationRates;
    float m_idleTime = 0.0f;
    float m_postIdleTime = 0.0f;
    AnimationSystem* m_system;
    Trigger* m_rootTrigger = nullptr;
    Trigger* m_postRootTrigger = nullptr;
    bool m_evaluatingPostRoot = false;
    bool m_startupPending = true;
    bool m_locked = false;
    bool m_oneShotPlaying = false;
    std::vector<std::unique_ptr<PlayingBundle>> m_playing; // ascending priority
    float m_fadeRemaining = 0.0f;
    float m_fadeWeight = 1.0f;
    Trigger* m_fadeTrigger = nullptr;
    bool m_postRootPending = true;
    float m_timeOverride = 0.0f;
    bool m_timeOverrideSet = false;
    double m_resetTime = -1.0;
    std::map<int, bool> m_switches;
};

} // namespace anim

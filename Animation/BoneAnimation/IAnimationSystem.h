#pragma once
// The interfaces through which templates and objects use animation systems:
// a named, script-defined system shared by templates, the manager that owns
// the systems by name, and the per-object playing state of a system.

#include <cstdint>
#include <string>

namespace math {
struct Vec3;
}
namespace net {
class BitStream;
}
namespace world {
class IObject;
}

namespace anim {

class AnimationSystemInstance;
class Skeleton;
struct CameraSpringSettings;

class IAnimationSystem {
public:
    virtual ~IAnimationSystem() = default;
    virtual int addRef() = 0;
    // Destroys the system when the count was 1; returns the new count.
    virtual int release() = 0;
    virtual bool load(const std::string& name) = 0;
    // A new playing state bound to this system; the caller owns it.
    virtual AnimationSystemInstance* createInstance() = 0;
    virtual std::string getName() const = 0;
    virtual CameraSpringSettings* getCameraSpring() const = 0;
};

class AnimationSystem;

class IAnimationSystemManager {
public:
    virtual ~IAnimationSystemManager() = default;
    // Writes a new system script holding its single line.
    virtual bool createSystemFile(const std::string& fileName) = 0;
    virtual AnimationSystem* acquire(const std::string& name) = 0;
    virtual int release(AnimationSystem* system) = 0;
    virtual void setActiveByName(const std::string& name) = 0;
    virtual std::string getActiveName() const = 0;
    virtual std::string getName(const AnimationSystem* system) const = 0;
    virtual void setActive(AnimationSystem* system) = 0;
    virtual AnimationSystem* getActive() const = 0;
    virtual void deselectAll() = 0;
    virtual std::string listSystems() const = 0;
    virtual void setPlaybackModifier(float value) = 0;
    virtual float getPlaybackModifier() const = 0;
};

class IAnimationSystemInstance {
public:
    virtual ~IAnimationSystemInstance() = default;
    virtual AnimationSystem* getSystem() const = 0;
    virtual void reset() = 0;
    virtual void update(world::IObject* owner, float dt) = 0;
    virtual void applyToSkeleton(Skeleton& skeleton, bool postRoot) = 0;
    virtual void requestReset(bool delayed) = 0;
    virtual bool playTrigger(const std::string& name, bool lock) = 0;
    virtual bool playPostTrigger(const std::string& name, bool lock) = 0;
    virtual void setRootTrigger(const std::string& name, bool lock) = 0;
    virtual void copyFrom(AnimationSystemInstance& other, bool withPose) = 0;
    virtual void setPose(int pose) = 0;
    virtual std::uint32_t setMessage(std::uint32_t bits) = 0;
    virtual std::uint32_t sendMessage(std::uint32_t bits) = 0;
    virtual std::uint32_t clearMessage(std::uint32_t bits) = 0;
    virtual void setMovement(float dt, const math::Vec3& direction, float speed, const math::Vec3& rotationRates) = 0;
    virtual void setSurface(float value1, float value2) = 0;
    virtual void getPlaybackPosition(float& outLength, float& outTime, bool synchronisedOnly) const = 0;
    virtual void syncFrom(const AnimationSystemInstance& other) = 0;
    virtual void setTimeOverride(float time) = 0;
    virtual float getTimeOverride() const = 0;
    virtual bool isInputBlocked() const = 0;
    virtual float getSpeedFactor() const = 0;
    virtual void clearPlayingBundles() = 0;
    virtual void clearPostRootBundles() = 0;
    virtual bool writeState(net::BitStream& stream) const = 0;
    virtual bool readState(net::BitStream& stream) = 0;
};

} // namespace anim

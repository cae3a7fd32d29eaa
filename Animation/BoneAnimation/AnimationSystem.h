#pragma once
// An animation system: a named, script-defined set of bundles and trigger
// trees (and optional camera spring settings) that object templates share.
// Each object plays it through an instance of its own. The system's name is
// the path of the script that defines it.

#include "Animation/BoneAnimation/IAnimationSystem.h"
#include "Core/Math/Vector.h"

#include <iosfwd>
#include <memory>
#include <vector>

namespace anim {

class AnimationSystemManager;
class Bundle;
class BundleTable;
class Trigger;
class TriggerTable;

// Spring settings of the soldier camera; a zero vector is a value not set.
struct CameraSpringSettings {
    math::Vec3 amplitude;
    math::Vec3 zoomDamping;
    math::Vec3 stiffness;
    math::Vec3 move;
    math::Vec3 hit;
    math::Vec3 fire;
    math::Vec2 look;
};

// Copies the values the settings set into target; target keeps the rest.
void mergeCameraSpring(CameraSpringSettings& target, const CameraSpringSettings& settings);

class AnimationSystem final : public IAnimationSystem {
public:
    explicit AnimationSystem(AnimationSystemManager& manager);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    int addRef() override { return ++m_refCount; }
    int release() override;
    // Runs the script that defines the system; false at once when the
    // system is loaded already, else whether the script ran.
    bool load(const std::string& name) override;
    AnimationSystemInstance* createInstance() override;
    std::string getName() const override;
    CameraSpringSettings* getCameraSpring() const override { return m_cameraSpring.get(); }

    // The system's script lines: camera spring, animations, bundles, triggers.
    void write(std::ostream& out) const;
    // Writes them to the file; false when it cannot be written. A name from
    // the console must be a plain relative path.
    bool save(const std::string& fileName, bool plainNameOnly = true) const;
    bool saveToOwnFile() const;
    // Deletes the definitions and runs the script again.
    bool reloadScript();
    void setCameraSpringEnabled(bool enabled);
    bool hasCameraSpring() const { return m_cameraSpring != nullptr; }

    bool isLoaded() const { return m_bundles != nullptr; }
    int getRefCount() const { return m_refCount; }
    BundleTable* getBundleTable() const { return m_bundles.get(); }
    TriggerTable* getTriggerTable() const { return m_triggers.get(); }

    // The instances playing the system, told when definitions go away.
    void registerInstance(AnimationSystemInstance* instance);
    void unregisterInstance(AnimationSystemInstance* instance);
    void forgetBundle(const Bundle* bundle);
    void forgetTrigger(const Trigger* trigger);
    const std::vector<AnimationSystemInstance*>& getInstances() const { return m_instances; }

private:
    void deleteTables();

    std::unique_ptr<TriggerTable> m_triggers;
    // True while load runs the system's script.
    bool m_loading = false;
    std::string m_loadingName;
    std::unique_ptr<BundleTable> m_bundles;
    std::unique_ptr<CameraSpringSettings> m_cameraSpring;
    int m_refCount = 0;
    AnimationSystemManager* m_manager;
    std::vector<AnimationSystemInstance*> m_instances;
};

} // namespace anim

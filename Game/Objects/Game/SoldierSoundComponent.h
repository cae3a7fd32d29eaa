#pragma once
// The soldier's sounds: four footstep sounds of the material under it (walk,
// the two lower poses, sprint), loaded when that material changes, and six
// named sounds ("Death", "Revive", "Swim", "Swim_Sprint", "Swim_Still",
// "Crouch"). Every step it measures the soldier's speed, follows its step
// cycle and plays a footstep each time the cycle crosses its middle or its
// end while the soldier moves; swimming sends fade records to the swim
// sounds instead. A dedicated server makes none of the named sounds and only
// inert footstep sounds, but the whole logic still runs.

#include "Core/Math/Vector.h"
#include "Scene/Sound/ISoundManager.h"

namespace world {
class IObject;
class IObjectTemplate;
} // namespace world

namespace game {

// The material of the soldier's feet, of its body, and the one that stands
// for the ground while it climbs.
constexpr int kSoldierFootMaterial = 5500;
constexpr int kSoldierBodyMaterial = 5501;
constexpr int kSoldierClimbMaterial = 6600;

// What the component reads of its soldier in one step.
struct SoldierSoundView {
    bool hasPlayer = false;
    bool localFirstPerson = false;
    // The player's vehicle lets the listener hear unobstructed: its template
    // has a listener obstruction of (almost) 0, or is a soldier template.
    bool listenerUnobstructed = false;
    // Rides on another object without climbing on anything.
    bool ridingWithoutClimbing = false;
    bool climbing = false;
    int pose = 0;
    bool sprinting = false;
    int groundMaterial = -1;
    bool hasPhysicsNode = false;
    bool hasResponseNode = false;
    // The response node touched a surface in the last physics step.
    bool contact = false;
    math::Vec3 velocity;
    float cycleLength = 0.0f;
    float cyclePosition = 0.0f;
};

class SoldierSoundComponent final : public sound::ISoundTransformProvider {
public:
    static constexpr int kSoundCount = 10;
    // Slots of the named sounds.
    enum : int { SDeath = 4, SRevive, SSwim, SSwimSprint, SSwimStill, SCrouch };

    // The soldier and its six named sounds in slot order 4..9 (null for
    // none); the component owns one reference to each.
    SoldierSoundComponent(world::IObject* soldier, sound::ISound* const named[6]);
    ~SoldierSoundComponent() override;
    SoldierSoundComponent(const SoldierSoundComponent&) = delete;
    SoldierSoundComponent& operator=(const SoldierSoundComponent&) = delete;

    const math::Mat4& getTransform() override;
    const math::Vec3* getVelocity() override { return nullptr; }

    // Loads the footstep sounds of the pair (foot, material) unless they are
    // loaded already.
    void loadMaterialSounds(int material);
    // One simulation step; playedMaterial (when given) is set to the
    // material of a footstep played in it, else -1.
    void update(const SoldierSoundView& soldier, int* playedMaterial = nullptr);

    void playDeath(const SoldierSoundView& soldier, bool onlyForLocalFirstPerson);
    void playRevive();
    void playCrouch(const SoldierSoundView& soldier);
    void playStep(const SoldierSoundView& soldier);
    void playStepIfLocalFirstPerson(const SoldierSoundView& soldier);

    // The impact effects: a foot landing on the material (entry 4 of the
    // pair (foot, material)), at the soldier's position; the body hitting it
    // (entry 0 of (body, material), a cell's own entry 0 standing in for the
    // index) at the position, for a local first-person player only. The
    // material's default cell (foot or body, 0) stands in for a missing
    // pair. Effects are drawn by clients: a dedicated server makes no
    // effect object, so each answers the effect template it would trigger
    // (null for none) and makes nothing. The strength is not used.
    world::IObjectTemplate* triggerFootImpact(int material, float strength);
    world::IObjectTemplate* triggerBodyImpact(const SoldierSoundView& soldier, int material,
                                              const math::Vec3& position);

    sound::ISound* getSound(int slot) const { return slot >= 0 && slot < kSoundCount ? m_sounds[slot] : nullptr; }
    int getMaterialId() const { return m_materialId; }
    float getSpeed() const { return m_speed; }
    bool getStepPhase() const { return m_stepPhase; }

private:
    void play(int slot);

    world::IObject* m_owner;
    sound::ISound* m_sounds[kSoundCount] = {};
    int m_materialId = -1;
    float m_speed = 0.0f;
    bool m_stepPhase = true;
};

// The named sounds in slot order.
extern const char* const kSoldierSoundNames[6];

// Prepares a soldier template's named sound templates: flag 1024, 3-D, one
// loop each.
void prepareSoldierSoundTemplates(world::IObjectTemplate* soldierTemplate);

} // namespace game

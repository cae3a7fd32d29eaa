// The soldier sound component and the preparation of the soldier template's
// named sound templates.
#include "Game/Objects/Game/SoldierSoundComponent.h"

#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Sound/SoundModule.h"
#include "Scene/Sound/SoundTemplate.h"

#include <cmath>

namespace game {

// The order must match the slot enum, since entry i belongs to slot 4 + i: "Swim_Still" is entry 4
// and so slot 8, SSwimStill.
const char* const kSoldierSoundNames[6] = {"Death", "Revive", "Swim", "Swim_Sprint", "Swim_Still", "Crouch"};

namespace {

constexpr float kMovingSpeed = 0.1f;
constexpr int kFootstepSlots = 4;
// Footsteps fill slots 0 to 3, directly below SDeath at 4, so adding a footstep slot means moving
// the named ones.
constexpr int kSprintSlot = 3;
// Materials from this id on have no pair entries.
constexpr int kMaterialLimit = 10000;
constexpr std::uint32_t kSoldierSoundTemplateFlag = 1024;

// The fade record of a swim sound after the half of the cycle it left.
void fade(sound::ISound* sound, bool oldPhase)
{
    const float record[3] = {oldPhase ? -0.05f : 0.05f, 0.0f, 0.4f};
    sound->setFade(record);
}

// The footstep sound template of the pair (foot, material) at an index: the
// pair's own cell, else the foot's default cell; no index stands in for
// another.
world::IObjectTemplate* footstepTemplate(int material, int index)
{
    MaterialManager* materials = g_materialManager;
    // The range check must come before the cast to unsigned, which would turn -1 into a huge id.
    if (!materials || material < 0 || material >= kMaterialLimit)
        return nullptr;
    // Material 42 tries the cell (5500, 42) and then (5500, 0). The default is reached both when
    // the pair has no cell and when its cell lacks this index.
    for (unsigned second : {static_cast<unsigned>(material), 0u})
        if (const MaterialCell* cell = materials->getCell(kSoldierFootMaterial, second))
            if (world::IObjectTemplate* t = cell->getSoundTemplate(static_cast<unsigned>(index), false))
                return t;
    return nullptr;
}

// The effect template of the pair (first, material) at an index, the first
// material's default cell standing in for a missing one; with
// keyFallback a cell without that index answers its entry 0.
world::IObjectTemplate* pairEffect(int first, int material, int index, bool keyFallback)
{
    MaterialManager* materials = g_materialManager;
    if (!materials || material < 0 || material >= kMaterialLimit)
        return nullptr;
    // The key fallback applies inside each cell before the next is tried, so entry 0 of the
    // material's own cell wins over the requested index in the default cell.
    for (unsigned second : {static_cast<unsigned>(material), 0u})
        if (const MaterialCell* cell = materials->getCell(static_cast<unsigned>(first), second))
            if (world::IObjectTemplate* t = cell->getEffectTemplate(static_cast<unsigned>(index), keyFallback))
                return t;
    return nullptr;
}

} // namespace

// Takes over the caller's references without adding its own, and the destructor gives them back. A
// null array leaves the named slots empty; the footstep slots stay empty until loadMaterialSounds
// runs.
SoldierSoundComponent::SoldierSoundComponent(world::IObject* soldier, sound::ISound* const named[6]) : m_owner(soldier)
{
    for (int i = 0; i < 6; ++i) {
        sound::ISound* s = named ? named[i] : nullptr;
        m_sounds[SDeath + i] = s;
        if (!s)
            continue;
        s->setTransformProvider(this);
        // Of the named sounds only the death sound follows the speed. It gets the address of
        // m_speed, so update needs no further call to pass on a new value.
        if (SDeath + i == SDeath) {
            s->bindVolume(nullptr, &m_speed);
            s->bindPitch(nullptr, &m_speed);
        }
    }
}

SoldierSoundComponent::~SoldierSoundComponent()
{
    // Several footstep slots may hold the same sound, each with its own reference, so releasing
    // slot by slot balances the count.
    for (sound::ISound*& s : m_sounds)
        if (s) {
            s->stop();
            s->release();
            s = nullptr;
        }
}

const math::Mat4& SoldierSoundComponent::getTransform()
{
    return m_owner->getAbsoluteTransformation();
}

void SoldierSoundComponent::loadMaterialSounds(int material)
{
    // The id is remembered even when no sound was found, so a silent material is not looked up
    // again each step. It starts at -1, which makes a first request for -1 do nothing.
    if (material == m_materialId)
        return;
    for (int i = 0; i < kFootstepSlots; ++i)
        if (m_sounds[i]) {
            m_sounds[i]->release();
            m_sounds[i] = nullptr;
        }
    m_materialId = material;
    sound::ISoundManager* manager = sound::getSoundManager();
    // Ascending order matters, because later slots borrow from slot 0. With templates for 0 and 3
    // only, slots 1 and 2 share the sound of slot 0 and slot 3 has its own. Sharing covers a
    // missing template only; a template whose sound cannot be created leaves its slot empty.
    for (int i = 0; i < kFootstepSlots; ++i) {
        if (world::IObjectTemplate* t = footstepTemplate(material, i)) {
            auto* soundTemplate = static_cast<sound::ISoundTemplate*>(t->queryInterface(sound::kIdSoundTemplate));
            sound::ISoundData* data = soundTemplate ? soundTemplate->getSoundData() : nullptr;
            sound::ISound* s = data && manager ? manager->createSound(data, m_owner) : nullptr;
            m_sounds[i] = s;
            if (s) {
                s->setTransformProvider(this);
                s->bindVolume(nullptr, &m_speed);
                s->bindPitch(nullptr, &m_speed);
            }
        } else if (i > 0) {
            m_sounds[i] = m_sounds[0];
            // The extra reference pays for the release this slot will make on its own.
            if (m_sounds[0])
                m_sounds[0]->addRef();
        }
    }
}

// Works in stages, each with its own early exit: listener, speed, material, then the step cycle. A
// sound is triggered only when the cycle has moved into its other half since the last stored
// phase.
void SoldierSoundComponent::update(const SoldierSoundView& soldier, int* playedMaterial)
{
    // Reset before any exit, so the caller never sees the material of an earlier step.
    if (playedMaterial)
        *playedMaterial = -1;
    // Done ahead of the riding check, so a player riding on something still gets the unobstructed
    // listener.
    if (soldier.hasPlayer && soldier.listenerUnobstructed)
        if (sound::ISoundManager* manager = sound::getSoundManager())
            manager->setListenerUnobstructed();
    if (!soldier.hasPlayer || soldier.ridingWithoutClimbing)
        return;
    if (!soldier.hasPhysicsNode)
        return;
    const math::Vec3& v = soldier.velocity;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A NaN or infinite velocity counts as standing still, which keeps it away from the volume and
    // pitch bound to m_speed.
    m_speed = std::isfinite(speed) ? speed : 0.0f;
    if (!soldier.hasResponseNode)
        return;
    const bool swimming = soldier.pose == 3;
    // Climbing overrides whatever is underfoot, and a swimmer uses the ground material even
    // without contact. Anyone else in the air leaves here, with the sounds and the phase
    // unchanged.
    int material;
    if (soldier.climbing)
        material = kSoldierClimbMaterial;
    else if (swimming || soldier.contact)
        material = soldier.groundMaterial;
    else
        return;
    loadMaterialSounds(material);
    // True in the first half of the cycle: with length 2.0, position 0.4 gives true and 1.2 gives
    // false. A length of 0 at position 0 gives false.
    const bool phase = soldier.cycleLength * 0.5f > soldier.cyclePosition;
    if (m_speed < kMovingSpeed) {
        // Standing on land still tracks the phase, so setting off does not replay a crossing that
        // happened while still. A swimmer goes on to the fade below when the half changes.
        if (!swimming || phase == m_stepPhase) {
            m_stepPhase = phase;
            return;
        }
        // Must run before m_stepPhase is overwritten, since the fade depends on the half just
        // left.
        if (m_sounds[SSwimStill])
            fade(m_sounds[SSwimStill], m_stepPhase);
        m_stepPhase = phase;
        return;
    }
    if (phase == m_stepPhase)
        return;
    // Reported for swim strokes as well, and whether or not the slot holds a sound.
    if (playedMaterial)
        *playedMaterial = material;
    int slot;
    switch (soldier.pose) {
    case 0:
        // Sprinting matters only in poses 0 and 3: pose 0 picks slot 3 instead of 0, pose 3 picks
        // slot 7 instead of 6.
        slot = soldier.sprinting ? kSprintSlot : 0;
        break;
    case 1:
        slot = 1;
        break;
    case 2:
        slot = 2;
        break;
    case 3:
        slot = soldier.sprinting ? SSwimSprint : SSwim;
        break;
    default:
        return;
    }
    if (swimming) {
        if (m_sounds[slot])
            fade(m_sounds[slot], m_stepPhase);
    } else {
        play(slot);
    }
    m_stepPhase = phase;
}

void SoldierSoundComponent::play(int slot)
{
    // Empty slots are normal, so callers need not check whether a sound was loaded.
    if (m_sounds[slot])
        m_sounds[slot]->play();
}

void SoldierSoundComponent::playDeath(const SoldierSoundView& soldier, bool onlyForLocalFirstPerson)
{
    // Without the restriction the sound plays even for a soldier that has no player.
    if (onlyForLocalFirstPerson && !(soldier.hasPlayer && soldier.localFirstPerson))
        return;
    play(SDeath);
}

void SoldierSoundComponent::playRevive()
{
    play(SRevive);
}

void SoldierSoundComponent::playCrouch(const SoldierSoundView& soldier)
{
    if (soldier.hasPlayer)
        play(SCrouch);
}

void SoldierSoundComponent::playStep(const SoldierSoundView& soldier)
{
    if (!soldier.hasPlayer || soldier.ridingWithoutClimbing)
        return;
    // Plays at once, outside the step cycle, and leaves m_stepPhase alone. It uses the sounds of
    // the last loaded material, so it is silent before the first load.
    play(m_sounds[kSprintSlot] ? kSprintSlot : 0);
}

void SoldierSoundComponent::playStepIfLocalFirstPerson(const SoldierSoundView& soldier)
{
    if (soldier.hasPlayer && soldier.localFirstPerson)
        playStep(soldier);
}

world::IObjectTemplate* SoldierSoundComponent::triggerFootImpact(int material, float strength)
{
    (void)strength;
    // No key fallback here: a cell lacking entry 4 passes the search on to the default cell
    // instead of answering its entry 0.
    return pairEffect(kSoldierFootMaterial, material, 4, false);
}

world::IObjectTemplate* SoldierSoundComponent::triggerBodyImpact(const SoldierSoundView& soldier, int material,
                                                                 const math::Vec3& position)
{
    (void)position;
    if (!soldier.hasPlayer || !soldier.localFirstPerson)
        return nullptr;
    return pairEffect(kSoldierBodyMaterial, material, 0, true);
}

void prepareSoldierSoundTemplates(world::IObjectTemplate* soldierTemplate)
{
    auto* t = dynamic_cast<world::SimpleObjectTemplate*>(soldierTemplate);
    if (!t)
        return;
    // The order differs from the slot order without effect, since each template is prepared by
    // name alone.
    for (const char* name : {"Death", "Revive", "Swim", "Swim_Still", "Swim_Sprint", "Crouch"}) {
        world::IObjectTemplate* sub = t->createSubTemplate(name);
        if (!sub)
            continue;
        sub->updateFlags(kSoldierSoundTemplateFlag, 0);
        auto* soundTemplate = static_cast<sound::ISoundTemplate*>(sub->queryInterface(sound::kIdSoundTemplate));
        // A template without sound data keeps the flag set above and skips only the sound
        // settings.
        if (sound::ISoundData* data = soundTemplate ? soundTemplate->getSoundData() : nullptr) {
            data->setIs3dSound(true);
            data->setLoopCount(1);
        }
    }
}

} // namespace game

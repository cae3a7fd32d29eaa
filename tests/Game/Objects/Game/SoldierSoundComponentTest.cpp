// The soldier's sound component on logging sounds: footsteps at the step
// cycle's crossings, the slot chosen by pose and sprint, the footstep set of
// the ground material and its sharing, swim fades and the named sounds.

#include "../../../Scene/Sound/LoggingSound.h"

#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Game/SoldierSoundComponent.h"
#include "Scene/Sound/SoundModule.h"
#include "Scene/Sound/SoundTemplate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kGrass = 7;
constexpr int kMud = 8;
constexpr int kBare = 9;

// Hands out a logging sound for every sound it is asked to make.
class LoggingManager final : public sound::InertSoundManager {
public:
    sound::ISound* createSound(sound::ISoundData*, world::IObject*) override
    {
        return sounds.make("footstep" + std::to_string(sounds.all.size()));
    }
    void setListenerUnobstructed() override { ++unobstructed; }
    soundtest::LoggingSounds sounds;
    int unobstructed = 0;
};

class SoldierSoundComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousManager = sound::replaceSoundManager(&manager);
        previousMaterials = game::g_materialManager;
        game::g_materialManager = materials;
        // Grass: all four footsteps; mud: only the walk sound; bare: none.
        for (int i = 0; i < 4; ++i)
            setFootstep(kGrass, i);
        setFootstep(kMud, 0);
        materials->getOrCreateCell(game::kSoldierFootMaterial, kBare);
    }
    void TearDown() override
    {
        component.reset();
        game::g_materialManager = previousMaterials;
        sound::replaceSoundManager(previousManager);
        materials->release();
        for (sound::SoundTemplate* t : templates)
            t->release();
    }
    void setFootstep(int material, int index)
    {
        templates.push_back(new sound::SoundTemplate());
        materials->getOrCreateCell(game::kSoldierFootMaterial, material)->setSoundTemplate(index, templates.back());
    }
    // A soldier with a player on the ground, walking at the speed, at a
    // cycle position of a 1 s cycle.
    static game::SoldierSoundView walking(float speed, float position, int material = kGrass)
    {
        game::SoldierSoundView v;
        v.hasPlayer = v.hasPhysicsNode = v.hasResponseNode = v.contact = true;
        v.groundMaterial = material;
        v.velocity = math::Vec3(0.0f, 0.0f, speed);
        v.cycleLength = 1.0f;
        v.cyclePosition = position;
        return v;
    }
    int plays(int slot) const
    {
        auto* s = static_cast<soundtest::LoggingSound*>(component->getSound(slot));
        return s ? s->plays : 0;
    }

    LoggingManager manager;
    sound::ISoundManager* previousManager = nullptr;
    game::MaterialManager* materials = new game::MaterialManager();
    game::MaterialManager* previousMaterials = nullptr;
    std::vector<sound::SoundTemplate*> templates;
    std::unique_ptr<game::SoldierSoundComponent> component =
        std::make_unique<game::SoldierSoundComponent>(nullptr, nullptr);
};

TEST_F(SoldierSoundComponentTest, AFootstepPlaysAtEachHalfCycleCrossingWhileMoving)
{
    // Positions 0.2, 0.7, 0.9, 0.1, 0.6: the phase flips at every crossing.
    const struct {
        float speed;
        float position;
        int pose;
        bool sprinting;
        int played;  // the material reported, -1 none
        int slot;    // the slot that played, -1 none
    } steps[] = {
        {1.0f, 0.2f, 0, false, -1, -1},      // still the first half (phase starts true)
        {1.0f, 0.7f, 0, false, kGrass, 0},   // crossing the middle
        {1.0f, 0.9f, 0, false, -1, -1},
        {0.1f, 0.1f, 0, true, kGrass, 3},    // exactly 0.1 is moving; sprint picks slot 3
        {0.0999f, 0.6f, 0, false, -1, -1},   // standing: no step, the phase follows
        {0.5f, 0.2f, 1, false, kGrass, 1},   // the lower poses
        {0.5f, 0.7f, 2, false, kGrass, 2},
        {0.5f, 0.2f, 4, false, kGrass, -1},  // an unknown pose: nothing, phase kept
        {0.5f, 0.3f, 0, false, kGrass, 0},   // so the next step still counts as a crossing
    };
    int expected[4] = {};
    for (const auto& s : steps) {
        game::SoldierSoundView v = walking(s.speed, s.position);
        v.pose = s.pose;
        v.sprinting = s.sprinting;
        int played = 99;
        component->update(v, &played);
        EXPECT_EQ(played, s.played) << s.speed << " " << s.position;
        if (s.slot >= 0)
            ++expected[s.slot];
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(plays(slot), expected[slot]) << "slot " << slot << " at " << s.position;
    }
    EXPECT_NEAR(component->getSpeed(), 0.5f, 1e-6f);
}

TEST_F(SoldierSoundComponentTest, TheFootstepSetFollowsTheGroundMaterial)
{
    // The first update loads, because no material is loaded at the start.
    EXPECT_EQ(component->getMaterialId(), -1);
    component->update(walking(1.0f, 0.2f));
    EXPECT_EQ(component->getMaterialId(), kGrass);
    EXPECT_EQ(manager.sounds.all.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        auto* s = static_cast<soundtest::LoggingSound*>(component->getSound(i));
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->volume, nullptr);
        EXPECT_EQ(s->volume, s->pitch);
        EXPECT_EQ(s->provider, component.get());
    }

    // Mud has only a walk sound: the other slots share it, one reference
    // each; the grass sounds are released.
    component->update(walking(1.0f, 0.2f, kMud));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager.sounds.all[i]->refs, 0) << i;
    ASSERT_EQ(manager.sounds.all.size(), 5u);
    soundtest::LoggingSound* mud = manager.sounds.all[4].get();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(component->getSound(i), mud) << i;
    EXPECT_EQ(mud->refs, 4);
    // Sprinting on mud plays the shared sound.
    game::SoldierSoundView sprint = walking(1.0f, 0.7f, kMud);
    sprint.sprinting = true;
    component->update(sprint);
    EXPECT_EQ(mud->plays, 1);

    // Walking on mud again reloads nothing.
    component->update(walking(1.0f, 0.2f, kMud));
    EXPECT_EQ(manager.sounds.all.size(), 5u);
    EXPECT_EQ(mud->plays, 2);

    // Bare ground has no templates, nor have materials from 10000 on: no
    // footstep sounds, nothing plays.
    for (int material : {kBare, 10000, 12345}) {
        component->update(walking(1.0f, 0.7f, material));
        component->update(walking(1.0f, 0.2f, material));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(component->getSound(i), nullptr) << material;
    }
    EXPECT_EQ(mud->refs, 0);
    EXPECT_EQ(manager.sounds.all.size(), 5u);
}

TEST_F(SoldierSoundComponentTest, NothingIsHeardWithoutAPlayerANodeOrGround)
{
    const struct {
        const char* name;
        void (*change)(game::SoldierSoundView&);
    } cases[] = {
        {"no player", [](game::SoldierSoundView& v) { v.hasPlayer = false; }},
        {"riding", [](game::SoldierSoundView& v) { v.ridingWithoutClimbing = true; }},
        {"no physics node", [](game::SoldierSoundView& v) { v.hasPhysicsNode = false; }},
        {"no response node", [](game::SoldierSoundView& v) { v.hasResponseNode = false; }},
        {"in the air", [](game::SoldierSoundView& v) { v.contact = false; }},
    };
    for (const auto& c : cases) {
        component = std::make_unique<game::SoldierSoundComponent>(nullptr, nullptr);
        for (float position : {0.2f, 0.7f, 0.2f}) {
            game::SoldierSoundView v = walking(1.0f, position);
            c.change(v);
            int played = 99;
            component->update(v, &played);
            EXPECT_EQ(played, -1) << c.name;
        }
        EXPECT_TRUE(component->getStepPhase()) << c.name;
        for (const auto& s : manager.sounds.all)
            EXPECT_EQ(s->plays, 0) << c.name;
    }
    // Climbing hears the climbing material even in the air.
    component = std::make_unique<game::SoldierSoundComponent>(nullptr, nullptr);
    game::SoldierSoundView climb = walking(1.0f, 0.2f);
    climb.contact = false;
    climb.climbing = true;
    component->update(climb);
    EXPECT_EQ(component->getMaterialId(), game::kSoldierClimbMaterial);
}

TEST_F(SoldierSoundComponentTest, SwimmingSendsFadesByTheOldPhaseAndTheNamedSoundsPlay)
{
    soundtest::LoggingSounds named;
    sound::ISound* sounds[6];
    for (int i = 0; i < 6; ++i)
        sounds[i] = named.make(game::kSoldierSoundNames[i]);
    component = std::make_unique<game::SoldierSoundComponent>(nullptr, sounds);
    // "Death" follows the speed.
    EXPECT_NE(named.all[0]->volume, nullptr);
    EXPECT_EQ(named.all[1]->volume, nullptr);

    auto swim = [](float speed, float position, bool sprinting) {
        game::SoldierSoundView v = walking(speed, position);
        v.pose = 3;
        v.contact = false;
        v.sprinting = sprinting;
        return v;
    };
    component->update(swim(1.0f, 0.7f, false));  // old phase true: -0.05 to "Swim"
    component->update(swim(1.0f, 0.2f, true));   // old phase false: +0.05 to "Swim_Sprint"
    component->update(swim(0.0f, 0.7f, false));  // standing: "Swim_Still"
    component->update(swim(0.0f, 0.9f, false));  // no crossing: nothing
    const std::vector<std::vector<float>> minus = {{-0.05f, 0.0f, 0.4f}};
    const std::vector<std::vector<float>> plus = {{0.05f, 0.0f, 0.4f}};
    EXPECT_EQ(named.all[2]->fades, minus);
    EXPECT_EQ(named.all[3]->fades, plus);
    EXPECT_EQ(named.all[4]->fades, minus);
    for (const auto& s : named.all)
        EXPECT_EQ(s->plays, 0) << s->name;

    game::SoldierSoundView v = walking(0.0f, 0.0f);
    component->playDeath(v, true);
    EXPECT_EQ(named.all[0]->plays, 0);
    v.localFirstPerson = true;
    component->playDeath(v, true);
    component->playRevive();
    component->playCrouch(v);
    EXPECT_EQ(named.all[0]->plays, 1);
    EXPECT_EQ(named.all[1]->plays, 1);
    EXPECT_EQ(named.all[5]->plays, 1);
    // Destruction stops and releases every sound.
    component.reset();
    for (const auto& s : named.all) {
        EXPECT_EQ(s->refs, 0) << s->name;
        EXPECT_EQ(s->stops, 1) << s->name;
    }
}

TEST_F(SoldierSoundComponentTest, AnUnobstructedVehicleOfAPlayerClearsTheListener)
{
    const struct {
        bool hasPlayer;
        bool unobstructed;
        int calls;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
    for (const auto& c : cases) {
        manager.unobstructed = 0;
        game::SoldierSoundView v = walking(0.0f, 0.2f);
        v.hasPlayer = c.hasPlayer;
        v.listenerUnobstructed = c.unobstructed;
        component->update(v);
        EXPECT_EQ(manager.unobstructed, c.calls) << c.hasPlayer << c.unobstructed;
    }
}

TEST_F(SoldierSoundComponentTest, OnTheServerTheNamedSoundsAreNoneAndPlayNothing)
{
    game::SoldierSoundView v = walking(0.0f, 0.0f);
    v.localFirstPerson = true;
    component->playDeath(v, false);
    component->playRevive();
    component->playCrouch(v);
    for (int slot = 4; slot < 10; ++slot)
        EXPECT_EQ(component->getSound(slot), nullptr);
    EXPECT_TRUE(manager.sounds.journal.empty());
}

// The impact effects found for a landing foot and a falling body: the
// pair's own entry, the material's default cell for a pair without one,
// entry 0 standing in for the body's index only, a body impact for a local
// first-person player only, and nothing for material ids of 10000 and more.
TEST_F(SoldierSoundComponentTest, ImpactsFindThePairsEffectEntry)
{
    for (int i = 0; i < 4; ++i)
        templates.push_back(new sound::SoundTemplate());
    sound::SoundTemplate& grassLanding = *templates[templates.size() - 4];
    sound::SoundTemplate& anyLanding = *templates[templates.size() - 3];
    sound::SoundTemplate& mudBody = *templates[templates.size() - 2];
    sound::SoundTemplate& bodyDefault = *templates[templates.size() - 1];
    materials->getOrCreateCell(game::kSoldierFootMaterial, kGrass)->setEffectTemplate(4, &grassLanding);
    materials->getOrCreateCell(game::kSoldierFootMaterial, 0)->setEffectTemplate(4, &anyLanding);
    materials->getOrCreateCell(game::kSoldierFootMaterial, kMud)->setEffectTemplate(0, &mudBody);
    materials->getOrCreateCell(game::kSoldierBodyMaterial, kMud)->setEffectTemplate(0, &mudBody);
    materials->getOrCreateCell(game::kSoldierBodyMaterial, kGrass)->setEffectTemplate(3, &bodyDefault);
    game::SoldierSoundView local = walking(0.0f, 0.0f);
    local.localFirstPerson = true;
    const game::SoldierSoundView other = walking(0.0f, 0.0f);
    const math::Vec3 at(1.0f, 2.0f, 3.0f);
    struct Case {
        const char* what;
        world::IObjectTemplate* found;
        world::IObjectTemplate* expected;
    } cases[] = {
        {"foot on grass: its own entry 4", component->triggerFootImpact(kGrass, 3.0f), &grassLanding},
        {"foot on mud: entry 0 does not stand in, the default cell does", component->triggerFootImpact(kMud, 3.0f),
         &anyLanding},
        {"foot on an unknown material: the default cell", component->triggerFootImpact(kBare, 0.0f), &anyLanding},
        {"foot on material 10000", component->triggerFootImpact(10000, 3.0f), nullptr},
        {"body on mud, local first person", component->triggerBodyImpact(local, kMud, at), &mudBody},
        {"body on grass: entry 3 is not entry 0 and none stands in", component->triggerBodyImpact(local, kGrass, at),
         nullptr},
        {"body on mud, another player's soldier", component->triggerBodyImpact(other, kMud, at), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.what;
    EXPECT_TRUE(manager.sounds.journal.empty()) << "an impact plays no sound";
}

} // namespace

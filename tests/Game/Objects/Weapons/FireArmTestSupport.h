#pragma once
// A firearm world for tests: firearm objects built from a script template
// with stand-in runtime components that record what the weapon calls on
// them, a player with a ping and an AI flag, and a squad-size answer.

#include "WeaponTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/NeutralPlayer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace firearmtest {

using CallLog = std::vector<std::string>;

// The common answers of a stand-in component of one family.
template <class Family, int RuntimeId>
class StandInComponent : public core::RefCounted<Family> {
public:
    // The name is the prefix of the log entries, as in "zoom.activate". The log is kept by
    // reference and must outlive the component, which may still be called while its object is
    // being deleted.
    StandInComponent(std::string componentName, CallLog& callLog) : name(std::move(componentName)), log(callLog) {}

    void* queryInterface(int id) override
    {
        // The pointer is converted to the family interface before it becomes void, because the
        // caller casts it back to that type. The call adds no reference, and an unknown id gives
        // null.
        return id == RuntimeId || id == game::kIdWeaponComponent ? static_cast<Family*>(this) : nullptr;
    }

    void init(const game::WeaponComponentInitArgs&) override { log.push_back(name + ".init"); }
    void activate() override { log.push_back(name + ".activate"); }
    void deactivate(bool) override { log.push_back(name + ".deactivate"); }
    void update(float, int) override { log.push_back(name + ".update"); }
    // Plain questions answer from a field and leave no log entry, so a test can compare the whole
    // log without depending on how often the weapon asks.
    bool isBusy() override { return busy; }
    bool isSelectable() override { return selectable; }
    float getBusyTimeLeft() override { return busyTimeLeft; }
    // The call is logged before the answer is given, so a refused input is recorded as well. A
    // held alternate input on the fire component reads "fire.held alt".
    bool onFireInput(bool held, bool alternate) override
    {
        log.push_back(name + (held ? ".held" : ".pressed") + (alternate ? " alt" : ""));
        return allowsFire;
    }
    void onFireInputSelected(bool alternate) override { log.push_back(name + (alternate ? ".input alt" : ".input primary")); }
    // Only the rounds are recorded: a launch of three gives "ammo.fired 3".
    void onFired(int, int rounds) override { log.push_back(name + ".fired " + std::to_string(rounds)); }
    void onReloadDone() override { log.push_back(name + ".reloadDone"); }
    void onAmmoStateChanged(int state) override { log.push_back(name + ".ammoState " + std::to_string(state)); }
    bool allowReload(int) override { return allowsReload; }
    void onShotComplete(int tick) override { log.push_back(name + ".shotComplete " + std::to_string(tick)); }
    void onFireRateChanged(int mode) override { log.push_back(name + ".fireRate " + std::to_string(mode)); }
    void endBurst(bool refused) override { log.push_back(name + (refused ? ".endBurst refused" : ".endBurst")); }

    std::string name;
    CallLog& log;
    bool busy = false;
    bool selectable = true;
    // Independent of busy: setting one does not change the other, so a test that needs both must
    // set both.
    float busyTimeLeft = 0.0f;
    // The answers start out permissive, so a test can clear one flag on one component and know
    // which of them caused a refusal.
    bool allowsFire = true;
    bool allowsReload = true;
};

class FireStandIn final : public StandInComponent<game::IFireComp, game::kIdFireComp> {
public:
    using StandInComponent::StandInComponent;
    int getFireState() override { return fireState; }
    int getPrimaryInput() override { return 8; }
    int getAltInput() override { return 31; }
    bool needsAmmo(int) override { return true; }
    bool acceptsFireValue(int value) override { return value >= 0; }
    void setFireValue(int value) override { fireValue = value; }
    void setModeBits(unsigned bits) override { modeBits = bits; }
    unsigned getModeBits() override { return modeBits; }
    void releaseEffects() override { log.push_back(name + ".releaseEffects"); }
    bool allowActivate() override { return autoSelect; }
    int launch(bool automatic, int) override
    {
        log.push_back(name + (automatic ? ".launch automatic" : ".launch"));
        return roundsPerLaunch;
    }
    math::Mat4 getFireTransform() override { return muzzle; }
    int getShotObjectCount() override { return static_cast<int>(shotObjects.size()); }
    // The index is not checked and must lie below getShotObjectCount. The objects are borrowed
    // from the test and not deleted here.
    world::IObject* getShotObject(int index) override { return shotObjects[static_cast<std::size_t>(index)]; }
    int getRemainingBatch() override { return trailing; }
    std::vector<world::IObject*> shotObjects;
    int trailing = 0;
    // Counts up first and compares afterwards: starting from 0 it answers true at 1 and 2 and
    // false at 3. Nothing here sets the count back, so it goes on answering false until a test
    // resets fireRate.
    bool nextFireRate() override { return ++fireRate <= 2; }
    int getFireRate() override { return fireRate; }
    void onShotInterrupted() override { log.push_back(name + ".interrupted"); }
    int roundsPerLaunch = 1;
    // The heat test uses 4 for a firing that adds heat and 1 for one that adds none.
    int fireState = 0;
    int fireRate = 0;
    math::Mat4 muzzle = math::Mat4::identity();
    int fireValue = 0;
    unsigned modeBits = 0;
    bool autoSelect = false;
};

class AmmoStandIn final : public StandInComponent<game::IAmmoComp, game::kIdAmmoComp> {
public:
    using StandInComponent::StandInComponent;
    // The index is used unchecked and must be below getMagazineCount; with the default contents
    // that is 0 to 2.
    int getMagazineRounds(int index) override { return magazines[static_cast<std::size_t>(index)]; }
    void setMagazineRounds(int index, int rounds) override { magazines[static_cast<std::size_t>(index)] = rounds; }
    int getMagazineCount() override { return static_cast<int>(magazines.size()); }
    // Every magazine is filled to the full size and earlier partial counts are lost: two magazines
    // become 30 and 30. The maximum is not applied, and n must not be negative, because it is
    // converted to an unsigned size.
    void setMagazineCount(int n) override { magazines.assign(static_cast<std::size_t>(n), size); }
    int getMaxMagazines() override { return maxMagazines; }
    int getMagazineSize() override { return size; }
    void onAttached() override { log.push_back(name + ".attached"); }
    void onDetached() override { log.push_back(name + ".detached"); }
    void reset() override { log.push_back(name + ".reset"); }
    int getAmmoState() override { return state; }
    void startReload() override
    {
        // State 2 is what the weapon then reports to the other components as "ammoState 2", and
        // what makes a second reload request do nothing. It stays at 2 until the test changes it,
        // even after the reload is done.
        state = 2;
        log.push_back("ammo.startReload");
    }
    // Answers true once for each time the test sets the flag, so one finished reload is announced
    // once however often the weapon asks.
    bool takeReloadDone() override
    {
        const bool done = reloadDone;
        reloadDone = false;
        return done;
    }
    bool wantsAutoReload() override { return autoReload; }
    // Takes up to room units; answers the rest.
    unsigned addAmmo(unsigned count, bool testOnly, bool, bool) override
    {
        // With room for 5, a request for 8 takes 5 and answers 3. The minimum also keeps the
        // unsigned subtractions from wrapping. A test-only call gives the same answer but leaves
        // the room as it was.
        const unsigned taken = std::min(count, room);
        if (!testOnly)
            room -= taken;
        return count - taken;
    }
    float replenishAmmo(float percent, bool testOnly) override
    {
        log.push_back(std::string("ammo.replenish") + (testOnly ? " test" : ""));
        // Answers half of what was asked, 25 for 50, so a caller's use of the answer can be told
        // apart from its use of the request.
        return percent / 2.0f;
    }
    bool allowsReplenish() override { return replenish; }
    unsigned room = 5;
    bool replenish = true;
    // Set by the test and not derived from the magazines: it starts at 0 although all three hold
    // 30 rounds. No reload starts by itself as long as autoReload is false.
    int state = 0;
    bool reloadDone = false;
    bool autoReload = false;
    std::vector<int> magazines{30, 30, 30};
    int maxMagazines = 4;
    int size = 30;
};

class ZoomStandIn final : public StandInComponent<game::IZoomComp, game::kIdZoomComp> {
public:
    using StandInComponent::StandInComponent;
    int getZoomLevel() override { return level; }
    bool acceptsZoomInput() override { return true; }
    bool isAimReady() override { return aimReady; }
    int getZoomInput() override { return 31; }
    // A press steps one level up, up to two.
    void handleZoomAction(int action) override
    {
        // The step is not logged and stops at 2: of three presses the third changes nothing, which
        // lets a test see that the sound cue follows a change and not the press.
        if (action == 7 && level < 2)
            ++level;
    }
    void setZoomLevel(int value) override
    {
        // Unlike the press above, this takes the value without a limit and logs it.
        level = value;
        log.push_back(name + ".level " + std::to_string(value));
    }
    bool takeZoomToggleRequest() override
    {
        const bool requested = toggleRequest;
        toggleRequest = false;
        return requested;
    }
    // Either flag makes the zoom busy, so a test can imitate a running zoom change without
    // touching the common busy flag.
    bool isBusy() override { return busy || changing; }
    int level = 0;
    bool changing = false;
    bool toggleRequest = false;
    bool aimReady = true;
};

class SoundStandIn final : public StandInComponent<game::ISoundComp, game::kIdSoundComp> {
public:
    using StandInComponent::StandInComponent;
    void setAlternativeInput(bool on) override { log.push_back(name + (on ? ".alternative on" : ".alternative off")); }
    void onDetached() override { log.push_back(name + ".detached"); }
    void playZoomCue() override { log.push_back(name + ".zoomCue"); }
    bool isNoisy() override { return true; }
    // Writes the same text as the common onFired, so the log does not tell the two calls apart; a
    // count of one "sound.fired 3" means that just one of them came.
    void onProjectileLaunched(const game::ShotRecord& shot) override
    {
        log.push_back(name + ".fired " + std::to_string(shot.roundsUsed));
    }
};

class TargetStandIn final : public StandInComponent<game::ITargetComp, game::kIdTargetComp> {
public:
    using StandInComponent::StandInComponent;
    // The mode bit and the aim state are kept in fields instead of the log; a test reads the last
    // value the weapon passed.
    void setModeBit(bool on) override { modeBit = on; }
    void releaseEffects() override { log.push_back(name + ".releaseEffects"); }
    void setAimReady(bool ready) override { aimReady = ready; }
    bool modeBit = false;
    bool aimReady = false;
};

class RecoilStandIn final : public StandInComponent<game::IRecoilComp, game::kIdRecoilComp> {
public:
    using StandInComponent::StandInComponent;
    float getZoomModifier() override { return 0.25f; }
    // The two distributions differ in kind, numbers and last flag, so sideways and upward recoil
    // cannot be mistaken for each other.
    math::RandomDistribution getRecoilForceLeftRight() override { return {math::RandomDistribution::CRD_UNIFORM, 1.5f, 2.5f, true}; }
    math::RandomDistribution getRecoilForceUp() override { return {math::RandomDistribution::CRD_NORMAL, 3.0f, 0.5f, false}; }
    bool isGoBackOnRecoil() override { return true; }
    bool hasRecoilForce() override { return true; }
};
class DeviationStandIn final : public StandInComponent<game::IDeviationComp, game::kIdDeviationComp> {
public:
    using StandInComponent::StandInComponent;
    void updateDeviation(const io::PlayerInputFrame&, bool disturbed, bool firing) override
    {
        // The flags are appended in a fixed order, so a call with both reads "deviation.input
        // disturbed firing". The input frame is ignored and the deviation stays as it was.
        log.push_back(std::string("deviation.input") + (disturbed ? " disturbed" : "") + (firing ? " firing" : ""));
    }
    float getMinDeviation() override { return 0.5f; }
    float getMaxDeviation() override { return 4.0f; }
    float getDeviation() override { return deviation; }
    // Stored as given, without being held between the minimum of 0.5 and the maximum of 4.
    void setAIDeviation(float value) override { deviation = value; }
    float deviation = 1.25f;
};
class AnimationStandIn final : public StandInComponent<game::IAnimationComp, game::kIdAnimationComp> {
public:
    using StandInComponent::StandInComponent;
    void setRoundsInMagazine(int rounds) override { log.push_back(name + ".rounds " + std::to_string(rounds)); }
};
using SwayStandIn = StandInComponent<game::IGunSwayComp, game::kIdGunSwayComp>;

// The object's general component that deselects, zoom steps and reloads
// set to 0.
class ResetStandIn final : public core::RefCounted<game::IWeaponResetComponent> {
public:
    explicit ResetStandIn(CallLog& callLog) : log(callLog) {}
    void* queryInterface(int id) override { return id == game::kIdWeaponResetComp ? this : nullptr; }
    // There is one such component for each weapon and no pointer to it in parts, so this entry is
    // the only way a test can observe it.
    void setValue(int value) override { log.push_back("reset " + std::to_string(value)); }
    CallLog& log;
};

class FireArmPlayer : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    int getPingMs() override { return ping; }
    void countShot(int templateId, int rounds) override { shots.emplace_back(templateId, rounds); }
    std::vector<std::pair<int, int>> shots;
    bool isAiPlayer() override { return ai; }
    const std::vector<WeaponBonus>& getWeaponBonuses() override { return bonuses; }
    bool hasRestockPermission() override { return restockAllowed; }
    void noteResupplied(unsigned tick, bool) override { resupplyTicks.push_back(tick); }
    void setNoMovementTime(float seconds) override { stillTimes.push_back(seconds); }
    std::vector<WeaponBonus> bonuses;
    bool restockAllowed = true;
    std::vector<unsigned> resupplyTicks;
    std::vector<float> stillTimes;
    int getCurrentInput() override { return currentInput; }
    // The weapon can overwrite the player's input through this call, which is why tests set
    // currentInput again before each event.
    void setCurrentInput(int input) override { currentInput = input; }
    int ping = 0;
    bool ai = false;
    // Neither 8 nor 31, so a new player presses no fire input until the test sets one.
    int currentInput = 64;
};

// The stand-ins of one weapon; null members were not given to it.
struct FireArmParts {
    FireStandIn* fire = nullptr;
    AmmoStandIn* ammo = nullptr;
    ZoomStandIn* zoom = nullptr;
    SoundStandIn* sound = nullptr;
    TargetStandIn* target = nullptr;
    RecoilStandIn* recoil = nullptr;
    DeviationStandIn* deviation = nullptr;
    AnimationStandIn* animation = nullptr;
    SwayStandIn* sway = nullptr;
};

class FireArmFixture : public weapontest::WeaponFixture {
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        // The clock is shared by the whole process, so it is put back to 0 to keep tick counts
        // independent of the tests run before.
        core::setTick(0);
        run("ObjectTemplate.create GenericFireArm rifle\n");
        rifle = fireArm("rifle");
        ASSERT_NE(rifle, nullptr);
    }
    void TearDown() override
    {
        // The objects go first, while the object manager and the log that their components write
        // to are still there.
        for (world::IObject* object : made)
            objects->deleteObject(object);
        // A process-wide hook that a test may set; clearing it keeps that answer out of the next
        // test.
        game::g_fireArmSquadMemberCount = nullptr;
        WeaponFixture::TearDown();
    }

    template <class T>
    T* attachPart(world::IObject* object, int id, T* part)
    {
        object->setExtension(id, part);
        // Gives up the reference that came from new, so it must follow setExtension, whose own
        // reference then keeps the part alive. The returned pointer is borrowed.
        part->release();
        return part;
    }

    // A weapon of the rifle template, with every stand-in component when
    // withComponents, else with none; initialised.
    game::GenericFireArm* makeWeapon(bool withComponents = true)
    {
        world::IObject* object = rifle->createObject();
        auto* weapon = game::asGenericFireArm(object);
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value. On failure a null weapon is returned to the test.
        EXPECT_NE(weapon, nullptr);
        if (withComponents) {
            parts.fire = attachPart(object, game::kIdFireComp, new FireStandIn("fire", log));
            parts.ammo = attachPart(object, game::kIdAmmoComp, new AmmoStandIn("ammo", log));
            parts.zoom = attachPart(object, game::kIdZoomComp, new ZoomStandIn("zoom", log));
            parts.sound = attachPart(object, game::kIdSoundComp, new SoundStandIn("sound", log));
            parts.target = attachPart(object, game::kIdTargetComp, new TargetStandIn("target", log));
            parts.recoil = attachPart(object, game::kIdRecoilComp, new RecoilStandIn("recoil", log));
            parts.deviation = attachPart(object, game::kIdDeviationComp, new DeviationStandIn("deviation", log));
            parts.animation = attachPart(object, game::kIdAnimationComp, new AnimationStandIn("animation", log));
            parts.sway = attachPart(object, game::kIdGunSwayComp, new SwayStandIn("sway", log));
            attachPart(object, game::kIdWeaponResetComp, new ResetStandIn(log));
        }
        // Runs after the parts are attached, so that initialisation finds them. Their init entries
        // are cleared from the log below, and a test starts with an empty one.
        object->initialize();
        made.push_back(object);
        log.clear();
        return weapon;
    }

    // One simulation step of the weapon at the next tick.
    void step(game::GenericFireArm* weapon)
    {
        // The tick moves before the update, so the weapon already sees the new tick. The time
        // passed matches it at 30 steps a second: 15 steps make half a second.
        core::advanceTicks(1);
        weapon->update(1.0f / 30.0f, 0);
    }

    game::GenericFireArmTemplate* rifle = nullptr;
    FireArmParts parts;
    CallLog log;
    std::vector<world::IObject*> made;
};

} // namespace firearmtest

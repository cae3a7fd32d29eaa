// Vehicle parts with a real armor and their sound: a critically damaged
// vehicle's engine stops for good, a damaged walker slows down when its
// armor says so, the engine sound hears the engine's level, state and
// ground material, and a wheel's sound follows its steps and its effects
// start switched off.

#include "VehiclePartTestSupport.h"
#include "../Base/ViewTestSupport.h"
#include "../GameLogicComp/RealArmorSupport.h"

#include "Core/ClassManager.h"
#include "Core/IModule.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Base/SimpleObject.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Vehicle/EngineBase.h"
#include "Game/Objects/Vehicle/MechLegsObject.h"
#include "Game/Objects/Vehicle/SpringObject.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/WorldServices.h"
#include "Scene/Sound/EngineAudioComponent.h"
#include "Scene/Sound/RotationSoundComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kArmorSoundStep = 1.0f / 30.0f;

// The events told to the recording parts, as (template name, event).
std::vector<std::pair<std::string, int>> g_partEvents;

class RecordingPart final : public world::SimpleObject {
public:
    using SimpleObject::SimpleObject;
    void handleEvent(int event, int a, int b) override
    {
        g_partEvents.emplace_back(getTemplate()->getName(), event);
        SimpleObject::handleEvent(event, a, b);
    }
};

// A template answering one class id, whose objects record their events.
template <int ClassId>
class RecordingPartTemplate final : public world::SimpleObjectTemplate {
public:
    int getClassId() override { return ClassId; }
    world::IObjectTemplate* castToClass(int classId) override
    {
        return classId == ClassId ? this : SimpleObjectTemplate::castToClass(classId);
    }
    world::IObject* createObject() override { return new RecordingPart(this); }
};

// A plain part kind that is no effect bundle.
constexpr int kClassIdPlainRecordingPart = 999301;

// The effect bundle kinds (and a plain kind) as recording stand-ins.
class RecordingPartKinds final : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == core::kIdModule ? static_cast<core::IModule*>(this) : nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({world::kClassIdEffectBundleTemplate, "test.EffectBundle",
                           &core::createInstance<RecordingPartTemplate<world::kClassIdEffectBundleTemplate>>});
        classes.push_back({world::kClassIdWheelEffectBundleTemplate, "test.WheelEffectBundle",
                           &core::createInstance<RecordingPartTemplate<world::kClassIdWheelEffectBundleTemplate>>});
        classes.push_back({kClassIdPlainRecordingPart, "test.PlainPart",
                           &core::createInstance<RecordingPartTemplate<kClassIdPlainRecordingPart>>});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

class PartArmorAndSoundTest : public vehicleparttest::VehiclePartFixture {
protected:
    void TearDown() override
    {
        dropVehicle();
        if (recordingKinds) {
            classes->unregisterServer(recordingKinds);
            recordingKinds->release();
            recordingKinds = nullptr;
        }
        core::setTick(0);
        VehiclePartFixture::TearDown();
    }
    void dropVehicle()
    {
        if (vehicle)
            vehicle->destroy(true);
        vehicle = nullptr;
        templates->deleteTemplates(false);
    }
    // Part kinds a test registered, if any.
    RecordingPartKinds* recordingKinds = nullptr;
    // The vehicle "vehicle" whose parts the lines made.
    void buildVehicle(const std::string& lines)
    {
        run(lines);
        vehicle = new viewtest::StandInVehicle(
            static_cast<world::BundleTemplate*>(templates->findTemplate("vehicle", world::kClassIdBundleTemplate)));
        vehicle->initialize();
    }
    // A vehicle with one engine "motor" of the type, a throttle on its third
    // axis and a wheel below it.
    game::EngineBase* buildEngine(const std::string& type, const std::string& lines = "")
    {
        buildVehicle("ObjectTemplate.create Spring wheel\n"
                     "ObjectTemplate.create Engine motor\n"
                     "ObjectTemplate.engineType " + type + "\n"
                     "ObjectTemplate.maxRotation 0/0/1\nObjectTemplate.minRotation 0/0/-1\n"
                     "ObjectTemplate.maxSpeed 0/0/2\nObjectTemplate.acceleration 0/0/20\n"
                     "ObjectTemplate.inputToRoll PIThrottle\n" + lines +
                     "ObjectTemplate.addTemplate wheel\n"
                     "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate motor\n");
        return dynamic_cast<game::EngineBase*>(vehicle->getFirstChild());
    }
    void step(game::EngineBase* engine, float throttle, int flags = 3)
    {
        engine->handlePlayerInput(&driver, viewtest::record({{io::PIThrottle, throttle}}), kArmorSoundStep, flags);
        engine->update(kArmorSoundStep, flags);
    }
    // A real armor on the vehicle: 100 hit points, 10 more as a wreck.
    game::ArmorGLComp* armorVehicle(bool slows = false)
    {
        game::ArmorGLComp* armor = armortest::installArmor(vehicle, 100.0f, 10.0f);
        armor->getTemplate()->setSlowsWhenDamaged(slows);
        return armor;
    }

    viewtest::StandInVehicle* vehicle = nullptr;
    viewtest::StandInPlayer driver{0};
};

TEST_F(PartArmorAndSoundTest, AnEngineWhoseVehicleIsCriticallyDamagedNeverStartsAgain)
{
    // The vehicle's destruction stops every engine; only an armor that
    // reports critical damage keeps it from starting again.
    const struct {
        const char* name;
        bool armored;
        float hitPoints;
        bool blocked;
    } cases[] = {
        {"no armor", false, 0.0f, false},
        {"a healthy armor", true, 100.0f, false},
        {"an armor below its critical level", true, 40.0f, true},
    };
    for (const auto& c : cases) {
        game::EngineBase* engine = buildEngine("c_ETCar", "ObjectTemplate.numberOfGears 4\n");
        ASSERT_NE(engine, nullptr);
        if (c.armored) {
            game::ArmorGLComp* armor = armorVehicle();
            armor->getTemplate()->setCriticalDamage(50.0f);
            armor->setHitPoints(c.hitPoints);
        }
        engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
        for (int i = 0; i < 20; ++i)
            step(engine, 1.0f);
        ASSERT_GT(engine->getRpm(), 0.0f) << c.name;

        vehicle->handleEvent(game::kEngineEventDestroyed, 0, 0);
        EXPECT_FALSE(engine->isRunning()) << c.name;
        EXPECT_EQ(engine->getShutdownTimer(), -1.0f) << c.name;
        EXPECT_EQ(engine->isCriticallyDamaged(), c.blocked) << c.name;

        engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
        EXPECT_EQ(engine->isRunning(), !c.blocked) << c.name;
        step(engine, 1.0f);
        EXPECT_EQ(engine->getThrottleInput(), c.blocked ? 0.0f : 1.0f) << c.name;
        dropVehicle();
    }
}

TEST_F(PartArmorAndSoundTest, TheArmorsWreckingBlocksEveryStartOfEveryKind)
{
    // The armor itself raises the destruction when the vehicle becomes a
    // wreck; afterwards neither entering, nor activation of a rocket, nor a
    // pilot leaving an aircraft in the air starts its engine.
    for (const char* type : {"c_ETCar", "c_ETTorpedo", "c_ETHelicopter"}) {
        game::EngineBase* engine = buildEngine(type, "ObjectTemplate.maxAngleOfAttack 20\n");
        ASSERT_NE(engine, nullptr) << type;
        game::ArmorGLComp* armor = armorVehicle();
        engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
        step(engine, 1.0f);
        ASSERT_TRUE(engine->isRunning()) << type;

        armor->setHitPoints(-1.0f);
        ASSERT_EQ(armor->getDamageState(), 1) << type;
        EXPECT_TRUE(engine->isCriticallyDamaged()) << type;
        EXPECT_FALSE(engine->isRunning()) << type;
        for (int event : {game::kEngineEventPlayerEnters, game::kEngineEventActivate, game::kEngineEventPlayerLeaves}) {
            engine->handleEvent(event, 0, 0);
            EXPECT_FALSE(engine->isRunning()) << type << " event " << event;
        }
        step(engine, 1.0f);
        EXPECT_EQ(engine->getRpm(), 0.0f) << type;
        dropVehicle();
    }
}

TEST_F(PartArmorAndSoundTest, AnOldStyleEngineSoundFollowsTheOutputLevelWhileItRuns)
{
    game::EngineBase* engine = buildEngine("c_ETCar", "ObjectTemplate.numberOfGears 4\n");
    ASSERT_NE(engine, nullptr);
    sound::EngineAudioComponent* sound = engine->getEngineSound();
    ASSERT_NE(sound, nullptr);
    // The server plays nothing: the four sounds are none.
    for (int i = 0; i < sound::kEngineSoundCount; ++i)
        EXPECT_EQ(sound->getSound(i), nullptr);
    EXPECT_EQ(sound->getEngine(), static_cast<world::IObject*>(engine));
    EXPECT_EQ(sound->getPlacement(), static_cast<world::IObject*>(engine));

    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    float last = 0.0f;
    for (int i = 0; i < 40; ++i) {
        step(engine, 1.0f);
        // The plain mapping: the level (the engine speed, at most 1) × 0.8333333.
        EXPECT_NEAR(sound->getOutput(0), std::min(engine->getRpm(), 1.0f) * 0.8333333f, 1e-6f) << i;
        EXPECT_EQ(sound->getOutput(1), sound->getOutput(0));
        EXPECT_GE(sound->getOutput(0), last);
        last = sound->getOutput(0);
    }
    EXPECT_NEAR(sound->getOutput(0), 0.8333333f, 1e-6f);

    // A step with flag 4 leaves the sound as it was; so does a stopped
    // engine, whose sound is no longer updated.
    engine->handleEvent(game::kEngineEventPlayerLeaves, 0, 0);
    step(engine, 1.0f);
    EXPECT_NEAR(sound->getOutput(0), 0.8333333f, 1e-6f);
}

TEST_F(PartArmorAndSoundTest, ANewStyleEngineSoundLoadsWithTheThrottleAndRestartsFromRest)
{
    game::EngineBase* engine =
        buildEngine("c_ETCar", "ObjectTemplate.numberOfGears 4\nObjectTemplate.audio.newStyleAudio 1\n");
    ASSERT_NE(engine, nullptr);
    sound::EngineAudioComponent* sound = engine->getEngineSound();
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    // The load follows the throttle by at most 0.2 a step.
    step(engine, 1.0f);
    EXPECT_NEAR(sound->getLoad(), 0.2f, 1e-6f);
    step(engine, 1.0f);
    EXPECT_NEAR(sound->getLoad(), 0.4f, 1e-6f);
    EXPECT_NEAR(sound->getModulator(2).scale, 0.4f, 1e-6f);
    EXPECT_NEAR(sound->getModulator(1).scale, 0.6f, 1e-6f);
    EXPECT_EQ(sound->getLastGear(), engine->getGear());
    step(engine, 0.0f);
    EXPECT_NEAR(sound->getLoad(), 0.2f, 1e-6f);
    for (int i = 0; i < 20; ++i) {
        step(engine, 1.0f);
        EXPECT_GE(sound->getOutput(0), 0.0f);
        EXPECT_LE(sound->getOutput(0), 1.0f);
    }
    EXPECT_GT(sound->getSmoothed(), 0.0f);

    // A stop keeps the model; the next start resets it.
    engine->handleEvent(game::kEngineEventPlayerLeaves, 0, 0);
    EXPECT_GT(sound->getLoad(), 0.0f);
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    EXPECT_EQ(sound->getLoad(), 0.0f);
    EXPECT_EQ(sound->getSmoothed(), 0.0f);
    EXPECT_EQ(sound->getLastGear(), 0);
    EXPECT_EQ(sound->getSwayTime(), 0.0f);
}

TEST_F(PartArmorAndSoundTest, TheEngineSoundSitsAtTheVehicleRootWhenTheTemplateSaysSo)
{
    game::EngineBase* engine = buildEngine("c_ETCar", "ObjectTemplate.audio.transformationRelativeRoot 1\n");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getEngineSound()->getPlacement(), static_cast<world::IObject*>(vehicle));
}

TEST_F(PartArmorAndSoundTest, AHelicoptersSoundFollowsItsCollectiveNotItsRotor)
{
    // At rest the collective is 0 and the rotor sound sits at half; a full
    // collective of 20 degrees (over a quarter radian) takes it to 1.
    game::EngineBase* engine = buildEngine("c_ETHelicopter", "ObjectTemplate.maxAngleOfAttack 20\n");
    ASSERT_NE(engine, nullptr);
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    step(engine, 0.0f);
    EXPECT_FLOAT_EQ(engine->getOutputLevel(), 0.5f);
    EXPECT_NEAR(engine->getEngineSound()->getOutput(0), 0.5f * 0.8333333f, 1e-6f);
    step(engine, 1.0f);
    EXPECT_FLOAT_EQ(engine->getOutputLevel(), 1.0f);
    EXPECT_FLOAT_EQ(engine->getThrottleLevel(), 1.0f);
}

TEST_F(PartArmorAndSoundTest, TheEngineSoundHearsTheGroundUnderTheFirstWheel)
{
    game::EngineBase* engine = buildEngine("c_ETCar");
    ASSERT_NE(engine, nullptr);
    auto* wheel = dynamic_cast<game::SpringObject*>(engine->getFirstChild());
    ASSERT_NE(wheel, nullptr);
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    step(engine, 1.0f);
    EXPECT_EQ(engine->getProbedMaterial(), -2) << "no contact yet";

    const math::Vec3 up(0.0f, 1.0f, 0.0f);
    wheel->onHit(nullptr, math::Vec3(), up, math::Vec3(), 7, 0, nullptr, nullptr);
    step(engine, 1.0f);
    EXPECT_EQ(engine->getProbedMaterial(), 7);
    // The contact ends with two wheel steps without a hit.
    wheel->update(kArmorSoundStep, 3);
    wheel->update(kArmorSoundStep, 3);
    step(engine, 1.0f);
    EXPECT_EQ(engine->getProbedMaterial(), -2);

    // A wheel taken off leaves the engine without a ground to hear.
    wheel->onHit(nullptr, math::Vec3(), up, math::Vec3(), 7, 0, nullptr, nullptr);
    engine->removeChild(wheel);
    step(engine, 1.0f);
    EXPECT_EQ(engine->getProbedMaterial(), -2);
    wheel->destroy(true);
}

TEST_F(PartArmorAndSoundTest, AnEngineBackFromTheCacheFindsItsWheelAgain)
{
    game::EngineBase* engine = buildEngine("c_ETCar");
    ASSERT_NE(engine, nullptr);
    auto* wheel = dynamic_cast<game::SpringObject*>(engine->getFirstChild());
    ASSERT_NE(wheel, nullptr);
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    const math::Vec3 up(0.0f, 1.0f, 0.0f);

    // Taken off, the wheel is forgotten; put back, it is not heard until
    // the engine comes back from the object cache and looks again.
    engine->removeChild(wheel);
    step(engine, 1.0f);
    engine->addChild(wheel);
    wheel->onHit(nullptr, math::Vec3(), up, math::Vec3(), 7, 0, nullptr, nullptr);
    step(engine, 1.0f);
    EXPECT_EQ(engine->getProbedMaterial(), -2);

    engine->disableCachedObject();
    engine->restoreFromObjectCache();
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    wheel->onHit(nullptr, math::Vec3(), up, math::Vec3(), 7, 0, nullptr, nullptr);
    step(engine, 1.0f);
    EXPECT_EQ(engine->getProbedMaterial(), 7);
}

TEST_F(PartArmorAndSoundTest, AWheelSwitchesItsEffectBundlesOffWhenItStarts)
{
    // Unregistered in TearDown, however the test ends.
    recordingKinds = new RecordingPartKinds();
    classes->registerServer(recordingKinds);
    templates->registerTemplateType(world::kClassIdEffectBundleTemplate, "EffectBundle");
    templates->registerTemplateType(world::kClassIdWheelEffectBundleTemplate, "WheelEffectBundle");
    templates->registerTemplateType(kClassIdPlainRecordingPart, "PlainPart");
    g_partEvents.clear();
    buildVehicle("ObjectTemplate.create EffectBundle dust\n"
                 "ObjectTemplate.create WheelEffectBundle skid\n"
                 "ObjectTemplate.create PlainPart hubcap\n"
                 "ObjectTemplate.create Spring wheel\n"
                 "ObjectTemplate.addTemplate dust\nObjectTemplate.addTemplate skid\nObjectTemplate.addTemplate hubcap\n"
                 "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate wheel\n");
    auto* wheel = dynamic_cast<game::SpringObject*>(vehicle->getFirstChild());
    ASSERT_NE(wheel, nullptr);
    int children = 0;
    for (world::IObject* c = wheel->getFirstChild(); c; c = c->getNextSibling())
        ++children;
    ASSERT_EQ(children, 3);
    // Event 1 switches an effect off; the plain part hears nothing of it.
    const std::vector<std::pair<std::string, int>> expected = {{"dust", 1}, {"skid", 1}};
    EXPECT_EQ(g_partEvents, expected);
}

TEST_F(PartArmorAndSoundTest, AWheelHasARotationSoundComponentWithoutASoundOnTheServer)
{
    game::EngineBase* engine = buildEngine("c_ETCar");
    auto* wheel = dynamic_cast<game::SpringObject*>(engine->getFirstChild());
    ASSERT_NE(wheel, nullptr);
    sound::RotationSoundComponent* sound = wheel->getWheelSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getPart(), static_cast<world::IObject*>(wheel));
    EXPECT_EQ(sound->getSound(), nullptr);
    for (int i = 0; i < 30; ++i)
        wheel->update(kArmorSoundStep, 3);
    EXPECT_EQ(sound->getValue(), 0.0f);
}

TEST_F(PartArmorAndSoundTest, ADamagedWalkerWhoseArmorSlowsItTakesLessInput)
{
    // Full input; the armor's damage state s of 3 scales it by 1 - s / 3
    // when the armor slows the vehicle, and not at all otherwise.
    const struct {
        const char* name;
        bool slows;
        float hitPoints;
        float scale;
    } cases[] = {
        {"alive", true, 50.0f, 1.0f},
        {"a wreck", true, -1.0f, 2.0f / 3.0f},
        {"destroyed", true, -10.0f, 1.0f / 3.0f},
        {"a wreck whose armor does not slow it", false, -1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        core::setTick(100);
        buildVehicle("ObjectTemplate.create MechLegs legs\n"
                     "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate legs\n");
        auto* legs = dynamic_cast<game::MechLegsObject*>(vehicle->getFirstChild());
        ASSERT_NE(legs, nullptr);
        armorVehicle(c.slows)->setHitPoints(c.hitPoints);
        legs->handlePlayerInput(
            &driver, viewtest::record({{io::PIThrottle, 1.0f}, {io::PIYaw, -1.0f}, {io::PICrouch, 1.0f}}),
            kArmorSoundStep, 0);
        EXPECT_NEAR(legs->getThrottle(), c.scale, 1e-6f) << c.name;
        EXPECT_NEAR(legs->getTurn(), -c.scale, 1e-6f) << c.name;
        EXPECT_NEAR(legs->getCrouch(), c.scale, 1e-6f) << c.name;
        dropVehicle();
    }
}

} // namespace

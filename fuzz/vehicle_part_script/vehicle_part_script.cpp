// Script lines on the eight vehicle part templates (engine, spring, floating
// hull, wing, landing gear, rotor, mech legs, force object): each input line picks a template by its
// first byte and one of that kind's commands by its second, and gives the
// rest as the argument text. Every template is then saved, the saves run on
// fresh templates and are saved again: the two saves must be the same text
// and every saved line must run without an error answer. Last, a vehicle
// built from the first six parts is driven for 300 steps with throttle and pitch
// taken from the input: every engine value, part angle, transformation and
// physics node state stays a finite number.

#include "Game/Objects/Vehicle/EngineBase.h"
#include "Game/Objects/Vehicle/FloatingBundleObject.h"
#include "Game/Objects/Vehicle/LandingGearObject.h"
#include "Game/Objects/Vehicle/RotorObject.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Game/Objects/Vehicle/WingObject.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "support/FuzzSupport.h"
#include "support/TemplateFuzzWorld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PartKind {
    const char* type;
    const char* name;
    std::vector<const char*> commands;
};

// The kinds in the order the vehicle is built, each with its commands (and
// the readers of its saved lines) and a few of its base's.
const PartKind kPartKinds[] = {
    {"Spring", "fuzz_wheel",
     {"strength", "damping", "rotateUV", "fixAxisSpring", "positionalFixation", "axisFixation", "mass"}},
    {"FloatingBundle", "fuzz_hull",
     {"waterHeight", "hullHeight", "floatMaxLift", "floatMinLift", "dragModifier", "sinkingSpeedMod", "maxRotation",
      "minRotation", "maxSpeed", "acceleration", "inputToPitch"}},
    {"Wing", "fuzz_wing",
     {"listTemplates", "pitchOffset", "positionOffset", "wingLift", "flapLift", "liftRegulated", "regulateToLift",
      "wingToRegulatorRatio", "startDelay", "multiply", "offset", "maxRotation", "maxSpeed", "acceleration",
      "inputToPitch"}},
    {"LandingGear", "fuzz_gear",
     {"gearDownHeight", "gearUpHeight", "gearDownSpeed", "gearUpSpeed", "gearDownDelay", "gearUpDelay", "invertGear",
      "maxRotation", "minRotation", "maxSpeed", "acceleration"}},
    {"Rotor", "fuzz_rotor",
     {"changeLodAt", "tolerance", "engineName", "rotationSpeedMod", "rotationSpeedModBlur", "rotationAxle"}},
    {"Engine", "fuzz_engine",
     {"engineType", "torque", "differential", "numberOfGears", "gearUp", "gearDown", "gearChangeTime",
      "setGearRatios", "noPropellerEffectAtSpeed", "heatIncrement", "coolingFactor", "inverseHeatBar",
      "setHeatBarType", "getHeatBarType", "pureRotational", "horizontalSpeedMagnifier", "defaultAngleOfAttack",
      "maxAngleOfAttack", "attackSpeed", "horizontalDampAngle", "horizontalDampAngleFactor",
      "spinWhenNoEngineInAir", "dampHorizontalVel", "dampHorizontalVelFactor", "decreaseAngleToZero",
      "decreaseAngleToZeroVerticalVel", "airFlowAffect", "noEffectAtPerpSpeed", "canReverse",
      "trackTurnAcceleration", "trackTurnSpeed", "audio.newStyleAudio", "audio.transformationRelativeRoot",
      "newCar2.minRpm", "newCar2.maxRpm", "newCar2.useClutchedTorque", "newCar2.wheelInertia",
      "newCar2.engineFeedbackMod", "newCar2.brakeTorque", "newCar2.engineBrakeTorque", "newCar2.frictionTorque",
      "newCar2.frictionMod", "newCar2.slopeTorqueMod", "newCar2.wheelLongFrictionMod",
      "newCar2.wheelLongDriveFrictionMod", "newCar2.wheelLongPeakAt", "newCar2.wheelLongMinDynamicFriction",
      "newCar2.wheelLongScale", "newCar2.wheelLatFrictionMod", "newCar2.wheelLatDriveFrictionMod",
      "newCar2.wheelLatPeakAt", "newCar2.wheelLatMinDynamicFriction", "newCar2.wheelLatScale", "friLatBrakeMod",
      "noPowerWhenUpsideDown", "propRotAxis", "accumulate", "remoteEngineInput", "constantRpm",
      "trackTurnLowAmplitude", "trackTurnLowOffset", "trackTurnHighAmplitude", "trackTurnHighOffset",
      "maxRotation", "minRotation", "maxSpeed", "acceleration", "inputToRoll", "inputToYaw"}},
    {"MechLegs", "fuzz_legs",
     {"length", "stepHeight", "spacing", "footWidth", "footLength", "testCount", "legEnableMask", "radius",
    }},
    {"ForceObject", "fuzz_force",
     {"input", "force", "rotationalForce", "constantForce", "useAbsoluteDirection", "onlyWhenOccupied", "startDelay",
      "regulatePitch", "regulateRoll", "regulatePosX", "regulatePosY", "regulatePosZ", "targetPosition",
      "regulationTolerance", "keepUp", "destroyWhenTargetLost", "enableOnStartMessage",
      "relativeYCollisionGroupInverse", "positionToleranceXZ", "warningDistance", "destroyDistance",
      "stopRegulateWhenUnoccupied", "isCounterForce", "mass"}},
};
constexpr std::size_t kPartKindCount = sizeof(kPartKinds) / sizeof(kPartKinds[0]);
constexpr int kPartDriveSteps = 300;
constexpr float kPartStep = 1.0f / 30.0f;

using PartWorld = fuzzsupport::TemplateFuzzWorld;

PartWorld& partWorld()
{
    static PartWorld* w = nullptr;
    if (w)
        return *w;
    game::runVehiclePartTemplateRegistrations();
    w = &fuzzsupport::templateFuzzWorld();
    auto* parts = new game::VehiclePartTemplateModule();
    core::g_classManager->registerServer(parts);
    parts->init();
    return *w;
}

std::string partSave(PartWorld& w, const char* name)
{
    world::IObjectTemplate* t = w.templates->findTemplate(name);
    auto* saveable = t ? static_cast<world::IConsoleSaveable*>(t->queryInterface(world::kIdConsoleSaveable)) : nullptr;
    if (!saveable)
        fuzz::fail("a part template is gone");
    std::ostringstream out;
    if (!saveable->save(out))
        fuzz::fail("the save was refused");
    return out.str();
}

void partCreateAll(PartWorld& w)
{
    for (const PartKind& kind : kPartKinds)
        w.answer(std::string("ObjectTemplate.create ") + kind.type + " " + kind.name);
}

void partClear(PartWorld& w)
{
    w.templates->setActiveTemplate(nullptr);
    w.templates->deleteTemplates(false);
}

bool partFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void partCheckObject(world::IObject* o)
{
    for (float f : o->getTransformation().m)
        if (!std::isfinite(f))
            fuzz::fail("a part's transformation is not finite");
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(o))
        if (!partFinite(node->getVelocity()) || !partFinite(node->getAngularVelocity()) ||
            !partFinite(node->getAcceleration()) || !partFinite(node->getAngularAcceleration()))
            fuzz::fail("a part's node state is not finite");
    if (auto* engine = dynamic_cast<game::EngineBase*>(o)) {
        const float values[] = {engine->getRpm(),     engine->getHeat(),  engine->getCollectiveAngle(),
                                engine->getClutch(),  engine->getSteering(), engine->getWheelFeedback(),
                                engine->getOutputLevel(), engine->getThrottleLevel(), engine->getTorque(),
                                engine->getThrustScale()};
        for (float v : values)
            if (!std::isfinite(v))
                fuzz::fail("an engine value is not finite");
        physics::IWheelEngine* wheels = engine;
        if (!std::isfinite(wheels->getGearFactor()) || !std::isfinite(wheels->getDriveForce(-1.0f)))
            fuzz::fail("what the wheels read is not finite");
    }
    if (auto* wing = dynamic_cast<game::WingObject*>(o))
        if (!std::isfinite(wing->getLiftAngle()) || !std::isfinite(wing->getFlapAngle()))
            fuzz::fail("a wing's angles are not finite");
    if (auto* hull = dynamic_cast<game::FloatingBundleObject*>(o))
        if (!std::isfinite(hull->getBuoyancyOffset()))
            fuzz::fail("a hull's offset is not finite");
    if (auto* rotor = dynamic_cast<game::RotorObject*>(o))
        for (int axis = 0; axis < 3; ++axis)
            if (!std::isfinite(rotor->getAngle(axis)))
                fuzz::fail("a rotor's angle is not finite");
}

void partVisit(world::IObject* o, const io::PlayerInputFrame& input, int step)
{
    if (auto* engine = dynamic_cast<game::EngineBase*>(o)) {
        if (step == 0)
            engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
        engine->handlePlayerInput(nullptr, input, kPartStep, 3);
    } else if (auto* bundle = dynamic_cast<world::RotationalBundle*>(o)) {
        bundle->handlePlayerInput(nullptr, input, kPartStep, 3);
    }
    o->update(kPartStep, 3);
    if (auto* rotor = dynamic_cast<game::RotorObject*>(o))
        rotor->spin(kPartStep);
    partCheckObject(o);
    for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
        partVisit(c, input, step);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    partWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PartWorld& w = partWorld();
    partCreateAll(w);
    std::vector<float> throttles;
    for (const std::string& line : fuzz::splitLines(data, size)) {
        if (line.size() < 2)
            continue;
        const PartKind& kind = kPartKinds[static_cast<std::uint8_t>(line[0]) % kPartKindCount];
        const std::size_t pick = static_cast<std::uint8_t>(line[1]) % kind.commands.size();
        w.answer(std::string("ObjectTemplate.activeSafe ") + kind.type + " " + kind.name);
        std::string command = std::string("ObjectTemplate.") + kind.commands[pick];
        if (line.size() > 2)
            command += " " + line.substr(2);
        w.answer(command);
        throttles.push_back(static_cast<float>(static_cast<std::int8_t>(line[1])) / 64.0f);
    }
    std::vector<std::string> first;
    for (const PartKind& kind : kPartKinds)
        first.push_back(partSave(w, kind.name));
    partClear(w);
    for (std::size_t k = 0; k < kPartKindCount; ++k) {
        w.answer(std::string("ObjectTemplate.create ") + kPartKinds[k].type + " " + kPartKinds[k].name);
        const std::string& text = first[k];
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            const std::string answer = w.answer(line);
            const bool address =
                answer.size() == 16 && answer.find_first_not_of("0123456789ABCDEF") == std::string::npos;
            // A new engine's type line has no value: it reads the type.
            const bool read = !line.empty() && line.back() == ' ';
            if (!answer.empty() && !address && !read)
                fuzz::fail("a saved line answered an error");
            start = end + 1;
        }
    }
    for (std::size_t k = 0; k < kPartKindCount; ++k)
        if (partSave(w, kPartKinds[k].name) != first[k])
            fuzz::fail("a save run on a fresh template saves other text");

    // The vehicle: the engine carries the wheels and the rotor, the body the
    // engine, the hull, the wing and the gear.
    w.answer("ObjectTemplate.activeSafe Engine fuzz_engine\n");
    w.answer("ObjectTemplate.addTemplate fuzz_wheel");
    w.answer("ObjectTemplate.addTemplate fuzz_rotor");
    w.answer("ObjectTemplate.create Bundle fuzz_vehicle");
    for (const char* part : {"fuzz_engine", "fuzz_hull", "fuzz_wing", "fuzz_gear"})
        w.answer(std::string("ObjectTemplate.addTemplate ") + part);
    world::IObjectTemplate* vehicleTemplate = w.templates->findTemplate("fuzz_vehicle");
    world::IObject* vehicle = vehicleTemplate ? w.objects->createObject(vehicleTemplate, 0, nullptr) : nullptr;
    if (vehicle) {
        for (int step = 0; step < kPartDriveSteps; ++step) {
            io::PlayerInputFrame input;
            const float t = throttles.empty() ? 1.0f : throttles[static_cast<std::size_t>(step) % throttles.size()];
            input.values[io::PIThrottle] = t;
            input.values[io::PIPitch] = -t;
            input.values[io::PIYaw] = t * 0.5f;
            input.validMask = (1ull << io::PIThrottle) | (1ull << io::PIPitch) | (1ull << io::PIYaw);
            partVisit(vehicle, input, step);
        }
        vehicle->destroy(true);
        w.objects->processDestroyedObjects();
    }
    partClear(w);
    return 0;
}

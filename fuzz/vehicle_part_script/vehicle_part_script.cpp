// Script lines on the eight vehicle part templates (engine, spring, floating
// hull, wing, landing gear, rotor, mech legs, force object) and a parachute:
// each input line picks a template by its first byte and one of that kind's
// commands by its second, and gives the rest as the argument text. Every
// template is then saved, the saves run on fresh templates and are saved
// again: the two saves must be the same text and every saved line must run
// without an error answer. Last, three vehicles are driven for 300 steps
// with inputs taken from the input text: one built from the first six
// parts, a walker on the legs over flat ground and an aircraft carried by
// the force object. Every engine value, part angle, transformation, force
// object output and physics node state stays a finite number, and a walker
// whose legs are shaped sensibly never sinks below the ground, whatever its
// driver's input (axes far beyond a full deflection included).

#include "Game/Objects/Vehicle/EngineBase.h"
#include "Game/Objects/Vehicle/FloatingBundleObject.h"
#include "Game/Objects/Vehicle/ForceObjectRuntime.h"
#include "Game/Objects/Vehicle/LandingGearObject.h"
#include "Game/Objects/Vehicle/MechLegsObject.h"
#include "Game/Objects/Vehicle/MechLegsTemplate.h"
#include "Game/Objects/Vehicle/RotorObject.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Game/Objects/Vehicle/WingObject.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Core/Math/Matrix.h"
#include "LevelGround.h"
#include "OwnPhysicsNode.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/PhysicsNode.h"
#include "Physics/ResponseServices.h"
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

// The type is the class name passed to ObjectTemplate.create and the name is the one every later
// lookup uses. A kind needs at least one command, because the second byte of a line is reduced
// modulo the size of its list.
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
    {"Parachute", "fuzz_parachute",
     {"isPod", "soldierExitPosition", "vehicleCategory", "setPcoId", "mass", "soldierExitSpeed"}},
};
// The first byte of a line is taken modulo this count, so adding or moving a kind changes which
// template an existing input reaches.
constexpr std::size_t kPartKindCount = sizeof(kPartKinds) / sizeof(kPartKinds[0]);
// At 30 steps a second this is ten seconds of driving for each of the three vehicles.
constexpr int kPartDriveSteps = 300;
// A walker stands on legs of this length; legs shaped outside these bounds
// carry no promise about the ground.
constexpr float kPartWalkerLength = 2.7f;
constexpr float kPartSaneLegLength = 20.0f;

constexpr float kPartStep = 1.0f / 30.0f;

using PartWorld = fuzzsupport::TemplateFuzzWorld;

// Builds the world on the first call and hands out the same one afterwards, so the registrations
// and the module's init run once per process however many inputs follow. State left in the world
// therefore carries over to the next input unless partClear removes it.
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

// Finds the template by name, asks it for its console-saving interface and returns the text it
// writes. A missing template and a refused save both end the run; the code after the check counts
// on fuzz::fail not returning, since it uses the pointer straight away.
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

// Makes one template of each kind in table order. The answers are not looked at here; a template
// that was not made shows up later, when partSave cannot find it.
void partCreateAll(PartWorld& w)
{
    for (const PartKind& kind : kPartKinds)
        w.answer(std::string("ObjectTemplate.create ") + kind.type + " " + kind.name);
}

// Drops the active template before deleting, so the manager is not left with a deleted one as its
// active template. It runs between the two saves and again at the end of an input, which frees the
// fixed names for the next creates.
void partClear(PartWorld& w)
{
    w.templates->setActiveTemplate(nullptr);
    w.templates->deleteTemplates(false);
}

// std::isfinite turns down NaN as well as both infinities, so one bad component is enough to fail
// the vector.
bool partFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Checks this one object and not its children; partVisit does the walking. Each cast picks the
// extra checks for a kind, and an object of no listed kind still has its transformation and any
// physics node checked.
void partCheckObject(world::IObject* o)
{
    for (float f : o->getTransformation().m)
        if (!std::isfinite(f))
            fuzz::fail("a part's transformation is not finite");
    // A part without a physics node skips these checks. The position is not read here, only the
    // transformation above; partCheckNode covers the position for the two driven bodies.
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

// Walks the tree depth first with the parent ahead of its children, so the wheels and the rotor
// are stepped after the engine that carries them has taken this step's input and update.
void partVisit(world::IObject* o, const io::PlayerInputFrame& input, int step)
{
    if (auto* engine = dynamic_cast<game::EngineBase*>(o)) {
        // The enter event goes out once, on the first step and ahead of the first input, so the
        // engine has a player before it is driven.
        if (step == 0)
            engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
        // The engine is tested before the general bundle, and the else keeps an object that
        // matches both casts from receiving the same input twice.
        engine->handlePlayerInput(nullptr, input, kPartStep, 3);
    } else if (auto* bundle = dynamic_cast<world::RotationalBundle*>(o)) {
        bundle->handlePlayerInput(nullptr, input, kPartStep, 3);
    }
    o->update(kPartStep, 3);
    // The spin comes on top of the update and before the check, so the angles tested are those
    // this step produced.
    if (auto* rotor = dynamic_cast<game::RotorObject*>(o))
        rotor->spin(kPartStep);
    partCheckObject(o);
    // The next sibling is read after the child has been visited, so a visit must not free the
    // child it was given.
    for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
        partVisit(c, input, step);
}

// A root of the named template with a physics node of its own, standing at
// the height; null when the template makes nothing.
world::IObject* partMakeBody(PartWorld& w, const char* name, float height, physics::PhysicsNode*& node)
{
    // A missing template and a refused creation both end in null, and the node argument is then
    // left untouched. Callers start it as null and must look at the returned body before they use
    // the node.
    world::IObjectTemplate* t = w.templates->findTemplate(name);
    world::IObject* body = t ? w.objects->createObject(t, 0, nullptr) : nullptr;
    if (!body)
        return nullptr;
    math::Mat4 at;
    at.setTranslation(math::Vec3(0.0f, height, 0.0f));
    body->setAbsoluteTransformation(at);
    node = physicstest::giveOwnPhysicsNode(body);
    return body;
}

// The position is checked here too, because the drive loops copy the node's matrix back into the
// object on every step.
void partCheckNode(physics::IPhysicsNode* node)
{
    if (!partFinite(node->getPosition()) || !partFinite(node->getVelocity()) ||
        !partFinite(node->getAngularVelocity()))
        fuzz::fail("a driven body's node state is not finite");
}

// The step's input: every action at the value, far beyond full on some.
io::PlayerInputFrame partInputAt(const std::vector<float>& throttles, int step, float scale)
{
    // The values repeat when there are fewer than steps: with three of them, step 7 uses index 1.
    // An input without a usable line drives at 1.0, which also keeps the modulo away from an empty
    // list.
    io::PlayerInputFrame input;
    const float t = throttles.empty() ? 1.0f : throttles[static_cast<std::size_t>(step) % throttles.size()];
    for (float& v : input.values)
        v = t * scale;
    // Set after the loop so that it replaces the scaled value with a plain 0 or 1. It looks at the
    // unscaled value: a second byte of 96 gives exactly 1.5 and does not crouch, 97 gives about
    // 1.52 and does.
    input.values[io::PICrouch] = t > 1.5f ? 1.0f : 0.0f;
    // All 64 bits are set, so every action counts as given, unlike the first vehicle, whose mask
    // names just three.
    input.validMask = ~std::uint64_t(0);
    return input;
}

// A walker on the legs alone over flat ground, driven by the input.
void partDriveWalker(PartWorld& w, const std::vector<float>& throttles)
{
    // addTemplate works on the active template, so it has to follow the create directly. The legs
    // are the bundle's only part, which is why the first child is taken as the legs below.
    w.answer("ObjectTemplate.create Bundle fuzz_walker");
    w.answer("ObjectTemplate.addTemplate fuzz_legs");
    auto* legsTemplate = static_cast<game::MechLegsTemplate*>(
        w.templates->findTemplate("fuzz_legs", game::kClassIdMechLegsTemplate));
    auto* ground = new physicstest::LevelGround();
    // The ground is a global that has to be in place before the walker is stepped, and it is taken
    // away again at the end of this function.
    physics::g_heightmapCluster = ground;
    physics::PhysicsNode* node = nullptr;
    world::IObject* walker = partMakeBody(w, "fuzz_walker", kPartWalkerLength, node);
    auto* legs = walker ? dynamic_cast<game::MechLegsObject*>(walker->getFirstChild()) : nullptr;
    if (walker && legs && legsTemplate) {
        // The script may have changed all three values, so they are read back from the template.
        // With a length of 3.0 the walker is still driven and checked for finite values, but the
        // ground check is left out.
        const float length = legsTemplate->getLength();
        const float stepHeight = legsTemplate->getStepHeight();
        const float radius = legsTemplate->getRadius();
        // Standing, with room for a step, a contact sphere inside the legs.
        const bool sane = length == kPartWalkerLength && stepHeight >= 0.1f && stepHeight < length &&
                          radius > 0.0f && radius <= length && length <= kPartSaneLegLength;
        physics::IResponsePhysics* response = physics::getResponse(legs);
        for (int step = 0; step < kPartDriveSteps; ++step) {
            // Steps 3, 10, 17 and so on are scaled by 160. A throttle of -2.0 then puts -320 on
            // the axes, while the steps between stay within -2 and 2.
            const io::PlayerInputFrame input = partInputAt(throttles, step, step % 7 == 3 ? 160.0f : 1.0f);
            legs->handlePlayerInput(nullptr, input, kPartStep, 0);
            legs->update(kPartStep, 3);
            // The response to the ground comes after the legs' update and before the node's, so
            // what it does to the node counts in the position tested at the end of the same step.
            if (response) {
                response->handleTerrain(kPartStep);
                response->applyContacts(nullptr);
                response->applyGrip(nullptr);
            }
            node->update(kPartStep);
            // The node moves by itself; copying its matrix back keeps the walker, and the legs
            // under it, where the node now stands.
            walker->setAbsoluteTransformation(node->getMatrix());
            partCheckNode(node);
            if (!partFinite(legs->getWalkVelocity()) || !std::isfinite(legs->getSpeed()))
                fuzz::fail("the legs' walk is not finite");
            if (sane && response && node->getPosition().y < 0.0f)
                fuzz::fail("a walker sank below the ground");
        }
    }
    // The walker is destroyed while the ground is still set, and before the caller deletes the
    // templates it was made from.
    if (walker) {
        walker->destroy(true);
        w.objects->processDestroyedObjects();
    }
    // The global is cleared before the release, so nothing can reach the ground through it
    // afterwards. This also runs when no walker was made.
    physics::g_heightmapCluster = nullptr;
    ground->release();
}

// An aircraft carried by the force object, driven by the input.
void partDriveAircraft(PartWorld& w, const std::vector<float>& throttles)
{
    w.answer("ObjectTemplate.create Bundle fuzz_aircraft");
    w.answer("ObjectTemplate.addTemplate fuzz_force");
    physics::PhysicsNode* node = nullptr;
    world::IObject* aircraft = partMakeBody(w, "fuzz_aircraft", 10.0f, node);
    // Stays null when there is no aircraft or its first child is of another class. The loop tests
    // it first, so a non-null force also means that the aircraft and its node can be used.
    auto* force = aircraft ? dynamic_cast<game::ForceObjectRuntime*>(aircraft->getFirstChild()) : nullptr;
    if (force)
        force->handleEvent(game::FOEActivate, 0, 0);
    for (int step = 0; force && step < kPartDriveSteps && !aircraft->isObjectDestroyed(); ++step) {
        // Steps 2, 7, 12 and so on are scaled by 327.67, so a throttle of -2.0 reaches -655.34.
        const io::PlayerInputFrame input = partInputAt(throttles, step, step % 5 == 2 ? 327.67f : 1.0f);
        force->handlePlayerInput(nullptr, input, kPartStep, 0);
        force->update(kPartStep, 3);
        // The force object's update can destroy the aircraft it carries, so the state is tested
        // again before the node is stepped. Ending early this way is an accepted outcome, not a
        // failure.
        if (aircraft->isObjectDestroyed())
            break;
        node->update(kPartStep);
        aircraft->setAbsoluteTransformation(node->getMatrix());
        partCheckNode(node);
        if (!partFinite(force->getPositionOutput()))
            fuzz::fail("a force object's regulator output is not finite");
    }
    if (aircraft)
        aircraft->destroy(true);
    w.objects->processDestroyedObjects();
}

} // namespace

// libFuzzer calls this once before any input, which keeps the cost of building the world out of
// the first one.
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
        // A line needs both selecting bytes; a shorter one runs nothing and adds no throttle.
        if (line.size() < 2)
            continue;
        // The casts to unsigned keep bytes above 127 from giving a negative index. The line "AB5"
        // picks 65 % 9 = 2, the wing, then 66 % 15 = 6, and runs "ObjectTemplate.regulateToLift
        // 5".
        const PartKind& kind = kPartKinds[static_cast<std::uint8_t>(line[0]) % kPartKindCount];
        const std::size_t pick = static_cast<std::uint8_t>(line[1]) % kind.commands.size();
        // Commands act on the active template, and the previous line may have left another kind
        // active, so the kind is chosen anew each time.
        w.answer(std::string("ObjectTemplate.activeSafe ") + kind.type + " " + kind.name);
        std::string command = std::string("ObjectTemplate.") + kind.commands[pick];
        if (line.size() > 2)
            command += " " + line.substr(2);
        w.answer(command);
        // The second byte serves again as a signed number, giving -2.0 to about 1.98; 'B' (66)
        // becomes 1.03125.
        throttles.push_back(static_cast<float>(static_cast<std::int8_t>(line[1])) / 64.0f);
    }
    std::vector<std::string> first;
    for (const PartKind& kind : kPartKinds)
        first.push_back(partSave(w, kind.name));
    // The saved texts are copies and outlive the templates. Clearing here makes the second save
    // depend on the text alone.
    partClear(w);
    for (std::size_t k = 0; k < kPartKindCount; ++k) {
        w.answer(std::string("ObjectTemplate.create ") + kPartKinds[k].type + " " + kPartKinds[k].name);
        const std::string& text = first[k];
        std::size_t start = 0;
        while (start < text.size()) {
            // A last line without a newline runs to the end of the text, and the start then moves
            // past the size and ends the loop.
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            const std::string answer = w.answer(line);
            // An answer of exactly 16 upper-case hex digits is accepted as an address; any other
            // length or character makes it an error.
            const bool address =
                answer.size() == 16 && answer.find_first_not_of("0123456789ABCDEF") == std::string::npos;
            // A new engine's type line has no value: it reads the type.
            const bool read = !line.empty() && line.back() == ' ';
            if (!answer.empty() && !address && !read)
                fuzz::fail("a saved line answered an error");
            start = end + 1;
        }
    }
    // Compared only after every kind has been replayed, so a saved line that alters another kind's
    // template is noticed as well.
    for (std::size_t k = 0; k < kPartKindCount; ++k)
        if (partSave(w, kPartKinds[k].name) != first[k])
            fuzz::fail("a save run on a fresh template saves other text");

    // The vehicle: the engine carries the wheels and the rotor, the body the
    // engine, the hull, the wing and the gear.
    w.answer("ObjectTemplate.activeSafe Engine fuzz_engine\n");
    // Both parts must be added before the next create, which makes the bundle active instead of
    // the engine.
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
            // A throttle of 1.5 gives pitch -1.5 and yaw 0.75; the mask marks only these three
            // actions as given.
            const float t = throttles.empty() ? 1.0f : throttles[static_cast<std::size_t>(step) % throttles.size()];
            input.values[io::PIThrottle] = t;
            input.values[io::PIPitch] = -t;
            input.values[io::PIYaw] = t * 0.5f;
            input.validMask = (1ull << io::PIThrottle) | (1ull << io::PIPitch) | (1ull << io::PIYaw);
            partVisit(vehicle, input, step);
        }
        // Objects go before their templates, which the partClear at the end deletes.
        vehicle->destroy(true);
        w.objects->processDestroyedObjects();
    }
    partDriveWalker(w, throttles);
    partDriveAircraft(w, throttles);
    partClear(w);
    return 0;
}

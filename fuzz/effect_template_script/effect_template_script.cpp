// Script lines on the effect templates: each input line picks a template by
// its first byte and one of the effect commands by its second, and gives the
// rest as the argument text. An input of odd length runs with a
// particle-system manager whose definitions keep every value, so the
// particle systems' values go through their saves too. Every template is then saved into memory; the
// templates are made again as content makes them, each saved text runs
// (every line without an error answer) and is saved again: the same text.
// The four effect bundles and the effect properties block take part; an
// effect bundle's "Start" sound stays its one child.
// Every value kept is a finite number, the material map never grows past
// its bound, a particle system's emitter type is one of its list (its text
// that name in some case), and a refused save names its template and a
// property.

#include "Scene/Effects/Decal.h"
#include "Scene/Effects/EffectBundle.h"
#include "Scene/Effects/Emitter.h"
#include "Scene/Effects/EnvMap.h"
#include "Scene/Effects/Particle.h"
#include "Scene/Effects/ParticleSystemBase.h"
#include "Scene/Effects/ParticleSystemNames.h"
#include "Scene/Effects/SimpleEffectBundles.h"
#include "Scene/Object/SaveRefusal.h"
#include "../../tests/Scene/Effects/EffectWorld.h"
#include "../../tests/Scene/Effects/ParticleSystemManagerDouble.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The templates, as content makes them: type and name.
const char* const kTemplates[][2] = {{"Decal", "fd"},
                                     {"EnvMap", "fm"},
                                     {"Emitter", "fe"},
                                     {"Emitter", "fe2"},
                                     {"Particle", "fp"},
                                     {"SpriteParticle", "fs"},
                                     {"SpriteParticleSystem", "fps"},
                                     {"MeshParticleSystem", "fpm"},
                                     {"TrailSystem", "fpt"},
                                     {"ParticleSystemEmitter", "fpe"},
                                     {"NonScreenAlignedParticleSystem", "fpn"},
                                     {"EffectBundle", "fb"},
                                     {"WheelEffectBundle", "fw"},
                                     {"AirDraftEffectBundle", "fa"},
                                     {"GroundEffectBundle", "fg"},
                                     {"SimpleObject", "fr"}};
// These must be names that kTemplates creates as particle systems. checkValues casts what it finds
// under them straight to ParticleSystemBase without asking for a class id, so a name of another
// kind here would be read as the wrong type.
const char* const kParticleSystems[] = {"fps", "fpm", "fpt", "fpe", "fpn"};
// The last row, the SimpleObject "fr", is made with the others but is neither picked by an input
// line nor saved: both places count to kTemplateCount - 1. It is there for arguments to name. A
// new template that should be edited and saved must go before it.
constexpr std::size_t kTemplateCount = sizeof(kTemplates) / sizeof(kTemplates[0]);

// An input line picks an entry by one byte modulo the length of this list, so an entry past index
// 255 could not be reached. Adding, removing or moving entries changes which command a stored
// input runs.
const char* const kCommands[] = {
    // env map, decal
    "isStatic", "size", "decalTextureName", "decalNormalMapName", "randomColorIntensity", "color", "randomSize",
    "randomRotation", "rotation", "animationEnable", "animationSpeed", "animationFrameWidth", "animationFrameHeight",
    "setAnimationFrameWidthRelative", "setAnimationFrameHeightRelative", "animationRandomizedStartFrame",
    "animationFrameCount", "animationFrameCountX",
    // emitter
    "startAtCreation", "addEmitterSpeed", "emitterSpeedScale", "lodDistance", "delay", "timeToLive", "intensity",
    "relativePositionInDof", "relativePositionInUp", "relativePositionInRight", "positionalSpeedInDof",
    "positionalSpeedInUp", "positionalSpeedInRight", "rotationalSpeedInDof", "rotationalSpeedInUp",
    "rotationalSpeedInRight", "startRotation", "zRotation", "zRotationSnap", "noPhysics", "showInFirstPerson",
    "showInThirdPerson", "showInZoomedMode", "addChild", "template", "alternateTemplate0", "alternateTemplate1",
    "alternateTemplate2", "alternateTemplate3", "alternateTemplate4", "looping", "startProbability",
    "IntensityAtSpeed", "useCameraOrientation", "hasOverDamage", "moveToWaterSurface", "randomizeGeomPart",
    "useGeomPart", "intensityOverTime",
    // particle
    "geometry", "geometryPart", "usedOnTransparentSurface", "collisionMesh", "collisionPart", "collisionEffectName",
    "hasMobilePhysics", "hasCollisionPhysics", "hasResponsePhysics", "physicsType", "collisionGroups", "gravityModifier",
    "drag", "mass", "centerOfCollisionOffset", "inertiaModifier", "isSleeping", "floaterMod", "otherCollisionLod",
    "Transparency", "transparencyGraph", "sizeModifier", "mapMaterial", "grip", "dragOffset", "sizeOverTime",
    "gravityModifierOverTime", "dragOverTime", "alphaOverTime",
    // particle systems
    "emitterType", "isLocalSystem", "noRotationFromParent", "emitFrequency", "emitTime", "emitDelay", "isLooping",
    "emitPrio", "LodDistance", "QualityLevel", "preWarmTime", "randomSpeed", "emitSpeed", "emitSpeedGraph",
    "emitDirection", "randomDirectionAngle", "emitRangeX", "emitRangeY", "emitRangeZ", "emitRadius",
    "radialDirection", "randomRadialDirection", "isStaticSystem", "nearCullingEnable", "blendMode", "drawOrder",
    "writeZ", "particleType", "textureName", "particleShaderType", "textureTileFactor", "textureOffsetVelocity",
    "numPlanes", "particleSystemTemplate", "animationPlayOnce", "randomTimeToLive", "color1", "color2",
    "colorBlendGraph", "randomIntensity", "lightMapIntensityOffset", "alphaCull", "ParticleMaxSize", "sizeGraph",
    "fadeInFactor", "fadeOutFactor", "minTrailVelocity", "selfShadowIntensity", "alignRotationToSpeed",
    "rotationGraph", "gravity", "gravityGraph", "airResistance", "airResistanceGraph", "windAffectionFactor",
    "collisionEnable", "collisionSpeedAlongNormal", "collisionSpeedAlongPlane", "forceToWaterSurface",
    "waterSurfaceOffset", "directionalScale", "randomRotationSpeed", "rotationSpeed", "speedFromParticle",
    "pivotOffset", "lightAffectionFactor", "windAgingFactor", "windSpeedAgeDistance",
    // effect bundles
    "randomAgeFactor", "addWorkOnMaterial", "startOnEffects", "stopOnEffects", "setStartOnEffects",
    "setStopOnEffects", "speedFromPhysics", "emitDirectionZFromSpeedDof", "cameraShake", "cameraShakeRadius",
    "cameraShakeForce", "minDistanceUnderWaterSurface", "maxDistanceUnderWaterSurface", "startDistance",
    "maxDistance", "engineInfluence", "engineName", "maxTriggerDistance", "emitFrequencyScaleFactorLowerBound",
    "startLodPercentageOfLodDistance", "alignEffectTransformation",
    // effect properties
    "alphaIntensityRange", "alphaIntensityUsed", "alphaIntensityFromSpeed", "alphaIntensityFromSpeedInDof",
    "alphaIntensityFromRotationalSpeed", "alphaIntensityFromAltitude", "alphaIntensityFromEngine",
    "emitScaleFactorRange", "emitScaleFactorUsed", "emitScaleFactorFromSpeed", "emitScaleFactorFromSpeedInDof",
    "emitScaleFactorFromAltitude", "emitSpeedScaleRange", "emitSpeedScaleUsed", "emitSpeedScaleFromSpeed",
    "emitSpeedScaleFromSpeedInDof", "emitSpeedScaleFromRotationalSpeed", "emitSpeedScaleFromAcceleration",
    "emitSpeedScaleFromAltitude", "emitSpeedScaleFromEngine", "startAgeRange", "startAgeUsed", "startAgeFromSpeed",
    "soundIntensityRange", "soundIntensityUsed", "soundIntensityFromSpeed", "AgeScaleFactorRange",
    "AgeScaleFactorUsed", "AgeScaleFactorFromSpeed"};
constexpr std::size_t kCommandCount = sizeof(kCommands) / sizeof(kCommands[0]);
// Bounds the work of one input. checkBundles also uses it as the most materials that one bundle
// can have gathered, at one per line.
constexpr std::size_t kMaxLines = 64;

// Builds and starts the world on the first call and returns the same one afterwards. It is never
// deleted, so templates left behind by one input would still be there for the next; each run has
// to end with clearTemplates.
effecttest::EffectWorld& effectWorld()
{
    static effecttest::EffectWorld* w = nullptr;
    if (!w) {
        w = new effecttest::EffectWorld();
        w->start();
    }
    return *w;
}

// A failed check ends the process through abort, which is how the fuzzer learns that the input
// broke a rule. The text goes to stderr first, because abort itself says nothing about which rule
// it was.
void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "effect_template_script: %s\n", what);
    std::abort();
}

void checkFinite(float v)
{
    check(std::isfinite(v), "a value kept is not a finite number");
}
void checkFinite(const math::Vec3& v)
{
    checkFinite(v.x);
    checkFinite(v.y);
    checkFinite(v.z);
}
void checkFinite(const math::RandomDistribution& d)
{
    checkFinite(d.a);
    checkFinite(d.b);
}
// Goes through the points of the graph by index, so one bad point is enough to fail.
void checkFinite(const world::ValueGraph& g)
{
    for (int k = 0; k < world::ValueGraph::kPointCount; ++k)
        checkFinite(g.getValue(k));
}

// One manager serves every input that asks for one. Its lists of made and released definitions
// outlive a run, which is why the test function checks the first and empties the second before it
// returns.
effecttest::RecordingManager& particleSystemManager()
{
    static auto* manager = new effecttest::RecordingManager();
    return *manager;
}

// Covers the range of each modifier and, for each modifier, the pair kept for each source, whether
// or not the script has set them.
void checkFinite(const world::EffectProperties& p)
{
    for (int m = 0; m < world::kEffectModifierCount; ++m) {
        checkFinite(p.getRange(m).x);
        checkFinite(p.getRange(m).y);
        for (int s = 0; s < world::kEffectSourceCount; ++s) {
            checkFinite(p.getFrom(m, s).x);
            checkFinite(p.getFrom(m, s).y);
        }
    }
}

// Finds a template by name and asks it for the class with the given id. A missing template and one
// of another class both end as null and fail the check, so callers may use the result without
// testing it. The id must be the id of T, as the static_cast would not notice a mismatch.
template <class T>
T* findAs(effecttest::EffectWorld& w, const char* name, int classId)
{
    world::IObjectTemplate* t = w.templates->findTemplate(name);
    T* found = t ? static_cast<T*>(t->castToClass(classId)) : nullptr;
    check(found != nullptr, "an effect bundle is gone");
    return found;
}

void checkBundles(effecttest::EffectWorld& w)
{
    auto* b = findAs<world::EffectBundle>(w, "fb", world::kClassIdEffectBundle);
    for (float v : {b->m_minDistanceUnderWaterSurface, b->m_maxDistanceUnderWaterSurface, b->m_lodDistance,
                    b->m_emitFrequencyScaleFactorLowerBound, b->m_startLodPercentageOfLodDistance,
                    b->m_cameraShakeRadius, b->m_cameraShakeForce})
        checkFinite(v);
    checkFinite(b->m_timeToLive);
    checkFinite(b->m_randomAgeFactor);
    checkFinite(static_cast<const world::EffectProperties&>(*b));
    // A line can add at most one material, so more than 64 would mean that one command added
    // several. The bound holds for the replay too, where the saved text should bring back the same
    // materials.
    check(b->m_workOnMaterials.size() <= kMaxLines, "a material was added without its line");
    // The start sound stays the bundle's one child; nothing adds another.
    check(b->getTemplateCount() == 1 && b->getTemplateName(0) == "S_fb_Start", "the start sound entry is off");
    // The entry checked above gives only a name, so the sound's own template is looked up
    // separately.
    check(w.templates->findTemplate("S_fb_Start") != nullptr, "the start sound is gone");
    checkFinite(static_cast<const world::EffectProperties&>(
        *findAs<world::WheelEffectBundle>(w, "fw", world::kClassIdWheelEffectBundle)));
    auto* a = findAs<world::AirDraftEffectBundle>(w, "fa", world::kClassIdAirDraftEffectBundle);
    checkFinite(static_cast<const world::EffectProperties&>(*a));
    for (float v : {a->m_engineInfluence, a->m_startDistance, a->m_maxDistance})
        checkFinite(v);
    checkFinite(findAs<world::GroundEffectBundle>(w, "fg", world::kClassIdGroundEffectBundle)->m_maxTriggerDistance);
}

// Runs twice for each input, after the script lines and again after the saved texts have been
// replayed, so a save that brings back a bad value is caught even when the lines themselves kept
// none. The withManager flag must match how the templates were made, because it decides whether a
// particle system has to have a definition or must not have one.
void checkValues(effecttest::EffectWorld& w, bool withManager)
{
    checkBundles(w);
    for (const char* name : {"fe", "fe2"}) {
        auto* e = static_cast<world::Emitter*>(
            w.templates->findTemplate(name)->castToClass(world::kClassIdEmitter));
        check(e != nullptr, "an emitter is gone");
        for (float v : {e->m_emitterSpeedScale, e->m_startProbability, e->m_intensityAtSpeed, e->m_lodDistance,
                        e->getZRotationSnap()})
            checkFinite(v);
        check(e->getZRotationSnap() >= 1.0f, "the snap is below 1");
        for (const math::RandomDistribution* d :
             {&e->m_delay, &e->m_timeToLive, &e->m_intensity, &e->m_relativePositionInDof, &e->m_relativePositionInUp,
              &e->m_relativePositionInRight, &e->m_positionalSpeedInDof, &e->m_positionalSpeedInUp,
              &e->m_positionalSpeedInRight, &e->m_rotationalSpeedInDof, &e->m_rotationalSpeedInUp,
              &e->m_rotationalSpeedInRight, &e->m_startRotation, &e->m_zRotation})
            checkFinite(*d);
        checkFinite(e->m_intensityOverTime);
        // Counts the filled slots afresh and compares them with the emitter's own count. With
        // slots 0 and 3 filled both must be 2, also after a slot has been set twice or emptied
        // again.
        int count = 0;
        for (int i = 0; i < world::kEmitterAlternateCount; ++i)
            count += e->getAlternateTemplate(i).empty() ? 0 : 1;
        check(count == e->getAlternateTemplateCount(), "the alternate count is off");
    }
    auto* p = static_cast<world::Particle*>(w.templates->findTemplate("fp")->castToClass(world::kClassIdParticle));
    check(p != nullptr, "the particle is gone");
    for (float v : {p->m_mass, p->m_floaterMod, p->m_transparencyGraph.x, p->m_transparencyGraph.y,
                    p->m_transparencyGraph.z, p->m_transparencyGraph.w})
        checkFinite(v);
    for (const math::Vec3* v : {&p->m_dragOffset, &p->m_centerOfCollisionOffset, &p->m_inertiaModifier,
                                &p->m_sizeModifier})
        checkFinite(*v);
    for (const math::RandomDistribution* d :
         {&p->m_timeToLive, &p->m_size, &p->m_transparency, &p->m_gravityModifier, &p->m_drag})
        checkFinite(*d);
    for (const world::ValueGraph* g : {&p->m_alphaOverTime, &p->m_sizeOverTime, &p->m_gravityModifierOverTime,
                                       &p->m_dragOverTime})
        checkFinite(*g);
    // With at most 64 script lines and a map that starts empty, passing 1024 takes more than 16
    // mappings a line on average, so this guards against a single line that adds many.
    check(p->getMaterialMappings().size() <= 1024, "the material map grew past its bound");
    // Both ends are allowed, which makes five types, 0 to 4.
    check(p->getPhysicsType() >= 0 && p->getPhysicsType() <= 4, "the physics type left its range");
    for (const char* name : kParticleSystems) {
        auto* s = static_cast<world::ParticleSystemBase*>(w.templates->findTemplate(name));
        check(s != nullptr, "a particle system is gone");
        check(s->getEmitterType() >= 0 && s->getEmitterType() < world::kEmitterTypeNames.count,
              "the emitter type left its list");
        // Looks the text up in the list again and compares indexes rather than strings, so the
        // text may be spelled in another case than the list has it. The range check comes first,
        // since the type is an index into that same list.
        check(world::kEmitterTypeNames.find(s->getEmitterTypeText()) == s->getEmitterType(),
              "the emitter type's text names another type");
        // Without a manager nothing is held but the template's own values.
        if (!withManager) {
            // This holds even when the script has set the frequency or the priority: with no
            // definition to keep them, the getters must still answer 0 and "Low".
            check(s->getDefinition() == nullptr && s->getEmitFrequency() == 0.0f && s->getEmitPrio() == "Low",
                  "a particle system holds a value without a definition");
            continue;
        }
        check(s->getDefinition() != nullptr, "a particle system has no definition with a manager");
        for (float v : {s->getEmitFrequency(), s->getEmitTime(), s->getGravity(), s->getRadialDirection(),
                        s->getTimeToLive(), s->getWaterSurfaceOffset()})
            checkFinite(v);
        for (const math::Vec3& v : {s->getEmitRadius(), s->getEmitDirection(), s->getRandomDirectionAngle()})
            checkFinite(v);
        for (const math::RandomDistribution& d : {s->getEmitRangeX(), s->getEmitRangeY(), s->getEmitRangeZ()})
            checkFinite(d);
        // There is no checkFinite for a Vec4, so its four parts are checked one by one.
        const math::Vec4 g = s->getTransparencyGraph();
        for (float v : {g.x, g.y, g.z, g.w})
            checkFinite(v);
        const std::string prio = s->getEmitPrio();
        check(prio == "Low" || prio == "Medium" || prio == "High", "a priority outside its list");
    }
}

// Runs twice for each input and uses the same names both times, so the templates of the earlier
// pass must have been deleted before. The first row gives the line "ObjectTemplate.create Decal
// fd".
void makeTemplates(effecttest::EffectWorld& w)
{
    for (const auto& t : kTemplates)
        w.line(std::string("ObjectTemplate.create ") + t[0] + " " + t[1]);
}

void clearTemplates(effecttest::EffectWorld& w)
{
    // The active template is let go first, so that the manager is not left with one that the next
    // call deletes.
    w.templates->setActiveTemplate(nullptr);
    w.templates->deleteTemplates(false);
}

// Each template's save; "" for a refused one, whose refusal is checked.
std::vector<std::string> saveAll(effecttest::EffectWorld& w)
{
    // Entry i belongs to row i of kTemplates. The test function compares two such lists by index,
    // so every row must add exactly one entry, refused or not.
    std::vector<std::string> texts;
    for (std::size_t i = 0; i + 1 < kTemplateCount; ++i) {
        const std::string text = w.save(kTemplates[i][1]);
        std::string what, property;
        // Taken after every save, accepted ones included, so that a refusal noted for one template
        // cannot be mistaken for the next one's.
        const bool noted = world::takeSaveRefusal(what, property);
        if (text == "<refused>") {
            check(noted && !property.empty(), "a refusal names nothing");
            // The empty text keeps the later entries in their places. The replay has nothing to
            // run for it and the comparison passes over it.
            texts.emplace_back();
        } else {
            check(!noted, "an accepted save left a refusal");
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for a prefix. The newline belongs to it: without it, a save headed "Emitter
            // fe2" would pass for "fe". The replay depends on this first line to make the right
            // template active, as it sends no such line itself.
            check(text.rfind(std::string("ObjectTemplate.activeSafe ") + kTemplates[i][0] + " " + kTemplates[i][1] +
                                 "\n",
                             0) == 0,
                  "a save starts elsewhere");
            texts.push_back(text);
        }
    }
    return texts;
}

} // namespace

// The world is started here, before the first input; the test function then gets the same one
// back.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    effectWorld();
    return 0;
}

// One run has two passes under the same manager setting. The first makes the templates, applies
// the input's lines, checks the values and saves. The second makes fresh templates, replays the
// saved texts, checks again and saves again, and the two sets of texts must agree.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    effecttest::EffectWorld& w = effectWorld();
    std::string what, property;
    // Drops a refusal left from before this run, which saveAll would otherwise blame on the first
    // template.
    world::takeSaveRefusal(what, property);
    // The deciding length is that of the whole input, choice bytes and newlines included: 7 bytes
    // run with the manager, 8 or none without it. Adding one byte to an input therefore switches
    // the mode.
    const bool withManager = size % 2 == 1;
    // Registered before any template is made and kept through both passes, so that the saved and
    // the replayed particle systems work under the same conditions.
    std::unique_ptr<effecttest::ManagerRegistration> registration;
    if (withManager)
        registration = std::make_unique<effecttest::ManagerRegistration>(*w.classes, particleSystemManager());
    makeTemplates(w);

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    // Lines too short to run count towards the limit as well.
    for (std::size_t n = 0; n < kMaxLines && start < input.size(); ++n) {
        std::size_t end = input.find('\n', start);
        // A last line without a newline runs to the end of the input. The start then lies past the
        // end, which stops the loop.
        if (end == std::string::npos)
            end = input.size();
        const std::string raw = input.substr(start, end - start);
        start = end + 1;
        // Both choice bytes are needed. A line of exactly two bytes runs its command without an
        // argument.
        if (raw.size() < 2)
            continue;
        std::string argument = raw.substr(2);
        // A line is one line: no terminators inside it.
        for (char& c : argument)
            if (c == '\r' || c == '\0' || c == ';')
                c = ' ';
        // The cast keeps bytes from 128 up positive where char is signed. For example, the line
        // "1F2.5" picks template 49 % 15 = 4, "fp", and command 70, "mass", and so runs
        // "ObjectTemplate.active fp" and then "ObjectTemplate.mass 2.5".
        const char* name = kTemplates[static_cast<unsigned char>(raw[0]) % (kTemplateCount - 1)][1];
        const char* command = kCommands[static_cast<unsigned char>(raw[1]) % kCommandCount];
        // Sent before each command, because the previous line may have worked on another template.
        // The answers are ignored here, since arbitrary arguments may well be refused; only the
        // replay below insists on lines without errors.
        w.line(std::string("ObjectTemplate.active ") + name);
        w.line(std::string("ObjectTemplate.") + command + (argument.empty() ? "" : " " + argument));
    }
    checkValues(w, withManager);
    const std::vector<std::string> first = saveAll(w);
    // The replay must start from untouched templates. On the old ones, a value that the save left
    // out would still be set and the loss would not show.
    clearTemplates(w);

    // The saved texts on the templates made again.
    makeTemplates(w);
    // All templates exist before the first text runs, so a text may name a template that comes
    // later in the list. A refused save has an empty text, and its template stays as it was made.
    for (const std::string& text : first) {
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line.empty())
                continue;
            const std::string answer = w.line(line);
            if (!answer.empty()) {
                // The line and its answer are printed here because check takes only a fixed
                // message.
                std::fprintf(stderr, "line: %s\nanswer: %s\n", line.c_str(), answer.c_str());
                check(false, "a saved line answered an error");
            }
        }
    }
    checkValues(w, withManager);
    const std::vector<std::string> second = saveAll(w);
    // Rows refused the first time are skipped, as there is no text to compare. A row accepted
    // first and refused after the replay has an empty second text, so it counts as a difference.
    for (std::size_t i = 0; i < first.size(); ++i)
        if (!first[i].empty() && first[i] != second[i]) {
            std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", first[i].c_str(), second[i].c_str());
            check(false, "the saved text makes a template that saves other text");
        }
    // The order of these last steps matters: the templates go while the manager is still
    // registered, so that their definitions can be given back to it, and only then is the
    // registration ended and the list of definitions checked.
    clearTemplates(w);
    registration.reset();
    check(particleSystemManager().made.empty(), "a definition was not given back");
    // The manager lives on into the next input, so its record of released definitions would
    // otherwise keep growing.
    particleSystemManager().released.clear();
    return 0;
}

/*
 * Makes the effect templates known to the rest of the program and finds the active one for their
 * console commands. Two tables drive it: one hands a factory for each class id to the class
 * manager, the other hands the matching type names to the template manager. The start-up function
 * fills one shared command list once; init then gives that list to the console and deinit takes it
 * back, so the filling comes first. The getActive functions try one class id after another on the
 * active template and return it as the base class that a group of commands works on.
 */
#include "Scene/Effects/EffectsModule.h"

#include "Core/ClassManager.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "Scene/Effects/Decal.h"
#include "Scene/Effects/EffectBundle.h"
#include "Scene/Effects/EffectTemplateCommands.h"
#include "Scene/Effects/Emitter.h"
#include "Scene/Effects/EnvMap.h"
#include "Scene/Effects/MeshParticleSystem.h"
#include "Scene/Effects/NonScreenAlignedParticleSystem.h"
#include "Scene/Effects/Particle.h"
#include "Scene/Effects/ParticleSystemEmitter.h"
#include "Scene/Effects/SimpleEffectBundles.h"
#include "Scene/Effects/SpriteParticle.h"
#include "Scene/Effects/SpriteParticleSystem.h"
#include "Scene/Effects/TrailSystem.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectUtils.h"

namespace world {

namespace {

// Guards the shared command list: a second run of the start-up function would add every command to
// it again.
bool g_registrationsDone = false;

// The console category of the first run ("Default").
constexpr int kDefaultCategory = 0;

// Each instantiation is a plain function that fits the factory column of kClasses. The new object
// is turned into an IObjectTemplate pointer first, so every class enters the interface query
// through the same base.
template <class T>
void* createTemplate(int interfaceId, core::IRefCounted* outer)
{
    // Being built as part of an outer object is not supported; the call answers null before
    // anything is allocated.
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<IObjectTemplate*>(new T()), interfaceId);
}

// The class records, in the order registerClasses passes them on. The ids are the same fourteen as
// in kTypeNames, though in another order: a new template class needs a row in both, one to be
// created by id and one to have a type name.
const struct {
    int classId;
    const char* className;
    core::ClassFactory factory;
} kClasses[] = {
    {kClassIdEffectBundle, "vosk.zum.world.ObjectTemplate.EffectBundle", &createTemplate<EffectBundle>},
    {kClassIdWheelEffectBundle, "vosk.zum.world.ObjectTemplate.WheelEffectBundle", &createTemplate<WheelEffectBundle>},
    {kClassIdAirDraftEffectBundle, "vosk.zum.world.ObjectTemplate.AirDraftEffectBundle",
     &createTemplate<AirDraftEffectBundle>},
    {kClassIdGroundEffectBundle, "vosk.zum.world.ObjectTemplate.GroundEffectBundle",
     &createTemplate<GroundEffectBundle>},
    {kClassIdDecal, "vosk.zum.world.ObjectTemplate.Decal", &createTemplate<Decal>},
    {kClassIdEmitter, "vosk.zum.world.ObjectTemplate.Emitter", &createTemplate<Emitter>},
    {kClassIdParticle, "vosk.zum.world.ObjectTemplate.Particle", &createTemplate<Particle>},
    {kClassIdSpriteParticle, "vosk.zum.world.ObjectTemplate.SpriteParticle", &createTemplate<SpriteParticle>},
    {kClassIdSpriteParticleSystem, "vosk.zum.world.ObjectTemplate.SpriteParticleSystem",
     &createTemplate<SpriteParticleSystem>},
    {kClassIdMeshParticleSystem, "vosk.zum.world.ObjectTemplate.MeshParticleSystem",
     &createTemplate<MeshParticleSystem>},
    {kClassIdTrailSystem, "vosk.zum.world.ObjectTemplate.TrailSystem", &createTemplate<TrailSystem>},
    {kClassIdParticleSystemEmitter, "vosk.zum.world.ObjectTemplate.ParticleSystemEmitter",
     &createTemplate<ParticleSystemEmitter>},
    {kClassIdNonScreenAlignedParticleSystem, "vosk.zum.world.ObjectTemplate.NonScreenAlignedParticleSystem",
     &createTemplate<NonScreenAlignedParticleSystem>},
    {kClassIdEnvMap, "vosk.zum.world.ObjectTemplate.EnvMap", &createTemplate<EnvMap>},
};

// The type names, in the order init registers them.
const struct {
    // The same ids as in kClasses; here Decal stands next to last, just before EnvMap.
    int classId;
    const char* typeName;
} kTypeNames[] = {
    {kClassIdEffectBundle, "EffectBundle"},
    {kClassIdWheelEffectBundle, "WheelEffectBundle"},
    {kClassIdAirDraftEffectBundle, "AirDraftEffectBundle"},
    {kClassIdGroundEffectBundle, "GroundEffectBundle"},
    {kClassIdEmitter, "Emitter"},
    {kClassIdParticle, "Particle"},
    {kClassIdSpriteParticle, "SpriteParticle"},
    {kClassIdSpriteParticleSystem, "SpriteParticleSystem"},
    {kClassIdMeshParticleSystem, "MeshParticleSystem"},
    {kClassIdTrailSystem, "TrailSystem"},
    {kClassIdParticleSystemEmitter, "ParticleSystemEmitter"},
    {kClassIdNonScreenAlignedParticleSystem, "NonScreenAlignedParticleSystem"},
    {kClassIdDecal, "Decal"},
    {kClassIdEnvMap, "EnvMap"},
};

} // namespace

// The list is built on the first call, so it exists for whoever asks first, whatever order the
// source files' statics start in. Start-up, init and deinit all get this one object.
io::ConsoleMethodList& effectsCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void runEffectsStartupRegistrations()
{
    if (g_registrationsDone)
        return;
    // Set before the building starts, so a call made from within it would return at once.
    g_registrationsDone = true;
    registerEffectConsoleTypes();
    io::ConsoleCommandBuilder b(effectsCommandList());
    // Run 1.
    b.object("ObjectTemplate", 2, kDefaultCategory);
    // These four share the object and category set just above; the order of the calls is the order
    // of the commands in the list.
    addEnvMapCommands(b);
    addDecalCommands(b);
    addEmitterCommands(b);
    addParticleCommands(b);
    // Runs 2 to 5, and run 6: the particle systems', then the effect
    // bundles' commands of that run.
    addParticleSystemCommands(b);
    addEffectBundlePhysicsCommands(b);
    // Runs 7 to 14.
    addEffectBundleCommands(b);
    // The readers of save lines that no command of the runs reads.
    b.object("ObjectTemplate", 2, kDefaultCategory);
    // The runs before have moved the category on, so it is set back to the default above before
    // the readers are added.
    addEnvMapSaveLineReaders(b);
    addEmitterSaveLineReaders(b);
    addParticleSaveLineReaders(b);
    addParticleSystemSaveLineReaders(b);
    addEffectBundleSaveLineReaders(b);
}

ParticleSystemBase* getActiveParticleSystemTemplate()
{
    // Each id is tried on the same active template and the first match ends the search. The
    // downcast holds only because each id listed belongs to a class derived from
    // ParticleSystemBase; an id of another kind would still compile here and give a wrong pointer.
    for (int classId : {kClassIdSpriteParticleSystem, kClassIdMeshParticleSystem, kClassIdParticleSystemEmitter,
                        kClassIdTrailSystem, kClassIdNonScreenAlignedParticleSystem})
        if (IObjectTemplate* t = getActiveTemplate(classId))
            return static_cast<ParticleSystemBase*>(t);
    return nullptr;
}

RenderedParticleSystemBase* getActiveRenderedParticleSystemTemplate()
{
    // The particle-system emitter's id is left out on purpose of the cast: while such a template
    // is active this function gives null, though getActiveParticleSystemTemplate finds it.
    for (int classId : {kClassIdSpriteParticleSystem, kClassIdMeshParticleSystem, kClassIdTrailSystem,
                        kClassIdNonScreenAlignedParticleSystem})
        if (IObjectTemplate* t = getActiveTemplate(classId))
            return static_cast<RenderedParticleSystemBase*>(t);
    return nullptr;
}

EffectProperties* getActiveEffectProperties()
{
    // EffectProperties does not derive from IObjectTemplate, so the template cannot be cast to it
    // directly. The cast goes down to the concrete class, which has both bases, and the return
    // then converts up to the block, adjusting the pointer where needed.
    if (IObjectTemplate* t = getActiveTemplate(kClassIdEffectBundle))
        return static_cast<EffectBundle*>(t);
    if (IObjectTemplate* t = getActiveTemplate(kClassIdAirDraftEffectBundle))
        return static_cast<AirDraftEffectBundle*>(t);
    if (IObjectTemplate* t = getActiveTemplate(kClassIdWheelEffectBundle))
        return static_cast<WheelEffectBundle*>(t);
    return nullptr;
}

EffectsModule::EffectsModule() = default;
EffectsModule::~EffectsModule() = default;

void* EffectsModule::queryInterface(int interfaceId)
{
    // The three ids share one answer, so a caller must read the void pointer as a core::IModule.
    // The reference count is not touched here.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void EffectsModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    // Adds to the end and leaves whatever the vector already holds.
    for (const auto& c : kClasses)
        classes.push_back({c.classId, c.className, c.factory});
}

void EffectsModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool EffectsModule::init()
{
    // The console and the template manager are each optional. Without a console, for example, the
    // type names are still registered and init still succeeds.
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(effectsCommandList());
    if (g_objectTemplateManager)
        for (const auto& t : kTypeNames)
            g_objectTemplateManager->registerTemplateType(t.classId, t.typeName);
    return true;
}

bool EffectsModule::deinit()
{
    // The list itself stays filled after this, so a later init can register it again without
    // another start-up run.
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(effectsCommandList());
    return true;
}

} // namespace world

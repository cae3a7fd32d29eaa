// The emitter and particle property commands, and the readers of their save
// lines that no property command reads. Each acts on the active template
// while it is of its type; values are stored as given, except where the
// template's setter says otherwise (zRotationSnap, the alternates,
// physicsType, mapMaterial, the graphs).

#include "Core/DebugMessage.h"
#include "Game/Objects/Base/PhysicsTypes.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Base/TemplateProperties.h"
#include "Scene/Effects/EffectTemplateCommands.h"
#include "Scene/Effects/Emitter.h"
#include "Scene/Effects/Particle.h"
#include "Scene/Object/ObjectUtils.h"

// Ties the enum to its console type name, ahead of the physicsType property further down, whose
// getter and setter carry the enum itself.
QV_CONSOLE_TYPE_NAME(world::PhysicsType, "PhysicsType")

namespace world {

namespace {

// Null while no emitter is active, so the functions below test the result before use. The downcast
// holds because the template was asked for by the emitter's own class id. The builders receive
// this function, not a pointer to some emitter, since the active template can change between
// registration and a command.
Emitter* activeEmitter()
{
    return static_cast<Emitter*>(getActiveTemplate(kClassIdEmitter));
}

// The particle's counterpart of activeEmitter, with the same null result when no particle is
// active.
Particle* activeParticle()
{
    return static_cast<Particle*>(getActiveTemplate(kClassIdParticle));
}

// The accessors bound to the console have no parameter for a slot number, so the number is a
// template argument and each slot gets its own pair of functions. Being fixed when compiled, it
// also keeps the unchecked getAlternateTemplate within its five slots.
template <int Index>
struct Alternate {
    static std::string get()
    {
        // The name is returned as a copy, so it does not depend on the template staying alive.
        Emitter* e = activeEmitter();
        return e ? e->getAlternateTemplate(Index) : std::string();
    }
    static void set(const std::string& name)
    {
        // Goes through the setter rather than the array, because the setter also recounts the
        // names in use.
        if (Emitter* e = activeEmitter())
            e->setAlternateTemplate(Index, name);
    }
};

// A graph read and written in its text form; a text that does not read is
// refused with an error line and the graph kept.
template <class T, T* (*Active)(), ValueGraph T::*Graph, const char* Name>
struct GraphText {
    // The lookup function, the graph member and the name are all template arguments, so one body
    // serves the emitter's graph and the particle's four.
    static std::string get()
    {
        T* t = Active();
        return t ? (t->*Graph).text() : std::string();
    }
    static void set(const std::string& text)
    {
        T* t = Active();
        // With no active template of the type the text is dropped without a message; the error
        // line below needs a template to name.
        if (!t)
            return;
        std::string error;
        // The line names the property, the template and the reason that readText gave, in that
        // order.
        if (!(t->*Graph).readText(text, error))
            QV_LOG << "Error: ObjectTemplate." << Name << ": " << t->getName() << ": " << error
                   << "; the graph is kept";
    }
};

// Named arrays because a string literal cannot be a template argument, while the address of an
// array with static storage can. GraphText uses them only in its error line.
constexpr char kIntensityOverTime[] = "intensityOverTime";
constexpr char kSizeOverTime[] = "sizeOverTime";
constexpr char kGravityModifierOverTime[] = "gravityModifierOverTime";
constexpr char kDragOverTime[] = "dragOverTime";
constexpr char kAlphaOverTime[] = "alphaOverTime";

PhysicsType getParticlePhysicsType()
{
    Particle* p = activeParticle();
    // Without an active particle the property reads as PTNone. The cast brings the template's own
    // value and that constant to the enum type the console property uses.
    return static_cast<PhysicsType>(p ? p->getPhysicsType() : PTNone);
}

void setParticlePhysicsType(PhysicsType value)
{
    // No range is tested here; the limit of 0 to 4 is attached to the second registration of the
    // property.
    if (Particle* p = activeParticle())
        p->setPhysicsType(value);
}

void mapParticleMaterial(ConsoleUint index, const std::string& name, ConsoleUint id)
{
    Particle* p = activeParticle();
    // Two cases are kept apart: without an active particle nothing happens and nothing is logged,
    // while a particle that turns the index down leads to the error line.
    if (p && !p->setMapMaterial(index.value, name, static_cast<int>(id.value)))
        QV_LOG << "Error: ObjectTemplate.mapMaterial: index " << index.value << " of " << p->getName()
               << " is above " << kMaxMaterialMapIndex << "; the material is not mapped";
}

} // namespace

void addEmitterCommands(const io::ConsoleCommandBuilder& b)
{
    using E = Emitter;
    // Binds the lines below to whichever emitter is active. Their order is the order of the
    // commands in the module's list, and together they are the 30 emitter commands of the first
    // run.
    auto e = b.on(&activeEmitter);
    e.field("startAtCreation", &E::m_startAtCreation);
    e.field("addEmitterSpeed", &E::m_addEmitterSpeed);
    e.field("emitterSpeedScale", &E::m_emitterSpeedScale);
    e.field("lodDistance", &E::m_lodDistance);
    // A distribution is bound whole, as one value. The emitter's save writes it as one argument
    // too: type name, a, b and sign flag, parted by slashes.
    e.field("delay", &E::m_delay);
    e.field("timeToLive", &E::m_timeToLive);
    e.field("intensity", &E::m_intensity);
    e.field("relativePositionInDof", &E::m_relativePositionInDof);
    e.field("relativePositionInUp", &E::m_relativePositionInUp);
    e.field("relativePositionInRight", &E::m_relativePositionInRight);
    e.field("positionalSpeedInDof", &E::m_positionalSpeedInDof);
    e.field("positionalSpeedInUp", &E::m_positionalSpeedInUp);
    e.field("positionalSpeedInRight", &E::m_positionalSpeedInRight);
    e.field("rotationalSpeedInDof", &E::m_rotationalSpeedInDof);
    e.field("rotationalSpeedInUp", &E::m_rotationalSpeedInUp);
    e.field("rotationalSpeedInRight", &E::m_rotationalSpeedInRight);
    e.field("startRotation", &E::m_startRotation);
    e.field("zRotation", &E::m_zRotation);
    // A property instead of a field because the value must pass the setter's lower limit: after
    // setting 0.25 it reads back as 1.
    e.property("zRotationSnap", &E::getZRotationSnap, &E::setZRotationSnap);
    e.field("noPhysics", &E::m_noPhysics);
    e.field("showInFirstPerson", &E::m_showInFirstPerson);
    e.field("showInThirdPerson", &E::m_showInThirdPerson);
    e.field("showInZoomedMode", &E::m_showInZoomedMode);
    e.field("addChild", &E::m_addChild);
    // Only the name is stored. It is looked up when the emitter is pre-cached or saved, so the
    // named template may be defined after the emitter.
    e.field("template", &E::m_template);
    // One line for each slot, so a change of kEmitterAlternateCount needs a change here and in the
    // name table of Emitter::saveConsoleLines.
    e.property("alternateTemplate0", &Alternate<0>::get, &Alternate<0>::set);
    e.property("alternateTemplate1", &Alternate<1>::get, &Alternate<1>::set);
    e.property("alternateTemplate2", &Alternate<2>::get, &Alternate<2>::set);
    e.property("alternateTemplate3", &Alternate<3>::get, &Alternate<3>::set);
    e.property("alternateTemplate4", &Alternate<4>::get, &Alternate<4>::set);
}

void addParticleCommands(const io::ConsoleCommandBuilder& b)
{
    using P = Particle;
    // Binds the lines below to whichever particle is active, in the same way as for the emitter.
    auto p = b.on(&activeParticle);
    p.property("geometry", &P::getGeometry, &P::setGeometry);
    p.field("geometryPart", &P::m_geometryPart);
    p.field("usedOnTransparentSurface", &P::m_usedOnTransparentSurface);
    p.property("collisionMesh", &P::getCollisionMesh, &P::setCollisionMesh);
    p.field("collisionPart", &P::m_collisionPart);
    p.field("collisionEffectName", &P::m_collisionEffectName);
    p.field("hasMobilePhysics", &P::m_hasMobilePhysics);
    p.field("hasCollisionPhysics", &P::m_hasCollisionPhysics);
    // Bound as a method with the setter alone; no getter is given.
    p.method("hasResponsePhysics", &P::setHasResponsePhysics);
    p.property("physicsType", &getParticlePhysicsType, &setParticlePhysicsType);
    // The same name and functions as the line before, now with the range 0 to 4. Both
    // registrations count towards the 26 particle commands of the run.
    p.property("physicsType", &getParticlePhysicsType, &setParticlePhysicsType).range(0, 4);
    p.field("collisionGroups", &P::m_collisionGroups);
    p.field("timeToLive", &P::m_timeToLive);
    p.field("size", &P::m_size);
    p.field("gravityModifier", &P::m_gravityModifier);
    p.field("drag", &P::m_drag);
    p.field("mass", &P::m_mass);
    p.field("centerOfCollisionOffset", &P::m_centerOfCollisionOffset);
    p.field("inertiaModifier", &P::m_inertiaModifier);
    p.field("isSleeping", &P::m_isSleeping);
    p.field("floaterMod", &P::m_floaterMod);
    p.field("otherCollisionLod", &P::m_otherCollisionLod);
    p.field("Transparency", &P::m_transparency);
    p.field("transparencyGraph", &P::m_transparencyGraph);
    p.field("sizeModifier", &P::m_sizeModifier);
    // Bound to the free function above rather than to a member, so that a refused index can be
    // reported.
    p.method("mapMaterial", &mapParticleMaterial);
}

void addEmitterSaveLineReaders(const io::ConsoleCommandBuilder& b)
{
    using E = Emitter;
    // Emitter::saveConsoleLines can write 39 different lines of its own. The 30 commands above
    // read most of them and the nine properties here read the rest, so a line added to the save
    // needs a reader in one of the two places.
    auto e = b.on(&activeEmitter);
    e.field("looping", &E::m_looping);
    e.field("startProbability", &E::m_startProbability);
    e.field("IntensityAtSpeed", &E::m_intensityAtSpeed);
    e.field("useCameraOrientation", &E::m_useCameraOrientation);
    e.field("hasOverDamage", &E::m_hasOverDamage);
    e.field("moveToWaterSurface", &E::m_moveToWaterSurface);
    e.field("randomizeGeomPart", &E::m_randomizeGeomPart);
    // The save leaves this line out at -1, the initial value, while 0 is written like any other
    // number.
    e.field("useGeomPart", &E::m_useGeomPart);
    using Intensity = GraphText<E, &activeEmitter, &E::m_intensityOverTime, kIntensityOverTime>;
    // Needs the accessor pair because the graph is set by parsing a text, which can fail.
    e.property("intensityOverTime", &Intensity::get, &Intensity::set);
}

void addParticleSaveLineReaders(const io::ConsoleCommandBuilder& b)
{
    using P = Particle;
    auto p = b.on(&activeParticle);
    p.field("grip", &P::m_grip);
    p.field("dragOffset", &P::m_dragOffset);
    using Size = GraphText<P, &activeParticle, &P::m_sizeOverTime, kSizeOverTime>;
    using Gravity = GraphText<P, &activeParticle, &P::m_gravityModifierOverTime, kGravityModifierOverTime>;
    using Drag = GraphText<P, &activeParticle, &P::m_dragOverTime, kDragOverTime>;
    using Alpha = GraphText<P, &activeParticle, &P::m_alphaOverTime, kAlphaOverTime>;
    // The name here is the command's, while the one inside the accessor type goes into the error
    // line. Nothing ties them together, so renaming a property means changing both.
    p.property("sizeOverTime", &Size::get, &Size::set);
    p.property("gravityModifierOverTime", &Gravity::get, &Gravity::set);
    p.property("dragOverTime", &Drag::get, &Drag::set);
    p.property("alphaOverTime", &Alpha::get, &Alpha::set);
}

} // namespace world

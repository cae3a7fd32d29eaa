/*
 * Binds the ObjectTemplate console commands to the template classes. addEngineTemplateCommands
 * first registers the value types, then fills the method list through a builder, giving each group
 * of commands a function that finds the active template of the right class. Handlers written here
 * do that lookup themselves and, when it finds nothing, do nothing or answer a default. The bundle
 * child commands also share a current child index, which setActiveTemplate sets and which stands
 * in for an id that is left out.
 */
#include "Game/Objects/Base/TemplateProperties.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Base/LookAtObject.h"
#include "Game/Objects/Base/PhysicsTypes.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectUtils.h"

#include <climits>
#include <cstring>

QV_CONSOLE_TYPE_NAME(world::PhysicsType, "PhysicsType")
QV_CONSOLE_TYPE_NAME(world::PhysicsGripFlags, "PhysicsGripFlags")

namespace world {

namespace {

// The text an optional child id reads when it is left out.
const char* const kNoChildId = "-2147483648";

// The active functions are handed to the builder as functions, not called once for a pointer,
// because the active template changes while scripts run.
IObjectTemplate* activeAny()
{
    return getActiveTemplate(kClassIdObjectTemplate);
}

SimpleObjectTemplate* activeSimple()
{
    // The cast is unchecked. It relies on the class id passed along with it, so the id and the
    // cast type must be changed together; the same holds for the lookups below.
    return static_cast<SimpleObjectTemplate*>(getActiveTemplate(kClassIdSimpleObjectTemplate));
}

BundleTemplate* activeBundle()
{
    return static_cast<BundleTemplate*>(getActiveTemplate(kClassIdBundleTemplate));
}

LookAtObjectTemplate* activeLookAt()
{
    return static_cast<LookAtObjectTemplate*>(getActiveTemplate(kClassIdLookAtObjectTemplate));
}

DynamicBundleTemplate* activeDynamicBundle()
{
    return static_cast<DynamicBundleTemplate*>(getActiveTemplate(kClassIdDynamicBundleTemplate));
}

// --- simple object values with a console type of their own ----------------------

void mapMaterial(ConsoleUint index, const std::string& name, ConsoleUint id)
{
    SimpleObjectTemplate* t = activeSimple();
    // Two cases end quietly: no active template, and a mapping that succeeds. Only a refused index
    // is logged, so 1023 passes without a message and 1024 reports an error and leaves the map as
    // it was.
    if (t && !t->mapMaterial(index.value, name, id.value))
        QV_LOG << "Error: ObjectTemplate.mapMaterial: index " << index.value << " of " << t->getName()
               << " is above " << kMaxMaterialMapIndex << "; the material is not mapped";
}

PhysicsType getPhysicsType()
{
    SimpleObjectTemplate* t = activeSimple();
    // Reads as 0 when no simple object template is active, since the console needs some value to
    // show.
    return static_cast<PhysicsType>(t ? t->getPhysicsType() : 0);
}

void setPhysicsType(PhysicsType value)
{
    if (SimpleObjectTemplate* t = activeSimple())
        t->setPhysicsType(value);
}

PhysicsGripFlags getGrip()
{
    SimpleObjectTemplate* t = activeSimple();
    // The fallback equals the initial value of m_grip, so reading without an active template looks
    // the same as reading an untouched one.
    return static_cast<PhysicsGripFlags>(t ? t->m_grip : PGFContactGrip);
}

void setGrip(PhysicsGripFlags value)
{
    if (SimpleObjectTemplate* t = activeSimple())
        t->m_grip = value;
}

// --- bundle children ----------------------------------------------------------------

int childId(int id)
{
    // INT_MIN is what the text in kNoChildId parses to, and it marks an id that was left out. With
    // a current index of 3, a missing id gives 3 and a typed 5 stays 5. A typed -1 is not
    // replaced, so it fails the range test in consoleChildEntry.
    return id == INT_MIN ? getCurrentBundleChildIndex() : id;
}

// The entry a console line names; an id out of range (script input) names
// none and is not reported as a program fault.
const BundleChildEntry* consoleChildEntry(BundleTemplate* t, int id)
{
    // The range test runs on the resolved index, not on the typed id, because the current child
    // index can also be out of range for this bundle: index 4 with three children names no entry.
    // The test of t must stay ahead of getTemplateCount.
    const int index = childId(id);
    return t && index >= 0 && index < t->getTemplateCount() ? t->getChildEntry(index) : nullptr;
}

std::string listTemplates()
{
    // Builds one line per child, the index, a space and the name, so the numbers shown are the ids
    // the other child commands take. Without an active bundle the loop condition fails at once and
    // the text is empty.
    std::string out;
    BundleTemplate* t = activeBundle();
    for (int i = 0; t && i < t->getTemplateCount(); ++i) {
        io::appendConsoleInt(out, i);
        out += ' ';
        out += t->getTemplateName(i);
        out += '\n';
    }
    return out;
}

void clearTemplateList()
{
    if (BundleTemplate* t = activeBundle())
        t->clearTemplateList();
}

std::string getTemplate(int id)
{
    BundleTemplate* t = activeBundle();
    return t ? t->getTemplateName(childId(id)) : std::string();
}

void addTemplate(const std::string& name)
{
    if (BundleTemplate* t = activeBundle())
        t->addTemplate(name);
}

void removeTemplate(int id)
{
    // Uses the id as typed and does not go through childId, so a removal never falls back on the
    // current child.
    if (BundleTemplate* t = activeBundle())
        t->removeTemplate(id);
}

void setActiveChild(int id)
{
    BundleTemplate* t = activeBundle();
    // An id out of range is ignored and the earlier choice stays. The index is stored without the
    // bundle it was checked against, which is why consoleChildEntry checks it again on use.
    if (t && id >= 0 && id < t->getTemplateCount())
        setCurrentBundleChildIndex(id);
}

void setChildPosition(ConsoleMathVec3 position, int id)
{
    BundleTemplate* t = activeBundle();
    const BundleChildEntry* entry = consoleChildEntry(t, id);
    if (!entry)
        return;
    // Works on a copy, since the entry is const, and replaces only the translation so the child
    // keeps its rotation. The change takes effect when setChildMatrix writes the copy back.
    math::Mat4 m = entry->transform;
    m.setTranslation(math::Vec3(position.x, position.y, position.z));
    t->setChildMatrix(childId(id), m);
}

void setChildRotation(ConsoleMathVec3 rotation, int id)
{
    BundleTemplate* t = activeBundle();
    const BundleChildEntry* entry = consoleChildEntry(t, id);
    if (!entry)
        return;
    math::Mat4 m;
    // The console order is reversed and each angle negated: a typed 10/20/30 calls
    // setRotationDegrees with -30, -20, -10.
    m.setRotationDegrees(-rotation.z, -rotation.y, -rotation.x);
    // The matrix is new and holds only the rotation, so the child's position must be carried over
    // or it would be lost.
    m.setTranslation(entry->transform.getTranslation());
    t->setChildMatrix(childId(id), m);
}

ConsoleMathVec3 getChildPosition(int id)
{
    BundleTemplate* t = activeBundle();
    const BundleChildEntry* entry = consoleChildEntry(t, id);
    // With no such child the answer is a default vector, not an error, so a script cannot tell the
    // two apart from the value alone.
    if (!entry)
        return {};
    const math::Vec3 p = entry->transform.getTranslation();
    return {p.x, p.y, p.z};
}

ConsoleMathVec3 getChildRotation(int id)
{
    BundleTemplate* t = activeBundle();
    const BundleChildEntry* entry = consoleChildEntry(t, id);
    if (!entry)
        return {};
    math::Vec3 r;
    entry->transform.getRotation(r);
    return {r.x, r.y, r.z};
}

void setExplodePartAtDestroy(bool value)
{
    if (BundleTemplate* t = activeBundle())
        t->setExplodePartAtDestroy(value);
}

// --- value types ----------------------------------------------------------------------

} // namespace

io::ConsoleType consoleTypeAlias(const char* name, const char* existing)
{
    // Copies an existing type and changes only its name, so the alias parses and prints like the
    // original. The existing type must already be registered, because the lookup result is
    // dereferenced at once.
    io::ConsoleType t = *io::findConsoleType(existing);
    t.name = name;
    return t;
}

void registerEngineTemplateConsoleTypes()
{
    registerPhysicsConsoleTypes();
    // Static because registration takes a pointer to the type, which has to outlive this call.
    // Being local, the aliases are built on the first call and not at program start, when U32 and
    // Vec3 might not be registered yet.
    static const io::ConsoleType uintType = consoleTypeAlias("uint", "U32");
    static const io::ConsoleType vec3Type = consoleTypeAlias("Math::Vec3", "Vec3");
    static const io::ConsoleType colorType = consoleTypeAlias("Vec3ColorFloatIntensity", "Vec3");
    // Names that are already known are skipped, so running this again, as each call of
    // addEngineTemplateCommands does, registers nothing twice.
    for (const io::ConsoleType* type : {&uintType, &vec3Type, &colorType})
        if (!io::findConsoleType(type->name))
            io::registerConsoleType(type);
}

void addEngineTemplateCommands(io::ConsoleMethodList& list)
{
    // Runs before any binding so that the value types exist by the time the commands using them
    // are added.
    registerEngineTemplateConsoleTypes();
    using S = SimpleObjectTemplate;
    io::ConsoleCommandBuilder b(list);

    // Default.
    b.object("ObjectTemplate", 2, 0);
    auto any = b.on(&activeAny);
    any.property("cullRadiusScale", &IObjectTemplate::getCullRadiusScale, &IObjectTemplate::setCullRadiusScale);
    // This binder is reused under several object calls below. The group a command belongs to
    // therefore follows from its position, and moving a line past an object call moves the command
    // to another group.
    auto so = b.on(&activeSimple);
    so.property("networkableInfo", &S::getNetworkableInfo, &S::setNetworkableInfo);
    so.method("createComponent", &S::createComponent);
    so.method("deleteComponent", &S::deleteComponent);
    so.property("geometry", &S::getGeometry, &S::setGeometry);
    so.property("geometryPart", &S::getGeometryPart, &S::setGeometryPart);
    so.property("collisionPart", &S::getCollisionPart, &S::setCollisionPart);
    // A field is read and written directly, with no setter in between. A value that needs checking
    // or has side effects has to be a property or method instead, as treeCollisionDiameter is
    // because its setter turns negative values into 0.
    so.field("aiTemplate", &S::m_aiTemplate);
    so.property("destroyableWindowsTemplate", &S::getDestroyableWindowsTemplate, &S::setDestroyableWindowsTemplate);
    so.field("hasGlow", &S::m_hasGlow);
    so.field("glowFrequency", &S::m_glowFrequency);
    so.field("glowType", &S::m_glowType);
    so.field("glowOffset", &S::m_glowOffset);
    // Both spellings call the same setter, so scripts may use either. They are bound as methods,
    // which means the console can set the mesh name but not read it back.
    so.method("setCollisionMesh", &S::setCollisionMesh);
    so.method("collisionMesh", &S::setCollisionMesh);
    // Bound to the function in this file and not to the template's own method, so that a refused
    // index is logged.
    so.method("mapMaterial", &mapMaterial);
    so.field("handleCollisionSpeed", &S::m_handleCollisionSpeed);
    so.property("anchor", &S::getAnchor, &S::setAnchor);
    so.property("anchorOffset", &S::getAnchorOffset, &S::setAnchorOffset);
    so.property("isOvergrowth", &S::getIsOvergrowth, &S::setIsOvergrowth);
    so.property("relativePositionOffset", &S::getRelativePositionOffset, &S::setRelativePositionOffset);
    so.property("boneIndex", &S::getBoneIndex, &S::setBoneIndex);
    auto lookAt = b.on(&activeLookAt);
    lookAt.property("nameToLookAt", &LookAtObjectTemplate::getNameToLookAt, &LookAtObjectTemplate::setNameToLookAt);
    lookAt.property("offsetToLookAt", &LookAtObjectTemplate::getOffsetToLookAt,
                    &LookAtObjectTemplate::setOffsetToLookAt);

    // Physics.
    b.object("ObjectTemplate", 2, 1);
    so.property("hasMobilePhysics", &S::getHasMobilePhysics, &S::setHasMobilePhysics);
    so.property("hasCollisionPhysics", &S::getHasCollisionPhysics, &S::setHasCollisionPhysics);
    // The point, rotational point and response setters also update the physics type, so line order
    // in a script matters. A physicsType line after hasPointPhysics has the last word on the type,
    // while one before it is replaced when the flag is turned on.
    so.method("hasPointPhysics", &S::setHasPointPhysics);
    so.method("hasRotationalPointPhysics", &S::setHasRotationalPointPhysics);
    so.field("collisionGroups", &S::m_collisionGroups);
    so.method("hasResponsePhysics", &S::setHasResponsePhysics);
    so.property("treeCollisionDiameter", &S::getTreeCollisionDiameter, &S::setTreeCollisionDiameter);
    so.property("physicsType", &getPhysicsType, &setPhysicsType).range(PTNone, PTMechLegs);
    so.field("physicsFrequency", &S::m_physicsFrequency);
    so.field("drag", &S::m_drag);
    so.field("dragOffset", &S::m_dragOffset);
    so.field("dragModifier", &S::m_dragModifier);
    so.field("mass", &S::m_mass);
    so.field("centerOfMassOffset", &S::m_centerOfMassOffset);
    so.field("centerOfCollisionOffset", &S::m_centerOfCollisionOffset);
    so.field("inertiaModifier", &S::m_inertiaModifier);
    so.field("inertiaModifierForWreck", &S::m_inertiaModifierForWreck);
    so.field("gravityModifier", &S::m_gravityModifier);
    so.property("isSleeping", &S::getIsSleeping, &S::setIsSleeping);
    so.field("floaterMod", &S::m_floaterMod);
    so.field("otherCollisionLod", &S::m_otherCollisionLod);
    so.field("isMajorActor", &S::m_isMajorActor);
    so.property("grip", &getGrip, &setGrip).delta("PGFNoGrip");

    // Animation.
    b.object("ObjectTemplate", 2, 23);
    so.field("animatedUVTranslation", &S::m_animatedUVTranslation);
    so.field("animatedUVTranslationSpeed", &S::m_animatedUVTranslationSpeed);
    so.field("animatedUVTranslationSize", &S::m_animatedUVTranslationSize);
    so.field("animatedUVTranslationMax", &S::m_animatedUVTranslationMax);
    so.field("animatedUVTranslationIndex", &S::m_animatedUVTranslationIndex);
    so.field("animatedUVTranslationReverse", &S::m_animatedUVTranslationReverse);
    // The console sees an int although the template keeps a bool, so any value other than 0 turns
    // it on and reads back as 1: setting 5 shows 1.
    so.property("animatedUVRotation", &S::getAnimatedUVRotation, &S::setAnimatedUVRotation);
    so.field("animatedUVRotationIndex", &S::m_animatedUVRotationIndex);
    so.field("animatedUVRotationScale", &S::m_animatedUVRotationScale);
    so.field("animatedUVRotationRadius", &S::m_animatedUVRotationRadius);
    so.field("animatedUVRotationReverse", &S::m_animatedUVRotationReverse);
    so.field("rotateAsAnimatedUV", &S::m_rotateAsAnimatedUV);
    so.field("rotateAsAnimatedUVObject", &S::m_rotateAsAnimatedUVObject);
    so.field("rotateAsAnimatedUVReverse", &S::m_rotateAsAnimatedUVReverse);
    so.field("teamSpecificVisibility", &S::m_teamSpecificVisibility);
    auto bundle = b.on(&activeBundle);
    bundle.property("bundleSkeleton", &BundleTemplate::getBundleSkeletonName, &BundleTemplate::setBundleSkeletonName);
    bundle.property("bundleAnimationSystem", &BundleTemplate::getBundleAnimationSystem,
                    &BundleTemplate::setBundleAnimationSystem);

    // Damage.
    b.object("ObjectTemplate", 2, 2);
    so.property("material", &S::getMaterial, &S::setMaterial);

    // AI.
    b.object("ObjectTemplate", 2, 14);
    so.field("isPortalPassing", &S::m_isPortalPassing);
    so.field("portalPassingPosition", &S::m_portalPassingPosition);

    // Bundle children.
    b.object("ObjectTemplate", 2, 14);
    bundle.method("listTemplates", &listTemplates);
    bundle.method("clearTemplateList", &clearTemplateList);
    // A left out id is filled in with the kNoChildId text and ends up as the current child. The
    // position and rotation commands below do the same, while removeTemplate and setActiveTemplate
    // have no default and need an id.
    bundle.method("getTemplate", &getTemplate).optional({kNoChildId});
    bundle.method("addTemplate", &addTemplate);
    bundle.method("removeTemplate", &removeTemplate);
    // Despite its console name this picks a child of the active bundle and leaves the active
    // template alone. A script calls it first and can then use setPosition or setRotation without
    // an id.
    bundle.method("setActiveTemplate", &setActiveChild);
    bundle.method("setPosition", &setChildPosition).optional({kNoChildId});
    bundle.method("setRotation", &setChildRotation).optional({kNoChildId});
    bundle.method("getPosition", &getChildPosition).optional({kNoChildId});
    bundle.method("getRotation", &getChildRotation).optional({kNoChildId});
    bundle.method("setExplodePartAtDestroy", &setExplodePartAtDestroy);
    auto dynamicBundle = b.on(&activeDynamicBundle);
    // Goes through the dynamic bundle lookup, not the plain bundle one, because the delay is a
    // member of that class.
    dynamicBundle.property("respawnDelay", &DynamicBundleTemplate::getRespawnDelay,
                           &DynamicBundleTemplate::setRespawnDelay);
}

} // namespace world

/*
 * Holds the settings that simple objects are built from, chooses and attaches their physics, and
 * writes the settings back as console lines. The physics side is reached through one global
 * service; while none is set, no node, response or mesh registration takes place and the settings
 * are merely kept. Flags, class and physics type lead to one kind, from which both node and
 * response are made, so the two agree. Materials are examined once, before the first object is
 * created, so the material map has to be filled by then. Saving mostly leaves out values at their
 * defaults.
 */
#include "Game/Objects/Base/SimpleObjectTemplate.h"

#include "Core/StringUtils.h"
#include "Game/Objects/Base/SimpleObject.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/WorldServices.h"
#include "Scene/Sound/SoundTemplate.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace world {

namespace {

// Null until setTemplatePhysics is called, so each use checks it. Nothing here takes a reference
// to it or deletes it.
ITemplatePhysics* g_templatePhysics = nullptr;

// The gap between 1 and the next larger float, used as a fixed tolerance whatever the size of the
// compared values.
constexpr float kEpsilon = 1.1920929e-7f;

bool differsFrom(const math::Vec3& v, float value)
{
    // One component outside the tolerance is enough. A NaN component never counts as different,
    // because comparisons with NaN are false.
    return std::fabs(v.x - value) > kEpsilon || std::fabs(v.y - value) > kEpsilon || std::fabs(v.z - value) > kEpsilon;
}

// Ends after the blank; the caller adds the value and the newline.
void line(std::string& text, const char* name)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
}

void floatLine(std::string& text, const char* name, float value)
{
    line(text, name);
    io::appendConsoleFloat(text, value);
    text += '\n';
}

void intLine(std::string& text, const char* name, int value)
{
    line(text, name);
    io::appendConsoleInt(text, value);
    text += '\n';
}

void boolLine(std::string& text, const char* name, bool value)
{
    line(text, name);
    text += value ? "1\n" : "0\n";
}

// A name as one console argument: quoted when it holds a blank, so a name
// set through a quoted argument reads back whole, or begins with '>', which
// would read as a redirection.
void appendName(std::string& text, const std::string& value)
{
    bool blank = !value.empty() && value[0] == '>';
    for (char c : value)
        blank = blank || io::isConsoleBlank(c) || io::isConsoleSpace(c);
    // An empty name gets no quotes here, which would leave a line with its argument missing;
    // mapMaterial below therefore writes an empty pair itself.
    if (blank)
        text += '"';
    text += value;
    if (blank)
        text += '"';
}

void textLine(std::string& text, const char* name, const std::string& value)
{
    line(text, name);
    appendName(text, value);
    text += '\n';
}

void vec3Line(std::string& text, const char* name, const math::Vec3& v)
{
    line(text, name);
    const float values[3] = {v.x, v.y, v.z};
    io::appendConsoleFloats(text, values, 3);
    text += '\n';
}

void vec2Line(std::string& text, const char* name, const math::Vec2& v)
{
    line(text, name);
    const float values[2] = {v.x, v.y};
    io::appendConsoleFloats(text, values, 2);
    text += '\n';
}

} // namespace

void setTemplatePhysics(ITemplatePhysics* physics)
{
    g_templatePhysics = physics;
}

ITemplatePhysics* getTemplatePhysics()
{
    return g_templatePhysics;
}

SimpleObjectTemplate::SimpleObjectTemplate() = default;
SimpleObjectTemplate::~SimpleObjectTemplate() = default;

int SimpleObjectTemplate::addRef()
{
    return ++m_refCount;
}

int SimpleObjectTemplate::getRefCount()
{
    return m_refCount;
}

int SimpleObjectTemplate::release()
{
    // The count is copied first because the member is gone once the template has deleted itself.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* SimpleObjectTemplate::queryInterface(int interfaceId)
{
    // The pointer is handed out untyped, so the caller has to cast it back to SimpleObjectTemplate
    // exactly; a cast to one of its bases could miss that base's address.
    if (interfaceId == kIdGeometryTemplate)
        return static_cast<SimpleObjectTemplate*>(this);
    return ObjectTemplate::queryInterface(interfaceId);
}

int SimpleObjectTemplate::getClassId()
{
    return kClassIdSimpleObjectTemplate;
}

IObjectTemplate* SimpleObjectTemplate::castToClass(int classId)
{
    // Ids of derived kinds end in null here, so a derived template has to test its own id first
    // and pass the rest on, as RotationalBundleTemplate does. The answer decides whether a
    // static_cast is allowed, as in SimpleObject::getSimpleTemplate.
    if (classId == kClassIdSimpleObjectTemplate || classId == kClassIdObjectTemplate)
        return this;
    return nullptr;
}

void SimpleObjectTemplate::prepareMaterials()
{
    // Later calls do nothing, so a material mapped after the first object was created no longer
    // changes the flags.
    if (m_materialsPrepared)
        return;
    // The work counts as done even when no physics service is set, so the service has to be in
    // place before the first object. One material with water physics is enough to set 0x2 for the
    // whole template.
    if (ITemplatePhysics* physics = getTemplatePhysics()) {
        for (const MaterialMapEntry& entry : m_materialMap)
            if (physics->materialHasWaterPhysics(entry.id))
                m_materialFlags |= 0x2;
    }
    // The material property behind 0x1 is false for every material here.
    m_materialsPrepared = true;
}

IObject* SimpleObjectTemplate::createObject()
{
    // Comes before the constructor, which already hands this template to the physics side.
    prepareMaterials();
    return new SimpleObject(this);
}

PhysicsNodeKind SimpleObjectTemplate::selectPhysicsKind()
{
    // The collision flag decides first: without it neither mobile physics nor a physics type
    // yields a kind.
    if (!hasPhysicsFlag(PFHasCollisionPhysics))
        return PhysicsNodeKind::None;
    // Soldiers are picked out before the physics type is looked at, so their type has no
    // influence.
    if (castToClass(kClassIdSoldierTemplate))
        return PhysicsNodeKind::Soldier;
    if (hasPhysicsFlag(PFHasMobilePhysics)) {
        // A type within the range setPhysicsType accepts can still yield no kind, as PTMechLegs
        // does.
        switch (m_physicsType) {
        case PTPoint:
            return PhysicsNodeKind::Point;
        case PTRotationalPoint:
            return PhysicsNodeKind::RotationalPoint;
        case PTMesh:
            return PhysicsNodeKind::Mesh;
        default:
            return PhysicsNodeKind::None;
        }
    }
    // Without mobile physics only a mesh gets a node, a static one; a point type on an immobile
    // template gets none.
    return m_physicsType == PTMesh ? PhysicsNodeKind::Static : PhysicsNodeKind::None;
}

void SimpleObjectTemplate::createPhysicsNode(IObject* object)
{
    const PhysicsNodeKind kind = selectPhysicsKind();
    ITemplatePhysics* physics = getTemplatePhysics();
    if (kind == PhysicsNodeKind::None || !physics || !object)
        return;
    // The physics side attaches the node and applies the template's values
    // (tree collision radius, major actor, drag, mass and the rest, sleep
    // state) as the kind asks, then registers it with its node manager.
    core::IRefCounted* node = physics->createPhysicsNode(kind, object, *this);
    // The physics side may decline; the object then goes on without a node and is not marked
    // dynamic.
    if (!node)
        return;
    // Stored first and released after, so the node is held throughout the handover.
    object->setExtension(kExtPhysicsNode, node);
    node->release();
    // Soldiers, points and moving meshes become dynamic; a static node leaves the flag alone.
    if (kind != PhysicsNodeKind::Static)
        object->updateFlags(OFIsDynamic, 0);
}

void SimpleObjectTemplate::createResponsePhysics(IObject* object)
{
    // Chosen in the same way as for the node, so an object never gets the response of another kind
    // as long as the settings stay the same between the two calls.
    const PhysicsNodeKind kind = selectPhysicsKind();
    ITemplatePhysics* physics = getTemplatePhysics();
    if (kind == PhysicsNodeKind::None || !physics || !object)
        return;
    core::IRefCounted* response = physics->createResponse(kind, object, *this);
    if (!response)
        return;
    object->setExtension(kExtResponse, response);
    response->release();
    // Registration comes last: only now does the object carry the response. An object whose
    // response could not be made stays unregistered.
    physics->registerResponseObject(object);
}

void SimpleObjectTemplate::setCollisionMesh(const std::string& name)
{
    m_collisionMesh = name;
    // The mesh is registered at the moment it is named. If the service is set later, the name is
    // kept but this registration does not happen.
    if (ITemplatePhysics* physics = getTemplatePhysics())
        physics->registerCollisionMesh(name);
}

std::string SimpleObjectTemplate::getCollisionMesh()
{
    return m_collisionMesh;
}

math::Vec3 SimpleObjectTemplate::getAnchor()
{
    return m_anchor;
}

void SimpleObjectTemplate::setAnchor(const math::Vec3& anchor)
{
    m_anchor = anchor;
}

math::Vec3 SimpleObjectTemplate::getAnchorOffset()
{
    return m_anchorOffset;
}

void SimpleObjectTemplate::setAnchorOffset(const math::Vec3& offset)
{
    m_anchorOffset = offset;
}

math::Vec3 SimpleObjectTemplate::getAnchorPoint()
{
    // Added up on each call, so a later change of the anchor or its offset takes effect at once.
    return math::Vec3(m_anchor.x + m_anchorOffset.x, m_anchor.y + m_anchorOffset.y, m_anchor.z + m_anchorOffset.z);
}

void SimpleObjectTemplate::setIsOvergrowth(bool value)
{
    m_isOvergrowth = value;
}

bool SimpleObjectTemplate::getIsOvergrowth()
{
    return m_isOvergrowth;
}

void* SimpleObjectTemplate::getMaterialMap()
{
    return &m_materialMap;
}

void SimpleObjectTemplate::setMaterial(int index)
{
    m_material = index;
}

int SimpleObjectTemplate::getMaterial()
{
    return m_material;
}

void SimpleObjectTemplate::setGeometryPart(int part)
{
    m_geometryPart = part;
}

void SimpleObjectTemplate::setCollisionPart(int part)
{
    m_collisionPart = part;
}

// The name is accepted and dropped, which is why the getter below returns an empty text.
void SimpleObjectTemplate::setDestroyableWindowsTemplate(const std::string&) {}

std::string SimpleObjectTemplate::getDestroyableWindowsTemplate()
{
    return std::string();
}

IObjectTemplate* SimpleObjectTemplate::createSubTemplate(const std::string& soundName)
{
    if (!g_objectTemplateManager)
        return nullptr;
    // The template's own name makes the sound name distinct: a template named Tank asking for
    // RotationRpm gets S_Tank_RotationRpm. The template has to be named before this call.
    const std::string name = "S_" + m_name + "_" + soundName;
    IObjectTemplate* sub = g_objectTemplateManager->createTemplate(sound::kClassIdSoundTemplate, name);
    // No sound template kind registered: the caller goes on without one.
    if (!sub)
        return nullptr;
    sub->updateFlags(TFSubTemplate, 0);
    // Asking twice for the same sound keeps a single entry in the list.
    if (std::find(m_soundTemplateNames.begin(), m_soundTemplateNames.end(), name) == m_soundTemplateNames.end())
        m_soundTemplateNames.push_back(name);
    return sub;
}

bool SimpleObjectTemplate::mapMaterial(unsigned index, const std::string& name, unsigned id)
{
    if (index < m_materialMap.size()) {
        // Mapping an index again changes only its id; the name given first stays.
        m_materialMap[index].id = static_cast<int>(id);
        return true;
    }
    // The limit keeps one huge index from growing the map to match.
    if (index > kMaxMaterialMapIndex)
        return false;
    // Growing can leave gaps: index 3 on a map with one entry also creates 1 and 2, which stay
    // unnamed until they are mapped.
    m_materialMap.resize(index + 1);
    m_materialMap[index].name = name;
    m_materialMap[index].id = static_cast<int>(id);
    return true;
}

void SimpleObjectTemplate::setTreeCollisionDiameter(float value)
{
    // Negative diameters become 0, the value saving leaves out: -3 is stored as 0.
    m_treeCollisionDiameter = value < 0.0f ? 0.0f : value;
}

void SimpleObjectTemplate::updatePhysicsTypeFromFlags()
{
    // Point wins over rotational point, and that over response. With point and response both set
    // the type is point; clearing point makes it mesh. Clearing response too leaves it at mesh,
    // since no branch resets the type.
    if (hasPhysicsFlag(PFHasPointPhysics))
        m_physicsType = PTPoint;
    else if (hasPhysicsFlag(PFHasRotationalPointPhysics))
        m_physicsType = PTRotationalPoint;
    else if (hasPhysicsFlag(PFHasResponsePhysics))
        m_physicsType = PTMesh;
}

void* SimpleObjectTemplate::createSound(IObject*, const std::string&)
{
    return nullptr;
}

void SimpleObjectTemplate::setPhysicsFlag(std::uint8_t flag, bool value)
{
    // The bit operations work on int, hence the casts back to eight bits. Only the given flag
    // changes: clearing 0x4 in 0x7 leaves 0x3.
    if (value)
        m_physicsFlags = static_cast<std::uint8_t>(m_physicsFlags | flag);
    else
        m_physicsFlags = static_cast<std::uint8_t>(m_physicsFlags & ~flag);
}

void SimpleObjectTemplate::setHasPointPhysics(bool value)
{
    setPhysicsFlag(PFHasPointPhysics, value);
    updatePhysicsTypeFromFlags();
}

void SimpleObjectTemplate::setHasRotationalPointPhysics(bool value)
{
    setPhysicsFlag(PFHasRotationalPointPhysics, value);
    updatePhysicsTypeFromFlags();
}

void SimpleObjectTemplate::setHasResponsePhysics(bool value)
{
    setPhysicsFlag(PFHasResponsePhysics, value);
    updatePhysicsTypeFromFlags();
}

void SimpleObjectTemplate::setPhysicsType(int value)
{
    // A value outside the range is ignored and the earlier type stays. The flags are not adjusted,
    // so a later call to one of the three flag setters above can replace the type chosen here.
    if (value >= PTNone && value <= PTMechLegs)
        m_physicsType = value;
}

bool SimpleObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    // The base lines come first; if they fail, nothing of this class is written.
    if (!ObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    if (!m_geometry.empty())
        textLine(text, "geometry", m_geometry);
    if (!m_collisionMesh.empty()) {
        // The mesh's own name; a path whose name would not read back as
        // itself (none, one with a further extension, or one the console
        // reads as a variable or constant) is kept as it is.
        const std::string mesh = core::getFileNameWithoutExtension(m_collisionMesh);
        // Stripping the name a second time must change nothing. A path ending in tank.mesh is
        // saved as tank, while one ending in tank.lod.mesh would first give tank.lod and then
        // tank, so the whole path is written.
        const bool stable = !mesh.empty() && core::getFileNameWithoutExtension(mesh) == mesh &&
                            !io::startsWithNoCase(mesh, "c_") && !io::startsWithNoCase(mesh, "v_");
        textLine(text, "setCollisionMesh", stable ? mesh : m_collisionMesh);
        // The material map is saved only together with a collision mesh, and after its line.
        for (std::size_t i = 0; i < m_materialMap.size(); ++i) {
            // A gap the map grew over has no name and reads back as a line
            // without it: mapping a later index makes it again.
            if (m_materialMap[i].name.empty() && m_materialMap[i].id == 0)
                continue;
            line(text, "mapMaterial");
            io::appendConsoleU32(text, static_cast<std::uint32_t>(i));
            text += ' ';
            if (m_materialMap[i].name.empty())
                text += "\"\"";
            else
                appendName(text, m_materialMap[i].name);
            text += ' ';
            io::appendConsoleInt(text, m_materialMap[i].id);
            text += '\n';
        }
    }
    // The offset is written only along with a positive drag; without drag its value is not saved.
    if (m_drag > 0.0f) {
        floatLine(text, "drag", m_drag);
        if (m_dragOffset.x != 0.0f || m_dragOffset.y != 0.0f || m_dragOffset.z != 0.0f)
            vec3Line(text, "dragOffset", m_dragOffset);
    }
    if (m_dragModifier.x != 1.0f || m_dragModifier.y != 1.0f || m_dragModifier.z != 1.0f)
        vec3Line(text, "dragModifier", m_dragModifier);
    if (m_mass != 1.0f)
        floatLine(text, "mass", m_mass);
    if (differsFrom(m_inertiaModifier, 1.0f))
        vec3Line(text, "inertiaModifier", m_inertiaModifier);
    // The neutral value for a wreck is 2, not 1 as for the modifier above.
    if (differsFrom(m_inertiaModifierForWreck, 2.0f))
        vec3Line(text, "inertiaModifierForWreck", m_inertiaModifierForWreck);
    if (m_gravityModifier != 1.0f)
        floatLine(text, "gravityModifier", m_gravityModifier);
    if (m_floaterMod != 1.0f)
        floatLine(text, "floaterMod", m_floaterMod);
    if (m_treeCollisionDiameter != 0.0f)
        floatLine(text, "treeCollisionDiameter", m_treeCollisionDiameter);
    if (m_isMajorActor)
        boolLine(text, "isMajorActor", true);
    const math::Vec3& c = m_centerOfCollisionOffset;
    // The squared length is compared with 0, so components so small that their squares vanish in
    // float, such as 1e-30, count as no offset.
    if (c.x * c.x + c.y * c.y + c.z * c.z != 0.0f)
        vec3Line(text, "centerOfCollisionOffset", c);
    // Written whether on or off, unlike most switches here.
    boolLine(text, "hasMobilePhysics", getHasMobilePhysics());
    // An off flag is written too when this kind of template has it on by default; without the 0 it
    // would come back on after reading.
    if (hasPhysicsFlag(PFHasCollisionPhysics) || (getDefaultPhysicsFlags() & PFHasCollisionPhysics))
        boolLine(text, "hasCollisionPhysics", hasPhysicsFlag(PFHasCollisionPhysics));
    if (m_physicsType != PTNone) {
        line(text, "physicsType");
        appendPhysicsTypeText(m_physicsType, text);
        text += '\n';
    }
    if (hasPhysicsFlag(PFIsSleeping))
        boolLine(text, "isSleeping", true);
    if (m_handleCollisionSpeed != 1.0f)
        floatLine(text, "handleCollisionSpeed", m_handleCollisionSpeed);
    if (differsFrom(m_relativePositionOffset, 0.0f))
        vec3Line(text, "relativePositionOffset", m_relativePositionOffset);
    // Contact grip is the neutral value here, so any other value is written, 0 included if it
    // differs.
    if (m_grip != PGFContactGrip)
        intLine(text, "grip", m_grip);
    if (m_collisionGroups != 0) {
        line(text, "collisionGroups");
        io::appendConsoleU32(text, m_collisionGroups);
        text += '\n';
    }
    if (!m_aiTemplate.empty())
        textLine(text, "aiTemplate", m_aiTemplate);
    if (m_material != -1)
        intLine(text, "material", m_material);
    if (differsFrom(m_centerOfMassOffset, 0.0f))
        vec3Line(text, "centerOfMassOffset", m_centerOfMassOffset);
    if (m_teamSpecificVisibility != -1)
        intLine(text, "teamSpecificVisibility", m_teamSpecificVisibility);
    // The switch decides for the whole group: once it is on, its details are written even at their
    // defaults, and while it is off none of them is saved. Rotation, rotateAs and glow below work
    // the same way.
    if (m_animatedUVTranslation) {
        boolLine(text, "animatedUVTranslation", true);
        vec2Line(text, "animatedUVTranslationSpeed", m_animatedUVTranslationSpeed);
        vec2Line(text, "animatedUVTranslationMax", m_animatedUVTranslationMax);
        vec2Line(text, "animatedUVTranslationSize", m_animatedUVTranslationSize);
        boolLine(text, "animatedUVTranslationReverse", m_animatedUVTranslationReverse);
        intLine(text, "animatedUVTranslationIndex", m_animatedUVTranslationIndex);
    }
    if (m_animatedUVRotation) {
        boolLine(text, "animatedUVRotation", true);
        floatLine(text, "animatedUVRotationRadius", m_animatedUVRotationRadius);
        vec2Line(text, "animatedUVRotationScale", m_animatedUVRotationScale);
        intLine(text, "animatedUVRotationIndex", m_animatedUVRotationIndex);
        boolLine(text, "animatedUVRotationReverse", m_animatedUVRotationReverse);
    }
    if (m_rotateAsAnimatedUV) {
        boolLine(text, "rotateAsAnimatedUV", true);
        boolLine(text, "rotateAsAnimatedUVReverse", m_rotateAsAnimatedUVReverse);
        textLine(text, "rotateAsAnimatedUVObject", m_rotateAsAnimatedUVObject);
    }
    if (m_hasGlow) {
        boolLine(text, "hasGlow", true);
        floatLine(text, "glowFrequency", m_glowFrequency);
        intLine(text, "glowType", m_glowType);
        floatLine(text, "glowOffset", m_glowOffset);
    }
    if (m_otherCollisionLod != -1)
        intLine(text, "otherCollisionLod", m_otherCollisionLod);
    // All lines go to the stream in one piece, and the outcome of that write is the result of the
    // save.
    return writeConsoleText(stream, text);
}

} // namespace world

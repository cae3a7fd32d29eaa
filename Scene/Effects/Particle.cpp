/*
 * Holds the data of a particle template and writes it out as console text; it creates no object.
 * Many settings are plain public fields, while methods handle those with rules: material mappings
 * grow on demand, the material id is looked up once and kept, and the physics type follows three
 * flags. The save leaves out many values that equal their defaults, so its constants and the
 * header's initializers have to agree.
 */
#include "Scene/Effects/Particle.h"

#include "Core/StringUtils.h"
#include "Game/Objects/Base/PhysicsTypes.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Base/TemplatePhysics.h"
#include "Scene/Effects/EffectSaveText.h"

namespace world {

Particle::Particle() = default;
Particle::~Particle() = default;

int Particle::addRef()
{
    return ++m_refCount;
}

int Particle::getRefCount()
{
    return m_refCount;
}

int Particle::release()
{
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* Particle::queryInterface(int interfaceId)
{
    // The cast matters because the class has two bases: the geometry interface can sit at another
    // address than the object itself. A caller gets a bare void* and can only turn it back into
    // IParticleGeometry* if it points at that base.
    if (interfaceId == kIdParticleGeometry)
        return static_cast<IParticleGeometry*>(this);
    return ObjectTemplate::queryInterface(interfaceId);
}

int Particle::getClassId()
{
    return kClassIdParticle;
}

IObjectTemplate* Particle::castToClass(int classId)
{
    return classId == kClassIdParticle || classId == kClassIdObjectTemplate ? this : nullptr;
}

IObject* Particle::createObject()
{
    return nullptr;
}

void Particle::setCollisionMesh(const std::string& name)
{
    // The name is stored before the physics lookup, so it is kept and saved even when there is no
    // physics to register it with.
    m_collisionMesh = name;
    if (ITemplatePhysics* physics = getTemplatePhysics())
        physics->registerCollisionMesh(name);
}

bool Particle::setMapMaterial(unsigned index, const std::string& name, int id)
{
    // Checked before the resize, so a huge index can't force a huge allocation, and index + 1
    // can't wrap to 0.
    if (index > kMaxMaterialMapIndex)
        return false;
    // The list only grows: index 3 on an empty list makes four entries, 0 to 2 blank, and a later
    // call for index 1 fills its entry without shrinking the list.
    if (m_materialMappings.size() < index + 1)
        m_materialMappings.resize(index + 1);
    m_materialMappings[index].name = name;
    m_materialMappings[index].id = id;
    return true;
}

int Particle::getMaterialId()
{
    // -1 means not looked up yet. Setting 0 first makes "no named mapping" a kept answer as well.
    // With entries ("", 0), ("", 5) and ("stone", 7) the result is 7, and mappings changed later
    // don't alter it; setMaterial(-1) would bring about a new lookup.
    if (m_materialId == -1) {
        m_materialId = 0;
        for (const MaterialMapping& m : m_materialMappings)
            if (!m.name.empty()) {
                m_materialId = m.id;
                break;
            }
    }
    return m_materialId;
}

void Particle::updatePhysicsType()
{
    // The order is the priority. Point physics is on by default, so setHasResponsePhysics(true) on
    // a new template still gives PTPoint; PTMesh needs both point flags off. With all three off
    // the earlier type stays.
    if (m_hasPointPhysics)
        m_physicsType = PTPoint;
    else if (m_hasRotationalPointPhysics)
        m_physicsType = PTRotationalPoint;
    else if (m_hasResponsePhysics)
        m_physicsType = PTMesh;
}

void Particle::setHasResponsePhysics(bool value)
{
    m_hasResponsePhysics = value;
    updatePhysicsType();
}

void Particle::setPhysicsType(int value)
{
    // The flags are not touched, so the next updatePhysicsType may replace a type set here.
    if (value >= PTNone && value <= PTMechLegs)
        m_physicsType = value;
}

bool Particle::saveConsoleLines(std::ostream& stream)
{
    if (!ObjectTemplate::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    std::string text;
    if (!m_geometry.empty())
        textLine(text, "geometry", m_geometry);
    boolLine(text, "usedOnTransparentSurface", m_usedOnTransparentSurface);
    if (!m_collisionMesh.empty()) {
        // The mesh's own name; a path whose name would not read back as
        // itself (none, one with a further extension, or one the console
        // reads as a variable or constant) is kept as it is.
        const std::string mesh = core::getFileNameWithoutExtension(m_collisionMesh);
        // "objects/rock.mesh" gives "rock", which strips to itself and is written short.
        // "objects/rock.lod.mesh" gives "rock.lod", which would strip again to "rock", so the full
        // path is written. "objects/C_rock.mesh" also keeps its path, as the prefix test ignores
        // case.
        const bool stable = !mesh.empty() && core::getFileNameWithoutExtension(mesh) == mesh &&
                            !io::startsWithNoCase(mesh, "c_") && !io::startsWithNoCase(mesh, "v_");
        textLine(text, "collisionMesh", stable ? mesh : m_collisionMesh);
        for (std::size_t i = 0; i < m_materialMappings.size(); ++i) {
            const MaterialMapping& m = m_materialMappings[i];
            // An entry the list grew over is made again by a later index's
            // line; an empty name is written quoted, since a missing word
            // would not read back.
            if (m.name.empty() && m.id == 0)
                continue;
            // The index is written out because skipped entries leave gaps: if only index 3 is set,
            // the single line has to say 3 and not 0.
            start(text, "mapMaterial");
            io::appendConsoleU32(text, static_cast<std::uint32_t>(i));
            text += ' ';
            if (m.name.empty())
                text += "\"\"";
            else
                appendTextValue(text, m.name);
            text += ' ';
            io::appendConsoleInt(text, m.id);
            text += '\n';
        }
    }
    // Written whatever the value: a text without the line reads back as the
    // default 56, so leaving out 16 would lose it.
    u32Line(text, "collisionGroups", m_collisionGroups);
    if (!m_collisionEffectName.empty())
        textLine(text, "collisionEffectName", m_collisionEffectName);
    if (differsInText(m_dragOffset, 0.0f))
        vec3Line(text, "dragOffset", m_dragOffset);
    // The constants in these tests repeat the initializers in the header. If only the header's
    // default changed, a value equal to the old constant would still be left out and would read
    // back as the new default.
    if (differsInText(m_mass, 0.001f))
        floatLine(text, "mass", m_mass);
    if (differsInText(m_inertiaModifier, 1.0f))
        vec3Line(text, "inertiaModifier", m_inertiaModifier);
    // Any component that is not 0 (its square may be).
    if (differsInText(m_centerOfCollisionOffset, 0.0f))
        vec3Line(text, "centerOfCollisionOffset", m_centerOfCollisionOffset);
    if (m_hasMobilePhysics)
        boolLine(text, "hasMobilePhysics", true);
    if (m_physicsType != PTPoint) {
        start(text, "physicsType");
        appendPhysicsTypeText(m_physicsType, text);
        text += '\n';
    }
    if (m_isSleeping)
        boolLine(text, "isSleeping", true);
    if (m_grip != 2)
        intLine(text, "grip", m_grip);
    if (m_hasCollisionPhysics)
        boolLine(text, "hasCollisionPhysics", true);
    auto differs = [](const math::RandomDistribution& d, float a) {
        // Only the type and a are compared. A size of 1 with type CRD_NONE is left out, but the
        // same 1 with another type is written, since the type alone changes the meaning.
        return d.type != math::RandomDistribution::CRD_NONE || differsInText(d.a, a);
    };
    if (differs(m_timeToLive, 10.0f))
        distributionLine(text, "timeToLive", m_timeToLive);
    if (differs(m_size, 1.0f))
        distributionLine(text, "size", m_size);
    if (differs(m_gravityModifier, 1.0f))
        distributionLine(text, "gravityModifier", m_gravityModifier);
    if (differsInText(m_floaterMod, 0.0f))
        floatLine(text, "floaterMod", m_floaterMod);
    if (differs(m_drag, 0.0f))
        distributionLine(text, "drag", m_drag);
    // Written whatever the value: a text without the line reads back as the
    // default 1/1/1, so leaving out 0/0/0 would lose it.
    vec3Line(text, "sizeModifier", m_sizeModifier);
    // The table holds references, so no graph is copied, and its order is the order of the lines.
    // A graph without a key gets no line.
    const struct {
        const char* name;
        const ValueGraph& graph;
    } kGraphs[] = {
        {"sizeOverTime", m_sizeOverTime},
        {"gravityModifierOverTime", m_gravityModifierOverTime},
        {"dragOverTime", m_dragOverTime},
        {"alphaOverTime", m_alphaOverTime},
    };
    for (const auto& g : kGraphs)
        if (g.graph.hasKey()) {
            start(text, g.name);
            g.graph.appendText(text);
            text += '\n';
        }
    // vecLine takes a pointer and a count, so the components are copied into an array, in the
    // order x, y, z, w.
    const float graph[4] = {m_transparencyGraph.x, m_transparencyGraph.y, m_transparencyGraph.z,
                            m_transparencyGraph.w};
    vecLine(text, "transparencyGraph", graph, 4);
    distributionLine(text, "transparency", m_transparency);
    return writeConsoleText(stream, text);
}

} // namespace world

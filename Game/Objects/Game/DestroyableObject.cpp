/*
 * Holds the respawn and AI settings of destroyable scenery and decides how its objects answer hits
 * and which network state they get. The template checks values as they are set and writes back
 * those that differ from their defaults. The object lets the bundle handle a hit first, then may
 * replace its answer according to armor and collision state. Its networkable is chosen once, at
 * initialisation, from the template's physics setting.
 */
#include "Game/Objects/Game/DestroyableObject.h"

#include "Core/DebugMessage.h"
#include "Game/Common/Networkable.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <cmath>
#include <ostream>

namespace game {

namespace {

// The first is used for templates with mobile physics, the second for the others.
constexpr int kDestroyableSimpleNetworkable = 39000;
constexpr int kDestroyableObjectNetworkable = 39030;

void destroyableObjectLine(std::string& text, const char* name, const std::string& value)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
    text += value;
    text += '\n';
}

std::string destroyableObjectVector(const math::Vec3& v)
{
    const float values[3] = {v.x, v.y, v.z};
    std::string out;
    io::appendConsoleFloats(out, values, 3);
    return out;
}

} // namespace

DestroyableObjectTemplate::DestroyableObjectTemplate()
{
    // Inside a constructor the virtual call resolves to this class's own version. The result is
    // added to the flags the base constructors left.
    m_flags |= getDefaultFlags();
}

void* DestroyableObjectTemplate::queryInterface(int interfaceId)
{
    if (interfaceId == kIdDestroyableObjectTemplateAccess)
        return static_cast<IDestroyableObjectTemplateAccess*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int DestroyableObjectTemplate::getClassId()
{
    return kClassIdDestroyableObjectTemplate;
}

world::IObjectTemplate* DestroyableObjectTemplate::castToClass(int classId)
{
    if (classId == kClassIdDestroyableObjectTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* DestroyableObjectTemplate::createObject()
{
    // A refused tree gives null, so callers must be ready for no object.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new DestroyableObject(this);
}

void DestroyableObjectTemplate::setRespawnDelay(float value)
{
    // Refuses NaN and infinity and keeps the old value; negative delays pass.
    if (std::isfinite(value)) {
        m_respawnDelay = value;
        return;
    }
    QV_LOG << "Error: ObjectTemplate.respawnDelay: " << m_name
           << ": a value that is not a finite number is refused; the template keeps " << m_respawnDelay;
}

void DestroyableObjectTemplate::setMinCorner(const math::Vec3& value)
{
    if (math::isFiniteVector(value))
        m_minCorner = value;
    else
        QV_LOG << "Error: ObjectTemplate.minCorner: " << m_name << ": a value that is not finite is refused";
}

void DestroyableObjectTemplate::setMaxCorner(const math::Vec3& value)
{
    if (math::isFiniteVector(value))
        m_maxCorner = value;
    else
        QV_LOG << "Error: ObjectTemplate.maxCorner: " << m_name << ": a value that is not finite is refused";
}

bool DestroyableObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    // Calls past BundleTemplate on purpose, since the bundle's version would bring in the child
    // lines.
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // Defaults are left out: a delay of 0 and a respawn count of 1 write nothing.
    if (m_respawnDelay != 0.0f) {
        std::string value;
        io::appendConsoleFloat(value, m_respawnDelay);
        destroyableObjectLine(text, "respawnDelay", value);
    }
    if (m_nrOfRespawns != 1)
        destroyableObjectLine(text, "nrOfRespawns", std::to_string(m_nrOfRespawns));
    // The walkable flag and the corners are written only together with usedByAi, so a template not
    // used by the AI saves none of them.
    if (m_usedByAi) {
        destroyableObjectLine(text, "usedByAi", "1");
        destroyableObjectLine(text, "initiallyWalkable", m_initiallyWalkable ? "1" : "0");
        destroyableObjectLine(text, "minCorner", destroyableObjectVector(m_minCorner));
        destroyableObjectLine(text, "maxCorner", destroyableObjectVector(m_maxCorner));
    }
    return world::writeConsoleText(stream, text);
}

DestroyableObject::DestroyableObject(DestroyableObjectTemplate* objectTemplate) : Bundle(objectTemplate) {}

bool DestroyableObject::onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                              const math::Vec3& offset, int material, int otherMaterial,
                              const world::CollisionHit* hit, const world::CollisionHit* otherHit)
{
    // Runs before any test, so the bundle's handling takes place even when its answer is replaced
    // below. Armor and flags are read afterwards and include whatever that handling changed.
    const bool answer = Bundle::onHit(other, velocity, normal, offset, material, otherMaterial, hit, otherHit);
    world::IArmorComponent* armor = world::findArmorComponent(this);
    // Without armor or a collision extension the bundle's answer stands.
    if (!armor || !getExtension(world::kExtCollision, world::kExtCollision))
        return answer;
    // The collision's answer: whether the object still collides.
    const bool collides = (getFlags() & world::OFHasCollision) != 0;
    if (!world::isServerGame() && !collides)
        return false;
    // A wreck answers true while it still collides and false after that, whatever the bundle said.
    // An object that is not yet a wreck keeps the bundle's answer on the server.
    if (armor->isWreck())
        return collides;
    return answer;
}

void DestroyableObject::onInitialize()
{
    world::SimpleObjectTemplate* t = getSimpleTemplate();
    // A template without networkable info gets no network state at all.
    if (!t || t->getNetworkableInfo().empty())
        return;
    world::ObjectUtils::createNetworkable(
        this, t->getHasMobilePhysics() ? kDestroyableSimpleNetworkable : kDestroyableObjectNetworkable);
    // Made while the game runs (not with the level): its state is sent
    // without delay.
    if (!world::ObjectUtils::getIsLoadingLevel())
        if (NetworkableBase* networkable = networkableOf(this))
            networkable->priority = -1.0f;
}

} // namespace game

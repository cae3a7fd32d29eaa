/*
 * Keeps a spawner's settings and turns the object names given per team into template pointers.
 * Names come in through setObjectTemplate; preCache looks them up and precaches what it finds, and
 * resolvedTemplate fills a gap later, on first use. Both share the cache m_resolved, whose entry
 * has to be cleared when its name changes. createObject hands this template to the new spawner,
 * and saveConsoleLines writes settings that differ from their defaults as console lines.
 */
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"

#include "Core/DebugMessage.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawner.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObjectTemplateManager.h"

namespace game {

namespace {

// The template interface of the spawner kind.
constexpr int kIdObjectSpawnerTemplateFace = 50388;
// Template flag of every spawner template: not saveable.
constexpr std::uint32_t kObjectSpawnerTemplateFlags = 16;
// Slots one spawner may keep; a larger count from content is refused.
constexpr std::uint32_t kObjectSpawnerMaxSlots = 64;

// Appends one whole console line: name team with value 2 adds ObjectTemplate.team 2 and a line
// end. The value goes in as it is, without quoting.
void objectSpawnerTemplateLine(std::string& text, const char* name, const std::string& value)
{
    text += std::string("ObjectTemplate.") + name + " " + value + "\n";
}

std::string objectSpawnerTemplateFloat(float value)
{
    std::string s;
    io::appendConsoleFloat(s, value);
    return s;
}

} // namespace

ObjectSpawnerTemplate::ObjectSpawnerTemplate()
{
    m_flags |= kObjectSpawnerTemplateFlags;
}

// Both spawner ids give the same pointer. The cast matters because the class has two bases: the
// caller gets an untyped pointer, which must be the address of the access interface and not of the
// whole object.
void* ObjectSpawnerTemplate::queryInterface(int interfaceId)
{
    if (interfaceId == kIdObjectSpawnerTemplateAccess || interfaceId == kIdObjectSpawnerTemplateFace)
        return static_cast<IObjectSpawnerTemplateAccess*>(this);
    return world::SimpleObjectTemplate::queryInterface(interfaceId);
}

int ObjectSpawnerTemplate::getClassId()
{
    return kClassIdObjectSpawnerTemplate;
}

world::IObjectTemplate* ObjectSpawnerTemplate::castToClass(int classId)
{
    if (classId == kClassIdObjectSpawnerTemplate)
        return this;
    return world::SimpleObjectTemplate::castToClass(classId);
}

world::IObject* ObjectSpawnerTemplate::createObject()
{
    return new ObjectSpawner(this);
}

void ObjectSpawnerTemplate::setObjectTemplate(int forTeam, const std::string& name)
{
    if (forTeam < 0 || forTeam >= kTeams)
        return;
    objectTemplateNames[static_cast<std::size_t>(forTeam)] = name;
    // The old pointer belongs to the old name; resolvedTemplate looks up only while the entry is
    // null and would go on returning it.
    m_resolved[static_cast<std::size_t>(forTeam)] = nullptr;
}

std::string ObjectSpawnerTemplate::getObjectTemplate(int forTeam) const
{
    if (forTeam < 0 || forTeam >= kTeams)
        return {};
    return objectTemplateNames[static_cast<std::size_t>(forTeam)];
}

// A failed lookup is not remembered: the entry stays null and the next call searches again, so a
// template registered in the meantime is found. A team without a name gives null.
world::IObjectTemplate* ObjectSpawnerTemplate::resolvedTemplate(int forTeam)
{
    if (forTeam < 0 || forTeam >= kTeams)
        return nullptr;
    const auto i = static_cast<std::size_t>(forTeam);
    if (!m_resolved[i] && !objectTemplateNames[i].empty() && world::g_objectTemplateManager)
        m_resolved[i] = world::g_objectTemplateManager->findTemplate(objectTemplateNames[i]);
    return m_resolved[i];
}

void ObjectSpawnerTemplate::setMaxNrOfObjectSpawned(std::uint32_t value)
{
    // The value is unsigned, so a -1 converted by a caller arrives as 4294967295 and is refused
    // too. A refused value leaves the earlier count in force; 0 and 64 are accepted.
    if (value > kObjectSpawnerMaxSlots) {
        QV_DEBUG_MESSAGE(8, "ObjectSpawner: maxNrOfObjectSpawned " + std::to_string(value) + " refused (at most " +
                                std::to_string(kObjectSpawnerMaxSlots) + ")");
        return;
    }
    maxNrOfObjectSpawned = static_cast<std::int32_t>(value);
}

void ObjectSpawnerTemplate::preCache()
{
    // Marked before the loop so that templates naming each other in a circle stop: when the chain
    // comes back here, the flag is already set and this one is not entered again.
    updateFlags(world::TFTemplateHasBeenUsed, 0);
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    if (!templates)
        return;
    for (int i = 0; i < kTeams; ++i) {
        const auto at = static_cast<std::size_t>(i);
        m_resolved[at] = objectTemplateNames[at].empty() ? nullptr : templates->findTemplate(objectTemplateNames[at]);
        world::IObjectTemplate* found = m_resolved[at];
        if (found && found != this && !(found->getFlags() & world::TFTemplateHasBeenUsed))
            found->preCache();
    }
}

bool ObjectSpawnerTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!world::SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    for (int i = 0; i < kTeams; ++i)
        if (!objectTemplateNames[static_cast<std::size_t>(i)].empty())
            objectSpawnerTemplateLine(text, "setObjectTemplate",
                                      std::to_string(i) + " " + objectTemplateNames[static_cast<std::size_t>(i)]);
    // The numbers compared with here repeat the initial values in the header and have to change
    // with them. If the header's 30 became 20 and this one stayed, a delay of 30 would not be
    // written and would load as 20.
    if (minSpawnDelay != 30.0f)
        objectSpawnerTemplateLine(text, "minSpawnDelay", objectSpawnerTemplateFloat(minSpawnDelay));
    if (maxSpawnDelay != 60.0f)
        objectSpawnerTemplateLine(text, "maxSpawnDelay", objectSpawnerTemplateFloat(maxSpawnDelay));
    if (spawnDelayAtStart)
        objectSpawnerTemplateLine(text, "spawnDelayAtStart", "1");
    if (timeToLive != 60.0f)
        objectSpawnerTemplateLine(text, "TimeToLive", objectSpawnerTemplateFloat(timeToLive));
    if (distance != 50.0f)
        objectSpawnerTemplateLine(text, "Distance", objectSpawnerTemplateFloat(distance));
    if (nrOfObjectToSpawn != -1)
        objectSpawnerTemplateLine(text, "nrOfObjectToSpawn", std::to_string(nrOfObjectToSpawn));
    if (maxNrOfObjectSpawned != 1)
        objectSpawnerTemplateLine(text, "maxNrOfObjectSpawned", std::to_string(maxNrOfObjectSpawned));
    if (radius != 5.0f)
        objectSpawnerTemplateLine(text, "radius", objectSpawnerTemplateFloat(radius));
    if (useButtonRadius != 0.0f)
        objectSpawnerTemplateLine(text, "useButtonRadius", objectSpawnerTemplateFloat(useButtonRadius));
    if (spawnOffset.x != 0.0f || spawnOffset.y != 0.0f || spawnOffset.z != 0.0f) {
        const float v[3] = {spawnOffset.x, spawnOffset.y, spawnOffset.z};
        std::string s;
        io::appendConsoleFloats(s, v, 3);
        objectSpawnerTemplateLine(text, "spawnOffset", s);
    }
    if (team != 0)
        objectSpawnerTemplateLine(text, "team", std::to_string(team));
    if (holdObject)
        objectSpawnerTemplateLine(text, "holdObject", "1");
    if (teamOnVehicle)
        objectSpawnerTemplateLine(text, "teamOnVehicle", "1");
    if (forwardTeamChange)
        objectSpawnerTemplateLine(text, "forwardTeamChangeToSpawnedVehicles", "1");
    if (activateOnEvent != -1)
        objectSpawnerTemplateLine(text, "activateOnEvent", std::to_string(activateOnEvent));
    if (deActivateOnEvent != -1)
        objectSpawnerTemplateLine(text, "deActivateOnEvent", std::to_string(deActivateOnEvent));
    // When no line was gathered nothing is written, and that counts as success.
    return text.empty() || world::writeConsoleText(stream, text);
}

} // namespace game

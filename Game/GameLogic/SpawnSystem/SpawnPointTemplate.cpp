/*
 * Creates spawn points from a template's settings and writes those settings back as console lines.
 * Each SpawnPoint keeps a pointer to its template and goes on reading it, so the template has to
 * outlive its points. Saving puts the base class's lines first and then adds the covered settings
 * that differ from their defaults.
 */
#include "Game/GameLogic/SpawnSystem/SpawnPointTemplate.h"

#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"
#include "IO/Console/ConsoleTypes.h"

#include <string>

namespace game {

namespace {

// Template flags of every spawn point template: not saveable (16) and 64.
constexpr std::uint32_t kSpawnPointTemplateFlags = 16 | 64;

// These flags default to off, so an off flag needs no line.
void spawnPointTemplateFlagLine(std::string& text, const char* name, bool on)
{
    if (on)
        text += std::string("ObjectTemplate.") + name + " 1\n";
}

} // namespace

SpawnPointTemplate::SpawnPointTemplate()
{
    // Added to the flags the base class has already set, not replacing them.
    m_flags |= kSpawnPointTemplateFlags;
}

void* SpawnPointTemplate::queryInterface(int interfaceId)
{
    if (interfaceId == kIdSpawnPointTemplate)
        return this;
    return world::ObjectTemplate::queryInterface(interfaceId);
}

int SpawnPointTemplate::getClassId()
{
    return kClassIdSpawnPointTemplate;
}

world::IObjectTemplate* SpawnPointTemplate::castToClass(int classId)
{
    // Accepts two class ids and gives null for the rest, without asking the base class.
    if (classId == kClassIdSpawnPointTemplate || classId == 37999)
        return this;
    return nullptr;
}

world::IObject* SpawnPointTemplate::createObject()
{
    return new SpawnPoint(this);
}

std::uint32_t SpawnPointTemplate::getDefaultFlags() const
{
    return kSpawnPointTemplateFlags;
}

bool SpawnPointTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!world::ObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // These numbers repeat the field's default in the header. If that changes, change them here
    // too, or an offset equal to the old default would go unsaved.
    if (spawnPositionOffset.x != 0.0f || spawnPositionOffset.y != 1.02f || spawnPositionOffset.z != 0.0f) {
        const float v[3] = {spawnPositionOffset.x, spawnPositionOffset.y, spawnPositionOffset.z};
        text += "ObjectTemplate.setSpawnPositionOffset ";
        io::appendConsoleFloats(text, v, 3);
        text += '\n';
    }
    if (spawnPreventionDelay != 0.0f) {
        text += "ObjectTemplate.setSpawnPreventionDelay ";
        io::appendConsoleFloat(text, spawnPreventionDelay);
        text += '\n';
    }
    if (group != 0) {
        text += "ObjectTemplate.setGroup ";
        io::appendConsoleInt(text, group);
        text += '\n';
    }
    // -1 stands for no control point; 0 is an id like others and is written.
    if (controlPointId != -1) {
        text += "ObjectTemplate.setControlPointId ";
        io::appendConsoleInt(text, controlPointId);
        text += '\n';
    }
    spawnPointTemplateFlagLine(text, "setEnterOnSpawn", enterOnSpawn);
    spawnPointTemplateFlagLine(text, "setAIEnterOnSpawn", aiEnterOnSpawn);
    spawnPointTemplateFlagLine(text, "setSpawnAsParaTroper", spawnAsParaTroper);
    spawnPointTemplateFlagLine(text, "setScatterSpawnPositions", scatterSpawnPositions);
    spawnPointTemplateFlagLine(text, "setOnlyForHuman", onlyForHuman);
    spawnPointTemplateFlagLine(text, "setOnlyForAI", onlyForAI);
    spawnPointTemplateFlagLine(text, "setAllowSpawnCloseToVehicle", allowSpawnCloseToVehicle);
    // Having nothing to add counts as success.
    return text.empty() || world::writeConsoleText(stream, text);
}

} // namespace game

// The spawn system's start-up registrations: the console object
// "SpawnManager", the property commands of the spawn point template under
// "ObjectTemplate" (active only while a SpawnPoint template is active), the
// readers of the save lines no property answers, and the placement's tweak
// variables.

#include "Game/GameLogic/SpawnSystem/SpawnModule.h"

#include "Core/Vars.h"
#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"
#include "Game/GameLogic/SpawnSystem/SpawnPointTemplate.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "Scene/Object/ObjectUtils.h"

#include <cstdint>

namespace game {

namespace {

bool g_spawnSystemRegistrationsDone = false;

SpawnPointTemplate* activeSpawnPointTemplate()
{
    return static_cast<SpawnPointTemplate*>(world::getActiveTemplate(kClassIdSpawnPointTemplate));
}

bool spawnPointTemplateActive()
{
    return activeSpawnPointTemplate() != nullptr;
}

// Each setter stores into the active template's field.
template <bool SpawnPointTemplate::*Field>
void spawnPointSetFlag(bool value)
{
    if (SpawnPointTemplate* t = activeSpawnPointTemplate())
        t->*Field = value;
}

void spawnPointSetOffset(const math::Vec3& value)
{
    if (SpawnPointTemplate* t = activeSpawnPointTemplate())
        t->spawnPositionOffset = value;
}

void spawnPointSetPreventionDelay(float value)
{
    if (SpawnPointTemplate* t = activeSpawnPointTemplate())
        t->spawnPreventionDelay = value;
}

std::uint32_t spawnPointGetGroup()
{
    SpawnPointTemplate* t = activeSpawnPointTemplate();
    return t ? static_cast<std::uint32_t>(t->group) : 0u;
}

void spawnPointSetGroup(std::uint32_t value)
{
    if (SpawnPointTemplate* t = activeSpawnPointTemplate())
        t->group = static_cast<std::int32_t>(value);
}

std::uint32_t spawnPointGetControlPointId()
{
    SpawnPointTemplate* t = activeSpawnPointTemplate();
    return t ? static_cast<std::uint32_t>(t->controlPointId) : 0xffffffffu;
}

void spawnPointSetControlPointId(std::uint32_t value)
{
    if (SpawnPointTemplate* t = activeSpawnPointTemplate())
        t->controlPointId = static_cast<std::int32_t>(value);
}

} // namespace

io::ConsoleMethodList& spawnSystemCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void runSpawnSystemRegistrations()
{
    if (g_spawnSystemRegistrationsDone)
        return;
    g_spawnSystemRegistrationsDone = true;
    io::ConsoleCommandBuilder b(spawnSystemCommandList());
    b.object("SpawnManager", 2, 0);
    b.object("ObjectTemplate", 2, 0);
    b.writeOnlyProperty("setSpawnPositionOffset", &spawnPointSetOffset).activeWhen(&spawnPointTemplateActive);
    b.property("group", &spawnPointGetGroup, &spawnPointSetGroup).activeWhen(&spawnPointTemplateActive);
    b.property("ControlPointId", &spawnPointGetControlPointId, &spawnPointSetControlPointId)
        .activeWhen(&spawnPointTemplateActive);
    b.writeOnlyProperty("setAIEnterOnSpawn", &spawnPointSetFlag<&SpawnPointTemplate::aiEnterOnSpawn>)
        .activeWhen(&spawnPointTemplateActive);
    b.writeOnlyProperty("setEnterOnSpawn", &spawnPointSetFlag<&SpawnPointTemplate::enterOnSpawn>)
        .activeWhen(&spawnPointTemplateActive);
    b.writeOnlyProperty("setScatterSpawnPositions", &spawnPointSetFlag<&SpawnPointTemplate::scatterSpawnPositions>)
        .activeWhen(&spawnPointTemplateActive);
    b.writeOnlyProperty("setOnlyForAI", &spawnPointSetFlag<&SpawnPointTemplate::onlyForAI>)
        .activeWhen(&spawnPointTemplateActive);
    b.writeOnlyProperty("setOnlyForHuman", &spawnPointSetFlag<&SpawnPointTemplate::onlyForHuman>)
        .activeWhen(&spawnPointTemplateActive);
    b.writeOnlyProperty("setAllowSpawnCloseToVehicle",
                        &spawnPointSetFlag<&SpawnPointTemplate::allowSpawnCloseToVehicle>)
        .activeWhen(&spawnPointTemplateActive);
    // The template's save writes two values no property above answers; they
    // read back under the written names.
    b.writeOnlyProperty("setSpawnPreventionDelay", &spawnPointSetPreventionDelay)
        .activeWhen(&spawnPointTemplateActive);
    b.writeOnlyProperty("setSpawnAsParaTroper", &spawnPointSetFlag<&SpawnPointTemplate::spawnAsParaTroper>)
        .activeWhen(&spawnPointTemplateActive);

    core::Vars::getFloat(kVarSpawnPointTerrainOffset, 1.01f);
    core::Vars::getFloat(kVarSpawnPointScatterMinDist, 3.0f);
    core::Vars::getFloat(kVarSpawnPointScatterMaxDist, 9.0f);
    core::Vars::getInt(kVarSpawnPointScatterTestLod, 2);
}

} // namespace game

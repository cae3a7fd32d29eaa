// The spawn system's start-up registrations: the console object
// "SpawnManager", the property commands of the spawn point template under
// "ObjectTemplate" (each active only while a template of its kind is
// active), the readers of the save lines of the spawn point, control point
// and object spawner templates that no property answers, and the
// placement's tweak variables.

#include "Game/GameLogic/SpawnSystem/SpawnModule.h"

#include "Core/Vars.h"
#include "Game/GameLogic/SpawnSystem/ControlPointTemplate.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawner.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"
#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"
#include "Game/GameLogic/SpawnSystem/SpawnPointTemplate.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "Scene/Object/ObjectUtils.h"

#include <cstdint>
#include <string>
#include <utility>

namespace game {

namespace {

// Remembers that the registrations have run, as the command list outlives the call.
bool g_spawnSystemRegistrationsDone = false;

// The active template is requested by class id, which is what makes the static cast valid. Null
// means no spawn point template is active.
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
    // The field is a template argument, so each flag gets its own plain function of one bool that
    // the builder can bind. Without an active template the value is dropped.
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

// The console side is unsigned while the field is signed; the casts carry the bits across
// unchanged.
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
    // A stored -1 reads as 0xffffffff, the same answer as when no template is active.
    return t ? static_cast<std::uint32_t>(t->controlPointId) : 0xffffffffu;
}

void spawnPointSetControlPointId(std::uint32_t value)
{
    // Writing 4294967295 stores -1, which ties the point to no control point.
    if (SpawnPointTemplate* t = activeSpawnPointTemplate())
        t->controlPointId = static_cast<std::int32_t>(value);
}

ControlPointTemplate* activeControlPointTemplate()
{
    return static_cast<ControlPointTemplate*>(world::getActiveTemplate(kClassIdControlPointTemplate));
}

bool controlPointTemplateActive()
{
    return activeControlPointTemplate() != nullptr;
}

// The slot is fixed at compile time, giving one bindable function per team. The name arrives by
// value, so it can be moved into place.
template <int Index>
void controlPointSetFlagTemplate(std::string name)
{
    if (ControlPointTemplate* t = activeControlPointTemplate())
        t->flagTemplates[Index] = std::move(name);
}

// One console value fills two fields, x the minimum and y the maximum, both stored as given.
void controlPointSetHoistMinMax(const math::Vec2& range)
{
    if (ControlPointTemplate* t = activeControlPointTemplate()) {
        t->hoistMin = range.x;
        t->hoistMax = range.y;
    }
}

// Adds to whichever console object the builder is on, so the caller must have opened
// "ObjectTemplate" first.
void addControlPointTemplateCommands(const io::ConsoleCommandBuilder& b)
{
    using C = ControlPointTemplate;
    // The accessor is handed over once, and the field commands then name just the member to reach
    // through it.
    auto point = b.on(&activeControlPointTemplate);
    // The property commands of the template are the game templates
    // module's; its save writes values no property command answers, and
    // they read back here under the written names.
    point.field("disableIfEnemyInsideRadius", &C::disableIfEnemyInsideRadius).activeWhen(&controlPointTemplateActive);
    point.field("disableWhenLosingControl", &C::disableWhenLosingControl).activeWhen(&controlPointTemplateActive);
    point.field("loseControlWhenNotClose", &C::loseControlWhenNotClose).activeWhen(&controlPointTemplateActive);
    point.field("minNrToTakeControl", &C::minNrToTakeControl).activeWhen(&controlPointTemplateActive);
    point.field("isUnstrategicControlPoint", &C::isUnstrategicControlPoint).activeWhen(&controlPointTemplateActive);
    point.field("enemyTicketLossWhenCaptured", &C::enemyTicketLossWhenCaptured)
        .activeWhen(&controlPointTemplateActive);
    point.field("hoistFlag", &C::hoistFlag).activeWhen(&controlPointTemplateActive);
    // Needs its own setter, because a field command is bound to a single member and this one sets
    // two.
    b.writeOnlyProperty("hoistMinMax", &controlPointSetHoistMinMax).activeWhen(&controlPointTemplateActive);
    b.writeOnlyProperty("flagTemplateTeam0", &controlPointSetFlagTemplate<0>).activeWhen(&controlPointTemplateActive);
    b.writeOnlyProperty("flagTemplateTeam1", &controlPointSetFlagTemplate<1>).activeWhen(&controlPointTemplateActive);
    b.writeOnlyProperty("flagTemplateTeam2", &controlPointSetFlagTemplate<2>).activeWhen(&controlPointTemplateActive);
}

// Null unless an object spawner template is active; the condition below relies on that, and the
// two setters then store nothing.
ObjectSpawnerTemplate* activeObjectSpawnerTemplateForSave()
{
    return static_cast<ObjectSpawnerTemplate*>(world::getActiveTemplate(kClassIdObjectSpawnerTemplate));
}

bool objectSpawnerTemplateForSaveActive()
{
    return activeObjectSpawnerTemplateForSave() != nullptr;
}

void objectSpawnerReadDelayAtStart(bool value)
{
    if (ObjectSpawnerTemplate* t = activeObjectSpawnerTemplateForSave())
        t->spawnDelayAtStart = value;
}

void objectSpawnerReadSpawnOffset(const math::Vec3& value)
{
    if (ObjectSpawnerTemplate* t = activeObjectSpawnerTemplateForSave())
        t->spawnOffset = value;
}

} // namespace

// The list is built at the first call, so it exists whenever the registrations need it. Later
// calls return the same list, which lets the module register what was filled in here.
io::ConsoleMethodList& spawnSystemCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

// Repeated calls do nothing, since running the body again would add the commands to the same list
// a second time.
void runSpawnSystemRegistrations()
{
    if (g_spawnSystemRegistrationsDone)
        return;
    // Set before the work starts, so a nested call would return at once too.
    g_spawnSystemRegistrationsDone = true;
    io::ConsoleCommandBuilder b(spawnSystemCommandList());
    b.object("SpawnManager", 2, 0);
    // The properties that follow go to the console object opened last, so this line has to come
    // after "SpawnManager" and before the first property.
    b.object("ObjectTemplate", 2, 0);
    // Write-only properties carry the "set" in their registered name. It is the name
    // SpawnPointTemplate::saveConsoleLines writes, so a rename must be made in both places or
    // saved lines won't read back.
    b.writeOnlyProperty("setSpawnPositionOffset", &spawnPointSetOffset).activeWhen(&spawnPointTemplateActive);
    // The condition is attached to each command separately; a new one needs its own activeWhen to
    // be limited to spawn point templates.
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
    // Called while the builder is still on "ObjectTemplate", where these commands belong.
    addControlPointTemplateCommands(b);
    // The object spawner template's save writes two values no property
    // answers; they read back under the written names.
    b.writeOnlyProperty("spawnDelayAtStart", &objectSpawnerReadDelayAtStart)
        .activeWhen(&objectSpawnerTemplateForSaveActive);
    b.writeOnlyProperty("spawnOffset", &objectSpawnerReadSpawnOffset).activeWhen(&objectSpawnerTemplateForSaveActive);

    // The returned values are ignored: the calls set up the variables with their defaults.
    // placementTest and getSpawnPosition later read them by name without giving a default, so the
    // names must match and this must run first.
    core::Vars::getFloat(kVarSpawnPointTerrainOffset, 1.01f);
    // With the defaults 3 and 9 a distance draw of 0.5 scatters the player 3 + 6 * 0.5 = 6 units
    // from the base.
    core::Vars::getFloat(kVarSpawnPointScatterMinDist, 3.0f);
    core::Vars::getFloat(kVarSpawnPointScatterMaxDist, 9.0f);
    // Handed to the object manager as the ray cast collision type for the duration of a placement
    // test.
    core::Vars::getInt(kVarSpawnPointScatterTestLod, 2);
    core::Vars::getInt(kVarObjectSpawnerDrawLines, 0);
    core::Vars::getInt(kVarObjectSpawnerNumTries, 7);
    core::Vars::getFloat(kVarObjectSpawnerInnerCircle, 0.3f);
}

} // namespace game

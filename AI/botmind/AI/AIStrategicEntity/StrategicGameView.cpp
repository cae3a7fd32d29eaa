/*
 * Answers questions about terrain, control points, player records and vehicle groups by forwarding
 * them to the game's interfaces. Each call looks its interface up again in AIInterfaceTable and
 * keeps nothing between calls, so a missing interface gives a fallback answer. Floating-point
 * results from the game are checked to be finite before they are passed on.
 */
#include "AI/AIStrategicEntity/StrategicGameView.h"

#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ObjectInformation.h"

#include <algorithm>
#include <cmath>

namespace ai::strategic {

namespace {

IAIGame* game()
{
    return AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
}

IAISettings* settings()
{
    return AIInterfaceTable::get<IAISettings>(AIInterfaceTable::IAISettings);
}

} // namespace

// On false, height keeps the caller's value.
bool terrainHeight(float x, float z, float& height)
{
    auto* terrain = AIInterfaceTable::get<IAITerrain>(AIInterfaceTable::IAITerrain);
    if (!terrain)
        return false;
    const float value = terrain->getHeight(x, z);
    if (!std::isfinite(value))
        return false;
    height = value;
    return true;
}

bool controlPointInfo(int id, math::Vec3& position, float& radius, bool& takeable)
{
    IAIGame* g = game();
    if (!g || id < 0)
        return false;
    // Reading into locals first means the caller's three outputs change together or not at all.
    math::Vec3 p;
    float r = 0.0f;
    bool t = false;
    g->getControlPointInfo(id, p, r, t);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(r))
        return false;
    position = p;
    radius = r;
    takeable = t;
    return true;
}

math::Vec3 controlPointPosition(int id)
{
    math::Vec3 position;
    float radius = 0.0f;
    bool takeable = false;
    // A failed lookup returns a default vector, which callers cannot tell from a real position;
    // controlPointInfo reports the failure.
    if (!controlPointInfo(id, position, radius, takeable))
        return {};
    return position;
}

int findControlPointInArea(const math::Vec2& corner, const math::Vec2& centre)
{
    IAIGame* g = game();
    return g ? g->findControlPointInArea(corner, centre) : -1;
}

int controlPointTeam(int id)
{
    IAIGame* g = game();
    return g ? g->getControlPointTeam(id) : 0;
}

float controlPointValue(int id)
{
    IAIGame* g = game();
    // Falls back to 1 for a negative id, but a finite value is not clamped.
    const float value = g && id >= 0 ? g->getControlPointProgress(id) : 1.0f;
    return std::isfinite(value) ? value : 1.0f;
}

ObjectInformation* playerRecord(int playerIndex, int side)
{
    auto* players = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    IAIPlayer* player = players ? players->getAIPlayer(playerIndex) : nullptr;
    IAIObject* object = player ? player->getVehicleAIObject() : nullptr;
    // A gap anywhere in the chain from factory to player to vehicle object gives null; side
    // selects whose knowledge handle is resolved.
    return object ? objectInformationOf(object->getKnowledgeHandle(side)) : nullptr;
}

int vehicleGroupCount()
{
    IAISettings* s = settings();
    // At least 1, so a reported count of 0 becomes 1.
    return s ? std::max(s->getNumberOfVehicleGroups(), 1) : 1;
}

int vehicleGroupOfUnit(int unitType)
{
    IAISettings* s = settings();
    // Without settings this is -1 while vehicleGroupCount still says 1, so test it before using it
    // as an index.
    return s ? s->getVehicleGroup(unitType) : -1;
}

int vehicleGroupIndex(const std::string& name)
{
    IAISettings* s = settings();
    return s ? s->getVehicleGroupIndex(name) : -1;
}

} // namespace ai::strategic

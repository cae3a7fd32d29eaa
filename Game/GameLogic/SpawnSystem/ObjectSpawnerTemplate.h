#pragma once
// The object spawner template ("ObjectSpawner"): per team the template of
// the object a spawner keeps in the level, how many it keeps alive, how long
// it waits before the next, the radius it keeps clear, whether it holds a new
// object in place and whether it follows its control point's team. It makes
// ObjectSpawner objects.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Game/GameTemplateAccess.h"

#include <array>
#include <cstdint>
#include <string>

namespace game {

class ObjectSpawnerTemplate final : public world::SimpleObjectTemplate, public IObjectSpawnerTemplateAccess {
public:
    static constexpr int kTeams = IObjectSpawnerTemplateAccess::kTeams;

    ObjectSpawnerTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    void preCache() override;
    bool saveConsoleLines(std::ostream& stream) override;

    // IObjectSpawnerTemplateAccess. A team outside 0..2 is ignored.
    void setObjectTemplate(int team, const std::string& name) override;
    void setTimeToLive(float value) override { timeToLive = value; }
    float getTimeToLive() override { return timeToLive; }
    void setDistance(float value) override { distance = value; }
    float getDistance() override { return distance; }
    void setTeam(std::uint32_t value) override { team = static_cast<std::int32_t>(value); }
    std::uint32_t getTeam() override { return static_cast<std::uint32_t>(team); }
    void setNrOfObjectToSpawn(int value) override { nrOfObjectToSpawn = value; }
    int getNrOfObjectToSpawn() override { return nrOfObjectToSpawn; }
    void setMaxNrOfObjectSpawned(std::uint32_t value) override;
    std::uint32_t getMaxNrOfObjectSpawned() override { return static_cast<std::uint32_t>(maxNrOfObjectSpawned); }
    void setRadius(float value) override { radius = value; }
    float getRadius() override { return radius; }
    void setMaxSpawnDelay(float value) override { maxSpawnDelay = value; }
    float getMaxSpawnDelay() override { return maxSpawnDelay; }
    void setMinSpawnDelay(float value) override { minSpawnDelay = value; }
    float getMinSpawnDelay() override { return minSpawnDelay; }
    void setUseButtonRadius(float value) override { useButtonRadius = value; }
    float getUseButtonRadius() override { return useButtonRadius; }
    void setHoldObject(bool value) override { holdObject = value; }
    bool getHoldObject() override { return holdObject; }
    void setTeamOnVehicle(bool value) override { teamOnVehicle = value; }
    bool getTeamOnVehicle() override { return teamOnVehicle; }
    void setControlPointId(int value) override { controlPointId = value; }
    int getControlPointId() override { return controlPointId; }
    void setForwardTeamChangeToSpawnedVehicles(bool value) override { forwardTeamChange = value; }
    bool getForwardTeamChangeToSpawnedVehicles() override { return forwardTeamChange; }
    void setActivateOnEvent(int value) override { activateOnEvent = value; }
    int getActivateOnEvent() override { return activateOnEvent; }
    void setDeActivateOnEvent(int value) override { deActivateOnEvent = value; }
    int getDeActivateOnEvent() override { return deActivateOnEvent; }
    void setDecayDamage(float value) override { decayDamage = value; }
    float getDecayDamage() override { return decayDamage; }

    // The name for a team; empty outside 0..2.
    std::string getObjectTemplate(int team) const;
    // The resolved template of a team (after preCache or a spawn's lookup);
    // null outside 0..2.
    world::IObjectTemplate* resolvedTemplate(int team);
    // Sets both delays.
    void setSpawnDelay(float seconds) { minSpawnDelay = maxSpawnDelay = seconds; }

    std::string spawnNoticeTemplateName;
    std::array<std::string, kTeams> objectTemplateNames;
    float minSpawnDelay = 30.0f;
    float maxSpawnDelay = 60.0f;
    float timeToLive = 60.0f;
    float distance = 50.0f;
    std::int32_t team = 0;
    std::int32_t nrOfObjectToSpawn = -1;
    std::int32_t maxNrOfObjectSpawned = 1;
    float radius = 5.0f;
    float useButtonRadius = 0.0f;
    math::Vec3 spawnOffset;
    std::int32_t controlPointId = -1;
    bool holdObject = false;
    bool teamOnVehicle = false;
    bool spawnDelayAtStart = false;
    bool activeAtStart = true;
    bool forwardTeamChange = false;
    std::int32_t activateOnEvent = -1;
    std::int32_t deActivateOnEvent = -1;
    // No content line sets it; the spawned vehicles' decay reads it.
    float decayDamage = 50.0f;

protected:
    ~ObjectSpawnerTemplate() override = default;

private:
    std::array<world::IObjectTemplate*, kTeams> m_resolved{};
};

} // namespace game

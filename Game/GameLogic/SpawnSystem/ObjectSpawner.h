#pragma once
// An object spawner: an invisible world object that keeps the level supplied
// with the objects (above all vehicles) its template names per team. On the
// server it creates them at its own place, keeps up to the template's count
// alive, waits a random delay after one is gone or has driven off, clears the
// wrecks of its last object, refuses to spawn into an occupied vehicle and in
// the end removes empty ones blocking the spot, pushes soldiers out of a new
// object's way, can hold a new object in place until somebody drives it, and
// follows its control point's team. Clients make spawners too but leave them
// idle.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/SimpleObject.h"
#include "Game/Objects/Game/IObjectSpawner.h"

#include <cstdint>
#include <vector>

namespace game {

class ObjectSpawnerTemplate;

// Tweak variables of the push-away step.
inline constexpr const char* kVarObjectSpawnerDrawLines = "objectspawner-draw-lines";
inline constexpr const char* kVarObjectSpawnerNumTries = "objectspawner-num-tries";
inline constexpr const char* kVarObjectSpawnerInnerCircle = "objectspawner-inner-circle";

// Game events turn a spawner on and off at their number + this offset.
constexpr int kObjectSpawnerEventOffset = 28;
// Players' vehicles within this distance are tested as blockers; soldiers
// within the second keep blockers from being removed.
constexpr float kObjectSpawnerBlockerQueryRadius = 10.0f;
constexpr float kObjectSpawnerSoldierGuardRadius = 7.0f;
// Blocked attempts in a row before empty blockers are removed.
constexpr int kObjectSpawnerBlockedTriesBeforeClear = 5;

class ObjectSpawner final : public world::SimpleObject, public IObjectSpawner {
public:
    explicit ObjectSpawner(ObjectSpawnerTemplate* objectTemplate);

    void* queryInterface(int interfaceId) override;
    void initialize() override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    void destroy(bool calledDirectly) override;
    void update(float dt, int flags) override;
    void handleEvent(int event, int a, int b) override;

    // IObjectSpawner.
    void setTeam(int team) override;
    int getTeam() override { return m_team; }
    void setIsActive(bool active) override;
    bool getIsActive() override { return m_active; }
    void setControlPointId(int id) override
    {
        if (id != m_controlPointId)
            m_controlPointId = id;
    }
    int getControlPointId() override { return m_controlPointId; }
    void setStartTeam(int team) override { m_team = m_startTeam = team; }
    int getStartTeam() override { return m_startTeam; }
    void setSpawnOffset(const math::Vec3& offset) override { m_spawnOffset = offset; }
    math::Vec3 getSpawnOffset() override { return m_spawnOffset; }
    // Stands an object with collision geometry on what lies below it: its
    // level-0 box on the first surface of a static root object with
    // collision within the box, else on the terrain when the box is buried.
    void dropToGround(world::IObject* object) override;

    // Round restart: back to the template's state.
    void reset() override;
    // The console-save part's lines: the object base's, then the control
    // point id and the start team.
    bool saveConsoleLines(std::ostream& stream);

    float getSpawnTimer() const { return m_spawnTimer; }
    int getRemainingToSpawn() const { return m_remainingToSpawn; }
    int getLastSpawnedId() const { return m_lastSpawnedId; }
    const std::vector<std::int32_t>& getSpawnedIds() const { return m_spawnedIds; }
    int getBlockedTries() const { return m_blockedTries; }
    bool isHolding() const { return m_holding; }
    void requestUse() { m_useRequested = true; }

private:
    ~ObjectSpawner() override = default;

    bool isServer() const;
    void drawDelay();
    // The new object's id, or -1.
    int spawn();
    // -1: an occupied vehicle is in the way; 1: empty blockers; 0: free.
    int testBlockers(const math::Vec3& at, float testRadius, std::vector<world::IObject*>& blockers);
    void pushSoldiersAway(world::IObject* object);
    void holdStep();
    world::IObject* objectById(int id) const;
    math::Vec3 spawnPosition();
    // The spawn position stood on the ground with the team's collision
    // box, for the blocking test; the spawn position when there is none.
    math::Vec3 testPosition();
    // The bounds of the collision mesh of the team's template; false when
    // there is none (then it is not looked up again).
    bool teamMeshBounds(int team, math::Vec3& min, math::Vec3& max);

    ObjectSpawnerTemplate* m_spawnerTemplate;
    int m_controlPointId;
    std::vector<std::int32_t> m_spawnedIds;
    int m_lastSpawnedId = -1;
    float m_spawnTimer = 0.0f;
    bool m_active;
    int m_team;
    int m_startTeam;
    int m_remainingToSpawn;
    bool m_useRequested = false;
    math::Vec3 m_spawnOffset;
    world::IObjectTemplate* m_spawnNoticeTemplate = nullptr;
    bool m_holding;
    int m_blockedTries = 0;
    bool m_meshLookUp[3] = {true, true, true};
    world::ConsoleSaveableOf<ObjectSpawner> m_spawnerSaveable{*this};
};

} // namespace game

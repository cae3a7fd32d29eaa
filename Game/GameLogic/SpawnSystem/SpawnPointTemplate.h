#pragma once
// The spawn point template ("SpawnPoint"): where the players of a spawn
// point are placed (offset, scattering), which group the points share (a
// group number, or the group of a control point and group number), whether
// the player enters a nearby vehicle, which kinds of player it takes, and
// how far above the ground it must stand. It makes SpawnPoint objects.

#include "Core/Math/Vector.h"
#include "Scene/Object/ObjectTemplate.h"

#include <cstdint>

namespace game {

constexpr int kClassIdSpawnPointTemplate = 38026;
constexpr int kIdSpawnPointTemplate = 50301;

class SpawnPointTemplate final : public world::ObjectTemplate {
public:
    SpawnPointTemplate();

    int addRef() override { return ++m_refCount; }
    int getRefCount() override { return m_refCount; }
    int release() override
    {
        const int count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override;

    math::Vec3 spawnPositionOffset{0.0f, 1.02f, 0.0f};
    float spawnPreventionDelay = 0.0f;
    std::int32_t group = 0;
    std::int32_t controlPointId = -1;
    bool enabled = true;
    bool enterOnSpawn = false;
    bool aiEnterOnSpawn = false;
    bool spawnAsParaTroper = false;
    float minHeightAboveGround = -1.0f;
    bool scatterSpawnPositions = false;
    bool onlyForHuman = false;
    bool onlyForAI = false;
    bool allowSpawnCloseToVehicle = false;

protected:
    ~SpawnPointTemplate() override = default;

private:
    int m_refCount = 1;
};

} // namespace game

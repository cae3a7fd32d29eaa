#pragma once
// The AI library's collision receivers as the in-process tests record them:
// the collision handler (every report, in order) and the mine manager
// (every mine told and removed). Each registers its name in the class
// manager while it exists.

#include "AI/Interface/IAICollisionHandler.h"
#include "AI/Interface/IAIMineManager.h"

#include <string>
#include <vector>

namespace core {
class ClassManager;
}

namespace ai::test {

// One report: which entry, the player id it names, the projectile id, the
// two AI objects it carries (the shooter or source first) and two values
// (a passing shot's point: its x and z).
struct CollisionReport {
    std::string entry;
    int playerId = -1;
    int projectileId = -1;
    IAIObject* first = nullptr;
    IAIObject* second = nullptr;
    float valueA = 0.0f;
    float valueB = 0.0f;
};

class RecordingCollisionHandler final : public IAICollisionHandler {
public:
    explicit RecordingCollisionHandler(core::ClassManager* classes);
    ~RecordingCollisionHandler() override;
    float onContact(const AIContactRecord& contact) override;
    void onProjectilePassed(IAIObject* source, const math::Vec3& position) override;
    void onProjectileImpact(IAIObject* source, const math::Vec3& position,
                            const AIProjectileRecord* projectile) override;
    void onObjectsTouched(IAIObject* object, IAIObject* other) override;
    void onBotHit(IAIObject* source, int playerId, float value, const math::Vec3& position,
                  const AIProjectileRecord* projectile) override;
    bool onPlayerHitObject(int playerId, int ignored, const math::Vec3& position, const AIHitRecord& hit,
                           IAIObject* target) override;
    void onBotTouched(int playerId, float first, float second, IAIObject* object, float value) override;
    void onBotShotAt(int value, int playerId, const math::Vec3& position,
                     const AIProjectileRecord* projectile) override;

    std::vector<CollisionReport> reports;
    // What onPlayerHitObject answers (the player's bot took the hit).
    bool takesHits = true;

private:
    core::ClassManager* m_classes;
};

class RecordingMineManager final : public IAIMineManager {
public:
    struct Mine {
        int kind;
        int id;
        math::Vec3 position;
        float size;
    };
    explicit RecordingMineManager(core::ClassManager* classes);
    ~RecordingMineManager() override;
    void initMap(int, int) override {}
    void reset() override {}
    void update() override {}
    void removeMine(int mineId) override { removed.push_back(mineId); }
    void addMine(int kind, int mineId, const math::Mat4& transform, float size) override
    {
        added.push_back({kind, mineId, transform.getTranslation(), size});
    }
    const std::vector<int>& getMarkedPolygons(int, int) override { return m_none; }
    const math::Vec3& getMineLocation(int, int& area, int& polygon) override
    {
        area = -1;
        polygon = -1;
        return m_nowhere;
    }

    std::vector<Mine> added;
    std::vector<int> removed;

private:
    core::ClassManager* m_classes;
    std::vector<int> m_none;
    math::Vec3 m_nowhere;
};

} // namespace ai::test

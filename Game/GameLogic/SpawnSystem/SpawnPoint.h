#pragma once
// A spawn point: the world object where players enter the game. It belongs
// to a spawn group, decides whether it can take a player now (enabled, the
// player's kind, an intact carrier, height above ground, a nearby vehicle to
// enter, nothing alive standing on it), where exactly the player goes (with
// optional scattering around it, tested against the ground and objects),
// which way he faces and which vehicle he enters.

#include "Core/Math/Vector.h"
#include "Game/Common/ISpawnManager.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectHandle.h"

#include <string>
#include <vector>

namespace world {
class IPlayerControlObject;
}

namespace game {

class SpawnPointTemplate;

// Tweak variables of the placement, and the paradrop height.
constexpr const char* kVarSpawnPointTerrainOffset = "spawnpoint-terrain-offset";
constexpr const char* kVarSpawnPointScatterMinDist = "spawnpoint-scatter-mindist";
constexpr const char* kVarSpawnPointScatterMaxDist = "spawnpoint-scatter-maxdist";
constexpr const char* kVarSpawnPointScatterTestLod = "spawnpoint-scatter-testlod";
constexpr float kSpawnPointParaDropHeight = 150.0f;

class SpawnPoint final : public world::Object, public ISpawnPoint {
public:
    explicit SpawnPoint(SpawnPointTemplate* objectTemplate);

    void* queryInterface(int interfaceId) override;
    void initialize() override;
    void destroy(bool calledDirectly) override;
    void setPosition(const math::Vec3& position) override;
    void updateFlags(std::uint32_t setFlags, std::uint32_t clearFlags) override;

    // The spawn point's own operations.
    bool placeObject(world::IObject* object);
    bool isInSpawnPreventionDelay();
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool canSpawn(bool ai, int team) override;
    bool getEnterOnSpawn() override;
    bool getAIEnterOnSpawn();
    // The root of the vehicle the player is put into, or null.
    world::IObject* getVehicleToEnter(bool ai, int team);
    void setGroup(int id) override { m_group = id; }
    int getGroup() override;
    bool getSpawnPosition(math::Vec3& position, bool ai, bool singleTry);
    math::Vec3 getSpawnRotation();
    void setObjectEnterOnSpawn(bool on) override { m_enterOnSpawn = on; }
    bool getObjectEnterOnSpawn() const { return m_enterOnSpawn; }
    void setLowPoseRequested(bool on) { m_lowPoseRequested = on; }
    bool needsLowPose() const { return m_lowPoseRequested || m_lowPoseFound; }
    bool getOnlyForAI() override;
    bool getOnlyForHuman();
    void setParaDrop(bool on) { m_paraDrop = on; }
    bool getParaDrop() const { return m_paraDrop; }
    void setLabel(const std::string& label) { m_label = label; }
    const std::string& getLabel() const { return m_label; }
    const math::Vec3& getLastSpawnPosition() const { return m_lastSpawnPosition; }

    // What the game rules ask of a point.
    math::Vec3 getPosition(bool ai) override;
    math::Vec3 getRotation() override { return getSpawnRotation(); }
    bool getEnterOnSpawnAiOnly() override { return getAIEnterOnSpawn(); }
    bool getSetsPose() override { return needsLowPose(); }
    // The beacon's vehicle and pod choice hold only while the beacon does.
    std::string getVehicleTemplate() override { return liveCarrier() ? m_spawnVehicle : std::string(); }
    world::IObject* getRootObject() override;
    int getControlPointId() override;
    math::Vec3 getObjectPosition() override;
    void setSpawnInPod(bool inPod) override { m_spawnInPod = inPod; }
    bool getSpawnInPod() const { return m_spawnInPod && liveCarrier(); }
    void setSpawnVehicle(const std::string& templateName) override { m_spawnVehicle = templateName; }
    void linkToCarrier(world::IObject* carrier) override;
    bool isLinkedToCarrier() override { return liveCarrier() != nullptr; }

    SpawnPointTemplate* spawnPointTemplate() const { return m_spawnTemplate; }

private:
    ~SpawnPoint() override = default;

    bool placementTest(const math::Vec3& base, math::Vec3& candidate, float testHeight);
    // The carrier while it exists (not destroyed, not back in the object
    // cache), else null.
    world::IObject* liveCarrier() const;
    // Where the point stands: on its carrier while linked, else its own
    // place.
    math::Vec3 standingPosition();
    void markGroupDirty();

    SpawnPointTemplate* m_spawnTemplate;
    float m_spawnPreventionDelay;
    int m_group = 0;
    float m_lastSpawnTime;
    bool m_enabled;
    math::Vec3 m_lastSpawnPosition;
    bool m_enterOnSpawn = false;
    bool m_lowPoseRequested = false;
    bool m_lowPoseFound = false;
    bool m_paraDrop = false;
    std::string m_label;
    bool m_spawnInPod = false;
    std::string m_spawnVehicle;
    world::ObjectHandlePtr m_carrier;
};

// Every object of the root's tree, the root included, that has a template
// and answers the spawn point interface, breadth first.
void collectSpawnPoints(world::IObject* root, std::vector<world::IObject*>& out);

} // namespace game

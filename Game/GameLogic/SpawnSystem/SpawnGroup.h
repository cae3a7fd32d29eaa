#pragma once
// A spawn group: the unit a player chooses to spawn at. It carries a team,
// an optional squad, a map position (the mean of its spawn points) and the
// kinds of player it takes, and picks one of its spawn points for a player.
// The group is also the networkable that keeps clients' copies of it
// current: a ring of four state records and a 6-bit mask of what changed.

#include "Core/Math/Vector.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ISpawnManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

constexpr int kIdSpawnGroup = 50312;

// Group ids 0 to 191 belong to spawn points and control points, 192 to 255
// to squads and vehicles. Their network ids lie in 514 to 641.
constexpr std::uint32_t kFirstFreeSpawnGroupId = 192;
constexpr std::uint32_t kLastSpawnGroupId = 255;
constexpr std::uint16_t kFirstSpawnGroupNetworkId = 514;
constexpr std::uint16_t kLastSpawnGroupNetworkId = 641;

// A coordinate as a byte over the world's extent (worldSize: the settings'
// GLSWorldSizeX or Z) and back; the reverse has y = 0.
std::uint8_t quantiseSpawnGroupCoordinate(float coordinate, int worldSize);
float dequantiseSpawnGroupCoordinate(std::uint8_t byte, int worldSize);

class SpawnGroup final : public Networkable, public ISpawnGroup {
public:
    // The network state of a group at one update.
    struct State {
        std::int32_t team = 0;
        bool available = false;
        bool aiOnly = false;
        bool hasMembers = false;
        std::uint8_t x = 0;
        std::uint8_t z = 0;
        std::int32_t squadId = 0;
    };
    // Bits of the dirty mask.
    enum : std::uint32_t {
        kMaskPosition = 0x01,
        kMaskTeam = 0x02,
        kMaskAvailable = 0x04,
        kMaskAiOnly = 0x08,
        kMaskHasMembers = 0x10,
        kMaskSquad = 0x20,
    };
    static constexpr int kMaskBits = 6;

    SpawnGroup(std::uint32_t id, bool server);

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    std::uint32_t getGroupId() const { return m_id; }

    void setTeam(int team);
    int getTeam() override { return m_team; }
    void setSquadId(int squadId) { m_squadId = squadId; }
    int getSquadId() override { return m_squadId; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool getEnabled() const { return m_enabled; }
    // Whether the group takes a player of the kind now: enabled (a client
    // asks no more), the kind allowed, and a member that can take him.
    bool isAvailable(bool ai);
    // A position given from outside stands until a member changes.
    void setPosition(const math::Vec3& position)
    {
        m_position = position;
        m_positionDirty = false;
    }
    // On the server a squad's or vehicle's group (id above 191) is
    // recomputed once per simulation tick, as its points move.
    math::Vec3 getPosition();
    void setBlockedForAI(bool blocked) { m_blockedForAI = blocked; }
    bool isBlockedForAI() const { return m_blockedForAI; }
    void setPositionFixed(bool fixed) { m_positionFixed = fixed; }
    void setTeamChangeable(bool changeable) { m_teamChangeable = changeable; }
    bool getTeamChangeable() const { return m_teamChangeable; }
    const std::vector<ISpawnPoint*>& getSpawnPoints() const { return m_spawnPoints; }
    // A member that can take the player, drawn at random; null when none.
    ISpawnPoint* pickSpawnPoint(bool ai);
    void setControlPointId(int id) { m_controlPointId = id; }
    int getControlPointId() const { return m_controlPointId; }
    bool getAiOnly() const { return m_aiOnly; }
    void setAiOnly(bool aiOnly) { m_aiOnly = aiOnly; }
    bool getHasMembers() const { return m_hasMembers; }
    void setHasMembers(bool hasMembers) { m_hasMembers = hasMembers; }
    void markPositionDirty() { m_positionDirty = true; }
    // The network id the group is registered under.
    std::uint16_t getNetworkId() const { return m_networkId; }
    void setNetworkId(std::uint16_t networkId) { m_networkId = networkId; }

    void addMember(ISpawnPoint* point);
    void removeMember(ISpawnPoint* point);

    // ISpawnGroup, as the game rules ask.
    int getId() override { return static_cast<int>(m_id); }
    bool acceptsPlayerKind(bool ai) override { return isAvailable(ai); }
    ISpawnPoint* getFreeSpawnPoint(bool ai) override { return pickSpawnPoint(ai); }
    bool hasFreeSpawnPoint(bool ai) override;

    // The networkable. attach prepares the ring (record 0 filled); the
    // owner is not used.
    void attach(world::IObject* owner) override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    // The record an update is written from (the ring's current one).
    const State& currentState() const { return m_ring[m_current]; }
    // The record as the group stands now.
    State sampleState();

private:
    ~SpawnGroup() override;

    int m_refs = 1;
    bool m_server;
    std::int32_t m_team = -1;
    std::int32_t m_squadId = -1;
    math::Vec3 m_position;
    std::string m_name;
    bool m_enabled = true;
    bool m_teamChangeable = true;
    std::vector<ISpawnPoint*> m_spawnPoints;
    bool m_positionDirty = true;
    bool m_positionFixed = false;
    bool m_aiOnly = false;
    bool m_blockedForAI = false;
    std::int32_t m_controlPointId = -1;
    bool m_hasMembers = false;
    std::uint32_t m_id;
    std::int32_t m_lastTick = 0;
    std::uint16_t m_networkId = 0;

    std::array<State, 4> m_ring{};
    bool m_ringReady = false;
    int m_current = 0;
    int m_previous = 0;
};

} // namespace game

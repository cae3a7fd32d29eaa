#pragma once
// The commander's reconnaissance tools and what they depend on: per team
// the health and count of the remote-controlled command assets (artillery,
// orbital strike, UAV station, satellite station), rebuilt every step from
// the game logic's remote-controlled objects, and the UAV and satellite
// scan timers. It answers the UAV and scan orders (game-logic events 17 and
// 18) for the ordering player's own team, tells the team where an accepted
// UAV flies (notice 41) and the ordering player that his scan runs
// (notice 42), and hands an accepted UAV order to the UAV manager.

#include "Core/EventManager.h"
#include "Core/Math/Vector.h"

namespace game {

class GameLogic;
class RemoteControlRegistry;
class UAVManager;
struct CommanderOrderNotice;

enum CommanderAssetType { CATArtillery = 0, CATOrbitalStrike = 1, CATUavStation = 2, CATSatelliteStation = 3 };

constexpr float kUavDuration = 30.0f;
constexpr float kSatelliteScanDuration = 11.0f;
constexpr int kUavOrderEvent = 17;
constexpr int kScanOrderEvent = 18;
constexpr int kUavOrderedNotice = 41;
constexpr int kScanStartedNotice = 42;

// One team's block.
struct CommanderAssetBlock {
    float uavTimeLeft = 0.0f;
    float uavReadyTime = 0.0f;
    float scanTimeLeft = 0.0f;
    float scanReadyTime = 0.0f;
    math::Vec3 uavPosition;
    float health[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int count[4] = {0, 0, 0, 0};
};

class CommanderAssets final : public core::IEventHandler {
public:
    // Registers on the game-logic channel; the game logic (may be null:
    // default reload times) gives the reload times.
    CommanderAssets(const RemoteControlRegistry& registry, GameLogic* logic);
    ~CommanderAssets();
    CommanderAssets(const CommanderAssets&) = delete;
    CommanderAssets& operator=(const CommanderAssets&) = delete;

    void setUavManager(UAVManager* uavs) { m_uavs = uavs; }

    void update(float dt);
    void reset();
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;
    // The orders as the events carry them; true when accepted.
    bool orderUav(const CommanderOrderNotice& order);
    bool orderScan(const CommanderOrderNotice& order);

    bool isUavAvailable(int team) const;
    bool isScanAvailable(int team) const;
    bool isScanActive(int team) const;
    // The orbit centre while the team's UAV time runs.
    bool getUavPosition(int team, math::Vec3& out) const;
    bool isUavStationWorking(int team) const;
    // Null for a team other than 1 and 2.
    const CommanderAssetBlock* getBlock(int team) const;

private:
    CommanderAssetBlock* block(int team);
    bool stationWorking(const CommanderAssetBlock& b, int type) const;
    float uavReloadTime() const;
    float scanReloadTime() const;

    const RemoteControlRegistry& m_registry;
    GameLogic* m_logic;
    UAVManager* m_uavs = nullptr;
    CommanderAssetBlock m_blocks[2];
    bool m_registered = false;
};

// The instance the server game logic keeps while it exists (null otherwise).
extern CommanderAssets* g_commanderAssets;

} // namespace game

#pragma once
// The server's connection to one client (or the demo recording): a
// connection that decides a few times a second which networked objects the
// client must know and how important each is (scoping: closeness, the
// player's view cone, speed, projectiles, teammates, reconnaissance,
// enclosing vehicles), feeds the control-object update, and refuses ghost
// data from its peer.

#include "Game/Common/Connection.h"
#include "Game/Common/OwnerGroupGrid.h"

#include <vector>

namespace math {
struct Mat4;
struct Vec3;
}
namespace world {
class IObject;
}

namespace game {

class NetworkEvent;
struct OwnerGroupMember;
struct RegistrationEntry;

class ServerConnection : public Connection {
public:
    static constexpr int kMaxPassesPerStep = 20;
    static constexpr float kScopingInterval = 0.1f;

    explicit ServerConnection(bool demo = false, int demoQuality = 1);
    ~ServerConnection() override;

    bool isDemoConnection() override { return m_kind == KindDemo; }

    // The radius of scoping passes for the view distance setting (at least
    // 500).
    static float scopingRadius(int viewDistance);

    // Builds the connection's next packet in the send step: in state 4
    // with scoping enabled the control-object update is fed and a scoping
    // pass runs when allowed (passes counts the passes of this send step);
    // then the ghosts are updated and the packet written. False makes the
    // caller drop the client.
    bool buildPacket(int tick, float radius, int& passes);

    void updateScoping(float radius);
    float computePriority(const OwnerGroupMember& item, float viewCone, IPlayer* player, const math::Mat4& view,
                          float radius, float radiusSquared, bool raw);
    bool scopeByView(const math::Mat4& view, float radius);
    bool scopeEnemies(const math::Vec3& position, float radius);
    void scopeAll();
    void scopeEntry(RegistrationEntry* entry, float radius);
    void scopeUnscopedEntries();
    void scopeCommanderAssets(int team);
    void setReleasedForTree(world::IObject* object, bool add);
    bool updateControlObject(int tick);

    // The game server's bookkeeping: scoping and ghost work is due, the
    // client's content passed the check, level-information blocks not yet
    // acknowledged, admission blocks sent.
    bool dirty = false;
    bool contentVerified = false;
    int pendingLevelBlocks = 0;
    int admissionBlocks = 0;

    // The engine event a client posts when the initial state is complete.
    static constexpr int kDatabaseCompleteChannel = 6;
    static constexpr int kDatabaseCompleteEvent = 4;
    // When the client is admitted: the other players and the own player's
    // unlocks, queued on the event stream.
    void sendPlayers();
    // When the client has loaded the level: the dynamic objects, the
    // players' soldiers, vehicles, kits, voice and commander flags, the
    // round, the permanent ghosts, and last the "complete" notice. Needs the
    // game's answers (see JoinState.h); without them only the ghosts are
    // made permanent.
    void sendInitialState();

    int getEvaluationCount() const { return m_evaluations; }
    // Scoping by view visits only the owner groups near the view (true, the
    // default) or walks every group (the reference the measurements and the
    // tests compare against).
    void setNearGroupsOnly(bool nearOnly) { m_nearGroupsOnly = nearOnly; }
    int getPassCount() const { return m_passes; }

    // Queues the event and drops the caller's reference; null is skipped.
    void queueJoinEvent(NetworkEvent* event);

private:
    void scopeAtPriority(world::IObject* object, float priority, bool keepHigher);

    int m_evaluations = 0;
    int m_passes = 0;
    float* m_largerProjectileRadius = nullptr;
    int* m_optimizeEnclosing = nullptr;
    int* m_ghostNotEnclosed = nullptr;
    bool m_nearGroupsOnly = true;
    std::vector<OwnerGroupGrid::Candidate> m_nearGroups;
};

} // namespace game

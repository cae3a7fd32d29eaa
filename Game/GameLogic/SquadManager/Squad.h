#pragma once
// One squad of a team as the squad manager keeps it: name, members in
// ascending index, leader, privacy, the commander's order, the squad
// leader's order, the commander's four markers, the leader's beacon, the
// squad's spawn group and its squad bar. The squad's own operations that
// reach players or clients call back into its manager.

#include "Core/Math/Vector.h"
#include "Game/Common/ISquadManager.h"
#include "Scene/Object/ObjectHandle.h"

#include <memory>
#include <set>
#include <string>

namespace world {
class IPlayer;
}

namespace game {

class SquadBeaconMarker;
class SquadManager;
struct SquadTeam;

// An order slot: whether an order is there, whether it was accepted.
struct SquadOrderSlot {
    bool present = false;
    bool accepted = false;
    SquadOrder order;
};

class Squad {
public:
    static constexpr double kDefaultBarMaximum = 100.0;

    Squad(SquadManager& manager, SquadTeam& team, int squadId, const std::string& name, bool barEnabled,
          int spawnGroup);

    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    bool isPrivate() const { return m_private; }
    void setPrivate(bool on) { m_private = on; }
    // Whether the order of a kind (and marker slot) is accepted.
    bool isOrderAccepted(int slot, int kind) const;
    int getSquadId() const { return m_squadId; }
    int getTeam() const;
    const SquadOrder* getCommanderOrder() const;
    const SquadOrder* getSquadLeaderOrder() const;
    // The slot is clamped to 0..3.
    const SquadOrder* getCommanderMarker(int slot) const;
    // The order slot of a kind (and marker slot); null for none.
    SquadOrderSlot* findOrderSlot(int kind, int slot);
    int getSpawnGroup() const { return m_spawnGroup; }

    // The leader's spawn points and beacon (SquadManagerOrders.cpp).
    void createLeaderSpawnPoint(world::IPlayer& player);
    void removeLeaderSpawnPoints(world::IPlayer& player);
    bool hasBeacon() const { return m_beaconOn; }
    // Switches the beacon on at the player's soldier, or off.
    void updateLeaderBeacon(world::IPlayer& player, bool on);
    const math::Vec3& getBeaconPosition() const { return m_beaconPosition; }
    void storeBeacon(bool on, const math::Vec3& position)
    {
        m_beaconOn = on;
        m_beaconPosition = position;
    }
    world::IObject* getBeaconObject() const { return m_beaconObject.get(); }
    // The beacon object the server shows (null: none; the old one goes).
    void setBeaconMarker(std::unique_ptr<SquadBeaconMarker> marker);

    // The squad bar (only on ranked servers).
    bool isSquadBarEnabled() const { return m_barEnabled; }
    double getSquadBar() const { return m_barValue; }
    void addToSquadBar(double amount);
    void resetSquadBar();
    void setSquadBarMaximum(double value);
    int getSquadBarMaximum() const { return static_cast<int>(m_barMaximum); }
    double getSquadBarMaximumValue() const { return m_barMaximum; }

    int getLeader() const { return m_leader; }
    void setLeader(int playerIndex) { m_leader = playerIndex; }
    const std::set<int>& getMembers() const { return m_members; }
    std::set<int>& members() { return m_members; }
    bool hasMember(int playerIndex) const { return m_members.count(playerIndex) != 0; }
    // The member's 1-based place among the members; 0 for no member.
    int getPlace(int playerIndex) const
    {
        int place = 1;
        for (int member : m_members) {
            if (member == playerIndex)
                return place;
            ++place;
        }
        return 0;
    }
    SquadTeam& getTeamRecord() { return m_teamRecord; }

private:
    SquadManager& m_manager;
    SquadTeam& m_teamRecord;
    std::string m_name;
    int m_squadId;
    int m_leader = -1;
    bool m_private = false;
    SquadOrderSlot m_commanderOrder;
    SquadOrderSlot m_squadLeaderOrder;
    SquadOrderSlot m_markers[kSquadMarkerSlots];
    bool m_beaconOn = false;
    math::Vec3 m_beaconPosition;
    int m_spawnGroup;
    double m_barValue = 0.0;
    double m_barMaximum = kDefaultBarMaximum;
    bool m_barEnabled;
    std::set<int> m_members;
    world::ObjectHandlePtr m_beaconObject;
    std::shared_ptr<SquadBeaconMarker> m_beaconMarker;
};

} // namespace game

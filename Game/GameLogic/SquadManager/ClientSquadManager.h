#pragma once
// A game client's squad manager (class 50316, interface 50314): the same
// squads as the server's, which change only when the server announces a
// change (the from-network operations). Every request of the local player
// goes to the server as its event and changes nothing here; the commanders
// are what the server's commander events said.

#include "Game/GameLogic/SquadManager/SquadManager.h"

#include <functional>
#include <memory>

namespace game {

class OrderMarker;

class ClientSquadManager final : public SquadManager {
public:
    ClientSquadManager();
    ~ClientSquadManager() override;

    // How requests reach the server: the owner's connection (by default
    // the game client's). The sender releases the event.
    using Sender = std::function<bool(NetworkEvent*)>;
    void setSender(Sender sender) { m_sender = std::move(sender); }

    bool changeSquadName(int team, int squadId, int playerIndex, const std::string& name, bool fromNetwork) override;
    bool setSquadPrivate(int team, int squadId, bool isPrivate, bool fromNetwork) override;
    bool setOrderAccepted(int team, int squadId, bool value, int kind, int slot, bool fromNetwork) override;
    bool setSquadLeader(int team, int squadId, int playerIndex, bool fromNetwork) override;
    void setCommanderOrder(int team, int squadId, const SquadOrder& order, bool fromNetwork) override;
    void setSquadLeaderOrder(int team, int squadId, const SquadOrder& order, bool fromNetwork) override;
    void setCommanderMarker(int team, int squadId, const SquadOrder& order, bool fromNetwork) override;
    void setSquadBeacon(bool on, int playerIndex, int team, int squadId, const math::Vec3& position,
                        bool fromNetwork) override;
    bool invite(int team, int squadId, int playerIndex, bool invited, bool fromNetwork) override;
    bool joinSquad(int team, int squadId, int playerIndex) override;
    bool leaveSquad(int team, int squadId, int playerIndex, bool kicked) override;
    int getSquadLeader(int team, int squadId) override;
    int getFirstSquadId(int) override { return -1; }
    int popCommanderApplicant(int) override { return -1; }

    bool applyForCommander(int playerIndex, int team) override;
    bool acceptCommand(int team, int playerIndex) override;
    bool offerCommand(int team, int playerIndex) override;
    bool resignCommander(int team) override;
    // The server's word (its commander event of kind 3).
    void setCommander(int team, int playerIndex) override;
    int getCommander(int team) override;
    void leaveOverheadView(int playerIndex) override;
    void enterOverheadView(int playerIndex) override;
    void setOverheadViewFlag(int playerIndex, bool on) override;

private:
    // Hands the event to the connection to the server and releases it.
    bool sendToServer(NetworkEvent* event);
    static world::IPlayer* localPlayer();

    // The local player's squad orders shown on the ground: slot 0 the
    // commander's order, slot 1 the squad leader's.
    void showOrder(int team, int squadId, const SquadOrder& order, int slot);

    int m_commanders[3] = {-1, -1, -1};
    std::unique_ptr<OrderMarker> m_orderMarkers[2];
    Sender m_sender;
};

} // namespace game

#pragma once
// The library's squad world: what the AI squads read of players, objects,
// path finding, the strategic areas and the bots, answered from the bot
// manager, the bot world, the game's named interfaces and the path-finding
// manager; and the squad manager's life: made by the AI's start-up when
// bots are allowed, installed for the couriers, the strategic areas and
// vehicle scoring, and gone at AI shutdown before the bots it lends
// records to.

#include "AI/AIStrategicEntity/SquadWorld.h"

namespace ai {

class BotSquadManager;

class LibrarySquadWorld final : public SquadWorld {
public:
    double now() override;
    float random() override;
    float groundHeight(float x, float z) override;
    bool viewPlayer(int playerId, SquadPlayerView& out) override;
    void listHumanPlayers(std::vector<int>& out) override;
    void listBots(int side, std::vector<int>& out) override;
    int playerOfHandle(int handle, int side) override;
    bool handlePosition(int handle, int side, math::Vec3& out) override;
    void attachMember(int playerId, BotSquadMember* member) override;
    bool isReachable(int playerId, const math::Vec3& point) override;
    bool isPassable(int playerId, const math::Vec3& point) override;
    int squadCount() override;
    int maxSquadSize() override;
    bool joinSquad(int squad, int playerId) override;
    bool joinGameSquad(int squad, int playerId) override;
    bool leaveSquad(int squad, int playerId) override;
    bool isSquadLeader(int squad, int playerId) override;
    void setSquadOrder(int kind, const math::Vec3& position, int squad, int team) override;
    void acceptOrder(int kind, int squad, int playerId) override;
    void declineOrder(int kind, int squad, int playerId) override;
    void requestOrder(int squad, int playerId) override;
    void memberNotice(bool accepted, int squad, int playerId) override;
    void getOrderPosition(bool fromCommander, int team, int squad, math::Vec3& out) override;
    void commanderSay(int kind, int team) override;
    // The side's strategic AI: it commands while the strategic AI runs and
    // no player holds the side's commander role.
    bool saiCommands(int side) override;
    bool ownsLiveControlPoint(int side) override;
    void issueCommanderOrder(int team, int squad, bool defend, const math::Vec3& point) override;
    int homeArea(int playerId) override;
    bool sendAlongAreaRoute(int playerId, AIStrategicObject& objective, int side, const math::Vec3& memberPosition,
                            const math::Vec3& target) override;
    AIStrategicObject* mostAttractiveArea(const math::Vec3& point, int side) override;
    math::Vec3 areaOrderPosition(const AIStrategicObject& area, int side, int vehicleClass) override;
    float areaOrderRadius(const AIStrategicObject& area, int side) override;
    bool areaContains(const AIStrategicObject& area, const math::Vec3& point) override;
    bool areaOwned(const AIStrategicObject& area, int side) override;
    bool areaTakeable(const AIStrategicObject& area, int side) override;
    bool areaHostile(const AIStrategicObject& area, int side) override;
    float areaControlPointRadius(const AIStrategicObject& area) override;
    void giveRouteOrder(int playerId, const math::Vec3& point) override;
    void giveMoveOrder(int playerId, const math::Vec3& point, float radius) override;
    float orderUrgency(int playerId) override;
    bool orderTarget(int playerId, math::Vec3& out) override;
    bool orderRunsTo(int playerId, const math::Vec3& point) override;
    void setAdvance(int playerId, bool advance) override;
    void sendRadio(int playerId, int message) override;
    int firstInboxSender(int playerId, int kind) override;
    int takeUnhandled(int playerId, int kind) override;
    void shareTarget(int playerId, int targetHandle) override;
    bool isBotPlayer(int playerId) override;

private:
    // The player's object handle for its side, its map and kind; false
    // without an object with a Mobile record.
    bool pathInfo(int playerId, math::Vec3& position, int& map, int& kind);
};

// Makes the squad manager (with the game's squad count and size) and
// installs it with the library's world; nothing when one exists.
void createLibrarySquads();
// Uninstalls and destroys what createLibrarySquads made.
void destroyLibrarySquads();

} // namespace ai

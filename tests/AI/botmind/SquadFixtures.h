/*
 * Stands in for the game behind the squad code, so that a test can run squads with no game around
 * them. A test fills in player records and answer switches, then drives the manager through the
 * fixture. The squads read those records back through the overridden queries, and their orders,
 * radio calls and joins land in maps, counters and text lines that the test checks afterwards.
 * Time stands still unless a test or a fixture helper moves it, so the same steps give the same
 * result.
 */
#pragma once
// A squad world for the squad tests: players with their objects as plain
// records, the game's squads as lists (the first member leads), every point
// reachable unless a rule says otherwise, a fixed random number, no areas
// unless one is set, and a log of what the squads asked of the game and
// the bots.

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/SquadWorld.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ai::test {

class FakeSquadWorld : public SquadWorld {
public:
    double now() override { return time; }
    float random() override { return randomValue; }
    float groundHeight(float, float) override { return 0.0f; }

    // Hands out a copy, so the caller's view does not follow later edits of the record. For an
    // unknown id it returns false and leaves out as it was.
    bool viewPlayer(int playerId, SquadPlayerView& out) override
    {
        auto it = players.find(playerId);
        if (it == players.end())
            return false;
        out = it->second;
        return true;
    }
    void listHumanPlayers(std::vector<int>& out) override
    {
        out.clear();
        // The map is walked in key order, so the ids come out ascending, whatever order the
        // players were added in.
        for (const auto& [id, view] : players)
            if (!view.isAI)
                out.push_back(id);
    }
    void listBots(int side, std::vector<int>& out) override
    {
        out.clear();
        for (const auto& [id, view] : players)
            if (view.isBot && view.side == side)
                out.push_back(id);
    }
    // A handle and a player id are the same number here: handle 3 is player 3, and a handle with
    // no record gives -1.
    int playerOfHandle(int handle, int) override { return players.count(handle) ? handle : -1; }
    bool handlePosition(int handle, int, math::Vec3& out) override
    {
        auto it = players.find(handle);
        if (it == players.end())
            return false;
        out = it->second.position;
        return true;
    }
    // Keeps the bare pointer without owning it. A null is stored as well, so an entry alone does
    // not prove that a member is attached.
    void attachMember(int playerId, BotSquadMember* member) override { attached[playerId] = member; }

    bool isReachable(int playerId, const math::Vec3& point) override
    {
        // An empty std::function throws when called, so it is tested first; with no rule set,
        // every point counts as reachable.
        return reachable ? reachable(playerId, point) : true;
    }
    bool isPassable(int, const math::Vec3&) override { return true; }

    int squadCount() override { return 10; }
    int maxSquadSize() override { return 6; }
    // Both ways of joining share one path, so the lists and the log do not tell them apart.
    bool joinSquad(int squad, int playerId) override { return joinGameSquad(squad, playerId); }
    bool joinGameSquad(int squad, int playerId) override
    {
        // Refused before anything is touched, so a failed join leaves the old membership and the
        // log unchanged.
        if (refuseJoins)
            return false;
        // Removes the player from the lists of both sides first, which keeps a player in one squad
        // at most. Joining the same squad again moves the player to the back: with {3, 5}, a new
        // join by 3 gives {5, 3}, and 5 now leads.
        for (auto& [key, list] : gameSquads)
            list.erase(std::remove(list.begin(), list.end(), playerId), list.end());
        gameSquads[{sideOf(playerId), squad}].push_back(playerId);
        log.push_back("join " + std::to_string(playerId) + " " + std::to_string(squad));
        return true;
    }
    bool leaveSquad(int squad, int playerId) override
    {
        // The key uses the player's side at the time of the call. Leaving a squad the player is
        // not in still logs the line and returns true.
        auto& list = gameSquads[{sideOf(playerId), squad}];
        list.erase(std::remove(list.begin(), list.end(), playerId), list.end());
        log.push_back("leave " + std::to_string(playerId) + " " + std::to_string(squad));
        return true;
    }
    bool isSquadLeader(int squad, int playerId) override
    {
        const auto& list = gameSquads[{sideOf(playerId), squad}];
        // The empty test must come first, since front() on an empty vector is undefined.
        return !list.empty() && list.front() == playerId;
    }
    void setSquadOrder(int kind, const math::Vec3&, int squad, int team) override
    {
        log.push_back("order " + std::to_string(kind) + " " + std::to_string(squad) + " " + std::to_string(team));
    }
    void acceptOrder(int kind, int squad, int playerId) override
    {
        log.push_back("accept " + std::to_string(kind) + " " + std::to_string(squad) + " " +
                      std::to_string(playerId));
    }
    void declineOrder(int kind, int squad, int playerId) override
    {
        log.push_back("decline " + std::to_string(kind) + " " + std::to_string(squad) + " " +
                      std::to_string(playerId));
    }
    void requestOrder(int squad, int playerId) override
    {
        log.push_back("request " + std::to_string(squad) + " " + std::to_string(playerId));
    }
    void memberNotice(bool, int, int) override {}
    void getOrderPosition(bool fromCommander, int, int, math::Vec3& out) override
    {
        out = fromCommander ? commanderOrder : leaderOrder;
    }
    void commanderSay(int kind, int team) override
    {
        log.push_back("say " + std::to_string(kind) + " " + std::to_string(team));
    }
    bool saiCommands(int) override { return sai; }
    void issueCommanderOrder(int team, int squad, bool defend, const math::Vec3&) override
    {
        // Gives, for team 1 and squad 2, "commander 1 2 defend" or "commander 1 2 attack"; the
        // point is not recorded.
        log.push_back("commander " + std::to_string(team) + " " + std::to_string(squad) + (defend ? " defend" : " attack"));
    }

    AIStrategicObject* mostAttractiveArea(const math::Vec3&, int) override { return area; }
    math::Vec3 areaOrderPosition(const AIStrategicObject& a, int side, int) override
    {
        return a.getReferencePoint(side);
    }
    float areaOrderRadius(const AIStrategicObject&, int) override { return 50.0f; }
    bool areaContains(const AIStrategicObject& a, const math::Vec3& point) override { return a.isPointInside(point); }
    bool areaOwned(const AIStrategicObject&, int) override { return areaOwnedBySide; }
    bool areaTakeable(const AIStrategicObject&, int) override { return true; }
    // The exact opposite of areaOwned, so one switch flips both answers and an area is never
    // neither.
    bool areaHostile(const AIStrategicObject&, int) override { return !areaOwnedBySide; }
    float areaControlPointRadius(const AIStrategicObject&) override { return 10.0f; }

    void giveRouteOrder(int playerId, const math::Vec3& point) override
    {
        // Keeps just the latest point per player, while orderCount goes up on each call, repeats
        // included.
        routes[playerId] = point;
        ++orderCount;
    }
    // Answers areaRouteAnswer; a route sent is noted with the member's
    // position and target.
    bool sendAlongAreaRoute(int playerId, AIStrategicObject&, int, const math::Vec3& memberPosition,
                            const math::Vec3& target) override
    {
        // A refusal records nothing and does not count as an order.
        if (!areaRouteAnswer)
            return false;
        areaRoutes[playerId] = {memberPosition, target};
        ++orderCount;
        return true;
    }
    void giveMoveOrder(int playerId, const math::Vec3& point, float radius) override
    {
        moves[playerId] = {point, radius};
        ++orderCount;
    }
    float orderUrgency(int) override { return 1.0f; }
    bool orderTarget(int playerId, math::Vec3& out) override
    {
        // Looks at plain route orders alone; a player given just a move order or an area route has
        // no target here.
        auto it = routes.find(playerId);
        if (it == routes.end())
            return false;
        out = it->second;
        return true;
    }
    bool orderRunsTo(int, const math::Vec3&) override { return false; }
    void setAdvance(int playerId, bool advance) override
    {
        // The parameter hides the map of the same name, hence this->.
        this->advance[playerId] = advance;
        if (!advance)
            ++waitsTold;
    }
    void sendRadio(int playerId, int message) override { radio.push_back({playerId, message}); }
    int firstInboxSender(int, int) override { return -1; }
    int takeUnhandled(int, int) override { return 0; }
    void shareTarget(int playerId, int targetHandle) override { shared.push_back({playerId, targetHandle}); }
    bool isBotPlayer(int playerId) override
    {
        auto it = players.find(playerId);
        return it != players.end() && it->second.isBot;
    }

    // A soldier of the side standing at the point.
    SquadPlayerView& addPlayer(int id, int side, bool bot, const math::Vec3& at)
    {
        // Adding an id again replaces its whole record. The returned reference stays valid as more
        // players are added, since std::map does not move its elements, so a test can adjust the
        // record in place.
        SquadPlayerView view;
        view.exists = true;
        view.alive = true;
        view.isBot = bot;
        view.isAI = bot;
        view.side = side;
        view.hasPosition = true;
        view.position = at;
        view.kindFlags = kSoldier;
        view.hasUnit = true;
        view.hasPathData = true;
        view.unitSize = 1.0f;
        view.strategicStrength[0] = 1.0f;
        view.strategicStrength[1] = 1.0f;
        return players[id] = view;
    }
    int sideOf(int playerId) const
    {
        // Uses find, since operator[] would insert a blank player; an unknown player is on side 0.
        auto it = players.find(playerId);
        return it == players.end() ? 0 : it->second.side;
    }
    // The whole line must match, as in "join 3 1" for player 3 entering squad 1.
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    int radioCount(int playerId, int message) const
    {
        return static_cast<int>(std::count(radio.begin(), radio.end(), std::pair<int, int>{playerId, message}));
    }

    double time = 0.0;
    float randomValue = 0.5f;
    bool sai = false;
    bool refuseJoins = false;
    bool areaOwnedBySide = false;
    AIStrategicObject* area = nullptr;
    math::Vec3 commanderOrder;
    math::Vec3 leaderOrder;
    std::function<bool(int, const math::Vec3&)> reachable;
    std::map<int, SquadPlayerView> players;
    std::map<std::pair<int, int>, std::vector<int>> gameSquads;
    std::map<int, BotSquadMember*> attached;
    std::map<int, math::Vec3> routes;
    bool areaRouteAnswer = false;
    std::map<int, std::pair<math::Vec3, math::Vec3>> areaRoutes;
    std::map<int, std::pair<math::Vec3, float>> moves;
    std::map<int, bool> advance;
    std::vector<std::pair<int, int>> radio;
    std::vector<std::pair<int, int>> shared;
    std::vector<std::string> log;
    int orderCount = 0;
    int waitsTold = 0;
};

// The world with a manager of nine squads of six per side.
struct SquadFixture {
    SquadFixture() : manager(world, world.squadCount(), world.maxSquadSize()) {}

    // Runs the manager until every squad of both sides had its update.
    void fullCycle(double dt = 0.05)
    {
        // One update per squad slot of both sides, each after a clock step of dt. With nine squads
        // per side that is 18 updates, or 0.9 s at the default step.
        for (int i = 0; i < 2 * manager.getSquadsPerSide(); ++i) {
            world.time += dt;
            manager.update(world.time);
        }
    }
    // The squad of the side updates at the time.
    void updateSquad(int squadNumber, int side, double t)
    {
        // Sets the clock first, so that now() agrees with the time passed to the squad. The squad
        // must exist, as the pointer is used unchecked.
        world.time = t;
        manager.getSquad(squadNumber, side)->update(world, t);
    }

    // Must stay declared before the manager: members are built in this order, and the manager's
    // constructor receives the world and its sizes.
    FakeSquadWorld world;
    BotSquadManager manager;
};

} // namespace ai::test

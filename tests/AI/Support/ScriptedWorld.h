/*
 * Plays the game's side of the interfaces for the library's tests. A test creates a ScriptedWorld,
 * fills in the public fields of its timer, game, effector and courier, runs library code and then
 * reads the recorded calls and counters. The world owns these objects and registers their
 * addresses, so they last exactly as long as it does. Time stands still unless the test moves it,
 * and lists such as nextBots are used up in order through a cursor.
 */
#pragma once
// The game as the AI library's unit tests script it: a class manager of its
// own (which the library's code publishes into and looks up in), and the
// game's interfaces the library calls, each registered under its name and
// recording what it was asked: the clock, the match's bot options, the
// effector, the module courier and the game's server updater.

#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Interface/IQVModuleCourier.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Interface/ISingletonServerUpdater.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace core {
class ClassManager;
}

namespace ai::test {

// A clock that moves only when a test writes its fields. The tick length is fixed at a thirtieth
// of a second, but nothing here adds it to the times.
class ScriptedTimer final : public IQVTimer {
public:
    double getGameTime() override { return gameTime; }
    double getTickLength() override { return 1.0 / 30.0; }
    double getElapsedTime() override { return elapsed; }
    double getRealTime() override { return realTime; }
    // The assignment is also the result, so the caller gets the new state back, not the previous
    // one.
    bool setPaused(bool value) override { return paused = value; }
    bool isPaused() override { return paused; }
    // Clears the elapsed time and the pause; gameTime and realTime keep their values.
    void reset() override { elapsed = 0.0; paused = false; }

    double gameTime = 0.0;
    double elapsed = 0.0;
    double realTime = 1000.0;
    bool paused = false;
};

class ScriptedGame final : public IAIGame {
public:
    bool getMenuSettings(int& maxBots, bool& includeHumans, float& skill) override
    {
        // Counted before the check, so questions asked while hasMenu is false count too. In that
        // case the three outputs are left as the caller had them.
        ++menuQueries;
        if (!hasMenu)
            return false;
        maxBots = menuMaxBots;
        includeHumans = menuIncludeHumans;
        skill = menuSkill;
        return true;
    }
    float getBotSkill() override { return botSkill; }
    int getMaxPlayers() override { return maxPlayers; }
    bool isServer() override { return true; }
    int getTickets(int) override { return 0; }
    // The nearest of the first 100 listed explosives whose id is not
    // excluded; every ask counts.
    bool findNearestKnownExplosive(IAIPlayer*, float x, float y, float z, bool& personnel, math::Vec3& position,
                                   math::Vec3& axis, int& id, const std::vector<int>& excluded) override
    {
        ++explosiveAsks;
        const KnownExplosive* best = nullptr;
        float bestDistance = 0.0f;
        for (std::size_t i = 0; i < explosives.size() && i < 100; ++i) {
            const KnownExplosive& e = explosives[i];
            // Excluded ids are skipped but still use up places among the first 100: an explosive
            // at index 100 is not considered even if all those before it are excluded.
            if (std::find(excluded.begin(), excluded.end(), e.id) != excluded.end())
                continue;
            const float dx = e.position.x - x, dy = e.position.y - y, dz = e.position.z - z;
            // Squared distance is enough for comparing and saves the root: an offset of (3, 0, 4)
            // gives 25.
            const float d = dx * dx + dy * dy + dz * dz;
            // The first candidate is taken whatever its distance. After that only a strictly
            // smaller one replaces it, so the earlier entry wins a tie.
            if (!best || d < bestDistance) {
                best = &e;
                bestDistance = d;
            }
        }
        // With nothing found, the outputs keep the caller's values.
        if (!best)
            return false;
        personnel = best->personnel;
        position = best->position;
        axis = best->axis;
        id = best->id;
        return true;
    }
    struct KnownExplosive {
        int id = -1;
        math::Vec3 position;
        math::Vec3 axis;
        bool personnel = true;
    };
    std::vector<KnownExplosive> explosives;
    int explosiveAsks = 0;
    int countControlPoints(int) override { return 0; }
    int getControlPointTeam(int id) override
    {
        const auto found = controlPoints.find(id);
        // An unknown id answers -1, which differs from the default team 0 of a listed point.
        return found == controlPoints.end() ? -1 : found->second.team;
    }
    float getControlPointProgress(int id) override
    {
        const auto found = controlPoints.find(id);
        return found == controlPoints.end() ? 0.0f : found->second.progress;
    }
    bool getControlPointInfo(int id, math::Vec3& position, float& radius, bool& takeable) override
    {
        const auto found = controlPoints.find(id);
        if (found == controlPoints.end())
            return false;
        // Filled in for any listed point, even one that can't be taken. The answer repeats
        // takeable, so false means either an unknown id, with the outputs untouched, or a known
        // point that is not takeable.
        position = found->second.position;
        radius = found->second.radius;
        takeable = found->second.takeable;
        return takeable;
    }
    int findControlPointInArea(const math::Vec2& corner, const math::Vec2& centre) override
    {
        // The far corner mirrors the given one through the centre: corner (0, 0) and centre (5, 5)
        // cover 0 to 10 on both axes, edges included. The second coordinate is compared with the
        // point's z, so height plays no part. The corner must be the one with the smaller values,
        // or nothing matches. The map is ordered, so the lowest id wins.
        for (const auto& [id, point] : controlPoints) {
            const math::Vec3& p = point.position;
            if (corner.x <= p.x && p.x <= 2.0f * centre.x - corner.x && corner.y <= p.z &&
                p.z <= 2.0f * centre.y - corner.y)
                return id;
        }
        return -1;
    }
    const std::vector<int>& getSpawnGroups(int) override { return spawnGroups; }
    const math::Vec3* getSpawnGroupPosition(int) override { return nullptr; }
    int getSpawnGroupLinkId(int) override { return -1; }
    void getInfantrySpawnPositions(std::vector<math::Vec3>&) override {}
    void getControlPointPositions(std::vector<math::Vec3>&) override {}
    bool canTeamSpawnAtGroup(int, int) override { return false; }
    bool doesGroupSpawnIntoVehicle(int) override { return false; }
    int getGroupSpawnVehicleValue(int, int) override { return 0; }
    std::string getLevelPath() override { return {}; }
    int getSquadSlotCount() override { return 10; }
    int getMaxSquadSize() override { return 6; }
    float getViewDistance() override { return 300.0f; }
    bool isRoundPlaying() override { return false; }
    void setFlag(bool value) override { flag = value; }
    bool getFlag() override { return flag; }
    // Keeps the bare pointer, repeats included, so the reported objects must stay alive for as
    // long as a test looks into them.
    void reportEnemy(IAIPlayer*, IAIObject* enemy) override { reportedEnemies.push_back(enemy); }
    void sendEvent(const AISmallEventRecord& request) override { requests.push_back(request); }
    bool alwaysTrue() override { return true; }
    // The enemies reported to the team, in order.
    std::vector<IAIObject*> reportedEnemies;

    // The match's control points by id.
    struct ControlPoint {
        math::Vec3 position;
        float radius = 10.0f;
        bool takeable = true;
        int team = 0;
        float progress = 0.0f;
    };
    // The point queries look ids up here, but countControlPoints and getControlPointPositions do
    // not, so adding a point does not change their answers.
    std::map<int, ControlPoint> controlPoints;
    std::vector<int> spawnGroups;
    int maxPlayers = 64;
    bool flag = false;
    bool hasMenu = true;
    int menuMaxBots = 24;
    bool menuIncludeHumans = false;
    float menuSkill = 0.4f;
    float botSkill = 0.5f;
    int menuQueries = 0;
    std::vector<AISmallEventRecord> requests;
};

// Records every change the library asks for as a line ("remove 7", "kill
// 7", "put 7", "release 7", "create 7 2 Name", "report 7 1 0.5"); createBot
// hands out the indexes of nextBots in order (-1 once they run out), and
// createPlayer those of nextPlayers.
class ScriptedEffector final : public IAIGameEffector {
public:
    void putIntoObject(IAIPlayer* player, IAIObject*) override { record("put", player); }
    void setControlObject(IAIPlayer* player, IAIObject*) override { record("control", player); }
    void attachToController(IAIPlayer* player, IAIControllerObject*) override { record("attach", player); }
    void detachFromController(IAIPlayer* player, IAIControllerObject*) override { record("detach", player); }
    void resetInputMap(IAIPlayer*) override {}
    void removePlayer(IAIPlayer* player) override { record("remove", player); }
    // Writes the same line as removePlayer does for a player with that index, so a test can't tell
    // from calls which of the two was used.
    void removePlayerByIndex(int playerIndex) override { calls.push_back("remove " + std::to_string(playerIndex)); }
    void createBot(int& playerIndex, int& team, std::string& name) override
    {
        // Set first, so that running out of nextBots leaves -1. The team is then left as the
        // caller passed it, and the call is still recorded.
        playerIndex = -1;
        if (nextBot < nextBots.size()) {
            playerIndex = nextBots[nextBot].first;
            team = nextBots[nextBot].second;
            ++nextBot;
        }
        // A name given by the caller is kept. An empty one is built from the index, so the pair
        // (7, 2) records "create 7 2 Bot7".
        if (name.empty())
            name = "Bot" + std::to_string(playerIndex);
        calls.push_back("create " + std::to_string(playerIndex) + " " + std::to_string(team) + " " + name);
    }
    void createPlayer(int& playerIndex, const std::string& name) override
    {
        // The cursor moves on only when an index is handed out, so a test may append to
        // nextPlayers after a -1 and the next call will use it.
        playerIndex = nextPlayer < nextPlayers.size() ? nextPlayers[nextPlayer++] : -1;
        calls.push_back("player " + std::to_string(playerIndex) + " " + name);
    }
    void createPlayerSlot(int& playerIndex) override { playerIndex = -1; }
    void killPlayer(IAIPlayer* player) override { record("kill", player); }
    void spawnAt(IAIPlayer*, const math::Vec3&, const math::Vec3&) override {}
    void spawnPlayer(IAIPlayer*, IAIObject*, int, float) override {}
    void playMaterialEffect(const math::Vec3&, int, int) override {}
    void unusedOperation(int, int) override {}
    void respawn(IAIPlayer* player) override { record("respawn", player); }
    // Kept in a list of its own, so skill changes do not appear in calls and their order relative
    // to other calls is not recorded.
    void setBotSkill(float skill) override { skills.push_back(skill); }
    void releaseFromObject(IAIPlayer* player) override { record("release", player); }
    void reportAmount(IAIObject*, int playerIndex, int side, float amount) override
    {
        // A stream writes 0.5 as "0.5", where std::to_string would give "0.500000" and make the
        // expected lines harder to read.
        std::ostringstream line;
        line << "report " << playerIndex << ' ' << side << ' ' << amount;
        calls.push_back(line.str());
    }

    std::vector<float> skills;
    std::vector<std::string> calls;
    // (player index, team) that createBot hands out.
    std::vector<std::pair<int, int>> nextBots;
    // Index of the next unused pair. Entries are not removed, so setting it back to 0 hands out
    // the same bots again.
    std::size_t nextBot = 0;
    // The player indexes that createPlayer hands out ("player 7 Name").
    std::vector<int> nextPlayers;
    std::size_t nextPlayer = 0;

private:
    void record(const char* what, IAIPlayer* player);
};

// Records each call as a word: "create", "destroy", "prepare", "reset".
class ScriptedModuleCourier final : public IQVModuleCourier {
public:
    void createGameInterfaces() override { calls.push_back("create"); }
    void destroyGameInterfaces() override { calls.push_back("destroy"); }
    void prepareLevel() override { calls.push_back("prepare"); }
    void resetTemplates() override { calls.push_back("reset"); }
    // Radio codes bound to game message ids, and the ids' data.
    bool getRadioMessageInfo(unsigned char id, RadioMessageInfo& out) override
    {
        // The key is (code, message id), and this search goes by the second half. Several codes
        // may share an id; the one with the lowest code is found first because the map is ordered.
        for (const auto& [code, info] : radio)
            if (code.second == id) {
                out = info;
                return true;
            }
        return false;
    }
    bool getGameRadioMessageId(int code, int& out) override
    {
        // Searches by the first half of the key. If a code is bound to several ids, the lowest id
        // is returned. When nothing matches, out is left alone.
        for (const auto& [binding, info] : radio)
            if (binding.first == code) {
                out = binding.second;
                return true;
            }
        return false;
    }
    std::vector<std::string> calls;
    std::map<std::pair<int, int>, RadioMessageInfo> radio;
};

class ScriptedServerUpdater final : public ISingletonServerUpdater {
public:
    void update() override { ++updates; }
    // Number of update calls so far, the only effect an update has here.
    int updates = 0;
};

class ScriptedWorld {
public:
    // Makes the class manager, registers the game's interfaces (each of
    // these flags leaves one out) and points the library's code at it.
    struct Options {
        bool timer = true;
        bool game = true;
        bool effector = true;
        bool courier = true;
        bool updater = true;
    };
    ScriptedWorld();
    explicit ScriptedWorld(const Options& options);
    ~ScriptedWorld();
    // Not copyable: a copy would release the same class manager a second time, and the registered
    // addresses would still belong to the first world.
    ScriptedWorld(const ScriptedWorld&) = delete;
    ScriptedWorld& operator=(const ScriptedWorld&) = delete;

    core::ClassManager& classes() { return *m_classes; }
    // The object registered under the name; null when none.
    void* named(const std::string& name);

    // Registered by address, so library code must not use them once the world is gone. A test may
    // change their fields at any time, also after construction.
    ScriptedTimer timer;
    ScriptedGame game;
    ScriptedEffector effector;
    ScriptedModuleCourier courier;
    ScriptedServerUpdater updater;

private:
    // Created by the constructor and released by the destructor, whereas m_savedClasses is only
    // put back. Worlds that overlap must therefore end in the reverse order of their creation, or
    // the wrong manager is restored.
    core::ClassManager* m_classes;
    core::ClassManager* m_savedClasses;
};

// Every name the AI library publishes to the game.
extern const std::vector<std::string> kLibraryNames;

} // namespace ai::test

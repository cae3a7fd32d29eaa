/*
 * Builds a whole level in memory for tests that run several bots at once. The level registers a
 * player factory and an object environment with the scripted engine and then fetches the interface
 * table, so library code that looks up these interfaces reaches the doubles. Adding a player
 * creates a soldier, a world entry under a derived handle and a factory entry that must agree with
 * one another. Calls to the peer services end up in lists that tests compare afterwards. Time,
 * visibility and failures come from public fields, so nothing changes unless a test or the code
 * under test changes it.
 */
#pragma once
// A level with bots as the bot manager, AIMain and the couriers see it: the
// scripted game (clock, effector, module courier) with a player factory and
// an object environment, the settings, the bots' scripted world, players
// with a soldier each, and the peer services (strategic AI, squads, path
// following, messaging, sensing) recording what they are asked.

#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotPeerServices.h"
#include "BotFixtures.h"
#include "Core/ClassManager.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <sstream>

namespace ai::test {

// Creates no players itself. Entries come in through registerAIPlayer and live in a table whose
// address is lent to the base class, so base lookups see each change at once.
class ScriptedPlayerFactory final : public IAIPlayerFactory {
public:
    ScriptedPlayerFactory() { lendTable(m_table); }
    IAIPlayer* createAIPlayer(world::IPlayer*) override { return nullptr; }
    IAIPlayer* createAIPlayerByName(const std::string&) override { return nullptr; }
    IAIPlayer* createAIPlayerByIndex(int) override { return nullptr; }
    IAIPlayer* createDetachedAIPlayer() override { return nullptr; }
    int destroyAIPlayer(IAIPlayer* player) override
    {
        // Clears each slot holding the player and logs its index. The player itself is not
        // deleted, as the level owns it, so test references remain valid.
        for (IAIPlayer*& entry : m_table) {
            if (entry == player) {
                entry = nullptr;
                destroyed.push_back(player->getIndex());
            }
        }
        return 0;
    }
    int getPlayerIndexByName(const std::string&) override { return -1; }
    // The player's index is used as the slot directly, so it must be set beforehand and lie within
    // the table; a second player with the same index replaces the first.
    void registerAIPlayer(IAIPlayer* player) override { m_table[player->getIndex()] = player; }
    void unregisterAIPlayer(IAIPlayer* player) override { m_table[player->getIndex()] = nullptr; }
    IAIPlayer* const* getAIPlayers() override { return m_table; }
    int countAIPlayersOfTeam(int) override { return 0; }
    IAIPlayer* getLocalAIPlayer() override { return nullptr; }

    std::vector<int> destroyed;

private:
    IAIPlayer* m_table[kAIPlayerTableSize] = {};
};

class ScriptedEnvironment final : public IAIObjectEnvironment {
public:
    void collectAIObjectsInVolume(std::vector<IAIObject*>&, const math::Frustum&, IAIObjectPredicate*) override {}
    void collectAIObjectsNear(std::vector<IAIObject*>&, const math::Vec3&, float, IAIObjectPredicate*) override {}
    void collectAllAIObjects(std::vector<IAIObject*>&, IAIObjectPredicate*) override {}
    void getAIDestroyableObjects(std::vector<AIDestroyableObject>&) override {}
    void getPlayerIndexList(std::vector<int>&) override {}
    int countHumanPlayers() override { return humans; }
    void collectControlledAIObjects(std::vector<IAIObject*>&, IAIObjectPredicate*) override {}
    void collectControlledAIObjectsByPlayer(std::map<int, IAIObject*>& out, IAIObjectPredicate*) override
    {
        // Replaces the caller's map instead of adding to it.
        out = controlled;
    }
    IAIObject* getLocalPlayerVehicleAIObject() override { return nullptr; }
    bool getLocalPlayerPosition(math::Vec3& out) override
    {
        // The position is written even when the answer is false, so callers must go by the return
        // value.
        out = viewpoint;
        return hasViewpoint;
    }
    bool getLocalPlayerTransform(math::Mat4&) override { return false; }
    int getLocalPlayerIndex() override { return -1; }
    // This list stays empty; it does not follow humans, so a test that sets humans to 3 still gets
    // no indexes here.
    const std::vector<int>& getConnectedHumanPlayers() override { return m_humans; }
    bool playerExists(int index) override { return known.count(index) != 0; }
    int findNextConnectedHuman(int) override { return -1; }
    bool rayTestPoint(const math::Vec3&, const math::Vec3&, int, math::Vec3*) override { return false; }
    bool isLineBlocked(const math::Vec3&, const math::Vec3&, int, bool, bool&) override { return false; }
    // The nearest listed sphere the segment touches whose object is not
    // ignored; the hit is the segment's point nearest its centre.
    bool rayTestIgnoring(const math::Vec3& from, const math::Vec3& to, const int* ignored, int count,
                         math::Vec3* hit) override
    {
        ++rayTests;
        const math::Vec3 line = to - from;
        const float lengthSquared = line.lengthSquared();
        // Lies beyond the range 0 to 1 that t can take, so it also marks that nothing was hit.
        float best = 2.0f;
        for (const Blocker& b : blockers) {
            // A null list is treated as empty whatever count says, which keeps the end of the
            // range from being formed from a null pointer and a non-zero count.
            if (std::find(ignored, ignored + (ignored ? count : 0), b.id) != ignored + (ignored ? count : 0))
                continue;
            // From (0,0,0) to (10,0,0) with a centre at (4,0.3,0), t is 40 / 100 = 0.4. The
            // nearest point is (4,0,0), and its squared distance 0.09 is within 0.25 for radius
            // 0.5. A segment of no length uses t 0, avoiding a division by zero.
            float t = lengthSquared > 0.0f ? math::Vec3::dot(b.centre - from, line) / lengthSquared : 0.0f;
            // Keeps spheres beyond either end from being hit on the extended line; they are
            // measured from the end point instead.
            t = std::clamp(t, 0.0f, 1.0f);
            const math::Vec3 point = from + line * t;
            // Touching the surface counts as a hit. Of two spheres with equal t, the one listed
            // first wins.
            if (math::distanceSquared(point, b.centre) <= b.radius * b.radius && t < best) {
                best = t;
                // The output is optional, and it is left untouched when nothing is hit.
                if (hit)
                    *hit = point;
            }
        }
        return best <= 1.0f;
    }
    struct Blocker {
        int id = 0;
        math::Vec3 centre;
        float radius = 0.5f;
    };
    std::vector<Blocker> blockers;
    int rayTests = 0;
    // One answer for all positions.
    bool insideCombatArea = true;
    bool rayTestHeight(const math::Vec3&, const math::Vec3&, int, float&) override { return false; }
    bool canReachBallistically(IAIObject*, const math::Vec3&, const math::Vec3&, int) override { return false; }
    void getRandomSurfacePoint(IAIObject*, math::Vec3&, math::Vec3&) override {}
    bool getSoldierWeaponPose(math::Vec3&, math::Vec3&, IAIPlayer*) override { return false; }
    bool getSoldierWeaponPose2(math::Vec3&, math::Vec3&, IAIPlayer*) override { return false; }
    void getGroundBelow(IAIObject*, const math::Vec3&, float&, math::Vec3&, float&) override {}
    void getMobileSpawnerPositions(std::vector<math::Vec3>&) override {}
    IAIObject* getAIObjectByName(const std::string& name) override
    {
        // Failed lookups count as well, so a test can tell whether a missing object is being
        // searched for repeatedly.
        ++nameLookups;
        const auto found = named.find(name);
        return found != named.end() ? found->second : nullptr;
    }
    bool collectLevelGeometry(AIAreaRectangle&, std::vector<AIGeometryRecord>&, std::vector<AIGeometryRecord>&,
                              std::vector<AIDestroyableGeometry>&, std::vector<AIGeometryRecord>&,
                              std::vector<AIMeshRecord>&) override
    {
        return false;
    }
    bool collectGeometryInBox(const math::Vec3&, const math::Vec3&, AIAreaRectangle&, std::vector<AIGeometryRecord>&,
                              std::vector<AIGeometryRecord>&, std::vector<AIDestroyableGeometry>&,
                              std::vector<AIGeometryRecord>&, std::vector<AIMeshRecord>&) override
    {
        return false;
    }
    bool isObjectFree(int) override { return false; }
    void collectTeamOwnedObjects(std::vector<AITeamOwnedObject>&, int) override {}
    bool alwaysTrue(IAIObject*) override { return true; }
    bool refreshCombatAreas() override { return false; }
    bool isInsideCombatArea(const math::Vec3&) override { return insideCombatArea; }
    std::uint8_t getFirstAreaFlag() override { return 255; }
    void getFirstAreaPoints(std::list<math::Vec2>&) override {}
    void update() override { ++updates; }
    bool rayTestNearest(const math::Vec3&, const math::Vec3&, int, bool, bool&) override { return false; }

    int humans = 0;
    std::set<int> known;
    // The objects getAIObjectByName finds, and its calls.
    std::map<std::string, IAIObject*> named;
    int nameLookups = 0;
    std::map<int, IAIObject*> controlled;
    math::Vec3 viewpoint;
    bool hasViewpoint = false;
    int updates = 0;

private:
    std::vector<int> m_humans;
};

// Records what the library asks of the services beside the bot manager;
// a strategic AI is a number (its side) disguised as a pointer.
class ScriptedPeers final : public BotPeerServices {
public:
    ScriptedPeers() { setBotPeers(this); }
    ~ScriptedPeers() override { setBotPeers(nullptr); }

    // Turns the disguised pointer back into its number. Such a pointer must never be followed, as
    // there is no object behind it.
    static int sideOf(SAI* sai) { return static_cast<int>(reinterpret_cast<std::intptr_t>(sai)); }

    SAI* createSAI(int side, int, int, const math::Vec2&, const math::Vec2&) override
    {
        // Side 0 would come out as a null pointer and look like a failed creation, so sides need
        // to start from 1. Clearing makeSAIs produces that failure on purpose.
        return makeSAIs ? reinterpret_cast<SAI*>(static_cast<std::intptr_t>(side)) : nullptr;
    }
    void saiAddBot(SAI* sai, Bot& bot) override { note("sai-add", sideOf(sai), bot.getBotIndex()); }
    void saiRemoveBot(SAI* sai, Bot& bot) override { note("sai-remove", sideOf(sai), bot.getBotIndex()); }
    // Kept apart from calls, so the budget can be compared as a number and not as text.
    void saiUpdate(SAI* sai, double budget) override { saiSteps.emplace_back(sideOf(sai), budget); }
    void saiReconsiderBot(SAI* sai, int botIndex) override { note("sai-reconsider", sideOf(sai), botIndex); }
    bool hasStrategicObjects() override { return strategicObjects; }
    bool isPathFailed(Bot& bot) override { return failedPaths.count(bot.getBotIndex()) != 0; }
    void updateMessaging(Bot& bot, double) override { messaged.push_back(bot.getBotIndex()); }
    // Here the kind comes before the bot index, while the heard, threat and hit lines put the bot
    // first; expected strings must follow each order.
    void sendMessage(Bot& bot, int kind, int, int, double, int) override { note("message", kind, bot.getBotIndex()); }
    void heardObject(Bot& bot, int handle) override { note("heard", bot.getBotIndex(), handle); }
    void threatSeen(Bot& bot, int handle, const math::Vec3&, const math::Vec3&, bool direct, float) override
    {
        note(direct ? "hit" : "threat", bot.getBotIndex(), handle);
    }
    // The trailing 0 only fills the line format, so bot 3 gives "danger 3 0".
    void warnPathFollower(Bot& bot, const math::Vec3&, float) override { note("danger", bot.getBotIndex(), 0); }
    void noteRecentEvent(int key, int playerId, double) override { note("spotted", key, playerId); }
    void clearRecentEvents() override { calls.push_back("clear-events"); }
    void resetMines() override { calls.push_back("reset-mines"); }
    void updateMines() override { calls.push_back("mines"); }
    void updateAutoControllers() override { calls.push_back("auto-controllers"); }

    // Writes the name and two numbers separated by single spaces: side 1 and bot 3 passed by
    // saiAddBot become "sai-add 1 3".
    void note(const char* what, int a, int b)
    {
        std::ostringstream line;
        line << what << ' ' << a << ' ' << b;
        calls.push_back(line.str());
    }
    int count(const std::string& line) const
    {
        int n = 0;
        // Whole lines are compared, so "sai-add 1 3" does not count "sai-add 1 30", and a bare
        // name such as "mines" finds only calls logged without numbers.
        for (const std::string& call : calls)
            n += call == line ? 1 : 0;
        return n;
    }

    bool makeSAIs = true;
    bool strategicObjects = false;
    std::set<int> failedPaths;
    std::vector<int> messaged;
    std::vector<std::pair<int, double>> saiSteps;
    std::vector<std::string> calls;
};

// A game of players each with a soldier the bots' world knows under the
// handle 100 + player id.
class BotLevel {
public:
    // Registration has to come before fetch, which would otherwise find neither interface. The
    // casts make sure the stored pointer is the interface's own and not that of the derived class.
    explicit BotLevel(int maxBots = 8)
    {
        engine.classes().registerSimpleSingleton("IAIPlayerFactory", static_cast<IAIPlayerFactory*>(&factory));
        engine.classes().registerSimpleSingleton("IAIObjectEnvironment",
                                                  static_cast<IAIObjectEnvironment*>(&environment));
        AIInterfaceTable::fetch();
        settings.setMaxNumberOfBehaviours(4);
        settings.setMaxNBots(maxBots);
        settings.setNSides(2);
        settings.setVehicle("Infantery");
        world.realStep = 0.0;
    }

    // A player with a living soldier at (x, 0, z) of the side.
    TestPlayer& addPlayer(int id, int side, float x = 0.0f, float z = 0.0f)
    {
        // A deque does not move its elements when it grows at the end, so the soldier pointers
        // held by earlier players stay valid.
        objects.emplace_back();
        ScriptedAIObject& soldier = objects.back();
        soldier.team = side;
        soldier.place(x, 0.0f, z);
        // Each team knows the soldier by the same handle, so player 5 is 105 whichever side looks
        // it up.
        for (int team = 0; team <= 2; ++team)
            soldier.handles[team] = 100 + id;
        // Velocity, health and equipment type stay unavailable, as mobile, physical and equipment
        // keep their defaults. A test needing them changes world.vehicles[100 + id].
        ScriptedVehicle vehicle;
        vehicle.types = informationTypeBit(ITSoldier);
        // The position is stored twice, in the AI object and in the world entry, and nothing links
        // the two; a test that moves a soldier must update whichever the code under test reads, or
        // both.
        vehicle.position = math::Vec3(x, 0.0f, z);
        vehicle.side = side;
        vehicle.playerIndex = id;
        world.vehicles[100 + id] = vehicle;
        players.emplace_back();
        TestPlayer& player = players.back();
        player.index = id;
        player.team = side;
        player.name = "P" + std::to_string(id);
        player.vehicle = &soldier;
        // Comes after the index is set, because the factory files the player under that index.
        factory.registerAIPlayer(&player);
        environment.known.insert(id);
        return player;
    }

    ScriptedAIObject& soldierOf(int id)
    {
        // Goes through the factory table, so the id must still be registered; after
        // destroyAIPlayer the entry is null. The cast relies on addPlayer having put a
        // ScriptedAIObject there.
        return *static_cast<ScriptedAIObject*>(factory.getAIPlayer(id)->getVehicleAIObject());
    }

    // Declared first so that it is destroyed last, after the factory and environment registered
    // with it and after the bots' world.
    ScriptedWorld engine;
    ScriptedPlayerFactory factory;
    ScriptedEnvironment environment;
    AISettings settings;
    ScriptedBotWorld world;
    ScriptedPeers peers;
    std::deque<ScriptedAIObject> objects;
    std::deque<TestPlayer> players;
};

// A stand-in squad membership: the bot only tests for its presence.
inline BotSquadMember* someSquadMember()
{
    // A static object gives an address that is non-null and stays valid for the whole run. All
    // callers share it, so it cannot tell one bot's membership from another's.
    static char member;
    return reinterpret_cast<BotSquadMember*>(&member);
}

} // namespace ai::test

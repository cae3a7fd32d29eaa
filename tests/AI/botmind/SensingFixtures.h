#pragma once
// Scripted worlds for the sensing agent and the radio: targets by handle
// with what the bot's side knows of them, a viewer, rays blocked by boxes,
// a random draw the test sets; radio kinds the game knows, the broadcasts
// and spotted reports it received, players and their bots.

#include "AI/Main/Bot.h"
#include "AI/Main/RadioWorld.h"
#include "AI/Main/SensingAgent.h"
#include "AI/Main/SensingWorld.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace ai::test {

// An axis-aligned box that blocks rays.
struct RayBlocker {
    math::Vec3 min;
    math::Vec3 max;
    // Clips the segment against the box one axis at a time, keeping the stretch t0..t1 of it that
    // is inside so far, with 0 at from and 1 at to. For a box spanning x 4 to 6, a ray from x 0 to
    // 10 keeps 0.4..0.6; a ray ending at x 3 gets t0 = 1.33 over t1 = 1 and passes. Touching a
    // face blocks, and so does starting inside.
    bool blocks(const math::Vec3& from, const math::Vec3& to) const
    {
        float t0 = 0.0f, t1 = 1.0f;
        const float a[3] = {from.x, from.y, from.z};
        const float d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
        const float lo[3] = {min.x, min.y, min.z};
        const float hi[3] = {max.x, max.y, max.z};
        for (int i = 0; i < 3; ++i) {
            // A segment parallel to this pair of faces would divide by zero below. It either
            // misses the box for its whole length or leaves t0..t1 unchanged.
            if (d[i] == 0.0f) {
                if (a[i] < lo[i] || a[i] > hi[i])
                    return false;
                continue;
            }
            float u0 = (lo[i] - a[i]) / d[i];
            float u1 = (hi[i] - a[i]) / d[i];
            // Travelling towards the negative side meets the max face first, so the two are put in
            // order.
            if (u0 > u1)
                std::swap(u0, u1);
            t0 = std::max(t0, u0);
            t1 = std::min(t1, u1);
            if (t0 > t1)
                return false;
        }
        return true;
    }
};

class ScriptedSensingWorld : public SensingWorld {
public:
    double getGameTime() override { return gameTime; }
    // Each read returns the current value, then advances the clock by realStep. With a step of 0.5
    // the reads give 0, 0.5, 1; with the default step of 0 time stands still.
    double getRealTime() override
    {
        const double now = realTime;
        realTime += realStep;
        return now;
    }
    bool getViewer(const Bot&, SensingViewer& out) override
    {
        if (!hasViewer)
            return false;
        out = viewer;
        return true;
    }
    bool getTarget(int handle, int, SensingTarget& out) override
    {
        auto it = targets.find(handle);
        if (it == targets.end())
            return false;
        out = it->second;
        return true;
    }
    // Appends to out without clearing it, in ascending handle order because targets is a sorted
    // map.
    void findInCone(const SensingCone& cone, const TargetFilter& filter, std::vector<int>& out) override
    {
        ++coneQueries;
        for (const auto& [handle, target] : targets)
            if (cone.contains(target.position) && acceptTarget(filter, target))
                out.push_back(handle);
    }
    // direct is true even for a blocked ray, and the ray is counted either way. The ignore list
    // and the float have no effect here.
    bool isRayClear(const math::Vec3& from, const math::Vec3& to, const std::vector<int>&, float, bool& direct) override
    {
        ++rays;
        direct = true;
        for (const RayBlocker& blocker : blockers)
            if (blocker.blocks(from, to))
                return false;
        return true;
    }
    math::Vec3 samplePoint(int handle, int, int ray) override
    {
        math::Vec3 p = targets[handle].position;
        // Rays of one target differ in height only: ray 3 ends 0.3 above the position.
        p.y += 0.1f * static_cast<float>(ray);
        return p;
    }
    bool noteNoticed(int handle, int, double, float weight) override
    {
        // Repeated notices of one handle stay as separate entries, in call order.
        noticed.emplace_back(handle, weight);
        return true;
    }
    void setAttacked(int handle, int, bool attacked) override
    {
        if (attacked)
            attackedSet.insert(handle);
        else
            attackedSet.erase(handle);
    }
    float random() override { return draw; }
    float getPlayerSensingRange() override { return playerSensingRange; }
    void getSharingAgents(const Bot&, std::vector<SensingAgent*>& out) override
    {
        out.insert(out.end(), sharing.begin(), sharing.end());
    }

    // A soldier of side 2 at the position, seen and heard out to 200 m.
    SensingTarget& addSoldier(int handle, const math::Vec3& position)
    {
        // The reference stays valid while more soldiers are added, since map insertions move no
        // entries, so a test can keep it and adjust single fields.
        SensingTarget& t = targets[handle];
        t.side = 2;
        t.gameObjectId = handle + 1000;
        t.position = position;
        t.size = 1.0f;
        t.infantry = true;
        t.hasHealth = true;
        t.hasVisibility = true;
        t.visibleRange = 200.0f;
        t.hasNoise = true;
        t.noiseRange = 200.0f;
        // Taken once, at the call: advancing gameTime later makes this noise older.
        t.lastNoiseTime = gameTime;
        t.playerIndex = handle;
        t.playerAlive = true;
        return t;
    }

    double gameTime = 100.0;
    double realTime = 0.0;
    double realStep = 0.0;
    bool hasViewer = true;
    SensingViewer viewer;
    std::map<int, SensingTarget> targets;
    std::vector<RayBlocker> blockers;
    std::vector<std::pair<int, float>> noticed;
    std::set<int> attackedSet;
    // Not owned; the agents must outlive their use here.
    std::vector<SensingAgent*> sharing;
    float draw = 0.0f;
    float playerSensingRange = 1000.0f;
    int rays = 0;
    int coneQueries = 0;
};

struct Broadcast {
    int speaker, constant, messageInt, code, subject, side;
    std::uint8_t flag;
};

class ScriptedRadioWorld : public RadioWorld {
public:
    ScriptedRadioWorld()
    {
        // Kinds 0 to 21 exist except 9, for which getKind returns false. The first value is 100
        // plus the kind, 105 for kind 5.
        for (int kind = 0; kind < 22; ++kind)
            if (kind != 9)
                kinds[kind] = {100 + kind, 10.0f, 4.0f, 0.0f};
    }
    double getGameTime() override { return gameTime; }
    bool getKind(int kind, RadioKindData& data) override
    {
        auto it = kinds.find(kind);
        if (it == kinds.end())
            return false;
        data = it->second;
        return true;
    }
    void broadcast(int speaker, int constant, int messageInt, const RadioKindData& data, int subject, int side,
                   std::uint8_t flag) override
    {
        // Filled by position, so the order must match the fields of Broadcast; swapped ints would
        // still compile. Of the kind data only the code is kept.
        broadcasts.push_back({speaker, constant, messageInt, data.code, subject, side, flag});
    }
    bool playerExists(int index) override { return index >= 0 && index < 64; }
    bool isAIPlayer(int index) override { return aiPlayers.count(index) != 0; }
    // Looks only in bots, independently of aiPlayers, so a test needing both answers fills both.
    Bot* getBotOfPlayer(int index) override
    {
        auto it = bots.find(index);
        return it == bots.end() ? nullptr : it->second;
    }
    bool getPlayerView(int index, math::Vec3& position, math::Vec3& direction) override
    {
        auto it = views.find(index);
        if (it == views.end())
            return false;
        position = it->second.first;
        direction = it->second.second;
        return true;
    }
    void tellSeats(int index, int value) override { seats.emplace_back(index, value); }
    bool getVehicleState(const Bot&, RadioVehicleState& state) override
    {
        // Copied out even when exists is false.
        state = vehicle;
        return state.exists;
    }
    bool getSpottedTarget(int handle, int, RadioSpottedTarget& target) override
    {
        auto it = spotted.find(handle);
        if (it == spotted.end())
            return false;
        target = it->second;
        return true;
    }
    // Replaces the contents of out, where getSharingAgents appends.
    void getStrategicObjectPositions(std::vector<math::Vec3>& out) override { out = strategic; }
    void reportSpotted(int reporter, int handle, int side) override { reports.push_back({reporter, handle, side}); }

    double gameTime = 100.0;
    std::map<int, RadioKindData> kinds;
    std::vector<Broadcast> broadcasts;
    std::set<int> aiPlayers;
    std::map<int, Bot*> bots;
    std::map<int, std::pair<math::Vec3, math::Vec3>> views;
    std::vector<std::pair<int, int>> seats;
    RadioVehicleState vehicle;
    std::map<int, RadioSpottedTarget> spotted;
    std::vector<math::Vec3> strategic;
    // Each entry holds reporter, handle and side, in that order.
    std::vector<std::vector<int>> reports;
};

} // namespace ai::test

#pragma once
// A bot of the pattern fixture armed for the fire behaviours: its sensing
// records, threat times and whether its plan runs are the test's; its own
// object carries an armament of scripted weapons; enemies are placed for
// side 2 and seen through records the test writes.

#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotBehaviourPattern/BBFire.h"
#include "AI/AIBotBehaviourPattern/InfantryFirePattern.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/TargetRecord.h"
#include "PatternFixtures.h"
#include "PlanWalk.h"

#include <deque>
#include <map>
#include <regex>
#include <vector>

namespace ai::test {

class FireBot final : public Bot {
public:
    FireBot(IAIPlayer* player, InterpreterTable* table)
        : Bot(player, 0, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), table, 1, nullptr, nullptr,
              false)
    {
    }
    const std::map<int, TargetRecord>* getSensingRecords() const override { return &records; }
    TargetRecord* getSensingRecord(int handle) const override
    {
        auto it = records.find(handle);
        return it == records.end() ? nullptr : &it->second;
    }
    bool sensingTest(int key, double& time) const override
    {
        auto it = threats.find(key);
        if (it == threats.end())
            return false;
        time = it->second;
        return true;
    }
    bool isPlanRunning() const override { return running; }

    mutable std::map<int, TargetRecord> records;
    std::map<int, double> threats;
    bool running = false;
};

class FireFixture : public PatternFixture {
public:
    static constexpr int kFire = 6;

    FireFixture()
    {
        bot = std::make_unique<FireBot>(&player, &table);
        fireBot = static_cast<FireBot*>(bot.get());
    }

    // A scripted weapon in the next armament slot (before arming).
    ScriptedWeapon& weapon(int type, float strength = 1.0f)
    {
        weapons.emplace_back();
        ScriptedWeapon& w = weapons.back();
        w.weaponType = type;
        w.throughTransparent = true;
        for (float& s : w.strengths)
            s = strength;
        armament.weapons[weapons.size() - 1] = &w;
        return w;
    }
    // The bot's own object with the weapons made so far.
    PlacedObject& arm(std::uint32_t types, const math::Vec3& at = math::Vec3())
    {
        PlacedObject& o = placeOwn(types, at);
        // Aiming and driving share an input, as a soldier's do.
        o.control.drive = 0x3;
        o.control.aim = 0x6;
        o.object.armament = &armament;
        factory->createComponent(o.handle, PITArmament, true);
        me = &o;
        return o;
    }
    // An own object that cannot move (no Mobile part).
    PlacedObject& armFixed(std::uint32_t types, const math::Vec3& at = math::Vec3())
    {
        fixed.emplace_back();
        PlacedObject& o = fixed.back();
        o.object.physical = &o.physical;
        o.object.controlInfo = &o.control;
        o.object.unit = &o.unit;
        o.object.armament = &armament;
        o.unit.equipment = 3;
        o.object.place(at.x, at.y, at.z);
        o.object.objectId = 90;
        o.handle = record(o.object, types, 1, {PITUnit, PITPhysical, PITControlInfo, PITArmament});
        own(o.handle);
        me = &o;
        return o;
    }
    // The target stands on polygon 5 of island 0 of the bot's map, at its
    // position.
    void onMesh(PlacedObject& o)
    {
        MobilePathState path;
        path.currentMap = {0, 5, o.object.getPosition()};
        path.otherMapA = path.otherMapB = path.currentMap;
        at(o.handle)->getMobile()->setPathRecords(path);
    }
    // An enemy (side 2) of the strength type at the point, seen now.
    PlacedObject& enemy(const math::Vec3& at, int strengthType = 0, std::uint32_t types = bit(ITSoldier))
    {
        PlacedObject& o = place(types, at, math::Vec3(), 1.0f, 2);
        o.physical.strengthType = strengthType;
        // The handle for the bot's side names the same record.
        o.object.handles[1] = o.handle;
        see(o.handle, at);
        return o;
    }
    TargetRecord& see(int handle, const math::Vec3& at)
    {
        TargetRecord& r = fireBot->records[handle];
        r.handle = handle;
        r.position = at;
        r.flags = TFNoticed | TFVisible;
        r.lastSeenTime = world.timer.gameTime;
        return r;
    }

    std::unique_ptr<Behaviour> fire(bool infantery = false)
    {
        return build(infantery ? *makeFireInfanteryBuilder() : *makeFireBuilder(), "BBPFireInfantery", kFire);
    }
    static BBFire& asFire(Behaviour& b) { return static_cast<BBFire&>(b); }
    static BBPFireInfantery& pattern(Behaviour& b) { return static_cast<BBPFireInfantery&>(*b.getPattern()); }

    // Every statement of the class in the plan, depth first through
    // combiners, wrappers, Ifs and Whiles.
    template <class T>
    static std::vector<T*> all(BAPStatement* s)
    {
        return test::all<T>(s);
    }
    // The plan text with the shared conditions' holder addresses masked.
    static std::string plainText(const BAPStatement* s)
    {
        return std::regex_replace(text(s), std::regex("[0-9a-fA-F]{16}"), "@");
    }

    ScriptedArmament armament;
    std::deque<ScriptedWeapon> weapons;
    std::deque<PlacedObject> fixed;
    PlacedObject* me = nullptr;
    FireBot* fireBot = nullptr;
};

} // namespace ai::test

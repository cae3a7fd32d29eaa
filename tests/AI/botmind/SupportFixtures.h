#pragma once
// A bot of the pattern fixture among the objects of its side for the
// support behaviours: the information environment holds every placed unit,
// objects carry armaments of scripted weapons, the bot world lists the
// items of an object's armament (so the bot knows its medic, ammunition,
// repair and revive items), players of the game's table are humans or
// computer players, and the bot has a radio whose inbox the test fills.

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/LibraryBotWorld.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/WeaponInformation.h"
#include "NavExportWorld.h"
#include "PatternFixtures.h"
#include "SensingFixtures.h"

#include <deque>
#include <memory>

namespace ai::test {

// The library's bot world, with the items an object's armament carries.
class ArmedBotWorld final : public LibraryBotWorld {
public:
    int getItemCount(int handle) override
    {
        ObjectInformation* record = getRecord(handle);
        ArmamentInformation* armament = record ? record->getArmament() : nullptr;
        return armament ? static_cast<int>(armament->getWeaponHandles().size()) : 0;
    }
    bool getItem(int handle, int index, BotArmamentItem& item) override
    {
        ObjectInformation* record = getRecord(handle);
        ArmamentInformation* armament = record ? record->getArmament() : nullptr;
        const WeaponInformation* weapon = armament ? plan::weapon(armament->getWeaponHandle(index)) : nullptr;
        if (!weapon)
            return false;
        item.weaponHandle = armament->getWeaponHandle(index);
        item.weaponType = weapon->getWeaponType();
        item.selectInput = weapon->getActivateInput();
        return true;
    }
};

class SupportFixture : public PatternFixture {
public:
    SupportFixture()
    {
        world.classes().registerSimpleSingleton("IAITerrain", static_cast<IAITerrain*>(&terrain));
        AIInterfaceTable::fetch();
        if (!InformationEnvironment::instance())
            m_environment = std::make_unique<InformationEnvironment>(
                InformationEnvironmentFrame{-1000.0f, -1000.0f, 2000.0f, 2000.0f, 16, 2},
                &objectInformationTable()->table());
        setBotWorld(&items);
        // The running AI builds the response curves at start.
        PredefinedCurves::buildFirst();
        PredefinedCurves::buildThird();
        radio.gameTime = world.timer.gameTime;
        bot->setMessaging(std::make_unique<BotMessaging>(*bot, radio));
        player.index = 7;
    }
    ~SupportFixture() { setBotWorld(&botWorld); }

    // A unit of the types for the side, entered in the environment.
    PlacedObject& unit(std::uint32_t types, const math::Vec3& at, int side = 1)
    {
        PlacedObject& o = place(types, at, math::Vec3(), 1.0f, side);
        InformationEnvironment::instance()->addObject(side, true, o.handle);
        return o;
    }
    // A soldier of the side whose player has the id (-1: nobody's);
    // human players are not computer players.
    PlacedObject& soldier(const math::Vec3& at, int playerId, bool human, float health = 1.0f, int side = 1)
    {
        PlacedObject& o = unit(bit(ITSoldier), at, side);
        o.physical.hitPoints = 100.0f * health;
        if (playerId >= 0) {
            o.unit.occupied = true;
            o.unit.driver = playerId;
            playerFor(playerId, human, &o.object);
        }
        return o;
    }
    TestPlayer& playerFor(int id, bool human, ScriptedAIObject* object)
    {
        m_players.emplace_back();
        TestPlayer& p = m_players.back();
        p.index = id;
        p.isAIPlayer = !human;
        p.vehicle = object;
        players.entries[id] = &p;
        return p;
    }
    // Gives the object an armament of weapons of the types (each with the
    // range); answers the first weapon.
    ScriptedWeapon& arm(PlacedObject& o, std::initializer_list<int> types, float range = 100.0f)
    {
        m_armaments.emplace_back();
        ScriptedArmament& armament = m_armaments.back();
        armament.current = -1;
        ScriptedWeapon* first = nullptr;
        int slot = 0;
        for (int type : types) {
            m_weapons.emplace_back();
            ScriptedWeapon& w = m_weapons.back();
            w.weaponType = type;
            w.maxRange = range;
            w.activateInput = 14 + slot;
            armament.weapons[static_cast<std::size_t>(slot++)] = &w;
            if (!first)
                first = &w;
        }
        o.object.armament = &armament;
        factory->createComponent(o.handle, PITArmament, true);
        if (at(o.handle) == at(bot->getVehicleHandle()))
            bot->refreshItemIndexes();
        return *first;
    }
    ScriptedArmament& armamentOf(PlacedObject& o) { return *static_cast<ScriptedArmament*>(o.object.armament); }
    // A radio message of the kind from the player (value 1).
    void ask(int kind, int playerId) { bot->getMessaging()->receive(kind, 1, playerId, false); }

    ExportTerrain terrain;
    ArmedBotWorld items;
    ScriptedRadioWorld radio;

private:
    std::unique_ptr<InformationEnvironment> m_environment;
    std::deque<ScriptedArmament> m_armaments;
    std::deque<ScriptedWeapon> m_weapons;
    std::deque<TestPlayer> m_players;
};

} // namespace ai::test

#pragma once
// A fixture for the supply depot, supply object, target and remote-control
// tests: the template world with the game template module, recording supply
// rules, a player manager with stand-in players, and the stand-in targets of
// SupplyWorld.h.

#include "../Base/TemplateTestSupport.h"
#include "GameTemplateWorld.h"
#include "SupplyWorld.h"

#include "../../../Scene/Object/NeutralControlObject.h"
#include "../../../Scene/Object/NeutralPlayer.h"
#include "../../../Scene/Object/NeutralPlayerManager.h"
#include "Game/Objects/Game/SupplyRules.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace supplytest {

class SupplyFixture : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        gametemplatetest::GameTemplates::registerCommands();
        TemplateFixture::SetUp();
        gameTemplates.start(*this);
        game::setSupplyRules(&rules);
        // Kept so that TearDown can put back whatever manager was installed before the test.
        savedPlayers = world::g_playerManager;
        world::g_playerManager = &playerManager;
        run("ObjectTemplate.create PlayerControlObject supplyTestJeep\nObjectTemplate.vehicleCategory VCLand\n"
            "ObjectTemplate.create PlayerControlObject supplyTestBoat\nObjectTemplate.vehicleCategory VCSea\n"
            "ObjectTemplate.create Soldier supplyTestSoldier");
    }
    void TearDown() override
    {
        for (world::IObject* object : made) {
            object->setExtension(world::kExtArmor, nullptr);
            objects->deleteObject(object);
        }
        objects->processDestroyedObjects();
        // Only the weapons are touched here, since the keys are targets already handed over for
        // deletion.
        for (auto& entry : weaponsOf)
            entry.second->release();
        world::g_playerManager = savedPlayers;
        game::setSupplyRules(nullptr);
        gameTemplates.stop(*this);
        TemplateFixture::TearDown();
    }

    // A target of the named template at (x, 0, z), with one weapon and its
    // armor.
    SupplyTarget* target(const std::string& templateName, float x, float z, int team)
    {
        auto* t = new SupplyTarget(templates->findTemplate(templateName));
        objects->registerObject(t);
        t->setAbsolutePosition(math::Vec3(x, 0.0f, z));
        t->team = team;
        t->setExtension(world::kExtArmor, &t->armor);
        auto* weapon = new SupplyWeapon();
        t->weapons.push_back(weapon);
        // Gives tests the weapon by its own type and lets TearDown release it.
        weaponsOf[t] = weapon;
        made.push_back(t);
        return t;
    }
    // A player of the team whose soldier is a target at (x, z).
    SupplyTarget* soldier(float x, float z, int team)
    {
        SupplyTarget* s = target("supplyTestSoldier", x, z, team);
        // Name and number come from the count before insertion: the first player is p0 with 0, the
        // second p1 with 1.
        auto player = std::make_unique<SoldierPlayer>("p" + std::to_string(players.size()),
                                                      static_cast<int>(players.size()), team);
        player->soldier = s;
        // The manager gets a bare pointer; the fixture's players list owns the player.
        playerManager.players.push_back(player.get());
        players.push_back(std::move(player));
        return s;
    }
    SupplyTarget* vehicle(const std::string& templateName, float x, float z, int team)
    {
        SupplyTarget* v = target(templateName, x, z, team);
        // The rules report vehicles from this map, keyed by object id; soldiers are not entered.
        rules.pcos[static_cast<int>(v->getObjectId())] = v;
        return v;
    }
    // Returns null when creation fails. The object is not added to made.
    world::IObject* create(const std::string& templateName, float x = 0.0f, float z = 0.0f)
    {
        world::IObject* object = objects->createObject(templates->findTemplate(templateName), 0, nullptr);
        if (object)
            object->setAbsolutePosition(math::Vec3(x, 0.0f, z));
        return object;
    }
    // Runs the object manager's timed events for the seconds, in steps of a
    // thirtieth.
    void advance(float seconds)
    {
        // Rounds to the nearest step: 0.5 seconds gives 15 updates, 0.01 gives none.
        const int steps = static_cast<int>(std::lround(seconds * 30.0f));
        for (int i = 0; i < steps; ++i)
            objects->update(1.0f / 30.0f, 0, 0);
    }

    class SoldierPlayer final : public worldtest::NeutralPlayer {
    public:
        using NeutralPlayer::NeutralPlayer;
        world::IObject* getDefaultVehicle() override { return soldier; }
        world::IObject* soldier = nullptr;
    };

    gametemplatetest::GameTemplates gameTemplates;
    RecordingSupplyRules rules;
    worldtest::NeutralPlayerManager playerManager;
    world::IPlayerManager* savedPlayers = nullptr;
    std::vector<std::unique_ptr<SoldierPlayer>> players;
    std::vector<world::IObject*> made;
    std::map<world::IObject*, SupplyWeapon*> weaponsOf;
};

} // namespace supplytest

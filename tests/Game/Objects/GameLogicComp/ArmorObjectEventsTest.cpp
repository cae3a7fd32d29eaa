// What an armored object does with the events its armor raises: the radio
// hears of destruction and of the return from a wreck once each, an object
// without armor ignores them, and the removal event goes to the game server
// on a server only.

#include "TemplateComponentTestSupport.h"
#include "../../../Scene/Object/WorldTestObjects.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/Objects/GameLogicComp/ArmorRules.h"
#include "Game/Objects/GameLogicComp/GameLogicComponentRules.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/WorldServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ArmorEventsArmorRules final : public game::IArmorRules {
public:
    bool isServer() override { return true; }
    int gameStatus() override { return 1; }
    void sendDamage(const game::ArmorDamage&) override {}
    void requestExplosion(const game::ArmorExplosion&) override {}
    void removeObject(world::IObject*) override {}
    bool isTitanPart(world::IObject*) override { return false; }
    float assistPercentage() override { return 50.0f; }
    // Puts the water surface far down, so that water takes no part in the hit points a test sets.
    float waterHeight(const math::Vec3&) override { return -10000.0f; }
    int networkIdOf(world::IObject*) override { return 1; }
    void sendRevived(int) override {}
};

// Every object is of team 2; messages are kept as "team:text".
class ArmorEventsRadioRules final : public game::IGameLogicComponentRules {
public:
    bool isServer() override { return true; }
    int objectTeam(world::IObject*) override { return 2; }
    // Differs from the object's own team 2, so the list shows which side a message went to:
    // "2:DOWN" is the owner's, "1:GOT_IT" the attacker's.
    int attackerTeam(world::IObject*) override { return 1; }
    bool changeObjectTeam(world::IObject*, world::IObject*, int) override { return false; }
    void postRadioMessage(int team, const std::string& message, world::IObject*) override
    {
        messages.push_back(std::to_string(team) + ":" + message);
    }
    bool driverTakesMessages(world::IObject*) override { return false; }
    void sendDriverRadioMessage(world::IObject*, const std::string&, bool) override {}

    std::vector<std::string> messages;
};

class ArmorEventsGame final : public worldtest::TestGame {
public:
    // Only notes the pointer and reports success. The object stays alive, so a test can send it
    // further events and TearDown can still release it.
    bool destroyObject(world::IObject* object) override
    {
        destroyed.push_back(object);
        return true;
    }
    std::vector<world::IObject*> destroyed;
};

class ArmorObjectEventsTest : public componenttest::TemplateComponentsFixture {
protected:
    // The services are global pointers to members of this fixture, and they are set before a test
    // creates its first object.
    void SetUp() override
    {
        TemplateComponentsFixture::SetUp();
        game::setArmorRules(&armorRules);
        game::setGameLogicComponentRules(&radioRules);
        world::setWorldGame(&worldGame);
        core::setTick(1000);
    }
    // Clears the global pointers before the members they point to go away, then gives up the
    // objects while the templates' fixture still stands. The tick is global too and goes back to 0
    // for the next test.
    void TearDown() override
    {
        world::setWorldGame(nullptr);
        game::setGameLogicComponentRules(nullptr);
        game::setArmorRules(nullptr);
        for (world::IObject* object : made)
            object->release();
        TemplateComponentsFixture::TearDown();
        core::setTick(0);
    }

    // An object of a new template "tower" with a radio and, when asked, an
    // armor of 10 hit points.
    world::IObject* tower(bool withArmor)
    {
        templates->deleteTemplates(false);
        // The commands after the create line act on the template it made active. Without armor the
        // middle part is an empty string and the radio keeps all its texts.
        run(std::string("ObjectTemplate.create SimpleObject tower\n") +
            (withArmor ? "ObjectTemplate.createComponent Armor\nObjectTemplate.armor.maxHitPoints 10\n"
                         "ObjectTemplate.armor.hitPoints 10\nObjectTemplate.armor.wreckHitPoints 20\n"
                       : "") +
            "ObjectTemplate.createComponent Radio\nObjectTemplate.radio.damageMessage HIT\n"
            "ObjectTemplate.radio.destroyedMessage DOWN\nObjectTemplate.radio.enemyDestroyedMessage GOT_IT\n"
            "ObjectTemplate.radio.repairedMessage UP");
        world::IObject* object = templates->findTemplate("tower")->createObject();
        if (object)
            made.push_back(object);
        return object;
    }

    static game::ArmorGLComp* armorOf(world::IObject* object)
    {
        // The second argument asks for the object extension interface, so the result is taken as
        // that type first and then cast down. static_cast checks nothing: the class id has to
        // match the type named here.
        auto* armor = static_cast<game::ArmorGLComp*>(static_cast<world::IObjectExtension*>(
            object->getExtension(game::kClassIdArmorRuntime, world::kIdObjectExtension)));
        if (armor)
            armor->attach(object);
        // Lets time pass between attaching the armor and the first change a test makes to it.
        core::advanceTicks(30);
        return armor;
    }

    ArmorEventsArmorRules armorRules;
    ArmorEventsRadioRules radioRules;
    ArmorEventsGame worldGame;
    // Holds one reference for each object that tower() made, given back in TearDown.
    std::vector<world::IObject*> made;
};

TEST_F(ArmorObjectEventsTest, TheRadioHearsDestructionAndRestorationOnceEach)
{
    world::IObject* object = tower(true);
    ASSERT_NE(object, nullptr);
    game::ArmorGLComp* armor = armorOf(object);
    ASSERT_NE(armor, nullptr);

    // Going from 10 to -1 crosses zero and gives two messages, one for each team.
    armor->setHitPoints(-1.0f);
    armor->setHitPoints(-5.0f); // still a wreck: no second message
    EXPECT_EQ(radioRules.messages, (std::vector<std::string>{"2:DOWN", "1:GOT_IT"}));

    // Coming back above zero tells the owner's team only. The next fall is a new destruction, so
    // both messages come again; the list is never cleared and shows all five in order.
    armor->setHitPoints(5.0f);
    armor->setHitPoints(-1.0f);
    EXPECT_EQ(radioRules.messages, (std::vector<std::string>{"2:DOWN", "1:GOT_IT", "2:UP", "2:DOWN", "1:GOT_IT"}));
}

TEST_F(ArmorObjectEventsTest, AnObjectWithoutArmorIgnoresTheArmorEvents)
{
    world::IObject* object = tower(false);
    ASSERT_NE(object, nullptr);
    // The radio has its texts here, so the silence comes from the missing armor and not from empty
    // messages.
    object->handleEvent(24, 0, 0);
    object->handleEvent(25, 0, 0);
    EXPECT_TRUE(radioRules.messages.empty());
}

TEST_F(ArmorObjectEventsTest, TheRemovalEventDestroysTheObjectThroughTheServerOnly)
{
    world::IObject* object = tower(false);
    ASSERT_NE(object, nullptr);
    // Both rule stubs go on answering that this is a server; the flag of the world game alone
    // changes between the two calls.
    worldGame.server = false;
    object->handleEvent(33, 0, 0);
    EXPECT_TRUE(worldGame.destroyed.empty());
    worldGame.server = true;
    object->handleEvent(33, 0, 0);
    EXPECT_EQ(worldGame.destroyed, (std::vector<world::IObject*>{object}));
}

} // namespace

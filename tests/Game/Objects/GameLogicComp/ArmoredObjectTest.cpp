// What an armored object does with the events its armor raises: the radio
// hears of destruction and of the return from a wreck once each, an object
// without armor ignores them, and the removal event goes to the game server
// on a server only. And the armor's values travelling in the object's
// network state from a server object to a client object.

#include "TemplateComponentTestSupport.h"
#include "../../../Scene/Object/WorldTestObjects.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/Objects/GameLogicComp/ArmorRules.h"
#include "Game/Objects/GameLogicComp/GameLogicComponentRules.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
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
    // Keeps water out of play: with the surface this far down, hit points change only where a test
    // changes them.
    float waterHeight(const math::Vec3&) override { return -10000.0f; }
    int networkIdOf(world::IObject*) override { return 1; }
    void sendRevived(int) override {}
};

// Every object is of team 2; messages are kept as "team:text".
class ArmorEventsRadioRules final : public game::IGameLogicComponentRules {
public:
    bool isServer() override { return true; }
    int objectTeam(world::IObject*) override { return 2; }
    // Has to differ from team 2 above, or the message to the attacker's side could not be told
    // from the owner's by its prefix.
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
    // Records the call without destroying anything, since the object still belongs to the fixture,
    // which releases it at the end.
    bool destroyObject(world::IObject* object) override
    {
        destroyed.push_back(object);
        return true;
    }
    std::vector<world::IObject*> destroyed;
};

class ArmorObjectEventsTest : public componenttest::TemplateComponentsFixture {
protected:
    // Objects reach these services through global pointers, so they are in place before a test
    // calls tower().
    void SetUp() override
    {
        TemplateComponentsFixture::SetUp();
        game::setArmorRules(&armorRules);
        game::setGameLogicComponentRules(&radioRules);
        world::setWorldGame(&worldGame);
        core::setTick(1000);
    }
    // Undoes SetUp: the global pointers go first because they lead to members of this fixture, and
    // the objects are released before the base class takes down what they were built from.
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
    world::IObject* tower(bool withArmor, bool fresh = true)
    {
        // A fresh tower removes all earlier templates. Otherwise they stay, the create line is
        // left out, and the commands go to the template that is active at that moment.
        if (fresh)
            templates->deleteTemplates(false);
        // The texts are joined into one script, so each part but the last has to end with a line
        // break.
        run(std::string(fresh ? "ObjectTemplate.create SimpleObject tower\n" : "") +
            (withArmor ? "ObjectTemplate.createComponent Armor\nObjectTemplate.armor.maxHitPoints 10\n"
                         "ObjectTemplate.armor.hitPoints 10\nObjectTemplate.armor.wreckHitPoints 20\n"
                       : "") +
            "ObjectTemplate.createComponent Radio\nObjectTemplate.radio.damageMessage HIT\n"
            "ObjectTemplate.radio.destroyedMessage DOWN\nObjectTemplate.radio.enemyDestroyedMessage GOT_IT\n"
            "ObjectTemplate.radio.repairedMessage UP\nObjectTemplate.armor.empDamageNumStep 5\n"
            "ObjectTemplate.armor.empLevelTime 0");
        world::IObject* object = templates->findTemplate("tower")->createObject();
        if (object)
            made.push_back(object);
        return object;
    }

    static game::ArmorGLComp* armorOf(world::IObject* object)
    {
        // Asked for as an object extension, so it is cast to that interface before the step down
        // to the armor class. The class id is the only thing that vouches for the second cast.
        auto* armor = static_cast<game::ArmorGLComp*>(static_cast<world::IObjectExtension*>(
            object->getExtension(game::kClassIdArmorRuntime, world::kIdObjectExtension)));
        if (armor)
            armor->attach(object);
        // The clock is shared, so each call moves it for all objects, also when no armor was
        // found.
        core::advanceTicks(30);
        return armor;
    }

    ArmorEventsArmorRules armorRules;
    ArmorEventsRadioRules radioRules;
    ArmorEventsGame worldGame;
    // Whoever creates an object without tower() has to add it here, or its reference is never
    // given back.
    std::vector<world::IObject*> made;
};

TEST_F(ArmorObjectEventsTest, TheRadioHearsDestructionAndRestorationOnceEach)
{
    world::IObject* object = tower(true);
    ASSERT_NE(object, nullptr);
    game::ArmorGLComp* armor = armorOf(object);
    ASSERT_NE(armor, nullptr);

    // The armor starts at 10. The step to -1 makes it a wreck and brings both messages; the step
    // to -5 stays below zero and brings none.
    armor->setHitPoints(-1.0f);
    armor->setHitPoints(-5.0f); // still a wreck: no second message
    EXPECT_EQ(radioRules.messages, (std::vector<std::string>{"2:DOWN", "1:GOT_IT"}));

    // Above zero the armor is whole again and can be destroyed anew, so "once" holds for each
    // crossing and not for the object's whole life.
    armor->setHitPoints(5.0f);
    armor->setHitPoints(-1.0f);
    EXPECT_EQ(radioRules.messages, (std::vector<std::string>{"2:DOWN", "1:GOT_IT", "2:UP", "2:DOWN", "1:GOT_IT"}));
}

TEST_F(ArmorObjectEventsTest, AnObjectWithoutArmorIgnoresTheArmorEvents)
{
    world::IObject* object = tower(false);
    ASSERT_NE(object, nullptr);
    // Sent straight to the object, as there is no armor to raise them. The radio is present with
    // its texts, so it would have something to say.
    object->handleEvent(24, 0, 0);
    object->handleEvent(25, 0, 0);
    EXPECT_TRUE(radioRules.messages.empty());
}

TEST_F(ArmorObjectEventsTest, TheRemovalEventDestroysTheObjectThroughTheServerOnly)
{
    world::IObject* object = tower(false);
    ASSERT_NE(object, nullptr);
    // The same event goes to the same object twice, and only this flag differs. The list must then
    // hold the object once, from the second call.
    worldGame.server = false;
    object->handleEvent(33, 0, 0);
    EXPECT_TRUE(worldGame.destroyed.empty());
    worldGame.server = true;
    object->handleEvent(33, 0, 0);
    EXPECT_EQ(worldGame.destroyed, (std::vector<world::IObject*>{object}));
}

TEST_F(ArmorObjectEventsTest, TheArmorsValuesTravelInTheNetworkStateAndApplyOnTheClient)
{
    world::IObject* serverObject = tower(true);
    // Made directly from the template: another tower() call would by default delete the templates
    // and build a new one. Both objects thus share the same armor settings.
    world::IObject* clientObject = templates->findTemplate("tower")->createObject();
    ASSERT_NE(serverObject, nullptr);
    ASSERT_NE(clientObject, nullptr);
    made.push_back(clientObject);
    game::ArmorGLComp* serverArmor = armorOf(serverObject);
    game::ArmorGLComp* clientArmor = armorOf(clientObject);
    ASSERT_NE(serverArmor, nullptr);
    ASSERT_NE(clientArmor, nullptr);

    // Both states use this one info object, so it is released last, after the two states.
    auto* info = new net::NetworkableInfo();
    auto* serverState = new game::SimpleObjectNetworkable();
    auto* clientState = new game::SimpleObjectNetworkable();
    serverState->attach(serverObject);
    clientState->attach(clientObject);
    serverState->setInfo(info);
    clientState->setInfo(info);

    // Hit points go rounded up; below zero the client's armor becomes a
    // wreck as the server's did.
    struct Row {
        float hitPoints;
        int empLevel;
        float clientHitPoints;
        bool wreck;
    };
    // Each update is read with a later time than the one before: 1100, 1200, then 1300.
    float time = 1000.0f;
    // Rounding up goes towards the larger number also below zero: 7.2 becomes 8, but -4.5 becomes
    // -4 and not -5. The third row follows a wreck, so it also checks that the client's armor
    // comes back.
    for (const Row& row : {Row{7.2f, 3, 8.0f, false}, Row{-4.5f, 5, -4.0f, true}, Row{3.0f, 0, 3.0f, false}}) {
        serverArmor->setHitPoints(row.hitPoints);
        serverArmor->setEmpLevel(row.empLevel);
        std::uint32_t mask = 0;
        // The hit points differ from row to row, so each capture has to report them as changed.
        serverState->captureState(mask);
        EXPECT_TRUE(mask & game::SimpleObjectNetworkable::kHitPoints) << row.hitPoints;
        net::BitStream out(512);
        // The full mask is passed here, not the captured one, so the write is not narrowed to the
        // values that just changed.
        ASSERT_TRUE(serverState->writeUpdate(out, nullptr, 0xFFFFFFFFu, 3)) << row.hitPoints;
        net::BitStream in(512);
        // The position counts bits and the reader wants bytes, so a partly filled last byte counts
        // as a whole one: 17 bits give (17 + 7) / 8 = 3 bytes.
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        ASSERT_TRUE(clientState->readUpdate(in, time += 100.0f, false, nullptr, 3)) << row.hitPoints;
        // The client keeps the rounded value, so in the second row it holds -4 while the server's
        // armor is at -4.5. Both are below zero and agree on being a wreck.
        EXPECT_FLOAT_EQ(clientArmor->getHitPoints(), row.clientHitPoints) << row.hitPoints;
        EXPECT_EQ(clientArmor->getEmpLevel(), row.empLevel) << row.hitPoints;
        EXPECT_EQ(clientArmor->isWreck(), row.wreck) << row.hitPoints;
    }

    // The states let go before TearDown releases the objects they are attached to.
    serverState->release();
    clientState->release();
    info->release();
}

} // namespace

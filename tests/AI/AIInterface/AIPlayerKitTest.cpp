// The AI player over the game's own player: what it forwards (seat, spawn
// group, AI flag and input record, score, camouflage, kit item words, the
// vehicle's control value), the kill through the game logic, the kit items
// it reads, and the random choice of a bot's kit items, against a python3
// model of the choice over the same generator draws.

#include "AIObjectWorld.h"
#include "NeutralPlayerManager.h"

#include "../../Game/GameLogic/NeutralGameLogic.h"
#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "Core/Math/Random.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/Objects/Game/ItemContainerTemplate.h"
#include "Game/Objects/Game/ItemTemplate.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "NeutralTemplateManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IPlayerControlObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace aiplayerkittest {

using ai::test::AIObjectWorld;

// Runs a real game::Player behind ai::AIPlayer while the player manager, the game logic and the
// world queries are test doubles. The AIPlayerKitTest fixture puts the doubles into global
// pointers before each test and takes them out afterwards, together with the shared random state.
// A kit test fills world.queries with templates through put(), calls chooseKitItems and reads the
// outcome back from the player's unlock words with selected(). The last test replays kits printed
// by a python3 script and compares both the chosen set and the generator state, so a draw too many
// fails even when the choice is right. KillingLogic stands in for the game logic and records kills
// instead of carrying them out.
class KillingLogic final : public gametest::NeutralGameLogic {
public:
    bool killPlayer(world::IPlayer* player, bool scriptEvents, bool flag) override
    {
        // Folds both switches into one value: it is true just for scriptEvents set and flag clear,
        // the combination the kill test expects.
        kills.push_back({player, scriptEvents && !flag});
        return true;
    }
    std::vector<std::pair<world::IPlayer*, bool>> kills;
};

// Counts references but never deletes itself, so a test can keep it on the stack. It must be taken
// off its object before it goes out of scope.
class Armor final : public world::IArmorComponent {
public:
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return level; }
    bool takesEmpDamage() override { return true; }
    int getEmpDamageNumStep() override { return 4; }
    int refs = 1;
    // Changed between calls by the camouflage test; the object it hangs on is not told.
    int level = 0;
};

// Inert apart from getControlValue. The reference counts are constant because the object is a
// member of Vehicle and lives exactly as long as its vehicle.
class Control final : public world::IPlayerControlObject {
public:
    int addRef() override { return 1; }
    int release() override { return 1; }
    int getRefCount() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return 1; }
    world::IObject* getWeapon(int) override { return nullptr; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    const std::vector<world::IObject*>& getPositionObjects() override { return none; }
    int getControlValue() override { return value; }
    // Tests give each vehicle a different value, so the number that comes back shows which object
    // was asked.
    int value = 15;
    // Needed as storage because getPositionObjects returns a reference, which may not point to a
    // temporary.
    std::vector<world::IObject*> none;
};

// A vehicle with a player-control interface.
class Vehicle final : public worldtest::CountingObject {
public:
    using CountingObject::CountingObject;
    void* queryInterface(int id) override
    {
        // The cast to the interface comes before the conversion to void*, because a caller turns
        // the pointer back into that same interface type. Other ids go on to CountingObject, which
        // also serves the extensions set on the vehicle.
        if (id == world::kIdPlayerControlObject)
            return static_cast<world::IPlayerControlObject*>(&control);
        return CountingObject::queryInterface(id);
    }
    Control control;
};

class AIPlayerKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are in place before a test body constructs its AIPlayer, whose calls reach
        // the player and the logic through them.
        world::g_playerManager = &manager;
        game::g_gameLogic = &logic;
        player = new game::Player(6);
        // Team 1 has to agree with the key used by kit() and with the team argument of the unlock
        // words read in selected().
        player->setTeam(1);
        player->setIsAI(true);
        manager.players.push_back(player);
        // The aircraft answer is static and outlives a fixture, so one left by an earlier test
        // would decide whether anti-aircraft items can be chosen here.
        ai::AIPlayer::forgetLevel();
        // The generator is shared by the whole process. Tests seed it freely, and TearDown puts
        // this state back so that later tests draw the numbers they would have drawn anyway.
        m_savedRandom = math::sharedRandom().getState();
    }
    void TearDown() override
    {
        // Gives back the reference that itemTemplate() took with new; templates a test makes by
        // hand are not in this list and are released by that test.
        for (world::IObjectTemplate* t : m_items)
            t->release();
        // The list is emptied first so the manager does not hold a pointer to a player that has
        // just been released.
        manager.players.clear();
        player->release();
        game::g_gameLogic = nullptr;
        world::g_playerManager = nullptr;
        math::sharedRandom().setState(m_savedRandom);
        ai::AIPlayer::forgetLevel();
    }

    // The kit of team 1 and kit 0.
    world::IObjectTemplate* kit()
    {
        // Made on first use, and the tests depend on that: until kit() or put() has run, team 1
        // has no kit template and the kit name is empty.
        if (!m_kit) {
            m_kit = new worldtest::TestTemplate("kit_assault", 38038);
            world.queries.kitTemplates[{1, 0}] = m_kit;
            // The unique_ptr owns the creator's reference; m_kit is a plain alias for quick
            // access.
            m_kitRelease.reset(m_kit);
        }
        return m_kit;
    }
    // An item template with an AI template of its own name, in its slot,
    // with an anti-aircraft weapon template or not.
    world::IObjectTemplate* itemTemplate(int id, bool inKitSlot, bool antiAir)
    {
        auto* t = new game::ItemTemplate();
        // The name comes from the id, so id 11 gives "item11" and the AI template "item11_ai". Ids
        // must differ between items that need different anti-aircraft flags, since the flag sits
        // on the AI template found by that name.
        const std::string name = "item" + std::to_string(id);
        t->setName(name);
        t->setTemplateId(id);
        // Index 3 is what the fixture's kit reports as its slot, so such an item reads back as a
        // slot item; index 0 does not.
        t->setItemIndex(inKitSlot ? 3 : 0);
        t->m_aiTemplate = name + "_ai";
        // Must come before the next line, which uses the result of findTemplate without testing it
        // for null.
        ai::WeaponTemplateManager::get()->createTemplate(t->m_aiTemplate);
        ai::WeaponTemplateManager::get()->findTemplate(t->m_aiTemplate)->isAntiAirWeapon = antiAir;
        m_items.push_back(t);
        return t;
    }
    void put(int kind, int number, world::IObjectTemplate* item)
    {
        // Calling kit() here also registers the kit template, so a test that puts an item needs no
        // separate call. The table takes a plain pointer, and a second put with the same kind and
        // number replaces the first.
        world.queries.kitItemTemplates[std::make_tuple(kit(), kind, number)] = item;
    }
    // The (kind, number) pairs selected: set in the selection words and
    // marked in the second words (kind 2 number 0 is marked alone).
    std::set<std::pair<int, int>> selected()
    {
        std::set<std::pair<int, int>> out;
        // One pair of 32-bit words per kind, for kit 0 of team 1; bit n stands for item number n.
        // A kind-1 word of 0x2 therefore yields the pair (1, 1).
        for (int kind = 0; kind < 4; ++kind) {
            const auto words = static_cast<unsigned>(player->getSelectedUnlockWord(0, 1, kind));
            const auto marks = static_cast<unsigned>(player->getFieldUnlockWord(0, 1, kind));
            for (int bit = 0; bit < 32; ++bit) {
                const bool set = (words >> bit) & 1u;
                const bool marked = (marks >> bit) & 1u;
                // Selection without a mark is an error in itself, reported here so that each test
                // using selected() checks it too.
                if (set) {
                    EXPECT_TRUE(marked) << "selected but not marked: " << kind << " " << bit;
                }
                // A stray mark without a selection is reported as if chosen, which makes the
                // comparison in the test fail. Kind 2 number 0 is exempt: with mark word 0x1 and
                // selection word 0x0 nothing is added for kind 2.
                if (set || (marked && !(kind == 2 && bit == 0)))
                    out.insert({kind, bit});
            }
        }
        return out;
    }
    void clearMarks()
    {
        // Writes just the marks. Loops that choose again for the same player go through selected()
        // after each call, so bits left over from the previous choice would show up there.
        for (int kind = 0; kind < 4; ++kind)
            player->setFieldUnlockWord(0, 1, kind, 0);
    }

    worldtest::NeutralPlayerManager manager;
    KillingLogic logic;
    AIObjectWorld world;
    game::Player* player = nullptr;

private:
    // Templates are reference counted, so the smart pointer has to call release() where its
    // default deleter would call delete.
    struct Release {
        void operator()(world::IObjectTemplate* t) const { t->release(); }
    };
    world::IObjectTemplate* m_kit = nullptr;
    std::unique_ptr<world::IObjectTemplate, Release> m_kitRelease;
    // Holds one reference for each template made by itemTemplate(), until TearDown.
    std::vector<world::IObjectTemplate*> m_items;
    std::int32_t m_savedRandom = 1;
};

// Writes go in on one side and are read on the other, so a wrapper that kept its own copy would
// fail. The second half covers a wrapper without a player and one whose player has left.
TEST_F(AIPlayerKitTest, ForwardsToTheGamesPlayer)
{
    ai::AIPlayer ai(player);
    ai::AIPlayer none;

    ai.setSpawnGroup(4);
    EXPECT_EQ(player->getSpawnGroup(), 4);
    EXPECT_EQ(ai.getSpawnGroup(), 4);

    EXPECT_TRUE(ai.isAI());
    // The input record exists just while the AI flag is on: it turns null with setIsAI(false) and
    // is back after setIsAI(true).
    EXPECT_NE(ai.getAIInput(), nullptr);
    ai.setIsAI(false);
    EXPECT_FALSE(player->isAI());
    EXPECT_EQ(ai.getAIInput(), nullptr);
    ai.setIsAI(true);
    EXPECT_NE(ai.getAIInput(), nullptr);

    EXPECT_EQ(ai.getScore(), 0);
    // Score and kills get different numbers, so returning the wrong field of the record would be
    // noticed.
    player->getScore()->score = 17;
    player->getScore()->kills = 3;
    EXPECT_EQ(ai.getScore(), 17);

    // 0x14 has bits 2 and 4 set. The word is stored for kit 0 and team 1, so team 2 and kit 99
    // must both answer 0.
    player->setFieldUnlockWord(0, 1, 2, 0x14);
    EXPECT_EQ(ai.getKitItemSelection(0, 1, 2), 0x14);
    EXPECT_EQ(ai.getKitItemSelection(0, 2, 2), 0);
    EXPECT_EQ(ai.getKitItemSelection(99, 1, 2), 0);

    // Without a kit template the kit has no name; with one, its name.
    EXPECT_EQ(ai.getKitName(), "");
    kit();
    EXPECT_EQ(ai.getKitName(), "kit_assault");

    // Made without a player, or after the player left: neutral answers.
    EXPECT_EQ(none.getSeat(), 0);
    EXPECT_EQ(none.getScore(), 0);
    EXPECT_EQ(none.getAIInput(), nullptr);
    EXPECT_FALSE(none.isCamouflaged());
    EXPECT_EQ(none.getKitName(), "");
    // Nothing to compare here; the calls have to return without a player to act on.
    none.setSpawnGroup(9);
    none.setIsAI(false);
    none.fireAutoController();
    // The player object still exists but is no longer listed. The wrapper is expected to look it
    // up again on each call, so it answers neutrally and the spawn group stays 4 instead of
    // becoming 7.
    manager.players.clear();
    EXPECT_EQ(ai.getScore(), 0);
    EXPECT_EQ(ai.getAIInput(), nullptr);
    ai.setSpawnGroup(7);
    EXPECT_EQ(player->getSpawnGroup(), 4);
    manager.players.push_back(player);
}

// Follows one player from no vehicle to a tank, then a ladder on that tank, then back to the tank
// for the camouflage cases.
TEST_F(AIPlayerKitTest, SeatControlValueAndCamouflageFollowTheVehicle)
{
    ai::AIPlayer ai(player);
    auto* tankTemplate = new worldtest::TestTemplate("tank", world::kClassIdPlayerControlTemplate);
    // The template's class id is what makes the second vehicle a ladder; both objects are
    // otherwise of the same C++ type.
    auto* ladderTemplate = new worldtest::TestTemplate("ladder", world::kClassIdLadderContainerTemplate);
    Vehicle* tank = new Vehicle(tankTemplate);
    Vehicle* ladder = new Vehicle(ladderTemplate);
    // With 6 on the tank and 1 on the ladder, the later answer of 6 from the ladder proves that
    // the parent's interface was read.
    tank->control.value = 6;
    ladder->control.value = 1;
    EXPECT_EQ(ai.getVehicleControlValue(), 0); // no vehicle
    // Seat 2 differs from the neutral answer 0, so the seat check cannot pass by default.
    player->setVehicle(tank, 2, true);
    ASSERT_EQ(player->getVehicle(), tank);
    EXPECT_EQ(ai.getSeat(), 2);
    EXPECT_EQ(ai.getVehicleControlValue(), 6);

    // A ladder is driven through the object it belongs to.
    tank->addChild(ladder);
    player->setVehicle(ladder, 0, true);
    ASSERT_EQ(player->getVehicle(), ladder);
    EXPECT_TRUE(ai.isOnLadder());
    EXPECT_EQ(ai.getSeat(), 0);
    EXPECT_EQ(ai.getVehicleControlValue(), 6);

    // Camouflage: hidden (visibility 0), or a protection level on the
    // vehicle's armour.
    player->setVehicle(tank, 2, true);
    struct Row {
        float visibility;
        int level;
        bool camouflaged;
    };
    Armor armor;
    tank->setExtension(world::kExtArmor, &armor);
    // Either condition is enough alone: visibility 0 with level 0, or visibility 1 with level 1 or
    // 3. Just the first row, fully visible and at level 0, is not camouflaged.
    for (Row row : {Row{1.0f, 0, false}, Row{0.0f, 0, true}, Row{1.0f, 1, true}, Row{1.0f, 3, true},
                    Row{0.0f, 2, true}}) {
        player->setVisibilityValue(row.visibility);
        armor.level = row.level;
        EXPECT_EQ(ai.isCamouflaged(), row.camouflaged) << row.visibility << " " << row.level;
    }
    // The armour is a local object, so the tank must let go of it before the function ends.
    tank->setExtension(world::kExtArmor, nullptr);
    // The player leaves and the ladder is detached before the objects are released, and the
    // templates go last because the objects were built on them.
    player->setVehicle(nullptr, -1, true);
    tank->removeChild(ladder);
    ladder->release();
    tank->release();
    ladderTemplate->release();
    tankTemplate->release();
}

TEST_F(AIPlayerKitTest, KillsOnlyALivingPlayerAndNotWhileTheAIInitialises)
{
    ai::AIPlayer ai(player);
    ai::AIPlayer none;
    struct Row {
        bool alive;
        bool initializing;
        bool killed;
    };
    // The first row is the sole one that may kill: alive and not initialising. The others each
    // break one of the two conditions.
    for (Row row : {Row{true, false, true}, Row{false, false, false}, Row{true, true, false}}) {
        logic.kills.clear();
        player->setIsAlive(row.alive);
        world.ai.initializing = row.initializing;
        ai.killPlayer();
        // A wrapper without a player must add nothing, which is why the count below stays at one
        // for the killing row and not two.
        none.killPlayer();
        ASSERT_EQ(logic.kills.size(), row.killed ? 1u : 0u) << row.alive << " " << row.initializing;
        if (row.killed) {
            EXPECT_EQ(logic.kills[0].first, player);
            EXPECT_TRUE(logic.kills[0].second); // with the death events, no flag
        }
    }
    // Leaves the AI in its normal state for the rest of the fixture's life.
    world.ai.initializing = false;
}

// A template is returned just when the item is an item template that names an AI template. In the
// other cases the answer is null and both flags are false.
TEST_F(AIPlayerKitTest, KitItemTemplateAndItsFlags)
{
    ai::AIPlayer ai(player);
    world::IObjectTemplate* rifle = itemTemplate(10, false, false);
    world::IObjectTemplate* stinger = itemTemplate(11, false, true);
    world::IObjectTemplate* pistol = itemTemplate(12, true, false);
    // Not made by itemTemplate(), because it must lack an AI template; it is therefore released by
    // hand at the end, as is the crate.
    auto* plain = new game::ItemTemplate(); // no AI template
    plain->setName("plain");
    put(0, 0, rifle);
    put(0, 1, stinger);
    put(1, 0, pistol);
    put(1, 1, plain);
    auto* crate = new worldtest::TestTemplate("crate", 38014); // no item template
    put(1, 2, crate);

    struct Row {
        int kind;
        int number;
        world::IObjectTemplate* answer;
        bool slot;
        bool antiAir;
    };
    // The last two rows ask for entries that were never put: kind 3 has no items, and number -1 is
    // below the first.
    for (Row row : {Row{0, 0, rifle, false, false}, Row{0, 1, stinger, false, true}, Row{1, 0, pistol, true, false},
                    Row{1, 1, nullptr, false, false}, Row{1, 2, nullptr, false, false},
                    Row{3, 0, nullptr, false, false}, Row{0, -1, nullptr, false, false}}) {
        // Both flags start as true so that a false answer proves the call wrote them, also when it
        // returns null.
        bool slot = true;
        bool antiAir = true;
        EXPECT_EQ(ai.getKitItemTemplate(0, 1, row.kind, row.number, slot, antiAir), row.answer)
            << row.kind << " " << row.number;
        EXPECT_EQ(slot, row.slot) << row.kind << " " << row.number;
        EXPECT_EQ(antiAir, row.antiAir) << row.kind << " " << row.number;
    }
    // Another team's kit is not this one.
    bool slot = true;
    bool antiAir = true;
    EXPECT_EQ(ai.getKitItemTemplate(0, 2, 0, 0, slot, antiAir), nullptr);
    EXPECT_FALSE(slot);
    EXPECT_FALSE(antiAir);
    plain->release();
    crate->release();
}

// The chosen sets are checked without a model, in cases where the rules fix the result or its size
// whatever the generator draws.
TEST_F(AIPlayerKitTest, ChoiceOfLeaderPlainAndAntiAircraftItems)
{
    ai::AIPlayer ai(player);
    // The last four arguments of chooseKitItems are the number of items for kinds 0 to 3. The call
    // with 1, 1, 0, 2 matches these four entries: one of kind 0, one of kind 1, none of kind 2 and
    // two of kind 3.
    put(0, 0, itemTemplate(20, false, false));
    put(1, 0, itemTemplate(21, false, false));
    put(3, 0, itemTemplate(22, false, false));
    put(3, 1, itemTemplate(23, false, false));

    // Not a squad leader: no kind-3 item; kind 2 number 0 is always
    // marked; one kind-0 and one kind-1 item are both chosen.
    for (std::int32_t seed : {1, 77, 123456}) {
        // Three different seeds must give one result, since the two plain items are the only
        // candidates for the two picks.
        math::sharedRandom().setState(seed);
        clearMarks();
        ai.chooseKitItems(0, 1, 1, 0, 2);
        EXPECT_EQ(selected(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}})) << seed;
        EXPECT_EQ(player->getFieldUnlockWord(0, 1, 2) & 1, 1);
    }
    // A squad leader gets one of the two kind-3 items.
    player->setIsSquadLeader(true);
    clearMarks();
    ai.chooseKitItems(0, 1, 1, 0, 2);
    const auto withLeader = selected();
    // Two plain items and one leader item make three; the next check makes sure the third is
    // exactly one of the kind-3 pair.
    EXPECT_EQ(withLeader.size(), 3u);
    EXPECT_TRUE(withLeader.count({3, 0}) + withLeader.count({3, 1}) == 1u);

    // Three plain items: two are chosen, every time.
    put(0, 1, itemTemplate(24, false, false));
    player->setIsSquadLeader(false);
    // The candidates are now (0, 0), (0, 1) and (1, 0). The generator runs on between calls, so
    // the loop sees different draws, while the size must stay 2.
    for (int call = 0; call < 20; ++call) {
        clearMarks();
        ai.chooseKitItems(0, 2, 1, 0, 0);
        EXPECT_EQ(selected().size(), 2u) << call;
    }

    // Without aircraft on the level the anti-aircraft item is never chosen.
    put(1, 1, itemTemplate(25, false, true));
    // No object with an air type is attached in this test, so the item put at (1, 1) must be left
    // out of the draw on each of the 50 calls.
    for (int call = 0; call < 50; ++call) {
        clearMarks();
        ai.chooseKitItems(0, 2, 2, 0, 0);
        EXPECT_EQ(selected().count({1, 1}), 0u) << call;
    }
}

TEST_F(AIPlayerKitTest, TheLevelsAircraftAreCountedAgainAtEachLevel)
{
    // The type mask has the ITAir bit set, and attaching an object with this AI template is what
    // makes the level count as having aircraft.
    ai::AITemplate* jetTemplate = world.aiTemplate("jet_ai", false, false, 1u << ai::ITAir, {});
    world.attach(world.object("jet"), "jet_ai");
    EXPECT_TRUE(ai::AIPlayer::levelHasAircraft());
    // Taking the type away after the first question separates a kept answer from a fresh count:
    // the next call still says true, and false comes after the interfaces are created again.
    jetTemplate->types = 0;
    EXPECT_TRUE(ai::AIPlayer::levelHasAircraft()); // kept for the level
    world.manager.createGameInterfaces();          // the next level
    EXPECT_FALSE(ai::AIPlayer::levelHasAircraft());
}

// Resolves template names from a plain map and answers null for an unknown name. It does not own
// the templates.
class NamedTemplates final : public worldtest::NeutralTemplateManager {
public:
    world::IObjectTemplate* findTemplate(const std::string& name) override
    {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }
    std::map<std::string, world::IObjectTemplate*> byName;
};

// The game's own answers: a kit's items of a kind and number are the items
// of its unlock container of that branch and level; its slot value is 3.
TEST(AIPlayerGameKits, TheKitsItemsAreItsUnlockContainersItemsAndItsSlotIsThree)
{
    NamedTemplates templates;
    // The manager is global, so the earlier one is kept and put back at the end of the test.
    world::IObjectTemplateManager* before = world::g_objectTemplateManager;
    world::g_objectTemplateManager = &templates;
    auto* kit = new game::KitTemplate();
    auto* rifle = new game::ItemTemplate();
    auto* carbine = new game::ItemTemplate();
    auto* unlock = new game::ItemContainerTemplate();
    rifle->setItemIndex(2);
    carbine->setItemIndex(2);
    // Branch 1 and level 0 are the kind and number asked for below; the swapped pair (0, 0) and
    // the next level (1, 1) must find nothing.
    unlock->m_unlockBranch = 1;
    unlock->m_unlockLevel = 0;
    unlock->addTemplate("carbine");
    kit->addTemplate("rifle");
    kit->addTemplate("carbine_unlock");
    // Kit and container refer to their contents by name, so the table must be filled before the
    // first query. The chain for the carbine runs from "kit" to "carbine_unlock" to "carbine".
    templates.byName = {{"rifle", rifle}, {"carbine", carbine}, {"carbine_unlock", unlock}, {"kit", kit}};

    ai::AIObjectWorldQueries game;
    using List = std::vector<world::IObjectTemplate*>;
    EXPECT_EQ(game.kitItems(kit, 1, 0), List{carbine});
    // The rifle is listed directly in the kit and not in an unlock container, so it does not
    // appear as a choice.
    EXPECT_EQ(game.kitItems(kit, 0, 0), List{});
    EXPECT_EQ(game.kitItems(kit, 1, 1), List{});
    // No number below 0 (the kit's default items are no choice).
    EXPECT_EQ(game.kitItems(kit, 1, -1), List{});
    EXPECT_EQ(game.kitItems(rifle, 1, 0), List{}); // not a kit
    EXPECT_EQ(game.kitItems(nullptr, 1, 0), List{});
    EXPECT_EQ(game.kitSlot(kit), 3);
    EXPECT_EQ(game.kitSlot(rifle), -1);
    // Without a game logic no kit is named.
    EXPECT_EQ(game.kitTemplate(1, 0), nullptr);

    world::g_objectTemplateManager = before;
    for (world::IObjectTemplate* t : List{kit, rifle, carbine, unlock})
        t->release();
}

// The model's kits, each with its generator state, items and the choice.
struct ModelKit {
    // Generator state to set before the choice; stateAfter is the state the model ends with.
    std::int32_t state = 1;
    bool leader = false;
    bool aircraft = false;
    // Item counts for kinds 0, 1 and 3, in that order. Kind 2 has no entry and is passed as 0.
    int counts[3] = {};
    struct Item {
        int kind;
        int number;
        int id;
        bool slot;
        bool antiAir;
    };
    std::vector<Item> items;
    std::set<std::pair<int, int>> chosen;
    std::int32_t stateAfter = 0;
};

// Starts the model script and parses its printed records. It returns an empty list when the pipe
// cannot be opened, so the caller has to check the size before using the result.
std::vector<ModelKit> runModel(int seed, int count)
{
    const std::string command = std::string("python3 ") + QV_SOURCE_ROOT +
                                "/tests/AI/AIInterface/kit_choice_model.py " + std::to_string(seed) + " " +
                                std::to_string(count);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::vector<ModelKit> kits;
    if (!pipe)
        return kits;
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    // The output is read to its end before parsing, so the parser does not have to deal with a
    // record split between two buffers.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    ::pclose(pipe);
    std::istringstream in(text);
    std::string word;
    ModelKit kit;
    // Reads word by word, so line breaks do not matter. For example "kit 5 1 0 2 1 2" means state
    // 5, a leader, no aircraft, and counts 2, 1 and 2.
    while (in >> word) {
        if (word == "kit") {
            // Starts from an empty record; otherwise the items and chosen pairs of the previous
            // kit would be carried over.
            kit = ModelKit();
            int leader = 0;
            int aircraft = 0;
            in >> kit.state >> leader >> aircraft >> kit.counts[0] >> kit.counts[1] >> kit.counts[2];
            kit.leader = leader != 0;
            kit.aircraft = aircraft != 0;
        } else if (word == "item") {
            ModelKit::Item item{};
            int slot = 0;
            int antiAir = 0;
            in >> item.kind >> item.number >> item.id >> slot >> antiAir;
            item.slot = slot != 0;
            item.antiAir = antiAir != 0;
            kit.items.push_back(item);
        } else if (word == "chosen") {
            int kind = 0;
            int number = 0;
            in >> kind >> number;
            kit.chosen.insert({kind, number});
        } else if (word == "state") {
            in >> kit.stateAfter;
        } else if (word == "end") {
            // A record counts once its "end" has been read. Output cut off halfway thus gives one
            // kit fewer and fails the size check in the test.
            kits.push_back(kit);
        }
    }
    return kits;
}

TEST_F(AIPlayerKitTest, ChoicesMatchThePythonModelDrawForDraw)
{
    const std::vector<ModelKit> kits = runModel(2024, 400);
    ASSERT_EQ(kits.size(), 400u) << "python3 model did not run";
    // One attached object serves all kits: its type mask is switched per kit in place of building
    // a new world.
    ai::AITemplate* jetTemplate = world.aiTemplate("jet_ai", false, false, 0, {});
    world.attach(world.object("jet"), "jet_ai");
    ai::AIPlayer ai(player);
    int withChoice = 0;
    for (std::size_t k = 0; k < kits.size(); ++k) {
        const ModelKit& m = kits[k];
        // Kits have different numbers of items, so entries of the previous kit would remain under
        // kinds and numbers this kit does not use.
        world.queries.kitItemTemplates.clear();
        std::map<int, world::IObjectTemplate*> templates;
        for (const ModelKit::Item& item : m.items) {
            // A reference into the map, so the template made below is stored for the next item
            // with the same id. An id listed under two kinds then shares one template.
            world::IObjectTemplate*& t = templates[item.id];
            if (!t)
                t = itemTemplate(1000 * static_cast<int>(k) + item.id, item.slot, item.antiAir);
            // Several kind and number pairs may point to one template; the table keeps them apart
            // by key.
            put(item.kind, item.number, t);
        }
        // Template ids keep the model's order.
        for (auto& [id, t] : templates)
            t->setTemplateId(id);
        player->setIsSquadLeader(m.leader);
        jetTemplate->types = m.aircraft ? 1u << ai::ITAir : 0u;
        // Must follow the change of the type mask. Without it the aircraft answer of the previous
        // kit would be used for this one.
        ai::AIPlayer::forgetLevel();
        clearMarks();
        // Set last, right before the choice, so that the first draw is made from the model's
        // starting state.
        math::sharedRandom().setState(m.state);

        ai.chooseKitItems(0, m.counts[0], m.counts[1], 0, m.counts[2]);

        EXPECT_EQ(selected(), m.chosen) << "kit " << k;
        // Comparing the end state catches a draw that is missing, added or made in a different way
        // even if the chosen set happens to agree.
        EXPECT_EQ(math::sharedRandom().getState(), m.stateAfter) << "kit " << k;
        withChoice += m.chosen.empty() ? 0 : 1;
    }
    // The kits exercise the choice, not only empty kits.
    EXPECT_GT(withChoice, 300);
    player->setIsSquadLeader(false);
}

} // namespace aiplayerkittest

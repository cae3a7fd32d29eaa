// The soldier's inventory: item slots and the alternative slot of a
// firearm, putting a kit on and the first item selected, weapon selection
// and what a player may not select, dropping the kit below the soldier with
// every item back in it, the script events of both, a player entering and
// abandoning the soldier, and vehicle positions.

#include "KitTestSupport.h"
#include "SoldierWorld.h"

#include "FileTestSupport.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/Objects/Game/ItemContainerTemplate.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Physics/PhysicsWorldServices.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/WorldTestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::Kit;
using game::Soldier;
using world::IObject;

// Installs itself as the global script host on construction and sets the global to null on
// destruction, so its scope is the span in which events are recorded. It does not put back a host
// that was there before, so two of these must not overlap.
class ScriptEvents final : public game::IPythonHost {
public:
    ScriptEvents() { game::g_pythonHost = this; }
    ~ScriptEvents() { game::g_pythonHost = nullptr; }
    bool isEnabled() override { return true; }
    // Keeps the event number with its arguments turned into plain integers, so a test can compare
    // a whole event with one vector, in the order the events were sent.
    void dispatchEvent(int e, const game::ScriptArguments& values) override
    {
        events.emplace_back(e, game::scriptArgumentInts(values));
    }
    std::vector<std::pair<int, std::vector<int>>> events;
};

// Adds one soldier, and a player to put into it, to the kit fixture. A test first declares item
// and kit templates, then lets the player enter where it needs one, then puts a kit on; slots,
// weapon lists and the active item are all read back through the soldier.
class SoldierInventoryTest : public kittest::KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // The rules object is a member of the fixture, so the global pointer stays valid for the
        // whole test body and is set back to null in TearDown.
        game::setSoldierRules(&rules);
        // An inventory size of 10 gives slot indices below 10; the tests use 10 itself as the
        // first index that is too large.
        run("ObjectTemplate.create Soldier sol\n"
            "ObjectTemplate.skeleton1P " + skeletons + "soldier_1p.skeleton\n"
            "ObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton\n"
            "ObjectTemplate.inventorySize 10");
        soldierObject = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
        ASSERT_NE(soldierObject, nullptr);
        made.push_back(soldierObject);
        // The cast goes from the soldier interface down to the concrete class, whose inventory and
        // state functions the tests call directly.
        s = static_cast<Soldier*>(game::asGameSoldier(soldierObject));
        soldierObject->setAbsolutePosition(math::Vec3(5.0f, 7.0f, 3.0f));
    }
    void TearDown() override
    {
        // SetUp can stop at its assertion before the soldier is assigned, hence the null check. A
        // kit still worn is dropped while the kit fixture and the soldier rules are both still in
        // place, so the base TearDown runs next and the rules go last.
        if (s && s->getKit())
            s->dropKit();
        KitFixture::TearDown();
        game::setSoldierRules(nullptr);
    }

    std::vector<IObject*> weaponList(int list) { return s->getWeapons(list); }
    // The player enters the soldier and takes a kit with a rifle in slot
    // 3, which becomes the active weapon; null when something refused.
    kittest::KitFireArm* enterWithRifle()
    {
        // The templates have to exist before the kit is created from them, and the player enters
        // first so that the kit is taken by a soldier that already has its occupant.
        kitFireArm("rifle", 3);
        kit("kit_a", {"rifle"});
        if (!s->enter(&player))
            return nullptr;
        IObject* k = objects->createObject(templates->findTemplate("kit_a"), 0, nullptr);
        made.push_back(k);
        s->takeKit(k, &player);
        // The cast gives null both when list 0 has no active weapon and when that weapon is of
        // another class, so callers check the result before using it.
        return dynamic_cast<kittest::KitFireArm*>(s->getWeapon(0));
    }

    soldierworld::RecordingRules rules;
    // Outlives the soldier, which holds it while entered.
    kittest::UnlockPlayer player{"p", 2};
    IObject* soldierObject = nullptr;
    Soldier* s = nullptr;
};

// Passing -1 as the index asks for the item's own slot. Other indices are checked against the slot
// count, and an occupied main slot sends a firearm to its alternative one.
TEST_F(SoldierInventoryTest, SlotsRefuseBadIndicesAndAFirearmTakesItsAlternativeSlot)
{
    kitItem("knife", 2);
    kittest::KitFireArmTemplate* rifle = kitFireArm("rifle", 3);
    // The alternative slot is set on the template before any rifle is created, and it applies to
    // all three rifles made below: the first goes to slot 3, the second to slot 5, and the third
    // finds both taken.
    rifle->altIndex = 5;
    auto make = [&](const char* name) {
        IObject* o = objects->createObject(templates->findTemplate(name), 0, nullptr);
        made.push_back(o);
        return o;
    };
    IObject* knife = make("knife");
    EXPECT_FALSE(s->addItem(knife, 0));
    EXPECT_FALSE(s->addItem(knife, 10)) << "an index equal to the slot count";
    EXPECT_FALSE(s->addItem(knife, -2));
    EXPECT_FALSE(s->addItem(soldierObject, 2)) << "not an item";
    // With -1 the knife goes to slot 2, the index its template was declared with.
    EXPECT_TRUE(s->addItem(knife, -1));
    EXPECT_EQ(s->getItem(2), knife);
    // Being carried clears the item's collision flag.
    EXPECT_EQ(knife->getFlags() & world::OFHasCollision, 0u);

    IObject* first = make("rifle");
    IObject* second = make("rifle");
    IObject* third = make("rifle");
    EXPECT_TRUE(s->addItem(first, -1));
    EXPECT_TRUE(s->addItem(second, -1));
    EXPECT_FALSE(s->addItem(third, -1)) << "main and alternative slots taken";
    EXPECT_EQ(s->getItem(3), first);
    EXPECT_EQ(s->getItem(5), second);
    // The firearm's own index follows it to the alternative slot, so later lookups by that index
    // find slot 5 rather than the 3 of its template.
    EXPECT_EQ(game::asFireArm(second)->getItemIndex(), 5);
    EXPECT_EQ(weaponList(0), (std::vector<IObject*>{first, second}));
    // The knife sits in slot 2 but is not counted here, because the weapon lists hold the two
    // firearms and not other items.
    EXPECT_EQ(s->getAllWeapons().size(), 2u);

    // Three of these indices are unusable, while 4 is within range but empty; both situations give
    // null rather than an error.
    for (int bad : {0, -1, 10, 4})
        EXPECT_EQ(s->removeItem(bad), nullptr) << bad;
    EXPECT_EQ(s->removeItem(3), first);
    EXPECT_EQ(weaponList(0), std::vector<IObject*>{second});
    // Removal by object needs no index: the second rifle is found in its alternative slot 5 and
    // also leaves the weapon list.
    s->removeItemObject(second);
    s->removeItemObject(knife);
    EXPECT_TRUE(s->getAllWeapons().empty());
    EXPECT_EQ(s->getItem(2), nullptr);
}

// A deployed object is taken back by the carried firearm that deploys its
// template and has room for one more round; that firearm gets the round.
TEST_F(SoldierInventoryTest, ADeployedObjectIsRetrievedByTheWeaponThatDeploysItAndHasRoom)
{
    kittest::KitFireArm* rifle = enterWithRifle();
    ASSERT_NE(rifle, nullptr);
    run("ObjectTemplate.create KitFireArm charge\nObjectTemplate.create KitFireArm other");
    world::IObjectTemplate* charge = templates->findTemplate("charge");
    world::IObjectTemplate* other = templates->findTemplate("other");
    // The match is made on the template a firearm deploys, so setting this pointer is enough to
    // make the rifle the owner of any deployed charge.
    rifle->projectile = charge;
    struct Case {
        world::IObjectTemplate* deployed;
        float room;
        bool found;
    };
    // The null template is tried with room for a round, so the refusal can only come from the
    // template and not from a full weapon.
    for (const Case& c : {Case{charge, 1.0f, true}, Case{charge, 0.0f, false}, Case{other, 1.0f, false},
                          Case{nullptr, 1.0f, false}}) {
        rifle->room = c.room;
        EXPECT_EQ(s->findRetrievingWeapon(c.deployed), c.found ? static_cast<IObject*>(rifle) : nullptr)
            << (c.deployed ? c.deployed->getName() : "none") << " room " << c.room;
        EXPECT_EQ(rifle->room, c.room) << "looking gives nothing";
    }
    rifle->room = 2.0f;
    // One round takes up one unit of room, from 2 to 1. The following call with null has no
    // expectation of its own; it passes by returning normally.
    s->addRound(rifle);
    EXPECT_EQ(rifle->room, 1.0f);
    s->addRound(nullptr);
}

// What the soldier's state carries of the firearm in its hands: the fire
// value and fire-mode bit 0; a received pair is set on that firearm.
TEST_F(SoldierInventoryTest, TheFirearmInTheHandsGivesAndTakesItsFireValueAndModeBit)
{
    // Both start at -1 so that the zeros expected below prove the call writes its outputs even
    // when it returns false.
    int a = -1, b = -1;
    EXPECT_FALSE(s->getHandFireArmValues(a, b)) << "nothing in the hands";
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    kittest::KitFireArm* rifle = enterWithRifle();
    ASSERT_NE(rifle, nullptr);
    ASSERT_EQ(s->getItemInHands(), static_cast<IObject*>(rifle));
    struct Case {
        int fireValue;
        unsigned bits;
        int a, b;
    };
    // The mode value is bit 0 alone, so bits 2 give 0 and bits 3 give 1. A fire value of 7 comes
    // out as 3; these rows would hold for a cap at 3 as well as for keeping the two lowest bits.
    for (const Case& c : {Case{0, 0u, 0, 0}, Case{2, 1u, 2, 1}, Case{1, 2u, 1, 0}, Case{3, 3u, 3, 1}, Case{7, 0u, 3, 0}}) {
        rifle->fireValue = c.fireValue;
        rifle->modeBits = c.bits;
        EXPECT_TRUE(s->getHandFireArmValues(a, b));
        EXPECT_EQ(a, c.a) << "fire value " << c.fireValue;
        EXPECT_EQ(b, c.b) << "bits " << c.bits;
    }
    // Bit 1 is set beforehand to show that a received value touches bit 0 only: 2 becomes 3 when
    // the bit is set, and 3 becomes 2 again when it is cleared.
    rifle->modeBits = 2u;
    s->setHandFireArmValues(1, 1);
    EXPECT_EQ(rifle->fireValue, 1);
    EXPECT_EQ(rifle->modeBits, 3u) << "bit 1 stays";
    s->setHandFireArmValues(2, 0);
    EXPECT_EQ(rifle->fireValue, 2);
    EXPECT_EQ(rifle->modeBits, 2u);
}

// The search looks for an occupied slot from 3 upward first and turns to the low slots only when
// it finds none. With slots 1, 2, 4 and 6 filled it picks 4; with 1 and 2 it picks 1; with 2 alone
// it picks 2.
TEST_F(SoldierInventoryTest, PuttingAKitOnSelectsTheFirstItemFromSlotThreeUp)
{
    kitItem("bandage", 1);
    kitItem("wrench", 2);
    kitFireArm("rifle", 4);
    // The flare is the one firearm here declared with a third argument, and it is the one expected
    // in weapon list 2, while the rifle goes to list 0.
    kitFireArm("flare", 6, 47);
    struct Case {
        std::vector<std::string> items;
        int active;
    };
    const Case cases[] = {
        {{"bandage", "wrench", "rifle", "flare"}, 4},
        {{"bandage", "wrench"}, 1},
        {{"wrench"}, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each row gets a kit template under a name of its own, kit0 to kit2, as the templates of
        // earlier rows remain registered.
        const std::string name = "kit" + std::to_string(n++);
        kit(name, c.items);
        SCOPED_TRACE(name);
        IObject* k = objects->createObject(templates->findTemplate(name), 0, nullptr);
        made.push_back(k);
        s->takeKit(k, nullptr);
        EXPECT_EQ(s->getKit(), k);
        EXPECT_EQ(k->getParent(), soldierObject);
        EXPECT_EQ(s->getActiveItemIndex(), c.active);
        IObject* active = s->getItem(c.active);
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->getParent(), soldierObject) << "the active item hangs below the soldier";
        EXPECT_EQ(active->getFlags() & world::OFIsDisabled, 0u);
        // The active item need not be a weapon: with the bandage or the wrench in the hands, list
        // 0 has no active weapon at all.
        EXPECT_EQ(s->getWeapon(0), c.active == 4 ? active : nullptr);
        if (c.active == 4) {
            EXPECT_EQ(weaponList(2).size(), 1u) << "the flare goes to the third list";
            EXPECT_EQ(s->getPrimaryWeapon(), active);
            EXPECT_EQ(s->getItem(6)->getParent(), nullptr) << "an item not in the hands hangs nowhere";
        }
        // Putting on the next kit drops this one.
    }
    // A kit worn by another soldier is refused, and the worn one stays.
    IObject* worn = s->getKit();
    IObject* otherSoldier = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
    made.push_back(otherSoldier);
    kit("kit_other", {"wrench"});
    IObject* taken = objects->createObject(templates->findTemplate("kit_other"), 0, nullptr);
    made.push_back(taken);
    // Putting the kit on the second soldier first makes that soldier its parent, which is the
    // ownership the refused call below must leave unchanged.
    static_cast<Soldier*>(game::asGameSoldier(otherSoldier))->setKit(nullptr, taken);
    {
        iotest::LogCapture log;
        s->setKit(nullptr, taken);
        EXPECT_EQ(log.count("Kit already has a owner:"), 1);
    }
    EXPECT_EQ(s->getKit(), worn);
    EXPECT_EQ(taken->getParent(), otherSoldier);
    // TearDown drops the kit of the fixture's own soldier only, so the second soldier has to drop
    // its kit here.
    static_cast<Soldier*>(game::asGameSoldier(otherSoldier))->dropKit();
    s->dropKit();
}

// The rifle comes first in the kit but the launcher has the lower slot, 3 against 5, so the
// launcher is the weapon selected on putting the kit on. The rest of the test depends on that
// starting point.
TEST_F(SoldierInventoryTest, APlayerMayNotSelectARefusedWeaponAndEventsReachTheScripts)
{
    kitFireArm("rifle", 5);
    kittest::KitFireArmTemplate* launcher = kitFireArm("launcher", 3);
    kitFireArm("pistol", 2);
    kit("kit_a", {"rifle", "launcher", "pistol"});
    ScriptEvents scripts;
    // This index is the first number in the script events checked below.
    player.index = 7;
    ASSERT_TRUE(s->enter(&player));
    EXPECT_EQ(player.vehicle, soldierObject);
    EXPECT_EQ(s->getOccupingPlayer(), &player);

    IObject* k = objects->createObject(templates->findTemplate("kit_a"), 0, nullptr);
    made.push_back(k);
    s->takeKit(k, &player);
    EXPECT_FALSE(player.kitFlag) << "putting the kit on clears the player's kit flag";
    IObject* launcherObject = s->getItem(3);
    IObject* rifleObject = s->getItem(5);
    ASSERT_NE(launcherObject, nullptr);
    EXPECT_EQ(s->getWeapon(0), launcherObject);
    // Exactly one event has arrived since the host was installed, so neither entering nor putting
    // the kit on sends one of its own here. Its numbers are the player's index, -1 for no weapon
    // before, and the object id of the new weapon.
    ASSERT_EQ(scripts.events.size(), 1u);
    EXPECT_EQ(scripts.events[0].first, game::GEPlayerChangeWeapon);
    EXPECT_EQ(scripts.events[0].second,
              (std::vector<int>{7, -1, static_cast<int>(launcherObject->getObjectId())}));

    // The player may not use the rifle: the selection is refused and
    // reported.
    player.refusedWeapon = rifleObject;
    {
        iotest::LogCapture log;
        s->selectWeapon(rifleObject, 0);
        EXPECT_EQ(log.count("Soldier cannot select weapon: rifle, player: p"), 1);
    }
    EXPECT_EQ(s->getWeapon(0), launcherObject);
    EXPECT_EQ(s->getActiveItemIndex(), 3);

    // A weapon of another list, or one not selectable, changes nothing.
    s->selectWeapon(s->getItem(2), 1);
    // The pistol in slot 2 is carried in list 0, so asking for it under list 1 leaves that list
    // without an active weapon.
    EXPECT_EQ(s->getWeapon(1), nullptr);
    player.refusedWeapon = nullptr;
    s->selectWeapon(rifleObject, 0);
    EXPECT_EQ(s->getWeapon(0), rifleObject);
    EXPECT_EQ(s->getPreviousWeapon(), launcherObject);
    EXPECT_EQ(s->getFallbackWeapon(), launcherObject) << "a spent weapon falls back on the previous one";
    EXPECT_EQ(launcherObject->getParent(), nullptr) << "the weapon put away leaves the hands";
    // The flag belongs to the template and is read at selection time, so changing it now affects
    // the launcher already carried.
    launcher->selectable = false;
    s->selectWeapon(launcherObject, 0);
    EXPECT_EQ(s->getWeapon(0), rifleObject);

    // Clearing the record drops what the selections above sent. The single event expected next
    // also shows that putting the active weapon away during the drop sends no weapon change.
    scripts.events.clear();
    EXPECT_TRUE(s->dropKit());
    EXPECT_EQ(s->getFallbackWeapon(), nullptr) << "nothing carried, nothing to fall back on";
    ASSERT_EQ(scripts.events.size(), 1u);
    EXPECT_EQ(scripts.events[0].first, game::GEDropKit);
    EXPECT_EQ(scripts.events[0].second, (std::vector<int>{7, static_cast<int>(k->getObjectId())}));
    s->exit(&player);
    EXPECT_EQ(player.vehicle, nullptr);
    EXPECT_EQ(s->getOccupingPlayer(), nullptr);

    // A player that refuses the vehicle makes the whole entry fail, and the soldier must not keep
    // it as occupant.
    player.refusesVehicle = true;
    EXPECT_FALSE(s->enter(&player));
    EXPECT_EQ(s->getOccupingPlayer(), nullptr);
}

// Taking another weapon keeps a crouching soldier crouching; only a
// soldier who was falling with an item out stops falling and is to stand.
TEST_F(SoldierInventoryTest, SelectingAWeaponStandsTheSoldierOnlyWhenItEndsAFall)
{
    kitFireArm("rifle", 5);
    kitFireArm("launcher", 3);
    kit("kit_a", {"rifle", "launcher"});
    ASSERT_TRUE(s->enter(&player));
    IObject* k = objects->createObject(templates->findTemplate("kit_a"), 0, nullptr);
    made.push_back(k);
    s->takeKit(k, &player);
    IObject* launcherObject = s->getItem(3);
    IObject* rifleObject = s->getItem(5);
    ASSERT_NE(launcherObject, nullptr);
    ASSERT_NE(rifleObject, nullptr);
    ASSERT_EQ(s->getWeapon(0), launcherObject);

    // A wanted pose takes effect only when it is applied, so both calls are needed before the
    // soldier really crouches.
    s->setWantedPose(game::SPCrouching);
    s->applyPoseChange();
    s->selectWeapon(rifleObject, 0);
    EXPECT_EQ(s->getWeapon(0), rifleObject);
    EXPECT_EQ(s->getWantedPose(), game::SPCrouching);
    EXPECT_EQ(s->getPose(), game::SPCrouching);

    // The fall is set directly in the state while the soldier still crouches. Selecting a weapon
    // then changes the wanted pose to standing; the actual pose is not checked, since applying it
    // is a separate step.
    s->state().falling = true;
    s->selectWeapon(launcherObject, 0);
    EXPECT_EQ(s->getWeapon(0), launcherObject);
    EXPECT_FALSE(s->isFalling());
    EXPECT_EQ(s->getWantedPose(), game::SPStanding);
    s->exit(&player);
}

TEST_F(SoldierInventoryTest, ADroppedKitTakesEveryItemBackLandsBelowAndLivesItsTime)
{
    kittest::RayGround ground;
    // The ground is a local object, so the global pointer to it is cleared again at the end of the
    // test. It has to be in place before the kit is dropped, because the drop looks for the ground
    // below the soldier.
    physics::g_heightmapCluster = &ground;
    physics::registerWorldServices();

    kitFireArm("rifle", 3);
    kitFireArm("pistol", 2);
    kitItem("grenade", 4);
    kitFireArm("rifle_unlock", 3);
    // The container stands in the kit in place of a plain item: once unlocked, its own rifle is
    // carried instead of the default one it names, and both are declared for slot 3.
    run("ObjectTemplate.create ItemContainer unlock_rifle\n"
        "ObjectTemplate.unlockLevel 2\n"
        "ObjectTemplate.replaceItem rifle\n"
        "ObjectTemplate.addTemplate rifle_unlock");
    static_cast<game::ItemContainerTemplate*>(
        templates->findTemplate("unlock_rifle")->castToClass(game::kClassIdItemContainerTemplate))
        ->m_unlockBranch = 1;
    kit("kit_a", {"rifle", "pistol", "grenade", "unlock_rifle"});
    // Only word 1 is set, matching the container's branch 1, and its value 4 has just bit 2 set,
    // matching the container's unlock level 2.
    player.words = {0, 4, 0, 0};
    ASSERT_TRUE(s->enter(&player));

    Kit* k = makeKit("kit_a");
    ASSERT_NE(k, nullptr);
    s->setKit(&player, k);
    // The player's words became the kit's masks: the unlocked rifle is
    // carried, the default one is binned.
    EXPECT_EQ(k->getUnlockMasks()[1], 4);
    // Starting at 0 makes the expected -1 a proof that the call writes the index.
    int unlockIndex = 0;
    int masks[4] = {};
    ASSERT_TRUE(k->getKitUnlocks(unlockIndex, masks));
    EXPECT_EQ(unlockIndex, -1);
    EXPECT_EQ(std::vector<int>(masks, masks + 4), (std::vector<int>{0, 4, 0, 0}));
    ASSERT_NE(s->getItem(3), nullptr);
    EXPECT_EQ(s->getItem(3)->getTemplate()->getName(), "rifle_unlock");
    EXPECT_EQ(childNames(k->getRecycleBin()), std::vector<std::string>{"rifle"});
    EXPECT_EQ(s->getActiveItemIndex(), 3);
    // The two are the unlocked rifle and the pistol. The binned rifle is not counted, nor is the
    // grenade, which is a plain item.
    EXPECT_EQ(s->getWeapons(0).size(), 2u);

    EXPECT_TRUE(s->dropKit());
    for (int list = 0; list < 3; ++list) {
        EXPECT_TRUE(s->getWeapons(list).empty());
        EXPECT_EQ(s->getWeapon(list), nullptr);
    }
    EXPECT_TRUE(s->getAllWeapons().empty());
    EXPECT_EQ(s->getActiveItemIndex(), -1);
    EXPECT_EQ(s->getKit(), nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s->getItem(i), nullptr);
    EXPECT_EQ(k->getParent(), nullptr);
    // The count must be exactly one per name, which catches an item left out as well as one added
    // twice. Other children, such as the recycle bin, are allowed.
    const std::vector<std::string> inKit = childNames(k);
    for (const char* name : {"rifle_unlock", "pistol", "grenade"})
        EXPECT_EQ(std::count(inKit.begin(), inKit.end(), name), 1) << name;
    // The soldier stands at (5, 7, 3); the kit keeps x and z and comes down from 7 to the ground
    // at 0.
    const math::Vec3 at = k->getAbsolutePosition();
    EXPECT_FLOAT_EQ(at.x, 5.0f);
    EXPECT_FLOAT_EQ(at.y, 0.0f) << "on the ground below the soldier";
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    EXPECT_TRUE(k->isEnabled());

    // These are 899 steps of 1/30 s, about 29.97 s in all, so the kit must still be there. The
    // double step that follows reaches about 30.03 s, leaving a margin on both sides of the limit
    // for rounding in the summed time.
    for (int i = 0; i < 30 * 30 - 1; ++i)
        objects->update(1.0f / 30.0f, 0, 0);
    EXPECT_FALSE(k->isObjectDestroyed());
    objects->update(2.0f / 30.0f, 0, 0);
    EXPECT_TRUE(k->isObjectDestroyed()) << "destroyed 30 s after it was enabled";

    physics::unregisterWorldServices();
    physics::g_heightmapCluster = nullptr;
}

TEST_F(SoldierInventoryTest, AbandoningDropsTheKitAndFreesThePlayer)
{
    kitFireArm("rifle", 3);
    kit("kit_a", {"rifle"});
    ASSERT_TRUE(s->enter(&player));
    Kit* k = makeKit("kit_a");
    s->setKit(&player, k);
    // One call has to do what dropping the kit and leaving the soldier do separately in the other
    // tests.
    s->abandon();
    EXPECT_EQ(s->getKit(), nullptr);
    EXPECT_EQ(k->getParent(), nullptr);
    EXPECT_EQ(s->getOccupingPlayer(), nullptr);
    EXPECT_EQ(player.vehicle, nullptr);
    EXPECT_FALSE(player.manDown);
    // The rifle is back in the kit behind the recycle bin, which is a child of the kit even when
    // no item was replaced.
    EXPECT_EQ(childNames(k), (std::vector<std::string>{"recycle bin", "rifle"}));
}

// A vehicle position that records the kit values handed to it.
class KitVehicle final : public worldtest::CountingObject, public world::IPlayerControlObject {
public:
    explicit KitVehicle(world::IObjectTemplate* t) : CountingObject(t) {}
    // Both base classes declare the reference counting functions, so each one is forwarded to the
    // counter in CountingObject. Either interface pointer then works on the same count.
    int addRef() override { return CountingObject::addRef(); }
    int getRefCount() override { return CountingObject::getRefCount(); }
    int release() override { return CountingObject::release(); }
    void* queryInterface(int id) override
    {
        // The cast matters because the result is a void pointer: with two bases the control
        // interface lies at an address of its own, and returning the plain object pointer would
        // give callers the wrong one.
        return id == world::kIdPlayerControlObject ? static_cast<world::IPlayerControlObject*>(this)
                                                   : CountingObject::queryInterface(id);
    }
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return 0; }
    IObject* getWeapon(int) override { return nullptr; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    const std::vector<IObject*>& getPositionObjects() override { return noControlObjects(); }
    bool hasVisibleSoldier() override { return visible; }
    // A hiding position looks through a camera of its own.
    const CameraMap& getOwnCameras() override { return visible ? noCameras() : ownCamera; }
    void onKitEntering(float value) override { entering.push_back(value); }
    void onKitLeaving(float value) override { leaving.push_back(value); }
    // False by default, which makes the vehicle a hiding position and also makes it offer its own
    // camera map.
    bool visible = false;
    // Key 0 maps to the vehicle itself, so the map is not empty and no separate camera object is
    // needed.
    CameraMap ownCamera{{0, this}};
    std::vector<float> entering, leaving;
};

TEST_F(SoldierInventoryTest, SittingInAHidingPositionHidesTheItemAndHandsOverTheKitValues)
{
    kitFireArm("rifle", 3);
    kit("kit_a", {"rifle"});
    // The kit's values are keyed by the vehicle's template name. The object is named jeep1 below,
    // and the tank entry is there to show that 9.0 is not handed to a jeep.
    kitTemplate("kit_a")->addVehicleEntry("jeep", 2.5f);
    kitTemplate("kit_a")->addVehicleEntry("tank", 9.0f);
    Kit* k = makeKit("kit_a");
    s->setKit(nullptr, k);
    IObject* rifle = s->getItem(3);
    ASSERT_NE(rifle, nullptr);
    // The rifle is made visible first, since otherwise the cleared flag after entering would prove
    // nothing.
    rifle->updateFlags(world::OFIsVisible, 0);

    auto* jeepTemplate = new worldtest::TestTemplate("jeep");
    auto* jeep = new KitVehicle(jeepTemplate);
    jeep->setName("jeep1");
    s->enterVehicle(jeep);
    EXPECT_EQ(s->getUsedVehicle(), jeep);
    EXPECT_TRUE(s->isHiddenInVehicle());
    EXPECT_TRUE(s->areItemsCurrentlyHidden());
    EXPECT_EQ(rifle->getFlags() & world::OFIsVisible, 0u);
    EXPECT_NE(k->getFlags() & world::OFIsDisabled, 0u);
    EXPECT_EQ(jeep->entering, std::vector<float>{2.5f});
    {
        iotest::LogCapture log;
        // The second entry is refused with a message that uses the object's name, jeep1, for both
        // the new and the present vehicle.
        s->enterVehicle(jeep);
        EXPECT_EQ(log.count("Trying to enter:jeep1 while already having vehicle:jeep1"), 1);
    }
    s->exitVehicle();
    EXPECT_EQ(s->getUsedVehicle(), nullptr);
    EXPECT_FALSE(s->areItemsCurrentlyHidden());
    EXPECT_NE(rifle->getFlags() & world::OFIsVisible, 0u);
    EXPECT_EQ(jeep->leaving, std::vector<float>{2.5f});
    {
        iotest::LogCapture log;
        // Entering itself breaks two rules at once, and both messages are expected, so the first
        // check does not end the function before the second one logs.
        s->enterVehicle(soldierObject);
        EXPECT_EQ(log.count("Trying to enter player itself"), 1);
        EXPECT_EQ(log.count("Trying to enter another soldier"), 1);
    }
    s->exitVehicle();
    EXPECT_EQ(jeep->leaving, std::vector<float>{2.5f}) << "only a vehicle named by the kit is told";
    // The soldier has left the jeep before it is destroyed, and the template is released after the
    // object built from it.
    jeep->destroy(true);
    jeepTemplate->release();
}

// Each step's record goes on from the soldier to its primary active weapon,
// which learns whether jump or lie were pressed; a quiet step (flag 4)
// hands nothing on.
TEST_F(SoldierInventoryTest, TheSoldierHandsItsInputToItsPrimaryActiveWeapon)
{
    // This is a local object handed over as a raw pointer, so the extension is set back to null
    // before the test ends.
    soldierworld::StandInArmor armor;
    soldierObject->setExtension(world::kExtArmor, &armor);
    kittest::KitFireArm* rifle = enterWithRifle();
    ASSERT_NE(rifle, nullptr);
    struct Step {
        int action;
        int flags;
        int records;
        bool jumpOrLie;
    };
    // The record counts are running totals. The last step carries flag 4, so the count stays at 3
    // and the jump-or-lie value is still the true left by the step before, although throttle alone
    // would give false.
    for (const Step& step : {Step{game::PIThrottle, 0, 1, false}, Step{game::PILie, 0, 2, true},
                             Step{game::PIAction, 0, 3, true}, Step{game::PIThrottle, 4, 3, true}}) {
        SCOPED_TRACE(step.action);
        s->handlePlayerInput(&player, soldierworld::inputRecord({{step.action, 1.0f}}), 1.0f / 30.0f, step.flags);
        EXPECT_EQ(rifle->records, step.records);
        EXPECT_EQ(rifle->lastJumpOrLie, step.jumpOrLie);
    }
    s->dropKit();
    s->exit(&player);
    soldierObject->setExtension(world::kExtArmor, nullptr);
}

// The weapon in use shapes the soldier: its zoom's speed factor slows the
// look (and a crouching soldier's pace), a zoomed weapon stops the sprint,
// a zoomed or busy weapon holds the head's look-around still, and its
// recoil kicks the look.
TEST_F(SoldierInventoryTest, TheWeaponInUseShapesTheLookThePaceAndTheSprint)
{
    run("ObjectTemplate.create Camera eye");
    IObject* eye = objects->createObject(templates->findTemplate("eye"), 0, nullptr);
    ASSERT_NE(eye, nullptr);
    made.push_back(eye);
    // The player holds the camera as a plain pointer, which is cleared at the end of the test,
    // before the fixture disposes of the camera object.
    player.camera = eye;
    player.manDown = false;
    kittest::KitFireArm* rifle = enterWithRifle();
    ASSERT_NE(rifle, nullptr);

    struct Case {
        const char* what;
        int zoomLevel;
        float zoomFactor;
        float look;        // the zoom factor
        float crouchSpeed; // speed index 1 while crouching
        bool sprints;
    };
    // The look takes the zoom factor as it is, and the crouching speed is multiplied by it: 2.0
    // times 0.5 gives 1.0. A factor that is not a number counts as 1, but the zoom level of 1
    // still stops the sprint, so the sprint depends on the level and not on the factor.
    const Case cases[] = {
        {"hip", 0, 1.0f, 1.0f, 2.0f, true},
        {"zoomed", 1, 0.5f, 0.5f, 1.0f, false},
        {"a bad factor counts as none", 1, std::nanf(""), 1.0f, 2.0f, false},
    };
    const float dt = 1.0f / 30.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rifle->zoomLevel = c.zoomLevel;
        rifle->zoomFactor = c.zoomFactor;
        EXPECT_FLOAT_EQ(s->getZoomFactor(), c.look);
        s->state().pose = game::SPCrouching;
        EXPECT_FLOAT_EQ(s->getSpeed(1), c.crouchSpeed);
        s->state().pose = game::SPStanding;
        EXPECT_FLOAT_EQ(s->getSpeed(3), 3.9f) << "only a crouching soldier creeps";
        // The event asks for the sprint and the update is where the weapon gets its say, so the
        // result is read after both. The sprint is switched off afterwards so that the next row
        // starts from rest.
        s->handleEvent(game::SESprintStart, 0, 0);
        s->update(dt, 0);
        EXPECT_EQ(s->isSprinting(), c.sprints);
        s->setSprinting(false);
    }

    // The head looks around towards the look unless the weapon is zoomed or
    // busy.
    struct Head {
        const char* what;
        int zoomLevel;
        bool ready;
        bool moves;
    };
    // Each blocking condition is tried with the other one absent, and the last row clears both,
    // which also leaves the rifle unzoomed and ready for the recoil steps below.
    for (const Head& h : {Head{"zoomed", 1, true, false}, Head{"busy", 0, false, false}, Head{"free", 0, true, true}}) {
        SCOPED_TRACE(h.what);
        rifle->zoomLevel = h.zoomLevel;
        rifle->ready = h.ready;
        // The reset removes the angle left by the previous row; five steps towards an offset of 30
        // are then enough to pass 1.0 when the head is free to move.
        s->resetLookAround();
        s->state().lookYawOffset = 30.0f;
        for (int i = 0; i < 5; ++i)
            s->updateSkeleton(dt, false);
        EXPECT_EQ(s->bodyState().lookAngle > 1.0f, h.moves) << s->bodyState().lookAngle;
    }

    // The weapon's recoil kicks the look of the step: upward into the pitch,
    // sideways into the yaw; a kick that is not a number moves nothing.
    soldierworld::StandInArmor armor;
    soldierObject->setExtension(world::kExtArmor, &armor);
    // The last zoom row left a factor that is not a number, so it is replaced before recoil is
    // measured.
    rifle->zoomFactor = 1.0f;
    struct Kick {
        float up;
        float sideways;
        float pitch;
        float lookYaw;
    };
    // The two parts of a kick stand or fall together: with an upward part that is not a number,
    // the valid sideways 0.3 is dropped too.
    for (const Kick& k : {Kick{-0.6f, 0.3f, -0.6f, 0.3f}, Kick{std::nanf(""), 0.3f, 0.0f, 0.0f}}) {
        rifle->recoilUp = k.up;
        rifle->recoilSideways = k.sideways;
        s->state().pitch = 0.0f;
        s->state().lookYawOffset = 0.0f;
        // The input frame is empty, so any change in pitch or yaw comes from the recoil.
        s->handlePlayerInput(&player, io::PlayerInputFrame(), dt, 0);
        EXPECT_FLOAT_EQ(s->getPitch(), k.pitch);
        EXPECT_FLOAT_EQ(s->getLookYawOffset(), k.lookYaw);
    }
    soldierObject->setExtension(world::kExtArmor, nullptr);
    s->dropKit();
    s->exit(&player);
    player.camera = nullptr;
}

// The worn kit's charge refills by the kit's rate each step up to full; a
// kit without a restorable charge keeps none. After a revival the item in
// the hands is usable again once the revive time has run out.
TEST_F(SoldierInventoryTest, TheKitsChargeRefillsAndARevivedSoldiersItemReturns)
{
    kitFireArm("rifle", 3);
    kit("kit_a", {"rifle"});
    // A rate of 0.15 a second gives 0.15 / 30 = 0.005 a step, so ten steps take the charge from
    // 0.5 to 0.55.
    kitTemplate("kit_a")->setAbilityRestoreRate(0.15f);
    kit("kit_b", {});
    player.manDown = false;
    ASSERT_TRUE(s->enter(&player));
    s->setKit(&player, makeKit("kit_a"));
    ASSERT_FLOAT_EQ(s->getKitValue(), 1.0f);
    const float dt = 1.0f / 30.0f;
    s->setKitValue(0.5f);
    for (int i = 0; i < 10; ++i)
        s->update(dt, 0);
    EXPECT_NEAR(s->getKitValue(), 0.55f, 1e-5f) << "0.005 a step";
    s->update(dt, 4);
    EXPECT_NEAR(s->getKitValue(), 0.55f, 1e-5f) << "a quiet step refills nothing";
    // One step would bring this to 1.004; the charge has to stop at exactly 1.
    s->setKitValue(0.999f);
    s->update(dt, 0);
    EXPECT_FLOAT_EQ(s->getKitValue(), 1.0f);

    world::IItem* rifle = world::asItem(s->getItemInHands());
    ASSERT_NE(rifle, nullptr);
    rifle->disable();
    ASSERT_FALSE(rifle->isEnabled());
    s->handleEvent(game::SERevived, 0, 0);
    // 37 steps are about 1.233 s, short of the revive time. The two steps after them reach 1.3 s,
    // one more than strictly needed, so rounding in the countdown cannot decide the result.
    for (int i = 0; i < 37; ++i)
        s->update(dt, 0);
    EXPECT_FALSE(rifle->isEnabled()) << "1.25 seconds have not passed";
    s->update(dt, 0);
    s->update(dt, 0);
    EXPECT_TRUE(rifle->isEnabled());
    s->dropKit();

    // This kit was given no restore rate, and its charge reads -1. The update must leave that
    // value alone and not treat it as a charge below full that needs refilling.
    s->setKit(&player, makeKit("kit_b"));
    ASSERT_EQ(s->getKitValue(), -1.0f);
    s->update(dt, 0);
    EXPECT_EQ(s->getKitValue(), -1.0f);
    s->dropKit();
    s->exit(&player);
}

// The breath shows on cold levels only while the worn kit allows it.
TEST_F(SoldierInventoryTest, AKitMayForbidTheBreathEffect)
{
    kit("kit_a", {});
    auto* t = new worldtest::TestTemplate("breath");
    auto* effect = new worldtest::CountingObject(t);
    rules.coldBreath = true;
    s->setBreathEffect(effect);
    for (const bool forbidden : {false, true}) {
        SCOPED_TRACE(forbidden);
        kitTemplate("kit_a")->setDisableBreathEffect(forbidden);
        s->setKit(nullptr, makeKit("kit_a"));
        // Cleared after the kit is put on, so that the one event expected comes from the update:
        // event 0 when the breath is allowed, event 1 when the kit forbids it.
        effect->events.clear();
        s->update(5.0f, 0);
        EXPECT_EQ(effect->events, std::vector<int>{forbidden ? 1 : 0});
        s->dropKit();
    }
    // The soldier lets go of the effect before the test gives up its own reference.
    s->setBreathEffect(nullptr);
    effect->release();
    t->release();
}

// A third-person skeleton with arms: the left arm 15 to 19 and the right
// arm 31 to 34 are chains of bones 0.3 apart; every other bone hangs below
// the upper spine.
std::string gripArmsSkeleton()
{
    std::string out;
    const auto put = [&out](const void* data, std::size_t size) { out.append(static_cast<const char*>(data), size); };
    // The header is two 32-bit numbers, the second being the bone count, which must agree with the
    // loop below. Everything is written as raw bytes in the machine's own order.
    const std::uint32_t header[2] = {2, 36};
    put(header, sizeof header);
    for (int i = 0; i < 36; ++i) {
        const std::string name = "b" + std::to_string(i);
        // The stored length includes the terminating zero, and the same number of bytes is then
        // copied from the string.
        const std::uint16_t length = static_cast<std::uint16_t>(name.size() + 1);
        put(&length, 2);
        put(name.c_str(), length);
        const bool armLink = (i >= 16 && i <= 19) || (i >= 32 && i <= 34);
        // Bone 0 is the root with parent -1, and bones 1 to 3 and the arm links follow the bone
        // before them. The rest hang from bone 3, including 15 and 31, which start the arms: bone
        // 16 has parent 15, bone 20 has parent 3.
        const std::int16_t parent = static_cast<std::int16_t>(i == 0 ? -1 : (i <= 3 || armLink ? i - 1 : 3));
        put(&parent, 2);
        const float side = i >= 15 && i <= 19 ? -0.3f : (i >= 31 && i <= 34 ? 0.3f : 0.0f);
        // The first four numbers are a rotation that turns nothing, the last three the offset from
        // the parent: 0.3 to one side for arm bones, 0.5 upward for the others.
        const float values[7] = {0.0f, 0.0f, 0.0f, 1.0f, side, side == 0.0f ? 0.5f : 0.0f, 0.0f};
        put(values, sizeof values);
    }
    return out;
}

// Empty hands on entering take hold of the vehicle's first part with grip
// targets (another vehicle inside it is not searched): the third-person
// arms bend until the hands rest on its grip points. A vehicle that
// suppresses the grip, or leaving, lets go; a weapon in the hands takes none.
TEST_F(SoldierInventoryTest, EmptyHandsHoldTheVehiclesGripPoints)
{
    // The file has to exist before the template below names it as its skeleton.
    iotest::writeFile(iotest::workFolder() + "/grip_3p.skeleton", gripArmsSkeleton());
    run("ObjectTemplate.create Soldier gripper\n"
        "ObjectTemplate.skeleton3P grip_3p.skeleton\n"
        "ObjectTemplate.create SimpleObject handlebar\n"
        "ObjectTemplate.createComponent Ik\n"
        "ObjectTemplate.ik.positionLeft -0.25/0.1/0.2\n"
        "ObjectTemplate.ik.positionRight 0.25/0.1/0.2\n"
        "ObjectTemplate.ik.poleVectorLeft 0/-1/0\n"
        "ObjectTemplate.ik.poleVectorRight 0/-1/0");
    IObject* body = objects->createObject(templates->findTemplate("gripper"), 0, nullptr);
    ASSERT_NE(body, nullptr);
    made.push_back(body);
    auto* g = static_cast<Soldier*>(game::asGameSoldier(body));
    ASSERT_NE(g->getSkeleton3P(), nullptr);
    ASSERT_EQ(g->getSkeleton3P()->getBoneCount(), 36);
    math::Mat4 place;
    // The soldier is turned and moved away from the origin so that its own space differs from
    // world space; a grip computed in the wrong space would then miss its points.
    place.setRotationY(30.0f);
    place.setTranslation(math::Vec3(4.0f, 1.0f, -2.0f));
    body->setAbsoluteTransformation(place);

    auto* jeepTemplate = new worldtest::TestTemplate("jeep");
    // The class id given here is what marks the turret as a vehicle of its own, and so keeps the
    // search for grips out of it.
    auto* innerTemplate = new worldtest::TestTemplate("turret", world::kClassIdPlayerControlTemplate);
    auto* jeep = new KitVehicle(jeepTemplate);
    auto* turret = new KitVehicle(innerTemplate);
    jeep->addChild(turret);
    IObject* innerBar = objects->createObject(templates->findTemplate("handlebar"), 0, nullptr);
    made.push_back(innerBar);
    turret->addChild(innerBar);
    g->enterVehicle(jeep);
    EXPECT_EQ(g->getGripObject(), nullptr) << "a vehicle inside the vehicle keeps its own grip";
    g->exitVehicle();

    IObject* bar = objects->createObject(templates->findTemplate("handlebar"), 0, nullptr);
    made.push_back(bar);
    jeep->addChild(bar);
    math::Mat4 barPlace;
    barPlace.setRotationY(-20.0f);
    barPlace.setTranslation(math::Vec3(0.1f, 1.3f, 0.6f));
    // This placement is relative to the jeep. The jeep is then put exactly where the soldier is,
    // so the bar ends up at the same offset from the soldier.
    bar->setTransformation(barPlace);
    jeep->setAbsoluteTransformation(place);
    g->enterVehicle(jeep);
    ASSERT_EQ(g->getGripObject(), bar);

    // Where the grip points are in the soldier's own space.
    math::Mat4 toSoldier;
    // The quick inverse is valid because the soldier's matrix holds only a rotation and a
    // translation, with no scale.
    toSoldier.setInverseOrthonormal(body->getAbsoluteTransformation());
    const auto onSoldier = [&](const math::Vec3& local) {
        math::Vec3 world, out;
        bar->getAbsoluteTransformation().transformPoint(local, world);
        toSoldier.transformPoint(world, out);
        return out;
    };
    // These are the positions given to the handlebar template above; the two sets of numbers have
    // to be changed together.
    const math::Vec3 left = onSoldier(math::Vec3(-0.25f, 0.1f, 0.2f));
    const math::Vec3 right = onSoldier(math::Vec3(0.25f, 0.1f, 0.2f));
    const auto near = [](const math::Vec3& a, const math::Vec3& b) { return math::distance(a, b) < 1e-4f; };
    // A step of no time is enough, so the arms reach the grip at once and are not blended towards
    // it.
    g->updateSkeleton(0.0f, false);
    anim::Skeleton* skeleton = g->getSkeleton3P();
    // Bones 19 and 34 are the last links of the left and right arm chains, which is why they are
    // compared with the grip points.
    EXPECT_TRUE(near(skeleton->getAbsolute(19).getTranslation(), left));
    EXPECT_TRUE(near(skeleton->getAbsolute(34).getTranslation(), right));

    g->setGripSuppressed(true);
    g->updateSkeleton(0.0f, false);
    EXPECT_FALSE(near(skeleton->getAbsolute(19).getTranslation(), left)) << "suppressed";
    // Lifting the suppression brings the hands back without entering again, so the soldier still
    // knew its grip object in the meantime.
    g->setGripSuppressed(false);
    g->updateSkeleton(0.0f, false);
    EXPECT_TRUE(near(skeleton->getAbsolute(34).getTranslation(), right));
    g->exitVehicle();
    EXPECT_EQ(g->getGripObject(), nullptr);
    g->updateSkeleton(0.0f, false);
    EXPECT_FALSE(near(skeleton->getAbsolute(34).getTranslation(), right)) << "let go";

    // Entering with a weapon in the hands takes no grip.
    kitFireArm("rifle", 3);
    kit("kit_a", {"rifle"});
    g->setKit(nullptr, makeKit("kit_a"));
    ASSERT_NE(g->getItemInHands(), nullptr);
    g->enterVehicle(jeep);
    EXPECT_EQ(g->getGripObject(), nullptr);
    g->exitVehicle();
    g->dropKit();

    // The bars were created through the object manager and recorded for the fixture, while the
    // vehicles are destroyed here by hand. Everything is therefore detached first, so that no
    // vehicle takes a child along when it goes.
    jeep->removeChild(bar);
    turret->removeChild(innerBar);
    jeep->removeChild(turret);
    turret->destroy(true);
    jeep->destroy(true);
    innerTemplate->release();
    jeepTemplate->release();
}

// A spawn point carried by a soldier: it records what it is told.
class CarriedSpawnPoint final : public worldtest::CountingObject, public game::ISpawnPoint {
public:
    using CountingObject::CountingObject;
    void* queryInterface(int id) override
    {
        // As with the vehicle above, the cast picks the address of the spawn point interface
        // before it turns into a void pointer.
        return id == game::kIdSpawnPoint ? static_cast<game::ISpawnPoint*>(this) : CountingObject::queryInterface(id);
    }
    math::Vec3 getPosition(bool) override { return {}; }
    math::Vec3 getRotation() override { return {}; }
    bool getEnterOnSpawn() override { return false; }
    bool getEnterOnSpawnAiOnly() override { return false; }
    bool getSetsPose() override { return false; }
    std::string getVehicleTemplate() override { return {}; }
    IObject* getRootObject() override { return this; }
    void setEnabled(bool on) override { enabled = on; }
    // Starts as true, so the first check, after crouching, shows that the soldier actively closed
    // the point.
    bool enabled = true;
};

// The spawn points a soldier carries take players exactly while it lies:
// lying down or being revived (lying) enables them, getting up or sitting
// in a vehicle disables them.
TEST_F(SoldierInventoryTest, CarriedSpawnPointsAreOpenOnlyWhileTheSoldierLies)
{
    auto* t = new worldtest::TestTemplate("carried");
    auto* holder = new worldtest::CountingObject(t);
    auto* point = new CarriedSpawnPoint(t);
    // The point hangs one level below a plain object and not directly on the soldier, so the
    // search has to go down through the children.
    holder->addChild(point);
    s->addChild(holder);
    const auto poseTo = [this](int pose) {
        s->setWantedPose(pose);
        s->applyPoseChange();
    };
    poseTo(game::SPCrouching);
    EXPECT_FALSE(point->enabled);
    poseTo(game::SPLying);
    EXPECT_TRUE(point->enabled);
    poseTo(game::SPStanding);
    EXPECT_FALSE(point->enabled);
    // The revival sets the lying pose by itself, with no separate call to apply it, and must open
    // the spawn point just as lying down does.
    s->handleEvent(game::SERevived, 0, 0);
    EXPECT_EQ(s->getPose(), game::SPLying);
    EXPECT_TRUE(point->enabled);
    auto* jeepTemplate = new worldtest::TestTemplate("jeep");
    auto* jeep = new KitVehicle(jeepTemplate);
    s->enterVehicle(jeep);
    // The point was open from the revival just before, so it is entering the vehicle that closes
    // it.
    EXPECT_FALSE(point->enabled);
    s->exitVehicle();
    jeep->destroy(true);
    jeepTemplate->release();
    // The chain is taken apart from the top down before the references are released, so the
    // soldier keeps no pointer to the holder.
    s->removeChild(holder);
    holder->removeChild(point);
    point->release();
    holder->release();
    t->release();
}

} // namespace

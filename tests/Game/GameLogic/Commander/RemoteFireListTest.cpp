// The client's remote fire list: a vehicle's announced fire state presses
// its weapons once, holds them every update while on, releases them once
// when switched off, and a vehicle that is gone leaves the list.

#include "Game/GameLogic/RemoteFireList.h"

#include "CommanderFixture.h"

namespace {

using namespace commandertest;

// The internal player keeps the input the list sets.
class InputPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    // The input starts at 64, which is neither of the values the tests expect, so a recorded 8 or
    // 31 shows that the list set it before it called the weapon.
    int getCurrentInput() override { return input; }
    void setCurrentInput(int value) override { input = value; }
    int input = 64;
};

class RemoteVehicle final : public worldtest::NeutralControlObject {
public:
    using NeutralControlObject::NeutralControlObject;
    // Position 0 is the primary weapon and 1 the secondary; from 2 up there is none.
    world::IObject* getWeapon(int position) override { return position < 2 ? weapons[position] : nullptr; }
    world::IObject* weapons[2] = {nullptr, nullptr};
};

// A weapon that records the actions with the input current at the time.
class RecordingGun final : public world::Object, public kittest::FireArmAnswers {
public:
    RecordingGun(world::IObjectTemplate* t, InputPlayer& p) : world::Object(t), player(p) {}
    // All three counting calls go to Object, so the gun has one reference count whichever base it
    // is reached through.
    int addRef() override { return Object::addRef(); }
    int getRefCount() override { return Object::getRefCount(); }
    int release() override { return Object::release(); }
    void* queryInterface(int id) override
    {
        // The cast has to come before the pointer turns into void*: with two bases, a plain this
        // could carry the wrong address for a caller that expects the fire arm.
        return id == game::kIdFireArm ? static_cast<game::IFireArm*>(this) : Object::queryInterface(id);
    }
    void handleAction(int action, world::IPlayer* by) override
    {
        // The input is copied at the time of the call because both guns share one player, whose
        // input later calls may overwrite.
        actions.push_back({action, player.input});
        EXPECT_EQ(by, &player);
    }
    void select() override { selected = true; }
    void setForcePrimaryInput(bool on) override { forcePrimary = on; }
    void setForceAltInput(bool on) override { forceAlt = on; }
    InputPlayer& player;
    std::vector<std::pair<int, int>> actions;
    bool selected = false, forcePrimary = false, forceAlt = false;

protected:
    ~RecordingGun() override = default;
};

class RemoteFireListTest : public CommanderWorld {
protected:
    RemoteFireListTest()
    {
        vehicle = new RemoteVehicle(structureTemplate);
        primary = new RecordingGun(weaponTemplate, internal);
        secondary = new RecordingGun(weaponTemplate, internal);
        vehicle->weapons[0] = primary;
        vehicle->weapons[1] = secondary;
    }
    // The list is local to each test body and is gone before this runs. The release gives up the
    // reference held since new, which keeps the pointers usable even after a test has destroyed
    // the vehicle itself.
    ~RemoteFireListTest() override
    {
        for (world::IObject* o : {static_cast<world::IObject*>(vehicle), static_cast<world::IObject*>(primary),
                                  static_cast<world::IObject*>(secondary)}) {
            o->destroy(true);
            o->release();
        }
    }
    InputPlayer internal{"internal", -1, 0};
    RemoteVehicle* vehicle = nullptr;
    RecordingGun* primary = nullptr;
    RecordingGun* secondary = nullptr;
};

using Actions = std::vector<std::pair<int, int>>;

TEST_F(RemoteFireListTest, PrimaryFireIsPressedHeldAndReleasedOnce)
{
    game::RemoteFireList list(&internal);
    list.applyFireState(vehicle, true, false, false);
    EXPECT_TRUE(primary->selected);
    EXPECT_TRUE(secondary->selected);
    EXPECT_TRUE(primary->forcePrimary);
    // The press comes from applyFireState itself, before any update has run.
    EXPECT_EQ(primary->actions, (Actions{{7, 8}}));
    list.update(0.033f);
    list.update(0.033f);
    EXPECT_EQ(primary->actions, (Actions{{7, 8}, {8, 8}, {8, 8}}));
    // The list also steps the vehicle, once per update.
    EXPECT_EQ(vehicle->updates, 2);
    // Announced again unchanged: nothing new.
    list.applyFireState(vehicle, true, false, false);
    EXPECT_EQ(primary->actions.size(), 3u);
    // Off: one release and no more holds.
    list.applyFireState(vehicle, false, false, false);
    list.update(0.033f);
    list.update(0.033f);
    EXPECT_EQ(primary->actions, (Actions{{7, 8}, {8, 8}, {8, 8}, {9, 8}}));
    EXPECT_FALSE(primary->forcePrimary);
    EXPECT_TRUE(secondary->actions.empty());
    // Switching the fire off keeps the entry; only its weapons fall silent.
    EXPECT_EQ(list.getEntryCount(), 1);
}

TEST_F(RemoteFireListTest, SecondaryFireUsesTheAlternativeInput)
{
    game::RemoteFireList list(&internal);
    list.applyFireState(vehicle, false, true, false);
    list.update(0.033f);
    // No update follows, so the release recorded below as {9, 31} must come from this call.
    list.applyFireState(vehicle, false, false, false);
    EXPECT_TRUE(primary->actions.empty());
    EXPECT_EQ(secondary->actions, (Actions{{7, 31}, {8, 31}, {9, 31}}));
}

TEST_F(RemoteFireListTest, AVehicleThatIsGoneLeavesTheListAtTheNextUpdate)
{
    game::RemoteFireList list(&internal);
    list.applyFireState(vehicle, true, true, false);
    EXPECT_EQ(list.getEntryCount(), 1);
    // The fixture still holds its reference, so the vehicle can be read after this although it
    // counts as gone.
    vehicle->destroy(true);
    list.update(0.033f);
    EXPECT_EQ(list.getEntryCount(), 0);
    // The entry is dropped before the vehicle would have been stepped.
    EXPECT_EQ(vehicle->updates, 0);
    // A state for a vehicle that is gone or no vehicle makes no entry.
    list.applyFireState(vehicle, true, false, false);
    list.applyFireState(nullptr, true, false, false);
    EXPECT_EQ(list.getEntryCount(), 0);
}

} // namespace

// The player's free camera, the camera it looks through, the view distance
// and the routing and filtering of its input.

#include "Core/SettingsRepository.h"
#include "Core/SimulationClock.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Game/Objects/Game/IItemContainer.h"
#include "Scene/Object/ICamera.h"

#include "PlayerTestObjects.h"
#include "../Objects/Base/TemplateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using game::Player;

// Gives each test a fresh network manager behind the global pointer and a clock standing at tick
// 1000. The manager goes in after the base fixture is up and comes out before the base is torn
// down, with the global cleared before the delete so that it never points at freed memory.
class PlayerViewFixture : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        network = new game::NetworkManager();
        game::g_networkManager = network;
        core::setTick(1000);
    }
    void TearDown() override
    {
        game::g_networkManager = nullptr;
        delete network;
        TemplateFixture::TearDown();
    }
    // A player made while this template is absent has no free camera, so tests that need one call
    // this before they construct the player.
    void defineFreeCamera() { run("ObjectTemplate.create FreeCamera MultiPlayerFreeCamera"); }

    game::NetworkManager* network = nullptr;
};

// The forced id follows from the player's index: player 0 has 257, so player 5 has 257 + 5 = 262.
// Releasing the player must also free that id and destroy the camera. The last check reads the
// camera after that, so it relies on the object being marked destroyed and not freed at once.
TEST_F(PlayerViewFixture, FreeCameraTakesForcedIdAndThePlayer)
{
    defineFreeCamera();
    Player* p = new Player(5);
    world::IObject* camera = p->getFreeCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getName(), "_Camera");
    EXPECT_EQ(network->findObject(262), camera);
    EXPECT_EQ(p->getVehicle(), camera);
    EXPECT_TRUE(p->isFreeCameraActive());
    EXPECT_EQ(p->getCamera(false), camera);
    p->release();
    EXPECT_EQ(network->findObject(262), nullptr);
    EXPECT_TRUE(camera->isObjectDestroyed());
}

// The sample mod's shared templates give player 0 its free camera at 257.
TEST_F(PlayerViewFixture, SampleModDefinesTheFreeCamera)
{
    // Binary mode passes the script's line ends on unchanged.
    std::ifstream file(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Objects/common/cameras.con", std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    run(text.str());
    Player* p = new Player(0);
    ASSERT_NE(p->getFreeCamera(), nullptr);
    EXPECT_EQ(network->findObject(257), p->getFreeCamera());
    p->release();
}

// The first half leaves the template out. The second half defines it, so the missing camera can
// then only come from the index: both -1 and 300 make the player an auto controller.
TEST_F(PlayerViewFixture, NoFreeCameraWithoutTemplateOrForAutoControllers)
{
    Player* plain = new Player(2);
    EXPECT_EQ(plain->getFreeCamera(), nullptr);
    EXPECT_EQ(plain->getCamera(false), nullptr);
    plain->release();
    defineFreeCamera();
    for (int index : {-1, 300}) {
        Player* p = new Player(index);
        EXPECT_TRUE(p->isAutoController());
        EXPECT_EQ(p->getFreeCamera(), nullptr);
        EXPECT_FALSE(p->isFreeCameraActive());
        p->release();
    }
}

TEST_F(PlayerViewFixture, FreeCameraAndCommanderFlags)
{
    Player* p = new Player(1);
    // A new player starts with the free camera active. It is switched off first because otherwise
    // the refused call below would leave no visible difference.
    p->setFreeCameraActive(false);
    p->setCommanderScreenActive(true);
    p->setFreeCameraActive(true); // ignored while the screen is open
    EXPECT_FALSE(p->isFreeCameraActive());
    p->setIsCommander(true);
    p->setCommanderViewActive(true);
    EXPECT_TRUE(p->getOverheadFlag());
    EXPECT_TRUE(p->isCommanderViewShown());
    p->setCommanderScreenActive(false); // closing it leaves the view
    EXPECT_FALSE(p->isCommanderViewActive());
    EXPECT_FALSE(p->isCommanderViewShown());
    // With the screen closed the free camera can be switched again, and the toggle turns the flag
    // from off to on.
    p->toggleFreeCamera();
    EXPECT_TRUE(p->isFreeCameraActive());
    p->release();
}

// A player in a vehicle whose camera is a free camera object.
class PlayerRoutingFixture : public PlayerViewFixture {
protected:
    // The order matters: the base fixture brings the template manager and the network manager, and
    // the free camera template must exist before both the seat camera and the player are made. The
    // player's own free camera is then switched off so that tests start out looking through the
    // vehicle's camera.
    void SetUp() override
    {
        PlayerViewFixture::SetUp();
        defineFreeCamera();
        vehicle = new playertest::ArmedVehicle(vehicleTemplate);
        firearm = new playertest::StandInFireArm(weaponTemplate);
        vehicle->weapons[0] = firearm;
        seatCamera = templates->findTemplate("MultiPlayerFreeCamera")->createObject();
        seatCamera->initialize();
        vehicle->camera = seatCamera;
        player = new Player(4);
        player->setFreeCameraActive(false);
        player->setVehicle(vehicle, 0, false);
        player->setActiveCamera(seatCamera);
    }
    // Takes the links down before the objects: the player leaves the vehicle first, then the
    // player, camera, weapon and vehicle go, and their templates after them. The base comes last
    // because it deletes the network manager.
    void TearDown() override
    {
        player->setVehicle(nullptr, -1, false);
        player->release();
        seatCamera->destroy(true);
        firearm->release();
        vehicle->release();
        vehicleTemplate->release();
        weaponTemplate->release();
        PlayerViewFixture::TearDown();
    }
    // Marks each listed action valid and sets it to 1, axes such as the yaw included. Actions not
    // listed stay invalid, which lets tests tell a dropped input from one that was never given.
    static game::PlayerInput pressed(std::initializer_list<int> actions)
    {
        game::PlayerInput input;
        for (int a : actions) {
            input.setValid(a, true);
            input.values[a] = 1.0f;
        }
        return input;
    }

    worldtest::TestTemplate* vehicleTemplate = new worldtest::TestTemplate("tank", 50370);
    worldtest::TestTemplate* weaponTemplate = new worldtest::TestTemplate("gun", 38099);
    playertest::ArmedVehicle* vehicle = nullptr;
    playertest::StandInFireArm* firearm = nullptr;
    world::IObject* seatCamera = nullptr;
    Player* player = nullptr;
};

// The argument decides whether the player's own free camera is passed over: with true, the
// vehicle's camera is returned even while the free camera is active.
TEST_F(PlayerRoutingFixture, CameraComesFromTheControlObject)
{
    EXPECT_EQ(player->getCamera(false), seatCamera);
    player->setFreeCameraActive(true);
    EXPECT_EQ(player->getCamera(false), player->getFreeCamera());
    EXPECT_EQ(player->getCamera(true), seatCamera);
    // A commander whose overhead view is not shown keeps the vehicle's.
    player->setFreeCameraActive(false);
    player->setIsCommander(true);
    EXPECT_EQ(player->getCamera(false), seatCamera);
}

TEST_F(PlayerRoutingFixture, ViewDistanceReachesTheDefaultInTwoSeconds)
{
    core::SettingsRepository* saved = core::g_settingsRepository;
    // The setting is written through the global pointer, so a repository has to exist; one already
    // in place is used as it is.
    if (!saved)
        core::createSettingsRepository();
    core::g_settingsRepository->setInt("GSViewDistance", 600);
    // A distance of 0 asks for the default from the settings, here 600. Gliding there from 0 in 2
    // s means 300 per second, so 30 steps of 1/30 s reach 300.
    player->setViewDistance(0.0f, 2.0f);
    EXPECT_EQ(player->getViewDistanceTarget(), 600.0f);
    for (int i = 0; i < 30; ++i)
        player->updateViewDistance(1.0f / 30.0f);
    EXPECT_NEAR(player->getCurrentViewDistance(), 300.0f, 0.01f);
    // One step more than the remaining second needs, so that rounding in the sum of the steps
    // can't leave the value just short. The exact comparison also shows that the glide stops at
    // 600 and does not overshoot.
    for (int i = 0; i < 31; ++i)
        player->updateViewDistance(1.0f / 30.0f);
    EXPECT_EQ(player->getCurrentViewDistance(), 600.0f);
    player->setViewDistance(100.0f, 0.0f); // at once
    EXPECT_EQ(player->getCurrentViewDistance(), 100.0f);
}

// A zoom narrows the player's field of view, gliding over the time it gives
// or at once, and 0 gives the camera's own back; the current value is what
// the player's connection scopes its view cone with.
TEST_F(PlayerRoutingFixture, TheFieldOfViewFollowsAZoomAndReturnsToTheCamerasOwn)
{
    auto* camera = static_cast<world::ICamera*>(seatCamera->queryInterface(world::kIdCamera));
    const float own = camera->getFOV();
    // The test narrows the view by 0.5, and the result has to stay a positive angle: 0 would mean
    // the camera's own view and a negative value is refused.
    ASSERT_GT(own, 0.5f);
    EXPECT_FLOAT_EQ(player->getFieldOfView(), own);
    player->setFieldOfView(own - 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(player->getFieldOfView(), own) << "the glide starts from the current view";
    // Six steps of 1/30 s make 0.2 s of the 0.5 s glide, which is 0.4 of the way. The whole change
    // is 0.5, so the view has narrowed by 0.4 * 0.5 = 0.2.
    for (int i = 0; i < 6; ++i)
        player->update(1.0f / 30.0f);
    EXPECT_NEAR(player->getFieldOfView(), own - 0.2f, 1e-4f) << "a fifth of the way after a fifth of the time";
    // Sixteen steps in all are about 0.53 s, a little past the end of the glide, so this also
    // checks that the view does not run beyond its target.
    for (int i = 0; i < 10; ++i)
        player->update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(player->getFieldOfView(), own - 0.5f) << "stops on the target";
    // Values that are no angle change nothing.
    for (float bad : {std::nanf(""), -1.0f, std::numeric_limits<float>::infinity()})
        player->setFieldOfView(bad, 0.0f);
    player->setFieldOfView(0.2f, std::nanf(""));
    EXPECT_FLOAT_EQ(player->getFieldOfView(), own - 0.5f);
    // Zooming out at once: the camera's own.
    player->setFieldOfView(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(player->getFieldOfView(), own);
}

// At 30 steps a second, 3 s of penalty cover 90 steps, so of the 100 steps run here the last ten
// go through. The clock moves along with the steps, from 1001 to 1100. The input is built anew
// each time because handleInput clears the valid bit in the caller's record.
TEST_F(PlayerRoutingFixture, PenaltyZeroesNinetyStepsOfInput)
{
    player->setPenaltyTime(3.0f);
    int zeroed = 0;
    for (int step = 1; step <= 100; ++step) {
        core::setTick(1000 + static_cast<unsigned>(step));
        game::PlayerInput input = pressed({game::PIThrottle});
        player->handleInput(input, 1.0f / 30.0f, 0);
        if (!input.isValid(game::PIThrottle))
            ++zeroed;
    }
    EXPECT_EQ(zeroed, 90);
    EXPECT_TRUE(player->isPenaltyOver());
}

TEST_F(PlayerRoutingFixture, InputGoesToTheVehicleOrTheFreeCamera)
{
    // One row per route. The two kept flags say whether a turn or look value survives in the
    // vehicle's copy; they are not looked at when the vehicle gets no input, as in the first row.
    struct Case {
        const char* what;
        bool freeCamera;
        std::initializer_list<int> actions;
        bool ownSoldier;
        int vehicleInputs;
        bool yawKept;
        bool mouseXKept;
        int firearmInputs; // the firearm in the lead position
    };
    const Case cases[] = {
        {"free camera takes it", true, {game::PIYaw}, false, 0, true, true, 0},
        {"mouse look hands it to the vehicle", true, {game::PIMouseLook, game::PIYaw}, false, 1, true, true, 0},
        {"first-person seat with mouse look drops the turn",
         false, {game::PIMouseLook, game::PIYaw, game::PIMouseLookX}, false, 1, false, true, 1},
        {"first-person seat without mouse look drops the look", false, {game::PIYaw, game::PIMouseLookX}, false, 1,
         true, false, 1},
        {"the own soldier gets it whole", false, {game::PIYaw, game::PIMouseLookX}, true, 1, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's objects serve all rows, so the counters start from zero each time and
        // expectations hold for one row alone.
        vehicle->inputs = 0;
        firearm->inputs = 0;
        firearm->swaySteps = 0;
        player->setFreeCameraActive(c.freeCamera);
        static_cast<world::ICamera*>(seatCamera->queryInterface(world::kIdCamera))->setViewMode(1, 0, true);
        // The vehicle doubles as the player's own soldier by being made the default vehicle.
        // Clearing it in the other rows undoes what an earlier row set.
        player->setDefaultVehicle(c.ownSoldier ? vehicle : nullptr);
        game::PlayerInput input = pressed(c.actions);
        player->handleInput(input, 1.0f / 30.0f, 0);
        EXPECT_EQ(vehicle->inputs, c.vehicleInputs);
        if (c.vehicleInputs) {
            EXPECT_EQ(vehicle->last.values[game::PIYaw] != 0.0f, c.yawKept);
            // Rows that never press the look axis would find a 0 there for that reason alone, so
            // the check is skipped for them.
            if (input.isValid(game::PIMouseLookX)) {
                EXPECT_EQ(vehicle->last.values[game::PIMouseLookX] != 0.0f, c.mouseXKept);
            }
        }
        // In the third row the vehicle's record has lost its yaw while the firearm's still has it,
        // so the sway must see the record before the turn is dropped. Change that order and the
        // firearm checks below fail.
        EXPECT_EQ(firearm->swaySteps, c.firearmInputs);
        EXPECT_EQ(firearm->inputs, 0) << "the soldier hands its weapon the record";
        if (c.firearmInputs) {
            // The firearm's sway gets the record as it came, look inputs and
            // all, with the step's time.
            EXPECT_NE(firearm->lastInput.values[game::PIYaw], 0.0f);
            EXPECT_EQ(firearm->lastInput.validMask & (1ull << game::PIYaw), 1ull << game::PIYaw);
            EXPECT_FLOAT_EQ(firearm->swayDt, 1.0f / 30.0f);
        }
    }
}

// The game server applies each step's record through the player's server
// face: the record becomes the player's input and goes on to the object the
// player controls.
TEST_F(PlayerRoutingFixture, TheServerFaceHandsTheStepsInputToTheControlledObject)
{
    auto* face = static_cast<game::IServerPlayer*>(player->queryInterface(game::kIdServerPlayer));
    ASSERT_NE(face, nullptr);
    // As the default vehicle it counts as the player's own soldier, which receives the record
    // without the turn or look being dropped.
    player->setDefaultVehicle(vehicle);
    game::PlayerInput input = pressed({game::PIThrottle});
    face->applyInput(input, 1.0f / 30.0f);
    EXPECT_EQ(player->getInput()->values[game::PIThrottle], 1.0f);
    ASSERT_EQ(vehicle->inputs, 1);
    EXPECT_EQ(vehicle->last.values[game::PIThrottle], 1.0f);
    // While the player looks through his free camera, it takes the record.
    player->setFreeCameraActive(true);
    face->applyInput(input, 1.0f / 30.0f);
    EXPECT_EQ(vehicle->inputs, 1);
}

// The gun sway of a firearm object in the lead position moves the record's
// look axes in place; a firearm elsewhere or of another class is not asked.
TEST_F(PlayerRoutingFixture, TheLeadFirearmsSwayMovesTheLook)
{
    game::PlayerInput input = pressed({game::PIMouseLookX});
    input.values[game::PIMouseLookX] = 0.5f;
    // Calling this directly runs the sway alone and does not reach the vehicle, so the vehicle's
    // input count further down comes from the two handleInput calls only. The look goes from 0.5
    // to 0.5 + 0.25 = 0.75.
    player->forwardToFirearm(input, 1.0f / 30.0f);
    EXPECT_EQ(firearm->swaySteps, 1);
    EXPECT_FLOAT_EQ(input.values[game::PIMouseLookX], 0.75f);

    // A firearm in the second position only is not the lead one.
    vehicle->weapons[0] = nullptr;
    vehicle->weapons[1] = firearm;
    player->handleInput(input, 1.0f / 30.0f, 0);
    EXPECT_EQ(firearm->swaySteps, 1);
    EXPECT_FLOAT_EQ(input.values[game::PIMouseLookX], 0.75f);

    // A weapon of another object class that answers the firearm interface.
    auto* toolTemplate = new worldtest::TestTemplate("tool", 38034);
    auto* tool = new playertest::StandInFireArm(toolTemplate);
    vehicle->weapons[0] = tool;
    player->handleInput(input, 1.0f / 30.0f, 0);
    EXPECT_EQ(tool->swaySteps, 0);
    EXPECT_EQ(vehicle->inputs, 2); // the vehicle itself still got both records
    // The slot is emptied before the release, since the vehicle holds a bare pointer that would
    // otherwise outlive the tool.
    vehicle->weapons[0] = nullptr;
    tool->release();
    toolTemplate->release();

    // Without a controlled object nothing is forwarded.
    vehicle->weapons[0] = firearm;
    player->setVehicle(nullptr, -1, false);
    player->forwardToFirearm(input, 1.0f / 30.0f);
    EXPECT_EQ(firearm->swaySteps, 1);
}

// Each row sets one state on the weapon and filters a pressed fire input, either as a predicted
// step or not. Heat blocks a step that is not predicted, the predicted block works for predicted
// steps alone, and a weapon that needs no ammo fires in spite of its ammo block.
TEST_F(PlayerRoutingFixture, FilterBlocksFireOfABlockedFirearm)
{
    struct Case {
        const char* what;
        void (*set)(playertest::StandInFireArm&);
        bool predicted;
        bool fireKept;
    };
    const Case cases[] = {
        {"ready", [](playertest::StandInFireArm&) {}, false, true},
        {"overheated", [](playertest::StandInFireArm& f) { f.heat = 1.5f; }, false, false},
        {"out of ammo", [](playertest::StandInFireArm& f) { f.ammoBlock = true; }, true, false},
        {"predicted block only when predicted", [](playertest::StandInFireArm& f) { f.predictedBlock = true; }, false,
         true},
        {"predicted block", [](playertest::StandInFireArm& f) { f.predictedBlock = true; }, true, false},
        {"fire block only when not predicted", [](playertest::StandInFireArm& f) { f.fireBlock = true; }, true, true},
        {"no ammo needed", [](playertest::StandInFireArm& f) { f.ammoBlock = true; f.needsAmmo = false; }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back every field a row can change; without this, the heat of the second row would
        // block fire in all the rows after it.
        firearm->heat = 0.0f;
        firearm->ammoBlock = firearm->predictedBlock = firearm->fireBlock = false;
        firearm->needsAmmo = true;
        c.set(*firearm);
        game::PlayerInput input = pressed({game::PIFire});
        player->filterInput(input, c.predicted);
        EXPECT_EQ(input.values[game::PIFire] != 0.0f, c.fireKept);
    }
    // A forced reload turns a valid reload input on.
    firearm->reloadWanted = true;
    player->setForceReload(true);
    game::PlayerInput input;
    // The input is valid but not pressed, so the 1 found afterwards can only come from the filter.
    // Both the weapon's wish to reload and the player's forced reload are set for it.
    input.setValid(game::PIReload, true);
    player->filterInput(input, false);
    EXPECT_EQ(input.values[game::PIReload], 1.0f);
}

// Eight item slots; a slot holding '#' takes the selection, '.' refuses it.
class StandInItemSlots final : public game::IItemContainer {
public:
    StandInItemSlots(const char* slots, int selected, bool cycles) : m_slots(slots), m_selected(selected), m_cycles(cycles) {}
    // The container lives on the test's stack, so the counting calls do nothing and a release
    // can't delete it.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    bool addItem(world::IObject*, int) override { return false; }
    world::IObject* getItem(int) override { return nullptr; }
    void removeItemObject(world::IObject*) override {}
    world::IObject* removeItem(int) override { return nullptr; }
    bool allowsItemCycling() override { return m_cycles; }
    int getSelectedItemSlot() override { return m_selected; }
    bool selectItemSlot(int slot) override
    {
        // Noted before the slot is judged, so refused slots and ones out of range show up in the
        // list too. The selection changes only when a slot takes it.
        asked.push_back(slot);
        if (slot < 0 || slot >= static_cast<int>(m_slots.size()) || m_slots[static_cast<std::size_t>(slot)] != '#')
            return false;
        m_selected = slot;
        return true;
    }

    std::vector<int> asked;

private:
    std::string m_slots;
    int m_selected;
    bool m_cycles;
};

TEST(PlayerItemCycle, StepsToTheNextSelectableSlotAndWraps)
{
    // Besides the outcome, each row gives the exact slots asked, in order. From slot 0 of
    // "#..#....", going forward asks 1 and 2, which refuse, and stops at 3. From slot 3 with no
    // other taker it asks the seven others, wrapping after 7, and reports failure with the
    // selection still at 3. With -1 selected there is no start to leave out, so all eight may be
    // asked; 12 is treated in the same way.
    struct Case {
        const char* what;
        const char* slots;
        int selected;
        bool forward;
        bool cycles;
        bool selects;
        std::vector<int> asked;
        int selectedAfter;
    };
    const Case cases[] = {
        {"next slot", "##......", 0, true, true, true, {1}, 1},
        {"skips refusing slots", "#..#....", 0, true, true, true, {1, 2, 3}, 3},
        {"forward wraps from 7 to 0", "#......#", 7, true, true, true, {0}, 0},
        {"backward wraps from 0 to 7", "#......#", 0, false, true, true, {7}, 7},
        {"backward skips", "#.#.....", 2, false, true, true, {1, 0}, 0},
        {"alone: every other slot once, never the start", "...#....", 3, true, true, false,
         {4, 5, 6, 7, 0, 1, 2}, 3},
        {"no cycling", "########", 0, true, false, false, {}, 0},
        {"none selected, forward from the first", "....#...", -1, true, true, true, {0, 1, 2, 3, 4}, 4},
        {"none selected, backward from the last", "........", -1, false, true, false,
         {7, 6, 5, 4, 3, 2, 1, 0}, -1},
        {"a selection beyond the slots", "..#.....", 12, true, true, true, {0, 1, 2}, 2},
    };
    // One player serves all the rows, while each row builds its own slots, so a selection can't
    // carry over from one row to the next.
    Player* player = new Player(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInItemSlots slots(c.slots, c.selected, c.cycles);
        EXPECT_EQ(player->cycleSelectedItem(&slots, c.forward), c.selects);
        EXPECT_EQ(slots.asked, c.asked);
        EXPECT_EQ(slots.getSelectedItemSlot(), c.selectedAfter);
    }
    // Without a container there is nothing to cycle: the call must report failure and not follow
    // the null pointer.
    EXPECT_FALSE(player->cycleSelectedItem(nullptr, true));
    player->release();
}

} // namespace

// The input manager: control frames sampled from the control maps into two
// rings, read in order through the listeners; and the registration records
// of the input classes and singletons.

#include "InputTestSupport.h"
#include "DiagnosticReports.h"

#include "IO/Input/ControlMap.h"
#include "IO/Input/ControlMapManager.h"
#include "IO/Input/InputManager.h"
#include "IO/Input/InputNames.h"
#include "IO/Input/InputRegistration.h"

#include <gtest/gtest.h>

namespace io::test {
namespace {

// Player frames are expected to report all 64 mask bits as valid, mapped or not. Game frames
// report only mapped actions and the built-in Alt+Enter.
constexpr std::uint64_t kAllBits = ~std::uint64_t{0};

// Counts its calls and answers each with passOn: true lets the next listener see the frame, false
// ends the round. The counts show how far a frame travelled.
class Listener : public IInputListener {
public:
    // A mark of 0 means that the player frame is left untouched.
    explicit Listener(bool passOn, float mark = 0.0f) : m_passOn(passOn), m_mark(mark) {}
    bool onGameInput(GameInputFrame&) override
    {
        ++games;
        return m_passOn;
    }
    bool onPlayerInput(PlayerInputFrame& frame) override
    {
        ++players;
        if (m_mark != 0.0f)
            frame.values[PIDrop] = m_mark;
        return m_passOn;
    }
    int games = 0;
    int players = 0;

private:
    bool m_passOn;
    float m_mark;
};

// Fake devices, the input environment over them and the two default maps.
class Frames : public ::testing::Test {
protected:
    // The body runs once all members exist, so env has already built the map manager that
    // createMap needs. The fake manager gets plain pointers to devices that the fixture owns.
    Frames()
    {
        devices.devices[IDFKeyboard] = &keyboard;
        devices.devices[IDFMouse] = &mouse;
        defaultPlayer = env.maps().createMap(kDefaultPlayerInputControlMap);
        defaultGame = env.maps().createMap(kDefaultGameControlMap);
    }

    FakeDevice keyboard{IDTKeyboard};
    FakeDevice mouse{IDTMouse};
    FakeDeviceManager devices;
    // The member order matters: env takes the address of devices and is built after it.
    // Destruction runs backwards, so input goes first, then env with its maps, and the fake
    // devices last.
    InputEnvironment env{&devices};
    IControlMap* defaultPlayer = nullptr;
    IControlMap* defaultGame = nullptr;
    InputManager input;
};

// Without fake devices the environment keeps its null device manager, which hands out no keyboard.
// Player actions then read 0, mapped or not, yet still count as valid.
TEST(InputFrames, NullDevicesGiveValidZeroPlayerFrames)
{
    InputEnvironment env;
    IControlMap* player = env.maps().createMap(kDefaultPlayerInputControlMap);
    IControlMap* game = env.maps().createMap(kDefaultGameControlMap);
    player->addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false);
    player->addAxisToAxisMapping(PIYaw, IDFMouse, 0, false, false);
    player->addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0, false);
    game->addKeyToTriggerMapping(GIMenu, IDFKeyboard, IDKey_Escape, 10000, false);

    InputManager input;
    // The idle count rises once per batch, not per frame: after three batches of two frames it is
    // 3, while 6 frames are pending.
    for (int batch = 1; batch <= 3; ++batch) {
        input.sampleFrame(2, kStep);
        EXPECT_EQ(input.getIdleFrameCount(), batch);
    }
    EXPECT_EQ(input.getPendingFrameCount(), 6);
    for (int n = 0; n < 6; ++n) {
        const GameInputFrame* g = input.readGameInputFrame();
        const PlayerInputFrame* p = input.readPlayerInputFrame();
        EXPECT_EQ(p->validMask, kAllBits);
        // Only PIYaw is mapped to an axis, so it is the one action that may carry an analog bit.
        // The check leaves open whether it does.
        EXPECT_EQ(p->analogMask & ~inputActionBit(PIYaw), 0u);
        for (float v : p->values)
            ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(p->lookAxesAnalog, 1);
        EXPECT_EQ(g->validMask, inputActionBit(GIMenu));
        EXPECT_EQ(g->values[GIMenu], 0.0f);
        // The sixth call still succeeds and brings the pending count to 0, so the first false
        // comes from the seventh call, after the loop.
        EXPECT_TRUE(input.nextFrame());
    }
    EXPECT_FALSE(input.nextFrame());
    EXPECT_EQ(input.getPendingFrameCount(), 0);
    input.resetIdleFrameCount();
    EXPECT_EQ(input.getIdleFrameCount(), 0);
}

// A batch opens with an update of -1 and then updates once before each frame: with the given step
// for all but the last, and with 10 for the last. Three frames of 0.05 give -1, 0.05, 0.05, 10,
// and no frames give just the -1.
TEST_F(Frames, EmptyBatchOnlyStartsTheDevices)
{
    input.sampleFrame(0, kStep);
    EXPECT_EQ(devices.updates, std::vector<float>{-1.0f});
    EXPECT_EQ(input.getPendingFrameCount(), 0);
    // The idle count still looks at the newest frame (the zeroed ring).
    EXPECT_EQ(input.getIdleFrameCount(), 1);

    devices.updates.clear();
    input.sampleFrame(3, 0.05f);
    EXPECT_EQ(devices.updates, (std::vector<float>{-1.0f, 0.05f, 0.05f, 10.0f}));
}

// The pending count may pass the ring size: 20 frames are pending in a ring of 16 slots. Frame 16
// went into the slot of frame 0, so the first read gives 16 + 1 = 17 instead of 1. Frame 19 was
// not overwritten and gives 20.
TEST_F(Frames, ReaderTooFarBehindReadsOverwrittenFrames)
{
    // The mouse moves one unit per step, so frame n holds n + 1.
    defaultPlayer->addAxisToAxisMapping(PIYaw, IDFMouse, 0, false, false);
    devices.onUpdate = [this](float step) {
        // The opening update of -1 must not move the mouse. The closing update of 10 counts as one
        // move, like the other steps.
        if (step > 0.0f)
            mouse.axes[0] += 1.0f;
    };
    input.sampleFrame(20, kStep);
    EXPECT_EQ(input.getPendingFrameCount(), 20);
    EXPECT_FLOAT_EQ(input.readPlayerInputFrame()->values[PIYaw], 17.0f);
    for (int n = 1; n < 20; ++n)
        input.nextFrame();
    EXPECT_FLOAT_EQ(input.readPlayerInputFrame()->values[PIYaw], 20.0f);
    EXPECT_TRUE(input.nextFrame());
    EXPECT_FALSE(input.nextFrame());
    input.sampleFrame(2, kStep);
    input.skipToNewest();
    EXPECT_EQ(input.getPendingFrameCount(), 0);
}

// Listeners run in the order they were added, for player and game frames alike. Each read calls
// them again even if nextFrame has not moved on, which is why the counts grow over a single
// sampled frame.
TEST_F(Frames, ListenersSeeFramesInOrderUntilOneStops)
{
    Listener first(true);
    Listener stopper(false, 0.5f);
    Listener last(true);
    EXPECT_FALSE(input.addListener(nullptr));
    EXPECT_TRUE(input.addListener(&first));
    EXPECT_TRUE(input.addListener(&stopper));
    EXPECT_TRUE(input.addListener(&last));
    input.sampleFrame(1, kStep);
    // The stopping listener changed the frame; the caller still gets it.
    EXPECT_FLOAT_EQ(input.readPlayerInputFrame()->values[PIDrop], 0.5f);
    input.readGameInputFrame();
    EXPECT_EQ(first.players, 1);
    EXPECT_EQ(first.games, 1);
    EXPECT_EQ(stopper.players, 1);
    EXPECT_EQ(last.players, 0);
    EXPECT_EQ(last.games, 0);

    EXPECT_TRUE(input.removeListener(&stopper));
    EXPECT_FALSE(input.removeListener(&stopper));
    EXPECT_FALSE(input.removeListener(nullptr));
    input.readPlayerInputFrame();
    EXPECT_EQ(last.players, 1);
    // The same listener may be there twice.
    EXPECT_TRUE(input.addListener(&first));
    input.readPlayerInputFrame();
    // Three reads of the same frame: one call in the first, one in the second, and two in the
    // third, where the listener is registered twice. That makes 1 + 1 + 2 = 4.
    EXPECT_EQ(first.players, 4);
}

// A listener may remove itself (or another) while it is called: the
// listeners after it still see that frame, a removed one no longer does.
TEST_F(Frames, ListenersRemovedDuringTheCallDoNotShiftTheOthers)
{
    // Leaves the list from inside its own callback and can take another listener along. The
    // removals are expected to succeed, so a second call to the same object would fail the test.
    class Leaving : public IInputListener {
    public:
        Leaving(InputManager& manager, IInputListener* alsoRemove) : m_manager(manager), m_also(alsoRemove) {}
        bool onGameInput(GameInputFrame&) override { return leave(); }
        bool onPlayerInput(PlayerInputFrame&) override { return leave(); }
        int calls = 0;

    private:
        bool leave()
        {
            ++calls;
            EXPECT_TRUE(m_manager.removeListener(this));
            if (m_also) {
                EXPECT_TRUE(m_manager.removeListener(m_also));
            }
            return true;
        }
        InputManager& m_manager;
        IInputListener* m_also;
    };
    Listener before(true);
    Listener removed(true);
    Listener after(true);
    Leaving leaving(input, &removed);
    // The order is the point: removed stands behind leaving and is taken out before its turn, and
    // after shows whether the gap makes the walk skip someone. The list type is spelled out
    // because the pointers differ in type and it could not be deduced.
    for (IInputListener* l : std::initializer_list<IInputListener*>{&before, &leaving, &removed, &after})
        ASSERT_TRUE(input.addListener(l));
    input.sampleFrame(1, kStep);
    input.readPlayerInputFrame();
    EXPECT_EQ(before.players, 1);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(removed.players, 0);
    EXPECT_EQ(after.players, 1);
    // Player and game frames share one list of listeners: leaving during the player read also ends
    // the game calls, so its count stays 1.
    input.readGameInputFrame();
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(before.games, 1);
    EXPECT_EQ(after.games, 1);
    EXPECT_FALSE(input.removeListener(&leaving));
    EXPECT_TRUE(input.removeListener(&before));
    EXPECT_TRUE(input.removeListener(&after));
}

// A count of 3 blanks two reads, not three: the values are 0, 0, 1, 1 although space is held down
// throughout. A blanked player frame still has all its valid bits set.
TEST_F(Frames, SuppressedReadsAreZeroedWithTheirMasks)
{
    defaultPlayer->addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0, false);
    keyboard.pressKey(IDKey_Space);
    input.setSuppressCount(3);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        input.sampleFrame(1, kStep);
        const PlayerInputFrame* frame = input.readPlayerInputFrame();
        EXPECT_EQ(frame->validMask, kAllBits);
        seen.push_back(frame->values[PIFire]);
        input.nextFrame();
    }
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(input.getIdleFrameCount(), 0);
}

// The valid mask has bits 0 to 63, while game actions run on to 74. Actions without a bit keep the
// value 0 even when their mapped key is down. GIScript11 uses an axis mapping, so both kinds of
// mapping are tried.
TEST_F(Frames, GameActionsAboveTheMaskNeverBecomeValid)
{
    keyboard.pressKey(IDKey_F1);
    for (int action : {GIScript1, GIScript2, GIScript8, GIScript12})
        defaultGame->addKeyToTriggerMapping(action, IDFKeyboard, IDKey_F1, 0, false);
    defaultGame->addKeysToAxisMapping(GIScript11, IDFKeyboard, IDKey_F1, 0, false);
    input.sampleFrame(1, kStep);
    const GameInputFrame* frame = input.readGameInputFrame();
    // GIScript1 is action 63: the top bit.
    EXPECT_EQ(frame->validMask, std::uint64_t{1} << 63);
    EXPECT_EQ(frame->values[GIScript1], 1.0f);
    for (int action = 64; action < kGameInputCount; ++action)
        EXPECT_EQ(frame->values[action], 0.0f) << action;
    EXPECT_EQ(frame->reserved, 0);
    // Numbers outside 0 to 63 must give an empty mask. They need a check of their own, since
    // shifting a 64-bit value by 64 or more, or by a negative count, is undefined in C++.
    for (int action : {64, 74, 200, -1})
        EXPECT_EQ(inputActionBit(action), 0u) << action;
    EXPECT_EQ(inputActionBit(0), 1u);
}

// The two maps are merged action by action. PIFire is in both and comes from the infantry map,
// where space is up; the default map's axis would have given 0.5. PIYaw is only in the default map
// and is filled in from there.
TEST_F(Frames, PlayerMapSlotsWinOverTheDefaultMap)
{
    IControlMap* infantry = env.maps().createMap("InfantryPlayerInputControlMap");
    defaultPlayer->addAxisToAxisMapping(PIFire, IDFMouse, 0, false, false);
    defaultPlayer->addAxisToAxisMapping(PIYaw, IDFMouse, 0, false, false);
    infantry->addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0, false);
    infantry->addKeysToAxisMapping(PIPitch, IDFKeyboard, IDKey_ArrowUp, IDKey_ArrowDown, false);
    mouse.axes[0] = 0.5f;
    ASSERT_TRUE(input.setPlayerInputControlMap("InfantryPlayerInputControlMap"));
    input.sampleFrame(1, kStep);
    const PlayerInputFrame* frame = input.readPlayerInputFrame();
    // The trigger of the player map, not the default map's axis.
    EXPECT_EQ(frame->values[PIFire], 0.0f);
    // Kept from the default map, but no longer marked analog.
    EXPECT_FLOAT_EQ(frame->values[PIYaw], 0.5f);
    EXPECT_EQ(frame->analogMask, 0u);
    // PIPitch comes from keys.
    EXPECT_EQ(frame->lookAxesAnalog, 0);
}

// Enter with left Alt sets GIAltEnter without any mapping. The fire value takes the button's
// analog value, 0.625, and not a plain 1.
TEST_F(Frames, AltEnterAndTheFireValue)
{
    keyboard.pressKey(IDKey_Enter);
    keyboard.pressKey(IDKey_LeftAlt);
    defaultPlayer->addButtonToTriggerMapping(PIFire, IDFMouse, IDButton_0, 0, false);
    mouse.pressButton(IDButton_0);
    mouse.buttonValues[IDButton_0] = 0.625f;
    // The global outlives a single test, so it is cleared to make sure that the value checked
    // below comes from this sample.
    g_fireInputValue = 0.0f;
    input.sampleFrame(1, kStep);
    const GameInputFrame* game = input.readGameInputFrame();
    EXPECT_EQ(game->validMask, inputActionBit(GIAltEnter));
    EXPECT_EQ(game->values[GIAltEnter], 1.0f);
    EXPECT_FLOAT_EQ(g_fireInputValue, 0.625f);
    input.nextFrame();

    // A mapping of the action overwrites it; no keyboard, no Alt+Enter.
    defaultGame->addKeyToTriggerMapping(GIAltEnter, IDFKeyboard, IDKey_F10, 0, false);
    input.sampleFrame(1, kStep);
    EXPECT_EQ(input.readGameInputFrame()->values[GIAltEnter], 0.0f);
    input.nextFrame();
    // Enter and Alt are still down in the fake keyboard, so with the mapping gone the built-in
    // check would set the action again. Taking the keyboard away is what leaves it invalid.
    devices.devices.erase(IDFKeyboard);
    defaultGame->removeAllMappings(GIAltEnter);
    input.sampleFrame(1, kStep);
    EXPECT_EQ(input.readGameInputFrame()->validMask, 0u);
}

// Choosing a player map also makes it the manager's active map and passes its mouse sensitivity,
// here 2.5, on to the default player map. An unknown name returns false and drops the former
// choice instead of keeping it.
TEST_F(Frames, ChoosingTheMaps)
{
    IControlMap* air = env.maps().createMap("AirPlayerInputControlMap");
    air->setMouseSensitivity(2.5f);
    EXPECT_TRUE(input.setPlayerInputControlMap("AirPlayerInputControlMap"));
    EXPECT_EQ(input.getPlayerInputControlMapName(), "AirPlayerInputControlMap");
    EXPECT_EQ(env.maps().getActiveMap(), air);
    EXPECT_FLOAT_EQ(defaultPlayer->getMouseSensitivity(), 2.5f);
    EXPECT_FALSE(input.setPlayerInputControlMap("SubmarinePlayerInputControlMap"));
    EXPECT_EQ(input.getPlayerInputControlMapName(), "");
    EXPECT_EQ(env.maps().getActiveMap(), nullptr);

    IControlMap* menu = env.maps().createMap("menu");
    menu->addKeyToTriggerMapping(GIMenu, IDFKeyboard, IDKey_M, 0, false);
    keyboard.pressKey(IDKey_M);
    EXPECT_TRUE(input.setGameControlMap("menu"));
    input.sampleFrame(1, kStep);
    EXPECT_EQ(input.readGameInputFrame()->values[GIMenu], 1.0f);
    input.nextFrame();
    // The failed choice drops the menu map too: M is still down, but GIMenu loses its valid bit
    // because the default game map has no mappings.
    EXPECT_FALSE(input.setGameControlMap("nothing"));
    input.sampleFrame(1, kStep);
    EXPECT_EQ(input.readGameInputFrame()->validMask, 0u);
}

TEST_F(Frames, MissingDefaultMapsAreLookedUpAgain)
{
    InputManager late;
    // The map leaves the manager but is not released, so the test may still use it and has to
    // release it at the end. The environment's clean-up reaches only maps that are still in the
    // manager.
    env.maps().removeMap(defaultGame);
    late.sampleFrame(1, kStep);
    keyboard.pressKey(IDKey_G);
    // G is down and mapped on the detached map, so any further use of that map would show as a
    // valid bit.
    defaultGame->addKeyToTriggerMapping(GIMenu, IDFKeyboard, IDKey_G, 0, false);
    late.nextFrame();
    late.sampleFrame(1, kStep);
    EXPECT_EQ(late.readGameInputFrame()->validMask, 0u);
    late.nextFrame();
    // Back in the manager: found on the next sample.
    IControlMap* again = env.maps().createMap(kDefaultGameControlMap);
    again->addKeyToTriggerMapping(GIMenu, IDFKeyboard, IDKey_G, 0, false);
    late.sampleFrame(1, kStep);
    EXPECT_EQ(late.readGameInputFrame()->values[GIMenu], 1.0f);
    defaultGame->release();
}

// The fake's init returns true both times and writes initHandle into the handle. The input manager
// succeeds with 9 and fails with 0, so the handle decides. A successful init holds one reference
// to the device manager until shutdown.
TEST_F(Frames, DevicesAreInitialisedAndAcquiredThroughTheManager)
{
    devices.initHandle = 9;
    const int before = devices.getRefCount();
    EXPECT_TRUE(input.init(5));
    EXPECT_EQ(devices.getRefCount(), before + 1);
    EXPECT_TRUE(input.shutdown());
    EXPECT_EQ(devices.getRefCount(), before);
    devices.initHandle = 0;
    EXPECT_FALSE(input.init(5));
    // The flag selects acquire or unacquire, the mask goes through unchanged, and the result is
    // that of the fake: true for the first, false for the second.
    EXPECT_TRUE(input.setActive(true, -1));
    EXPECT_FALSE(input.setActive(false, 2));
    EXPECT_EQ(devices.calls, (std::vector<std::string>{"init 5", "init 5", "acquire -1", "unacquire 2"}));
    EXPECT_EQ(input.queryInterface(kIdInputManager), static_cast<core::IRefCounted*>(&input));
}

TEST(InputRegistration, ClassesAndSingletons)
{
    qvtest::expectDiagnostic("Singleton InputManager is NULL. Not created yet?");
    InputEnvironment env;
    ASSERT_NE(g_controlMapManager, nullptr);
    ASSERT_NE(g_inputDeviceManager, nullptr);
    EXPECT_EQ(g_inputDeviceManager->getDevice(IDFKeyboard), nullptr);
    // No input manager has been created yet, so the global is null and the lookup by name gives
    // null with the diagnostic expected above.
    EXPECT_EQ(g_inputManager, nullptr);
    EXPECT_EQ(env.classes->getSingleton("InputManager"), nullptr);
    EXPECT_EQ(env.classes->getSingleton("ControlMapManager"), g_controlMapManager);
    EXPECT_EQ(g_controlMapManager->queryInterface(kIdControlMapManager), g_controlMapManager);

    std::string name;
    EXPECT_TRUE(env.classes->getClassName(kClassIdNullInputDeviceManager, name));
    EXPECT_EQ(name, "vosk.zum.io.InputDeviceManager.Null");
    EXPECT_TRUE(env.classes->getClassName(kClassIdControlMapManager, name));
    EXPECT_EQ(name, "vosk.zum.io.ControlMapManager.Standard");
    // The environment's module registers three classes, and the input manager is not among them.
    EXPECT_FALSE(env.classes->getClassName(kClassIdInputManager, name));

    const core::ClassInfo map = controlMapClassInfo();
    EXPECT_EQ(map.className, "vosk.zum.io.ControlMap.Standard");
    // The factory refuses a non-null outer object and an interface that a control map does not
    // offer. Both give null, so there is nothing to release.
    InputManager outer;
    EXPECT_EQ(map.factory(kIdControlMap, &outer), nullptr);
    EXPECT_EQ(map.factory(kIdInputManager, nullptr), nullptr);
    // The new map comes with one reference, which belongs to the caller, so a single release
    // brings the count to 0.
    auto* made = static_cast<IControlMap*>(map.factory(kIdControlMap, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->release(), 0);
}

} // namespace
} // namespace io::test

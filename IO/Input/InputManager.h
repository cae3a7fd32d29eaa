#pragma once
// The input manager: turns the state of the input devices into numbered
// control frames, one player frame and one game frame per simulation step.
//
// Each step it lets the device manager update, lets the control map manager
// update every map and converts the player-input maps into a PlayerInputFrame
// and the game-control map into a GameInputFrame. The frames go into two
// rings of 16; the owner of the main loop reads them in order:
//
//   sampleFrame(steps, step);
//   for (int n = getPendingFrameCount(); n > 0; --n) {
//       readGameInputFrame(); readPlayerInputFrame(); nextFrame();
//   }
//
// Every listener sees each frame before the reader gets it. The rings are not
// protected against overrun: a reader more than 16 frames behind reads
// overwritten frames.
//
// The program registers the singleton "InputManager" without a factory for
// its class, so on the dedicated server it stays null.

#include "Core/IRefCounted.h"
#include "IO/Input/InputFrame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace io {

class IControlMap;
class InputDeviceManager;

constexpr int kIdInputManager = static_cast<int>(0xbbb870afu);
constexpr int kClassIdInputManager = static_cast<int>(0xbb1fc34bu);

// The control maps the manager converts when no other is set.
constexpr const char* kDefaultGameControlMap = "defaultGameControlMap";

// Sees every frame before the reader; false stops the chain (the reader
// still gets the frame). A listener may change the frame.
class IInputListener {
public:
    virtual ~IInputListener() = default;
    virtual bool onGameInput(GameInputFrame& frame) = 0;
    virtual bool onPlayerInput(PlayerInputFrame& frame) = 0;
};

// The bit of an action in a frame's masks: 0 for actions of 64 and above
// (and below 0), which have no bit.
constexpr std::uint64_t inputActionBit(int action)
{
    return action >= 0 && action < 64 ? std::uint64_t{1} << action : std::uint64_t{0};
}

class InputManager final : public core::RefCounted<core::IRefCounted> {
public:
    static constexpr int kRingSize = 16;

    InputManager();
    ~InputManager() override;
    void* queryInterface(int interfaceId) override;

    // Initialises the device manager with the handle; true when the handle
    // is non-zero afterwards. Holds a reference on the device manager until
    // shutdown.
    bool init(int handle);
    // Drops the reference init took on the device manager.
    bool shutdown();
    // Acquires (active) or releases the devices of the mask.
    bool setActive(bool active, int deviceMask);
    // Writes steps frames; the last step of the batch passes 10 to the
    // device manager in place of the step length.
    void sampleFrame(int steps, float step);
    // Null is refused; the same listener may be added twice.
    bool addListener(IInputListener* listener);
    // Removes the first entry of the listener; false when absent.
    bool removeListener(IInputListener* listener);
    // The override of the game-control map; false (and cleared) when there
    // is no map of that name.
    bool setGameControlMap(const std::string& name);
    // The player map, made the active map of the control map manager; false
    // (and cleared, with no active map) for an unknown name.
    bool setPlayerInputControlMap(const std::string& name);
    std::string getPlayerInputControlMapName();
    // The frame at the read position, after the listeners saw it.
    PlayerInputFrame* readPlayerInputFrame();
    GameInputFrame* readGameInputFrame();
    // Moves the read position on; false at the newest frame.
    bool nextFrame();
    void skipToNewest();
    // While above 0 a read player frame has its values zeroed; counts down
    // once per sample.
    void setSuppressCount(int count) { m_suppressCount = count; }
    int getPendingFrameCount() const { return static_cast<int>(m_writeCount - m_readCount); }
    // Consecutive sample batches whose newest frame had no active input.
    int getIdleFrameCount() const { return m_idleFrames; }
    void resetIdleFrameCount() { m_idleFrames = 0; }

private:
    void convertPlayerMap(IControlMap* map, PlayerInputFrame& frame);
    void convertGameMap(IControlMap* map, GameInputFrame& frame);
    bool isIdle(std::uint32_t index) const;
    // Hands the frame to each listener in order until one returns false.
    template <class Frame>
    void notifyListeners(Frame& frame, bool (IInputListener::*handler)(Frame&));

    IControlMap* m_defaultGameMap = nullptr;
    IControlMap* m_defaultPlayerMap = nullptr;
    IControlMap* m_gameMapOverride = nullptr;
    IControlMap* m_playerMap = nullptr;
    // A listener removed while the listeners are being called becomes null
    // and is dropped once the outermost call ends.
    std::vector<IInputListener*> m_listeners;
    int m_notifyDepth = 0;
    // Frame counters; they wrap without harm, only their difference and the
    // position in the ring are used.
    std::uint32_t m_writeCount = 0;
    std::uint32_t m_readCount = 0;
    GameInputFrame* m_gameRing;
    PlayerInputFrame* m_playerRing;
    int m_suppressCount = 0;
    int m_idleFrames = 0;
    // The reference init took (released by shutdown).
    InputDeviceManager* m_heldDevices = nullptr;
};

// The singleton "InputManager" (stays null in this program).
extern InputManager* g_inputManager;

// The fire input value that physics reads: the mouse button value behind the
// fire trigger when it fired last.
extern float g_fireInputValue;

} // namespace io

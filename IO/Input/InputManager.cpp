/*
 * Samples the input devices into frames and hands them to the main loop through two rings that
 * share one write and one read counter. sampleFrame fills the rings: per step it updates the
 * devices, then the control maps, then converts the map states into the slots at the write
 * position. The read methods run the listeners on the slot at the read position, and nextFrame
 * moves that position for both rings at once, so both frames of a step must be read before it is
 * called.
 */
#include "IO/Input/InputManager.h"

#include "IO/Input/ControlMapManager.h"
#include "IO/Input/IControlMap.h"
#include "IO/Input/InputDevice.h"
#include "IO/Input/InputNames.h"

#include <algorithm>
#include <iterator>

namespace io {

InputManager* g_inputManager = nullptr;
float g_fireInputValue = 0.0f;

namespace {

// Update arguments of the device manager: the start of a batch, and the
// last step of a batch.
constexpr float kBatchStart = -1.0f;
constexpr float kBatchLastStep = 10.0f;

// 16 divides 2^32, so the slots stay in sequence when a counter wraps: 0xFFFFFFFF gives slot 15
// and the next count, 0, gives slot 0.
std::uint32_t ringIndex(std::uint32_t frame)
{
    return frame % InputManager::kRingSize;
}

} // namespace

InputManager::InputManager()
    : m_gameRing(new GameInputFrame[kRingSize]()), m_playerRing(new PlayerInputFrame[kRingSize]())
{
}

InputManager::~InputManager()
{
    if (m_heldDevices)
        m_heldDevices->release();
    delete[] m_gameRing;
    delete[] m_playerRing;
}

void* InputManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdInputManager)
        return static_cast<core::IRefCounted*>(this);
    return nullptr;
}

bool InputManager::init(int handle)
{
    if (g_inputDeviceManager) {
        g_inputDeviceManager->init(&handle);
        // A repeated init runs the device manager's init again but takes no second reference,
        // since shutdown drops just one.
        if (!m_heldDevices) {
            m_heldDevices = g_inputDeviceManager;
            m_heldDevices->addRef();
        }
    }
    return handle != 0;
}

bool InputManager::shutdown()
{
    if (m_heldDevices) {
        m_heldDevices->release();
        m_heldDevices = nullptr;
    }
    return true;
}

bool InputManager::setActive(bool active, int deviceMask)
{
    if (!g_inputDeviceManager)
        return false;
    return active ? g_inputDeviceManager->acquire(deviceMask) : g_inputDeviceManager->unacquire(deviceMask);
}

bool InputManager::addListener(IInputListener* listener)
{
    if (!listener)
        return false;
    m_listeners.push_back(listener);
    return true;
}

bool InputManager::removeListener(IInputListener* listener)
{
    if (!listener)
        return false;
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
        return false;
    // With listeners A, B, C and B (index 1) removing A, an erase would move C to index 1 and the
    // running loop, going on to index 2, would skip it.
    if (m_notifyDepth > 0)
        *it = nullptr; // the listeners after it keep their places
    else
        m_listeners.erase(it);
    return true;
}

template <class Frame>
void InputManager::notifyListeners(Frame& frame, bool (IInputListener::*handler)(Frame&))
{
    ++m_notifyDepth;
    // Index and size are read afresh on each pass because a handler may add a listener and make
    // the vector reallocate; the new one is reached in the same run unless the chain stops first.
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        IInputListener* listener = m_listeners[i];
        if (listener && !(listener->*handler)(frame))
            break;
    }
    if (--m_notifyDepth == 0)
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
}

bool InputManager::setGameControlMap(const std::string& name)
{
    m_gameMapOverride = g_controlMapManager ? g_controlMapManager->findMap(name) : nullptr;
    return m_gameMapOverride != nullptr;
}

bool InputManager::setPlayerInputControlMap(const std::string& name)
{
    m_playerMap = g_controlMapManager ? g_controlMapManager->findMap(name) : nullptr;
    if (g_controlMapManager)
        g_controlMapManager->setActiveMap(m_playerMap);
    return m_playerMap != nullptr;
}

std::string InputManager::getPlayerInputControlMapName()
{
    return m_playerMap ? m_playerMap->getName() : std::string();
}

void InputManager::sampleFrame(int steps, float step)
{
    // Counted per batch and before the frames are read: a count of 2 zeroes the player frames read
    // after the next sampleFrame, but not those read after the one that follows.
    if (m_suppressCount > 0)
        --m_suppressCount;
    if (g_controlMapManager) {
        // The lookup is repeated on each batch until a map of that name turns up; from then on the
        // cached pointer is used.
        if (!m_defaultPlayerMap)
            m_defaultPlayerMap = g_controlMapManager->findMap(kDefaultPlayerInputControlMap);
        if (!m_defaultGameMap)
            m_defaultGameMap = g_controlMapManager->findMap(kDefaultGameControlMap);
    }
    if (g_inputDeviceManager)
        g_inputDeviceManager->update(kBatchStart);

    std::uint32_t n = m_writeCount;
    for (int k = 0; k < steps; ++k) {
        if (g_inputDeviceManager)
            g_inputDeviceManager->update(k == steps - 1 ? kBatchLastStep : step);
        if (g_controlMapManager)
            g_controlMapManager->updateAll(step);

        PlayerInputFrame& player = m_playerRing[ringIndex(n)];
        // The slot still holds the frame of 16 steps ago. It is cleared here and not in
        // convertPlayerMap, because two maps are laid over each other in it.
        player = PlayerInputFrame{};
        convertPlayerMap(m_defaultPlayerMap, player);
        // The player map is converted last: its slots win.
        convertPlayerMap(m_playerMap, player);
        convertGameMap(m_gameMapOverride ? m_gameMapOverride : m_defaultGameMap, m_gameRing[ringIndex(n)]);
        ++n;
    }

    // Only the newest frame of the batch counts, so a press that begins and ends within the batch
    // leaves the idle count running.
    if (isIdle(ringIndex(n - 1)))
        ++m_idleFrames;
    else
        m_idleFrames = 0;
    m_writeCount = n;
}

bool InputManager::isIdle(std::uint32_t index) const
{
    const GameInputFrame& game = m_gameRing[index];
    for (int i = 0; i < kGameInputCount; ++i)
        if ((game.validMask & inputActionBit(i)) && game.values[i] != 0.0f)
            return false;
    const PlayerInputFrame& player = m_playerRing[index];
    for (int i = 0; i < kPlayerInputCount; ++i)
        if ((player.validMask & inputActionBit(i)) && player.values[i] != 0.0f)
            return false;
    return true;
}

// Lays one map over the frame. An action this map does not map keeps the value of the map
// converted before it, while its valid bit is set and its analog bit cleared.
void InputManager::convertPlayerMap(IControlMap* map, PlayerInputFrame& frame)
{
    if (!map)
        return;
    bool allAnalog = true;
    for (int i = 0; i < kPlayerInputCount; ++i) {
        const std::uint64_t bit = inputActionBit(i);
        frame.validMask |= bit;
        frame.analogMask &= ~bit;
        if (map->hasTriggerMapping(i)) {
            const bool active = map->getTriggerState(i);
            frame.values[i] = active ? 1.0f : 0.0f;
            // Written only while the trigger is active, so the last firing value stays after
            // release.
            if (active && i == PIFire)
                g_fireInputValue = map->getTriggerDeviceValue(i);
        }
        // Runs after the trigger branch, so the axis value wins when an action has both mappings.
        if (map->hasAxisMapping(i)) {
            const bool analog = map->isAxisAnalog(i);
            frame.values[i] = map->getAxisValue(i);
            if (analog)
                frame.analogMask |= bit;
            if (i == PIPitch || i == PIRoll)
                allAnalog = allAnalog && analog;
        }
    }
    frame.lookAxesAnalog = allAnalog ? 1 : 0;
}

void InputManager::convertGameMap(IControlMap* map, GameInputFrame& frame)
{
    if (!map)
        return;
    frame = GameInputFrame{};
    // Left Alt with Enter is read straight from the keyboard, before the loop, so a mapping of
    // GIAltEnter in the map overwrites this value.
    if (IInputDevice* keyboard = findInputDevice(IDFKeyboard)) {
        auto* keys = static_cast<IInputDevice*>(keyboard->queryInterface(kIdInputDeviceKeyboard));
        if (keys && keys->isKeyDown(IDKey_Enter) && keys->isKeyDown(IDKey_LeftAlt)) {
            frame.validMask |= inputActionBit(GIAltEnter);
            frame.values[GIAltEnter] = 1.0f;
        }
    }
    for (int i = 0; i < kGameInputCount; ++i) {
        // Actions of 64 and above have no bit, so they are never stored.
        const std::uint64_t bit = inputActionBit(i);
        if (map->hasTriggerMapping(i)) {
            frame.validMask |= bit;
            frame.analogMask &= ~bit;
            if (bit)
                frame.values[i] = map->getTriggerState(i) ? 1.0f : 0.0f;
        }
        if (map->hasAxisMapping(i)) {
            frame.validMask |= bit;
            if (bit) {
                frame.values[i] = map->getAxisValue(i);
                if (map->isAxisAnalog(i))
                    frame.analogMask |= bit;
                else
                    frame.analogMask &= ~bit;
            }
        }
    }
}

PlayerInputFrame* InputManager::readPlayerInputFrame()
{
    PlayerInputFrame* frame = &m_playerRing[ringIndex(m_readCount)];
    notifyListeners(*frame, &IInputListener::onPlayerInput);
    // The listeners have already seen the real values; the zeroes go into the ring itself and the
    // masks stay as they were.
    if (m_suppressCount > 0)
        std::fill(std::begin(frame->values), std::end(frame->values), 0.0f);
    return frame;
}

GameInputFrame* InputManager::readGameInputFrame()
{
    GameInputFrame* frame = &m_gameRing[ringIndex(m_readCount)];
    notifyListeners(*frame, &IInputListener::onGameInput);
    return frame;
}

bool InputManager::nextFrame()
{
    if (getPendingFrameCount() <= 0)
        return false;
    ++m_readCount;
    return true;
}

void InputManager::skipToNewest()
{
    // Drops the unread frames: the pending count becomes 0 and the next frame written is the next
    // one read.
    m_readCount = m_writeCount;
}

} // namespace io

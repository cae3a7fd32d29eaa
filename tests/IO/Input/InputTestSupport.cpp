/*
 * Fakes the devices below the input code and sets up the globals it depends on, so tests can drive
 * it without hardware. A test writes keys, buttons and axes into a fake device, which the fake
 * manager hands out while logging the calls it gets. The environment puts its own class manager
 * and consoles into the globals, registers the input classes, creates the singletons and installs
 * the given device manager. Its destructor undoes this in a fixed order: maps, devices, module,
 * class manager, and the saved globals last.
 */
#include "InputTestSupport.h"

#include "Core/IModule.h"
#include "IO/Console/IConsole.h"
#include "IO/Input/ControlMapManager.h"
#include "IO/Input/IControlMap.h"
#include "IO/Input/InputNames.h"
#include "IO/Input/InputRegistration.h"

#include <fstream>
#include <sstream>

namespace io::test {

// --- FakeDevice ----------------------------------------------------------------------

void* FakeDevice::queryInterface(int interfaceId)
{
    // Only a device of type IDTKeyboard answers to the keyboard interface. No reference is added
    // for the returned pointer.
    const bool answers = interfaceId == core::kIdRefCounted || interfaceId == kIdInputDeviceAxes ||
                         (interfaceId == kIdInputDeviceKeyboard && m_type == IDTKeyboard);
    return answers ? static_cast<IInputDevice*>(this) : nullptr;
}

bool FakeDevice::pollAnyInput(int* axis, int* button, int* key, bool* negative)
{
    // Prepared polls are handed out one per call, oldest first. When none is left, the outputs
    // keep their old values.
    if (polls.empty())
        return false;
    const Poll p = polls.front();
    polls.pop_front();
    *axis = p.axis;
    *button = p.button;
    *key = p.key;
    *negative = p.negative;
    return true;
}

float FakeDevice::getAxis(int axis, bool)
{
    // Checking before indexing keeps a mere read from adding an entry. An axis that was not set
    // reads 0.
    const float value = axes.count(axis) ? axes[axis] : 0.0f;
    // Notes the inversion in force at each read of axis 1, so a test can tell whether it was
    // switched before or after the read.
    if (axis == 1)
        axisOneReadInverted.push_back(m_inverted[1]);
    return m_inverted[axis] ? -value : value;
}

void FakeDevice::setAxisInverted(int axis, bool inverted)
{
    inversions.emplace_back(axis, inverted);
    m_inverted[axis] = inverted;
}

float FakeDevice::getButtonValue(int buttonFlag)
{
    // Pressing a button sets no value here: a test must fill buttonValues as well, or it gets 0.
    return buttonValues.count(buttonFlag) ? buttonValues[buttonFlag] : 0.0f;
}

int FakeDevice::getPov(int index)
{
    return povs.count(index) ? povs[index] : -1;
}

// A press goes into two sets: keysDown until the release, keysPressed until endStep. A key pressed
// and released within one step thus still counts as pressed.
void FakeDevice::pressKey(int key)
{
    keysDown.insert(key);
    keysPressed.insert(key);
}

void FakeDevice::releaseKey(int key)
{
    keysDown.erase(key);
}

void FakeDevice::pressButton(int button)
{
    buttonsDown.insert(button);
    buttonsPressed.insert(button);
}

void FakeDevice::releaseButton(int button)
{
    buttonsDown.erase(button);
}

// Held keys and buttons stay down. The manager's update does not call this, so a test has to end
// the step itself.
void FakeDevice::endStep()
{
    keysPressed.clear();
    buttonsPressed.clear();
}

// --- FakeDeviceManager ---------------------------------------------------------------

void* FakeDeviceManager::queryInterface(int interfaceId)
{
    return interfaceId == core::kIdRefCounted || interfaceId == kIdInputDeviceManager
               ? static_cast<InputDeviceManager*>(this)
               : nullptr;
}

bool FakeDeviceManager::init(int* handle)
{
    // Logged first, because the next line overwrites the handle. The result is true even if the
    // handle becomes 0, which is how a test stages a failed start.
    calls.push_back("init " + std::to_string(*handle));
    *handle = initHandle;
    return true;
}

IInputDevice* FakeDeviceManager::getDevice(int deviceFlag)
{
    auto it = devices.find(deviceFlag);
    return it == devices.end() ? nullptr : it->second;
}

bool FakeDeviceManager::acquire(int deviceMask)
{
    calls.push_back("acquire " + std::to_string(deviceMask));
    return true;
}

// Returns false where acquire returns true, so a test can tell whose result was passed on.
bool FakeDeviceManager::unacquire(int deviceMask)
{
    calls.push_back("unacquire " + std::to_string(deviceMask));
    return false;
}

void FakeDeviceManager::update(float step)
{
    // Logged before the hook runs, so the hook already finds its own step in the list.
    updates.push_back(step);
    if (onUpdate)
        onUpdate(step);
}

// --- InputEnvironment ----------------------------------------------------------------

namespace {

// Brings the input classes and singletons, as the IO module does.
class InputTestModule final : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int interfaceId) override
    {
        return interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ? this : nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back(controlMapClassInfo());
        classes.push_back(nullInputDeviceManagerClassInfo());
        classes.push_back(controlMapManagerClassInfo());
    }
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override
    {
        appendInputSingletons(singletons);
    }
    bool init() override { return true; }
    bool deinit() override { return true; }
};

} // namespace

InputEnvironment::InputEnvironment(InputDeviceManager* devices)
{
    m_savedClasses = core::g_classManager;
    m_savedObjects = g_consoleObjects;
    m_savedMain = g_mainConsole;
    m_savedActive = g_activeMethodConsole;

    classes = new core::ClassManager();
    core::g_classManager = classes;
    m_module = new InputTestModule();
    classes->registerServer(m_module);
    classes->createLateSingletons();
    // Kept so that the destructor can put it back. A null argument leaves this null manager in
    // use.
    m_nullDevices = g_inputDeviceManager;
    if (devices)
        g_inputDeviceManager = devices;

    addControlMapCommands(commands);
    objects.registerMethods(commands);
    g_consoleObjects = &objects;
    // Must be set before the constants are defined below, as they go into this console.
    g_mainConsole = &console;
    g_activeMethodConsole = &console;
    defineInputConsoleConstants();
}

InputEnvironment::~InputEnvironment()
{
    // The manager never releases its maps: the test does.
    if (g_controlMapManager) {
        // Each map leaves the manager before it is released, so the manager holds no pointer to a
        // freed map. Unused ids give null and are passed over.
        for (int id = 0; id < 1000; ++id)
            if (IControlMap* map = g_controlMapManager->getMapById(id)) {
                g_controlMapManager->removeMap(map);
                map->release();
            }
    }
    // The test's device manager leaves the global before the module is unregistered, since it
    // belongs to the test and not to the class manager.
    g_inputDeviceManager = m_nullDevices;
    // The class manager drops its reference; ours is left.
    if (classes->unregisterServer(m_module) > 0)
        m_module->release();
    classes->release();
    core::g_classManager = m_savedClasses;
    g_consoleObjects = m_savedObjects;
    g_mainConsole = m_savedMain;
    g_activeMethodConsole = m_savedActive;
}

std::string InputEnvironment::line(const std::string& text)
{
    std::string result;
    // 7 is the access level that the console constants list as c_totalAccess. Results other than
    // CRError come back without a prefix.
    const int code = console.handleCommand(text, result, 7);
    return code == CRError ? "error: " + result : result;
}

std::vector<std::string> InputEnvironment::script(const std::string& text)
{
    std::vector<std::string> failures;
    std::istringstream lines(text);
    std::string l;
    // A failing line does not stop the script. An empty list at the end means that no line failed.
    while (std::getline(lines, l)) {
        if (l.empty())
            continue;
        std::string result;
        if (console.handleCommand(l, result, 7) == CRError)
            failures.push_back(l + ": " + result);
    }
    return failures;
}

std::string InputEnvironment::writeAll(bool playerInput) const
{
    std::ostringstream out;
    // Going by id gives the text a fixed order, so it can be compared.
    for (int id = 0; id < 1000; ++id)
        if (IControlMap* m = maps().getMapById(id))
            m->writeConsoleText(out, playerInput);
    return out.str();
}

ControlMapManager& InputEnvironment::maps() const
{
    return *g_controlMapManager;
}

IControlMap* InputEnvironment::map(const std::string& name) const
{
    return maps().findMap(name);
}

std::string inputFixture(const std::string& name)
{
    // Binary mode keeps the line endings as stored. A file that cannot be opened gives an empty
    // string, just like an empty file.
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/input/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace io::test

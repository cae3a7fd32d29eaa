/*
 * Defines the device manager pointer, null at start, and answers the null manager's interface
 * lookups for two ids.
 */
#include "IO/Input/InputDevice.h"

namespace io {

InputDeviceManager* g_inputDeviceManager = nullptr;

void* NullInputDeviceManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted)
        return static_cast<core::IRefCounted*>(this);
    if (interfaceId == kIdInputDeviceManager)
        return static_cast<InputDeviceManager*>(this);
    return nullptr;
}

} // namespace io

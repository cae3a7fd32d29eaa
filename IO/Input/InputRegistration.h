#pragma once
// What the IO module registers for the input system: the class records of
// the control map, the null device manager and the control map manager, the
// three input singletons, and the commands of the console object
// "ControlMap".

#include "Core/ClassManager.h"

#include <vector>

namespace io {

class ConsoleMethodList;

// Class records: "vosk.zum.io.ControlMap.Standard",
// "vosk.zum.io.InputDeviceManager.Null" and
// "vosk.zum.io.ControlMapManager.Standard".
core::ClassInfo controlMapClassInfo();
core::ClassInfo nullInputDeviceManagerClassInfo();
core::ClassInfo controlMapManagerClassInfo();

// Appends, in this order, the singletons "InputDeviceManager" (the null
// device manager), "InputManager" (its class has no factory in this program,
// so it stays null) and "ControlMapManager", all created late.
void appendInputSingletons(std::vector<core::SingletonInfo>& singletons);

// Declares the console object "ControlMap" (access mask 1, category 0) and
// its twelve commands in their order, appended to list; registers the input
// console value types the commands read. "create" and "setActive" are
// active while the control map manager exists, the others while it has an
// active map, on which they act.
void addControlMapCommands(ConsoleMethodList& list);

} // namespace io

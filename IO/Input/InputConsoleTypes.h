#pragma once
// Console type names of the input enumerations, for commands and template
// properties that take or return them (see registerInputConsoleTypes).

#include "IO/Console/ConsoleBinding.h"
#include "IO/Input/InputNames.h"

QV_CONSOLE_TYPE_NAME(io::PlayerInputMap, "io::PlayerInputMap")
QV_CONSOLE_TYPE_NAME(io::InputDeviceFlags, "InputDeviceFlags")
QV_CONSOLE_TYPE_NAME(io::InputDeviceAxes, "InputDeviceAxes")
QV_CONSOLE_TYPE_NAME(io::InputDeviceButtons, "InputDeviceButtons")
QV_CONSOLE_TYPE_NAME(io::InputDeviceKeys, "InputDeviceKeys")

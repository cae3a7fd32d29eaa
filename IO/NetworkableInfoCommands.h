#pragma once
// The console object "NetworkableInfo": content scripts create networkable
// infos and set their values; the runtime statistics' report commands.

namespace io {

class ConsoleMethodList;

// Registers the console type "PredictionMode" (when missing) and appends
// the commands to the list.
void addNetworkableInfoCommands(ConsoleMethodList& list);

} // namespace io

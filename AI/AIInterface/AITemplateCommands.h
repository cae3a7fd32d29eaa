#pragma once
// The console commands of the AI templates: AITemplate (10),
// AITemplatePlugIn (49), weaponTemplate (22), kitTemplate (7) and aiComm
// (1), in their registration order, after the empty runs of IAI and AI and
// before the empty run of aiCheats.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Registers the console types the commands use, then appends the 89
// commands to list.
void addAITemplateCommands(io::ConsoleMethodList& list);

} // namespace ai

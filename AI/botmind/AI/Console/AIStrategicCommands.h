#pragma once
// The strategic-AI and debugging commands of the console object "AI": they
// create the strategic AI of each side and hand it strategies, switch it on,
// set its map dimensions, and switch the debug drawing, plan execution,
// per-bot debug selection and pause switches of AIMain, with the camera
// queries of the AI console. They sit in the middle of the group (after
// botFlyTo, before addPlacement).

namespace io {
template <class T>
class ConsoleBuilder;
}

namespace ai {

// Appends the 30 commands, in their order, to the builder's object ("AI").
void buildAIStrategicCommands(const io::ConsoleBuilder<void>& builder);

} // namespace ai

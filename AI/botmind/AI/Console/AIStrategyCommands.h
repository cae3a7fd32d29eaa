#pragma once
// The console object "aiStrategy": a level's strategy script describes the
// strategies of the strategic AI with it, and an operator forces a side's
// strategy. It works like an editor with cursors: each create command makes
// the new strategy, prerequisite or condition the current one, the
// set-active commands move a cursor by name, and the editing commands change
// what is current. Usable while the strategy manager exists (the AI started
// with its strategic layer); the strategy-editing commands also need a
// current strategy and the condition-editing ones a current condition;
// thresholdSpeed needs the AI console object.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Appends the group's 43 commands, in their order, to the library's list.
void buildAIStrategyCommands(io::ConsoleMethodList& list);

} // namespace ai

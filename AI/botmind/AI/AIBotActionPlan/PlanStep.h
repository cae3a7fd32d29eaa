#pragma once
// How a statement steps another one: always through the bot's interpreter
// table, with ok = true and finished = false set before the call, so that a
// child that writes neither flag reports "running".

namespace ai {

class BAPStatement;
class Bot;

// One step of the statement for the bot; a bot without an interpreter table
// cannot run anything: ok = false, finished = true.
bool stepStatement(BAPStatement* statement, Bot& bot, bool& ok, bool& finished);

} // namespace ai

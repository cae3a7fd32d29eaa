#pragma once
// The relay hooks: the squad order a bot's squad-order adapter keeps (the
// one it repeats when the bot spawns again).

namespace ai::test {

int squadAdapterOrder(int playerId);

} // namespace ai::test

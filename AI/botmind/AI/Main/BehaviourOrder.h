#pragma once
// A behaviour order: what a script gives a bot with AI.botGiveOrder — the
// behaviour to run (its index, held in 8 bits) and a copy of the weights of
// a named modifier set, taken when the order is given so that later edits
// of the set do not reach it. The bot owns the order it holds.

#include <cstdint>
#include <vector>

namespace ai {

struct BehaviourOrder {
    std::vector<float> weights;
    std::uint8_t behaviour = 0;
};

} // namespace ai

#pragma once
// Weights a bot may multiply into its behaviour weights, one per behaviour
// slot, together with the behaviour they belong to.

#include <cstdint>
#include <vector>

namespace ai {

struct BehaviourWeightTable {
    std::vector<float> weights;
    std::uint8_t behaviourId = 255;
};

} // namespace ai

#pragma once
// The information types an object's AI template gives it, as bit numbers of
// an information record's type set: bit n is the value 1 << n.

#include <cstdint>

namespace ai {

enum InformationType {
    ITUnit = 0,
    ITAir = 1,
    ITHelicopter = 2,
    ITGround = 3,
    ITNaval = 4,
    ITControlpoint = 5,
    ITTransportation = 6,
    ITMobile = 7,
    ITStructure = 8,
    ITSoldier = 9,
    ITObstructedView = 10,
    ITNoTemperature = 11,
    ITHasWreck = 12,
    ITObstacle = 13,
    ITHasCarHorn = 14,
};

constexpr std::uint32_t informationTypeBit(InformationType type)
{
    return 1u << type;
}

} // namespace ai

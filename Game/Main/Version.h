#pragma once
#include <cstdint>

namespace game {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 6;
constexpr int kVersionBuild = 25;
constexpr int kVersionRevision = 0;

// "1.06.25.0": formatted once; every call returns the same buffer.
const char* getVersionString();
// The network protocol version handed to the network layer.
std::uint32_t getNetworkVersion();

} // namespace game

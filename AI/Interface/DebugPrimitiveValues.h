#pragma once
// The parameters of the AI's timed debug primitives as the primitive
// manager reads and replaces them: one record per kind of primitive.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ai {

struct DebugLineValues {
    float lifetime = 0.0f;
    std::uint32_t colour = 0;
    math::Vec3 start;
    float value = 0.0f;
    math::Vec3 end;
    std::uint8_t flag = 0;
    float secondValue = 0.0f;
};

struct DebugPolylineValues {
    float lifetime = 0.0f;
    std::uint32_t colour = 0;
    std::vector<math::Vec3> points;
    float value = 0.0f;
};

struct DebugText2dValues {
    float lifetime = 0.0f;
    std::uint32_t colour = 0;
    int x = 0;
    int y = 0;
    std::vector<std::string> lines;
    float values[3] = {};
};

struct DebugText3dValues {
    float lifetime = 0.0f;
    std::uint32_t colour = 0;
    math::Vec3 position;
    std::vector<std::string> lines;
    float values[3] = {};
};

struct DebugLineListValues {
    float lifetime = 0.0f;
    std::vector<math::Vec3> points;
    std::vector<std::uint32_t> colours;
    std::uint8_t flag = 0;
};

struct DebugTriangleStripValues {
    float lifetime = 0.0f;
    std::uint8_t flag = 0;
};

} // namespace ai

#pragma once
// "IDPAIObjectCreator": creates timed debug primitives attached to an AI
// object; each create answers the new primitive's id, 0 when none was made.
// On the dedicated server no primitive is ever made.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>

namespace ai {

class IAIObject;

class IDPAIObjectCreator {
public:
    virtual ~IDPAIObjectCreator() = default;
    virtual std::uint32_t createAxes(float lifetime, IAIObject* object, float size) = 0;
    virtual std::uint32_t createBox(float lifetime, std::uint32_t colour, IAIObject* object) = 0;
    virtual std::uint32_t createLineTo(float lifetime, std::uint32_t colour, IAIObject* object,
                                       const math::Vec3& point) = 0;
    virtual std::uint32_t createLink(float lifetime, std::uint32_t colour, IAIObject* object, IAIObject* other) = 0;
    virtual std::uint32_t createText(float lifetime, std::uint32_t colour, IAIObject* object,
                                     const std::string& text) = 0;
};

} // namespace ai

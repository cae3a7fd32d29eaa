#pragma once
// The Armament component of an AI object (kind 0): the object's weapons as
// the AI library reads them. Its operations follow the component
// interface's in their table's order.

#include "AI/Interface/IAIObjectComponent.h"

namespace ai {

class IAIArmament : public IAIObjectComponent {
public:
    ~IAIArmament() override = default;
};

} // namespace ai

#pragma once
// The vehicle part of a template (interface 50372): what the game rules ask
// of the template of an object players sit in. The vehicle templates
// implement it; until they do, no template answers it and callers take the
// defaults their rules give for a template without it.

#include "Core/IRefCounted.h"

namespace world {

constexpr int kIdPlayerControlObjectTemplate = 50372;

class IPlayerControlObjectTemplate : public core::IRefCounted {
public:
    // The vehicle category (0 land, 1 sea, 2 air, 3 helicopter, 4 none).
    virtual int getVehicleCategory() = 0;

protected:
    ~IPlayerControlObjectTemplate() override = default;
};

} // namespace world

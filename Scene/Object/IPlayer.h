#pragma once
// The player as the world reaches it (interface 50150): what the console
// commands and the console text of players ask of a player. The players
// themselves belong to the game server; it implements this interface.

#include "Core/IRefCounted.h"

#include <cstdint>
#include <string>

namespace world {

class IObject;

constexpr int kIdPlayer = 50150;

// Bits of the player's flags word.
enum PlayerFlags : std::uint32_t {
    PFIsAi = 1,
    PFIsNetwork = 2,
};

// A pair of flag masks: {set, clear} for changeFlags, {required, forbidden}
// for hasFlags.
struct PlayerFlagMasks {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

class IPlayer : public core::IRefCounted {
public:
    virtual const std::string& getName() = 0;
    virtual int getIndex() = 0;
    virtual int getClassId() = 0;
    // flags = (flags | set) & ~clear.
    virtual void changeFlags(PlayerFlagMasks setClear) = 0;
    // Every required bit set and no forbidden bit.
    virtual bool hasFlags(PlayerFlagMasks requiredForbidden) = 0;
    // The object the player controls, or null.
    virtual IObject* getVehicle() = 0;
    // Puts the player into the object at an input id (-1: none); false when
    // the change is refused.
    virtual bool setVehicle(IObject* object, int inputId, bool flag) = 0;

protected:
    ~IPlayer() override = default;
};

} // namespace world

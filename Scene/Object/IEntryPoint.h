#pragma once
// The entry-point interface (50022): a place where a player may get into a
// controllable object, and whether it can be used now.

#include "Core/IRefCounted.h"

namespace world {

class IPlayerControlObject;

constexpr int kIdEntryPoint = 50022;

class IEntryPoint : public core::IRefCounted {
public:
    // False while the owning controllable object is occupied.
    virtual bool isUsable() = 0;
    virtual bool isEnterable() = 0;
    virtual int getEntryKind() = 0;
    // The owning controllable object, or null.
    virtual IPlayerControlObject* getOwner() = 0;

protected:
    ~IEntryPoint() override = default;
};

} // namespace world

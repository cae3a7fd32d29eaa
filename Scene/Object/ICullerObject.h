#pragma once
// An object's entry in a culler, through which the object is found again,
// moved or taken out.

#include "Core/Math/Vector.h"

namespace world {

class ICuller;

class ICullerObject {
public:
    virtual ICuller* getCuller() = 0;
    virtual ICullerObject* self() = 0;
    // Removes and frees this entry.
    virtual void remove() = 0;
    // Moves the entry; the result is the entry to keep.
    virtual ICullerObject* update(const math::Vec3& position, float radius) = 0;

protected:
    ~ICullerObject() = default;
};

} // namespace world

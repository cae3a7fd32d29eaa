#pragma once
// What world objects ask of the runtime armor component (object extension
// 50345, viewed as the same id): its EMP state and the EMP settings of its
// armor template. The damage subsystem implements it.

#include "Core/IRefCounted.h"

namespace world {

class IArmorComponent : public core::IRefCounted {
public:
    // The current EMP level as a whole number (decay brought up to date).
    virtual int getEmpLevel() = 0;
    // The armor template's takesEmpDamage and empDamageNumStep.
    virtual bool takesEmpDamage() = 0;
    virtual int getEmpDamageNumStep() = 0;

protected:
    ~IArmorComponent() override = default;
};

// The zoom component of a weapon (interface 50438, reached through the
// weapon's queryInterface): true while the weapon is zoomed.
constexpr int kIdZoomComponent = 50438;

class IZoomComponent {
public:
    virtual bool isZoomed() = 0;

protected:
    ~IZoomComponent() = default;
};

} // namespace world

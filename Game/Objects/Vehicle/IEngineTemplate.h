#pragma once
// The engine template interface (574000): what code outside the engine
// template reads of an engine part's template, the engine type above all
// (a vehicle's helicopter engine is found by comparing it with 33).

#include "Core/IRefCounted.h"

namespace game {

constexpr int kIdEngineTemplate = 574000;

class IEngineTemplate : public core::IRefCounted {
public:
    // Ignored unless 0..195.
    virtual void setEngineType(int type) = 0;
    virtual int getEngineType() = 0;
    virtual void setPropRotAxis(int axis) = 0;
    virtual int getPropRotAxis() = 0;
    virtual void setMaxAngleOfAttack(float value) = 0;
    virtual float getMaxAngleOfAttack() = 0;
    virtual void setDefaultAngleOfAttack(float value) = 0;
    virtual float getDefaultAngleOfAttack() = 0;
    // Any non-zero value sets the flag.
    virtual void setAccumulate(float value) = 0;
    // The flag as 0 or 1.
    virtual float getAccumulate() = 0;
    virtual void setPureRotational(bool value) = 0;
    virtual bool getPureRotational() = 0;
    virtual void setHorizontalSpeedMagnifier(float value) = 0;
    virtual float getHorizontalSpeedMagnifier() = 0;

protected:
    ~IEngineTemplate() override = default;
};

} // namespace game

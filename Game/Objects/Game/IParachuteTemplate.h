#pragma once
// The parachute template (class 50600) as its property command fills it: a
// pod is a parachute that entering does not level. A template of that class
// answers this interface under its class id.

namespace game {

constexpr int kClassIdParachuteTemplate = 50600;

class IParachuteTemplate {
public:
    virtual bool getIsPod() = 0;
    virtual void setIsPod(bool value) = 0;

protected:
    ~IParachuteTemplate() = default;
};

} // namespace game

#pragma once
// The remote-controlled object template (class 40002) as other code asks it:
// its remote-control type (template property rcType). A template of that
// class answers this interface under its class id.

namespace game {

constexpr int kClassIdRemoteControlledTemplate = 40002;

// Remote-control types that make an object a titan.
constexpr int kRemoteControlTypeTitan = 7;
constexpr int kRemoteControlTypeTitanAlternative = 11;

class IRemoteControlledTemplate {
public:
    virtual int getRemoteControlType() = 0;

protected:
    ~IRemoteControlledTemplate() = default;
};

} // namespace game

#pragma once
// What the network state asks of a destroyable window bundle: the state of
// its windows as one mask (bit n set: window n is intact), the setter that
// applies a mask to the windows, and the template's window count (at most
// 32, so the mask always holds every window). The window bundle of the game
// objects implements it; the networkable finds it on its owner.

#include <cstdint>

namespace world {

class IDestroyableWindowsBundle {
public:
    static constexpr int kMaxWindows = 32;

    virtual std::uint32_t getWindowMask() = 0;
    virtual void setBrokenWindows(std::uint32_t mask) = 0;
    virtual int getNumWindows() = 0;

protected:
    ~IDestroyableWindowsBundle() = default;
};

} // namespace world

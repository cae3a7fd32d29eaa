#pragma once
// What the network state asks of a walker's leg assembly: its leg state
// (0 to 15) and two leg flags, read on the server and applied together on a
// client. The mechanical legs of the vehicles implement it; the networkable
// finds it on its owner.

namespace world {

class IMechLegs {
public:
    static constexpr int kMaxLegState = 15;

    virtual int getLegState() = 0;
    virtual bool getLegFlagA() = 0;
    virtual bool getLegFlagB() = 0;
    // The three values of one received state.
    virtual void setLegValues(int state, bool flagA, bool flagB) = 0;

protected:
    ~IMechLegs() = default;
};

} // namespace world

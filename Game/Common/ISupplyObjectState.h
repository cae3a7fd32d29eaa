#pragma once
// The landed flag of a supply object as the network state of a free-moving
// object carries it: the server reads it each step, a client hands the
// received value over (a crate seen landing for the first time tells the
// client's supply drops). A supply object answers kIdSupplyObjectState
// through its queryInterface; no other object does.

namespace game {

constexpr int kIdSupplyObjectState = 40007;

class ISupplyObjectState {
public:
    virtual bool getHasLanded() = 0;
    // A received flag; the server keeps its own and ignores it.
    virtual void setHitFlag(bool value) = 0;

protected:
    ~ISupplyObjectState() = default;
};

} // namespace game

#pragma once
// The game rules' list of active targets as target objects reach it: join
// and leave under the target id, look an id up, take an id from the rules'
// fallback counter, and whether this is the server. The game logic
// registers one while it exists; without one a target keeps to itself.

namespace game {

class ITargetObject;

class ITargetRegister {
public:
    virtual bool isServer() = 0;
    virtual void addTarget(ITargetObject* target) = 0;
    virtual void removeTarget(ITargetObject* target) = 0;
    virtual ITargetObject* findTarget(int targetId) = 0;
    // The counter's value less 10000; the counter then grows by 1.
    virtual int takeFallbackTargetId() = 0;

protected:
    ~ITargetRegister() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setTargetRegister(ITargetRegister* registry);
ITargetRegister* getTargetRegister();

} // namespace game

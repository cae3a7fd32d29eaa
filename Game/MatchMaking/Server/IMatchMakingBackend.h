#pragma once
// A listing back end as its owner, the matchmaking server, drives it.

#include <string>

namespace game::matchmaking {

class IMatchMakingBackend {
public:
    virtual ~IMatchMakingBackend() = default;
    virtual bool isInitialized() = 0;
    virtual std::string getName() = 0;
    virtual void shutdown() = 0;
    virtual void think() = 0;
};

} // namespace game::matchmaking

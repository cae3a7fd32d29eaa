#pragma once
// A side's server updater: calling the other side's update tells it that
// named interfaces were created or destroyed, so that it fetches its cached
// interface pointers again. The game registers its own as
// "QVSingletonServerUpdater", the AI library as "AISingletonServerUpdater".

namespace ai {

class ISingletonServerUpdater {
public:
    virtual ~ISingletonServerUpdater() = default;
    virtual void update() = 0;
};

} // namespace ai

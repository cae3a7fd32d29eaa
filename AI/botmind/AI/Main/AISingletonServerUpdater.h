#pragma once
// The library's server updater, "AISingletonServerUpdater": the game calls
// it after registering or withdrawing its own interfaces, and it fetches the
// library's table of interface pointers again.

#include "AI/Interface/ISingletonServerUpdater.h"
#include "AI/Main/PublishedInterface.h"

namespace ai {

class AISingletonServerUpdater final : public PublishedInterface<ISingletonServerUpdater, published::kServerUpdater> {
public:
    AISingletonServerUpdater();
    ~AISingletonServerUpdater() override;
    void update() override;

    static AISingletonServerUpdater* instance() { return s_instance; }

private:
    static AISingletonServerUpdater* s_instance;
};

} // namespace ai

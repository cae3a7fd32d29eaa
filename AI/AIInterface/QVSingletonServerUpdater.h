#pragma once
// The game's server updater, registered as "QVSingletonServerUpdater": the
// AI library calls it after creating or destroying its named interfaces,
// and the game fetches its interface cache again.

#include "AI/Interface/ISingletonServerUpdater.h"

namespace ai {

class QVSingletonServerUpdater final : public ISingletonServerUpdater {
public:
    static constexpr const char* kName = "QVSingletonServerUpdater";
    // Registers the name unless it is registered already.
    QVSingletonServerUpdater();
    // Unregisters the name when it names this object.
    ~QVSingletonServerUpdater() override;
    void update() override;
};

} // namespace ai

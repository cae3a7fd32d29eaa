#pragma once
// A stand-in for the AI library's "AI" object that runs: initialised, with
// path finding unless the test sets it limited. The game-side AI code asks
// it whether the AI runs; nothing else of the library is there.

#include "AI/Interface/IAI.h"

namespace ai::test {

class StandInRunningAI final : public IAI {
public:
    bool init(bool, bool) override { return true; }
    bool shutdown() override { return true; }
    bool terminate() override { return true; }
    void applyMenuSettings(bool) override {}
    void update(double) override {}
    bool isInitialized() override { return initialized; }
    bool isInitializing() override { return initializing; }
    bool isLimited() override { return limited; }
    bool isSinglePlayer() override { return false; }
    bool initialized = true;
    bool initializing = false;
    bool limited = false;
};

} // namespace ai::test

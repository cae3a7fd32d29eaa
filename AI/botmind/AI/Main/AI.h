#pragma once
// The AI object, "AI": the one object through which the game drives the AI
// library. The library's module makes it when the library starts; the game
// calls init at level load (which creates the library's services in a fixed
// order), update in every simulation step of a played round,
// applyMenuSettings when its bot options apply, and shutdown at level unload
// (which destroys the services again).
//
// In limited mode (every game mode but the single-player and co-operative
// ones) init leaves out what only playing bots need: the path-finding
// courier, the strategic environment, mines, strategy, path finding and
// team radio.

#include "AI/Interface/IAI.h"
#include "AI/Main/PublishedInterface.h"

#include <memory>

namespace ai {

class LibraryBotPeers;
class LibraryMineServices;
class LibraryRadioWorld;
class MineManager;

class AI final : public PublishedInterface<IAI, published::kAI> {
public:
    AI();
    // Shuts the services down when the game did not, so no published name
    // outlives the library.
    ~AI() override;

    // False (the new flags kept, initializing left set) when already
    // initialised.
    bool init(bool limited, bool singlePlayer) override;
    bool shutdown() override;
    bool terminate() override;
    void applyMenuSettings(bool useMenu) override;
    void update(double stepTime) override;
    bool isInitialized() override { return m_initialized; }
    bool isInitializing() override { return m_initializing; }
    bool isLimited() override { return m_limited; }
    bool isSinglePlayer() override { return m_singlePlayer; }

    static AI* instance() { return s_instance; }

private:
    static AI* s_instance;

    bool m_initialized = false;
    bool m_initializing = false;
    bool m_limited = true;
    bool m_singlePlayer = true;
    // What the team radio made at init reads of the game.
    std::unique_ptr<LibraryRadioWorld> m_radioWorld;
    // Whether init installed the library's sensing world for new bots.
    bool m_installedSensingWorld = false;
    // Path finding, path followers and mines as the bots reach them, and
    // the mine manager with what it reads of the game.
    std::unique_ptr<LibraryBotPeers> m_botPeers;
    std::unique_ptr<LibraryMineServices> m_mineServices;
    std::unique_ptr<MineManager> m_mineManager;
};

} // namespace ai

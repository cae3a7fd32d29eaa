#pragma once
// The commander's strikes. Per team one artillery controller (the team's
// remote-controlled objects of type 1) and one orbital-strike controller
// (type 4). A controller keeps a "UniqueTarget" marker on the ordered
// position, aims its launchers' barrels along drag-free arcs, enforces the
// launchers' reload, tells the team what was ordered (notices 43 and 44 of
// channel 2: the position and 1, or a zero position and 0 for a refusal)
// and fires the launchers as the team's commander once the strike delay has
// run out. The server game logic owns the controllers and rebuilds them at
// every reset and level load.

#include "Core/Math/Vector.h"
#include "Game/Common/IStrikeControllers.h"

#include <array>
#include <memory>
#include <vector>

namespace world {
class IObject;
}

namespace game {

class RemoteControlRegistry;

constexpr int kStrikeKindArtillery = 1;
constexpr int kStrikeKindOrbital = 4;
constexpr int kStrikeNoticeArtillery = 43;
constexpr int kStrikeNoticeOrbital = 44;
constexpr int kStrikeNoticeChannel = 2;
constexpr int kStrikeNoticeLength = 16;

// The notice record: three position floats and the value, little-endian.
void writeStrikeNotice(unsigned char (&out)[kStrikeNoticeLength], const math::Vec3& position, int value);

class StrikeController final : public IStrikeController {
public:
    // Makes the marker (started inactive) and gathers the launchers.
    StrikeController(int team, int kind, const RemoteControlRegistry& registry);
    // Destroys the marker through the game server.
    ~StrikeController();
    StrikeController(const StrikeController&) = delete;
    StrikeController& operator=(const StrikeController&) = delete;

    // The team's remote-controlled objects of the controller's kind that are
    // not destroyed; the reload is the largest time between activations.
    void collectLaunchers();
    // Puts the marker on the ground at (x, z) and aims every launcher at it.
    // False when the controller has launchers and none of them reaches the
    // target.
    bool setTarget(float x, float z);
    // Accepts the order unless the launchers are reloading; an order while
    // a strike is pending replaces it.
    void orderStrike();
    void refuse();
    // Fires a pending strike once its tick has passed.
    void update();
    // Whether a launcher's structure has an armor that is not destroyed.
    bool hasWorkingLauncher() const;

    bool acceptsTarget(float x, float z) override { return setTarget(x, z); }
    void fire(float, float, int) override { orderStrike(); }
    void reportRefusal(int) override { refuse(); }

    int getTeam() const { return m_team; }
    int getKind() const { return m_kind; }
    int getReload() const { return m_reload; }
    int getStrikeDelay() const { return m_strikeDelay; }
    bool isFirePending() const { return m_firePending; }
    unsigned getFireTick() const { return m_fireTick; }
    int getLauncherCount() const { return static_cast<int>(m_launchers.size()); }
    world::IObject* getMarker() const { return m_marker; }
    const math::Vec3& getTarget() const { return m_target; }

private:
    struct Launcher {
        int id = -1;
        bool fired = false;
        // Every barrel reaches the target (or the launcher has none to aim).
        bool reachable = true;
    };

    world::IObject* findLauncher(const Launcher& launcher) const;
    bool aimLaunchers();
    void fireLaunchers();
    void notifyTeam(const math::Vec3& position, int value);

    const RemoteControlRegistry& m_registry;
    std::vector<Launcher> m_launchers;
    int m_team;
    int m_kind;
    world::IObject* m_marker = nullptr;
    math::Vec3 m_target;
    int m_reload = 0;
    unsigned m_fireTick = 0;
    bool m_firePending = false;
    int m_strikeDelay = 60;
};

class StrikeControllers final : public IStrikeControllers {
public:
    explicit StrikeControllers(const RemoteControlRegistry& registry);
    ~StrikeControllers();
    StrikeControllers(const StrikeControllers&) = delete;
    StrikeControllers& operator=(const StrikeControllers&) = delete;

    // Frees the controllers and builds the four anew: artillery of team 1
    // and 2, orbital strike of team 1 and 2.
    void create();
    void destroy();
    void collectAllLaunchers();
    void update(float dt);

    // The kind-4 controller for the second list, else the artillery one.
    IStrikeController* getStrikeController(int team, bool secondList) override;
    StrikeController* getController(int team, int kind);

private:
    const RemoteControlRegistry& m_registry;
    std::array<std::unique_ptr<StrikeController>, 4> m_controllers;
};

} // namespace game

#pragma once
// The mines the players know of: the indicated mines, which one periodic
// scan of the world keeps up to date for every player (the answer is the
// same for all of them, so the world is walked once a game second however
// many players ask). A mine is indicated while it lies armed in the world:
// a launched projectile whose detonation has a trigger type, shows the mine
// indication icon and has not gone off. The set holds handles, so a mine
// cleared or set off between two scans is left out of what the set hands
// on.

#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectHandle.h"

#include <functional>
#include <vector>

namespace game {

class IndicatedMines {
public:
    // Fills the list with the handles of the indicated mines.
    using Scan = std::function<void(std::vector<world::ObjectHandlePtr>&)>;

    // Game seconds between two scans.
    static constexpr double kScanPeriod = 1.0;

    // The set every player reads.
    static IndicatedMines& shared();

    // Scans the world again once kScanPeriod has passed since the last
    // scan (or at the first call, or when the clock went back).
    void refresh(double now);
    // Appends the indicated mines still in the world.
    void append(std::vector<world::IObject*>& out) const;
    // Whether the object is an armed mine that shows its indication icon.
    static bool isIndicatedMine(world::IObject* object);
    // The world's registered objects that are indicated mines.
    static void scanWorld(std::vector<world::ObjectHandlePtr>& out);

    // The scan the set runs (scanWorld unless replaced; an empty one
    // restores it). The next refresh scans anew.
    void setScan(Scan scan);

private:
    Scan m_scan;
    std::vector<world::ObjectHandlePtr> m_mines;
    double m_lastScan = 0.0;
    bool m_scanned = false;
};

} // namespace game

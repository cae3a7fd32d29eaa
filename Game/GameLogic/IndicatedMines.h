#pragma once
// The mines a player knows of: his set of indicated mines, which a periodic
// scan of the world keeps up to date. A mine is indicated while it lies
// armed in the world: a launched projectile whose detonation has a trigger
// type, shows the mine indication icon and has not gone off. The set holds
// handles, so a mine cleared or set off between two scans is left out of
// what the set hands on.

#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectHandle.h"

#include <vector>

namespace game {

class IndicatedMines {
public:
    // Game seconds between two scans.
    static constexpr double kScanPeriod = 1.0;

    // Scans the world again once kScanPeriod has passed since the last
    // scan (or at the first call, or when the clock went back).
    void refresh(double now);
    // Appends the indicated mines still in the world.
    void append(std::vector<world::IObject*>& out) const;
    // Whether the object is an armed mine that shows its indication icon.
    static bool isIndicatedMine(world::IObject* object);

private:
    void scan();

    std::vector<world::ObjectHandlePtr> m_mines;
    double m_lastScan = 0.0;
    bool m_scanned = false;
};

} // namespace game

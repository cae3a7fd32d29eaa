#pragma once
// The missile silos as a joining client's initial state reads them: the
// objects of the server game logic's list that carry a reload component
// and whose root is a player-controlled object, in list order, each with
// its root's network id, its team, the component's reload value and its
// 1-based place in the list. The owner of the silos publishes the list in
// g_siloList; while none is published there are no silos.

#include <vector>

namespace game {

struct SiloRecord {
    int rootNetworkId = 0;
    int team = 0;
    int reloadValue = 0;
    int position = 0;
};

class ISiloList {
public:
    virtual void collectSilos(std::vector<SiloRecord>& out) = 0;

protected:
    ~ISiloList() = default;
};

extern ISiloList* g_siloList;

} // namespace game

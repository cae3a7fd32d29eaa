#pragma once
// OrderMarker: a squad order made visible. An order on a position puts the
// marker object of its type ("ordermarker_move" for 4, "ordermarker_attack"
// for 5, 8 and 9, "ordermarker_defend" for 6 and 7) on the ground there and
// hands the order with its name-tag position to the name-tag display; an
// order on an object goes to the display as a target order and makes no
// marker. SquadBeaconMarker: a squad's beacon object, made through the game
// server 0.2 above the ground so that every client sees it.

#include "Core/Math/Vector.h"
#include "Game/Common/ISquadManager.h"

namespace world {
class IObject;
}

namespace game {

// The marker template of an order type, or null for a type that shows none.
const char* orderMarkerTemplateName(int orderType);

class OrderMarker {
public:
    OrderMarker(const SquadOrder& order, int slot);
    // Destroys the marker and clears the slot's order on the display.
    ~OrderMarker();
    OrderMarker(const OrderMarker&) = delete;
    OrderMarker& operator=(const OrderMarker&) = delete;

    world::IObject* getObject() const { return m_object; }
    const math::Vec3& getNametagPosition() const { return m_nametagPosition; }

private:
    world::IObject* m_object = nullptr;
    SquadOrder m_order;
    int m_slot;
    math::Vec3 m_nametagPosition;
};

class SquadBeaconMarker {
public:
    SquadBeaconMarker(const math::Vec3& position, int team, int squad);
    ~SquadBeaconMarker();
    SquadBeaconMarker(const SquadBeaconMarker&) = delete;
    SquadBeaconMarker& operator=(const SquadBeaconMarker&) = delete;

    world::IObject* getObject() const { return m_object; }
    int getTeam() const { return m_team; }
    int getSquad() const { return m_squad; }

private:
    world::IObject* m_object = nullptr;
    math::Vec3 m_position;
    int m_team;
    int m_squad;
};

} // namespace game

#pragma once
// What the collision responses ask of a projectile object, answered from
// the projectile: the object its owning player controls (a projectile never
// hits its shooter's tree), that player as latency compensation reads it,
// the active-defense flags and whether it hits soldiers lying man down. An
// object that is no projectile answers null and false.

namespace physics {
class ILatencyPlayer;
}

namespace world {
class IObject;
}

namespace game {

world::IObject* projectileShooterVehicle(world::IObject* projectile);
physics::ILatencyPlayer* projectileOwningLatencyPlayer(world::IObject* projectile);
bool projectileActiveDefenseEnabled(world::IObject* projectile);
void projectileSetActiveDefenseHit(world::IObject* projectile);
// Whether its template lets it hit a soldier whose collision is switched
// off while his player lies man down.
bool projectileDamagesManDownSoldiers(world::IObject* projectile);

} // namespace game

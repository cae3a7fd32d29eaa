#pragma once
// The test hooks for a turret's bot that fights on its own: its vehicle
// kind gets a plan that sweeps the turret's view (ScanForEnemies) while the
// bot sees no enemy and, once it sees one, aims at it (AimAt, which the
// kind's MouseTurretAimAt interpreter carries out) and presses fire
// (Trigger) when the aim holds (see BotmindTestHooks).

namespace ai::test {

struct TurretFireView;

// The kind of the player's bot gets the sweep, aim and fire behaviour as
// its only and default behaviour; answers the kind, -1 without a bot or a
// kind.
int giveTurretFirePlan(int playerId);
// What that plan of the player's bot does now; false without a bot.
bool turretFireView(int playerId, TurretFireView* out);

} // namespace ai::test

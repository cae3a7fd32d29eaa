#pragma once
// The simulation clock: the game time and the tick that the fixed 1/30 s
// simulation steps advance. Main thread only.

namespace core {

double getGameTime();
void setGameTime(double time);
// A negative step is ignored; otherwise it becomes the last step and is
// added to the game time.
void advanceGameTime(double step);
double getLastTimeStep();

unsigned getTick();
// 1/30 s.
double getTickLength();
// Sets the tick; the game time becomes tick times the tick length.
void setTick(unsigned tick);
// Adds to the tick; the game time becomes tick times the tick length.
void advanceTicks(unsigned count);

} // namespace core

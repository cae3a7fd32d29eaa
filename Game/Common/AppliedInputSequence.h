#pragma once
// The sequence number of the player input the game server is applying in
// this step. Random draws that every side must repeat (the spread and the
// recoil of a shot) are keyed on it, so a client that knows the number of
// the input draws the same values without being told them. The server sets
// it as it takes each player's input from the input stream; it is 0 before
// the first input and where no server runs.

namespace game {

int getAppliedInputSequence();
void setAppliedInputSequence(int sequence);

} // namespace game

#pragma once
// The special behaviours' hooks: where the AI's mine manager holds a mine
// the game reported.

namespace ai::test {

// The mine's point as the mine manager holds it (3 floats) and its island
// (-1 while pending or unknown); -2 without a mine manager.
int mineLocation(int mineId, float* point);

} // namespace ai::test

#pragma once
// The special behaviours' hooks: where the AI's mine manager holds a mine
// the game reported; what a bot's flight reads of it.

namespace ai::test {

// The mine's point as the mine manager holds it (3 floats) and its island
// (-1 while pending or unknown); -2 without a mine manager.
int mineLocation(int mineId, float* point);

// What the flight's urgency reads of the player's bot: whether it carries a
// camouflage item, its health share, its camouflage ammunition share and
// the threat to its vehicle, with the number of threat events its sensing
// holds. False without a bot or its own object.
struct FleeView {
    bool camouflageItem = false;
    float health = 0.0f;
    float camouflage = 0.0f;
    float threat = 0.0f;
    int threatEvents = 0;
};
bool fleeView(int playerId, FleeView* out);

} // namespace ai::test

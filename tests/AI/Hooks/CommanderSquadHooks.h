#pragma once
// The commanded squads' hooks: a bot player made for a side the test
// chooses, one member of a squad as the AI's squad manager sees it (its
// slot, the formation's wait, its order and its escape), and an area marked
// for a strike as the strategic AI marks it before it fires.

namespace ai::test {

// One member of an AI squad and the squad around it.
struct SquadMemberTrace {
    // The member's squad (1-based as the game numbers it), its index among
    // the squad's members and the squad's leader (player id, -1 none).
    int squad = -1;
    int memberIndex = -1;
    int leaderId = -1;
    // The formation slot the member holds (-1 none; 0 the lead slot).
    int slot = -1;
    // The squad's order: state (0 none, 1 pending, 2 active) and position.
    int orderState = 0;
    float orderPosition[3] = {};
    // The squad's position (its lead member's) and the formation's heading.
    float squadPosition[3] = {};
    float heading[2] = {};
    // The member's slot position now (valid false when the formation gives
    // none).
    bool slotValid = false;
    float slotPosition[3] = {};
    // The member's own record.
    bool hasPosition = false;
    float position[3] = {};
    bool inSlot = false;
    bool orderGiven = false;
    bool escaping = false;
    float moveSpeed = 0.0f;
    float commandedTarget[3] = {};
    bool hasUnit = false;
    bool hasPathData = false;
    // The formation: whether no human is waited for, and this member's
    // slot's wait (flag and the game time it ends at).
    bool allInPlace = true;
    bool waiting = false;
    double waitUntil = 0.0;
    // The squad manager's game time.
    double now = 0.0;
};

// A player the game's effector makes for the side (1 or 2) and spawns at
// the point (x, y, z), facing +z: its index, -1 when the game made none,
// -2 without the game's effector, -3 for another side or a point that is
// not finite.
int createSideBotPlayer(int side, float x, float y, float z);
// The player's membership of a squad of the side; false when it has none.
bool squadMemberTrace(int playerId, int side, SquadMemberTrace* out);
// The area at the point is marked for the side, as the side's strategic AI
// marks it when a strike is fired; false without a squad manager.
bool squadMarkArea(float x, float y, float z, int side);

} // namespace ai::test

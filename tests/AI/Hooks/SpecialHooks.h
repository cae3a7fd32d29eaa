#pragma once
// The special behaviours' hooks: where the AI's mine manager holds a mine
// the game reported; what a bot's flight and its charges read.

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

// What the charge behaviour's urgency reads of the player's bot: its items,
// its charge weapon, its timed action, and what its side's strategic AI
// answers for it, with the strategic area most attractive at its position
// as that strategic AI sees it. False without a bot or its own object.
struct ChargeView {
    bool itemType5 = false;
    // The armament index of its first type-5 weapon (-1 none) and that
    // weapon's ammunition in its clips.
    int chargeIndex = -1;
    int chargeAmmo = 0;
    // The weapon in hand (armament index) and its status value B (1 while
    // the detonator is out).
    int currentIndex = -1;
    int statusB = -1;
    bool sai = false;
    // The timed action.
    bool timedActive = false;
    int timedCode = 0;
    float timedValues[4] = {};
    // The strategic AI's answers: the objective near (index, -1 none), the
    // objective to blow up (index, -1 none).
    int nearObjective = -1;
    int detonateObjective = -1;
    // The most attractive area at the bot's position: its index (-1 none),
    // whether it is a control point area, its status for the bot's side
    // (StatusMap's number), its control point (-1 none) with that point's
    // radius and the bot's distance from it (-1 when the game gives none),
    // the point's value and whether the side counts it as losing.
    int area = -1;
    bool controlPointArea = false;
    int status = -1;
    int controlPoint = -1;
    float radius = -1.0f;
    float distance = -1.0f;
    float value = -1.0f;
    bool losing = false;
    // A player of the side within 15 m of the placing position.
    bool friendNear = false;
    // The bot's plan: its tag (-1 without one), whether it runs, and, for
    // a wrapped serial, the index of the statement it steps next (-1
    // otherwise).
    int planTag = -1;
    bool planRunning = false;
    int planCursor = -1;
    // The soldier's pose, the stance the bot wants and whether it is still
    // toggling towards it (fire is held released meanwhile).
    int pose = 0;
    int wantedStance = 0;
    bool stanceToggling = false;
};
bool chargeView(int playerId, ChargeView* out);

} // namespace ai::test

#pragma once
// What the test hooks library lets an in-process test do with the
// behaviours of the loaded AI library: configure behaviours through the
// published behaviour registry and run stand-in bots' decisions over them.
// The test finds the table through the exported function
// botmindBehaviourHooks.

namespace ai::test {

struct BotmindBehaviourHooks {
    // Whether the library's behaviour registry is published.
    bool (*registryPublished)();
    // Through the published registry: behaviours Idle, MoveTo and Fire
    // (indices 0-2), curves Flat (constant 1) and Tiring (linear -0.25, 1),
    // modifier rows Calm (1, 1, 1) and Alert (1, 0.5, 1.2), and one
    // behaviour of each name from the hooks' scripted builder (Fire tiring
    // with Alert, the others flat with Calm); the settings' number of
    // behaviours is raised to 3 when lower. Answers the behaviours built;
    // -1 without registry or settings, or when bots run.
    int (*configure)();
    // count (1-8) stand-in bots, slots 0 to count - 1, for the object the
    // player controls, each holding the three behaviours, in the library's
    // bot world (installed until endBots). False when bots run, nothing is
    // configured or the player has no object.
    bool (*startBots)(int playerIndex, int side, int count);
    // The raw urgency a full evaluation scales, per bot and behaviour.
    void (*setRawUrgency)(int bot, int behaviour, float value);
    // One decision of every bot; answers the behaviours evaluated in full.
    int (*decideAll)();
    // The bot's choice record: its behaviour (-1 for none) and the game
    // time stamped with it.
    int (*chosen)(int bot);
    double (*stampTime)(int bot);
    // The bots' world's game time; -1 without bots.
    double (*gameTime)();
    float (*committedUrgency)(int bot, int behaviour);
    // The bot's pattern name, a new line and its plan's print; its length.
    int (*printPlan)(int bot, char* out, int capacity);
    // Deletes the bots and the behaviours (the registry's vocabulary stays).
    void (*endBots)();
};

using BotmindBehaviourHooksFunction = const BotmindBehaviourHooks* (*)();

} // namespace ai::test

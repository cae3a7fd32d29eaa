#pragma once
// The decision hooks: what AIMain's own bots bound from the settings, what
// their decisions chose and stamped, and a bot's behaviour weights scaled
// through its weight table.

namespace ai::test {

struct BotDecisionView;

bool botDecisionView(int playerId, BotDecisionView* out);
bool botWeighBehaviours(int playerId, const float* factors, int count);

} // namespace ai::test

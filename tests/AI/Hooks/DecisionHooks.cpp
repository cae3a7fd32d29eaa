// The decision hooks of the test library: reads of a bot's behaviour slots
// and choice record, and its weight table.

#include "DecisionHooks.h"
#include "HookBots.h"
#include "TestHooks.h"

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/BehaviourWeightTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

// Named, not anonymous: the hooks library builds its files as one unit.
namespace decisionhooks {

// The view hook copies a bot's last decision and then walks its behaviour slots by index,
// recording weight, name and, where a behaviour is bound, its urgencies and pattern. The weighing
// hook works in the other direction, handing the bot a new weight table that later weight reads
// can reflect. Both find the bot by player id and count slots with behaviourCount, so a slot index
// means the same behaviour in each. This helper fits names into the view's fixed buffers.
void copyText(const std::string& text, char* out, std::size_t capacity)
{
    // Capacity must be at least 1, since 0 would wrap around to a huge size. With a capacity of 8,
    // a text of 12 characters is cut to 7 and the terminator goes to index 7.
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace decisionhooks

namespace ai::test {

bool botDecisionView(int playerId, BotDecisionView* out)
{
    Bot* bot = botOf(playerId);
    if (!bot || !out)
        return false;
    *out = BotDecisionView();
    const UrgencyState* state = bot->getUrgencyState();
    // A bot without an urgency state reports -1 for both the choice and the stamp.
    out->chosen = state ? state->currentBehaviour : -1;
    out->stamp = state ? state->decisionTime : -1.0;
    out->gameTime = botWorld().getGameTime();
    std::string description;
    bot->getDescription(description);
    decisionhooks::copyText(description, out->pattern, sizeof(out->pattern));
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    // Limited by the view's array as well as by the registered behaviours, so the loop stays
    // inside out->slot.
    out->slots = std::min(BotDecisionView::kSlots, static_cast<int>(behaviourCount()));
    for (int i = 0; i < out->slots; ++i) {
        BotDecisionView::Slot& slot = out->slot[i];
        slot.weight = bot->getBehaviourWeight(i);
        if (registry)
            decisionhooks::copyText(registry->getBehaviourName(i), slot.behaviour, sizeof(slot.behaviour));
        const Behaviour* behaviour = bot->getBehaviourAt(i);
        // An unbound slot still shows its weight and name; bound stays false and the urgencies
        // keep their defaults.
        if (!behaviour)
            continue;
        slot.bound = true;
        slot.urgency = behaviour->getUrgency(*bot);
        slot.committed = behaviour->getCommittedUrgency(*bot);
        if (const BehaviourPattern* pattern = behaviour->getPattern())
            decisionhooks::copyText(pattern->getName(), slot.pattern, sizeof(slot.pattern));
    }
    return true;
}

bool botWeighBehaviours(int playerId, const float* factors, int count)
{
    Bot* bot = botOf(playerId);
    if (!bot || !factors || count < 0)
        return false;
    auto table = std::make_unique<BehaviourWeightTable>();
    // The table covers at least every registered behaviour, and those the caller gives no factor
    // for keep 1. With 2 factors and 10 behaviours, slots 2 to 9 stay at 1.
    table->weights.assign(static_cast<std::size_t>(std::max(count, static_cast<int>(behaviourCount()))), 1.0f);
    for (int i = 0; i < count; ++i) {
        // A negative or non-finite factor ends the call before the bot is touched; the half-filled
        // table is freed with its unique_ptr.
        if (!std::isfinite(factors[i]) || factors[i] < 0.0f)
            return false;
        table->weights[static_cast<std::size_t>(i)] = factors[i];
    }
    bot->setWeightTableEnabled(true);
    // The table's ownership passes to the bot, and the bot's own answer decides the result.
    return bot->setWeightTableWithIds(std::move(table), {});
}

} // namespace ai::test

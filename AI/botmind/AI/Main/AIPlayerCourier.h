#pragma once
// "IAIPlayerCourier": answers the game which objects a bot's player is
// dealing with: the game object behind the bot's reported target and its
// interaction targets, and its interaction value. A player without a bot
// answers null and -1.

#include "AI/Interface/IAIPlayerCourier.h"
#include "AI/Main/PublishedInterface.h"

namespace ai {

class AIPlayerCourier final : public PublishedInterface<IAIPlayerCourier, published::kPlayerCourier> {
public:
    AIPlayerCourier();
    ~AIPlayerCourier() override;
    static AIPlayerCourier* instance() { return s_instance; }

    IAIObject* getReportedTargetObject(int playerId) override;
    IAIObject* getInteractionTargetObjectC(int playerId) override;
    IAIObject* getInteractionTargetObjectD(int playerId) override;
    int getInteractionValue(int playerId) override;

private:
    static AIPlayerCourier* s_instance;
};

} // namespace ai

#pragma once
// "IAIPlayerCourier": the game asks which objects a bot's player is dealing
// with. Player ids without a bot answer null and -1.

namespace ai {

class IAIObject;

class IAIPlayerCourier {
public:
    virtual ~IAIPlayerCourier() = default;
    virtual IAIObject* getReportedTargetObject(int playerId) = 0;
    virtual IAIObject* getInteractionTargetObjectC(int playerId) = 0;
    virtual IAIObject* getInteractionTargetObjectD(int playerId) = 0;
    virtual int getInteractionValue(int playerId) = 0;
};

} // namespace ai

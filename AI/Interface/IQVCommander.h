#pragma once
// "IQVCommander": a side's strategic AI as that side's commander: applying
// for and resigning the post, ordering squads, calling in and refusing
// support (assets: 0 artillery, 1 the second strike kind, 2 UAV, 3 supply
// drop), and the state of the side's guns. Teams are 1 and 2, squads 1 to
// 9; squad -1 is "no squad". Operations in the game's slot order.

#include "Core/Math/Vector.h"

namespace ai {

class IAIObject;
class IAIPlayer;

class IQVCommander {
public:
    virtual ~IQVCommander() = default;
    virtual int applyForCommander(IAIPlayer* player) = 0;
    virtual int resignCommander(IAIPlayer* player) = 0;
    // The commander's order of (team, squad) of that kind at the position,
    // aimed at the target's object when there is one.
    virtual bool orderSquadKind5(const math::Vec3& position, int squad, int team, IAIObject* target) = 0;
    virtual bool orderSquadKind4(const math::Vec3& position, int squad, int team, IAIObject* target) = 0;
    virtual bool orderSquadKind6(const math::Vec3& position, int squad, int team, IAIObject* target) = 0;
    // The commander's voice lines; nothing is sent from a server.
    virtual void sayAttackPosition(int team) = 0;
    virtual void sayDefend(int team) = 0;
    // A strike at the ground position (x, z); a squad other than -1 gets
    // its request answered.
    virtual void callArtillery(int team, int squad, float x, float z) = 0;
    virtual void callSecondStrike(int team, int squad, float x, float z) = 0;
    // The squad's request is answered in any case; the answer's result.
    virtual int callUAV(int team, int squad, float x, float z) = 0;
    virtual int callSupplyDrop(int team, int squad, float x, float z) = 0;
    virtual int denyArtillery(int team, int squad) = 0;
    virtual bool hasArtilleryGuns(int team) = 0;
    virtual bool hasUsableArtillery(int team) = 0;
    virtual bool hasSecondStrikeGuns(int team) = 0;
    virtual bool hasUsableSecondStrike(int team) = 0;
    virtual int reportArtilleryUnavailable(int team, int squad) = 0;
    virtual int denySupply(int team, int squad) = 0;
    virtual int denyUAV(int team, int squad) = 0;
};

} // namespace ai

#pragma once
// A side's strategic AI as that side's commander ("IQVCommander"): a thin
// adapter over the squad manager, the game logic's message manager, the
// strike controllers and the commander tools' game events. Strikes, UAVs
// and supply drops are queued as game events the server executes itself
// (for the team the AI names); answers to the squads' support requests go
// through the squad manager. No state; made at the first AI init and kept
// across levels.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IQVCommander.h"

#include <string>

namespace ai {

class AICommander final : public NamedInterface<IQVCommander, named::kCommander> {
public:
    // The support assets of the answers.
    enum Asset { AArtillery = 0, ASecondStrike = 1, AUAV = 2, ASupplyDrop = 3 };

    int applyForCommander(IAIPlayer* player) override;
    int resignCommander(IAIPlayer* player) override;
    bool orderSquadKind5(const math::Vec3& position, int squad, int team, IAIObject* target) override;
    bool orderSquadKind4(const math::Vec3& position, int squad, int team, IAIObject* target) override;
    bool orderSquadKind6(const math::Vec3& position, int squad, int team, IAIObject* target) override;
    void sayAttackPosition(int team) override { sayMessage("attack_position", team); }
    void sayDefend(int team) override { sayMessage("defend", team); }
    void callArtillery(int team, int squad, float x, float z) override;
    void callSecondStrike(int team, int squad, float x, float z) override;
    int callUAV(int team, int squad, float x, float z) override;
    int callSupplyDrop(int team, int squad, float x, float z) override;
    int denyArtillery(int team, int squad) override;
    bool hasArtilleryGuns(int team) override { return countGuns(team, false, false) > 0; }
    bool hasUsableArtillery(int team) override { return countGuns(team, false, true) > 0; }
    bool hasSecondStrikeGuns(int team) override { return countGuns(team, true, false) > 0; }
    bool hasUsableSecondStrike(int team) override { return countGuns(team, true, true) > 0; }
    int reportArtilleryUnavailable(int team, int squad) override;
    int denySupply(int team, int squad) override;
    int denyUAV(int team, int squad) override;

private:
    // The squad manager's answer to the squad's request for the asset.
    static int answerRequest(int team, int squad, Asset asset);
    // The commander's voice line of the name: its variation chosen for the
    // team; nothing when the message tables lack the name.
    static void sayMessage(const std::string& name, int team);
    static void callStrike(int team, int squad, float x, float z, int strikeKind, Asset asset);
    // Guns of the team's first or second strike group; usable only: those
    // whose structure is not destroyed (then 1 at most).
    static int countGuns(int team, bool second, bool usableOnly);
    bool order(int kind, const math::Vec3& position, int squad, int team, IAIObject* target);
};

} // namespace ai

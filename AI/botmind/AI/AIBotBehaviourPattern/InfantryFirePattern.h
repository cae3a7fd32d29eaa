#pragma once
// The infantry fire pattern ("FireInfantery"): turns the target and weapon
// its fire behaviour hands it into the bot's combat plan. It selects the
// weapon, aims, fires when the aim is good enough and a reaction time has
// passed, reloads, zooms, keeps a useful range or chases the target, and
// reports the enemy. Despite the name it serves every object configured
// with the infantry fire behaviours: it reads the controls of the bot's
// object and builds the fixed shape (an object that cannot move), the
// fire-and-forget plan, the guided-weapon plan of a soldier, or one of the
// three shapes for objects that move (InfantryFireShapes.cpp).
//
// A running plan is kept while it carries the pattern's tag and names the
// same target, weapon and close-range fire flag; any change rebuilds it.

#include "AI/AIBotBehaviourPattern/FirePattern.h"

#include <cstdint>
#include <string>

namespace ai {

class BBPFireInfantery final : public FirePattern {
public:
    BBPFireInfantery(int behaviourIndex, int slotCount);

    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "FireInfantery"; }
    int getFireKind() const override { return 3; }

    // Whether the last plan built waits a reaction time before its first
    // shot.
    bool getReactionDelay() const { return m_reactionDelay; }

private:
    // The common start and the shapes, for the slot's target and weapon.
    BAPStatement* buildNewPlan(Bot& bot, int slot);

    std::uint8_t m_wrapperFlag = 0;
    bool m_reactionDelay = false;
};

} // namespace ai

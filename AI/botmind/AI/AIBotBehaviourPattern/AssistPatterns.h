#pragma once
// The patterns of the assistance behaviours: a medic, ammunition or repair
// bot walks up to its patient while looking at it and uses its item within
// reach. Each keeps per bot slot the patient's handle, the item's weapon
// index and the player id of a patient who asked by radio (-1 for none);
// its behaviour hands them over with setTarget, which also activates it.
//
//   BBPMedicAssist ("MedicAssist"): answers medic requests (kind 3), squad
//     activity 1; heals the bot itself by selecting the item in place.
//   BBPAmmoAssist ("AmmoAssist"): ammunition requests (kind 10), activity 4.
//   BBPRepairVehicle ("RepairVehicle"): repair requests (kind 4), activity
//     2; works with the item's fire input while the vehicle lies in front
//     and marks the vehicle as the bot's interaction target A; it counts
//     as near where its walk to the vehicle ends as well as within reach.
//
// A running plan stays while it targets the same patient; a patient who
// asked again is told that help is coming (radio kind 6).

#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/AIBotBehaviourPattern/PlanVariable.h"

#include <memory>
#include <string>
#include <vector>

namespace ai {

class ObjectInformation;

class AssistPattern : public BehaviourPatternWithValue {
public:
    AssistPattern(int tag, int slotCount, int requestKind, int activityKind);

    BAPStatement* buildPlan(Bot& bot) override;
    // Stores the three values for the bot and activates the pattern.
    void setTarget(int handle, int itemIndex, int requesterPlayerId, Bot& bot);
    // The bot's entries; -1 outside the slots.
    int getTargetHandle(const Bot& bot) const;
    int getItemIndex(const Bot& bot) const;
    int getRequester(const Bot& bot) const;
    int getRequestKind() const { return m_requestKind; }

protected:
    void growArrays(std::size_t count) override;
    // The plan for another patient than the bot itself; the repair pattern
    // has its own.
    virtual BAPStatement* buildApproach(Bot& bot, int target, int item, float useDistance, bool pointApproach);
    // The plan for the bot itself.
    virtual BAPStatement* buildSelf(Bot& bot, int item);
    // Radio answers and the marks the pattern leaves on the bot and the
    // requester when it builds a new plan for a known requester.
    virtual void answerRequester(Bot& bot, int requester, BAPStatement* root);
    // Marks the bot's work on the target (nothing in the base).
    virtual void markTarget(Bot&, int) {}

    int slot(const Bot& bot) const { return botSlotIn(m_targets.size(), bot); }

private:
    int m_requestKind;
    int m_activityKind;
    std::vector<int> m_targets;
    std::vector<int> m_items;
    std::vector<int> m_requesters;
};

class BBPMedicAssist final : public AssistPattern {
public:
    BBPMedicAssist(int tag, int slotCount) : AssistPattern(tag, slotCount, 3, 1) {}
    std::string getName() const override { return "MedicAssist"; }
};

class BBPAmmoAssist final : public AssistPattern {
public:
    BBPAmmoAssist(int tag, int slotCount) : AssistPattern(tag, slotCount, 10, 4) {}
    std::string getName() const override { return "AmmoAssist"; }
};

class BBPRepairVehicle final : public AssistPattern {
public:
    // The base's constructor sizes only its own arrays: the watched
    // weapons are sized here for every slot the pattern starts with.
    BBPRepairVehicle(int tag, int slotCount) : AssistPattern(tag, slotCount, 4, 2)
    {
        BBPRepairVehicle::growArrays(static_cast<std::size_t>(getSlotCount()));
    }
    std::string getName() const override { return "RepairVehicle"; }
    // The ground-plane distance from the vehicle within which the bot's walk
    // to it (a path to the object) has ended; 0 when it cannot be told.
    static float walkEndDistance(const ObjectInformation* own, const ObjectInformation& vehicle);

protected:
    void growArrays(std::size_t count) override;
    BAPStatement* buildApproach(Bot& bot, int target, int item, float useDistance, bool pointApproach) override;
    BAPStatement* buildSelf(Bot& bot, int item) override;
    void answerRequester(Bot& bot, int requester, BAPStatement* root) override;
    void markTarget(Bot& bot, int target) override;

private:
    // The weapon the plan's WeaponActive condition watches, one holder per
    // bot slot: it lives as long as the pattern, longer than any plan.
    std::vector<std::unique_ptr<WeaponVariable>> m_itemWeapons;
};

} // namespace ai

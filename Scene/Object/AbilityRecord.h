#pragma once
// The ability record: what a kit's items and unlocks grant the player who
// wears it (healing, repairing and ammunition abilities, a range, warning
// entries, two factors and a kind). An object's ability component (runtime
// id kExtAbility) carries one; the player keeps the record merged from the
// worn kit, which his per-step update and the proximity warnings read.

#include "Core/IRefCounted.h"

#include <vector>

namespace world {

struct AbilityRecord {
    bool leadingFlags[2] = {false, false};
    float range = 0.0f;
    std::vector<int> entries;
    float factors[2] = {1.0f, 1.0f};
    int kind = 3;
    bool trailingFlags[3] = {false, false, false};
};

// Merges a component's record into the player's: set flags are copied, the
// range when above 0, the entries appended, the factors when not 1, the kind
// when not 3.
void mergeAbilityRecord(AbilityRecord& into, const AbilityRecord& from);

class IAbilityComponent : public core::IRefCounted {
public:
    virtual const AbilityRecord& getAbilityRecord() = 0;

protected:
    ~IAbilityComponent() override = default;
};

} // namespace world

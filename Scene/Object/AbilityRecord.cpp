/*
 * Folds one ability record into another, treating a field left at its default as having nothing to
 * say.
 */
#include "Scene/Object/AbilityRecord.h"

namespace world {

void mergeAbilityRecord(AbilityRecord& into, const AbilityRecord& from)
{
    // Working on a copy lets both arguments be the same record; a vector must not insert its own
    // range into itself.
    AbilityRecord merged = into;
    for (int i = 0; i < 2; ++i)
        if (from.leadingFlags[i])
            merged.leadingFlags[i] = true;
    if (from.range > 0.0f)
        merged.range = from.range;
    merged.entries.insert(merged.entries.end(), from.entries.begin(), from.entries.end());
    for (int i = 0; i < 2; ++i)
        if (from.factors[i] != 1.0f)
            merged.factors[i] = from.factors[i];
    if (from.kind != 3)
        merged.kind = from.kind;
    for (int i = 0; i < 3; ++i)
        if (from.trailingFlags[i])
            merged.trailingFlags[i] = true;
    into = std::move(merged);
}

} // namespace world

#pragma once
// The program-wide bone name table: every bone name of every skeleton gets
// one small index, so animations and ragdolls find bones by name. Names are
// compared without regard to case and are never removed.

#include <cstdint>
#include <string>

namespace anim {

// The index of the name, entered when absent; -1 when the table is full
// (the indices are 16-bit).
std::int16_t getOrAddBoneNameIndex(const std::string& name);
// The index of the name, -1 when absent.
std::int16_t findBoneNameIndex(const std::string& name);
// The name of an index, "Invalid bone name index" for one out of range.
const std::string& getBoneName(int index);
int getBoneNameCount();

} // namespace anim

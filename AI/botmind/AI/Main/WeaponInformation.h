#pragma once
// The AI's record of one weapon as one side knows it, reached through
// handles of the weapon-information table.

namespace ai {

class WeaponInformation {
public:
    virtual ~WeaponInformation() = default;
};

} // namespace ai

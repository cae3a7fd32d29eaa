#pragma once
// "IAISettings": the AI library's settings as the game reads them. Further
// operations follow in the library's slot order.

#include <string>

namespace ai {

class IAISettings {
public:
    virtual ~IAISettings() = default;
    virtual int getMaxNBots() = 0;
    virtual int getMaxNBotsAndAutoControllers() = 0;
    virtual int getMaxNAutoControllers() = 0;
    // The number of combat strength types (8).
    virtual int getConstantEight() = 0;
    // The number of strategic strength entries (2).
    virtual int getConstantTwo() = 0;
    // The index of a vehicle (equipment) type name; -1 when it names none.
    virtual int getVehicleTypeIndex(const std::string& name) = 0;
    // The name of a vehicle (equipment) type; empty outside the table.
    virtual std::string getVehicle(int index) = 0;
    // The number of sides (2); knowledge is kept for teams 0 to this.
    virtual int getNSides() = 0;
};

} // namespace ai

#pragma once
// "IAISettings": the AI library's settings as the game reads them. Further
// operations follow in the library's slot order.

namespace ai {

class IAISettings {
public:
    virtual ~IAISettings() = default;
    virtual int getMaxNBots() = 0;
    virtual int getMaxNBotsAndAutoControllers() = 0;
    virtual int getMaxNAutoControllers() = 0;
};

} // namespace ai

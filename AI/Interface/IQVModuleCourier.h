#pragma once
// "IQVModuleCourier": through it the AI library asks the game to create,
// prepare, reset and destroy the game's named interfaces, and reads the
// radio message bindings.

namespace ai {

struct RadioMessageInfo {
    int code = 0;
    float first = 0.0f;
    float second = 0.0f;
    float third = 0.0f;
};

class IQVModuleCourier {
public:
    virtual ~IQVModuleCourier() = default;
    virtual void createGameInterfaces() = 0;
    virtual void destroyGameInterfaces() = 0;
    virtual void prepareLevel() = 0;
    virtual void resetTemplates() = 0;
    // The binding of a game radio message id; false (out untouched) when none.
    virtual bool getRadioMessageInfo(unsigned char gameMessageId, RadioMessageInfo& out) = 0;
    // The game radio message id bound to an AI radio code; false when none.
    virtual bool getGameRadioMessageId(int aiRadioCode, int& out) = 0;
};

} // namespace ai

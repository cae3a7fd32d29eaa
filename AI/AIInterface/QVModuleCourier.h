#pragma once
// The game's "IQVModuleCourier": each operation forwards to the game AI
// manager (none: nothing happens and the queries answer false).

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IQVModuleCourier.h"

namespace ai {

class QVModuleCourier final : public NamedInterface<IQVModuleCourier, named::kModuleCourier> {
public:
    void createGameInterfaces() override;
    void destroyGameInterfaces() override;
    void prepareLevel() override;
    void resetTemplates() override;
    bool getRadioMessageInfo(unsigned char gameMessageId, RadioMessageInfo& out) override;
    bool getGameRadioMessageId(int aiRadioCode, int& out) override;
};

} // namespace ai

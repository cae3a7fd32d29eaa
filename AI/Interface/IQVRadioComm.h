#pragma once
// "IQVRadioComm": a bot's radio message. The AI's radio kinds 0 to 8 map
// to the game's own messages; any other kind is sent as the game's
// default message.

namespace ai {

class IQVRadioComm {
public:
    virtual ~IQVRadioComm() = default;
    virtual void sendRadioMessage(int team, int value, int aiKind, int flag1, int flag2, int flag3,
                                  int playerIndex) = 0;
};

} // namespace ai

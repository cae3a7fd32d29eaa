/*
 * Turns a bot's radio call into a game radio record and queues it with the game server. Without
 * server services the message is dropped silently.
 */
#include "AI/AIInterface/AIRadioComm.h"

#include "Game/Common/RadioMessage.h"
#include "Game/Common/IGameServer.h"

namespace ai {

int gameRadioChannel(int aiKind)
{
    // Indexed by the AI kind: kind 3 gives channel 3 and kind 8 gives 14, while -1 or 9 falls to
    // the default. The bound follows the table's size, so a new entry widens the range by itself.
    static const int kChannels[] = {6, 7, 8, 3, 2, 4, 10, 11, 14};
    constexpr int kDefaultChannel = 19;
    return aiKind >= 0 && aiKind < static_cast<int>(sizeof kChannels / sizeof kChannels[0]) ? kChannels[aiKind]
                                                                                           : kDefaultChannel;
}

game::RadioMessage makeAIRadioMessage(int team, int value, int aiKind, int flag1, int flag2, int flag3,
                                      int playerIndex)
{
    game::RadioMessage message;
    // The masks keep the low byte only: 256 becomes 0 and -1 becomes 255.
    message.team = team & 0xff;
    message.messageId = flag1 & 0xff;
    message.sender = flag2 & 0xff;
    message.kind = flag3 & 0xff;
    message.playerIndex = playerIndex & 0xff;
    message.channel = gameRadioChannel(aiKind);
    message.value = value & 0xff;
    return message;
}

void AIRadioComm::sendRadioMessage(int team, int value, int aiKind, int flag1, int flag2, int flag3,
                                   int playerIndex)
{
    // The game server posts the record with the players' radio, under its
    // limits for the speaking player.
    if (game::IGameServerServices* services = game::getGameServerServices())
        services->queueRadioMessage(makeAIRadioMessage(team, value, aiKind, flag1, flag2, flag3, playerIndex));
}

} // namespace ai

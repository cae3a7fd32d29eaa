#include "Game/Common/PlayerReportEvents.h"

#include "Game/Common/GameEventSupport.h"
#include "Game/GameLogic/IGameLogic.h"
#include "IO/Network/BitStream.h"

namespace game {

// ---------------------------------------------------------- EndOfRoundEvent

EndOfRoundEvent::EndOfRoundEvent(int roundsLeft, int winner, int victoryType)
    : m_roundsLeft(roundsLeft), m_winner(winner), m_victoryType(victoryType)
{
    if (isServerWithLocalPlayer())
        execute();
}

bool EndOfRoundEvent::execute()
{
    if (!g_gameLogic)
        return true;
    g_gameLogic->placeFreeCamera(findLocalPlayer());
    // The winner and the victory type go to the end-of-round presentation
    // of a client with a screen; the dedicated server has none.
    return true;
}

bool EndOfRoundEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeEventBits(stream, static_cast<std::uint32_t>(m_roundsLeft), 32);
    writeEventBits(stream, static_cast<std::uint32_t>(m_winner), 32);
    writeEventBits(stream, static_cast<std::uint32_t>(m_victoryType), 32);
    return finish(stream);
}

bool EndOfRoundEvent::read(net::BitStream& stream)
{
    m_roundsLeft = static_cast<int>(stream.readUInt(32));
    m_winner = static_cast<int>(stream.readUInt(32));
    m_victoryType = static_cast<int>(stream.readUInt(32));
    return finish(stream);
}

} // namespace game

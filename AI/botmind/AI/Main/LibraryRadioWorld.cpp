/*
 * Serves the bots' radio logic from three sources: the game's interfaces for time, message kinds
 * and sending, a lookup function for the bot behind a player index, and the bots' world and
 * information records for vehicle state and certainty. The lookup has to be set before a player
 * can be found. Queries that fail return false, null or zero, so callers test the result before
 * using the data.
 */
#include "AI/Main/LibraryRadioWorld.h"

#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Interface/IQVModuleCourier.h"
#include "AI/Interface/IQVRadioComm.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "Core/DebugMessage.h"

namespace ai {

namespace {

// Valid player indices are 0 to 511; getBotOfPlayer turns away others before it calls the lookup.
constexpr int kMaxPlayers = 512;

} // namespace

double LibraryRadioWorld::getGameTime()
{
    auto* timer = AIInterfaceTable::timer();
    return timer ? timer->getGameTime() : 0.0;
}

bool LibraryRadioWorld::getKind(int kind, RadioKindData& data)
{
    auto* courier = AIInterfaceTable::get<IQVModuleCourier>(AIInterfaceTable::IQVModuleCourier);
    int gameId = -1;
    RadioMessageInfo info;
    // The kind is first turned into the game's message id, and the info query takes the low byte
    // of that id: 0x112 would be asked for as 0x12. A failure at either step leaves data
    // untouched.
    if (!courier || !courier->getGameRadioMessageId(kind, gameId) ||
        !courier->getRadioMessageInfo(static_cast<unsigned char>(gameId & 0xff), info))
        return false;
    // Keeps the full id, not the low byte, because broadcast passes this code on to the game.
    data.code = gameId;
    data.lifetime = info.first;
    data.cooldown = info.second;
    data.third = info.third;
    return true;
}

void LibraryRadioWorld::broadcast(int speaker, int constant, int messageInt, const RadioKindData& data, int subject,
                                  int side, std::uint8_t flag)
{
    // The game's record: the side, the constant as value, the message int
    // as the AI's kind, then the game's message id, the speaker and the
    // flag byte, and the subject as its player.
    if (auto* radio = AIInterfaceTable::get<IQVRadioComm>(AIInterfaceTable::IQVRadioComm)) {
        radio->sendRadioMessage(side, constant, messageInt, data.code, speaker, flag, subject);
        return;
    }
    if (m_reportedNoRadio)
        return;
    // Set before logging and not reset here, so a longer absence of the radio gives one log line
    // and not one per message.
    m_reportedNoRadio = true;
    QV_LOG << "AI: the game has no radio for bots; message " << messageInt << " (game id " << data.code
           << ") of player " << speaker << " to side " << side << " and those after it are not broadcast";
}

bool LibraryRadioWorld::playerExists(int playerIndex)
{
    return playerIndex >= 0 && playerIndex < kMaxPlayers && getBotOfPlayer(playerIndex) != nullptr;
}

bool LibraryRadioWorld::isAIPlayer(int playerIndex)
{
    return getBotOfPlayer(playerIndex) != nullptr;
}

Bot* LibraryRadioWorld::getBotOfPlayer(int playerIndex)
{
    // The test of m_bots is needed because calling an empty std::function throws.
    if (playerIndex < 0 || playerIndex >= kMaxPlayers || !m_bots)
        return nullptr;
    return m_bots(playerIndex);
}

bool LibraryRadioWorld::getVehicleState(const Bot& bot, RadioVehicleState& state)
{
    BotWorld& world = botWorld();
    const int handle = bot.getVehicleHandle();
    // Reset first, so a bot without a record leaves default values and not those of an earlier
    // call.
    state = RadioVehicleState();
    if (!world.hasRecord(handle))
        return false;
    state.exists = true;
    state.isStatic = world.isStatic(handle);
    math::Vec3 velocity;
    if (world.getVelocity(handle, velocity))
        state.speed = velocity.length();
    float health = 1.0f;
    // The call's result says whether the object has health at all; the share starts at 1.0, which
    // stands if nothing is written.
    state.canBeDamaged = world.getHealthShare(handle, health);
    state.health = health;
    // A soldier counts as armour type 0, anything else as a vehicle.
    const std::uint32_t types = world.getTypes(handle);
    state.armourType = (types & informationTypeBit(ITSoldier)) ? 0 : 1;
    state.hasHorn = (types & informationTypeBit(ITHasCarHorn)) != 0;
    state.drivenByAI = state.hasHorn;
    // One item of weapon type 1 is enough to set carriesAid; later items cannot clear it again.
    const int items = world.getItemCount(handle);
    for (int i = 0; i < items; ++i) {
        BotArmamentItem item;
        if (world.getItem(handle, i, item) && item.weaponType == 1)
            state.carriesAid = true;
    }
    return true;
}

bool LibraryRadioWorld::getCertaintyAt(IAIObject* object, int side, double time, float& certainty)
{
    ObjectHandleTableHolder* holder = objectInformationTable();
    if (!object || !holder)
        return false;
    // A negative handle means that this side holds no record of the object, so there is no
    // certainty to report.
    const int handle = object->getKnowledge(side, false);
    if (handle < 0)
        return false;
    auto* record = static_cast<ObjectInformation*>(holder->table().get(static_cast<std::uint32_t>(handle)));
    if (!record)
        return false;
    certainty = record->getCertaintyAt(time);
    return true;
}

} // namespace ai

#pragma once
// What the support behaviours (changing vehicle or seat, medic, ammunition
// and repair assistance, reviving, calling for a medic) read of a bot and
// its surroundings beyond its own fields: the asker the information
// environment's queries take, type and health tests of records, the
// weight-table factors, the upright and range rules of the assistance
// behaviours, the game seat of the bot's player, and whether the sender of
// a radio request is a player the bot may act for. Every record is read by
// handle; a handle that no longer resolves counts as no object.

#include "AI/Interface/IAIInformationEnvironment.h"
#include "AI/Main/InformationTypes.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class Bot;
class BotMessaging;
class IAIPlayer;
class ObjectInformation;
class WeaponInformation;

namespace support {

// The bot as the information environment's asker: its own object's handle
// and its side.
class BotAsker final : public IInformationAsker {
public:
    explicit BotAsker(const Bot& bot);
    int getObjectHandle() const override { return m_handle; }
    int getSide() const override { return m_side; }

private:
    int m_handle;
    int m_side;
};

// The published information environment; null without one.
IAIInformationEnvironment* environment();

// The record carries the information type (false without a record).
bool carries(const ObjectInformation* record, InformationType type);
// The type bits carry the information type.
inline bool carriesType(std::uint32_t types, InformationType type)
{
    return (types & informationTypeBit(type)) != 0;
}
// The record's health share; 0 without a record or Physical part, or when
// it is not a finite number.
float healthOf(const ObjectInformation* record);
inline float squaredDistance(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
// The distance in metres between two records' positions (0 when either is
// missing or the result is not finite).
float distanceBetween(const ObjectInformation* a, const ObjectInformation* b);

// The bot's urgency-state weight (1.0 without a state or for a weight that
// is not a finite number of at least 0).
float urgencyWeight(const Bot& bot);
// The weight-table factor: the urgency-state weight when the behaviour is
// the bot's weight-table behaviour, the table is enabled and its id list
// for the behaviour is empty; 1.0 otherwise.
float weightTableFactor(const Bot& bot, int behaviourIndex);
// The bot's weight table belongs to the behaviour, is enabled and lists
// the handle.
bool weightTableLists(const Bot& bot, int behaviourIndex, int handle);

// The game's player of the id; null outside the player table or for an
// empty entry.
IAIPlayer* playerOf(int playerId);
// A sender the bot may act for: its player exists, is not an AI player, is
// alive and is not man down.
bool isUsableSender(int playerId);
// The player id is a bot's: the bot manager has a bot for it, or the
// game's player is a computer player.
bool playerHasBot(int playerId);
// The record the player controls, for the side; null without.
ObjectInformation* playerRecord(int playerId, int side);

// The handle, for the bot's side, of the object the game reports for the
// bot's player; -1 without one.
int gameSeat(const Bot& bot);

// The terrain normal under the record points within 45 degrees of the
// record's up axis (true without terrain).
bool isUpright(const ObjectInformation& record);
// The assistance range rule: a candidate within range is always taken;
// beyond it only when the bot's object moves (has a Mobile part) and the
// candidate skips path finding, has no Mobile part, or lies at least range
// away from the position of the bot's path record for its own map.
bool passesRangeRule(const ObjectInformation& own, const ObjectInformation& candidate, float range,
                     float squaredDistanceToCandidate);
// The candidate's Unit keeps the game's extra flag.
bool hasExtraUnitFlag(const ObjectInformation& record);
// The Unit's player id, -1 without a Unit.
int unitPlayerId(const ObjectInformation& record);
// The weapon record at the index of the record's Armament; null without.
WeaponInformation* weaponAt(const ObjectInformation* record, int index);
// The Armament's current weapon index; -1 without an Armament.
int currentWeaponIndex(const ObjectInformation* record);

// Sends a radio message from the bot (dropped without its radio or while
// the kind cools down).
void sendRadio(Bot& bot, int kind, int a, int b, double delay, int recipient);

// What the assistance behaviours rate their candidates with. A request of
// the kind waits in the radio's inbox (false without a radio).
bool hasRequests(const BotMessaging* radio, int kind);
// The health or supply share a candidate must fall below: 0.99 while the
// bot's object holds the item at the index, else 0.6.
float needLimit(const ObjectInformation& own, int itemIndex);
// The candidate is upright, without the extra Unit flag and, unless it is
// the bot itself, passes the range rule; distance: 1 for the bot itself,
// else the distance in metres.
bool inAssistReach(const ObjectInformation& own, const ObjectInformation& candidate, bool self, float range,
                   float& distance);
// The candidate's temperature, times the bot's urgency-state weight when
// the behaviour's weight table lists the handle.
float weightedTemperature(const Bot& bot, int behaviourIndex, int handle, const ObjectInformation& candidate);

} // namespace support
} // namespace ai

#pragma once
// The value, for a bot, of getting into a vehicle (or into a seat of one):
// from the vehicle's state, its claim and health, whether the bot's squad
// is already close to its objective, the vehicle's use as transport and
// the firepower it brings. The vehicle-choosing patterns score each
// candidate and its occupants and take the highest.
//
// What scoring reads of the bot's squad (its objective, the member's
// position, other players' member records), the bot's sense of danger and
// the game's unit-knowledge query comes through a context the squads
// install; without one the bot has no squad, senses no danger and the
// query answers no.

#include "Core/Math/Vector.h"

namespace ai {

class AIStrategicObject;
class Bot;
class ObjectInformation;

class IVehicleScoringContext {
public:
    struct Member {
        int playerId = -1;
        bool inBotsSquad = false;
        // The objective of the member's squad; null when none.
        const AIStrategicObject* objective = nullptr;
    };
    virtual ~IVehicleScoringContext() = default;
    // The objective of the bot's squad; null without squad or objective.
    virtual const AIStrategicObject* getSquadObjective(const Bot& bot) = 0;
    // The position of the bot's squad member record; false when it has no
    // valid one.
    virtual bool getSquadMemberPosition(const Bot& bot, math::Vec3& position) = 0;
    // The squad member record of a player on the side; false when none.
    virtual bool findMember(int playerId, int side, const Bot& bot, Member& member) = 0;
    virtual bool hasSensedDanger(const Bot& bot) = 0;
    // The game's yes/no query of its unit knowledge on the candidate's game
    // object: when it holds, the weapons of the bot's own object count for
    // a candidate without weapons of its own.
    virtual bool unitKnowledgeQuery(const ObjectInformation& candidate) = 0;
};

namespace vehicle_scoring {
// The installed context (null to remove it); the caller keeps it alive
// while installed.
void setContext(IVehicleScoringContext* context);
IVehicleScoringContext* context();
} // namespace vehicle_scoring

// The value, 0 or more, of getting into the candidate for the bot.
// excludeControlled refuses a candidate a player controls; currentObject
// is what the bot controls now (null for nothing).
float scoreVehicle(const Bot& bot, ObjectInformation& candidate, bool excludeControlled,
                   const ObjectInformation* currentObject, int side);
// Whether the bot is already close to where its squad is sent, so that the
// vehicle matters less. atControlPoint: the candidate's vehicle stands on
// the objective's control point; near: the bot or the vehicle is near the
// objective's order position.
bool isNearObjective(ObjectInformation& candidate, int side, const Bot& bot, bool& atControlPoint, bool& near);
float transportValue(ObjectInformation& candidate, int side, const Bot& bot);
float weaponValue(const Bot& bot, ObjectInformation& candidate, int side);

} // namespace ai

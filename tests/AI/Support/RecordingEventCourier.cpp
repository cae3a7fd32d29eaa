/*
 * Writes each courier operation as one line of text, "courier", the operation's name and its
 * arguments separated by spaces, so that tests can compare or count calls. An operation asks
 * listening() first, turns its arguments into words with obj() and text(), and passes them to
 * note(), which delivers the line to the sink and, if wanted, to courierCalls. Path obstacles are
 * the exception: their ids are handed out and tracked whether or not anything is listening.
 * Operations that return a result give null or zero.
 */
#include "RecordingEventCourier.h"

#include "AI/Interface/IAIObject.h"

#include <sstream>

namespace ai::test {

// A null object still yields a word, "-", so the later arguments keep their places in the line.
std::string RecordingEventCourier::obj(IAIObject* object) const
{
    if (!object)
        return "-";
    // A name given in objectNames wins over the template name, which lets a test tell apart two
    // objects made from the same template. An object found there is used only as a key and is not
    // called.
    auto it = objectNames.find(object);
    return it != objectNames.end() ? it->second : object->getTemplateName();
}

std::string RecordingEventCourier::text(float value)
{
    // Default stream formatting gives up to six significant digits and no trailing zeros: 2.0
    // becomes "2", and 1234567.0 becomes "1.23457e+06". Expected lines in tests have to be written
    // the same way.
    std::ostringstream out;
    out << value;
    return out.str();
}

// Does not ask listening() itself; the operations do so before calling. A call with arguments 3, a
// tank and null becomes "courier onPlayerKilled 3 tank -".
void RecordingEventCourier::note(const char* operation, std::initializer_list<std::string> arguments)
{
    std::string line = std::string("courier ") + operation;
    for (const std::string& argument : arguments)
        line += " " + argument;
    // The sink and the kept list are independent: either may be off, and the sink gets the line
    // first.
    if (sink)
        sink(line);
    if (keepCourierCalls)
        courierCalls.push_back(line);
}

// Counts kept lines only, so calls made while keepCourierCalls was off are not included.
int RecordingEventCourier::countCalls(const std::string& operation) const
{
    const std::string word = "courier " + operation;
    int n = 0;
    // Equality catches calls without arguments, and the added space stops a name from matching a
    // longer one: "onPathObstacleA" counts "courier onPathObstacleA 3" but not "courier
    // onPathObstacleAdded 3 tank". Arguments may be part of the search too, so "onPlayerLeft 4"
    // counts only the calls for player 4.
    for (const std::string& line : courierCalls)
        if (line == word || line.compare(0, word.size() + 1, word + " ") == 0)
            ++n;
    return n;
}

void RecordingEventCourier::onObjectEvent(IAIObject* object, int value)
{
    // Asking before the words are built means that, while the answer is no, the object is not
    // asked for its template name either.
    if (listening())
        note("onObjectEvent", {obj(object), text(value)});
}

void RecordingEventCourier::onPlayerSpawned(int playerIndex)
{
    if (listening())
        note("onPlayerSpawned", {text(playerIndex)});
}

void RecordingEventCourier::onPlayerRemoved(int playerIndex, int value)
{
    if (listening())
        note("onPlayerRemoved", {text(playerIndex), text(value)});
}

// The flag is written as 1 for a bot and 0 otherwise.
void RecordingEventCourier::onPlayerJoined(bool isBot)
{
    if (listening())
        note("onPlayerJoined", {text(isBot ? 1 : 0)});
}

void RecordingEventCourier::unusedOperation5(int value)
{
    if (listening())
        note("unusedOperation5", {text(value)});
}

void RecordingEventCourier::onPlayerLeft(int playerIndex)
{
    if (listening())
        note("onPlayerLeft", {text(playerIndex)});
}

// Either object may be null and then shows as "-".
void RecordingEventCourier::onPlayerKilled(int playerIndex, IAIObject* object, IAIObject* left)
{
    if (listening())
        note("onPlayerKilled", {text(playerIndex), obj(object), obj(left)});
}

void RecordingEventCourier::onPlayerEnteredBotVehicle(IAIObject* object, int playerIndex)
{
    if (listening())
        note("onPlayerEnteredBotVehicle", {obj(object), text(playerIndex)});
}

// With an empty argument list the line ends at the operation's name, without a trailing space.
void RecordingEventCourier::onRoundStarting()
{
    if (listening())
        note("onRoundStarting", {});
}

void RecordingEventCourier::onFillUpBots()
{
    if (listening())
        note("onFillUpBots", {});
}

void RecordingEventCourier::unusedOperation11()
{
    if (listening())
        note("unusedOperation11", {});
}

void RecordingEventCourier::onLevelReset()
{
    if (listening())
        note("onLevelReset", {});
}

// The player comes first here, whereas onPlayerEnteredBotVehicle() writes the object first; the
// words follow each operation's own parameter order.
void RecordingEventCourier::onPlayerEnteredObject(int playerIndex, IAIObject* object)
{
    if (listening())
        note("onPlayerEnteredObject", {text(playerIndex), obj(object)});
}

void RecordingEventCourier::onPlayerDown(int playerIndex, IAIObject* object)
{
    if (listening())
        note("onPlayerDown", {text(playerIndex), obj(object)});
}

// Only the code of the message is written, so two messages that differ in other fields give the
// same line.
void RecordingEventCourier::onRadioMessage(const RadioMessageInfo& message, int sender, int receiver)
{
    if (listening())
        note("onRadioMessage", {text(message.code), text(sender), text(receiver)});
}

void RecordingEventCourier::onObjectGone(std::uint32_t objectId)
{
    if (listening())
        note("onObjectGone", {text(objectId)});
}

void RecordingEventCourier::onCommanderRequest(IAIObject* object, int team)
{
    if (listening())
        note("onCommanderRequest", {obj(object), text(team)});
}

void RecordingEventCourier::onBotFlagged(int playerIndex)
{
    if (listening())
        note("onBotFlagged", {text(playerIndex)});
}

void RecordingEventCourier::onSquadLeaderCleared(int squadId, int side)
{
    if (listening())
        note("onSquadLeaderCleared", {text(squadId), text(side)});
}

void RecordingEventCourier::onSquadOrderAccepted0(int value)
{
    if (listening())
        note("onSquadOrderAccepted0", {text(value)});
}

void RecordingEventCourier::onSquadOrderAccepted1(int value)
{
    if (listening())
        note("onSquadOrderAccepted1", {text(value)});
}

void RecordingEventCourier::onSquadOrderAccepted2(int value)
{
    if (listening())
        note("onSquadOrderAccepted2", {text(value)});
}

// Two coordinates, x then z; the strategic events below write all three.
void RecordingEventCourier::onCommanderTarget(int side, float x, float z)
{
    if (listening())
        note("onCommanderTarget", {text(side), text(x), text(z)});
}

// The position is spread over three words, so the line has five arguments. Events A to D differ
// only in the name written.
void RecordingEventCourier::onStrategicEventA(int side, int squadId, const math::Vec3& position)
{
    if (listening())
        note("onStrategicEventA", {text(side), text(squadId), text(position.x), text(position.y), text(position.z)});
}

void RecordingEventCourier::onStrategicEventB(int side, int squadId, const math::Vec3& position)
{
    if (listening())
        note("onStrategicEventB", {text(side), text(squadId), text(position.x), text(position.y), text(position.z)});
}

void RecordingEventCourier::onStrategicEventC(int side, int squadId, const math::Vec3& position)
{
    if (listening())
        note("onStrategicEventC", {text(side), text(squadId), text(position.x), text(position.y), text(position.z)});
}

void RecordingEventCourier::onStrategicEventD(int side, int squadId, const math::Vec3& position)
{
    if (listening())
        note("onStrategicEventD", {text(side), text(squadId), text(position.x), text(position.y), text(position.z)});
}

void RecordingEventCourier::onSquadMemberEvent(IAIObject* object, int squadId)
{
    if (listening())
        note("onSquadMemberEvent", {obj(object), text(squadId)});
}

// Both arguments are written, including the one named ignored, so a test can check it.
void RecordingEventCourier::onIgnoredEventA(int value, int ignored)
{
    if (listening())
        note("onIgnoredEventA", {text(value), text(ignored)});
}

void RecordingEventCourier::onIgnoredEventB()
{
    if (listening())
        note("onIgnoredEventB", {});
}

void RecordingEventCourier::onSideStrategyOn(int ignored, int side)
{
    if (listening())
        note("onSideStrategyOn", {text(ignored), text(side)});
}

void RecordingEventCourier::onSideStrategyOff(int ignored, int side)
{
    if (listening())
        note("onSideStrategyOff", {text(ignored), text(side)});
}

// The squad comes before the slot here, while onSquadMemberAssigned() and onSquadChanged() end
// with slot and then squad.
void RecordingEventCourier::onSquadMemberUpdate(int squadId, int slot)
{
    if (listening())
        note("onSquadMemberUpdate", {text(squadId), text(slot)});
}

void RecordingEventCourier::onSquadMemberAssigned(int playerIndex, int slot, int squadId)
{
    if (listening())
        note("onSquadMemberAssigned", {text(playerIndex), text(slot), text(squadId)});
}

void RecordingEventCourier::onSquadChanged(int value, int slot, int squadId)
{
    if (listening())
        note("onSquadChanged", {text(value), text(slot), text(squadId)});
}

void RecordingEventCourier::onSquadOrderRefused0(int value)
{
    if (listening())
        note("onSquadOrderRefused0", {text(value)});
}

void RecordingEventCourier::onSquadOrderRefused1(int value)
{
    if (listening())
        note("onSquadOrderRefused1", {text(value)});
}

void RecordingEventCourier::onSquadOrderRefused2(int value)
{
    if (listening())
        note("onSquadOrderRefused2", {text(value)});
}

void RecordingEventCourier::onSquadOrderRefused3(int value)
{
    if (listening())
        note("onSquadOrderRefused3", {text(value)});
}

void RecordingEventCourier::unusedOperation40(int first, int second)
{
    if (listening())
        note("unusedOperation40", {text(first), text(second)});
}

void RecordingEventCourier::unusedOperation41(int first, int second)
{
    if (listening())
        note("unusedOperation41", {text(first), text(second)});
}

void RecordingEventCourier::onBotRadioRequest(int playerIndex, int victimIndex)
{
    if (listening())
        note("onBotRadioRequest", {text(playerIndex), text(victimIndex)});
}

void RecordingEventCourier::updatePathTool(bool flag)
{
    if (listening())
        note("updatePathTool", {text(flag ? 1 : 0)});
}

void RecordingEventCourier::onSquadsRebuilt()
{
    if (listening())
        note("onSquadsRebuilt", {});
}

// Only writes the line; the set of live obstacles is changed by onPathObstacleA() and
// onPathObstacleRemoved().
void RecordingEventCourier::onPathObstacleAdded(int id, IAIObject* object)
{
    if (listening())
        note("onPathObstacleAdded", {text(id), obj(object)});
}

void RecordingEventCourier::onPathObstacleB(int id)
{
    if (listening())
        note("onPathObstacleB", {text(id)});
}

void RecordingEventCourier::onStrategicObjectsReady()
{
    if (listening())
        note("onStrategicObjectsReady", {});
}

void RecordingEventCourier::onBalanceSide(int side)
{
    if (listening())
        note("onBalanceSide", {text(side)});
}

void RecordingEventCourier::onPlayerChangedSide(int side, int playerIndex)
{
    if (listening())
        note("onPlayerChangedSide", {text(side), text(playerIndex)});
}

// The id is an output: the caller's variable is overwritten with the number it must later use for
// removal. The flag, vectors and matrix are not recorded.
void RecordingEventCourier::onPathObstacleA(int& id, bool, const math::Vec3&, const math::Vec3&, const math::Mat4&)
{
    // Done before asking listening(), since the caller needs a fresh id even when no line is
    // written. If nextObstacle is 5, the caller gets 5 and the next obstacle 6.
    id = nextObstacle++;
    obstacles.insert(id);
    if (listening())
        note("onPathObstacleA", {text(id)});
}

void RecordingEventCourier::onPathObstacleRemoved(int id, IAIObject* object)
{
    // Also done regardless of listening(), so obstacles holds the ids handed out and not yet
    // removed. Erasing an id that is not there changes nothing.
    obstacles.erase(id);
    if (listening())
        note("onPathObstacleRemoved", {text(id), obj(object)});
}

// Finds nothing on any call, so callers under test take their path for a missing strategic object.
void* RecordingEventCourier::findStrategicObject(IAIObject* key, int value)
{
    if (listening())
        note("findStrategicObject", {obj(key), text(value)});
    return nullptr;
}

void* RecordingEventCourier::findStrategicObjectByKey(IAIObject* key)
{
    if (listening())
        note("findStrategicObjectByKey", {obj(key)});
    return nullptr;
}

int RecordingEventCourier::getStrategicObjectValue(IAIObject* object)
{
    if (listening())
        note("getStrategicObjectValue", {obj(object)});
    // The answer is zero whatever the object, and does not depend on listening().
    return 0;
}

void RecordingEventCourier::onStrategicObjectChanged(IAIObject* object)
{
    if (listening())
        note("onStrategicObjectChanged", {obj(object)});
}

void RecordingEventCourier::onEnemiesSpotted(const EnemiesSpottedRecord& record)
{
    std::string players;
    // The players are joined by commas to form a single word: 4 and 7 give "4,7". An empty list is
    // written as "-", which keeps the line at three arguments.
    for (int p : record.players)
        players += (players.empty() ? "" : ",") + std::to_string(p);
    if (listening())
        note("onEnemiesSpotted", {text(record.side), text(record.kind), players.empty() ? "-" : players});
}

} // namespace ai::test

#pragma once
// What a control point answers as a world object (interface 50385) and what
// its template answers (interface 50387): the capture state the object keeps
// and the capture rules the template gives. The control point objects
// implement them; the scripts and the game rules reach them through
// queryInterface and skip objects that do not answer.

#include <utility>
#include <vector>

namespace game {

constexpr int kIdControlPointObject = 50385;
constexpr int kIdControlPointTemplate = 50387;

class IControlPointObject {
public:
    virtual int getTeam() = 0;
    virtual void setTeam(int team) = 0;
    // The player who is capturing the point.
    virtual void setCapturingPlayerId(int playerId) = 0;
    virtual float getTakeOverChangePerSecond() = 0;
    virtual void setTakeOverChangePerSecond(float value) = 0;
    virtual bool getAllowCaptureByTeam(int team) = 0;
    virtual void setAllowCaptureByTeam(int team, bool allow) = 0;
    virtual int getFlag() = 0;
    virtual void setFlag(int value, int second) = 0;
    // The supply groups the group needs: {group id, needed}.
    virtual std::vector<std::pair<int, bool>> getSupplyGroupsNeeded(int group) = 0;

protected:
    ~IControlPointObject() = default;
};

class IControlPointTemplate {
public:
    virtual int getOnlyTakeableByTeam() = 0;
    virtual bool getUnableToChangeTeam() = 0;
    virtual bool getIsHemisphere() = 0;
    virtual int getSupplyGroupId() = 0;
    virtual int getSupplyValueNeeded(int index) = 0;
    virtual int getSupplyValue(int index) = 0;
    // Team 1 or 2.
    virtual int getAreaValue(int team) = 0;
    virtual float getTimeToLoseControl() = 0;
    virtual float getTimeToGetControl() = 0;
    virtual int getEnemyTicketLossWhenCaptured() = 0;

protected:
    ~IControlPointTemplate() = default;
};

} // namespace game

#pragma once
// What a control point answers as a world object (interface 50385) and what
// its template answers (interface 50387): the capture state the object keeps
// and the capture rules the template gives. The control point objects
// implement them; the scripts and the game rules reach them through
// queryInterface and skip objects that do not answer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game {

constexpr int kIdControlPointObject = 50385;
constexpr int kIdControlPointTemplate = 50387;
// The face through which the template's property commands fill it.
constexpr int kIdControlPointTemplateAccess = 7511083;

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

// The control point template's accessors for its property commands.
class IControlPointTemplateAccess {
public:
    virtual void setRadius(float value) = 0;
    virtual float getRadius() = 0;
    // The owning side; set only.
    virtual void setTeam(int value) = 0;
    virtual void setTimeToGetControl(float value) = 0;
    virtual float getTimeToGetControlValue() = 0;
    virtual void setTimeToLoseControl(float value) = 0;
    virtual float getTimeToLoseControlValue() = 0;
    virtual void setLoseControlWhenEnemyClose(bool value) = 0;
    virtual bool getLoseControlWhenEnemyClose() = 0;
    virtual void setAreaValueTeam1(std::uint32_t value) = 0;
    virtual std::uint32_t getAreaValueTeam1() = 0;
    virtual void setAreaValueTeam2(std::uint32_t value) = 0;
    virtual std::uint32_t getAreaValueTeam2() = 0;
    virtual void setUnableToChangeTeam(bool value) = 0;
    virtual bool getUnableToChangeTeamValue() = 0;
    virtual void setOnlyTakeableByTeam(std::uint32_t value) = 0;
    virtual std::uint32_t getOnlyTakeableByTeamValue() = 0;
    virtual void setControlPointName(const std::string& value) = 0;
    virtual std::string getControlPointName() = 0;
    virtual void setControlPointId(int value) = 0;
    virtual int getControlPointId() = 0;
    virtual void setIsVisible(bool value) = 0;
    virtual bool getIsVisible() = 0;
    virtual void setShowOnMinimap(bool value) = 0;
    virtual bool getShowOnMinimap() = 0;
    virtual void setPlayCaptureMessage(bool value) = 0;
    virtual bool getPlayCaptureMessage() = 0;
    virtual void setIsHemisphere(bool value) = 0;
    virtual bool getIsHemisphereValue() = 0;
    virtual void setSupplyGroupId(int value) = 0;
    virtual int getSupplyGroupIdValue() = 0;
    // Side 1 or 2; other sides are ignored.
    virtual void setSupplyValueNeededOf(int side, int value) = 0;
    virtual int getSupplyValueNeededOf(int side) = 0;
    virtual void setSupplyValueOf(int side, int value) = 0;
    virtual int getSupplyValueOf(int side) = 0;
    // Appends (group id, flag) to the side's list unless the side is not 1
    // or 2 or the group is already listed.
    virtual void addSupplyGroupNeeded(int side, int groupId, bool flag) = 0;

protected:
    ~IControlPointTemplateAccess() = default;
};

} // namespace game

/*
 * Declares a plain store of settings with two interfaces over the same public fields: one through
 * which scripts read, one through which property commands read and write. The simple setters store
 * what they are given without a range check, while the functions that take a team check it before
 * they index an array. The member initialisers are the defaults that saving compares against, so
 * they are part of the file format as well as the starting state.
 */
#pragma once
// The control point template ("ControlPoint"): the level designer's rules of
// a point that teams capture (radius, team, id, capture and neutralise
// times, who may take it, area and supply values, ticket loss), whether it
// is shown, and the flag templates and hoist range of its pole. The scripts
// read these rules; the template makes ControlPoint objects.

#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/IControlPointObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game {

// The id castToClass() answers to and getClassId() returns; both must use this one constant.
constexpr int kClassIdControlPointTemplate = 38053;

// Callers reach the two interface bases through queryInterface(), which hands out a pointer to the
// matching part of the object.
class ControlPointTemplate final : public world::BundleTemplate,
                                   public IControlPointTemplate,
                                   public IControlPointTemplateAccess {
public:
    using SupplyGroupList = std::vector<std::pair<int, bool>>;

    ControlPointTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    void preCache() override;
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override;

    // The scripts' face.
    int getOnlyTakeableByTeam() override { return static_cast<int>(onlyTakeableByTeam); }
    // Reads the same field as getUnableToChangeTeamValue(). The two names belong to different
    // interfaces, so a change of meaning affects both the scripts and the property commands.
    bool getUnableToChangeTeam() override { return unableToChangeTeam; }
    bool getIsHemisphere() override { return isHemisphere; }
    int getSupplyGroupId() override { return supplyGroupId; }
    // Team 1 or 2; -1 for any other team.
    int getSupplyValueNeeded(int team) override;
    int getSupplyValue(int team) override;
    // Team 1 or 2; any other team gives 0, not the -1 of the supply values.
    int getAreaValue(int team) override;
    float getTimeToLoseControl() override { return timeToLoseControl; }
    float getTimeToGetControl() override { return timeToGetControl; }
    int getEnemyTicketLossWhenCaptured() override { return enemyTicketLossWhenCaptured; }

    // The property commands' face.
    void setRadius(float value) override { radius = value; }
    float getRadius() override { return radius; }
    void setTeam(int value) override { team = value; }
    void setTimeToGetControl(float value) override { timeToGetControl = value; }
    float getTimeToGetControlValue() override { return timeToGetControl; }
    void setTimeToLoseControl(float value) override { timeToLoseControl = value; }
    float getTimeToLoseControlValue() override { return timeToLoseControl; }
    void setLoseControlWhenEnemyClose(bool value) override { loseControlWhenEnemyClose = value; }
    bool getLoseControlWhenEnemyClose() override { return loseControlWhenEnemyClose; }
    void setAreaValueTeam1(std::uint32_t value) override { areaValueTeam1 = value; }
    std::uint32_t getAreaValueTeam1() override { return areaValueTeam1; }
    void setAreaValueTeam2(std::uint32_t value) override { areaValueTeam2 = value; }
    std::uint32_t getAreaValueTeam2() override { return areaValueTeam2; }
    void setUnableToChangeTeam(bool value) override { unableToChangeTeam = value; }
    bool getUnableToChangeTeamValue() override { return unableToChangeTeam; }
    // The field is unsigned, while the scripts' getter returns it as an int.
    void setOnlyTakeableByTeam(std::uint32_t value) override { onlyTakeableByTeam = value; }
    std::uint32_t getOnlyTakeableByTeamValue() override { return onlyTakeableByTeam; }
    void setControlPointName(const std::string& value) override { controlPointName = value; }
    std::string getControlPointName() override { return controlPointName; }
    void setControlPointId(int value) override { controlPointId = value; }
    int getControlPointId() override { return controlPointId; }
    void setIsVisible(bool value) override { isVisible = value; }
    bool getIsVisible() override { return isVisible; }
    void setShowOnMinimap(bool value) override { showOnMinimap = value; }
    bool getShowOnMinimap() override { return showOnMinimap; }
    void setPlayCaptureMessage(bool value) override { playCaptureMessage = value; }
    bool getPlayCaptureMessage() override { return playCaptureMessage; }
    void setIsHemisphere(bool value) override { isHemisphere = value; }
    bool getIsHemisphereValue() override { return isHemisphere; }
    void setSupplyGroupId(int value) override { supplyGroupId = value; }
    int getSupplyGroupIdValue() override { return supplyGroupId; }
    void setSupplyValueNeededOf(int side, int value) override;
    // Goes through the scripts' getter, so the same range rule holds: side 2 reads the second
    // value and side 3 gives -1.
    int getSupplyValueNeededOf(int side) override { return getSupplyValueNeeded(side); }
    void setSupplyValueOf(int side, int value) override;
    int getSupplyValueOf(int side) override { return getSupplyValue(side); }

    // Supply groups per team (1 or 2; other teams are ignored), unique by
    // group id, in the order added.
    void addSupplyGroupNeeded(int team, int groupId, bool flag) override;
    // Copies the team's list into out and returns true; for a team other than 1 or 2 it returns
    // false and leaves out alone.
    bool getSupplyGroupsNeeded(int team, SupplyGroupList& out) const;
    void removeSupplyGroupNeeded(int team, int groupId);
    // The flag template of a team index (0 to 2): the template's own name,
    // or the game's default flag of that team when empty.
    std::string flagTemplateName(int teamIndex) const;

    float radius = 1.0f;
    std::int32_t team = 0;
    std::string controlPointName;
    // -1 stands for no id set and is not saved.
    std::int32_t controlPointId = -1;
    float timeToGetControl = 10.0f;
    float timeToLoseControl = 10.0f;
    bool disableIfEnemyInsideRadius = false;
    bool disableWhenLosingControl = false;
    // One of the flags that start true, so it is the false state that gets saved.
    bool loseControlWhenEnemyClose = true;
    bool loseControlWhenNotClose = false;
    bool unableToChangeTeam = false;
    std::int32_t minNrToTakeControl = 1;
    bool isUnstrategicControlPoint = false;
    bool isHemisphere = false;
    std::uint32_t onlyTakeableByTeam = 0;
    std::uint32_t areaValueTeam1 = 0;
    std::uint32_t areaValueTeam2 = 0;
    std::int32_t enemyTicketLossWhenCaptured = 0;
    bool isVisible = true;
    bool showOnMinimap = true;
    bool playCaptureMessage = true;
    // -1 by default, which is not saved. Zero is a value of its own and is saved.
    std::int32_t supplyGroupId = -1;
    // Index 0 belongs to team 1 and index 1 to team 2. Each pair holds the group id and its flag;
    // addSupplyGroupNeeded() keeps the ids unique, so add entries through it and not directly.
    std::array<SupplyGroupList, 2> supplyGroupsNeeded;
    // Indexed like the groups above: team t is element t - 1.
    std::array<std::int32_t, 2> supplyValueNeeded{0, 0};
    std::array<std::int32_t, 2> supplyValue{0, 0};
    bool hoistFlag = true;
    // Indexed by the team number itself, 0 to 2, unlike the supply arrays. An empty name means
    // that the game's flag for that team is used.
    std::array<std::string, 3> flagTemplates;
    float hoistMin = 0.2f;
    float hoistMax = 0.9f;

protected:
    // Protected, so outside code can't delete a template directly or place one on the stack.
    ~ControlPointTemplate() override = default;
};

} // namespace game

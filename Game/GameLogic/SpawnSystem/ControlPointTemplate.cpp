/*
 * Implements the rules and values a control point is made from: it creates ControlPoint objects,
 * answers per-team questions, finds flag templates and writes its settings back as console lines.
 * Teams 1 and 2 own the two-element arrays, so the code stores team t at index t - 1 and checks
 * the team first. Flag templates have three entries and are indexed by the team number itself, 0
 * to 2. saveConsoleLines() compares fields with the defaults in the class declaration, so a
 * changed default must be changed in both places.
 */
#include "Game/GameLogic/SpawnSystem/ControlPointTemplate.h"

#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/SpawnSystem/ControlPoint.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

// Shared by the constructor and getDefaultFlags(), so that the flags a new template gets and the
// flags reported as its defaults stay in step.
constexpr std::uint32_t kControlPointTemplateFlags = 16 | 64;
constexpr int kControlPointTemplateInterface = 50387;

// Appends one console line to the text. The name "team" with the value "2" gives
// "ObjectTemplate.team 2" and a line break.
void controlPointLine(std::string& text, const std::string& name, const std::string& value)
{
    text += "ObjectTemplate." + name + " " + value + "\n";
}

std::string controlPointFloat(float value)
{
    // Floats go through the console's own formatter and not std::to_string, while the integers in
    // this file use std::to_string.
    std::string s;
    io::appendConsoleFloat(s, value);
    return s;
}

} // namespace

ControlPointTemplate::ControlPointTemplate()
{
    // Adds to the flags the base constructor has already set; a plain assignment would drop them.
    m_flags |= kControlPointTemplateFlags;
    m_networkableInfo = "ControlPointInfo";
}

void* ControlPointTemplate::queryInterface(int interfaceId)
{
    // The class has several bases, so each interface sits at its own address inside the object.
    // The cast must name the interface asked for, because the pointer leaves here as void* and
    // can't be adjusted later.
    if (interfaceId == kControlPointTemplateInterface)
        return static_cast<IControlPointTemplate*>(this);
    if (interfaceId == kIdControlPointTemplateAccess)
        return static_cast<IControlPointTemplateAccess*>(this);
    return world::BundleTemplate::queryInterface(interfaceId);
}

int ControlPointTemplate::getClassId()
{
    return kClassIdControlPointTemplate;
}

world::IObjectTemplate* ControlPointTemplate::castToClass(int classId)
{
    // Answers for this exact class id first and leaves the others to the base, so a caller can
    // also ask for a parent class.
    if (classId == kClassIdControlPointTemplate)
        return this;
    return world::BundleTemplate::castToClass(classId);
}

world::IObject* ControlPointTemplate::createObject()
{
    prepareMaterials();
    return new ControlPoint(this);
}

std::uint32_t ControlPointTemplate::getDefaultFlags() const
{
    return kControlPointTemplateFlags;
}

int ControlPointTemplate::getSupplyValueNeeded(int forTeam)
{
    // Team 2 reads element 1. A team outside 1 and 2 gets -1, which differs from the 0 of a team
    // whose value was never set.
    return forTeam == 1 || forTeam == 2 ? supplyValueNeeded[static_cast<std::size_t>(forTeam - 1)] : -1;
}

int ControlPointTemplate::getSupplyValue(int forTeam)
{
    return forTeam == 1 || forTeam == 2 ? supplyValue[static_cast<std::size_t>(forTeam - 1)] : -1;
}

void ControlPointTemplate::setSupplyValueNeededOf(int side, int value)
{
    // Another side is ignored without a message; the check also keeps side - 1 inside the
    // two-element array.
    if (side == 1 || side == 2)
        supplyValueNeeded[static_cast<std::size_t>(side - 1)] = value;
}

void ControlPointTemplate::setSupplyValueOf(int side, int value)
{
    if (side == 1 || side == 2)
        supplyValue[static_cast<std::size_t>(side - 1)] = value;
}

int ControlPointTemplate::getAreaValue(int forTeam)
{
    // Unlike the supply getters, an unknown team gives 0 here, so callers can't tell it from a
    // team with no area value.
    if (forTeam == 1)
        return static_cast<int>(areaValueTeam1);
    if (forTeam == 2)
        return static_cast<int>(areaValueTeam2);
    return 0;
}

// The first entry for a group wins: adding group 5 with true and then with false leaves it true.
// To change the flag, remove the group and add it again.
void ControlPointTemplate::addSupplyGroupNeeded(int forTeam, int groupId, bool flag)
{
    if (forTeam != 1 && forTeam != 2)
        return;
    SupplyGroupList& list = supplyGroupsNeeded[static_cast<std::size_t>(forTeam - 1)];
    for (const auto& entry : list)
        if (entry.first == groupId)
            return;
    list.emplace_back(groupId, flag);
}

// On success the caller's list is replaced, not extended. On false it is left untouched, so the
// caller must check the result before using it.
bool ControlPointTemplate::getSupplyGroupsNeeded(int forTeam, SupplyGroupList& out) const
{
    if (forTeam != 1 && forTeam != 2)
        return false;
    out = supplyGroupsNeeded[static_cast<std::size_t>(forTeam - 1)];
    return true;
}

void ControlPointTemplate::removeSupplyGroupNeeded(int forTeam, int groupId)
{
    if (forTeam != 1 && forTeam != 2)
        return;
    SupplyGroupList& list = supplyGroupsNeeded[static_cast<std::size_t>(forTeam - 1)];
    // remove_if keeps the order of the remaining entries, and a group id that isn't in the list
    // changes nothing.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.first == groupId; }),
               list.end());
}

// Looks in two places: the name set on this template, then the game logic's flag for the team. The
// result is empty for an index outside 0 to 2 or when there is no GameLogic to ask.
std::string ControlPointTemplate::flagTemplateName(int teamIndex) const
{
    if (teamIndex < 0 || teamIndex > 2)
        return {};
    const std::string& own = flagTemplates[static_cast<std::size_t>(teamIndex)];
    if (!own.empty())
        return own;
    if (auto* logic = dynamic_cast<GameLogic*>(g_gameLogic))
        return logic->getTeamFlag(teamIndex);
    return {};
}

// Makes one object of each flag template and destroys it at once, so that the work of a first
// creation is done here and not when a flag is first needed in play.
void ControlPointTemplate::preCache()
{
    world::BundleTemplate::preCache();
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    world::IObjectManager* objects = world::g_objectManager;
    if (!templates || !objects)
        return;
    for (int i = 0; i < 3; ++i) {
        world::IObjectTemplate* flag = templates->findTemplate(flagTemplateName(i));
        // A team whose flag name is empty or unknown to the template manager is skipped, and the
        // remaining teams are still handled.
        if (!flag)
            continue;
        if (world::IObject* made = objects->createObject(flag, 0, nullptr))
            made->destroyQuietly();
    }
}

// Writes the base class's lines first and stops if that fails. Its own lines are gathered in a
// string and written in one go. A radius of 1 adds nothing, as it is the default, while a radius
// of 5 adds a radius line.
bool ControlPointTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!world::BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    if (!controlPointName.empty())
        controlPointLine(text, "setControlPointName", controlPointName);
    if (radius != 1.0f)
        controlPointLine(text, "radius", controlPointFloat(radius));
    if (team != 0)
        controlPointLine(text, "team", std::to_string(team));
    if (controlPointId != -1)
        controlPointLine(text, "controlPointId", std::to_string(controlPointId));
    if (areaValueTeam1 != 0)
        controlPointLine(text, "areaValueTeam1", std::to_string(areaValueTeam1));
    if (areaValueTeam2 != 0)
        controlPointLine(text, "areaValueTeam2", std::to_string(areaValueTeam2));
    if (enemyTicketLossWhenCaptured != 0)
        controlPointLine(text, "enemyTicketLossWhenCaptured", std::to_string(enemyTicketLossWhenCaptured));
    if (timeToGetControl != 10.0f)
        controlPointLine(text, "timeToGetControl", controlPointFloat(timeToGetControl));
    if (timeToLoseControl != 10.0f)
        controlPointLine(text, "timeToLoseControl", controlPointFloat(timeToLoseControl));
    if (disableIfEnemyInsideRadius)
        controlPointLine(text, "disableIfEnemyInsideRadius", "1");
    if (disableWhenLosingControl)
        controlPointLine(text, "disableWhenLosingControl", "1");
    // A flag that is true by default needs a line just when it is false, so the value written is
    // the fixed text "0"; flags that start false are written as "1" in the same way.
    if (!loseControlWhenEnemyClose)
        controlPointLine(text, "loseControlWhenEnemyClose", "0");
    if (loseControlWhenNotClose)
        controlPointLine(text, "loseControlWhenNotClose", "1");
    if (minNrToTakeControl != 1)
        controlPointLine(text, "minNrToTakeControl", std::to_string(minNrToTakeControl));
    if (unableToChangeTeam)
        controlPointLine(text, "unableToChangeTeam", "1");
    if (onlyTakeableByTeam != 0)
        controlPointLine(text, "onlyTakeableByTeam", std::to_string(onlyTakeableByTeam));
    if (!isVisible)
        controlPointLine(text, "isVisible", "0");
    if (!showOnMinimap)
        controlPointLine(text, "showOnMinimap", "0");
    if (!playCaptureMessage)
        controlPointLine(text, "playCaptureMessage", "0");
    if (isUnstrategicControlPoint)
        controlPointLine(text, "isUnstrategicControlPoint", "1");
    if (isHemisphere)
        controlPointLine(text, "isHemisphere", "1");
    if (supplyGroupId != -1)
        controlPointLine(text, "supplyGroupId", std::to_string(supplyGroupId));
    // Runs over team numbers and not indices, because the team is part of the saved text: group 5
    // with a true flag for team 2 gives "supplyGroupNeeded 2 5 1", and its supply value goes into
    // "supplyValueTeam2".
    for (int t = 1; t <= 2; ++t) {
        const std::size_t i = static_cast<std::size_t>(t - 1);
        for (const auto& [groupId, flag] : supplyGroupsNeeded[i])
            controlPointLine(text, "supplyGroupNeeded",
                             std::to_string(t) + " " + std::to_string(groupId) + " " + (flag ? "1" : "0"));
        if (supplyValueNeeded[i] != 0)
            controlPointLine(text, "supplyValueNeededTeam" + std::to_string(t), std::to_string(supplyValueNeeded[i]));
        if (supplyValue[i] != 0)
            controlPointLine(text, "supplyValueTeam" + std::to_string(t), std::to_string(supplyValue[i]));
    }
    if (!hoistFlag) {
        controlPointLine(text, "hoistFlag", "0");
        controlPointLine(text, "hoistMinMax", controlPointFloat(hoistMin) + "/" + controlPointFloat(hoistMax));
    }
    // Saves the names set on the template itself and not the result of flagTemplateName(), so a
    // team without its own flag goes on following the game's default after a reload.
    for (int i = 0; i < 3; ++i)
        if (!flagTemplates[static_cast<std::size_t>(i)].empty())
            controlPointLine(text, "flagTemplateTeam" + std::to_string(i), flagTemplates[static_cast<std::size_t>(i)]);
    // With no lines to add there is nothing to write, and that counts as success.
    return text.empty() || world::writeConsoleText(stream, text);
}

} // namespace game

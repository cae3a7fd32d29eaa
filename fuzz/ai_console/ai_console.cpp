// Console lines over the AI library's command groups through the program's
// real console, with the AI object started (once; each input begins with no
// template), and the AI's argument and
// enumeration readers alone. What a user would see must hold after every
// line: no crash, the template table within its caps, a refused line
// leaving every template and the active one as they were, a property read
// answering the active template's value, and every enumeration reader
// giving a code of its table or its fallback.
//
// Input: lines. The first byte of a line picks what it is: a line of the
// AutoControllerTemplate group run as a script line or typed (access 1), a
// raw console line, or a word for the readers of every AI type name.

#include "AI/Console/AIConsoleCommands.h"
#include "AI/Console/AIConsoleTypes.h"
#include "AI/Console/AIEnumerationTexts.h"
#include "AI/Main/AI.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "IO/Console/ConsoleCommands.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Console/OldConsole.h"
#include "ScriptedWorld.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

namespace {

void check(bool condition, const char* what, const std::string& line = {})
{
    if (!condition) {
        std::fprintf(stderr, "ai_console: %s [%s]\n", what, line.c_str());
        std::abort();
    }
}

struct World {
    World()
    {
        io::g_consoleObjects = &objects;
        io::g_mainConsole = &console;
        io::addConsoleObjectCommands(programCommands);
        objects.registerMethods(programCommands);
        ai::registerAIConsole(&objects);
        console.refuseProcessStops(true);
        // Started once: a start makes the library's services, which every
        // input would otherwise pay for.
        aiObject.init(true, false);
    }
    ai::test::ScriptedWorld scripted;
    io::ConsoleObjects objects;
    io::ConsoleMethodList programCommands;
    io::OldConsole console{&objects};
    ai::AI aiObject;
};

World& world()
{
    static World* w = new World();
    return *w;
}

const char* const kCommands[] = {
    "create", "active", "operatesAlone", "sendFireWarning", "scanningSpeed", "accuracy", "fov", "viewDistance",
    "useSiren", "reactionTime", "targetLostTimeout", "neverAttackDeployer", "reportEnemiesToTeam",
    "allowTakeOver", "maxTrackingInput", "checkLineOfFire", "discoverCloakedEnemiesDistance", "flipOutAtHealth",
    "scanningInputScale", "reloadOnTeamChange", "onlyAttackNetworkQuarryboundObjects", "simpleFirePlan",
    "getAccuracy", "setFov",
};

void appendRecord(std::string& out, const ai::AutoControllerTemplate& t)
{
    char buffer[sizeof t];
    std::memcpy(buffer, &t, sizeof t);
    out.append(buffer, sizeof t);
}

// Everything the group's lines can change: the active name and every
// template the run created, by name.
std::string digest(const std::set<std::string>& names)
{
    ai::AutoControllerTemplateManager* manager = ai::AutoControllerTemplateManager::getInstance();
    std::string out = manager->getActiveName();
    out += '|';
    out += std::to_string(manager->getCount());
    for (const std::string& name : names) {
        out += '|';
        if (const ai::AutoControllerTemplate* t = manager->find(name))
            appendRecord(out, *t);
    }
    return out;
}

bool isRefusal(const std::string& answer)
{
    for (const char* text : {"Unknown object or method!", "Unauthorised method!", "Too few arguments",
                             "Too many arguments", "Properties only takes one argument!", "Property is only"})
        if (answer.rfind(text, 0) == 0)
            return true;
    return false;
}

// Every reader of the AI's type names over one word; the enumerations give a
// named code or their fallback.
void readEveryType(const std::string& word)
{
    int count = 0;
    const char* const* names = ai::aiConsoleTypeNames(count);
    for (int i = 0; i < count; ++i) {
        const io::ConsoleType* type = io::findConsoleType(names[i]);
        check(type != nullptr, "type registered", names[i]);
        alignas(8) unsigned char cell[io::kConsoleCellSize] = {};
        type->read(*type, word, cell);
        std::string written;
        type->write(*type, cell, written);
        check(written.size() < 256, "written text bounded", word);
        if (std::strcmp(names[i], "Vec2") == 0 || std::strcmp(names[i], "Vec3") == 0 ||
            std::strcmp(names[i], "zum::Vec2") == 0 || std::strcmp(names[i], "zum::Vec3") == 0) {
            float v[3];
            std::memcpy(v, cell, sizeof v);
            const int n = names[i][std::strlen(names[i]) - 1] == '2' ? 2 : 3;
            for (int k = 0; k < n; ++k)
                check(std::isfinite(v[k]), "finite component", word);
        }
    }
    const struct {
        bool (*read)(std::string_view, int&);
        void (*write)(int, std::string&);
        int fallback;
    } enums[] = {
        {&ai::texts::readInformationType, &ai::texts::writeInformationType, ai::texts::kInformationTypeNone},
        {&ai::texts::readPlayerInputMap, &ai::texts::writePlayerInputMap, ai::texts::kPlayerInputMapNone},
        {&ai::texts::readTemperatureTreeNode, &ai::texts::writeTemperatureTreeNode, ai::texts::kTemperatureTreeNodeNone},
        {&ai::texts::readCombatStrengthType, &ai::texts::writeCombatStrengthType, ai::texts::kCombatStrengthTypeNone},
        {&ai::texts::readConditionKind, &ai::texts::writeConditionKind, ai::texts::kConditionKindNone},
        {&ai::texts::readConditionStrength, &ai::texts::writeConditionStrength, ai::texts::kConditionStrengthNone},
        {&ai::texts::readCompareType, &ai::texts::writeCompareType, ai::texts::kCompareTypeNone},
        {&ai::texts::readConditionSide, &ai::texts::writeConditionSide, ai::texts::kConditionSideNone},
        {&ai::texts::readCompare, &ai::texts::writeCompare, ai::texts::kCompareNone},
        {&ai::texts::readStrategicObjectType, &ai::texts::writeStrategicObjectType, ai::texts::kStrategicObjectTypeNone},
        {&ai::texts::readConditional, &ai::texts::writeConditional, ai::texts::kConditionalNone},
        {&ai::texts::readKitType, &ai::texts::writeKitType, ai::texts::kKitTypeNone},
        {&ai::texts::readStatementType, &ai::texts::writeStatementType, ai::texts::kStatementTypeNone},
        {&ai::texts::readLandingZoneDirection, &ai::texts::writeLandingZoneDirection, ai::texts::kLandingZoneUndefined},
        {&ai::texts::readStatus, &ai::texts::writeStatus, ai::texts::kStatusUnknown},
        {&ai::texts::readEntityKind, &ai::texts::writeEntityKind, ai::texts::kEntityKindError},
    };
    for (const auto& e : enums) {
        int value = 0x5a5a;
        const bool accepted = e.read(word, value);
        std::string name;
        e.write(value, name);
        check(value == e.fallback || !name.empty(), "a code of the table or the fallback", word);
        check(accepted || value == e.fallback, "an unknown word gives the fallback", word);
    }
    std::uint8_t material = 200;
    if (ai::texts::readMaterialId(word, material))
        check(material <= 9 && material != 8, "material code", word);
    else
        check(material == 200, "unknown material leaves the target", word);
    std::vector<std::uint32_t> list;
    ai::texts::readUnsignedList(word, list);
    check(list.size() <= word.size(), "list bounded", word);
    std::string listText;
    ai::texts::writeUnsignedList(list, listText);
    std::vector<std::uint32_t> back;
    if (!list.empty()) {
        check(ai::texts::readUnsignedList(listText, back) && back == list, "unsigned list round trip", word);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();
    ai::AutoControllerTemplateManager* manager = ai::AutoControllerTemplateManager::getInstance();
    check(manager != nullptr, "the AI start makes the template manager");
    // Each input starts with no template.
    manager->deleteAll();
    std::set<std::string> names;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    while (!input.empty() && lines < 256) {
        const std::size_t end = input.find('\n');
        std::string_view raw = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        ++lines;
        if (raw.empty())
            continue;
        const unsigned char selector = static_cast<unsigned char>(raw[0]);
        const std::string rest(raw.substr(1));
        if (selector % 4 == 3) {
            readEveryType(rest);
            continue;
        }
        std::string line;
        if (selector % 4 == 2) {
            line = rest;
        } else {
            const char* command = kCommands[(selector / 4) % std::size(kCommands)];
            line = std::string("AutoControllerTemplate.") + command;
            if (!rest.empty())
                line += " " + rest;
        }
        const int mask = selector % 4 == 1 ? 1 : 2;
        const std::string before = digest(names);
        std::string answer;
        w.console.handleCommand(line, answer, mask);
        const std::string after = digest(names);
        if (isRefusal(answer))
            check(before == after, "a refused line changes nothing", line);
        if (answer.rfind("Error: AutoControllerTemplate table", 0) == 0)
            check(before == after, "a refused template changes nothing", line);
        const std::string prefix = "AutoControllerTemplate '";
        const std::string created = "' successfully created";
        if (answer.rfind(prefix, 0) == 0 && answer.size() > prefix.size() + created.size() &&
            answer.compare(answer.size() - created.size(), created.size(), created) == 0) {
            const std::string name = answer.substr(prefix.size(), answer.size() - prefix.size() - created.size());
            check(manager->find(name) != nullptr && manager->getActiveName() == name, "created and active", line);
            names.insert(name);
        }
        if (answer.rfind("Error: Template '", 0) == 0)
            check(manager->getActiveTemplate() == nullptr, "an existing name leaves none active", line);
        // A read of accuracy answers the active template's value.
        if (line == "AutoControllerTemplate.accuracy" && mask == 2) {
            const ai::AutoControllerTemplate* t = manager->getActiveTemplate();
            if (t) {
                std::string expected;
                io::appendConsoleFloat(expected, t->m_accuracy);
                check(answer == expected, "accuracy read answers the value", line);
            } else {
                check(answer == "Unknown object or method!", "no active template: inactive", line);
            }
        }
        check(manager->getCount() <= ai::AutoControllerTemplateManager::kMaxTemplates, "template cap", line);
        check(manager->getActiveName().size() <= ai::AutoControllerTemplateManager::kMaxNameBytes, "name cap", line);
    }
    return 0;
}

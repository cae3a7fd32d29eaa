// Content script lines of the game template and template component property
// commands: each line of the input runs through a console that holds the
// world, engine template, game template and template component commands,
// on a template manager that is emptied between inputs. After every input,
// each armor, ability, team change, radio and script-event component, and
// each projectile template with its components, must write lines that
// rebuild it: run on a fresh template they answer no error and write the
// same text again, and what they write holds only finite numbers. The supply
// depot, supply object, target and remote-controlled templates' own saves
// hold only finite numbers too. Destroyable objects, window bundles,
// windows, targets, the two remote-controlled kinds and kits are rebuilt
// alone from their saves like projectile templates (for all, the bundle's
// child block aside).

#include "Game/Objects/GameLogicComp/GameLogicComponentIds.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "support/FuzzSupport.h"
#include "support/TemplateFuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using PropertyWorld = fuzzsupport::TemplateFuzzWorld;

void runPropertyLine(PropertyWorld& w, const std::string& line)
{
    w.answer(line);
}

std::string templateSaveText(world::IObjectTemplate* t)
{
    auto* saveable = static_cast<world::IConsoleSaveable*>(t->queryInterface(world::kIdConsoleSaveable));
    std::ostringstream out;
    if (!saveable || !saveable->save(out))
        fuzz::fail("a template's save failed");
    return out.str();
}

std::string componentSaveText(world::ITemplateComponent* component)
{
    auto* saveable = static_cast<world::IConsoleSaveable*>(component->queryInterface(world::kIdConsoleSaveable));
    std::ostringstream out;
    if (!saveable || !saveable->save(out))
        fuzz::fail("a component's save failed");
    return out.str();
}

// Numbers in save lines are finite: no "nan" or "inf" word.
void checkFiniteWords(const std::string& text)
{
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        std::string lower;
        for (char c : word)
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower == "nan" || lower == "-nan" || lower == "inf" || lower == "-inf")
            fuzz::fail("a component saved a number that is not finite");
    }
}

struct SavedComponent {
    const char* className;
    std::string text;
};

// A name that a script line carries as one plain word.
bool isPlainTemplateName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Runs saved text line by line; a line that answers anything but the
// address a create line prints is an error.
void runSavedLines(PropertyWorld& w, const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string answer = w.answer(line);
        const bool address = answer.size() == 16 && answer.find_first_not_of("0123456789ABCDEF") == std::string::npos;
        if (!answer.empty() && !address)
            fuzz::fail("a saved line answered an error");
    }
}

struct SavedProjectile {
    std::string name;
    std::string text;
};

// The kinds rebuilt alone from their saves.
const struct {
    int classId;
    const char* typeName;
} kRebuiltKinds[] = {{50384, "DestroyableObject"},     {50396, "DestroyableWindowsBundle"},
                     {50397, "DestroyableWindow"},     {38078, "TargetObject"},
                     {40002, "RemoteControlledObject"}, {40003, "TurnableRemoteControlledObject"},
                     {38038, "Kit"}};

// A bundle's save without its child block (the children's templates are not
// rebuilt with it, and a child whose template is missing is not written).
std::string withoutChildLines(const std::string& text)
{
    std::istringstream lines(text);
    std::string line, out;
    bool inChildren = false;
    while (std::getline(lines, line)) {
        if (line.rfind("rem -----", 0) == 0) {
            inChildren = !inChildren;
            continue;
        }
        if (!inChildren)
            out += line + "\n";
    }
    return out;
}

struct SavedRebuilt {
    const char* typeName;
    int classId;
    std::string name;
    std::string text;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::templateFuzzWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PropertyWorld& w = fuzzsupport::templateFuzzWorld();
    for (const std::string& line : fuzz::splitLines(data, size))
        runPropertyLine(w, line);

    const struct {
        int familyId;
        const char* className;
    } families[] = {{game::kFamilyIdArmor, "Armor"},
                    {game::kFamilyIdAbility, "Ability"},
                    {game::kFamilyIdTeamChange, "TeamChange"},
                    {game::kFamilyIdRadio, "Radio"},
                    {game::kFamilyIdPython, "Python"}};
    std::vector<SavedComponent> saved;
    std::vector<SavedProjectile> projectiles;
    std::vector<SavedRebuilt> rebuilt;
    for (world::IObjectTemplate* t : w.templates->getTemplates()) {
        if (t->castToClass(game::kClassIdGenericProjectileTemplate) && isPlainTemplateName(t->getName())) {
            projectiles.push_back({t->getName(), templateSaveText(t)});
            checkFiniteWords(projectiles.back().text);
        }
        for (const auto& kind : kRebuiltKinds)
            if (t->getClassId() == kind.classId && isPlainTemplateName(t->getName())) {
                rebuilt.push_back({kind.typeName, kind.classId, t->getName(), templateSaveText(t)});
                checkFiniteWords(rebuilt.back().text);
            }
    }
    const int suppliesAndMarkers[] = {38052, 40007, 38078, 40002, 40003};
    for (world::IObjectTemplate* t : w.templates->getTemplates())
        for (int classId : suppliesAndMarkers)
            if (t->getClassId() == classId)
                checkFiniteWords(templateSaveText(t));
    for (world::IObjectTemplate* t : w.templates->getTemplates())
        for (const auto& family : families)
            if (world::ITemplateComponent* c = t->getComponent(family.familyId)) {
                saved.push_back({family.className, componentSaveText(c)});
                checkFiniteWords(saved.back().text);
            }
    w.objects->setActiveObject(nullptr);
    w.objects->shutdown();
    w.templates->setActiveTemplate(nullptr);
    w.templates->deleteTemplates(false);

    // Each saved component rebuilt on a fresh template writes the same text.
    for (const SavedComponent& s : saved) {
        runPropertyLine(w, "ObjectTemplate.create SimpleObject fuzz_rebuilt");
        runPropertyLine(w, std::string("ObjectTemplate.createComponent ") + s.className);
        std::istringstream lines(s.text);
        std::string line;
        while (std::getline(lines, line))
            runPropertyLine(w, line);
        world::IObjectTemplate* t = w.templates->findTemplate("fuzz_rebuilt");
        world::ITemplateComponent* c = nullptr;
        for (const auto& family : families)
            if (!c && t && std::string(family.className) == s.className)
                c = t->getComponent(family.familyId);
        if (!c)
            fuzz::fail("a saved component could not be rebuilt");
        if (componentSaveText(c) != s.text)
            fuzz::fail("a rebuilt component writes other lines than it was saved with");
        w.templates->setActiveTemplate(nullptr);
        w.templates->deleteTemplates(false);
    }

    // Each saved projectile template, with its components, rebuilt alone on
    // an empty manager writes the same text, its child block aside (the
    // child templates are not rebuilt with it).
    for (const SavedProjectile& p : projectiles) {
        runPropertyLine(w, "ObjectTemplate.create GenericProjectile " + p.name);
        runSavedLines(w, p.text);
        world::IObjectTemplate* t = w.templates->findTemplate(p.name);
        if (!t || !t->castToClass(game::kClassIdGenericProjectileTemplate))
            fuzz::fail("a saved projectile template could not be rebuilt");
        if (withoutChildLines(templateSaveText(t)) != withoutChildLines(p.text))
            fuzz::fail("a rebuilt projectile template writes other lines than it was saved with");
        w.templates->setActiveTemplate(nullptr);
        w.templates->deleteTemplates(false);
    }

    // Each saved destroyable, target, remote-controlled or kit template
    // rebuilt alone writes the same text, its child block aside.
    for (const SavedRebuilt& d : rebuilt) {
        runPropertyLine(w, std::string("ObjectTemplate.create ") + d.typeName + " " + d.name);
        runSavedLines(w, d.text);
        world::IObjectTemplate* t = w.templates->findTemplate(d.name);
        if (!t || t->getClassId() != d.classId)
            fuzz::fail("a saved destroyable, target, remote-controlled or kit template could not be rebuilt");
        if (withoutChildLines(templateSaveText(t)) != withoutChildLines(d.text))
            fuzz::fail("a rebuilt destroyable, target, remote-controlled or kit template writes other lines than it "
                       "was saved with");
        w.templates->setActiveTemplate(nullptr);
        w.templates->deleteTemplates(false);
    }
    return 0;
}

/*
 * Answers questions about registered console commands and exposes two settings of the active
 * console, as console commands themselves. A query takes an object name and a command name, finds
 * the command through describe and returns one of its traits as text. An unknown name gives an
 * error text as the result, so a caller tells failure only by comparing the answer. The shared
 * state is g_consoleObjects and g_activeMethodConsole, and either may be null.
 */
#include "IO/Console/ConsoleCommands.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Console/IConsole.h"

namespace io {

namespace {

const char* const kInvalide = "ERROR: Objectname or/and functionname are invalide";
// hasRange and getCategory answer with this text, the other queries built on describe with
// kInvalide.
const char* const kInvalid = "ERROR: Objectname or/and functionname are invalid";

// Indexed by category number: 0 is Default, 8 is Camera, 32 is LodSettings. A new name belongs at
// the end, or numbers already in use would print as other names.
const char* const kCategoryNames[] = {
    "Default", "Physics", "Damage", "ResourceTree", "SourceControl", "Movement", "Output", "Rotation", "Camera",
    "Hud", "Ammo", "Flags", "Environment", "EditorEngineSettings", "AI", "PlayerControlObject", "FireArm", "Sound",
    "Light", "Particle", "Projectile", "Emitter", "Rendering", "Animation", "WindAffector", "EffectBundleSettings",
    "AlphaIntensity", "EmitFrequency", "EmitSpeed", "StartAge", "SoundIntensity", "AgeScale", "LodSettings",
};

// Finds only active commands, and through findMethod also a property with get or set in front of
// its name. Null means no registry or no match.
IConsoleMethod* describe(const std::string& object, const std::string& command)
{
    return g_consoleObjects ? g_consoleObjects->findMethod(object, command) : nullptr;
}

const char* flag(bool value) { return value ? "1" : "0"; }

std::string getArgumentTypes(const std::string& object, const std::string& command)
{
    IConsoleMethod* m = describe(object, command);
    if (!m)
        return kInvalide;
    std::string out;
    // Runs to the maximum count, so optional arguments are listed too; a command without arguments
    // gives an empty string.
    for (int i = 0; i < m->getMaxArguments(); ++i) {
        if (i > 0)
            out += ' ';
        out += m->getArgumentType(i);
    }
    return out;
}

// Turns a number into the name the property shows for it, and puts the
// property's value back.
std::string getEnumName(const std::string& object, const std::string& property, int value)
{
    IConsoleMethod* m = describe(object, property);
    if (!m)
        return kInvalide;
    std::string old;
    // Must come before the trial write, as the last call restores this value. No argument reads
    // and one sets, so the command has to be a property that allows both.
    m->invoke(old, nullptr, 0);
    std::string number;
    appendConsoleInt(number, value);
    std::string scratch;
    // The property really holds the new value until the restore, so its setter runs twice per
    // query.
    m->invoke(scratch, &number, 1);
    std::string answer;
    m->invoke(answer, nullptr, 0);
    m->invoke(scratch, &old, 1);
    return answer;
}

std::string getRange(const std::string& object, const std::string& command)
{
    IConsoleMethod* m = describe(object, command);
    if (!m)
        return kInvalide;
    std::pair<std::string, std::string> range;
    m->getRange(range);
    // A command that keeps the base getRangeImpl gives two empty texts, so the answer is a single
    // space.
    return range.first + " " + range.second;
}

std::string getReturnType(const std::string& object, const std::string& command)
{
    IConsoleMethod* m = describe(object, command);
    return m ? m->getReturnType() : kInvalide;
}

std::string getDelta(const std::string& object, const std::string& command)
{
    IConsoleMethod* m = describe(object, command);
    if (!m)
        return kInvalide;
    std::string delta;
    m->getDelta(delta);
    return delta;
}

std::string hasBundledType(const std::string& object, const std::string& command)
{
    IConsoleMethod* m = describe(object, command);
    return m ? flag(m->hasBundledType()) : kInvalide;
}

std::string getTypeDescription(const std::string& object, const std::string& command)
{
    IConsoleMethod* m = describe(object, command);
    if (!m)
        return kInvalide;
    std::string description;
    m->getTypeDescription(description);
    return description;
}

std::string isDynamic(const std::string& object, const std::string& command)
{
    IConsoleMethod* m = describe(object, command);
    return m ? flag(m->isDynamic()) : kInvalide;
}

std::string isSetGet(const std::string& object, const std::string& command)
{
    IConsoleMethod* m = describe(object, command);
    return m ? flag(m->isSetGet()) : kInvalide;
}

std::string hasRange(const std::string& object, const std::string& command)
{
    IConsoleMethod* m = describe(object, command);
    return m ? flag(m->hasRange()) : kInvalid;
}

std::string getCategory(const std::string& object, const std::string& command)
{
    IConsoleMethod* m = describe(object, command);
    return m ? consoleCategoryName(m->getCategory()) : kInvalid;
}

// The names of the active commands of an object ("object" or
// "object.filter", where the filter matches the part of a name before its
// first dot), one a line, in order of registration.
std::string getActiveMethods(const std::string& text)
{
    // Only the first dot splits: "Gun.fire" gives object Gun and filter fire. Without a dot,
    // substr(0, npos) takes the whole text as the object.
    const std::size_t dot = text.find('.');
    const std::string_view object = std::string_view(text).substr(0, dot);
    const std::string_view filter = dot == std::string::npos ? std::string_view() : std::string_view(text).substr(dot + 1);
    std::string out;
    if (!g_consoleObjects)
        return out;
    for (IConsoleMethod* m : g_consoleObjects->getMethodList()) {
        if (!m->isActive() || !equalsNoCase(m->getObjectName(), object))
            continue;
        const std::string_view name = m->getName();
        // A name without a dot is compared whole, so the filter fire keeps fire and
        // fire.roundsPerMinute but not fireRate. An empty filter, as in "Gun.", keeps all active
        // commands of the object.
        if (!filter.empty() && !equalsNoCase(name.substr(0, name.find('.')), filter))
            continue;
        out += name;
        out += '\n';
    }
    return out;
}

// With no active console both properties read as false and a set is dropped.
bool getUseRelativePaths() { return g_activeMethodConsole && g_activeMethodConsole->getUseRelativePaths(); }
void setUseRelativePaths(bool value)
{
    if (g_activeMethodConsole)
        g_activeMethodConsole->setUseRelativePaths(value);
}
bool getAllowMultipleFileLoad()
{
    return g_activeMethodConsole && g_activeMethodConsole->getAllowMultipleFileLoad();
}
void setAllowMultipleFileLoad(bool value)
{
    if (g_activeMethodConsole)
        g_activeMethodConsole->setAllowMultipleFileLoad(value);
}

} // namespace

const char* consoleCategoryName(int category)
{
    // The bound follows the table's size; with 33 names, negative numbers and those from 33 up are
    // Undefined.
    if (category < 0 || category >= static_cast<int>(sizeof(kCategoryNames) / sizeof(kCategoryNames[0])))
        return "Undefined";
    return kCategoryNames[category];
}

void addConsoleObjectCommands(ConsoleMethodList& list)
{
    // The order of these calls is the order in list, which registration keeps and getActiveMethods
    // prints.
    ConsoleCommandBuilder b(list);
    b.object("Console", 2, 0);
    b.method("getArgumentTypes", &getArgumentTypes);
    b.method("getEnumName", &getEnumName);
    b.method("getRange", &getRange);
    b.method("getReturnType", &getReturnType);
    b.method("getDelta", &getDelta);
    b.method("hasBundledType", &hasBundledType);
    b.method("getTypeDescription", &getTypeDescription);
    b.method("isDynamic", &isDynamic);
    b.method("isSetGet", &isSetGet);
    b.method("hasRange", &hasRange);
    b.method("getCategory", &getCategory);
    b.method("getActiveMethods", &getActiveMethods);
    b.property("useRelativePaths", &getUseRelativePaths, &setUseRelativePaths);
    b.property("allowMultipleFileLoad", &getAllowMultipleFileLoad, &setAllowMultipleFileLoad);
}

} // namespace io

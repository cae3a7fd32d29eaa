// The template text writer: the console lines of the template base, which
// every template kind writes first and appends its own lines to.

#include "Core/ClassManager.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectTemplate.h"

#include <ostream>

namespace world {

// A stream in a good state may still have taken less than it was given, so the position is
// compared too: moving from 100 to 115 for 20 bytes counts as a failure. Empty text succeeds
// without touching the stream.
bool writeConsoleText(std::ostream& stream, const std::string& text)
{
    if (text.empty())
        return true;
    const std::streampos before = stream.tellp();
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!stream)
        return false;
    const std::streampos after = stream.tellp();
    // Streams that cannot tell their position count as having taken it all.
    return before == std::streampos(-1) || after == std::streampos(-1) ||
           static_cast<std::size_t>(after - before) == text.size();
}

void appendTemplateLine(std::string& text, const char* name, const std::string& value)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
    text += value;
    text += '\n';
}

std::string templateFloatText(float value)
{
    std::string out;
    io::appendConsoleFloat(out, value);
    return out;
}

// Builds the base lines in one string and writes them in one go, then adds a block per saveable
// component. The first failure returns false, and what was already written stays in the stream.
bool ObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    std::string text;
    const std::string typeName = g_objectTemplateManager ? g_objectTemplateManager->getTemplateTypeName(getClassId())
                                                         : std::string();
    // Only a template created in the editor, neither kept in a separate file nor a sub-template,
    // is written with create; the others are selected with activeSafe.
    if ((m_flags & TFCreatedInEditor) && !(m_flags & (TFSaveInSeparateFile | TFSubTemplate)))
        text += "ObjectTemplate.create ";
    else
        text += "ObjectTemplate.activeSafe ";
    text += typeName;
    text += ' ';
    text += m_name;
    text += '\n';
    if (!m_networkableInfo.empty()) {
        text += "ObjectTemplate.setNetworkableInfo ";
        text += m_networkableInfo;
        text += '\n';
    }
    static const struct {
        std::uint32_t flag;
        const char* line;
    } kFirstFlags[] = {
        {TFSaveInSeparateFile, "ObjectTemplate.saveInSeparateFile 1\n"},
        {TFCreateNotInGrid, "ObjectTemplate.createNotInGrid 1\n"},
        {TFCreateInvisible, "ObjectTemplate.createInvisible 1\n"},
        {TFCreateVisibleInEditor, "ObjectTemplate.createVisibleInEditor 1\n"},
        {TFIsNotSaveable, "ObjectTemplate.isNotSaveable 1\n"},
    },
      kLaterFlags[] = {
          {TFCreatedInEditor, "ObjectTemplate.createdInEditor 1\n"},
          {TFIsDestructable, "ObjectTemplate.isDestructable 1\n"},
          {TFCastsDynamicShadow, "ObjectTemplate.castsDynamicShadow 1\n"},
          {TFHasRelativeOffset, "ObjectTemplate.hasRelativeOffset 1\n"},
      };
    // A flag the kind sets by default and the user cleared is written as 0.
    const std::uint32_t defaults = getDefaultFlags();
    // A set flag is written as 1 even when it is a default; a clear flag that is no default gets
    // no line.
    auto flagLine = [&](std::uint32_t flag, const char* line) {
        if (m_flags & flag) {
            text += line;
        } else if (defaults & flag) {
            const std::string set = line;
            // Cuts the "1" and the line end, so "ObjectTemplate.isNotSaveable 1" becomes
            // "ObjectTemplate.isNotSaveable 0". It relies on each table line ending in one digit
            // and a line end.
            text += set.substr(0, set.size() - 2);
            text += "0\n";
        }
    };
    for (const auto& f : kFirstFlags)
        flagLine(f.flag, f.line);
    if (m_forcePreCacheObject)
        text += "ObjectTemplate.forcePreCacheObject 1\n";
    for (const auto& f : kLaterFlags)
        flagLine(f.flag, f.line);
    if (m_cullRadiusScale != 1.0f) {
        text += "ObjectTemplate.cullRadiusScale ";
        io::appendConsoleFloat(text, m_cullRadiusScale);
        text += '\n';
    }
    if (!writeConsoleText(stream, text))
        return false;

    // The component blocks, in ascending family id (the map's order).
    const TemplateComponentMap components = m_components;
    // Walks a copy of the map, so a save that changes the template's components cannot break the
    // loop.
    for (const auto& entry : components) {
        ITemplateComponent* component = entry.second;
        if (!component->queryInterface(kIdTemplateComponent))
            continue;
        auto* saveable = static_cast<IConsoleSaveable*>(component->queryInterface(kIdConsoleSaveable));
        std::string className;
        // A component that cannot be saved or has no registered class name is skipped, not treated
        // as a failure.
        if (!saveable || !core::g_classManager || !core::g_classManager->getClassName(component->getClassId(), className))
            continue;
        // Keeps what follows the last dot: "A.B.Comp" gives "Comp", and a name without a dot stays
        // whole.
        const std::size_t dot = className.rfind('.');
        const std::string shortName = dot == std::string::npos ? className : className.substr(dot + 1);
        // The createComponent line has to come before the component's own lines, such as
        // ObjectTemplate.windSpeed, which set values of the component it makes.
        if (!writeConsoleText(stream, "rem ---BeginComp:" + shortName + " ---\nObjectTemplate.createComponent " +
                                          shortName + "\n"))
            return false;
        if (!saveable->save(stream))
            return false;
        if (!writeConsoleText(stream, "rem ---EndComp ---\n"))
            return false;
    }
    return true;
}

} // namespace world

/*
 * Ties one setting to the console through two plain function pointers, a reader and a setter. The
 * argument count picks the direction: none reads, one sets. For types other than text,
 * parseArgument() has to run before execute(), which passes on the m_value and m_parsed it left
 * behind. Answers of both directions end up as text in m_resultText, and resultToString() hands
 * that text out only while m_hasResult is set.
 */
#include "Game/ServerSettings/SettingCommand.h"

#include "Game/ServerSettings/ConnectionTypeNames.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"

namespace game {

namespace {

const char* typeName(SettingType type)
{
    switch (type) {
    case SettingType::Bool:
        return "bool";
    case SettingType::Int:
        return "int";
    case SettingType::Float:
        return "float";
    case SettingType::Text:
        return "std::string";
    case SettingType::ConnectionType:
        return "ConnectionType";
    }
    return "void";
}

// Tries the word as a name first and as a number second. CTNumTypes doubles as "no such name", so
// a number counts only from 0 to CTNumTypes - 1. On failure value is left at CTNumTypes.
bool readConnectionType(const std::string& text, int& value)
{
    const std::string word(io::consoleWord(text));
    value = parseConnectionType(word);
    if (value != CTNumTypes)
        return true;
    int number = 0;
    if (io::readConsoleInt(word, number) && number >= 0 && number < CTNumTypes) {
        value = number;
        return true;
    }
    return false;
}

} // namespace

SettingCommand::SettingCommand(const char* name, int kind, SettingType type, SettingGet get, SettingSet set,
                               bool (*active)())
    : ConsoleMethod(io::currentConsoleObject().lowerName, name), m_type(type), m_get(get), m_set(set),
      m_active(active)
{
    const io::ConsoleCurrentObject& current = io::currentConsoleObject();
    m_kind = kind;
    m_accessMask = current.accessMask;
    m_category = static_cast<unsigned char>(current.category);
    m_returnType = kind == io::CMKProperty ? typeName(type) : "std::string";
    m_minArguments = 0;
    m_maxArguments = 1;
    m_argumentTypes[0] = typeName(type);
    // Text skips parsing because execute() takes the string straight from the argument slot.
    m_argumentNeedsParsing[0] = type != SettingType::Text;
    m_isDynamic = true;
}

void SettingCommand::parseArgument(int position, const std::string& text)
{
    if (position != 1)
        return;
    // m_value outlives the call, so it starts afresh here; otherwise a failed read could leave the
    // previous call's value to be stored.
    m_value = SettingValue();
    bool ok = true;
    switch (m_type) {
    case SettingType::Bool:
        ok = io::readConsoleBool(text, m_value.b);
        break;
    case SettingType::Int:
        ok = io::readConsoleInt(text, m_value.i);
        break;
    case SettingType::Float:
        ok = io::readConsoleFloat(text, m_value.f);
        break;
    case SettingType::ConnectionType:
        ok = readConnectionType(text, m_value.i);
        break;
    case SettingType::Text:
        break;
    }
    // A number that does not parse stores the reader's default (with a
    // warning); a connection type that names none is not stored at all.
    m_parsed = ok || m_type != SettingType::ConnectionType;
    if (!ok)
        io::reportConsoleArgumentWarning(*this, position, text);
}

const void* SettingCommand::execute()
{
    // Cleared before any return, so a call that answers nothing cannot show the last call's text.
    m_hasResult = false;
    m_resultText.clear();
    if (m_argumentCount == 0) {
        SettingValue value;
        m_get(value);
        switch (m_type) {
        case SettingType::Bool:
            m_resultText = value.b ? "1" : "0";
            break;
        case SettingType::Int:
            io::appendConsoleInt(m_resultText, value.i);
            break;
        case SettingType::Float:
            io::appendConsoleFloat(m_resultText, value.f);
            break;
        case SettingType::Text:
            m_resultText = value.s;
            break;
        case SettingType::ConnectionType:
            m_resultText = printConnectionType(value.i);
            break;
        }
        m_hasResult = true;
        return &m_resultText;
    }
    // Without a setter the setting is read-only: a write changes nothing and gives no answer.
    if (m_argumentCount != 1 || !m_set)
        return nullptr;
    // The slot points at a std::string for this type, and the text is copied into m_value so the
    // setter sees the same structure as for the others.
    if (m_type == SettingType::Text) {
        m_value = SettingValue();
        m_value.s = *static_cast<const std::string*>(m_argumentValues[0]);
    }
    // Only a connection type can get here, since parseArgument() leaves m_parsed true for the
    // other types.
    if (!m_parsed) {
        m_resultText = std::string(getObjectName()) + "." + getName() + ": unknown connection type";
        m_hasResult = true;
        return &m_resultText;
    }
    m_resultText = m_set(m_value);
    // When the setter returns empty text, a method still answers with that empty text, while a
    // property answers nothing.
    m_hasResult = m_kind != io::CMKProperty || !m_resultText.empty();
    return m_hasResult ? &m_resultText : nullptr;
}

void SettingCommand::resultToString(std::string& out) const
{
    out = m_hasResult ? m_resultText : std::string();
}

void addSettingCommand(io::ConsoleMethodList& list, const char* name, int kind, SettingType type, SettingGet get,
                       SettingSet set, bool (*active)())
{
    list.add(new SettingCommand(name, kind, type, get, set, active));
}

} // namespace game

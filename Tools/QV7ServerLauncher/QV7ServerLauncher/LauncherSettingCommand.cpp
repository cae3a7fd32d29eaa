/*
 * Turns one launcher setting into a console property that reads and writes through two callbacks.
 * Without an argument, execute asks the getter for the value and answers with its text. With one,
 * parseArgument turns the text into m_value, clampToRange pulls it to the nearer bound, and
 * execute hands it to the setter, so m_value has to be ready before execute runs. Text settings
 * skip the parsing and are copied straight from the argument. A returned pointer refers to
 * m_resultText and keeps its answer only until the next execute.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherSettingCommand.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"

#include <climits>
#include <cmath>

namespace launcher {

namespace {

const char* typeName(SettingKind type)
{
    switch (type) {
    case SettingKind::Bool:
        return "bool";
    case SettingKind::Int:
        return "int";
    case SettingKind::Float:
        return "float";
    case SettingKind::Text:
        return "std::string";
    }
    return "void";
}

} // namespace

LauncherSettingCommand::LauncherSettingCommand(const char* name, SettingKind kind, Getter get, Setter set)
    : ConsoleMethod(io::currentConsoleObject().lowerName, name), m_type(kind), m_get(std::move(get)),
      m_set(std::move(set))
{
    const io::ConsoleCurrentObject& current = io::currentConsoleObject();
    m_kind = io::CMKProperty;
    m_accessMask = current.accessMask;
    m_category = static_cast<unsigned char>(current.category);
    m_returnType = typeName(kind);
    // Zero to one argument lets the same command serve as both the read and the write; execute
    // tells them apart by m_argumentCount.
    m_minArguments = 0;
    m_maxArguments = 1;
    m_argumentTypes[0] = typeName(kind);
    // Text needs no conversion, so execute takes it from m_argumentValues; the other kinds arrive
    // through parseArgument.
    m_argumentNeedsParsing[0] = kind != SettingKind::Text;
    m_isDynamic = true;
}

int LauncherSettingCommand::wholeNumberOf(double value)
{
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined. The negated comparison also catches NaN, which becomes 0. So 3.9 gives 3, -3.9
    // gives -3 and 1e10 gives INT_MAX.
    if (!(value > static_cast<double>(INT_MIN)))
        return value != value ? 0 : INT_MIN;
    if (!(value < static_cast<double>(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(value);
}

void LauncherSettingCommand::setRange(double minimum, double maximum)
{
    if (m_type != SettingKind::Int && m_type != SettingKind::Float)
        return;
    m_hasRange = true;
    m_minimum = minimum;
    m_maximum = maximum;
    // Both number forms are stored because getRangeValuesImpl hands out pointers to the one that
    // fits the kind. For an Int, a range of 0.5 to 10.7 becomes 0 to 10.
    m_rangeMin.i = static_cast<int>(minimum);
    m_rangeMax.i = static_cast<int>(maximum);
    m_rangeMin.f = static_cast<float>(minimum);
    m_rangeMax.f = static_cast<float>(maximum);
}

std::string LauncherSettingCommand::numberText(double value) const
{
    std::string text;
    if (m_type == SettingKind::Float)
        io::appendConsoleFloat(text, static_cast<float>(value));
    else
        io::appendConsoleInt(text, static_cast<int>(value));
    return text;
}

void LauncherSettingCommand::getRangeImpl(std::pair<std::string, std::string>& out) const
{
    out = {};
    if (m_hasRange)
        out = {numberText(m_minimum), numberText(m_maximum)};
}

void LauncherSettingCommand::getRangeValuesImpl(std::pair<const void*, const void*>& out) const
{
    out = {nullptr, nullptr};
    if (!m_hasRange)
        return;
    if (m_type == SettingKind::Float)
        out = {&m_rangeMin.f, &m_rangeMax.f};
    else
        out = {&m_rangeMin.i, &m_rangeMax.i};
}

bool LauncherSettingCommand::clampToRange(bool apply)
{
    // The bounds themselves are allowed: with a range of 16 to 64, 5 becomes 16, 100 becomes 64
    // and 64 stays. The correction shows in m_value, not in the return value.
    if (!m_hasRange || !apply || m_argumentCount < 1)
        return false;
    if (m_type == SettingKind::Int) {
        if (m_value.i < m_rangeMin.i)
            m_value.i = m_rangeMin.i;
        else if (m_value.i > m_rangeMax.i)
            m_value.i = m_rangeMax.i;
    } else if (m_type == SettingKind::Float) {
        if (m_value.f < m_rangeMin.f)
            m_value.f = m_rangeMin.f;
        else if (m_value.f > m_rangeMax.f)
            m_value.f = m_rangeMax.f;
    }
    return false;
}

void LauncherSettingCommand::parseArgument(int position, const std::string& text)
{
    // Positions count from 1 here, while the argument arrays start at 0.
    if (position != 1)
        return;
    m_value = SettingCell();
    bool ok = true;
    switch (m_type) {
    case SettingKind::Bool:
        ok = io::readConsoleBool(text, m_value.b);
        break;
    case SettingKind::Int:
        if (m_readsDecimalText) {
            float decimal = 0.0f;
            ok = io::readConsoleFloat(text, decimal) && std::isfinite(decimal);
            // Cuts toward zero, so "16.7" is stored as 16; unreadable or infinite input leaves 0.
            m_value.i = ok ? wholeNumberOf(decimal) : 0;
        } else {
            ok = io::readConsoleInt(text, m_value.i);
        }
        break;
    case SettingKind::Float:
        ok = io::readConsoleFloat(text, m_value.f);
        break;
    case SettingKind::Text:
        break;
    }
    if (!ok)
        io::reportConsoleArgumentWarning(*this, position, text);
}

const void* LauncherSettingCommand::execute()
{
    m_hasResult = false;
    m_resultText.clear();
    if (m_argumentCount == 0) {
        SettingCell value;
        m_get(value);
        switch (m_type) {
        case SettingKind::Bool:
            m_resultText = value.b ? "1" : "0";
            break;
        case SettingKind::Int:
            io::appendConsoleInt(m_resultText, value.i);
            break;
        case SettingKind::Float:
            io::appendConsoleFloat(m_resultText, value.f);
            break;
        case SettingKind::Text:
            m_resultText = value.s;
            break;
        }
        // Set even when the text is empty, so an empty Text setting still counts as an answer.
        m_hasResult = true;
        return &m_resultText;
    }
    // A property without a setter is read-only: the argument is ignored and there is no answer.
    if (m_argumentCount != 1 || !m_set)
        return nullptr;
    if (m_type == SettingKind::Text) {
        m_value = SettingCell();
        m_value.s = *static_cast<const std::string*>(m_argumentValues[0]);
    }
    m_resultText = m_set(m_value);
    m_hasResult = !m_resultText.empty();
    return m_hasResult ? &m_resultText : nullptr;
}

void LauncherSettingCommand::resultToString(std::string& out) const
{
    out = m_hasResult ? m_resultText : std::string();
}

} // namespace launcher

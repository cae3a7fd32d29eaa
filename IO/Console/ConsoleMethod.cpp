/*
 * Runs a console command from argument texts: invoke fills the argument values, then lets the
 * subclass hooks clamp, execute and write the result.
 */
#include "IO/Console/ConsoleMethod.h"

namespace io {

ConsoleMethod::ConsoleMethod(const char* objectName, const char* name) : m_objectName(objectName), m_name(name) {}

const char* ConsoleMethod::getArgumentType(int index) const
{
    if (index < 0 || index >= kMaxConsoleArguments || !m_argumentTypes[index])
        return "";
    return m_argumentTypes[index];
}

std::string& ConsoleMethod::invoke(std::string& result, const std::string* arguments, int count)
{
    if (count < 0)
        count = 0;
    if (count > kMaxConsoleArguments)
        count = kMaxConsoleArguments;
    m_argumentCount = count;
    for (int i = 0; i < count; ++i) {
        // Text arguments are not copied, so these pointers are good only while the caller's
        // strings live.
        if (m_argumentNeedsParsing[i])
            parseArgument(i + 1, arguments[i]);
        else
            m_argumentValues[i] = &arguments[i];
    }
    clampToRange(true);
    execute();
    resultToString(result);
    return result;
}

ConsoleMethodList::~ConsoleMethodList()
{
    // The registry holds the same pointers, so unregister the list first.
    for (IConsoleMethod* method : m_methods)
        delete method;
}

} // namespace io
